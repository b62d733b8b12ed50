// The scene-graph adornments' arithmetic, free of the library: the key of a
// box colour, the name of a colour material, the scale of an explosion, and
// the particle budget of the video memory with the cut it makes.
#pragma once

#include "V3D/Color4.h"

#include <cstdint>
#include <string>

namespace VNT::AdornRules {

// "c" and the three channels x 255, truncated, with a separator between
// them, so that every colour of distinct bytes gets a mesh of its own.
std::string boxColourKey(const V3D::Color4& colour);
// "adrnClr" and the four channels with three decimals, then "0".
std::string colourMaterialName(const V3D::Color4& colour);

// An explosion emitter's settings.
struct EmitterSettings {
    std::int32_t quota = 0;
    float minVelocity = 0, maxVelocity = 0;
    float duration = 0;
};

// The explosion scale of a radius: r / 4, at most 3 and at least 0.
float explosionScale(float radius);
// The template's settings (quota 400, velocities 20-30, 1.2 s) scaled by k:
// quota 400 k, velocities by the cube root of k, duration 1.2 + 0.4 (k - 1)
// kept positive.
EmitterSettings scaledExplosion(float k);
// The particle budget of the video memory in bytes.
std::int32_t particleBudget(std::uint64_t videoMemory);
// An explosion's settings cut by the share f of the budget: quota x f,
// velocities by the cube root of f, duration + 0.4 (f - 1) kept positive.
EmitterSettings cutToBudget(const EmitterSettings& settings, float f);

// The shortest duration an emitter is given.
constexpr float kMinimumDuration = 0.05f;

}  // namespace VNT::AdornRules
