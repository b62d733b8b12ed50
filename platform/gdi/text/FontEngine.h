// Text through pango: resolves LOGFONTs to faces, measures characters and
// renders lines of text as 8-bit coverage masks that the device context
// stores itself (so the alpha byte of the target is never written by
// cairo). Everything runs at 96 pixels per inch with grey anti-aliasing and
// hinted (whole-pixel) metrics. A line is the glyphs of its characters,
// each rendered once per face and cached, placed at the sum of the
// advances before it: no kerning, no ligatures, so a drawn line is exactly
// as wide as its measure. Rotated lines (escapement) go through a pango
// layout turned by the escapement.
//
// Face names: "Tahoma", "MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI",
// "Arial", "MS Sans Serif", "Microsoft Sans Serif", "Verdana" and an empty
// name map to one pinned face, "DejaVu Sans"; "Courier New", "Courier",
// "Consolas", "Lucida Console" to "DejaVu Sans Mono"; any other name is
// asked of fontconfig as it is. "Marlett" is our own glyph set.
#pragma once

#include "platform/gdi/text/FontFace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win {

struct TextMask {
    int width = 0;
    int height = 0;
    // The mask's top-left corner relative to the text's reference point
    // (the top-left corner of the unrotated text box).
    int originX = 0;
    int originY = 0;
    std::vector<std::uint8_t> coverage;  // width * height, row by row
};

// A span of the text to underline, in pixels from the start of the line.
struct UnderlineSpan {
    int x0 = 0;
    int x1 = 0;
};

class FontEngine {
public:
    static FontEngine& instance();

    std::shared_ptr<FontFace> face(const LOGFONT& logFont);
    // The pinned face name a requested face name maps to.
    static std::string mapFaceName(const char* faceName);

    // The family names fonts can be asked for: the mapped Windows names and
    // fontconfig's families, each once, in that order.
    std::vector<std::string> families();

    int advance(FontFace& face, char32_t c);
    int textWidth(FontFace& face, const std::string& utf8);
    // Renders one line. Underlined and struck-out fonts get their lines
    // over the whole text; `underlines` adds spans (the "&" prefixes).
    TextMask render(FontFace& face, const std::string& utf8, const std::vector<UnderlineSpan>& underlines);

    // A glyph of a line at `x` pixels from the line's start.
    struct PlacedGlyph {
        const GlyphMask* glyph;
        int x;
    };
    // For an unrotated line without underline or strike-out whose glyphs'
    // inks share no column (most short lines): calls `draw` with its glyphs,
    // width and height while they are held, and answers true. Their pixels
    // are exactly what render composes, without the mask. False, calling
    // nothing, for any other line.
    bool withSeparateGlyphs(FontFace& face, const std::string& utf8,
                            const std::function<void(const std::vector<PlacedGlyph>&, int, int)>& draw);

private:
    FontEngine();
    void measure(FontFace& face);
    int advanceLocked(FontFace& face, char32_t c);
    const GlyphMask& glyphLocked(FontFace& face, char32_t c);

    std::mutex mutex_;
    void* fontMap_ = nullptr;  // PangoFontMap*
    void* context_ = nullptr;  // PangoContext*
    std::map<std::string, std::shared_ptr<FontFace>> faces_;
};

// Decodes UTF-8; invalid bytes are taken as Latin-1 characters.
std::u32string decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::u32string& s);

}  // namespace win
