// The display modes of the X server's screen through XRandR: the monitor's
// current mode is among its modes and has the screen's size; a change to
// the mode the screen is in changes nothing, a mode the output lacks is
// refused, and neither leaves a marker.
// Xlib's Status macro, which the program's other sources bring in first,
// would rename a field of the display-mode header.
#pragma push_macro("Status")
#undef Status
#include "platform/window/DisplayModes.h"
#pragma pop_macro("Status")
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowConstants.h"

#include "X11Screen.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace xt {

namespace {

std::string modeText(const win::DEVMODE& m) {
    return std::to_string(m.dmPelsWidth) + "x" + std::to_string(m.dmPelsHeight) + "@" +
           std::to_string(m.dmDisplayFrequency) + ":" + std::to_string(m.dmBitsPerPel);
}

}  // namespace

TEST_F(X11Screen, TheScreensModesComeFromXRandrAndOnlyListedOnesAreTaken) {
    char folder[] = "/tmp/vantor-modes-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string marker = std::string(folder) + "/display-modes-changed";
    win::setDisplayModeMarkerPath(marker);
    win::MONITORINFOEX info;
    ASSERT_TRUE(win::GetMonitorInfo(win::MonitorFromPoint(win::POINT{0, 0}, win::MONITOR_DEFAULTTOPRIMARY), &info));
    win::DEVMODE current;
    ASSERT_TRUE(win::EnumDisplaySettingsEx(info.szDevice, win::ENUM_CURRENT_SETTINGS, &current, 0));
    EXPECT_EQ(static_cast<win::LONG>(current.dmPelsWidth), info.rcMonitor.right - info.rcMonitor.left);
    EXPECT_EQ(static_cast<win::LONG>(current.dmPelsHeight), info.rcMonitor.bottom - info.rcMonitor.top);
    EXPECT_GT(current.dmBitsPerPel, 0u);
    bool listed = false;
    win::DEVMODE mode;
    for (win::DWORD i = 0; win::EnumDisplaySettingsEx(info.szDevice, i, &mode, 0); ++i)
        listed = listed || modeText(mode) == modeText(current);
    EXPECT_TRUE(listed) << modeText(current);

    win::DEVMODE same = current;
    same.dmFields = win::DM_PELSWIDTH | win::DM_PELSHEIGHT;
    EXPECT_EQ(win::ChangeDisplaySettingsEx(info.szDevice, &same, nullptr, win::CDS_FULLSCREEN, nullptr),
              win::DISP_CHANGE_SUCCESSFUL);
    win::DEVMODE odd;
    odd.dmFields = win::DM_PELSWIDTH | win::DM_PELSHEIGHT;
    odd.dmPelsWidth = 123;
    odd.dmPelsHeight = 45;
    EXPECT_EQ(win::ChangeDisplaySettingsEx(info.szDevice, &odd, nullptr, win::CDS_FULLSCREEN, nullptr),
              win::DISP_CHANGE_BADMODE);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(win::ChangeDisplaySettingsEx(info.szDevice, nullptr, nullptr, 0, nullptr), win::DISP_CHANGE_SUCCESSFUL);
    win::DEVMODE after;
    ASSERT_TRUE(win::EnumDisplaySettingsEx(info.szDevice, win::ENUM_CURRENT_SETTINGS, &after, 0));
    EXPECT_EQ(modeText(after), modeText(current));
    win::setDisplayModeMarkerPath(std::string());
    std::filesystem::remove_all(folder);
}

}  // namespace xt

namespace xt {

// The keyboard focus taken by another client's window deactivates the
// application (what full screen leaves its mode on); focus moving between
// our own top-levels does not.
TEST_F(X11Screen, FocusTakenByAnotherClientDeactivatesTheApplication) {
    registerClass("FocusFrame", win::COLOR_WINDOW);
    const win::HWND frame =
        make(0, "FocusFrame", "Focus", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 50, 50, 300, 200);
    const win::HWND second =
        make(0, "FocusFrame", "Second", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 400, 50, 300, 200);
    ASSERT_TRUE(
        settleUntil([&] { return viewable(win::x11SurfaceWindow(frame)) && viewable(win::x11SurfaceWindow(second)); }));
    win::SetActiveWindow(frame);
    ASSERT_TRUE(settleUntil([&] { return hasXFocus(win::x11SurfaceWindow(frame)); }));

    // Our own second top-level takes the focus: still our application.
    log.clear();
    win::SetActiveWindow(second);
    ASSERT_TRUE(settleUntil([&] { return hasXFocus(win::x11SurfaceWindow(second)); }));
    EXPECT_EQ(win::GetActiveWindow(), second);
    EXPECT_EQ(log.count(win::WM_ACTIVATEAPP), 0) << log.text();

    const Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 300, 200, 100, 0, 0, 0);
    XMapWindow(other, foreign);
    XSync(other, False);
    const bool mapped = settleUntil([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(other, foreign, &a) && a.map_state == IsViewable;
    });
    ASSERT_TRUE(mapped);
    log.clear();
    XSetInputFocus(other, foreign, RevertToParent, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(settleUntil([&] { return win::GetActiveWindow() == nullptr; })) << log.text();
    const auto entries = log.entries();
    const bool told = std::any_of(entries.begin(), entries.end(), [&](const uitest::LoggedMessage& m) {
        return m.hwnd == second && m.message == win::WM_ACTIVATEAPP && m.wParam == 0;
    });
    EXPECT_TRUE(told) << log.text();
    XDestroyWindow(other, foreign);
    XSync(other, False);
}

}  // namespace xt
