// Frames drawn by the window layer: the hello scene's pixels, metrics
// against the pixels, hit codes and caption-button clicks.
#include "TestWindows.h"

#include "platform/uitest/HelloScene.h"
#include "platform/window/SystemTables.h"

using namespace win;

// Compares the frames that the window layer draws with the numbers it reports about them. Tests
// read pixels from a HelloScene, derive button positions from the system metrics, and then probe
// those positions with WM_NCHITTEST or scripted clicks. Metrics, pixels and hit codes describe the
// same layout, so a change to one of them has to be carried over to the others.
class NonClient : public wt::WindowTest {};

TEST_F(NonClient, TheHelloSceneInksOnlyInsideTheLabelAndUnderlinesTheF) {
    uitest::HelloScene hello(scr);
    EXPECT_EQ(hello.inkOutsideLabel(), 0);
    // Without a lower bound, a label that draws nothing would pass the check above.
    EXPECT_GT(hello.inkInsideLabel(), 20);

    // The text's ink box; its lowest row is the underline, which runs under
    // the "F" alone: it starts at the text's left and ends well before the
    // text's right.
    const PixelBuffer label = hello.labelPixels();
    const std::uint32_t brush = pixelFromColor(hello.brushColor());
    // The box starts inside out, so the first ink pixel sets all four sides and a label without
    // ink leaves it empty.
    RECT box{label.width(), label.height(), 0, 0};
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            if ((label.pixel(x, y) & 0xFFFFFF) != brush) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive: ink in columns 3 to 7 gives left 3 and right 8.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    ASSERT_FALSE(isRectEmpty(box));
    // The bottom is exclusive, so the lowest row with ink is one above it.
    const int underline = box.bottom - 1;
    int first = -1, last = -1;
    for (int x = 0; x < label.width(); ++x)
        if ((label.pixel(x, underline) & 0xFFFFFF) != brush) {
            if (first < 0)
                first = x;
            last = x;
        }
    EXPECT_EQ(first, box.left);
    EXPECT_GE(last - first + 1, 4) << "a line, not the foot of a glyph";
    EXPECT_LT(last, box.left + (box.right - box.left) / 2) << "only under the F";

    // Without an update region a paint draws nothing, whatever colour the
    // window would use now.
    hello.setTextColor(RGB(255, 0, 0));
    // With the text colour now red, any drawing done by the bare WM_PAINT would differ from this
    // picture.
    const PixelBuffer before = hello.windowPixels();
    SendMessage(hello.label(), WM_PAINT, 0, 0);
    const PixelBuffer after = hello.windowPixels();
    // The sizes are compared first, so the loops read inside both pictures; they stop at the first
    // difference.
    bool same = before.width() == after.width() && before.height() == after.height();
    for (int y = 0; same && y < before.height(); ++y)
        for (int x = 0; same && x < before.width(); ++x)
            same = before.pixel(x, y) == after.pixel(x, y);
    EXPECT_TRUE(same);
}

TEST_F(NonClient, MetricsMatchThePixelsAndAdjustWindowRectInvertsTheFrame) {
    uitest::HelloScene hello(scr);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), hello.measuredCaptionHeight());
    RECT window, client;
    GetWindowRect(hello.frame(), &window);
    GetClientRect(hello.frame(), &client);
    POINT origin{0, 0};
    ClientToScreen(hello.frame(), &origin);
    // The client area in screen coordinates, grown by the frame of the window's own styles, must
    // be the window rectangle again.
    RECT r = offsetRect(client, origin.x, origin.y);
    ASSERT_TRUE(AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtr(hello.frame(), GWL_STYLE)), FALSE,
                                   static_cast<DWORD>(GetWindowLongPtr(hello.frame(), GWL_EXSTYLE))));
    EXPECT_EQ(r, window);

    // Styles that reserve space: a tool window's small caption, a client
    // edge and both scroll bars.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_VSCROLL | WS_HSCROLL;
    RECT tool{0, 0, 100, 100};
    AdjustWindowRectEx(&tool, style, FALSE, WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE);
    const int dlg = GetSystemMetrics(SM_CXDLGFRAME), edge = GetSystemMetrics(SM_CXEDGE);
    // The frame and the client edge count on all four sides, the small caption only at the top,
    // and the scroll bars only at the right and bottom. With a frame of 3, an edge of 2 and a bar
    // of 16, left is -5 and right is 100 + 5 + 16 = 121.
    EXPECT_EQ(tool, (RECT{-dlg - edge, -dlg - GetSystemMetrics(SM_CYSMCAPTION) - edge,
                          100 + dlg + edge + GetSystemMetrics(SM_CXVSCROLL),
                          100 + dlg + edge + GetSystemMetrics(SM_CYHSCROLL)}));
}

