// Update regions, clipping, paint order, cross-thread invalidation and the
// shapes of native islands.
#include "TestWindows.h"

#include "platform/window/BandRegion.h"
#include "support/Eventually.h"
#include "support/ThreadState.h"

#include <unistd.h>

#include <thread>

using namespace win;
using wt::make;

// Gives each window a solid colour of its own, so the colour of a pixel tells which window painted
// it last. Windows come from window(), which registers the colour and a log name; scr.run() then
// delivers the paints, and at() reads the result. The usual pattern is to change a colour in
// painter, invalidate, run, and see which pixels and which logged messages followed. Tests of
// islands, regions, the caret and scrolling compare shapes as well, mostly in the coordinates of
// the window concerned.
class Paint : public wt::WindowTest {
protected:
    wt::Painter painter;
    HWND frame = nullptr;

    void SetUp() override {
        // A test that installs its own handler replaces this one, and has to call painter.handle
        // itself if its windows should still be painted.
        wt::handler() = [this](HWND h, UINT m, WPARAM, LPARAM) { return painter.handle(h, m); };
    }

    // Colour and name are entered once the handle exists, before the test runs the messages that
    // bring the first paint. The name appears in labelled log entries such as "lower:WM_PAINT".
    HWND window(const char* name, DWORD style, RECT r, HWND parent, COLORREF color) {
        HWND h = make("Plain", name, style, r, parent);
        painter.colors[h] = color;
        scr.log().name(h, name);
        return h;
    }

    // Coordinates count from the top-level window's corner, not the screen's. Each call takes a
    // new snapshot, so it shows drawing done since the last one.
    COLORREF at(HWND top, int x, int y) { return colorFromPixel(scr.snapshot(top).pixel(x, y)); }
};

TEST_F(Paint, InvalidatingTheLowerOfTwoClippedSiblingsRepaintsOnlyItsVisiblePart) {
    frame = window("frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 300, 200}, nullptr, RGB(0, 0, 0));
    // Children created earlier lie above those created later.
    window("upper", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{60, 60, 160, 160}, frame, RGB(0, 0, 255));
    HWND lower =
        window("lower", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{10, 10, 110, 110}, frame, RGB(255, 0, 0));
    scr.run();
    EXPECT_EQ(at(frame, 80, 80), RGB(0, 0, 255));
    EXPECT_EQ(at(frame, 20, 20), RGB(255, 0, 0));

    scr.log().clear();
    // The new colour tells repainted pixels from those left over from the first paint.
    painter.colors[lower] = RGB(0, 255, 0);
    InvalidateRect(lower, nullptr, TRUE);
    scr.run();
    EXPECT_EQ(scr.log().only({WM_PAINT}).labelled(), std::vector<std::string>{"lower:WM_PAINT"});
    // The paint rectangle is the box around the visible part. That part is L-shaped, so its box is
    // still the full 100 by 100.
    EXPECT_EQ(painter.lastPaintRect[lower], (RECT{0, 0, 100, 100}));
    EXPECT_EQ(at(frame, 20, 20), RGB(0, 255, 0));
    // The last row above the overlap, in the lower window's last column: this pixel belongs to the
    // L and must be repainted.
    EXPECT_EQ(at(frame, 109, 59), RGB(0, 255, 0));
    EXPECT_EQ(at(frame, 60, 60), RGB(0, 0, 255)) << "the covered part keeps the upper sibling";
    EXPECT_EQ(at(frame, 109, 109), RGB(0, 0, 255));
    BandRegion visible;
    ASSERT_TRUE(getVisibleRegion(lower, &visible));
    BandRegion expected(RECT{0, 0, 100, 100});
    // The upper window starts at 60 in the frame and the lower one at 10, so the covered part
    // starts at 60 - 10 = 50 in the lower window's coordinates.
    expected.subtract(RECT{50, 50, 100, 100});
    EXPECT_EQ(visible, expected);
}

TEST_F(Paint, AParentWithoutClipChildrenPaintsBeforeItsChildren) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, RGB(50, 50, 50));
    window("child", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, frame, RGB(200, 0, 0));
    scr.run();
    scr.log().clear();
    InvalidateRect(frame, nullptr, TRUE);
    scr.run();
    // The order matters: a parent painting after its child would cover it, since nothing clips the
    // child out.
    const std::vector<std::string> order{"frame:WM_PAINT", "child:WM_PAINT"};
    EXPECT_EQ(scr.log().only({WM_PAINT}).labelled(), order);
    EXPECT_EQ(at(frame, 20, 20), RGB(200, 0, 0)) << "the child paints over its parent";
    EXPECT_EQ(at(frame, 100, 100), RGB(50, 50, 50));
}

