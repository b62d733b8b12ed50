// The rectangle tracker: how tracking ends, that the desktop is unlocked
// afterwards, the limits of the tracked point, and the XOR frame.
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/RectTracker.h"

#include <gtest/gtest.h>

#include <functional>

using namespace win;
using namespace VNT;

namespace {

// Track does not return until the drag ends, so a test queues the call as a script step and the
// mouse and key steps queued after it feed its loop. The second window is there to take the
// capture away from frame.
class RectTracking : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "TrackerProbe";
        RegisterClass(&wc);
        frame = CreateWindowEx(0, "TrackerProbe", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
        other = CreateWindowEx(0, "TrackerProbe", "", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
        scr.run();
    }

    // Tracks a splitter bar 4 pixels wide from screen x 200 while the
    // script's remaining steps run.
    void track(BOOL* result) {
        // The step runs only inside a later scr.run(), so the variable behind result must live
        // until then; both tests keep it as a local across the run.
        scr.script().call(
            [this, result] {
                // The start point, screen (200, 150), is client (100, 50) of frame at (100, 100),
                // which is where the tests press the button.
                STKRectTracker tracker;
                *result = tracker.Track(frame, bounds, bar, POINT{200, 150}, TRUE);
                SetFocus(frame);
            },
            "track");
    }

    bool desktopUnlocked() {
        // One window at a time can be locked for updates, so this call fails while a lock left by
        // the tracker is still in force.
        if (!LockWindowUpdate(frame))
            return false;
        // Drops the probe's own lock, which would otherwise make the next probe fail.
        LockWindowUpdate(nullptr);
        return true;
    }

    uitest::Screen scr;
    HWND frame = nullptr;
    HWND other = nullptr;
    RECT bounds{150, 0, 350, 1000};
    RECT bar{198, 100, 202, 400};
};

}  // namespace

TEST_F(RectTracking, EndsByButtonEscapeOrLostCaptureAndUnlocksTheDesktop) {
    struct Case {
        const char* name;
        std::function<void(uitest::Script&)> end;
        BOOL expected;
    };
    const Case cases[] = {
        {"left button released", [](uitest::Script& s) { s.up(); }, TRUE},
        {"escape", [](uitest::Script& s) { s.keyDown(VK_ESCAPE).keyUp(VK_ESCAPE); }, FALSE},
        // The loop sees the loss after the next message it takes.
        {"capture lost",
         [this](uitest::Script& s) {
             // The move repeats the position the mouse already has, so it supplies a message
             // without shifting the bar any further.
             s.call([this] { SetCapture(other); }, "steal").move(frame, POINT{130, 50});
         },
         FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Track leaves the moved rectangle in bar even when it returns FALSE, so each case needs a
        // fresh one.
        bar = RECT{198, 100, 202, 400};
        SetFocus(frame);
        scr.script().move(frame, POINT{100, 50}).down();
        // Neither TRUE nor FALSE, so a Track call that never ran fails the comparison.
        BOOL result = -1;
        track(&result);
        scr.script().move(frame, POINT{130, 50});
        c.end(scr.script());
        scr.run();
        EXPECT_EQ(result, c.expected) << c.name;
        // The mouse goes from client x 100 to 130, and 198 + 30 = 228.
        EXPECT_EQ(bar.left, 228) << c.name << ": moved with the mouse";
        EXPECT_NE(GetCapture(), frame) << c.name;
        EXPECT_TRUE(desktopUnlocked()) << c.name;
        // After the stolen capture the other window may still hold the mouse.
        ReleaseCapture();
    }
}

TEST_F(RectTracking, TheTrackedPointStaysWithinTheBounds) {
    scr.script().move(frame, POINT{100, 50}).down();
    BOOL result = -1;
    track(&result);
    scr.script().move(frame, POINT{390, 50}).up();
    scr.run();
    EXPECT_TRUE(result);
    // The mouse asks for 290 pixels to the right, which would put the left edge at 488. It stops
    // at 350, and the bar keeps its width of 4, so its right edge lies past the bound.
    EXPECT_EQ(bar.left, 350) << "the right bound";
    EXPECT_EQ(bar.right, 354);
    EXPECT_EQ(bar.top, 100) << "a horizontal tracker leaves y alone";
}

TEST(RectTracker, TwoDrawsOfTheFrameRestoreThePixels) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc.m_hDC, bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // The values repeat every 7 pixels in rows of 16, so neighbours differ both across and down.
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0x00102030u * static_cast<std::uint32_t>(i % 7) + 0x00050505u;
    const std::vector<std::uint32_t> before(pixels, pixels + 256);
    for (BOOL invert : {FALSE, TRUE}) {
        STKRectTracker tracker(invert);
        // Track is not called here, so the test lends the tracker a DC itself and takes it back
        // before the tracker is destroyed.
        tracker.m_pDC = &dc;
        tracker.DrawTrackRect(RECT{2, 3, 12, 9});
        // Without this check a DrawTrackRect that drew nothing would pass the restore check below.
        EXPECT_NE(std::vector<std::uint32_t>(pixels, pixels + 256), before) << "invert " << invert;
        tracker.DrawTrackRect(RECT{2, 3, 12, 9});
        EXPECT_EQ(std::vector<std::uint32_t>(pixels, pixels + 256), before) << "invert " << invert;
        tracker.m_pDC = nullptr;
    }
    // A bitmap has to be out of the DC before DeleteObject can free it.
    SelectObject(dc.m_hDC, old);
    dc.DeleteDC();
    DeleteObject(bitmap);
}
