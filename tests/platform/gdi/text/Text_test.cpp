/*
 * Checks the GDI text calls by measuring or drawing text in a small in-memory canvas and reading
 * the results back. makeFont creates a font over the fixture faces, FontCanvas selects it into a
 * device context for the length of a scope, and the tests then compare metrics, extents or the
 * bounds of the drawn pixels. The fixed numbers, such as a 14 pixel cell for an em of 11, belong
 * to those fixture faces and hold for no others. The last test goes further and rebuilds each
 * pixel from the font engine's own coverage mask.
 */
#include "platform/gdi/text/Text.h"

#include "platform/gdi/GdiTestSupport.h"
#include "platform/gdi/text/FontEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {

const std::uint32_t white = px(255, 255, 255);

// A font of the toolkit's usual kind: "Tahoma" at -11 pixels.
HFONT makeFont(LONG height, LONG escapement = 0, const char* face = "Tahoma") {
    // Comes before the font is made, because the pixel counts in the tests are those of the
    // fixture faces, not of whatever the machine has installed.
    gditest::useFixtureFonts();
    LOGFONT lf;
    // A negative height asks for the em size, a positive one for the whole cell, ascent plus
    // descent.
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    // Kept equal to the escapement, so that the glyphs turn together with their baseline.
    lf.lfOrientation = escapement;
    lf.lfWeight = FW_NORMAL;
    // Shorter names are padded with zeros. The copy stops one byte before the end of the array, so
    // a name of full length relies on the last byte being zero already.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// A white canvas that owns the font handed to it: the font is selected on construction and deleted
// on destruction, so a caller must not delete it as well.
struct FontCanvas : Canvas {
    FontCanvas(int w, int h, HFONT f) : Canvas(w, h, false, px(255, 255, 255)), font(f) { old = SelectObject(dc, f); }
    ~FontCanvas() {
        // The old object goes back first, since a font must not be deleted while a device context
        // still has it selected. This body runs before the base destructor, so dc still exists
        // here.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    HFONT font;
    HGDIOBJ old;
};

}  // namespace

TEST(Text, MetricsOfTheFixtureFontAtMinusEleven) {
    FontCanvas c(4, 4, makeFont(-11));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    char face[64];
    GetTextFace(c.dc, sizeof face, face);
    EXPECT_STREQ(face, "DejaVu Sans") << "Tahoma maps to the pinned face";
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 3);
    // The internal leading is the part of the cell beyond the em: 14 - 11 = 3.
    EXPECT_EQ(tm.tmInternalLeading, 3);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    EXPECT_EQ(tm.tmMaxCharWidth, 11);
    SIZE s;
    // A count of -1 measures up to the terminating null.
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, "New Horizontal Tab Group", -1, &s));
    EXPECT_EQ(s.cx, 146);
    EXPECT_EQ(s.cy, 14);
}

TEST(Text, FaceNamesMapToPinnedFaces) {
    for (const char* name : {"Tahoma", "MS Shell Dlg", "Segoe UI", "Arial", ""}) {
        // Made anew for each name, so every font is deselected and deleted before the next one is
        // created.
        FontCanvas c(4, 4, makeFont(-11, 0, name));
        char face[64];
        GetTextFace(c.dc, sizeof face, face);
        EXPECT_STREQ(face, "DejaVu Sans") << name;
    }
    FontCanvas mono(4, 4, makeFont(-11, 0, "Courier New"));
    char face[64];
    GetTextFace(mono.dc, sizeof face, face);
    EXPECT_STREQ(face, "DejaVu Sans Mono");
}

TEST(Text, PositiveHeightIsTheCellHeight) {
    // An em of 11 gives a cell of 14 in the metrics test above, so asking for that cell must lead
    // back to the same size.
    FontCanvas c(4, 4, makeFont(14));
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 14) << "a cell of 14 is the em of 11 here";
}