TEST_F(Paint, AParentWithClipChildrenNeitherInvalidatesNorPaintsItsChildren) {
    frame = window("frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 300, 200}, nullptr, RGB(50, 50, 50));
    window("child", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, frame, RGB(200, 0, 0));
    scr.run();
    scr.log().clear();
    painter.colors[frame] = RGB(9, 9, 9);
    InvalidateRect(frame, nullptr, TRUE);
    scr.run();
    EXPECT_EQ(scr.log().only({WM_PAINT}).labelled(), std::vector<std::string>{"frame:WM_PAINT"});
    // The child got no paint message, so its old pixels can be here only if the parent's drawing
    // left them alone.
    EXPECT_EQ(at(frame, 20, 20), RGB(200, 0, 0));
    EXPECT_EQ(at(frame, 100, 100), RGB(9, 9, 9));
}

TEST_F(Paint, EraseComesFromBeginPaintOnlyWhenAsked) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, RGB(1, 2, 3));
    scr.run();
    scr.log().clear();
    InvalidateRect(frame, nullptr, FALSE);
    scr.run();
    EXPECT_FALSE(scr.log().contains(WM_ERASEBKGND));
    InvalidateRect(frame, nullptr, TRUE);
    scr.run();
    // The log covers both runs. The first gives a lone WM_PAINT; in the second, WM_ERASEBKGND
    // follows WM_PAINT because BeginPaint sends it from inside the handler.
    const std::vector<std::string> order{"WM_PAINT", "WM_PAINT", "WM_ERASEBKGND"};
    EXPECT_EQ(scr.log().names(), order);
}

TEST_F(Paint, InvalidateRectFromAnotherThreadProducesPaintOnTheUiThread) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, RGB(1, 2, 3));
    scr.run();
    std::thread::id paintedOn;
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT)
            paintedOn = std::this_thread::get_id();
        return painter.handle(h, m);
    };
    // The UI thread blocks in GetMessage; the other thread's invalidation,
    // made once the UI thread sleeps, wakes it.
    const long uiThread = gettid();
    std::thread runThread([this, uiThread] {
        // State 'S' means the thread is asleep. Invalidating sooner could let GetMessage find the
        // region on its first look, and the wake-up would go untested.
        testing_support::eventually([&] { return testing_support::threadState(uiThread) == 'S'; });
        InvalidateRect(frame, nullptr, FALSE);
    });
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    runThread.join();
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.hwnd, frame);
    // GetMessage only reports the paint. The handler runs here, on the thread that dispatches.
    DispatchMessage(&m);
    EXPECT_EQ(paintedOn, std::this_thread::get_id());
}

