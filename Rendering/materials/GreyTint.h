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

// Replaces each of `pixels` RGB pixels (three bytes each, grey in the first)
// with the table's entry for its grey level.
void tintGreyPixels(std::uint8_t* rgb, int pixels, const TintTable& table);

}  // namespace VNT::Render
