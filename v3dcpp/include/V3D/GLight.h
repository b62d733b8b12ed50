// One fixed-function light for the render device.
#pragma once

#include "V3D/Color3.h"
#include "V3D/Vector3.h"
#include "V3D/Vector4.h"

namespace V3D {

class GLight {
public:
    // w = 0: a direction towards a light at infinity; w = 1: a position.
    Vector4 position;
    Vector3 spotDirection;
    // Degrees; 180 is no spot.
    double spotCutoff;
    // Constant, linear and quadratic.
    double attenuation[3];
    Color3 color;
    bool enabled;
    bool specular;
    bool diffuse;

    // Position (0, 0, 0, 0), spot direction (0, 0, -1), cut-off 180,
    // attenuation (1, 0, 0), white, disabled, specular and diffuse.
    GLight();

    // The default light placed at infinity in the direction towardLight.
    static GLight directional(const Vector3& towardLight, const Color3& color, bool specular, bool diffuse);

    // Exact comparison of every field.
    bool operator==(const GLight& o) const;
    bool operator!=(const GLight& o) const { return !(*this == o); }
};

}  // namespace V3D