TEST(Text, EveryPositiveHeightGivesThatCell) {
    // Hinting rounds ascent and descent up separately: 11, 16 and 20 are
    // cells no em size reaches by itself.
    for (int cell : {10, 11, 12, 15, 16, 17, 20, 24, 31}) {
        FontCanvas c(4, 4, makeFont(cell));
        TEXTMETRIC tm;
        GetTextMetrics(c.dc, &tm);
        EXPECT_EQ(tm.tmHeight, cell);
        // Ascent and descent have to add up to the cell too; a height corrected by itself would
        // leave the baseline out of step with it.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, cell);
        // A blank has no ink, so its height can only come from the font's cell.
        SIZE blank{};
        GetTextExtentPoint32(c.dc, " ", 1, &blank);
        EXPECT_EQ(blank.cy, cell);
    }
}

TEST(Text, WordBreakOfATabGroupCaptionAtSixtyPixels) {
    FontCanvas c(4, 4, makeFont(-11));
    RECT r{0, 0, 60, 0};
    // DT_CALCRECT draws nothing: it returns the text height and writes the size needed into the
    // rectangle, whose bottom starts at 0 and ends at three lines of 14.
    const int height = DrawText(c.dc, "New Horizontal Tab Group", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(height, 3 * 14) << "three lines: New | Horizontal | Tab Group";
    EXPECT_EQ(r.bottom, 42);
    EXPECT_LE(r.right, 60);
    // The right edge moves to the widest line, so it ends somewhere between 40 and the 60 allowed.
    EXPECT_GT(r.right, 40);
    // On a single line the rectangle's width sets no limit, so even an empty one grows to the full
    // extent of 146 by 14.
    RECT one{0, 0, 0, 0};
    DrawText(c.dc, "New Horizontal Tab Group", -1, &one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(one.right, 146);
    EXPECT_EQ(one.bottom, 14);
}

TEST(Text, EndEllipsisStaysInsideItsRectangle) {
    FontCanvas c(120, 30, makeFont(-11));
    SetBkMode(c.dc, TRANSPARENT);
    // The box is 60 wide and the whole text needs 146, so the text has to be cut.
    RECT r{10, 5, 70, 25};
    DrawText(c.dc, "New Horizontal Tab Group", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER);
    const RECT ink = c.ink(white);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 25);
    EXPECT_GT(ink.right, 55) << "the cut text uses the width";
    // The same text without the ellipsis is clipped at the rectangle, and
    // with DT_NOCLIP runs on.
    FontCanvas d(200, 30, makeFont(-11));
    SetBkMode(d.dc, TRANSPARENT);
    // Starting at x = 10, the full 146 pixels end near 156. This canvas is 200 wide so that the
    // overrun stays visible.
    DrawText(d.dc, "New Horizontal Tab Group", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(d.ink(white).right, 140);
}

TEST(Text, PrefixUnderlinesItsCharacterUnlessNoPrefix) {
    FontCanvas c(80, 20, makeFont(-11));
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 80, 20};
    DrawText(c.dc, "&File", -1, &r, DT_SINGLELINE);
    SIZE f, file, amp;
    // Three widths tell the cases apart: F bounds the underline, File is the text with its prefix
    // taken out, and &File is the text with the prefix drawn.
    GetTextExtentPoint32(c.dc, "F", 1, &f);
    GetTextExtentPoint32(c.dc, "File", 4, &file);
    GetTextExtentPoint32(c.dc, "&File", 5, &amp);
    // The underline row: below the baseline, inked under F and nowhere else.
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    int row = -1;
    // The text starts at y = 0, so the rows from the ascent to the end of the cell, 11 to 13 at
    // this size, are those below the baseline. The first row inked across the whole width of F is
    // taken as the underline; -1 means none was found.
    for (int y = tm.tmAscent; y < tm.tmHeight && row < 0; ++y) {
        int inked = 0;
        for (int x = 0; x < f.cx; ++x)
            inked += c.rgb(x, y) != white;
        if (inked == f.cx)
            row = y;
    }
    ASSERT_GE(row, 0) << "no underline under F";
    // Starts one column past F, which leaves a pixel of tolerance at the edge.
    for (int x = f.cx + 1; x < 80; ++x)
        EXPECT_EQ(c.rgb(x, row), white) << "underline past F at " << x;
    EXPECT_LE(c.ink(white).right, file.cx + 1);

    FontCanvas n(80, 20, makeFont(-11));
    SetBkMode(n.dc, TRANSPARENT);
    DrawText(n.dc, "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    // Ink more than two pixels beyond the width of File shows that the ampersand took up room of
    // its own.
    EXPECT_GT(n.ink(white).right, file.cx + 2) << "the & is drawn";
    EXPECT_LE(n.ink(white).right, amp.cx + 1);
    // Both canvases use the same font and origin, so the row found in the first is where an
    // underline would lie in this one.
    for (int x = 0; x < f.cx; ++x)
        EXPECT_EQ(n.rgb(x, row), white) << "no underline at " << x;
}

TEST(Text, EscapementOf2700DrawsDownwards) {
    // Escapement counts tenths of a degree counterclockwise, so 2700 is 270 degrees, the same as a
    // quarter turn clockwise.
    FontCanvas c(40, 120, makeFont(-11, 2700));
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 20, 5, "Horizontal", -1);
    const RECT ink = c.ink(white);
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 20) << "turned clockwise about the reference point, the text lies to its left";
}

