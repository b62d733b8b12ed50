// The studio's main frame: the toolkit's MDI frame with command bars. It
// holds the menu bar made from the menu resource 128 and the tool bars of
// the studio's tool-bar resources with their icons ("Standard", "Test" with
// Run, Pause and Reset, "Mouse" with the editing tools, "Camera", and the
// hidden "Command" bar at the bottom), opens at its saved placement (the
// registry value "CMainFrameV2") or else over the whole work area, and
// stores its placement when it goes. As the application's main window it
// ends the message loop when it goes. It keeps the play-mode state, which
// decides what the game's "Exit" closes and how the Game Layout item is
// ticked. Its open documents show as tabs above the MDI client (no icons,
// tooltips always).
#pragma once

#include "app/studio/PlayModeFrame.h"
#include "platform/window/WinTypes.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"

namespace win {
class CCmdUI;
}

namespace VNT {

class CSTKCommandBar;
class CSTKMenuBar;
class CSTKToolBar;

class CMainFrame : public CSTKMDIFrameWnd, public PlayModeFrame {
public:
    explicit CMainFrame(bool playMode = false) : playMode(playMode) {}

    bool isPlayMode() const override { return playMode; }
    bool isPlayModeLocked() const override { return playModeLocked; }

    // The tool bars the frame makes: title, tool-bar resource, the dock
    // bar it starts in and whether it shows at first.
    static constexpr int kTop = 0;
    static constexpr int kBottom = 1;
    struct ToolBarResource {
        const char* title;
        unsigned id;
        int side;
        bool shown;
    };
    static const ToolBarResource kToolBars[5];
    // The registry entry (section "Settings") of the window placement.
    static constexpr const char* kPlacementEntry = "CMainFrameV2";

    // The menu bar and the tool bar of a resource; null when absent.
    CSTKMenuBar* menuBar() const;
    CSTKToolBar* toolBar(unsigned id) const;

    // Restores the saved placement when there is one; otherwise the frame
    // covers the work area. Then shows the frame as the placement says.
    void ShowFrame();

    // Game Layout (33013): into play mode, or back to studio mode unless
    // locked; the item is ticked in play mode.
    void OnTogglePlayMode();
    void OnUpdateTogglePlayMode(win::CCmdUI* ui);
    // Lock (33023): play mode for the rest of the run.
    void OnLockPlayMode();

    // The documents' tabs above the MDI client.
    CSTKTabClientWnd& tabClient() { return tabs; }
    // The tabs go for print preview and come back after it.
    void OnSetPreviewMode(win::BOOL preview, win::CPrintPreviewState* state) override;

protected:
    int OnCreate(win::LPCREATESTRUCT cs);
    void OnDestroy();
    void PostNcDestroy() override;
    // The "Command" bar's command box and script statistics labels, made
    // as the bar loads (the toolkit's control-create message).
    win::LRESULT OnCreateControl(win::WPARAM, win::LPARAM lParam);

private:
    // The menu bar and the tool bars with their icons; false when one of
    // them cannot be made.
    bool createToolBars();
    void arrangeToolBars();

    bool playMode;
    bool playModeLocked = false;
    bool barsArranged = false;
    CSTKTabClientWnd tabs;

    DECLARE_MESSAGE_MAP()
};

}  // namespace VNT
