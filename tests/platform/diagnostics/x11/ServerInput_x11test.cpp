// The channel's mouse input on the X display goes through the server: the
// window gets the presses and releases where they were asked for, and the
// server reports the moves as raw motion, as it does a device's.
#include "platform/diagnostics/InputText.h"
#include "platform/diagnostics/ServerInput.h"
#include "platform/input/RawMotion.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include "support/X11Settle.h"

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

struct Press {
    UINT message;
    int x, y;
};
// Where the server's pointer is now, asked of the server itself (the
// window layer knows only the moves it was told of).
POINT serverPointer() {
    POINT at{-1, -1};
    if (Display* d = XOpenDisplay(nullptr)) {
        Window root, child;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask))
            at = POINT{rootX, rootY};
        XCloseDisplay(d);
    }
    return at;
}

std::vector<Press>& presses() {
    static std::vector<Press> seen;
    return seen;
}

LRESULT recordButtons(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)
        presses().push_back(Press{msg, static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF)});
    return DefWindowProc(h, msg, w, l);
}

class ServerInput : public ::testing::Test {
protected:
    void SetUp() override {
        presses().clear();
        WNDCLASSEX wc;
        wc.lpfnWndProc = recordButtons;
        wc.lpszClassName = "ServerInputFrame";
        RegisterClassEx(&wc);
        frame = CreateWindowEx(0, "ServerInputFrame", "input", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
        SetActiveWindow(frame);
        SetFocus(frame);
        // The server shows the window.
        ASSERT_TRUE(settleUntil([] { return diag::serverInputReaches(POINT{300, 250}); }));
    }
    void TearDown() override {
        if (IsWindow(frame))
            DestroyWindow(frame);
        settleUntil([] { return true; });
    }
    static bool settleUntil(const std::function<bool()>& reached) {
        return testing_support::settleUntil(nullptr, reached);
    }
    // Plays the text through the server; the error it ended with once the
    // play has ended (what it sent may still be on its way).
    static std::string play(const std::string& text) {
        std::vector<RawInput> input;
        std::string error;
        EXPECT_TRUE(diag::parseInput(text, &input, &error)) << error;
        bool done = false;
        diag::playThroughServer(input, [&](const std::string& e) {
            error = e;
            done = true;
        });
        EXPECT_TRUE(settleUntil([&] { return done; })) << text;
        return error;
    }

    HWND frame = nullptr;
};

TEST_F(ServerInput, ReachesOnlyOurShownWindows) {
    EXPECT_TRUE(diag::serverInputReaches(POINT{300, 250}));
    EXPECT_FALSE(diag::serverInputReaches(POINT{700, 700}));
    ShowWindow(frame, SW_HIDE);
    EXPECT_TRUE(settleUntil([] { return !diag::serverInputReaches(POINT{300, 250}); }));
}

TEST_F(ServerInput, ButtonsLandWhereAskedAndMovesComeAsRawMotion) {
    int movedX = 0, movedY = 0;
    std::unique_ptr<RawMotion> raw = RawMotion::open([&](int dx, int dy) {
        movedX += dx;
        movedY += dy;
    });
    ASSERT_NE(raw, nullptr);
    const struct {
        const char* text;
        std::vector<Press> expected;
        int dx, dy;  // raw motion after the pointer was placed
    } cases[] = {
        {"click 150,160", {{WM_LBUTTONDOWN, 50, 60}, {WM_LBUTTONUP, 50, 60}}, 0, 0},
        {"rclick 310,220", {{WM_RBUTTONDOWN, 210, 120}, {WM_RBUTTONUP, 210, 120}}, 0, 0},
        {"drag 200,150 240,130", {{WM_LBUTTONDOWN, 100, 50}, {WM_LBUTTONUP, 140, 30}}, 40, -20},
        {"move 260,170", {}, 0, 0},
    };
    for (const auto& c : cases) {
        presses().clear();
        // The pointer goes to the first point first; what the server
        // reports after that is the moves alone.
        std::vector<RawInput> input;
        std::string error;
        ASSERT_TRUE(diag::parseInput(c.text, &input, &error)) << error;
        std::vector<RawInput> placing(input.begin(), input.begin() + 1);
        // Placing the pointer is a move of its own: it is counted out by
        // waiting for all of it (from where the server had the pointer),
        // however late its raw motion comes.
        raw->drain();
        const POINT before = serverPointer();
        ASSERT_GE(before.x, 0) << c.text;
        movedX = movedY = 0;
        bool placed = false;
        diag::playThroughServer(placing, [&](const std::string&) { placed = true; });
        ASSERT_TRUE(settleUntil([&] { return placed; })) << c.text;
        const POINT first = input.front().point;
        EXPECT_TRUE(settleUntil([&] {
            raw->drain();
            return movedX == first.x - before.x && movedY == first.y - before.y;
        })) << c.text
            << " placing moved " << movedX << "," << movedY;
        movedX = movedY = 0;
        EXPECT_EQ(play(c.text), "") << c.text;
        // The presses reach the window and the moves come back as raw
        // motion, whole.
        settleUntil([&] {
            raw->drain();
            return presses().size() >= c.expected.size() && movedX == c.dx && movedY == c.dy;
        });
        EXPECT_EQ(movedX, c.dx) << c.text;
        EXPECT_EQ(movedY, c.dy) << c.text;
        ASSERT_EQ(presses().size(), c.expected.size()) << c.text;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(presses()[i].message, c.expected[i].message) << c.text << " " << i;
            EXPECT_EQ(presses()[i].x, c.expected[i].x) << c.text << " " << i;
            EXPECT_EQ(presses()[i].y, c.expected[i].y) << c.text << " " << i;
        }
    }
}

}  // namespace
