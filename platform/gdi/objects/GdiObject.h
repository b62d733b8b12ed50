// Base of every object behind a drawing handle: pens, brushes, fonts,
// bitmaps, regions, palettes, icons, image lists and device contexts.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace win {

class GdiObject {
public:
    explicit GdiObject(DWORD type) : type_(type) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    DWORD type() const { return type_; }

    // How many device contexts hold the object selected. A selected object
    // is not deleted: DeleteObject refuses it, so no DC keeps a dangling one.
    int selections = 0;
    // Stock objects live for the whole run; deleting one does nothing.
    bool stock = false;

private:
    DWORD type_;
};

}  // namespace win
