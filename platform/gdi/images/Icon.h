// An icon or cursor: its own copies of a mask bitmap and an optional colour
// bitmap (a monochrome icon has no colour bitmap and a mask of twice the
// height: the AND mask above the XOR mask), and the hot spot.
#pragma once

#include "platform/gdi/objects/Bitmap.h"

#include <memory>

namespace win {

class Icon : public GdiObject {
public:
    Icon() : GdiObject(OBJ_ICON) {}

    // Icons are not GDI objects in GetObjectType's sense; the value keeps
    // them apart from every OBJ_ type in the handle table.
    static constexpr DWORD OBJ_ICON = 0x100;

    bool isIcon = true;
    int hotX = 0;
    int hotY = 0;
    std::unique_ptr<Bitmap> mask;
    std::unique_ptr<Bitmap> color;

    int width() const { return mask ? mask->width : 0; }
    int height() const { return mask ? (color ? mask->height : mask->height / 2) : 0; }
};

}  // namespace win
