#include "platform/res/layouts/ToolBarResource.h"

#include "platform/res/layouts/ByteReader.h"

namespace win {

bool readToolBarResource(const BYTE* data, DWORD size, ToolBarResource* out) {
    ByteReader in(data, size);
    ToolBarResource r;
    r.version = in.u16();
    r.width = in.u16();
    r.height = in.u16();
    const WORD count = in.u16();
    // The count is checked against the bytes before anything is sized by it.
    if (!in.ok() || in.left() / 2 < count)
        return false;
    r.ids.reserve(count);
    for (WORD i = 0; i < count; ++i)
        r.ids.push_back(in.u16());
    *out = std::move(r);
    return true;
}

}  // namespace win
