// One concrete font of the font engine: a LOGFONT resolved to a pango face
// at a pixel size, its metrics in whole pixels and its advance widths.
// Advances are whole pixels (hinted metrics), and the width of a text is
// the sum of its characters' advances, as GDI measures without kerning.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <string>
#include <unordered_map>

namespace win {

struct FontFace {
    LOGFONT logFont;
    std::string family;  // the face drawn ("DejaVu Sans", ...)
    int emPixels = 0;
    bool symbolGlyphs = false;  // "Marlett": glyphs drawn by our own code
    TEXTMETRIC metrics;
    int underlinePosition = 0;   // pixels below the baseline
    int underlineThickness = 1;
    int strikePosition = 0;      // pixels above the baseline
    void* description = nullptr; // PangoFontDescription*, owned by the engine
    std::unordered_map<char32_t, int> advances;
};

}  // namespace win
