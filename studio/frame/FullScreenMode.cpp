/*
 * Switches the frame's monitor between its desktop mode and a chosen full-screen mode, and fits
 * the frame's style, place and size to it. set is the way in and out: it records the windowed
 * rectangle, then calls changeResolution, or calls restoreResolution and puts that rectangle back.
 * The activation handlers call the same two methods while fullScreen stays true, so the state
 * survives switching to another program. Mode changes send messages back to the frame, and
 * switchingDisplay makes the handlers ignore them. attach must run first, because it supplies the
 * monitor handle.
 */
#include "studio/frame/FullScreenMode.h"

#include "Rendering/settings/CRenderSettings.h"
#include "core/StandardOut.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/win/CRuntime.h"
#include "platform/window/Gamma.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/system/MultiMonitor.h"

#include <cmath>
#include <cstring>
#include <cstdlib>

namespace VNT {

namespace {

constexpr const char* kFullScreenSection = "Settings";
constexpr const char* kFullScreenEntry = "fullscreen";
constexpr win::DWORD kFullScreenFrameStyles = win::WS_CAPTION | win::WS_THICKFRAME;

// Sets switchingDisplay for the length of a mode change and puts the
// earlier value back on every way out.
class FullScreenSwitchGuard {
public:
    // The earlier value is kept instead of assuming false, so a guard inside another one does not
    // end the outer one's protection.
    explicit FullScreenSwitchGuard(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~FullScreenSwitchGuard() { flag = before; }

private:
    bool& flag;
    bool before;
};

// The format must hold exactly one conversion, for an int.
void printFullScreenError(const char* format, int value) {
    StandardOut::singleton()->print(MessageType::Error, format, value);
}

// An all-zero rectangle, the initial value of windowed, fails this test, so a rectangle that was
// never recorded is not applied.
bool fullScreenHasArea(const win::RECT& r) { return r.right > r.left && r.bottom > r.top; }

// The new style shows once the frame is recalculated, which is why the SetWindowPos calls that
// follow pass SWP_FRAMECHANGED.
void changeFullScreenFrameStyle(win::HWND hwnd, win::DWORD remove, win::DWORD add) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd, win::GWL_STYLE));
    win::SetWindowLongPtr(hwnd, win::GWL_STYLE, static_cast<win::LONG_PTR>((style & ~remove) | add));
}

}  // namespace

// Picks the mode whose pixel count is nearest wanted; on a tie the earlier one stays, the current
// mode first of all. Take a current mode of 1920x1080 and wanted 921600: 1280x720 has the same
// shape and a difference of 0, so it wins over the current mode's 1152000. 1024x768 is refused
// before that, its shape 1.33 being 25% away from 1.78.
win::DEVMODE chooseDisplayMode(const win::DEVMODE& current, const std::vector<win::DEVMODE>& modes,
                               std::int64_t wanted) {
    win::DEVMODE best = current;
    const double aspect = static_cast<double>(current.dmPelsWidth) / static_cast<double>(current.dmPelsHeight);
    const auto pixels = [](const win::DEVMODE& m) {
        return static_cast<std::int64_t>(m.dmPelsWidth) * static_cast<std::int64_t>(m.dmPelsHeight);
    };
    for (const win::DEVMODE& m : modes) {
        if (m.dmPelsHeight == 0 || current.dmPelsHeight == 0)
            continue;
        const double shape = static_cast<double>(m.dmPelsWidth) / static_cast<double>(m.dmPelsHeight);
        // NaN (a current mode of size 0) fails the test, as it should.
        if (!(std::fabs(aspect - shape) / aspect <= 0.1))
            continue;
        // best starts as the current mode and is replaced only by modes equal to it in both
        // values, so this always compares with the current mode.
        if (m.dmBitsPerPel != best.dmBitsPerPel || m.dmDisplayFrequency != best.dmDisplayFrequency)
            continue;
        if (std::llabs(wanted - pixels(m)) < std::llabs(wanted - pixels(best)))
            best = m;
    }
    // The mask limits the request to width and height; depth and rate are not part of it.
    best.dmFields = win::DM_PELSWIDTH | win::DM_PELSHEIGHT;
    return best;
}