// An auto-hide pane's sliding window over a frame whose client holds a GL
// island: at every one of the eight slide steps the island's shape is its
// rectangle minus exactly the sliding window's.
TEST_F(Paint, AChildSlidOverAnIslandIsCutOutOfTheIslandAtEveryStep) {
    frame = window("frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 1000, 700}, nullptr, RGB(0, 0, 0));
    HWND mdi = window("mdi", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, RECT{24, 0, 1000, 700}, frame,
                      RGB(10, 10, 10));
    HWND view = window("view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 775, 680}, mdi, RGB(20, 20, 20));
    ASSERT_TRUE(makeIsland(view));
    // Created without WS_VISIBLE, so the island has its full rectangle until the first slide step.
    HWND slide =
        window("slide", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{24, 0, 224, 700}, frame, RGB(90, 90, 90));
    scr.run();
    const RECT viewRect{0, 0, 775, 680};
    EXPECT_EQ(scr.islandShape(view), std::vector<RECT>{viewRect});

    const RECT full{24, 0, 224, 700};  // frame client coordinates
    const int W = full.right - full.left;
    for (int step = 0; step < 8; ++step) {
        // The 200-pixel width grows by 25 a step: the right edge is 49 at step 0 and 224, the full
        // width, at step 7.
        const int right = full.left + W * (step + 1) / 8;
        SetWindowPos(slide, HWND_TOP, full.left, full.top, right - full.left, full.bottom - full.top,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
        scr.run();
        // The view sits at (24, 0) in the frame: the slide covers view x in
        // [0, right - 24).
        BandRegion expected(viewRect);
        // At step 0 this removes view columns 0 to 24. Reaching below the view's bottom at 680
        // changes nothing in the result.
        expected.subtract(RECT{0, 0, right - 24, 700});
        EXPECT_EQ(scr.islandShape(view), expected.rects()) << "step " << step;
        // The last column the slide covers must already show the slide's own colour, so the cut
        // and the drawing keep step.
        EXPECT_EQ(at(frame, right - 1, 10), RGB(90, 90, 90)) << "step " << step;
    }
    ShowWindow(slide, SW_HIDE);
    scr.run();
    EXPECT_EQ(scr.islandShape(view), std::vector<RECT>{viewRect});
}

TEST_F(Paint, IslandShapesFollowSiblingsAboveWhateverTheirStyles) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, RGB(0, 0, 0));
    // A child of the island's parent, above it (created first), without
    // WS_CLIPSIBLINGS; and a window below it that must not cut it.
    HWND tip = window("tip", WS_CHILD | WS_VISIBLE, RECT{150, 150, 250, 250}, frame, RGB(2, 2, 2));
    HWND view = window("view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, frame, RGB(1, 1, 1));
    ASSERT_TRUE(makeIsland(view));
    HWND below = window("below", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, frame, RGB(3, 3, 3));
    // The zero position and size are ignored because of the two flags; only the order of the
    // siblings is set.
    SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    scr.run();
    BandRegion expected(RECT{0, 0, 200, 200});
    // The tip reaches to 250, but only its part inside the view, up to 200, is cut out.
    expected.subtract(RECT{150, 150, 200, 200});
    EXPECT_EQ(scr.islandShape(view), expected.rects());
    DestroyWindow(tip);
    // No messages are run here: destroying the sibling must update the shape by itself, and so
    // must the move below.
    EXPECT_EQ(scr.islandShape(view), std::vector<RECT>{(RECT{0, 0, 200, 200})});
    MoveWindow(view, 300, 0, 200, 200, TRUE);  // half outside the frame's client area
    // The frame's client area ends at 400 and the view now starts at 300, which leaves 100 columns
    // in the view's own coordinates.
    EXPECT_EQ(scr.islandShape(view), std::vector<RECT>{(RECT{0, 0, 100, 200})});
}

// A docking tracker: the desktop is locked, the screen is drawn on through
// the desktop's DC, and windows that paint meanwhile are repainted after.
TEST_F(Paint, DesktopDrawingUnderLockWindowUpdate) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{100, 100, 200, 200}, nullptr, RGB(10, 20, 30));
    scr.run();
    ASSERT_TRUE(LockWindowUpdate(GetDesktopWindow()));
    EXPECT_FALSE(LockWindowUpdate(frame)) << "one lock at a time";
    // DCX_LOCKWINDOWUPDATE is what permits drawing while the lock is held.
    HDC screen = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    ASSERT_NE(screen, nullptr);
    // This DC counts in screen coordinates, so (150, 150) is the middle of the frame at (100,
    // 100).
    EXPECT_EQ(paintContext(screen)->pixel(150, 150), RGB(10, 20, 30)) << "the desktop DC sees the screen";
    paintContext(screen)->fillSolid(RECT{140, 140, 160, 160}, RGB(255, 255, 255));
    EXPECT_EQ(colorFromPixel(scr.screen().pixel(150, 150)), RGB(255, 255, 255));

    // A repaint under the lock draws nothing, and comes again after it.
    painter.colors[frame] = RGB(1, 1, 1);
    InvalidateRect(frame, nullptr, FALSE);
    scr.run();
    // The old colour is still there, although the paint was run with the new one.
    EXPECT_EQ(at(frame, 5, 5), RGB(10, 20, 30));
    ReleaseDC(nullptr, screen);
    LockWindowUpdate(nullptr);
    scr.run();
    EXPECT_EQ(at(frame, 5, 5), RGB(1, 1, 1));
    // The repaint after unlocking also removes the white square that was drawn through the desktop
    // DC.
    EXPECT_EQ(colorFromPixel(scr.screen().pixel(150, 150)), RGB(1, 1, 1));
}

