// A main frame that can show its view over the whole screen. When the game
// window cannot start its graphics, it asks such a frame to leave full
// screen first, so that the user sees the error and the desktop again.
#pragma once

namespace win {
class CWnd;
}

namespace VNT {

class FullScreenFrame {
public:
    virtual bool isFullScreen() const = 0;

protected:
    ~FullScreenFrame() = default;
};

// The main frame's "Full Screen" command, a toggle.
constexpr unsigned kFullScreenToggleCommand = 33012;

// Posts the full-screen toggle to the frame when it is a FullScreenFrame
// that shows full screen; any other frame (or none) is left alone.
void leaveFullScreen(win::CWnd* mainFrame);
// The application's main window (null without an application or one).
win::CWnd* applicationMainFrame();

}  // namespace VNT
