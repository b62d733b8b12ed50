/*
 * Turns LOGFONT requests into cached faces and turns text into widths and 8-bit coverage masks,
 * using Pango for fonts and layout and cairo for drawing. face() picks an em size, measures it and
 * keeps the result for later requests with the same key. Widths are sums of single-character
 * advances, and drawing places glyphs or runs at those same sums, so measured and painted text
 * agree. Horizontal text is composed from cached glyph masks; rotated text and symbol glyphs are
 * drawn through cairo. One mutex guards the engine and the caches inside each face: public methods
 * take it, and the helpers ending in Locked, like measure, expect it to be held.
 */
#include "platform/gdi/text/FontEngine.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace win {

namespace {

constexpr double dpi = 96.0;
// A height of 0 asks for the system's default size.
constexpr int defaultEmPixels = 11;
// Kerning, ligatures and contextual alternates would make a run's width differ from the sum of its
// characters' advances, which is what the measuring code returns.
constexpr const char* features = "-kern,-liga,-clig,-calt";

// The loop stops at the end of the shorter string, and the last comparison holds only if both
// ended there: "Courier" against "Courier New" compares a terminator with a space and fails.
bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The bytes ahead of the face name are taken raw, so height, weight, escapement and underline each
// make a separate face. The mapped name follows, so Arial and Tahoma requests that are otherwise
// equal share one face, whose logFont keeps the name asked for first.
std::string faceKey(const LOGFONT& lf) {
    std::string key(reinterpret_cast<const char*>(&lf), offsetof(LOGFONT, lfFaceName));
    key += FontEngine::mapFaceName(lf.lfFaceName);
    return key;
}

PangoFontDescription* desc(FontFace& f) { return static_cast<PangoFontDescription*>(f.description); }

// Pango counts 1024 units to a pixel; halves round away from zero, so 1536 units give 2.
int pixels(int pangoUnits) { return int(std::lround(double(pangoUnits) / PANGO_SCALE)); }

// Our own symbol glyphs in place of "Marlett", drawn into an em square
// whose top-left corner is the current origin.
void drawSymbol(cairo_t* cr, char32_t c, double em) {
    // The shapes below are laid out on a 16 by 16 grid that scales with the em.
    const double u = em / 16.0;
    auto rect = [&](double x, double y, double w, double h) { cairo_rectangle(cr, x * u, y * u, w * u, h * u); };
    auto tri = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        cairo_move_to(cr, x1 * u, y1 * u);
        cairo_line_to(cr, x2 * u, y2 * u);
        cairo_line_to(cr, x3 * u, y3 * u);
        cairo_close_path(cr);
    };
    switch (c) {
    case '0': rect(3, 11, 7, 2); break;  // minimise
    case '1':
        // The second rectangle is a hole under the even-odd rule: the outer one spans rows 2 to 13
        // and the inner one rows 5 to 12, leaving 3 units on top and 1 on the other sides.
        rect(2, 2, 11, 11);
        rect(3, 5, 9, 7);
        break;  // maximise: frame with a thick top
    case '2':   // restore
        rect(5, 1, 9, 8);
        rect(6, 3, 7, 5);
        rect(1, 6, 9, 8);
        rect(2, 8, 7, 5);
        break;
    case 'r':  // close
        cairo_move_to(cr, 3 * u, 3 * u);
        cairo_line_to(cr, 12 * u, 12 * u);
        cairo_move_to(cr, 12 * u, 3 * u);
        cairo_line_to(cr, 3 * u, 12 * u);
        cairo_set_line_width(cr, 2 * u);
        cairo_stroke(cr);
        return;
    case '3': tri(10, 3, 10, 13, 5, 8); break;  // left
    case '4': tri(6, 3, 6, 13, 11, 8); break;   // right
    case '5': tri(3, 10, 13, 10, 8, 5); break;  // up
    case '6': tri(3, 6, 13, 6, 8, 11); break;   // down
    case 'a':                                   // check mark
        cairo_move_to(cr, 3 * u, 8 * u);
        cairo_line_to(cr, 6 * u, 11 * u);
        cairo_line_to(cr, 12 * u, 4 * u);
        cairo_set_line_width(cr, 2 * u);
        cairo_stroke(cr);
        return;
    case 'h': cairo_arc(cr, 8 * u, 8 * u, 3 * u, 0, 2 * M_PI); break;  // bullet
    // An unknown character paints nothing but still takes one em of width, as advanceLocked gives
    // each symbol.
    default: return;
    }
    // With the default winding rule the inner rectangles would be filled too, and the window
    // frames would turn into solid blocks.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

}  // namespace

