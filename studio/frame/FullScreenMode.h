// The main frame's full screen: the frame's monitor switches to the display
// mode nearest the render setting "FullscreenSize" among the modes of its
// current shape, depth and rate, and the frame loses its caption and border
// and covers the monitor. While the application is inactive the monitor is
// in its desktop mode and the frame minimised; activation brings the chosen
// mode back. The profile value "Settings" / "fullscreen" carries the state
// to the next start.
//
// The frame owns one FullScreenMode and calls it from its handlers:
//   OnCreate              attach()
//   command 33012         toggle(); its menu item is checked while isOn()
//   OnActivate            onActivate(state), after the base handling
//   OnActivateApp         onActivateApp(active), after the base handling
//   OnWindowPosChanging   onWindowPosChanging(pos), after the base handling
//   OnGetMinMaxInfo       onGetMinMaxInfo(info), after the base handling
//   OnDestroy             detach(), before the frame saves its placement
// A close that documents cancel changes nothing here: the frame stays full
// screen.
#pragma once

#include "platform/window/DisplayModes.h"
#include "platform/window/Monitors.h"
#include "platform/window/WinTypes.h"

#include <cstdint>
#include <vector>

namespace win {
class CFrameWnd;
struct MINMAXINFO;
struct WINDOWPOS;
}  // namespace win

namespace VNT {

// The mode full screen uses: among the modes whose shape differs from the
// current mode's by at most a tenth (|a - w/h| / a, a the current width
// over height) and whose depth and rate equal the current mode's, the first
// whose pixel count is strictly nearer wanted than the current mode's; the
// current mode when none is. Its field mask holds width and height only.
win::DEVMODE chooseDisplayMode(const win::DEVMODE& current, const std::vector<win::DEVMODE>& modes,
                               std::int64_t wanted);

// chooseDisplayMode over the device's modes; a device whose current mode
// cannot be read gives a mode of size 0 (the change then fails).
win::DEVMODE findDisplayMode(const char* device, std::int64_t wanted);

class FullScreenMode {
public:
    explicit FullScreenMode(win::CFrameWnd& frame) : frame(frame) {}
    FullScreenMode(const FullScreenMode&) = delete;
    FullScreenMode& operator=(const FullScreenMode&) = delete;

    // Puts back a desktop mode a run that ended without restoring it left
    // changed, takes the frame's monitor and goes full screen when the last
    // run closed in it.
    void attach();
    bool isOn() const { return fullScreen; }
    // Enters or leaves full screen.
    void set(bool on);
    void toggle() { set(!fullScreen); }
    // While the mode changes, the frame's own position and size messages
    // must not act on full screen (the play-mode size limit, say).
    bool switching() const { return switchingDisplay; }

    void onActivate(win::UINT state);
    void onActivateApp(win::BOOL active);
    void onWindowPosChanging(win::WINDOWPOS* pos);
    void onGetMinMaxInfo(win::MINMAXINFO* info);
    // Stores "fullscreen" and, when full screen, returns the monitor to its
    // desktop mode and gives the frame back its windowed rectangle as its
    // normal placement, so the placement the frame saves next is the
    // windowed one.
    void detach();

    // The monitor's device mode change and its return, as the frame does
    // them; public for the full-screen scene of the tests.
    void changeResolution();
    void restoreResolution();

private:
    win::CFrameWnd& frame;
    bool fullScreen = false;
    bool switchingDisplay = false;
    win::HMONITOR monitor = nullptr;
    win::RECT windowed{0, 0, 0, 0};
};

}  // namespace VNT
