#include "platform/res/layouts/DialogTemplate.h"

#include "platform/res/layouts/ByteReader.h"

namespace win {

namespace {

// The smallest item: 18 bytes of fields, a class ordinal (4) and an empty
// title (2), and the creation count (2).
constexpr std::size_t kSmallestItem = 26;
// The extended form adds a help id and widens the id: 24 bytes of fields.
constexpr std::size_t kSmallestExtendedItem = 32;

// The extended form: version 1 and 0xFFFF, help id, extended style and
// style, then as the classic header; the font adds weight, italic and
// character set; each item has a help id, a 32-bit id and the same fields.
bool readExtendedTemplate(const BYTE* data, DWORD size, DialogTemplate* out)
{
    ByteReader in(data, size);
    DialogTemplate d;
    d.extended = true;
    in.skip(4);  // version and signature
    in.u32();    // help id
    d.exStyle = in.u32();
    d.style = in.u32();
    const WORD count = in.u16();
    d.x = in.i16();
    d.y = in.i16();
    d.cx = in.i16();
    d.cy = in.i16();
    d.menu = in.ordinalOrString(&d.menuOrdinal);
    d.className = in.ordinalOrString(&d.classOrdinal);
    d.title = in.utf16z();
    if (d.style & DS_SETFONT) {
        d.pointSize = in.u16();
        d.weight = in.u16();
        in.skip(2);  // italic, character set
        d.face = in.utf16z();
    }
    if (!in.ok() || in.left() / kSmallestExtendedItem < count)
        return false;
    d.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        DialogTemplateItem item;
        in.align4();
        in.u32();  // help id
        item.exStyle = in.u32();
        item.style = in.u32();
        item.x = in.i16();
        item.y = in.i16();
        item.cx = in.i16();
        item.cy = in.i16();
        item.id = static_cast<WORD>(in.u32());
        item.className = in.ordinalOrString(&item.classOrdinal);
        item.title = in.ordinalOrString(&item.titleOrdinal);
        const WORD extra = in.u16();
        if (!in.ok() || in.left() < extra)
            return false;
        item.creationData.assign(data + in.offset(), data + in.offset() + extra);
        in.skip(extra);
        d.items.push_back(std::move(item));
    }
    if (!in.ok())
        return false;
    *out = std::move(d);
    return true;
}

}  // namespace

bool readDialogTemplate(const BYTE* data, DWORD size, DialogTemplate* out)
{
    if (data && size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF)
        return readExtendedTemplate(data, size, out);
    ByteReader in(data, size);
    DialogTemplate d;
    d.style = in.u32();
    d.exStyle = in.u32();
    const WORD count = in.u16();
    d.x = in.i16();
    d.y = in.i16();
    d.cx = in.i16();
    d.cy = in.i16();
    d.menu = in.ordinalOrString(&d.menuOrdinal);
    d.className = in.ordinalOrString(&d.classOrdinal);
    d.title = in.utf16z();
    if (d.style & DS_SETFONT) {
        d.pointSize = in.u16();
        d.face = in.utf16z();
    }
    if (!in.ok() || in.left() / kSmallestItem < count)
        return false;
    d.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        DialogTemplateItem item;
        in.align4();
        item.style = in.u32();
        item.exStyle = in.u32();
        item.x = in.i16();
        item.y = in.i16();
        item.cx = in.i16();
        item.cy = in.i16();
        item.id = in.u16();
        item.className = in.ordinalOrString(&item.classOrdinal);
        item.title = in.ordinalOrString(&item.titleOrdinal);
        const WORD extra = in.u16();
        if (!in.ok() || in.left() < extra)
            return false;
        item.creationData.assign(data + in.offset(), data + in.offset() + extra);
        in.skip(extra);
        d.items.push_back(std::move(item));
    }
    if (!in.ok())
        return false;
    *out = std::move(d);
    return true;
}

}  // namespace win
