// A logical font: the LOGFONT it was made from and the face it resolves to,
// found on first use (stock fonts and fonts only measured never pay for
// faces they do not draw with).
#pragma once

#include "platform/gdi/objects/GdiObject.h"
#include "platform/gdi/text/FontFace.h"

#include <memory>

namespace win {

class Font : public GdiObject {
public:
    explicit Font(const LOGFONT& logFont) : GdiObject(OBJ_FONT), logFont(logFont) {}

    FontFace* face();

    LOGFONT logFont;

private:
    std::shared_ptr<FontFace> face_;
};

}  // namespace win
