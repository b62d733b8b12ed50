/*
 * Compiles the value classes once for the whole program and supplies their class names and the
 * shared starting colour.
 */
#include "world/values/Value.h"

namespace VNT {

const char sIntValue[] = "IntValue";
const char sBoolValue[] = "BoolValue";
const char sNumberValue[] = "NumberValue";
const char sStringValue[] = "StringValue";
const char sVector3Value[] = "Vector3Value";
const char sCFrameValue[] = "CFrameValue";
const char sColor3Value[] = "Color3Value";
const char sBrickColorValue[] = "BrickColorValue";

BrickColor startupBrickColor() {
    // Drawn on the first call; later calls return the same colour.
    static const BrickColor color = BrickColor::random();
    return color;
}

// The header's extern declarations stop including files from instantiating these members
// implicitly, so each needs its matching line here or linking can fail.
template class Value<std::int32_t, sIntValue>;
template class Value<bool, sBoolValue>;
template class Value<double, sNumberValue>;
template class Value<std::string, sStringValue>;
template class Value<V3D::Vector3, sVector3Value>;
template class Value<V3D::CoordinateFrame, sCFrameValue>;
template class Value<V3D::Color3, sColor3Value>;
template class Value<BrickColor, sBrickColorValue>;

}  // namespace VNT