win::DEVMODE findDisplayMode(const char* device, std::int64_t wanted) {
    win::DEVMODE current;
    std::memset(static_cast<void*>(&current), 0, sizeof current);  // all zero, not the printer defaults
    current.dmSize = sizeof(win::DEVMODE);
    // On failure the mode of size 0 makes chooseDisplayMode skip every candidate, so it comes back
    // with size 0.
    if (!win::EnumDisplaySettingsEx(device, win::ENUM_CURRENT_SETTINGS, &current, 0)) {
        printFullScreenError("EnumDisplaySettings failed. GetLastError() == %d", win::GetLastError());
        win::DEVMODE none;
        std::memset(static_cast<void*>(&none), 0, sizeof none);
        none.dmSize = sizeof(win::DEVMODE);
        current = none;
    }
    std::vector<win::DEVMODE> modes;
    win::DEVMODE mode;
    for (win::DWORD i = 0; win::EnumDisplaySettingsEx(device, i, &mode, 0); ++i)
        modes.push_back(mode);
    return chooseDisplayMode(current, modes, wanted);
}

void FullScreenMode::attach() {
    // Leftovers of an earlier run are put back first, before set(true) below can change the mode
    // anew.
    win::restoreDisplayModesLeftChanged();
    win::restoreGammaLeftChanged();
    // The handle is taken once and used for every later change. When it is null, changeResolution
    // and restoreResolution log an error and do nothing.
    monitor = win::MonitorFromWindow(frame.m_hWnd, win::MONITOR_DEFAULTTONULL);
    if (!monitor)
        StandardOut::singleton()->print(MessageType::Warning,
                                        "CMainFrameFrameWnd::getMonitorInfo MonitorFromWindow returned NULL");
    win::CWinApp* app = win::AfxGetApp();
    if (app && app->GetProfileInt(kFullScreenSection, kFullScreenEntry, 0) == 1)
        set(true);
}

void FullScreenMode::set(bool on) {
    if (on == fullScreen)
        return;
    // The flag changes before the work. On the way out onWindowPosChanging must already see it
    // off, or it would pin the frame and the SetWindowPos below could not move it.
    fullScreen = on;
    if (on) {
        // Read before changeResolution, which alters both the style and the rectangle.
        win::GetWindowRect(frame.m_hWnd, &windowed);
        changeResolution();
    } else {
        restoreResolution();
        // SWP_SHOWWINDOW is needed because restoreResolution hides the frame.
        if (fullScreenHasArea(windowed))
            win::SetWindowPos(frame.m_hWnd, nullptr, windowed.left, windowed.top, windowed.right - windowed.left,
                              windowed.bottom - windowed.top,
                              win::SWP_NOOWNERZORDER | win::SWP_FRAMECHANGED | win::SWP_SHOWWINDOW);
    }
    frame.RecalcLayout();
}

