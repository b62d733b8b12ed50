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
#include "platform/window/Monitors.h"

#include "X11Screen.h"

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
