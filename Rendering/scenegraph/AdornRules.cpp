/*
 * Works out names and emitter settings from plain values, keeping no state between calls. An
 * explosion's radius becomes a scale, and the scale becomes settings. The video memory gives a
 * particle budget, and cutToBudget shrinks settings by the share of it that the caller works out.
 */
#include "Rendering/scenegraph/AdornRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VNT::AdornRules {
namespace {

int byteOf(float channel) {
    const float v = channel * 255.0f;
    // The negated test also catches NaN, and it keeps the cast in range, as an out-of-range cast
    // to int is undefined.
    if (!(v > -2147483648.0f && v < 2147483647.0f))
        return 0;
    return int(v);
}

}  // namespace

std::string boxColourKey(const V3D::Color4& c) {
    char key[64];
    std::snprintf(key, sizeof key, "c%d,%d,%d", byteOf(c.r), byteOf(c.g), byteOf(c.b));
    return key;
}

std::string colourMaterialName(const V3D::Color4& c) {
    char name[64];
    std::snprintf(name, sizeof name, "adrnClr%.3f%.3f%.3f%.3f%d", double(c.r), double(c.g), double(c.b), double(c.a),
                  0);
    return name;
}

float explosionScale(float radius) {
    const float k = radius * 0.25f;
    if (!(k > 0))
        return 0;
    return std::min(k, 3.0f);
}

EmitterSettings scaledExplosion(float k) {
    k = std::max(k, 0.0f);
    EmitterSettings s;
    s.quota = std::int32_t(400.0f * k);
    const float c = std::cbrt(k);
    s.minVelocity = 20.0f * c;
    s.maxVelocity = 30.0f * c;
    s.duration = std::max(1.2f + 0.4f * (k - 1.0f), kMinimumDuration);
    return s;
}

std::int32_t particleBudget(std::uint64_t videoMemory) {
    if (videoMemory <= 59999999u)
        return 5000;
    if (videoMemory < 300000001u)
        return 10000;
    return 12000;
}

EmitterSettings cutToBudget(const EmitterSettings& settings, float f) {
    EmitterSettings s;
    s.quota = std::int32_t(float(settings.quota) * f);
    const float c = std::cbrt(f);
    s.minVelocity = settings.minVelocity * c;
    s.maxVelocity = settings.maxVelocity * c;
    s.duration = std::max(settings.duration + 0.4f * (f - 1.0f), kMinimumDuration);
    return s;
}

}  // namespace VNT::AdornRules