TEST_F(Paint, WindowRegionsClipPaintingAndHitTesting) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, RGB(0, 0, 0));
    HWND round = window("round", WS_CHILD | WS_VISIBLE, RECT{10, 10, 50, 50}, frame, RGB(255, 0, 0));
    // The region counts from the window's own corner, so it ends at row 30 of the frame.
    BandRegion shape(RECT{0, 0, 40, 20});  // only the top half
    SetWindowRgn(round, &shape, TRUE);
    scr.run();
    EXPECT_EQ(at(frame, 20, 15), RGB(255, 0, 0));
    // Row 45 is inside the child's rectangle but at 35 in its own coordinates, beyond the region's
    // 20 rows, so the frame shows through.
    EXPECT_EQ(at(frame, 20, 45), RGB(0, 0, 0));
    EXPECT_EQ(WindowFromPoint(POINT{20, 15}), round);
    EXPECT_EQ(WindowFromPoint(POINT{20, 45}), frame);
}

TEST_F(Paint, TheCaretBlinksByInvertingItsRectangle) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, RGB(0, 0, 0));
    scr.run();
    ASSERT_TRUE(CreateCaret(frame, nullptr, 2, 10));
    SetCaretPos(5, 5);
    ShowCaret(frame);
    // The caret covers columns 5 and 6 and rows 5 to 14. Inverting black gives white, and column 7
    // stays as it was.
    EXPECT_EQ(at(frame, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(at(frame, 7, 5), RGB(0, 0, 0));
    scr.script().advance(GetCaretBlinkTime());
    scr.run();
    EXPECT_EQ(at(frame, 5, 5), RGB(0, 0, 0)) << "off after one blink";
    scr.script().advance(GetCaretBlinkTime());
    scr.run();
    EXPECT_EQ(at(frame, 5, 5), RGB(255, 255, 255));
    // Painting hides the caret and shows it again afterwards.
    InvalidateRect(frame, nullptr, FALSE);
    // If the caret were not taken off first, the black fill would cover it while it still counted
    // as shown, and the pixels checked below would be black.
    scr.pump();
    EXPECT_EQ(at(frame, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(at(frame, 6, 14), RGB(255, 255, 255));
    DestroyCaret();
    EXPECT_EQ(at(frame, 5, 5), RGB(0, 0, 0));
}

TEST_F(Paint, ScrollingMovesThePixelsAndInvalidatesWhatItUncovers) {
    frame = window("frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 100, 100}, nullptr, RGB(0, 0, 0));
    scr.run();
    HDC dc = GetDC(frame);
    // Drawn through a DC while the painter's colour is black, so red found elsewhere later was
    // moved there and not repainted.
    paintContext(dc)->fillSolid(RECT{0, 0, 100, 10}, RGB(255, 0, 0));  // a red band at the top
    ReleaseDC(frame, dc);
    const RECT bottom{0, 90, 100, 100};
    InvalidateRect(frame, &bottom, FALSE);  // pending at the bottom
    BandRegion uncovered;
    RECT box;
    // Moving down by 20 uncovers rows 0 to 19, a single rectangle, hence SIMPLEREGION. The pending
    // rows 90 to 99 move to 110 and beyond, past the client area's end at 100.
    const int kind = ScrollWindowEx(frame, 0, 20, nullptr, nullptr, &uncovered, &box, SW_INVALIDATE);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 100, 20}));
    EXPECT_EQ(at(frame, 50, 25), RGB(255, 0, 0)) << "the band moved down by 20";
    BandRegion pending;
    ASSERT_TRUE(getUpdateRegion(frame, &pending));
    BandRegion expected(RECT{0, 0, 100, 20});  // the pending part moved out of the client area
    EXPECT_EQ(pending, expected);

    HWND child = window("child", WS_CHILD | WS_VISIBLE, RECT{10, 40, 30, 60}, frame, RGB(0, 255, 0));
    scr.run();
    // Without rectangles the whole client area scrolls and takes the child along, from 10 to 15.
    ScrollWindow(frame, 5, 0, nullptr, nullptr);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r, (RECT{15, 40, 35, 60})) << "children scroll with the whole client area";
    scr.run();
    EXPECT_EQ(at(frame, 16, 50), RGB(0, 255, 0));
    // Column 12 belonged to the child before the scroll and now has to show the frame again.
    EXPECT_EQ(at(frame, 12, 50), RGB(0, 0, 0));
}

