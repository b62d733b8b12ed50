// Screen and work areas by window, point and rectangle, with the
// primary-screen and system-work-area fall-backs.
#include "toolkit/common/FakeLibraries.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/system/MultiMonitor.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

// Turns a rectangle into "left,top,right,bottom", so one comparison covers all four edges and a
// failure prints them.
std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

TEST(MultiMonitor, MonitorsAnswerTheirAreasAndAPointOutsideAnyGivesThePrimaryScreen) {
    uitest::Screen scr(SIZE{1280, 1024});
    // The work area ends 34 rows above the screen's bottom, so an answer shows which of the two
    // areas was taken.
    scr.backend().setWorkArea(RECT{0, 0, 1280, 990});
    CSTKMultiMonitor monitors;
    ASSERT_TRUE(monitors.HasMonitorFunctions());
    EXPECT_EQ(text(monitors.GetScreenArea(POINT{100, 100})), "0,0,1280,1024");
    EXPECT_EQ(text(monitors.GetWorkArea(POINT{100, 100})), "0,0,1280,990");
    EXPECT_EQ(text(monitors.GetWorkArea(RECT{10, 10, 50, 50})), "0,0,1280,990");
    // Outside every monitor: the primary screen, not the nearest monitor's
    // work area.
    EXPECT_EQ(text(monitors.GetScreenArea(POINT{5000, -700})), "0,0,1280,1024");
    EXPECT_EQ(text(monitors.GetScreenArea(RECT{3000, 3000, 3100, 3100})), "0,0,1280,1024");

    // The class has to be registered before a window of it can be created; the window lies wholly
    // on the monitor.
    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "MonitorProbe";
    RegisterClass(&wc);
    HWND popup = CreateWindowEx(0, "MonitorProbe", "", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(text(monitors.GetWorkArea(popup)), "0,0,1280,990");
    EXPECT_EQ(text(monitors.GetScreenArea(popup)), "0,0,1280,1024");
    // The cursor is placed first, as the next call takes its point from the cursor's position.
    SetCursorPos(40, 40);
    EXPECT_EQ(text(monitors.GetWorkAreaAtCursor()), "0,0,1280,990");
    DestroyWindow(popup);
}

TEST(MultiMonitor, WithoutTheMonitorFunctionsEveryPointHasTheSystemWorkArea) {
    uitest::Screen scr(SIZE{1280, 1024});
    scr.backend().setWorkArea(RECT{0, 30, 1280, 1024});
    // Must come before the CSTKMultiMonitor, which then finds no monitor functions to use.
    tk::FakeLibraries fake(false);
    CSTKMultiMonitor monitors;
    EXPECT_FALSE(monitors.HasMonitorFunctions());
    RECT system;
    // The expected area is read from the system, the same source as the fall-back.
    SystemParametersInfo(SPI_GETWORKAREA, 0, &system, 0);
    // The last point lies off the screen. With no monitors to test against, it gets the work area
    // like the others.
    for (POINT p : {POINT{0, 0}, POINT{640, 500}, POINT{-100, 5000}})
        EXPECT_EQ(text(monitors.GetWorkArea(p)), text(system)) << p.x << "," << p.y;
    // The screen area does not shrink to the work area: it stays the full 1280 by 1024.
    EXPECT_EQ(text(monitors.GetScreenArea(POINT{10, 10})), "0,0,1280,1024");
}