// Never fails: a byte that does not start a valid sequence becomes the character of the same
// value, and decoding goes on at the next byte. The bytes C3 A9 give (3 << 6) | 0x29 = U+00E9, and
// a lone E9 gives U+00E9 as well.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        // Checks that the whole sequence lies inside the string before the continuation bytes are
        // read, so a character cut off at the end falls back to single bytes.
        bool ok = len > 0 && i + std::size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc & 0xc0) != 0x80)
                ok = false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Surrogate halves and values past U+10FFFF are not characters; their bytes are then taken
        // one by one.
        if (ok && (cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)))
            ok = false;
        if (!ok) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += std::size_t(len);
        }
    }
    return out;
}

// Picks the length by range without checking the value; decodeUtf8 hands on no surrogates and
// nothing above U+10FFFF. U+20AC falls in the three-byte range and gives E2 82 AC.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

FontEngine& FontEngine::instance() {
    // Made once and kept to the end of the process, with pango's font map
    // and fontconfig's configuration: fonts of stock objects and of DCs
    // still alive at exit must stay valid (and releasing fontconfig while
    // its caches are referenced is not allowed).
    static FontEngine* engine = new FontEngine;
    return *engine;
}

FontEngine::FontEngine() {
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), dpi);
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Hinted metrics are whole pixels, which suits the integer advances and heights kept in the
    // faces.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(ctx, options);
    // The context holds its own copy of the options.
    cairo_font_options_destroy(options);
    // Glyphs inside a Pango run land on whole pixels, as the integer advances assume.
    pango_context_set_round_glyph_positions(ctx, TRUE);
    fontMap_ = map;
    context_ = ctx;
}

// Copies LF_FACESIZE bytes whatever the name's length, so the argument must point to a full
// lfFaceName array and not to a shorter string. An empty name maps to the sans face; an unlisted
// one is passed on as written, for Pango to match or substitute.
std::string FontEngine::mapFaceName(const char* faceName) {
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, faceName, LF_FACESIZE);  // the name may fill the array without a terminator
    static const char* const sans[] = {"",      "Tahoma",        "MS Shell Dlg",         "MS Shell Dlg 2", "Segoe UI",
                                       "Arial", "MS Sans Serif", "Microsoft Sans Serif", "Verdana",        "System"};
    static const char* const mono[] = {"Courier New", "Courier", "Consolas", "Lucida Console", "Fixedsys", "Terminal"};
    for (const char* s : sans)
        if (equalsIgnoreCase(name, s))
            return "DejaVu Sans";
    for (const char* s : mono)
        if (equalsIgnoreCase(name, s))
            return "DejaVu Sans Mono";
    // Returns one fixed spelling, since face() compares it exactly to decide on symbol glyphs.
    if (equalsIgnoreCase(name, "Marlett"))
        return "Marlett";
    return name;
}

std::vector<std::string> FontEngine::families() {
    std::lock_guard<std::mutex> lock(mutex_);
    // These names are offered whether installed or not, because mapFaceName has an answer for
    // them.
    std::vector<std::string> names{"Tahoma",        "MS Shell Dlg",         "MS Shell Dlg 2", "Segoe UI",    "Arial",
                                   "MS Sans Serif", "Microsoft Sans Serif", "Verdana",        "Courier New", "Courier",
                                   "Consolas",      "Lucida Console",       "Marlett"};
    PangoFontFamily** list = nullptr;
    int count = 0;
    pango_font_map_list_families(static_cast<PangoFontMap*>(fontMap_), &list, &count);
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i)
        found.emplace_back(pango_font_family_get_name(list[i]));
    // The array belongs to the caller but the families in it belong to the font map, so only the
    // array is freed.
    g_free(list);
    std::sort(found.begin(), found.end());
    // An installed family that differs from a listed name only by case is not added again.
    for (const std::string& f : found) {
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || equalsIgnoreCase(n.c_str(), f.c_str());
        if (!seen)
            names.push_back(f);
    }
    return names;
}