TEST_F(Paint, EraseNowErasesWithoutPaintingAndUpdateNowPaints) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, RGB(7, 7, 7));
    scr.run();
    scr.log().clear();
    // Both calls act before returning, so the log can be read without running messages.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    EXPECT_EQ(scr.log().names(), (std::vector<std::string>{"WM_ERASEBKGND"}));
    RECT r;
    EXPECT_TRUE(GetUpdateRect(frame, &r, FALSE)) << "the update region waits for WM_PAINT";
    scr.log().clear();
    RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(scr.log().names(), (std::vector<std::string>{"WM_PAINT"})) << "already erased";
    // The paint has validated the window, so no update region is left.
    EXPECT_FALSE(GetUpdateRect(frame, &r, FALSE));
}

// A docked pane holding a web island floats off into a frame of its own.
TEST_F(Paint, IslandsMoveWithTheirPaneToAnotherTopLevel) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, RGB(0, 0, 0));
    HWND floating = window("floating", WS_POPUP | WS_VISIBLE, RECT{500, 0, 800, 200}, nullptr, RGB(0, 0, 0));
    HWND pane = window("pane", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, frame, RGB(1, 1, 1));
    HWND web = window("web", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 110}, pane, RGB(2, 2, 2));
    ASSERT_TRUE(makeIsland(web));
    EXPECT_EQ(scr.backend().islands().at(web).topLevel, frame);
    // Only the pane changes its parent; the island is a child of the pane and must follow it.
    SetParent(pane, floating);
    scr.run();
    const auto& state = scr.backend().islands().at(web);
    EXPECT_EQ(state.topLevel, floating);
    EXPECT_TRUE(state.visible);
    // The rectangle counts from the new top-level window, where the pane sits at (0, 0), while the
    // shape counts from the island's own corner.
    EXPECT_EQ(state.rect, (RECT{10, 10, 110, 110}));
    EXPECT_EQ(state.shape.rects(), std::vector<RECT>{(RECT{0, 0, 100, 100})});
}

namespace {
// Paints only the brush value that the test's class registers. Returning false declines a brush,
// and the erase then stays pending.
bool paintTestBrush(HDC dc, const RECT& rect, HBRUSH brush) {
    if (brush != reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x40)))
        return false;
    paintContext(dc)->fillSolid(rect, RGB(1, 2, 3));
    return true;
}
}  // namespace

TEST_F(Paint, TheClassBackgroundIsErasedThroughTheInstalledBrushPainter) {
    WNDCLASSEX wc;
    wc.lpfnWndProc = wt::testProc;
    wc.lpszClassName = "Backed";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x40));
    RegisterClassEx(&wc);
    BOOL erasePending = FALSE;
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        // fErase stays set when nothing has erased the background, which leaves that work to the
        // paint handler.
        erasePending = ps.fErase;
        EndPaint(h, &ps);
        return 0;
    };
    HWND w = CreateWindowEx(0, "Backed", "w", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    scr.run();
    EXPECT_TRUE(erasePending) << "nobody could paint the brush";
    // The same window is painted twice, without a brush painter and then with one, so the changed
    // flag can come only from the painter.
    setBrushPainter(&paintTestBrush);
    InvalidateRect(w, nullptr, TRUE);
    scr.run();
    setBrushPainter(nullptr);
    EXPECT_FALSE(erasePending);
    // The handler draws nothing itself, so this colour must come from the brush painter.
    EXPECT_EQ(at(w, 5, 5), RGB(1, 2, 3));
}

TEST_F(Paint, ADcHeldPastItsWindowDrawsNothing) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, RGB(0, 0, 0));
    scr.run();
    HDC dc = GetDC(frame);
    ASSERT_NE(dc, nullptr);
    DestroyWindow(frame);
    paintContext(dc)->fillSolid(RECT{0, 0, 100, 100}, RGB(255, 0, 0));  // no write into the freed buffer
    // Reading through the DC gives the "no colour" value as well, since there is no surface behind
    // it any more.
    EXPECT_EQ(paintContext(dc)->pixel(5, 5), PaintContext::kNoColor);
    // The DC must still be released, and that works although its window is gone.
    EXPECT_EQ(ReleaseDC(frame, dc), 1);
}

