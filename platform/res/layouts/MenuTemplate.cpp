/*
 * Turns a menu template of either version into a tree of items. The header decides where the items
 * start, then one recursive reader walks a level at a time, descending at each popup before it
 * goes on to the next sibling. The result is handed over only when the whole tree was read.
 */
#include "platform/res/layouts/MenuTemplate.h"

#include "platform/res/layouts/ByteReader.h"

namespace win {

namespace {

constexpr WORD kOptionPopup = 0x10;
constexpr WORD kOptionEnd = 0x80;
constexpr WORD kExPopup = 0x01;
constexpr WORD kExLast = 0x80;
constexpr UINT kSeparator = 0x800;
constexpr UINT kOptionStateBits = 0x0001 | 0x0002 | 0x0008 | 0x0080 | 0x1000;
constexpr UINT kOptionTypeBits = 0x0004 | 0x0020 | 0x0040 | 0x0100 | 0x0200 | 0x4000;

// Passed by reference through the recursion, so the item limit covers the whole tree and not each
// level.
struct Limits {
    std::size_t items = 0;
};

bool readLevel(ByteReader& in, bool extended, int depth, Limits& limits, std::vector<MenuTemplateItem>* out) {
    if (depth > kMenuTemplateMaxDepth)
        return false;
    // Only an item flagged as last ends a level normally; without one the loop runs on until the
    // reader or a limit fails.
    for (;;) {
        if (++limits.items > kMenuTemplateMaxItems)
            return false;
        MenuTemplateItem item;
        bool last = false;
        if (extended) {
            in.align4();
            item.type = in.u32();
            item.state = in.u32();
            item.id = in.u32();
            const WORD flags = in.u16();
            item.text = in.utf16z();
            item.popup = flags & kExPopup;
            last = flags & kExLast;
            if (item.popup) {
                in.align4();
                in.u32();  // help id
            }
        } else {
            const WORD option = in.u16();
            item.popup = option & kOptionPopup;
            last = option & kOptionEnd;
            if (!item.popup)
                item.id = in.u16();
            item.text = in.utf16z();
            item.state = option & kOptionStateBits;
            item.type = option & kOptionTypeBits;
            // An item with id 0 and no text counts as a separator even without the separator bit.
            if (option & kSeparator || (!item.popup && item.id == 0 && item.text.empty()))
                item.type |= kSeparator;
        }
        if (!in.ok())
            return false;
        // The children lie directly after their popup in the bytes, so they must be read before
        // the next sibling.
        if (item.popup && !readLevel(in, extended, depth + 1, limits, &item.items))
            return false;
        out->push_back(std::move(item));
        if (last)
            return true;
    }
}

}  // namespace

bool readMenuTemplate(const BYTE* data, DWORD size, std::vector<MenuTemplateItem>* items) {
    ByteReader in(data, size);
    const WORD version = in.u16();
    const WORD offset = in.u16();
    if (!in.ok() || version > 1)
        return false;
    if (version == 1) {
        // The offset counts from the end of the version and offset words.
        if (offset < 4)
            return false;
        // The smallest offset, 4, steps over the help id and puts the first item at byte 8.
        in.skip(offset);
    } else {
        in.skip(offset);
    }
    std::vector<MenuTemplateItem> out;
    Limits limits;
    if (!in.ok() || !readLevel(in, version == 1, 0, limits, &out))
        return false;
    *items = std::move(out);
    return true;
}

}  // namespace win