// Faces stay in the cache and are never dropped, so an equal request gets the same object, with
// the advances and glyphs gathered so far. The lock covers the whole build, so two threads cannot
// build the same face twice.
std::shared_ptr<FontFace> FontEngine::face(const LOGFONT& logFont) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string key = faceKey(logFont);
    auto it = faces_.find(key);
    if (it != faces_.end())
        return it->second;

    auto f = std::make_shared<FontFace>();
    f->logFont = logFont;
    f->family = mapFaceName(logFont.lfFaceName);
    f->symbolGlyphs = f->family == "Marlett";
    PangoFontDescription* d = pango_font_description_new();
    // Symbols are drawn by drawSymbol, but the face still needs a real font for its ascent and
    // descent.
    pango_font_description_set_family(d, f->symbolGlyphs ? "DejaVu Sans" : f->family.c_str());
    // A weight of 0 means "don't care" and becomes normal; 1000 is the heaviest weight Pango
    // takes.
    const int weight = logFont.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(logFont.lfWeight, 1000);
    pango_font_description_set_weight(d, PangoWeight(weight));
    pango_font_description_set_style(d, logFont.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    f->description = d;

    // Negative heights are the em size in pixels; positive ones the cell
    // height (ascent plus descent), converted with the face's own ratio.
    const LONG h = logFont.lfHeight;
    int em = h < 0 ? -h : defaultEmPixels;
    if (h > 0) {
        // Measuring at 1000 pixels keeps rounding out of the ratio. With a cell of 1164 there, a
        // height of 16 gives 16000 / 1164 = 13.7, so em 14 is tried first.
        pango_font_description_set_absolute_size(d, 1000.0 * PANGO_SCALE);
        PangoFont* font = pango_context_load_font(static_cast<PangoContext*>(context_), d);
        // Used as it stands only when the font cannot be loaded.
        double cell = 1000.0 * 1.164;
        if (font) {
            PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
            cell = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
            pango_font_metrics_unref(m);
            g_object_unref(font);
        }
        em = std::max(1, int(std::lround(h * 1000.0 / cell)));
    }
    // Bounds the glyph bitmaps, whose sides grow with the em.
    em = std::min(em, 2048);
    // Each pass drops the advances and glyphs, because measure fills the advance cache at the em
    // being tried and those widths are wrong for the next one. If em 14 measures 17 rows for a
    // height of 16, em 13 follows; em 1 is accepted whatever its height.
    for (;;) {
        f->emPixels = em;
        f->advances.clear();
        f->glyphs.clear();
        for (int& a : f->asciiAdvances)
            a = -1;
        for (const GlyphMask*& g : f->asciiGlyphs)
            g = nullptr;
        // An absolute size is in pixels and is not scaled by the font map's resolution.
        pango_font_description_set_absolute_size(d, double(em) * PANGO_SCALE);
        measure(*f);
        // A cell height is a limit: the rounded cell must not exceed it.
        if (h <= 0 || f->metrics.tmHeight <= h || em <= 1)
            break;
        --em;
    }
    // Hinting rounds ascent and descent up one by one, so some cells no em
    // reaches (16 and 20 among them); the cell asked for is the cell given,
    // the descent taking the missing rows so the baseline stays.
    if (h > 0 && f->metrics.tmHeight < h) {
        // With 16 asked and 15 measured at em 13, the descent grows by 1, the height becomes 16
        // and the internal leading 3. The ascent is left alone because render puts underlines and
        // strikeouts relative to it.
        f->metrics.tmDescent += h - f->metrics.tmHeight;
        f->metrics.tmHeight = h;
        f->metrics.tmInternalLeading = std::max(0, h - f->emPixels);
    }
    faces_.emplace(key, f);
    return f;
}

