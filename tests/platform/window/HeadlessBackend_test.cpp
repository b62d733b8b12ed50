// The virtual clock and scripts on the headless screen.
#include "TestWindows.h"

#include "platform/window/Monitors.h"

using namespace win;
using wt::make;

// Most cases queue input or clock steps on the script, let scr.run() carry them out, and then
// check the message log, the backend's state or the tick count. On the virtual clock a wait that
// nothing can end throws HeadlessScriptError, so a faulty loop shows up as a failed test with a
// report instead of a hang. One case switches the backend to the real clock, where the same kind
// of wait blocks until the timer is due.
class Headless : public wt::WindowTest {};

TEST_F(Headless, AFiveSecondTimerFiresAtFiveSecondsOfTheVirtualClockAndNotBefore) {
    const DWORD before = GetTickCount();
    HWND w = make("Plain", "w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    SetTimer(w, 1, 5000, nullptr);
    scr.run();
    scr.log().clear();
    // 4999 and then 1 more millisecond test both sides of the 5000 limit.
    scr.script().advance(4999);
    scr.run();
    EXPECT_EQ(scr.log().count(WM_TIMER), 0);
    scr.script().advance(1);
    scr.run();
    EXPECT_EQ(scr.log().count(WM_TIMER), 1);
    EXPECT_EQ(GetTickCount(), before + 5000) << "only the script moved the clock";
}

TEST_F(Headless, AScriptEndingInsideAModalLoopFailsWithAReport) {
    HWND w = make("Plain", "loop owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    bool loopEnded = false;
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) {
            SetCapture(h);
            MSG msg;
            // Runs nested inside the handler, as a drag loop does, and can end normally only on a
            // button release.
            while (GetMessage(&msg, nullptr, 0, 0) && msg.message != WM_LBUTTONUP)
                DispatchMessage(&msg);
            loopEnded = true;
            return 0;
        }
        return std::nullopt;
    };
    // The press has no matching release, so GetMessage in the handler's loop runs out of steps and
    // throws through the handler; loopEnded therefore stays false.
    scr.script().move(w, POINT{10, 10}).down();
    try {
        scr.run();
        FAIL() << "the script ended without a report";
    } catch (const HeadlessScriptError& e) {
        const std::string report = e.what();
        // The report has to say where the script got stuck: the kind of loop, the message being
        // handled, the window's title and the held capture.
        EXPECT_NE(report.find("modal message loop"), std::string::npos) << report;
        EXPECT_NE(report.find("WM_LBUTTONDOWN"), std::string::npos) << report;
        EXPECT_NE(report.find("loop owner"), std::string::npos) << report;
        EXPECT_NE(report.find("capture held"), std::string::npos) << report;
    }
    EXPECT_FALSE(loopEnded);
}

TEST_F(Headless, MessageBoxesTakeTheScriptsAnswersAndFailWithoutOne) {
    scr.answerNextMessageBox(IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Vantor", MB_YESNOCANCEL), IDCANCEL);
    // The one queued answer was used by the first box, so this one has none and throws.
    EXPECT_THROW(MessageBox(nullptr, "Again?", "Vantor", MB_OK), HeadlessScriptError);
    // A box is recorded as caption and text even when it fails for want of an answer.
    const std::vector<std::string> shown{"Vantor: Save changes?", "Vantor: Again?"};
    EXPECT_EQ(scr.backend().messageBoxesShown(), shown);
}

TEST_F(Headless, SurfacesAreMadeOnFirstShowOnly) {
    HWND hidden = make("Plain", "marshal", WS_POPUP, RECT{0, 0, 10, 10});
    // Without WS_VISIBLE the window exists but has no surface yet.
    EXPECT_EQ(scr.backend().surfaces().count(hidden), 0u);
    HWND shown = make("Plain", "frame", WS_POPUP | WS_VISIBLE, RECT{5, 5, 50, 50});
    ASSERT_EQ(scr.backend().surfaces().count(shown), 1u);
    EXPECT_TRUE(scr.backend().surfaces().at(shown).visible);
    EXPECT_EQ(scr.backend().stacking().front(), shown);
    DestroyWindow(shown);
    EXPECT_EQ(scr.backend().surfaces().count(shown), 0u);
}

TEST_F(Headless, OneMonitorHoldsTheScreenAndItsWorkArea) {
    scr.backend().setWorkArea(RECT{0, 0, 1280, 994});
    // The window spans x from -50 to 30, so part of it is on the screen and it has a monitor even
    // with MONITOR_DEFAULTTONULL.
    HWND w = make("Plain", "w", WS_POPUP, RECT{-50, 10, 30, 60});
    HMONITOR m = MonitorFromWindow(w, MONITOR_DEFAULTTONULL);
    ASSERT_NE(m, nullptr);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(m, &info));
    EXPECT_EQ(info.rcMonitor, (RECT{0, 0, 1280, 1024}));
    EXPECT_EQ(info.rcWork, (RECT{0, 0, 1280, 994}));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    // A point off the screen has no monitor unless the nearest one is asked for.
    EXPECT_EQ(MonitorFromPoint(POINT{-5, -5}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{-5, -5}, MONITOR_DEFAULTTONEAREST), m);
}

TEST_F(Headless, TheCaptureHoldsAPointerGrab) {
    HWND w = make("Plain", "w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    SetCapture(w);
    EXPECT_TRUE(scr.backend().grabbed());
    ReleaseCapture();
    EXPECT_FALSE(scr.backend().grabbed());
}

TEST_F(Headless, SleepOnTheUiThreadAdvancesTheVirtualClock) {
    const DWORD before = GetTickCount();
    Sleep(250);
    EXPECT_EQ(GetTickCount(), before + 250);
}

TEST_F(Headless, AnOutermostLoopWithNothingToWaitForFailsInsteadOfHanging) {
    HWND w = make("Plain", "w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    // Empties the queue first, so that the GetMessage below has only the timer to wait for.
    scr.run();
    SetTimer(w, 1, 1000, nullptr);  // only the script's clock could reach it
    MSG m;
    try {
        GetMessage(&m, nullptr, 0, 0);
        FAIL() << "GetMessage returned " << messageName(m.message);
    } catch (const HeadlessScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("only the clock"), std::string::npos) << e.what();
    }
}

// A program without a display: the timer comes when the real clock reaches
// it (the wait blocks instead of failing), and boxes nobody can answer take
// their default button.
TEST_F(Headless, OnTheRealClockATimerComesWithoutAScriptAndBoxesTakeTheirDefault) {
    scr.backend().useRealClock();
    HWND w = make("Plain", "w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    scr.run();
    SetTimer(w, 7, 10, nullptr);
    MSG m{};
    // Other messages are dispatched on the way; the loop stops with WM_TIMER still in m, so its
    // timer id can be checked.
    while (GetMessage(&m, nullptr, 0, 0) && m.message != WM_TIMER)
        DispatchMessage(&m);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, 7u);
    // A timer repeats until it is killed, and this one would otherwise stay active during the
    // boxes below.
    KillTimer(w, 7);
    // The default follows the MB_DEFBUTTON flag: the second button of MB_YESNO is No. MB_OKCANCEL
    // has no third button, so MB_DEFBUTTON3 falls back to the first, OK.
    const struct {
        UINT type;
        int answer;
    } boxes[] = {{MB_OK, IDOK},
                 {MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}};
    for (const auto& box : boxes)
        EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Vantor", box.type), box.answer) << box.type;
    // A test's own answer still comes first.
    scr.answerNextMessageBox(IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Vantor", MB_YESNOCANCEL), IDCANCEL);
}
