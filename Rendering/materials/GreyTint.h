// Tints grey images with a colour: grey levels above the middle lighten the
// colour towards white, levels below darken it, and the middle band keeps it.
#pragma once

#include "V3D/Color3uint8.h"

#include <array>
#include <cstdint>

namespace VNT::Render {

// One channel c (0 to 255) shaded by grey level g (0 to 255).
std::uint8_t shadeTexel(int g, int c);

// Entry g: the colour shaded by grey level g, as three bytes.
using TintTable = std::array<std::array<std::uint8_t, 3>, 256>;
TintTable makeTintTable(const V3D::Color3uint8& colour);

}  // namespace VNT::Render