// Needs the description's size and emPixels set and the caches emptied for that size. If the font
// does not load, the ascent is the em and the descent a quarter of it, so the face still has a
// usable height.
void FontEngine::measure(FontFace& f) {
    TEXTMETRIC& tm = f.metrics;
    PangoFont* font = pango_context_load_font(static_cast<PangoContext*>(context_), desc(f));
    if (font) {
        PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
        tm.tmAscent = pixels(pango_font_metrics_get_ascent(m));
        tm.tmDescent = pixels(pango_font_metrics_get_descent(m));
        // Pango gives the underline's position as a height above the baseline, negative when
        // below; the sign is turned so that render can add it downwards. The strikeout position
        // keeps Pango's sign and is subtracted there.
        f.underlinePosition = std::max(1, pixels(-pango_font_metrics_get_underline_position(m)));
        f.underlineThickness = std::max(1, pixels(pango_font_metrics_get_underline_thickness(m)));
        f.strikePosition = pixels(pango_font_metrics_get_strikethrough_position(m));
        pango_font_metrics_unref(m);
        g_object_unref(font);
    } else {
        tm.tmAscent = f.emPixels;
        tm.tmDescent = f.emPixels / 4;
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f.emPixels);
    tm.tmExternalLeading = 0;
    tm.tmWeight = f.logFont.lfWeight <= 0 ? FW_NORMAL : f.logFont.lfWeight;
    tm.tmItalic = f.logFont.lfItalic ? 1 : 0;
    tm.tmUnderlined = f.logFont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = f.logFont.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = f.logFont.lfCharSet;
    tm.tmPitchAndFamily = f.logFont.lfPitchAndFamily;
    tm.tmAveCharWidth = advanceLocked(f, 'x');
    int maxWidth = 0;
    // Besides finding the widest character, this loads the printable ASCII advances into the
    // cache, so ordinary text is measured by table lookup from the start.
    for (char32_t c = 0x20; c < 0x7f; ++c)
        maxWidth = std::max(maxWidth, advanceLocked(f, c));
    tm.tmMaxCharWidth = maxWidth;
}