TEST(Text, TextLeavesAlphaZeroAndOpaqueModeFillsTheBox) {
    FontCanvas c(60, 20, makeFont(-11));
    // Every pixel starts with a zero top byte, so whatever the text or its background writes there
    // shows up in the check below.
    for (int i = 0; i < 60 * 20; ++i)
        c.pixels[i] = 0x00FFFFFF;
    SetBkColor(c.dc, RGB(0, 0, 255));
    // The background mode is left at the default of a new device context, which is opaque, so the
    // cell behind the letters is filled with the background colour.
    TextOut(c.dc, 0, 0, "Ag", -1);
    SIZE s;
    GetTextExtentPoint32(c.dc, "Ag", 2, &s);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(c.at(x, y) >> 24, 0u) << x << "," << y;
    // The last column of the box is s.cx - 1. RGB() keeps red in the lowest byte while canvas
    // pixels keep it in bits 16 to 23, so the expected value is built with px().
    EXPECT_EQ(c.rgb(s.cx - 1, 0), px(0, 0, 255)) << "opaque background inside the box";
    EXPECT_EQ(c.rgb(s.cx + 1, 0), white) << "and nothing outside it";
}

TEST(Text, DrawTextAlignsAndCentres) {
    FontCanvas c(100, 40, makeFont(-11));
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 100, 40};
    const int result = DrawText(c.dc, "Tab", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SIZE s;
    GetTextExtentPoint32(c.dc, "Tab", 3, &s);
    // With DT_VCENTER the result is not the text height alone: 13 pixels above the text plus its
    // 14 make 27.
    EXPECT_EQ(result, (40 - 14) / 2 + 14) << "offset of the text's bottom from the top";
    const RECT ink = c.ink(white);
    // "Tab" is 21 wide in this font, so centring puts its left edge at (100 - 21) / 2 = 39, and
    // the ink may reach 61, one pixel past the text's end.
    EXPECT_GE(ink.left, (100 - s.cx) / 2);
    EXPECT_LE(ink.right, (100 - s.cx) / 2 + s.cx + 1);
    EXPECT_GE(ink.top, 13);
}

TEST(Text, SymbolFontDrawsOurOwnGlyphs) {
    FontCanvas c(20, 20, makeFont(-13, 0, "Marlett"));
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 0, 0, "r", 1);
    EXPECT_NE(c.ink(white).right, 0) << "the close glyph is drawn";
    SIZE s;
    GetTextExtentPoint32(c.dc, "r", 1, &s);
    // The advance of this glyph equals the em that was asked for, 13 pixels.
    EXPECT_EQ(s.cx, 13);
}

TEST(Text, FontFamiliesAnswerMappedAndInstalledNames) {
    gditest::useFixtureFonts();
    struct Found {
        int count = 0;
        std::string last;
    };
    // Captures nothing, so it can be passed as a plain callback function; the Found to fill
    // travels through the data argument.
    auto collect = [](const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM_FONT data) {
        auto* f = reinterpret_cast<Found*>(data);
        ++f->count;
        f->last = lf->lfFaceName;
        // A nonzero answer lets the enumeration go on, and the last answer becomes the result of
        // EnumFontFamiliesEx. That is why a match yields 1 below, and a name without a match,
        // which never reaches the callback, yields 0.
        return 1;
    };
    // The lower-case name shows that case does not matter, and that a mapped name is answered like
    // an installed one.
    for (const char* name : {"tahoma", "DejaVu Sans", "Marlett"}) {
        Found found;
        LOGFONT lf;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
        EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, collect, reinterpret_cast<LPARAM_FONT>(&found), 0), 1) << name;
        EXPECT_EQ(found.count, 1) << name;
    }
    Found none;
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, "No Such Face", LF_FACESIZE - 1);
    EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, collect, reinterpret_cast<LPARAM_FONT>(&none), 0), 0);
    EXPECT_EQ(none.count, 0);
}

