// One concrete font of the font engine: a LOGFONT resolved to a pango face
// at a pixel size, its metrics in whole pixels and its advance widths.
// Advances are whole pixels (hinted metrics), and the width of a text is
// the sum of its characters' advances, as GDI measures without kerning.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace win {

// The coverage of one glyph drawn at a whole-pixel pen position, cropped to
// its ink: (x, y) is the crop's corner relative to the pen position at the
// top of the line box.
struct GlyphMask {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

struct FontFace {
    LOGFONT logFont;
    std::string family;  // the face drawn ("DejaVu Sans", ...)
    int emPixels = 0;
    bool symbolGlyphs = false;  // "Marlett": glyphs drawn by our own code
    TEXTMETRIC metrics;
    int underlinePosition = 0;  // pixels below the baseline
    int underlineThickness = 1;
    int strikePosition = 0;       // pixels above the baseline
    void* description = nullptr;  // PangoFontDescription*, owned by the engine
    std::unordered_map<char32_t, int> advances;
    std::unordered_map<char32_t, GlyphMask> glyphs;
    // The first 128 characters' entries of the two maps, looked up on every
    // line drawn: -1 and null until the maps hold them.
    int asciiAdvances[128];
    const GlyphMask* asciiGlyphs[128] = {};

    FontFace() {
        for (int& a : asciiAdvances)
            a = -1;
    }
};

}  // namespace win
