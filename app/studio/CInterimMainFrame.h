// The main frame until the studio's own exists: a plain MDI frame that,
// as the application's main window, ends the message loop when it goes.
// It keeps the play-mode state: it has no bars or panes to take away, so
// the state only decides what the game's "Exit" closes and how the Game
// Layout item is ticked.
#pragma once

#include "app/studio/PlayModeFrame.h"
#include "platform/mfc/window/CMDIFrameWnd.h"

namespace win {
class CCmdUI;
}

namespace VNT {

class CInterimMainFrame : public win::CMDIFrameWnd, public PlayModeFrame {
public:
    explicit CInterimMainFrame(bool playMode = false) : playMode(playMode) {}

    bool isPlayMode() const override { return playMode; }
    bool isPlayModeLocked() const override { return playModeLocked; }

    // Game Layout (33013): into play mode, or back to studio mode unless
    // locked; the item is ticked in play mode.
    void OnTogglePlayMode();
    void OnUpdateTogglePlayMode(win::CCmdUI* ui);
    // Lock (33023): play mode for the rest of the run.
    void OnLockPlayMode();

protected:
    void PostNcDestroy() override;

private:
    bool playMode;
    bool playModeLocked = false;

    DECLARE_MESSAGE_MAP()
};

}  // namespace VNT
