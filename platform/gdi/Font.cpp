/*
 * Looks up the font's face on first use, then reuses it.
 */
#include "platform/gdi/Font.h"

#include "platform/gdi/FontEngine.h"

namespace win {

FontFace* Font::face() {
    if (!face_) face_ = FontEngine::instance().face(logFont);
    return face_.get();
}

}  // namespace win
