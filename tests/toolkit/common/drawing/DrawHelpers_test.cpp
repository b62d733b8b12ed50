// Drawing helpers: HSL conversion, mnemonics, blends, gradients through
// msimg32 and through the own loop, right-to-left helpers, pixel pairs and
// the font face.
#include "toolkit/common/FakeLibraries.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/WindowClass.h"

#include <gtest/gtest.h>

namespace draw_helpers_test {

using namespace win;
using namespace VNT;

namespace {

// An HSL colour travels in a COLORREF: hue in the low byte, then saturation, then luminance.
// Unpacking it as text keeps it apart from an RGB value of the same type.
std::string hsl(COLORREF packed) {
    return std::to_string(packed & 0xFF) + "," + std::to_string((packed >> 8) & 0xFF) + "," +
           std::to_string((packed >> 16) & 0xFF);
}

std::string rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// A 32-bit canvas selected into a memory DC, white at first.
struct Canvas {
    Canvas(int width, int height) {
        BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        // Negative, so that row 0 is the top one.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc.CreateCompatibleDC(nullptr);
        old = SelectObject(dc.m_hDC, bitmap);
        const RECT all{0, 0, width, height};
        dc.FillSolidRect(&all, RGB(255, 255, 255));
    }
    ~Canvas() {
        SelectObject(dc.m_hDC, old);
        // Deleted by hand because the dc member would otherwise live until after this body, past
        // the deletion of the bitmap.
        dc.DeleteDC();
        DeleteObject(bitmap);
    }
    COLORREF at(int x, int y) { return GetPixel(dc.m_hDC, x, y); }

