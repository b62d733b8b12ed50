// A brush: a solid colour, nothing, or a pattern taken from a bitmap.
// A pattern from a monochrome bitmap takes its colours from the device
// context at the time of drawing: 1 bits the background colour, 0 bits the
// text colour. Patterns repeat from the DC's brush origin.
#pragma once

#include "platform/gdi/objects/GdiObject.h"

#include <cstdint>
#include <vector>

namespace win {

class Brush : public GdiObject {
public:
    explicit Brush(UINT style, COLORREF color = 0) : GdiObject(OBJ_BRUSH), style(style), color(color) {}

    UINT style;
    COLORREF color;
    bool dcBrush = false;  // the stock DC_BRUSH: its colour is the DC's brush colour
    // Pattern pixels, row by row; for a monochrome pattern each is 0 or 1.
    std::vector<std::uint32_t> pattern;
    int patternWidth = 0;
    int patternHeight = 0;
    bool monochrome = false;
};

}  // namespace win
