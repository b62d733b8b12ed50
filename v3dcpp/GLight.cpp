/*
 * Builds light descriptions and compares them field by field with exact equality. directional()
 * starts from the default light and overrides position, color and the two lighting flags, so its
 * result is still disabled until enabled is set.
 */
#include "V3D/GLight.h"

namespace V3D {

GLight::GLight()
    : position(0.0f, 0.0f, 0.0f, 0.0f),
      spotDirection(0.0f, 0.0f, -1.0f),
      spotCutoff(180.0),
      attenuation{1.0, 0.0, 0.0},
      color(Color3::white()),
      enabled(false),
      specular(true),
      diffuse(true) {}

GLight GLight::directional(const Vector3& towardLight, const Color3& color, bool specular, bool diffuse) {
    GLight light;
    // The zero w marks a direction instead of a place. towardLight must have nonzero length, as it
    // is divided by that length.
    light.position = Vector4(towardLight / towardLight.length(), 0.0f);
    light.color = color;
    light.specular = specular;
    light.diffuse = diffuse;
    return light;
}

bool GLight::operator==(const GLight& o) const {
    return position == o.position && spotDirection == o.spotDirection && spotCutoff == o.spotCutoff &&
           attenuation[0] == o.attenuation[0] && attenuation[1] == o.attenuation[1] &&
           attenuation[2] == o.attenuation[2] && color == o.color && enabled == o.enabled && specular == o.specular &&
           diffuse == o.diffuse;
}

}  // namespace V3D
