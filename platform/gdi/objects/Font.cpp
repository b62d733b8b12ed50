/*
 * Caches the face found for logFont; later changes to logFont do not reach it.
 */
#include "platform/gdi/objects/Font.h"

#include "platform/gdi/text/FontEngine.h"

namespace win {

FontFace* Font::face() {
    if (!face_)
        face_ = FontEngine::instance().face(logFont);
    return face_.get();
}

}  // namespace win