TEST_F(NonClient, HitCodesOfCaptionButtonsAndSizingCorners) {
    uitest::HelloScene hello(scr);
    // Has a caption but no sizing border, so its corner answers HTBORDER where the scene's frame
    // gives a sizing code.
    HWND fixed = wt::make("Plain", "fixed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{500, 500, 700, 650});
    RECT w;
    GetWindowRect(hello.frame(), &w);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int captionMiddle = w.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
    struct Case {
        HWND hwnd;
        POINT at;
        LRESULT hit;
    };
    // Buttons are 16 wide and start 2 inside the frame, with a gap of 2 after the close button and
    // none between the other two. Measured from the frame's inner right edge, their middles are at
    // 10, 28 and 44. The last case lies below the window's bottom at 650.
    const Case cases[] = {
        {hello.frame(), {w.left + 200, captionMiddle}, HTCAPTION},
        {hello.frame(), {w.right - frame - 2 - 8, captionMiddle}, HTCLOSE},
        {hello.frame(), {w.right - frame - 2 - 16 - 2 - 8, captionMiddle}, HTMAXBUTTON},
        {hello.frame(), {w.right - frame - 2 - 16 - 2 - 16 - 8, captionMiddle}, HTMINBUTTON},
        {hello.frame(), {w.left + frame + 8, captionMiddle}, HTSYSMENU},
        {hello.frame(), {w.right - 1, w.bottom - 1}, HTBOTTOMRIGHT},
        {hello.frame(), {w.right - 1, w.top + 150}, HTRIGHT},
        {hello.frame(), {w.left + 100, w.top + 100}, HTCLIENT},
        {fixed, {699, 649}, HTBORDER},
        {fixed, {600, 700}, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(c.hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit) << c.at.x << "," << c.at.y;
}

TEST_F(NonClient, ClickingTheCloseButtonClosesAndMaximizeToggles) {
    uitest::HelloScene hello(scr);
    RECT w;
    GetWindowRect(hello.frame(), &w);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int y = w.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
    const POINT maxButton{w.right - frame - 2 - 16 - 2 - 8, y};
    scr.script().moveTo(maxButton).down().up();
    scr.run();
    EXPECT_TRUE(IsZoomed(hello.frame()));
    // Pressing the close button and leaving it before the release does nothing.
    GetWindowRect(hello.frame(), &w);
    // Maximizing changed the window's rectangle, so the button's place has to be worked out again.
    const int zoomedY = w.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
    const POINT close{w.right - frame - 2 - 8, zoomedY};
    scr.script().moveTo(close).down().moveTo(POINT{close.x - 100, close.y + 100}).up();
    scr.run();
    EXPECT_TRUE(IsWindow(hello.frame()));
    // A complete click at the same point closes the window, which shows that the attempt before
    // failed because the pointer had left the button, not because it missed.
    scr.script().moveTo(close).down().up();
    scr.run();
    EXPECT_FALSE(IsWindow(hello.frame()));
}

TEST_F(NonClient, TheCaptionRedrawsInactiveAfterWmNcActivate) {
    uitest::HelloScene hello(scr);
    RECT w;
    GetWindowRect(hello.frame(), &w);
    // A point on the caption's background in window coordinates, 3 rows below the frame.
    const int x = 200, y = GetSystemMetrics(SM_CXFRAME) + 3;
    const std::uint32_t active = hello.windowPixels().pixel(x, y) & 0xFFFFFF;
    // Only the message is sent and the activation itself does not change, so the new colour must
    // come from handling it.
    SendMessage(hello.frame(), WM_NCACTIVATE, FALSE, 0);
    const std::uint32_t inactive = hello.windowPixels().pixel(x, y) & 0xFFFFFF;
    EXPECT_NE(active, inactive);
    SendMessage(hello.frame(), WM_NCACTIVATE, TRUE, 0);
    // Going back must restore the exact colour, not merely another one.
    EXPECT_EQ(hello.windowPixels().pixel(x, y) & 0xFFFFFF, active);
}

// Setting a captioned window's text draws the caption at once, before any
// paint message is handled.
TEST_F(NonClient, NewTextShowsInTheCaptionWithoutWaitingForAPaint) {
    uitest::HelloScene hello(scr);
    // Finishes pending painting first, so that later differences come from the new text alone.
    scr.run();
    const PixelBuffer before = hello.windowPixels();
    SetWindowText(hello.frame(), "WWWWWWWWWWWWWWWWWWWWWWWW");
    // No messages are run between the two pictures, so SetWindowText itself must have drawn the
    // caption.
    const PixelBuffer after = hello.windowPixels();
    const int captionBottom = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    int changed = 0;
    for (int y = 0; y < captionBottom; ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    // The bound asks for a visible change of the title rather than a few stray pixels.
    EXPECT_GT(changed, 50);
}
