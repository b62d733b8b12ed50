// Tints grey images with a colour: grey levels above the middle lighten the
// colour towards white, levels below darken it, and the middle band keeps it.
// Both back ends tint their part textures and the palette atlas this way.
#pragma once

#include "V3D/Color3.h"
#include "V3D/Color3uint8.h"
#include "V3D/GImage.h"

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

// How a back end rounds a colour to bytes before tinting with it.
using ColourBytes = V3D::Color3uint8 (*)(const V3D::Color3& colour);

// The atlas of a grey RGB image: the image tinted with each of the first
// 32 palette colours side by side, 32 columns as wide as the image; the
// columns beyond the palette stay zero.
V3D::GImage tintPaletteAtlas(const V3D::GImage& grey, ColourBytes bytesOf);

}  // namespace VNT::Render