// Looks in the ASCII array first, where -1 means not yet measured, then in the map, and asks Pango
// only when both miss. An ASCII hit in the map is copied into the array.
int FontEngine::advanceLocked(FontFace& f, char32_t c) {
    if (c < 128 && f.asciiAdvances[c] >= 0)
        return f.asciiAdvances[c];
    auto it = f.advances.find(c);
    if (it != f.advances.end()) {
        if (c < 128)
            f.asciiAdvances[c] = it->second;
        return it->second;
    }
    int w = 0;
    if (f.symbolGlyphs) {
        w = f.emPixels;
    } else if (c == '\t' || c == '\r' || c == '\n') {
        // Tabs and line ends have no width here; the drawing code skips them to match.
        w = 0;
    } else {
        PangoLayout* layout = pango_layout_new(static_cast<PangoContext*>(context_));
        pango_layout_set_font_description(layout, desc(f));
        const std::string s = encodeUtf8(std::u32string(1, c));
        pango_layout_set_text(layout, s.data(), int(s.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        w = pixels(logical.width);
        g_object_unref(layout);
    }
    // The cache of one face is bounded: beyond it, characters are measured
    // each time rather than stored.
    if (f.advances.size() < 4096) {
        f.advances.emplace(c, w);
        if (c < 128)
            f.asciiAdvances[c] = w;
    }
    return w;
}

// asciiGlyphs holds pointers into the glyph map, so the two must be emptied together. The
// reference returned lasts only until the map is next cleared, which a later call for a new
// character may do.
const GlyphMask& FontEngine::glyphLocked(FontFace& f, char32_t c) {
    if (c < 128 && f.asciiGlyphs[c])
        return *f.asciiGlyphs[c];
    auto it = f.glyphs.find(c);
    if (it != f.glyphs.end()) {
        if (c < 128)
            f.asciiGlyphs[c] = &it->second;
        return it->second;
    }
    GlyphMask g;
    // Ink may reach outside the advance box, as with italics and accents, so the bitmap has spare
    // room on each side. For em 13, advance 8 and height 16 the margin is 15 and the bitmap 38 by
    // 46.
    const int margin = f.emPixels + 2;
    const int w = advanceLocked(f, c) + 2 * margin, h = f.metrics.tmHeight + 2 * margin;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    std::vector<unsigned char> pixelsA8(std::size_t(stride) * std::size_t(h), 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixelsA8.data(), CAIRO_FORMAT_A8, w, h, stride);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    PangoLayout* layout = pango_layout_new(static_cast<PangoContext*>(context_));
    pango_layout_set_font_description(layout, desc(f));
    const std::string s = encodeUtf8(std::u32string(1, c));
    pango_layout_set_text(layout, s.data(), int(s.size()));
    cairo_move_to(cr, margin, margin);
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // The box starts inside out, so a blank such as a space leaves x0 above x1 and is cached
    // without coverage.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixelsA8[std::size_t(y) * std::size_t(stride) + std::size_t(x)]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x0 < x1) {
        // Offsets are from the pen position and the top of the line, where the layout was drawn.
        // With a margin of 15, ink in columns 16 to 22 gives x = 1 and width 7.
        g.x = x0 - margin;
        g.y = y0 - margin;
        g.width = x1 - x0;
        g.height = y1 - y0;
        g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
        for (int y = 0; y < g.height; ++y)
            std::memcpy(&g.coverage[std::size_t(y) * std::size_t(g.width)],
                        &pixelsA8[std::size_t(y0 + y) * std::size_t(stride) + std::size_t(x0)], std::size_t(g.width));
    }
    // Like the advances, the cache of one face is bounded.
    if (f.glyphs.size() >= 4096) {
        f.glyphs.clear();
        for (const GlyphMask*& a : f.asciiGlyphs)
            a = nullptr;
    }
    const GlyphMask& kept = f.glyphs.emplace(c, std::move(g)).first->second;
    if (c < 128)
        f.asciiGlyphs[c] = &kept;
    return kept;
}

// The mutex is not recursive: code that already holds it must call advanceLocked, or it would wait
// for itself.
int FontEngine::advance(FontFace& f, char32_t c) {
    std::lock_guard<std::mutex> lock(mutex_);
    return advanceLocked(f, c);
}

int FontEngine::textWidth(FontFace& f, const std::string& utf8) {
    std::lock_guard<std::mutex> lock(mutex_);
    int w = 0;
    for (char32_t c : decodeUtf8(utf8))
        w += advanceLocked(f, c);
    return w;
}

// Hands `draw` the glyphs of a line with their pen positions, the width and the height, sparing
// the composed mask. False means `draw` was not called and the text needs render. The callback
// runs under the lock, so it must not call the engine, and the glyph pointers are good only during
// the call.
bool FontEngine::withSeparateGlyphs(FontFace& f, const std::string& utf8,
                                    const std::function<void(const std::vector<PlacedGlyph>&, int, int)>& draw) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Escapement is in tenths of a degree, so multiples of 3600 are horizontal.
    if (f.logFont.lfEscapement % 3600 != 0 || f.symbolGlyphs || f.logFont.lfUnderline || f.logFont.lfStrikeOut)
        return false;
    const std::u32string text = decodeUtf8(utf8);
    // Room for every glyph of the line, so that none is dropped from the
    // cache while the line holds it.
    if (f.glyphs.size() + text.size() >= 4096)
        return false;
    const int height = f.metrics.tmHeight;
    std::vector<PlacedGlyph> placed;
    placed.reserve(text.size());
    // Starts below any real column, so a first glyph whose ink begins left of the pen is accepted.
    int pen = 0, inkEnd = INT_MIN;
    for (char32_t c : text) {
        const int advance = advanceLocked(f, c);
        if (c != '\t' && c != '\r' && c != '\n') {
            const GlyphMask& g = glyphLocked(f, c);
            if (g.width > 0 && g.height > 0) {
                // If the ink so far ends at column 9 and the next glyph starts at pen 8 with x =
                // -1, then 7 < 9 and the line is refused; boxes that merely touch pass.
                if (pen + g.x < inkEnd)
                    return false;  // inks overlap: the mask composes them
                inkEnd = pen + g.x + g.width;
                placed.push_back(PlacedGlyph{&g, pen});
            }
        }
        pen += advance;
    }
    // Empty text, or text of tabs and line ends alone, has no width.
    if (pen <= 0 || height <= 0)
        return false;
    draw(placed, pen, height);
    return true;
}

