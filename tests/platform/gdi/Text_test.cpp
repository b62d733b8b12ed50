/*
 * Makes a logical font, selects it into a small memory canvas and asks the DC for its metrics,
 * face name and text extent.
 */
#include "platform/gdi/Text.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {

const std::uint32_t white = px(255, 255, 255);

// A font of the toolkit's usual kind: "Tahoma" at -11 pixels.
HFONT makeFont(LONG height, LONG escapement = 0, const char* face = "Tahoma") {
    // The caller evaluates this call before Canvas is constructed, so the fixture has to be set
    // here, ahead of the first font.
    gditest::useFixtureFonts();
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

struct FontCanvas : Canvas {
    FontCanvas(int w, int h, HFONT f) : Canvas(w, h, false, px(255, 255, 255)), font(f) { old = SelectObject(dc, f); }
    // Runs before Canvas's destructor, while the DC still exists. This `old` holds the previous
    // font and hides Canvas's own, which holds the previous bitmap.
    ~FontCanvas() {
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
    SIZE s;
    GetTextExtentPoint32(c.dc, "New Horizontal Tab Group", -1, &s);
    std::printf("metrics h=%d a=%d d=%d il=%d avg=%d max=%d ext=%d\n", tm.tmHeight, tm.tmAscent, tm.tmDescent,
                tm.tmInternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth, s.cx);
}