    HBITMAP bitmap;
    HGDIOBJ old;
    CDC dc;
};

}  // namespace

TEST(DrawHelpers, RgbToHsl) {
    struct Case {
        COLORREF color;
        const char* expected;
    };
    // Hue and saturation go up to 239 and luminance to 240. Greys have no hue of their own and are
    // given 239 with saturation 0, so black, grey and white differ in luminance alone: 0, 120,
    // 240.
    const Case cases[] = {
        {RGB(255, 255, 255), "239,0,240"}, {RGB(255, 0, 0), "0,239,120"},   {RGB(0, 0, 0), "239,0,0"},
        {RGB(0, 255, 0), "79,239,120"},    {RGB(0, 0, 255), "159,239,120"}, {RGB(128, 128, 128), "239,0,120"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hsl(CSTKDrawHelpers::RGBtoHSL(c.color)), c.expected) << rgb(c.color);
}

TEST(DrawHelpers, HslToRgb) {
    EXPECT_EQ(rgb(CSTKDrawHelpers::HSLtoRGB(CSTKDrawHelpers::RGBtoHSL(RGB(255, 255, 255)))), "255,255,255");
    EXPECT_EQ(rgb(CSTKDrawHelpers::HSLtoRGB(CSTKDrawHelpers::RGBtoHSL(RGB(0, 0, 0)))), "0,0,0");
    // The integer arithmetic loses a little on the way back.
    EXPECT_EQ(rgb(CSTKDrawHelpers::HSLtoRGB(0 | 239 << 8 | 120 << 16)), "253,0,0");
}

TEST(DrawHelpers, StripMnemonics) {
    const std::pair<const char*, const char*> cases[] = {
        {"&File", "File"}, {"Save &As", "Save As"}, {"A && B", "A & B"}, {"&&&x", "&&x"}, {"trailing&", "trailing"},
        {"", ""},          {"none", "none"},
    };
    for (const auto& [in, out] : cases) {
        CString text(in);
        CSTKDrawHelpers::StripMnemonics(text);
        EXPECT_EQ(text.str(), out) << in;
        // The second overload shortens the text in place, so it works on a copy and not on the
        // literal.
        std::string buffer = in;
        CSTKDrawHelpers::StripMnemonics(buffer.data());
        // Compared as a C string: the std::string keeps its old size, and only the moved
        // terminator shows where the text now ends.
        EXPECT_STREQ(buffer.c_str(), out) << in;
    }
}

TEST(DrawHelpers, FloatBlendsTruncateAndStayInRange) {
    EXPECT_EQ(rgb(CSTKDrawHelpers::BlendColors(RGB(255, 255, 255), RGB(0, 0, 0), 0.5)), "127,127,127");
    EXPECT_EQ(rgb(CSTKDrawHelpers::BlendColors(RGB(200, 100, 0), RGB(0, 100, 200), 0.75)), "150,100,50");
    EXPECT_EQ(rgb(CSTKDrawHelpers::BlendColors(RGB(255, 0, 0), RGB(0, 0, 255), 1.5)), "255,0,0");
}

TEST(DrawHelpers, GradientsThroughMsimgAndThroughTheOwnLoop) {
    // Fetched before the fake libraries are in place, so that it holds the real msimg32 function.
    CSTKDrawHelpers& platform = CSTKDrawHelpers::Instance();
    ASSERT_NE(platform.m_pfnGradientFill, nullptr);
    // Must be alive when ownLoop is constructed: that is when the helper looks for the function,
    // and with the fake it finds none and falls back to its own loop.
    tk::FakeLibraries fake(false);
    CSTKDrawHelpers ownLoop;
    ASSERT_EQ(ownLoop.m_pfnGradientFill, nullptr);
    // Both ways of drawing have to meet the same expectations, so a change to the own loop is
    // measured against the system's result.
    for (CSTKDrawHelpers* helpers : {&platform, &ownLoop}) {
        const char* which = helpers == &ownLoop ? "own loop" : "msimg32";
        {
            Canvas canvas(20, 10);
            const RECT r{2, 2, 18, 8};
            helpers->GradientFill(&canvas.dc, &r, RGB(10, 20, 30), RGB(10, 20, 30), TRUE);
            for (int x = 2; x < 18; ++x)
                EXPECT_EQ(rgb(canvas.at(x, 5)), "10,20,30") << which << " equal colours, x " << x;
            EXPECT_EQ(rgb(canvas.at(1, 5)), "255,255,255") << which;
            EXPECT_EQ(rgb(canvas.at(18, 5)), "255,255,255") << which;
        }
        {
            Canvas canvas(10, 10);
            // A single column leaves no room for a second colour, so it must take the first one,
            // and a division by the remaining width must not go wrong.
            const RECT r{4, 0, 5, 10};
            helpers->GradientFill(&canvas.dc, &r, RGB(200, 0, 0), RGB(0, 0, 200), TRUE);
            for (int y = 0; y < 10; ++y)
                EXPECT_EQ(rgb(canvas.at(4, y)), "200,0,0") << which << " one column, y " << y;
            EXPECT_EQ(rgb(canvas.at(5, 5)), "255,255,255") << which;
        }
        {
            // Light to three quarters light at the middle, on to dark.
            Canvas canvas(40, 4);
            CSTKPaintManagerColorGradient gradient;
            // The factor sets the colour where the two halves meet: 200 * 0.75 = 150 at column 20.
            // From there it falls to 0 over 20 columns, 7.5 a column, so the last column still has
            // about 7 and is only checked to be below 10.
            gradient.SetStandardValue(RGB(200, 200, 200), RGB(0, 0, 0), 0.75f);
            const RECT r{0, 0, 40, 4};
            helpers->GradientFillSplit(&canvas.dc, &r, gradient, TRUE);
            EXPECT_EQ(rgb(canvas.at(0, 1)), "200,200,200") << which;
            EXPECT_EQ(rgb(canvas.at(20, 1)), "150,150,150") << which << " the middle";
            EXPECT_LT(GetRValue(canvas.at(39, 1)), 10) << which;
        }
        {
            // A clipped gradient shows the part of the whole one.
            Canvas whole(40, 2), part(40, 2);
            const RECT r{0, 0, 40, 2}, clip{10, 0, 30, 2};
            helpers->GradientFill(&whole.dc, &r, RGB(0, 0, 0), RGB(240, 120, 40), TRUE);
            // The colours must be worked out from the whole rectangle and not start anew at the
            // clip's edge. Red climbs 240 / 40 = 6 a column, so the tolerance of 7 lets the
            // clipped part be off by one column and no more.
            helpers->GradientFillClipped(&part.dc, &r, RGB(0, 0, 0), RGB(240, 120, 40), TRUE, &clip);
            for (int x : {10, 20, 29})
                EXPECT_NEAR(GetRValue(part.at(x, 0)), GetRValue(whole.at(x, 0)), 7) << which << " x " << x;
            EXPECT_EQ(rgb(part.at(9, 0)), "255,255,255") << which;
            EXPECT_EQ(rgb(part.at(30, 0)), "255,255,255") << which;
        }
    }
}

TEST(DrawHelpers, AGradientOnALowResolutionDCIsASolidFillOfTheFirstColour) {
    CDC mono;
    mono.CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateBitmap(16, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mono.m_hDC, bits);
    // The one-bit bitmap is what makes the DC low resolution; if it did not count as such, the
    // next call would test the ordinary gradient.
    ASSERT_TRUE(CSTKDrawHelpers::IsLowResolution(mono.m_hDC));
    const RECT r{0, 0, 16, 1};
    // White and black can both be shown in one bit, so a gradient drawn by mistake would leave
    // black pixels on the right.
    CSTKDrawHelpers::Instance().GradientFill(&mono, &r, RGB(255, 255, 255), RGB(0, 0, 0), TRUE);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(GetPixel(mono.m_hDC, x, 0), RGB(255, 255, 255)) << x;
    SelectObject(mono.m_hDC, old);
    DeleteObject(bits);
}

TEST(DrawHelpers, ArrowKeysAreMirroredForRightToLeftWindowsOnly) {
    uitest::Screen scr;
    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "MirrorProbe";
    RegisterClass(&wc);
    HWND ltr = CreateWindowEx(0, "MirrorProbe", "", WS_POPUP, 100, 50, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND rtl = CreateWindowEx(STKWsExLayoutRtl, "MirrorProbe", "", WS_POPUP, 100, 50, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
    struct Case {
        HWND hwnd;
        UINT key, expected;
    };
    // Left and right change places in the right-to-left window alone. The up arrow stays as it is
    // there too, and a null window counts as left to right.
    for (const Case& c : {Case{ltr, UINT(VK_LEFT), UINT(VK_LEFT)}, Case{ltr, UINT(VK_RIGHT), UINT(VK_RIGHT)},
                          Case{rtl, UINT(VK_LEFT), UINT(VK_RIGHT)}, Case{rtl, UINT(VK_RIGHT), UINT(VK_LEFT)},
                          Case{rtl, UINT(VK_UP), UINT(VK_UP)}, Case{nullptr, UINT(VK_LEFT), UINT(VK_LEFT)}}) {
        UINT key = c.key;
        STKMirrorArrowKey(c.hwnd, key);
        EXPECT_EQ(key, c.expected) << (c.hwnd == rtl ? "right-to-left " : "left-to-right ") << c.key;
    }
    // Both windows span 100 to 300 across and start at 50 down. From the left the point is at 130
    // - 100 = 30, from the right edge at 300 - 130 = 170; 70 - 50 = 20 is its height in the first.
    POINT p{130, 70};
    STKScreenToWindow(ltr, p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 20);
    p = POINT{130, 70};
    STKScreenToWindow(rtl, p);
    EXPECT_EQ(p.x, 170) << "measured from the right edge";
    EXPECT_EQ(GetWindowRectOrEmpty(ltr).right, 300);
    DestroyWindow(ltr);
    // The handle is dead by now, and the helper must answer with an empty rectangle, not with
    // values left over.
    EXPECT_EQ(GetWindowRectOrEmpty(ltr).right, 0) << "not a window any more";
    DestroyWindow(rtl);
}

TEST(DrawHelpers, LayoutAndPixelPairs) {
    Canvas canvas(4, 2);
    EXPECT_FALSE(CSTKDrawHelpers::IsDCRightToLeft(&canvas.dc));
    CSTKDrawHelpers::SetDCLayout(&canvas.dc, LAYOUT_RTL);
    EXPECT_TRUE(CSTKDrawHelpers::IsDCRightToLeft(&canvas.dc));
    EXPECT_EQ(STKGetLayout(canvas.dc.m_hDC), LAYOUT_RTL);
    EXPECT_FALSE(CSTKDrawHelpers::IsDCRightToLeft(nullptr));
    // Put back before the pixel checks, as a mirrored DC would count x from the right.
    CSTKDrawHelpers::SetDCLayout(&canvas.dc, 0);

    SetPixel(canvas.dc.m_hDC, 0, 0, RGB(100, 0, 51));
    SetPixel(canvas.dc.m_hDC, 1, 0, RGB(0, 100, 0));
    // Four points make two pairs, and the count passed is that of the points. The second pair has
    // a point above the canvas, which must not spoil the white pixel it is paired with.
    const POINT pairs[] = {{0, 0}, {1, 0}, {3, 1}, {0, -1}};
    STKAveragePixelPairs(&canvas.dc, pairs, 4);
    // The average is written to the pair's first point: red (100 + 0) / 2 = 50, green the same,
    // and blue 51 / 2 = 25.5, cut to 25.
    EXPECT_EQ(rgb(canvas.at(0, 0)), "50,50,25") << "truncated averages";
    EXPECT_EQ(rgb(canvas.at(3, 1)), "255,255,255");
    // A count of zero must leave the pixels alone, though the array is the same.
    STKAveragePixelPairs(&canvas.dc, pairs, 0);
    EXPECT_EQ(rgb(canvas.at(0, 0)), "50,50,25");
}

TEST(DrawHelpers, TrianglesUseTheColourAndRestoreTheDC) {
    Canvas canvas(12, 12);
    HGDIOBJ penBefore = GetCurrentObject(canvas.dc.m_hDC, OBJ_PEN);
    CSTKDrawHelpers::Triangle(&canvas.dc, POINT{1, 1}, POINT{10, 1}, POINT{5, 6}, RGB(0, 0, 128));
    // A point well inside the three corners, so this checks the fill and not just the outline.
    EXPECT_EQ(rgb(canvas.at(5, 3)), "0,0,128");
    EXPECT_EQ(GetCurrentObject(canvas.dc.m_hDC, OBJ_PEN), penBefore);
}

TEST(DrawHelpers, TheDefaultFontFacePrefersTahomaWhenAsked) {
    // Written in lower case on purpose: face names match without regard to case.
    EXPECT_TRUE(CSTKDrawHelpers::FontExists("arial"));
    EXPECT_FALSE(CSTKDrawHelpers::FontExists("No Such Face At All"));
    EXPECT_EQ(CSTKDrawHelpers::GetDefaultFontFace(TRUE).str(), "Tahoma");
    EXPECT_EQ(CSTKDrawHelpers::GetDefaultFontFace(FALSE).str(), "Arial");
}

TEST(DrawHelpers, WindowClassesRegisterOnceAndTheTopParentIsActiveWithItsPopups) {
    uitest::Screen scr;
    EXPECT_TRUE(STKRegisterWindowClass(nullptr, "STKToolBar", CS_DBLCLKS));
    EXPECT_TRUE(STKRegisterWindowClass(nullptr, "STKToolBar", CS_DBLCLKS)) << "registered already";
    EXPECT_FALSE(STKRegisterWindowClass(nullptr, "", 0));
    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo(nullptr, "STKToolBar", &info));
    // The style given at the first registration.
    EXPECT_EQ(info.style, UINT(CS_DBLCLKS));
    EXPECT_EQ(info.hCursor, LoadCursor(nullptr, IDC_ARROW));

    HWND frame =
        CreateWindowEx(0, "STKToolBar", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // A child window, so the question of being active has to be passed up to the frame.
    HWND bar =
        CreateWindowEx(0, "STKToolBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, frame, nullptr, nullptr, nullptr);
    // For a WS_POPUP window the parent argument names the owner, which is what ties this popup to
    // the frame.
    HWND popup =
        CreateWindowEx(0, "STKToolBar", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, frame, nullptr, nullptr, nullptr);
    // Has no owner, so bringing it to the front must make the frame count as inactive.
    HWND stranger =
        CreateWindowEx(0, "STKToolBar", "", WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    scr.run();
    SetForegroundWindow(frame);
    EXPECT_TRUE(CSTKDrawHelpers::IsTopParentActive(bar));
    SetForegroundWindow(popup);
    EXPECT_TRUE(CSTKDrawHelpers::IsTopParentActive(bar)) << "a popup the frame owns";
    SetForegroundWindow(stranger);
    EXPECT_FALSE(CSTKDrawHelpers::IsTopParentActive(bar));
    EXPECT_FALSE(CSTKDrawHelpers::IsTopParentActive(nullptr));
    DestroyWindow(stranger);
    // Takes the child bar and the owned popup with it; the stranger had to be destroyed
    // separately.
    DestroyWindow(frame);
}

}  // namespace draw_helpers_test