// Returns an empty mask for text without width or height. Otherwise, horizontal text in ordinary
// fonts takes the glyph path and the rest goes through cairo. Underline spans are in pixels along
// the unrotated text.
TextMask FontEngine::render(FontFace& f, const std::string& utf8, const std::vector<UnderlineSpan>& underlines) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::u32string text = decodeUtf8(utf8);
    std::vector<int> advances(text.size());
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        width += advances[i] = advanceLocked(f, text[i]);
    const int height = f.metrics.tmHeight;
    TextMask mask;
    if (width <= 0 || height <= 0)
        return mask;

    // Unrotated text is composed from cached glyph masks placed at the
    // summed advances: the same pixels as drawing the run, far quicker.
    if (f.logFont.lfEscapement % 3600 == 0 && !f.symbolGlyphs) {
        mask.width = width;
        mask.height = height;
        mask.coverage.assign(std::size_t(width) * std::size_t(height), 0);
        int pen = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c != '\t' && c != '\r' && c != '\n') {
                const GlyphMask& g = glyphLocked(f, c);
                // The glyph's columns that fall inside the mask.
                const int left = pen + g.x;
                // Ink outside the text box is cut off: a glyph 7 wide at left = -2 starts from its
                // column 2.
                const int gx0 = std::max(0, -left), gx1 = std::min(g.width, width - left);
                for (int gy = 0; gy < g.height && gx0 < gx1; ++gy) {
                    const int ty = g.y + gy;
                    if (ty < 0 || ty >= height)
                        continue;
                    const std::uint8_t* src = &g.coverage[std::size_t(gy) * std::size_t(g.width)];
                    std::uint8_t* row = &mask.coverage[std::size_t(ty) * std::size_t(width)];
                    for (int gx = gx0; gx < gx1; ++gx) {
                        const unsigned sv = src[gx];
                        if (!sv)
                            continue;
                        // Where glyphs overlap, coverage adds up as in alpha blending, with 127
                        // added for rounding: 128 over 128 gives 128 + (128 * 127 + 127) / 255 =
                        // 192. The sum cannot pass 255, so the cast loses nothing.
                        std::uint8_t& d = row[left + gx];
                        // Over nothing the glyph's coverage is the result.
                        d = d ? std::uint8_t(sv + (unsigned(d) * (255 - sv) + 127) / 255) : std::uint8_t(sv);
                    }
                }
            }
            pen += advances[i];
        }
        const int baseline = f.metrics.tmAscent;
        // Clamps to the mask, so a span running past the text is cut and a reversed one draws
        // nothing.
        auto bar = [&](int x0, int x1, int y, int thickness) {
            for (int yy = std::max(0, y); yy < std::min(height, y + thickness); ++yy)
                for (int xx = std::max(0, x0); xx < std::min(width, x1); ++xx)
                    mask.coverage[std::size_t(yy) * std::size_t(width) + std::size_t(xx)] = 255;
        };
        if (f.logFont.lfUnderline)
            bar(0, width, baseline + f.underlinePosition, f.underlineThickness);
        if (f.logFont.lfStrikeOut)
            bar(0, width, baseline - f.strikePosition, f.underlineThickness);
        for (const UnderlineSpan& s : underlines)
            bar(s.x0, s.x1, baseline + f.underlinePosition, f.underlineThickness);
        return mask;
    }

    // The mask covers the text box, rotated by the escapement (tenths of a
    // degree, counter-clockwise on the screen).
    const double angle = double(f.logFont.lfEscapement % 3600) * M_PI / 1800.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    // Rows count downwards, hence the signs. At 900, a quarter turn, (x, y) goes to (y, -x): a
    // text of 40 by 16 fills columns 0 to 16 and rows -40 to 0, so the mask is 16 by 40 with its
    // origin at (0, -40).
    auto rx = [&](double x, double y) { return x * ca + y * sa; };
    auto ry = [&](double x, double y) { return -x * sa + y * ca; };
    const double xs[4] = {rx(0, 0), rx(width, 0), rx(0, height), rx(width, height)};
    const double ys[4] = {ry(0, 0), ry(width, 0), ry(0, height), ry(width, height)};
    // The small tolerance stops rounding noise in the sine and cosine, such as a cosine of 6e-17
    // at a quarter turn, from adding an empty row or column.
    const int minX = int(std::floor(*std::min_element(xs, xs + 4) + 1e-9));
    const int minY = int(std::floor(*std::min_element(ys, ys + 4) + 1e-9));
    const int maxX = int(std::ceil(*std::max_element(xs, xs + 4) - 1e-9));
    const int maxY = int(std::ceil(*std::max_element(ys, ys + 4) - 1e-9));
    mask.width = maxX - minX;
    mask.height = maxY - minY;
    mask.originX = minX;
    mask.originY = minY;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask.width);
    std::vector<unsigned char> pixelsA8(std::size_t(stride) * std::size_t(mask.height), 0);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixelsA8.data(), CAIRO_FORMAT_A8, mask.width, mask.height, stride);
    cairo_t* cr = cairo_create(surface);
    // The shift must come before the turn, so that it acts in mask pixels and brings the turned
    // box's corner to (0, 0). The angle is negated because cairo turns clockwise when y points
    // down.
    cairo_translate(cr, -minX, -minY);
    cairo_rotate(cr, -angle);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);

    if (f.symbolGlyphs) {
        double x = 0;
        for (char32_t c : text) {
            cairo_save(cr);
            // Centres the em square in the cell: em 13 in a height of 16 starts 1.5 pixels down.
            // Symbols come this way even when unrotated, with an angle of 0.
            cairo_translate(cr, x, double(height - f.emPixels) / 2);
            drawSymbol(cr, c, f.emPixels);
            cairo_restore(cr);
            x += f.emPixels;
        }
    } else {
        PangoLayout* layout = pango_layout_new(static_cast<PangoContext*>(context_));
        pango_layout_set_font_description(layout, desc(f));
        PangoAttrList* attrs = pango_attr_list_new();
        // The attribute spans the whole text by default, so one list serves each run set on this
        // layout.
        pango_attr_list_insert(attrs, pango_attr_font_features_new(features));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        // Characters are placed one run at a time at their summed advances,
        // so the drawing agrees with the measurement to the pixel.
        int x = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            // Tabs and line ends are kept out of the runs, since Pango would give a tab width and
            // start a new line at a line end. They add nothing to x, just as they measure 0.
            std::size_t j = i;
            int runWidth = 0;
            while (j < text.size() && text[j] != '\t' && text[j] != '\r' && text[j] != '\n') {
                runWidth += advanceLocked(f, text[j]);
                ++j;
            }
            if (j > i) {
                const std::string run = encodeUtf8(text.substr(i, j - i));
                pango_layout_set_text(layout, run.data(), int(run.size()));
                cairo_move_to(cr, x, 0);
                pango_cairo_update_layout(cr, layout);
                pango_cairo_show_layout(cr, layout);
                x += runWidth;
            }
            while (j < text.size() && (text[j] == '\t' || text[j] == '\r' || text[j] == '\n'))
                ++j;
            i = j;
        }
        g_object_unref(layout);
    }

    const int baseline = f.metrics.tmAscent;
    // Drawn under the same transform as the text, so the lines turn with it.
    auto line = [&](int x0, int x1, int y, int thickness) {
        cairo_rectangle(cr, x0, y, x1 - x0, thickness);
        cairo_fill(cr);
    };
    if (f.logFont.lfUnderline)
        line(0, width, baseline + f.underlinePosition, f.underlineThickness);
    if (f.logFont.lfStrikeOut)
        line(0, width, baseline - f.strikePosition, f.underlineThickness);
    // Cairo would fill a rectangle of negative width, so a reversed span is skipped here.
    for (const UnderlineSpan& s : underlines)
        if (s.x1 > s.x0)
            line(s.x0, s.x1, baseline + f.underlinePosition, f.underlineThickness);

    // The surface draws straight into pixelsA8, so it is flushed and released before the bytes are
    // read.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Cairo pads each row to its stride, for example 38 columns to 40 bytes, while the mask's rows
    // are packed without gaps.
    mask.coverage.resize(std::size_t(mask.width) * std::size_t(mask.height));
    for (int y = 0; y < mask.height; ++y)
        std::memcpy(&mask.coverage[std::size_t(y) * std::size_t(mask.width)],
                    &pixelsA8[std::size_t(y) * std::size_t(stride)], std::size_t(mask.width));
    return mask;
}

}  // namespace win

// fontconfig keeps its patterns' pointers as offsets, which a leak checker
// cannot follow: the configuration it holds to the end of the process then
// looks leaked. The web engine's script library keeps the blocks of its
// collector's heap the same way. Programs built with the leak checker read
// this list (only allocations made inside those libraries); the definition
// is weak so a program may give its own.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    // Each line is one pattern, which the leak checker matches against the modules and functions
    // in an allocation's stack.
    return "leak:libfontconfig.so\nleak:libjavascriptcoregtk-4.1.so\n";
}
