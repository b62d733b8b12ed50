// What a main frame tells about its presentation: in play mode the game is
// shown without the studio's menus, bars and panes, and a locked play mode
// stays for the rest of the run. The document's "Exit" and the view's verbs
// read it from the application's main window.
#pragma once

namespace win {
class CWnd;
}

namespace VNT {

class PlayModeFrame {
public:
    virtual bool isPlayMode() const = 0;
    virtual bool isPlayModeLocked() const = 0;

protected:
    ~PlayModeFrame() = default;
};

// The application's main window as a play-mode frame; null when there is
// no main window or it keeps no such state.
PlayModeFrame* mainPlayModeFrame();

}  // namespace VNT