TEST(Text, TextAlignmentMovesTheReferencePoint) {
    struct Case {
        UINT align;
        // "Tab" is 21 by 14 with an ascent of 11. Centring moves it left by 21 / 2, rounded down
        // to 10; baseline and bottom alignment raise the top to 9 and 6.
        int left, top;  // expected text box corner for the reference point (50, 20)
    } cases[] = {
        {TA_LEFT | TA_TOP, 50, 20},           {TA_RIGHT | TA_TOP, 50 - 21, 20},   {TA_CENTER | TA_TOP, 50 - 10, 20},
        {TA_LEFT | TA_BASELINE, 50, 20 - 11}, {TA_LEFT | TA_BOTTOM, 50, 20 - 14},
    };
    for (const Case& k : cases) {
        // A fresh canvas for each case, since the box of an earlier one would widen the measured
        // bounds.
        FontCanvas c(100, 40, makeFont(-11));
        SIZE s;
        GetTextExtentPoint32(c.dc, "Tab", 3, &s);
        ASSERT_EQ(s.cx, 21) << "the widths below assume it";
        SetBkColor(c.dc, RGB(0, 0, 255));  // opaque: the box shows whole
        SetTextAlign(c.dc, k.align);
        TextOut(c.dc, 50, 20, "Tab", 3);
        const RECT box = c.ink(white);
        EXPECT_EQ(box.left, k.left) << k.align;
        EXPECT_EQ(box.top, k.top) << k.align;
        EXPECT_EQ(box.right - box.left, 21) << k.align;
        EXPECT_EQ(box.bottom - box.top, 14) << k.align;
    }
}