// The screen's pixels come from the display only when a drawing first
// touches them, into storage a surface already points at; a DC taken only
// to measure text never pays for them.
TEST(PixelBufferDeferred, PixelsAreProducedOnceOnFirstUseWhereTheStorageAlreadyIs) {
    PixelBuffer buffer;
    int produced = 0;
    // The size is known at once, but the callback that fills the pixels waits for their first use.
    buffer.resizeDeferred(4, 3, [&](PixelBuffer& b) {
        ++produced;
        b.row(1)[2] = 0x123456;
    });
    EXPECT_TRUE(buffer.deferred());
    EXPECT_EQ(buffer.width(), 4);
    EXPECT_EQ(buffer.height(), 3);
    EXPECT_EQ(produced, 0);
    Surface surface;
    // The surface takes the address before any pixels exist, so producing them must not move the
    // storage.
    surface.top = reinterpret_cast<std::uint8_t*>(buffer.storage());
    surface.width = 4;
    surface.height = 3;
    // The stride is in bytes: 4 pixels of 4 bytes.
    surface.stride = 16;
    // Through this link the surface can have the pixels produced when a row is first asked for.
    surface.source = &buffer;
    EXPECT_EQ(surface.row(1)[2], 0x123456u) << "a surface's first row produces the pixels";
    EXPECT_EQ(produced, 1);
    EXPECT_FALSE(buffer.deferred());
    EXPECT_EQ(buffer.pixel(2, 1), 0x123456u);
    EXPECT_EQ(produced, 1) << "produced once";
    // A plain resize drops a producer that never ran.
    buffer.resizeDeferred(2, 2, [&](PixelBuffer&) { ++produced; });
    buffer.resize(2, 2);
    EXPECT_FALSE(buffer.deferred());
    // The pixel is zero and the count still 1: the dropped producer ran neither at the resize nor
    // at this read.
    EXPECT_EQ(buffer.pixel(1, 1), 0u);
    EXPECT_EQ(produced, 1);
}

// A child larger than its parent's client area (a maximized document
// window's frame lies outside it) shows only inside that client area: the
// parent's own edge around it is the parent's to draw, also in the rows a
// shrinking parent brings its edge to.
TEST_F(Paint, AChildReachingPastItsParentsClientAreaLeavesTheParentsEdgeVisible) {
    frame = window("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, RGB(0, 0, 0));
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    // Creates its window directly, because window() has no parameter for an extended style such as
    // WS_EX_CLIENTEDGE.
    auto edged = [&](const char* name, RECT r) {
        HWND h = CreateWindowEx(WS_EX_CLIENTEDGE, "Plain", name, style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, frame, nullptr, nullptr, nullptr);
        painter.colors[h] = RGB(0, 0, 255);
        return h;
    };
    HWND holder = edged("holder", RECT{10, 10, 210, 160});
    // With an edge of 2 the holder's client area is 196 by 146, so this child reaches 6 pixels
    // past it on each side and would cover the edge if it were not clipped.
    window("document", WS_CHILD | WS_VISIBLE, RECT{-6, -6, 202, 152}, holder, RGB(0, 255, 0));
    edged("bare", RECT{250, 10, 350, 160});  // the same edge with nothing over it
    scr.run();
    // The height falls from 150 to 120, which brings the bottom edge to row 129, where the child
    // was showing before.
    SetWindowPos(holder, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER);
    scr.run();
    // Pairs each side of the holder with the same side of the bare window. The bottom rows are 10
    // + 120 - 1 = 129 and 160 - 1 = 159.
    const struct {
        const char* where;
        int x, y, bareX, bareY;
    } edges[] = {{"top", 100, 10, 300, 10},
                 {"left", 10, 60, 250, 60},
                 {"bottom", 100, 129, 300, 159},
                 {"right", 209, 60, 349, 60}};
    for (const auto& e : edges) {
        // The reference edge must differ from the black frame, or two missing edges would count as
        // equal.
        EXPECT_NE(at(frame, e.bareX, e.bareY), RGB(0, 0, 0)) << e.where;
        EXPECT_EQ(at(frame, e.x, e.y), at(frame, e.bareX, e.bareY)) << e.where;
    }
    EXPECT_EQ(at(frame, 100, 60), RGB(0, 255, 0)) << "the client area stays the child's";
}
