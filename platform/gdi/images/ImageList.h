// An image list: images of one size side by side in one 32-bit colour strip,
// with a monochrome mask strip when made with ILC_MASK.
#pragma once

#include "platform/gdi/objects/Bitmap.h"

#include <algorithm>
#include <memory>

namespace win {

class ImageList : public GdiObject {
public:
    static constexpr DWORD OBJ_IMAGELIST = 0x101;

    ImageList(int cx, int cy, UINT flags, int grow)
        : GdiObject(OBJ_IMAGELIST), cx(cx), cy(cy), flags(flags), grow(grow < 1 ? 1 : grow) {}

    // Makes room for `count` images; false when the strip would be too large.
    bool reserve(int count);

    int cx;
    int cy;
    UINT flags;
    int grow;
    int count = 0;
    COLORREF background = 0xFFFFFFFF;  // CLR_NONE
    std::unique_ptr<Bitmap> images;
    std::unique_ptr<Bitmap> masks;
};

}  // namespace win
