// What the sky reads of the world's lighting: tints and the sun's and
// moon's directions, plain or astronomical.
#pragma once

#include "V3D/Color3.h"
#include "V3D/Vector3.h"

namespace Ogre {

struct SkyLighting {
    V3D::Color3 lightTint = V3D::Color3(1, 1, 1);
    V3D::Color3 skyColour = V3D::Color3(0, 0, 0);
    // Astronomical directions for sun and moon instead of the plain ones.
    bool astronomical = false;
    V3D::Vector3 astroSunDirection = V3D::Vector3(0, 1, 0);
    V3D::Vector3 plainSunDirection = V3D::Vector3(0, 1, 0);
    V3D::Vector3 astroMoonDirection = V3D::Vector3(0, -1, 0);
    V3D::Vector3 plainMoonDirection = V3D::Vector3(0, -1, 0);
};

}  // namespace Ogre
