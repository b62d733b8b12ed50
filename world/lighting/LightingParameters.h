// The sky's state for a time of day and a latitude: sun and moon positions
// (on a plain circle about the z axis and tilted by season, orbit and
// latitude), the main light, the star field's orientation and four colours
// that follow the day. A plain value: the lighting service owns one, each
// render scene keeps a copy.
#pragma once

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace V3D {

class LightingParameters {
public:
    LightingParameters();

    // Recomputes every field but physicallyCorrect and geoLatitude from the
    // time (seconds since midnight of day zero) and the stored latitude.
    void setTime(double seconds);

    Color3 selfLitScale;
    Color3 skyBoxTint;
    Color3 horizonAmbient;
    Color3 lightColor;
    Color3 ambient;
    Vector3 lightDirection;
    std::int32_t source = 0;  // 0 the sun, 1 the moon
    bool physicallyCorrect = true;
    Vector3 trueSunPosition;
    Vector3 sunPosition;
    Vector3 trueMoonPosition;
    Vector3 moonPosition;
    double moonPhase = 0.0;
    CoordinateFrame starFrame;
    CoordinateFrame trueStarFrame;
    Vector3 starVec;
    float geoLatitude = 41.7333f;
};

}  // namespace V3D
