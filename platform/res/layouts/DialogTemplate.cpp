#include "platform/res/layouts/DialogTemplate.h"

#include "platform/res/layouts/ByteReader.h"

namespace win {

namespace {

// The smallest item: 18 bytes of fields, a class ordinal (4) and an empty
// title (2), and the creation count (2).
constexpr std::size_t kSmallestItem = 26;
// The extended form adds a help id and widens the id: 24 bytes of fields.
constexpr std::size_t kSmallestExtendedItem = 32;

// An item: its help id and styles (in the form's order), its place, its id
// (32 bits in the extended form), class, title and creation data.
bool readItem(ByteReader& in, const BYTE* data, bool extended, DialogTemplateItem* item) {
    in.align4();
    if (extended) {
        in.u32();  // help id
        item->exStyle = in.u32();
        item->style = in.u32();
    } else {
        item->style = in.u32();
        item->exStyle = in.u32();
    }
    item->x = in.i16();
    item->y = in.i16();
    item->cx = in.i16();
    item->cy = in.i16();
    item->id = extended ? static_cast<WORD>(in.u32()) : in.u16();
    item->className = in.ordinalOrString(&item->classOrdinal);
    item->title = in.ordinalOrString(&item->titleOrdinal);
    const WORD extra = in.u16();
    if (!in.ok() || in.left() < extra)
        return false;
    item->creationData.assign(data + in.offset(), data + in.offset() + extra);
    in.skip(extra);
    return true;
}

// Both forms: the classic one is style and extended style, the item count,
// place and size, menu, class and title, the font's point size and face,
// then the items. The extended form (version 1 and 0xFFFF) starts with its
// signature and a help id and has the styles the other way round; its font
// adds weight, italic and character set.
bool readTemplate(const BYTE* data, DWORD size, bool extended, DialogTemplate* out) {
    ByteReader in(data, size);
    DialogTemplate d;
    d.extended = extended;
    if (extended) {
        in.skip(4);  // version and signature
        in.u32();    // help id
        d.exStyle = in.u32();
        d.style = in.u32();
    } else {
        d.style = in.u32();
        d.exStyle = in.u32();
    }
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
        if (extended) {
            d.weight = in.u16();
            in.skip(2);  // italic, character set
        }
        d.face = in.utf16z();
    }
    if (!in.ok() || in.left() / (extended ? kSmallestExtendedItem : kSmallestItem) < count)
        return false;
    d.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        DialogTemplateItem item;
        if (!readItem(in, data, extended, &item))
            return false;
        d.items.push_back(std::move(item));
    }
    if (!in.ok())
        return false;
    *out = std::move(d);
    return true;
}

}  // namespace

bool readDialogTemplate(const BYTE* data, DWORD size, DialogTemplate* out) {
    const bool extended = data && size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    return readTemplate(data, size, extended, out);
}

}  // namespace win