TEST(Text, FontDescriptionComesBackAsGiven) {
    HFONT f = makeFont(-13, 900, "Segoe UI");
    LOGFONT lf;
    // On success GetObject returns the number of bytes it copied.
    ASSERT_EQ(GetObject(f, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfEscapement, 900);
    // The name asked for comes back, not the face it is mapped to for drawing.
    EXPECT_STREQ(lf.lfFaceName, "Segoe UI");
    // This font was never selected into a device context, so it can be deleted directly.
    DeleteObject(f);
}

TEST(Text, CalcRectWidensToTheWidestWord) {
    FontCanvas c(4, 4, makeFont(-11));
    SIZE word;
    GetTextExtentPoint32(c.dc, "Horizontal", -1, &word);
    // Narrower than "Horizontal". A word is not broken, so the rectangle widens to hold it, and
    // two lines of 14 make the bottom 28.
    RECT r{0, 0, 20, 0};
    DrawText(c.dc, "New Horizontal", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r.right, word.cx);
    EXPECT_EQ(r.bottom, 28);
}

TEST(Text, ModifyStringWritesTheShownTextBackWithinTheString) {
    FontCanvas c(200, 20, makeFont(-11));
    // A writable array, because DT_MODIFYSTRING writes into it. It holds 38 characters and the
    // null, and the shown text has to come out shorter than those 38.
    char text[] = "A rather long caption for a narrow box";
    const std::size_t size = sizeof text;
    RECT r{0, 0, 60, 20};
    DrawText(c.dc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    const std::string shown = text;
    EXPECT_LT(shown.size(), size - 1);
    // Must hold before the next line: with fewer than three characters the unsigned subtraction
    // would wrap and substr would throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(shown.substr(0, 2), "A ");
    // A string that fits is left as it was.
    char fits[] = "Ok";
    RECT wide{0, 0, 200, 20};
    DrawText(c.dc, fits, -1, &wide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_STREQ(fits, "Ok");
}

// Whether its glyphs are drawn one by one or through a mask of the whole
// line, drawn text is the line's coverage blended into what lies below:
// over a plain background, over stripes, cut by a clip, in bold and
// italic (whose glyphs may share columns).
TEST(Text, DrawnTextIsTheLinesCoverageBlendedIntoTheBackground) {
    struct Case {
        const char* text;
        LONG weight;
        BYTE italic;
        bool stripes;
        bool clipped;
    };
    const Case cases[] = {
        {"row 12345 col 1", FW_NORMAL, 0, false, false},
        {"row 12345 col 1", FW_NORMAL, 0, true, false},
        {"Waffle jiffy AVA", FW_BOLD, 0, false, true},
        {"Waffle jiffy AVA", FW_NORMAL, 1, true, true},
        {"x", FW_NORMAL, 0, false, false},
    };
    const COLORREF ink = RGB(200, 30, 90);
    int separate = 0, composed = 0;  // lines of each way, both to be met
    for (const Case& k : cases) {
        gditest::useFixtureFonts();
        // This one description serves both sides: it makes the font that draws and picks the face
        // the expected mask is rendered from.
        LOGFONT lf;
        lf.lfHeight = -13;
        lf.lfWeight = k.weight;
        lf.lfItalic = k.italic;
        std::strncpy(lf.lfFaceName, "Tahoma", LF_FACESIZE - 1);
        FontCanvas c(200, 30, CreateFontIndirect(&lf));
        auto backgroundAt = [&](int x, int y) {
            // The stripes change from pixel to pixel, wrapping at 256 (x = 40 gives 280 & 0xFF =
            // 24), so a blend that read the wrong background pixel would not match.
            return k.stripes ? px((x * 7) & 0xFF, (y * 11) & 0xFF, 128) : px(250, 250, 240);
        };
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                c.set(x, y, backgroundAt(x, y));
        SetTextColor(c.dc, ink);
        SetBkMode(c.dc, TRANSPARENT);
        // Half-open, as rectangles are in GDI. The line starts at (5, 3), so the clip cuts its
        // first 15 columns and its top 5 rows.
        const RECT clip{20, 8, 70, 20};
        ExtTextOut(c.dc, 5, 3, k.clipped ? ETO_CLIPPED : 0, k.clipped ? &clip : nullptr, k.text,
                   UINT(std::strlen(k.text)), nullptr);

        const std::shared_ptr<FontFace> face = FontEngine::instance().face(lf);
        // The expected side always uses the mask of the whole line, whichever way the line was
        // drawn. The empty callback below only serves to learn whether its glyphs can be drawn
        // separately.
        const TextMask mask = FontEngine::instance().render(*face, k.text, {});
        (FontEngine::instance().withSeparateGlyphs(*face, k.text, [](const auto&, int, int) {}) ? separate
                                                                                                : composed)++;
        int inked = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x) {
                // Turns a canvas position into a mask position: take off the text's reference
                // point (5, 3), then the mask's own offset from it.
                const int mx = x - 5 - mask.originX, my = y - 3 - mask.originY;
                const bool inside =
                    mx >= 0 && mx < mask.width && my >= 0 && my < mask.height &&
                    (!k.clipped || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom));
                const int cov = inside ? mask.coverage[std::size_t(my * mask.width + mx)] : 0;
                const std::uint32_t d = backgroundAt(x, y);
                // Adding 127 rounds to the nearest value. For text 200 over 250 at coverage 128:
                // (25600 + 31750 + 127) / 255 = 225, where plain truncation would give 224.
                auto mix = [&](int t, int b) { return (t * cov + b * (255 - cov) + 127) / 255; };
                const std::uint32_t want =
                    cov == 0 ? d & 0xFFFFFF
                             : px(mix(GetRValue(ink), int((d >> 16) & 0xFF)), mix(GetGValue(ink), int((d >> 8) & 0xFF)),
                                  mix(GetBValue(ink), int(d & 0xFF)));
                // Counts covered pixels, since an empty mask over an untouched canvas would match
                // everywhere and prove nothing.
                inked += cov > 0;
                ASSERT_EQ(c.rgb(x, y), want) << k.text << " at " << x << "," << y;
            }
        EXPECT_GT(inked, 10) << k.text;
    }
    // If the cases all went one way, the other would pass untested.
    EXPECT_GT(separate, 0);
    EXPECT_GT(composed, 0);
}
