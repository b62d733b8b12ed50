// The sky's arithmetic, apart from the objects that show it: the star
// field, the sun's fading colour, the rays' intensity, the moon's grey and
// when stars show.
#pragma once

#include "V3D/Vector3.h"

#include <string>
#include <vector>

namespace Ogre {

// Sun and moon sit this far from the camera, the stars at starDistance.
constexpr float skyObjectDistance = 2700.0f;
constexpr float starDistance = 1000.0f;
// Stars made when the sky folder has no star file.
constexpr int randomStarCount = 3000;

struct StarField {
    std::vector<V3D::Vector3> positions;
    std::vector<float> sizes;
};

// The stars of a star file (compressed, little-endian); a file that cannot
// be read gives an empty field and the reason in *error.
StarField readStarField(const std::string& filename, std::string* error);
// randomStarCount stars, filled from the last to the first: a random
// direction, then a size r^2 + 0.3 with r the runtime's rand() / 32767.
StarField randomStarField();
// Star i belongs to point group g (1..3) when g - 1 < 3 size <= g; larger
// stars belong to none (0) and are not drawn.
int starGroup(float size);

// The sun's colour factor for a direction of height y: 1 above the
// horizon, fading to 0 at -0.1.
float sunColourFactor(float y);
// The rays' grey for the unit sun direction; false when they do not show
// (behind the viewer's x or below -0.1).
bool sunRays(const V3D::Vector3& sunDirection, float* intensity);
// The moon's grey from the sky colour's green.
float moonGrey(float skyGreen);
// Stars show while the plain moon direction's height is above -0.3.
bool starsVisible(float plainMoonHeight);

}  // namespace Ogre