void FullScreenMode::changeResolution() {
    if (!monitor) {
        StandardOut::singleton()->print(MessageType::Error, "CMainFrame::ChangeResolution hm is NULL");
        return;
    }
    FullScreenSwitchGuard guard(switchingDisplay);
    win::MONITORINFOEX info;
    if (!win::GetMonitorInfo(monitor, &info)) {
        StandardOut::singleton()->print(MessageType::Error, "GetMonitorInfo failed");
        return;
    }
    const V3D::Vector2int16 size = CRenderSettings::singleton()->getFullscreenSize();
    win::DEVMODE mode = findDisplayMode(info.szDevice, static_cast<std::int64_t>(size.x) * size.y);
    // CDS_FULLSCREEN marks the change as temporary, so the desktop mode stored in the registry
    // stays as it was and can be returned to.
    const win::LONG result = win::ChangeDisplaySettingsEx(info.szDevice, &mode, nullptr, win::CDS_FULLSCREEN, nullptr);
    if (result != win::DISP_CHANGE_SUCCESSFUL) {
        printFullScreenError("ChangeDisplaySettings == %d", result);
        return;
    }
    changeFullScreenFrameStyle(frame.m_hWnd, kFullScreenFrameStyles, 0);
    // Measured after the mode change, so that it is the area of the new mode.
    const win::RECT area = CSTKMultiMonitor::Instance().GetScreenArea(frame.m_hWnd);
    // The frame is made one border larger on each side, which pushes its edge off the screen. With
    // an area of 1280x720 at 0,0 and borders of 1 it goes to -1,-1 with size 1282x722.
    const int bx = win::GetSystemMetrics(win::SM_CXBORDER), by = win::GetSystemMetrics(win::SM_CYBORDER);
    win::SetWindowPos(frame.m_hWnd, nullptr, area.left - bx, area.top - by, area.right - area.left + 2 * bx,
                      area.bottom - area.top + 2 * by, win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
}

void FullScreenMode::restoreResolution() {
    if (!monitor) {
        StandardOut::singleton()->print(MessageType::Error, "CMainFrame::RestoreResolution hm is NULL");
        return;
    }
    FullScreenSwitchGuard guard(switchingDisplay);
    win::MONITORINFOEX info;
    if (win::GetMonitorInfo(monitor, &info)) {
        // Hides the frame during the change; set and onActivateApp show it again afterwards, each
        // in its own way.
        win::ShowWindow(frame.m_hWnd, win::SW_HIDE);
        // A null mode with no flags returns the device to the mode stored in the registry. If that
        // fails, the error is logged and the frame style is still given back.
        const win::LONG result = win::ChangeDisplaySettingsEx(info.szDevice, nullptr, nullptr, 0, nullptr);
        if (result != win::DISP_CHANGE_SUCCESSFUL)
            printFullScreenError("CMainFrame::RestoreResolution ChangeDisplaySettings == %d", result);
    }
    changeFullScreenFrameStyle(frame.m_hWnd, 0, kFullScreenFrameStyles);
}

void FullScreenMode::onActivate(win::UINT state) {
    if (!fullScreen || switchingDisplay || state == win::WA_INACTIVE)
        return;
    changeResolution();
    win::ShowWindow(frame.m_hWnd, win::SW_RESTORE);
}

// fullScreen is left true here, which is what later lets onActivate bring the mode back.
void FullScreenMode::onActivateApp(win::BOOL active) {
    if (!fullScreen || switchingDisplay || active)
        return;
    restoreResolution();
    win::ShowWindow(frame.m_hWnd, win::SW_SHOWMINNOACTIVE);
}

void FullScreenMode::onWindowPosChanging(win::WINDOWPOS* pos) {
    if (!fullScreen || switchingDisplay || !pos)
        return;
    // Blocks moves and resizes from outside while full screen. The frame's own SetWindowPos in
    // changeResolution gets through because switchingDisplay is set then.
    pos->flags |= win::SWP_NOSIZE | win::SWP_NOMOVE;
    // The place and size stay as they are whoever reads the record next.
    win::RECT now;
    if (win::GetWindowRect(frame.m_hWnd, &now)) {
        pos->x = now.left;
        pos->y = now.top;
        pos->cx = now.right - now.left;
        pos->cy = now.bottom - now.top;
    }
}

void FullScreenMode::onGetMinMaxInfo(win::MINMAXINFO* info) {
    if (fullScreen && info)
        info->ptMaxPosition = win::POINT{0, 0};
}

void FullScreenMode::detach() {
    // Written while fullScreen still holds the state at closing, since the end of this method
    // clears it.
    if (win::CWinApp* app = win::AfxGetApp())
        app->WriteProfileInt(kFullScreenSection, kFullScreenEntry, fullScreen ? 1 : 0);
    if (!fullScreen)
        return;
    restoreResolution();
    // The frame saves its placement next: the windowed rectangle, not the
    // monitor it covers.
    win::WINDOWPLACEMENT placement;
    if (fullScreenHasArea(windowed) && win::GetWindowPlacement(frame.m_hWnd, &placement)) {
        placement.rcNormalPosition = windowed;
        // fullScreen is still true, so without this flag onWindowPosChanging would hold the frame
        // to its present rectangle when the placement is set.
        switchingDisplay = true;
        win::SetWindowPlacement(frame.m_hWnd, &placement);
        switchingDisplay = false;
    }
    fullScreen = false;
}

}  // namespace VNT
