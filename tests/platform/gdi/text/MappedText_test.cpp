// Under a mapping mode, font sizes, pen widths and text extents are logical:
// drawing at half the coordinates and half the sizes with every length
// doubled on the way to the device gives the pixels of the plain drawing,
// and the measurements come back in logical units.
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include "platform/gdi/GdiTestSupport.h"

#include <cstring>

namespace {

using namespace win;
using gditest::Canvas;

// Twice the logical coordinates on each axis, the origin moved by (4, 6).
void doubleUp(HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 2, 2, nullptr);
    SetViewportOrgEx(dc, 4, 6, nullptr);
}

HFONT sansFont(int height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    return CreateFontIndirect(&lf);
}

TEST(MappedText, DrawingAtHalfTheSizeUnderADoubledMappingMatchesThePlainDrawing) {
    struct Case {
        const char* name;
        // Draws in coordinates scaled by `k` (1 plain, 2 halved) with
        // sizes divided by `k`.
        void (*draw)(HDC dc, int k);
    };
    const Case cases[] = {
        {"TextOut",
         [](HDC dc, int k) {
             HGDIOBJ old = SelectObject(dc, sansFont(-24 / k));
             SetBkMode(dc, TRANSPARENT);
             TextOut(dc, 12 / k, 10 / k, "Hxg", 3);
             DeleteObject(SelectObject(dc, old));
         }},
        {"ExtTextOut with advances",
         [](HDC dc, int k) {
             HGDIOBJ old = SelectObject(dc, sansFont(-24 / k));
             SetBkMode(dc, TRANSPARENT);
             const int advances[] = {30 / k, 22 / k, 18 / k};
             ExtTextOut(dc, 10 / k, 8 / k, 0, nullptr, "Wiq", 3, advances);
             DeleteObject(SelectObject(dc, old));
         }},
        {"DrawText centred",
         [](HDC dc, int k) {
             HGDIOBJ old = SelectObject(dc, sansFont(-20 / k));
             SetBkMode(dc, TRANSPARENT);
             RECT r{0, 0, 120 / k, 40 / k};
             DrawText(dc, "Centre", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
             DeleteObject(SelectObject(dc, old));
         }},
        {"wide pen",
         [](HDC dc, int k) {
             HPEN pen = CreatePen(PS_SOLID, 6 / k, RGB(0, 0, 0));
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, 10 / k, 20 / k, nullptr);
             LineTo(dc, 100 / k, 40 / k);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"wide pen rectangle",
         [](HDC dc, int k) {
             HPEN pen = CreatePen(PS_SOLID, 4 / k, RGB(0, 0, 0));
             HGDIOBJ old = SelectObject(dc, pen);
             HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
             Rectangle(dc, 10 / k, 10 / k, 80 / k, 50 / k);
             SelectObject(dc, brush);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"clipped text",
         [](HDC dc, int k) {
             HGDIOBJ old = SelectObject(dc, sansFont(-24 / k));
             SetBkMode(dc, TRANSPARENT);
             IntersectClipRect(dc, 0, 0, 40 / k, 60 / k);
             TextOut(dc, 12 / k, 10 / k, "Clip", 4);
             DeleteObject(SelectObject(dc, old));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas plain(140, 70, false, 0x00FFFFFF), mapped(140, 70, false, 0x00FFFFFF);
        SetViewportOrgEx(plain.dc, 4, 6, nullptr);
        c.draw(plain.dc, 1);
        doubleUp(mapped.dc);
        c.draw(mapped.dc, 2);
        ASSERT_LT(plain.ink(0x00FFFFFF).left, plain.ink(0x00FFFFFF).right) << "the plain drawing drew nothing";
        int differing = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 140; ++x)
                differing += plain.rgb(x, y) != mapped.rgb(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST(MappedText, MeasurementsComeBackInLogicalUnits) {
    Canvas plain(10, 10), mapped(10, 10);
    doubleUp(mapped.dc);
    HGDIOBJ plainOld = SelectObject(plain.dc, sansFont(-24));
    HGDIOBJ mappedOld = SelectObject(mapped.dc, sansFont(-24));
    // The mapped font is 48 pixels high on the device, 24 logical units.
    TEXTMETRIC device{}, logical{};
    ASSERT_TRUE(GetTextMetrics(plain.dc, &device));
    ASSERT_TRUE(GetTextMetrics(mapped.dc, &logical));
    EXPECT_NEAR(logical.tmHeight, device.tmHeight, 1);
    EXPECT_NEAR(logical.tmAscent, device.tmAscent, 1);
    EXPECT_NEAR(logical.tmAveCharWidth, device.tmAveCharWidth, 1);
    SIZE a{}, b{};
    ASSERT_TRUE(GetTextExtentPoint32(plain.dc, "Measured", 8, &a));
    ASSERT_TRUE(GetTextExtentPoint32(mapped.dc, "Measured", 8, &b));
    EXPECT_NEAR(b.cx, a.cx, 1);
    EXPECT_NEAR(b.cy, a.cy, 1);
    // DT_CALCRECT: the rectangle and the height in logical units too.
    RECT pr{0, 0, 0, 0}, mr{0, 0, 0, 0};
    const int ph = DrawText(plain.dc, "Two\nlines", -1, &pr, DT_CALCRECT);
    const int mh = DrawText(mapped.dc, "Two\nlines", -1, &mr, DT_CALCRECT);
    EXPECT_NEAR(mh, ph, 1);
    EXPECT_NEAR(mr.right, pr.right, 1);
    EXPECT_NEAR(mr.bottom, pr.bottom, 1);
    DeleteObject(SelectObject(plain.dc, plainOld));
    DeleteObject(SelectObject(mapped.dc, mappedOld));
}

TEST(MappedText, AnUpwardAxisMeasuresDownwardsFromTheTop) {
    // MM_LOENGLISH: y grows upwards, so a calculated rectangle's bottom lies
    // below its top in logical units: a smaller number.
    Canvas canvas(10, 10);
    SetMapMode(canvas.dc, MM_LOENGLISH);
    HGDIOBJ old = SelectObject(canvas.dc, sansFont(-20));
    RECT r{0, 0, 0, 0};
    const int h = DrawText(canvas.dc, "Up", -1, &r, DT_CALCRECT);
    EXPECT_GT(h, 0);
    EXPECT_GT(r.right, 0);
    EXPECT_LT(r.bottom, 0);
    EXPECT_NEAR(-r.bottom, h, 1);
    DeleteObject(SelectObject(canvas.dc, old));
}

}  // namespace
