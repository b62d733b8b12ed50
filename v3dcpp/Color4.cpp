/*
 * Turns four byte channels, alpha included, into floats from 0 to 1 and supplies a shared all-zero
 * colour.
 */
#include "V3D/Color4.h"

#include "V3D/Color4uint8.h"

namespace V3D {

Color4::Color4(const Color4uint8& c)
    : r(static_cast<float>(c.r) / 255.0f),
      g(static_cast<float>(c.g) / 255.0f),
      b(static_cast<float>(c.b) / 255.0f),
      a(static_cast<float>(c.a) / 255.0f) {}

const Color4& Color4::clear() {
    static const Color4 c(0.0f, 0.0f, 0.0f, 0.0f);
    return c;
}

}  // namespace V3D
