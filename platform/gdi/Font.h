// A logical font: the LOGFONT it was made from and the face it resolves to.
#pragma once

#include "platform/gdi/FontFace.h"
#include "platform/gdi/GdiObject.h"

#include <memory>

namespace win {

class Font : public GdiObject {
public:
    explicit Font(std::shared_ptr<FontFace> face) : GdiObject(OBJ_FONT), face(std::move(face)) {}

    std::shared_ptr<FontFace> face;
};

}  // namespace win
