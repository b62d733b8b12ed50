// Layered top-levels on the headless screen, with and without a compositor.
#include "TestWindows.h"

#include "platform/window/Layered.h"

using namespace win;
using wt::make;

// Checks layered windows by blending them over a plain window on the headless screen and reading
// pixels back. SetUp routes messages to a painter that holds one colour per window, and creates
// the lower window, blue at 200, over the first 100 by 100 pixels. Tests that use a layered window
// switch the compositor on first, then create the window, set its alpha or picture, and run the
// screen before they read a pixel.
class Layered : public wt::WindowTest {
protected:
    wt::Painter painter;
    HWND below = nullptr;

    void SetUp() override {
        wt::handler() = [this](HWND h, UINT m, WPARAM, LPARAM) { return painter.handle(h, m); };
        below = make("Plain", "below", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
        painter.colors[below] = RGB(0, 0, 200);
    }

    HWND layered(RECT r, COLORREF color) {
        HWND h = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, "Plain", "layer", WS_POPUP | WS_VISIBLE, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        // The handle is the key, so the colour can be stored only after creation, and before the
        // run that paints it.
        painter.colors[h] = color;
        return h;
    }
};

TEST_F(Layered, WithoutACompositorTheEntryPointsAreMissing) {
    EXPECT_EQ(layeredWindowEntryPoint("UpdateLayeredWindow"), nullptr);
    EXPECT_EQ(layeredWindowEntryPoint("SetLayeredWindowAttributes"), nullptr);
    scr.backend().setCompositor(true);
    EXPECT_NE(layeredWindowEntryPoint("UpdateLayeredWindow"), nullptr);
    // DrawText is not a layered window function, so the lookup gives null even with a compositor.
    EXPECT_EQ(layeredWindowEntryPoint("DrawText"), nullptr);
}

TEST_F(Layered, AConstantAlphaBlendsOverTheWindowBelow) {
    scr.backend().setCompositor(true);
    HWND glass = layered(RECT{0, 0, 50, 50}, RGB(200, 0, 0));
    ASSERT_TRUE(SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA));
    scr.run();
    // (200 * 128 + 0 * 127 + 127) / 255 = 100; (0 * 128 + 200 * 127 + 127) / 255 = 100.
    EXPECT_EQ(colorFromPixel(scr.screen().pixel(10, 10)), RGB(100, 0, 100));
    EXPECT_EQ(colorFromPixel(scr.screen().pixel(60, 60)), RGB(0, 0, 200));
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(glass, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    EXPECT_FALSE(SetLayeredWindowAttributes(below, 0, 128, LWA_ALPHA)) << "not a layered window";
}

TEST_F(Layered, APerPixelPictureLetsClicksThroughWhereItIsClear) {
    scr.backend().setCompositor(true);
    HWND shadow = layered(RECT{0, 0, 10, 10}, RGB(0, 0, 0));
    // A 20 x 10 picture: the left half black at alpha 128 (premultiplied),
    // the right half clear.
    PixelBuffer picture(20, 10);
    picture.fill(RECT{0, 0, 10, 10}, 0x80000000u);
    PaintContext source(&picture, POINT{0, 0}, BandRegion(picture.bounds()), nullptr);
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    const POINT at{30, 30};
    const SIZE size{20, 10};
    const POINT origin{0, 0};
    // The call moves and sizes the window as well as giving it the picture: created 10 by 10 at
    // the origin, it becomes 20 by 10 at (30, 30).
    ASSERT_TRUE(UpdateLayeredWindow(shadow, nullptr, &at, &size, handleOf(&source), &origin, 0, &blend, ULW_ALPHA));
    RECT r;
    GetWindowRect(shadow, &r);
    EXPECT_EQ(r, (RECT{30, 30, 50, 40}));
    scr.run();
    // 200 * (255 - 128) / 255 = 100 (rounded).
    EXPECT_EQ(colorFromPixel(scr.screen().pixel(35, 35)), RGB(0, 0, 100));
    EXPECT_EQ(colorFromPixel(scr.screen().pixel(45, 35)), RGB(0, 0, 200));
    // Hit testing follows the picture's alpha: screen x 35 is picture column 5 with alpha 128,
    // while x 45 is column 15 with alpha 0, so that point falls through to the window below.
    EXPECT_EQ(WindowFromPoint(POINT{35, 35}), shadow);
    EXPECT_EQ(WindowFromPoint(POINT{45, 35}), below);
    EXPECT_FALSE(
        SetLayeredWindowAttributes(shadow, 0, 1, LWA_ALPHA) &&
        UpdateLayeredWindow(shadow, nullptr, nullptr, nullptr, handleOf(&source), &origin, 0, &blend, ULW_ALPHA))
        << "a window set up with attributes takes no picture";
}

TEST_F(Layered, LosingTheLayeredStyleMakesTheWindowOpaqueAndPaintedAgain) {
    scr.backend().setCompositor(true);
    HWND glass = layered(RECT{0, 0, 50, 50}, RGB(200, 0, 0));
    SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA);
    scr.run();
    // Only the layered bit is cleared; the mask is inverted at LONG_PTR width so that the other
    // style bits survive.
    SetWindowLongPtr(glass, GWL_EXSTYLE, GetWindowLongPtr(glass, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    scr.run();
    EXPECT_EQ(colorFromPixel(scr.screen().pixel(10, 10)), RGB(200, 0, 0));
    EXPECT_FALSE(GetLayeredWindowAttributes(glass, nullptr, nullptr, nullptr));
}
