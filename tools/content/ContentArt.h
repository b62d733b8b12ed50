// The pictures and data the content generator makes: the bitmap font, the
// celestial images of the sky and the star field. Each is drawn here from
// formulas and a fixed seed, so every run makes the same files.
#pragma once

#include "GLV3D/FontFile.h"
#include "GLV3D/StarFile.h"
#include "V3D/GImage.h"

namespace content {

// The font with cells of `cell` texels (a multiple of 8): the strokes of
// Glyphs.h drawn with round ends, each glyph centred in its cell, its
// advance the width of its ink plus a gap.
V3D::FontFile drawFont(int cell);

// A bright disc with a soft glow on black, for additive blending.
V3D::GImage drawSun(int size);
// A grey disc with darker seas and craters, and its alpha (the disc).
V3D::GImage drawMoon(int size);
V3D::GImage drawMoonAlpha(int size);
// A soft disc with a faint ring, for the flares along the lens.
V3D::GImage drawLensFlare(int size);
// Thin rays of uneven length around the centre.
V3D::GImage drawSunRays(int size);
// The sky and ground as a mirror ball shows them, for reflective parts: pale
// at the horizon, deep blue above, grey-brown below.
V3D::GImage drawSkySphereMap(int size);

// `count` stars, denser along a band across the sky, most of them dim.
V3D::StarFile makeStars(int count);

}  // namespace content
