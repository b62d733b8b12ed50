/*
 * Supplies star positions and sizes, from a file or at random, and small functions of direction or
 * colour for the sun, rays, moon and stars. Both star sources scale directions by starDistance and
 * fill two arrays where index i is the same star.
 */
#include "Rendering/scenegraph/SkyFormulas.h"

#include "GLV3D/StarFile.h"
#include "V3D/BinaryInput.h"
#include "platform/win/CRuntime.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Ogre {

StarField readStarField(const std::string& filename, std::string* error) {
    StarField field;
    V3D::StarFile file;
    try {
        V3D::BinaryInput in(filename, 1, true);
        if (!file.read(in)) {
            if (error)
                *error = file.error;
            return field;
        }
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return field;
    }
    field.positions.reserve(file.records.size());
    field.sizes.reserve(file.records.size());
    for (const V3D::StarFile::Record& r : file.records) {
        const V3D::Vector4 d = V3D::StarFile::direction(r);
        field.positions.push_back(V3D::Vector3(d.x, d.y, d.z) * starDistance);
        field.sizes.push_back(V3D::StarFile::intensity(r));
    }
    return field;
}

StarField randomStarField() {
    StarField field;
    field.positions.resize(randomStarCount);
    field.sizes.resize(randomStarCount);
    // The order fixes which random numbers a star gets: last star first, direction before size.
    for (int i = randomStarCount - 1; i >= 0; --i) {
        field.positions[i] = V3D::Vector3::random() * starDistance;
        // The runtime's range (0..32767), so that most stars are small
        // enough to be drawn.
        const float r = static_cast<float>(win::crt_rand()) / 32767.0f;
        // Sizes run from 0.3 to 1.3, and squaring favours the small ones.
        field.sizes[i] = r * r + 0.3f;
    }
    return field;
}

int starGroup(float size) {
    const float s = 3.0f * size;
    // Size 0.3 gives s = 0.9 and group 1; size 0.5 gives 1.5 and group 2. A size of zero or less
    // also yields 0.
    for (int g = 1; g <= 3; ++g)
        if (static_cast<float>(g - 1) < s && s <= static_cast<float>(g))
            return g;
    return 0;
}

float sunColourFactor(float y) {
    if (y >= 0.0f)
        return 1.0f;
    // At y = -0.05 this is 0.5.
    return std::max(0.0f, (y + 0.1f) * 10.0f);
}

bool sunRays(const V3D::Vector3& d, float* intensity) {
    if (!(d.x > 0.0f && d.y >= -0.1f))
        return false;
    // Falls from 1 at the horizon to 0 at 45 degrees up, where d.y is about 0.707; higher suns
    // still return true, with intensity 0.
    const float g = 1.0f - 2.0f * d.y / std::sqrt(2.0f);
    *intensity = std::min(1.0f, std::max(0.0f, g)) * 0.256f;
    return true;
}

float moonGrey(float skyGreen) { return std::min(1.0f, 1.0f - skyGreen + 0.1f); }

bool starsVisible(float plainMoonHeight) { return plainMoonHeight > -0.3f; }

}  // namespace Ogre
