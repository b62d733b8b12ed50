#include "gamewindow/FullScreenFrame.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/WindowConstants.h"

#include <gtest/gtest.h>

#include <vector>

namespace VNT {
namespace {

// A top-level window that records the commands posted to it.
class RecordingFrame : public win::CWnd {
public:
    std::vector<win::WPARAM> commands;

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override {
        if (message == win::WM_COMMAND)
            commands.push_back(wParam);
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class FullScreenTestFrame : public RecordingFrame, public FullScreenFrame {
public:
    bool full = false;
    bool isFullScreen() const override { return full; }
};

// Only a frame that can show full screen and does is asked to leave it,
// with the full-screen toggle; a plain window and no window are left alone.
TEST(FullScreenFrame, OnlyAFrameInFullScreenGetsTheToggle) {
    const struct {
        const char* what;
        bool fullScreenFrame;
        bool full;
        std::vector<win::WPARAM> commands;
    } cases[] = {
        {"full screen", true, true, {kFullScreenToggleCommand}},
        {"windowed", true, false, {}},
        {"a plain window", false, false, {}},
    };
    for (const auto& c : cases) {
        FullScreenTestFrame fullScreenFrame;
        RecordingFrame plain;
        RecordingFrame& frame = c.fullScreenFrame ? static_cast<RecordingFrame&>(fullScreenFrame) : plain;
        fullScreenFrame.full = c.full;
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, "main", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
        leaveFullScreen(&frame);
        uitest::Screen::pump();
        EXPECT_EQ(c.commands, frame.commands) << c.what;
        frame.DestroyWindow();
    }
    leaveFullScreen(nullptr);
}

}  // namespace
}  // namespace VNT
