// The desktop theme's looks drawn by GTK's style contexts: a part's chain of
// style nodes becomes a chain of contexts under a window's, which draws its
// box on cairo; marks, arrows and glyphs are drawn here in the node's
// foreground colour, so they show without an icon theme. Call only on the
// UI thread once GTK has started.
#pragma once

#include "platform/uxtheme/ThemeParts.h"

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;

namespace win::theme {

// The theme GTK uses now, and whether it asks for its dark variant.
std::string desktopThemeName(bool* dark);

// Draws the look over (0, 0, width, height) of `cr`.
void paintLook(cairo_t* cr, const PartLook& look, int width, int height);

// A colour property of the look as 0x00BBGGRR: the text colour (3803), the
// border (3801, 3822), the fill as drawn over the window's face (3802,
// 3808, 3821) and the edge colours (3804 to 3807) made from them; false for
// any other property.
bool lookColor(const PartLook& look, int property, std::uint32_t* color);

// The smallest size the theme gives the look (its minimum size with padding
// and border), in pixels.
void lookSize(const PartLook& look, int* width, int* height);

// Forgets the contexts made so far (the theme changed).
void forgetContexts();

}  // namespace win::theme
