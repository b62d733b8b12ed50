// The studio's main frame: the toolkit's MDI frame with command bars,
// docking panes, a status bar and the documents' tabs.
//
// Studio mode shows the menu bar made from the menu resource 128, the tool
// bars of the studio's tool-bar resources with their icons ("Standard",
// "Test" with Run, Pause and Reset, "Mouse" with the editing tools and the
// fill palette, "Camera", and the hidden "Command" bar with the command box
// at the bottom), the docking panes (Explorer and Properties on the right
// by default), the status bar and the tabs. Play mode (Game Layout) removes
// all of them; leaving studio mode writes the layout file "IDESettings.xml"
// in the per-user folder, entering it reads the file back (a missing or
// damaged file gives the default arrangement). The frame opens at its saved
// placement (the registry value "CMainFrameV2") or else over the whole work
// area, and stores its placement when it goes. As the application's main
// window it ends the message loop when it goes.
#pragma once

#include "studio/frame/DroppedFiles.h"
#include "studio/frame/FullScreenMode.h"
#include "studio/frame/LoginRenewer.h"
#include "studio/frame/PlayModeFrame.h"
#include "gamewindow/FullScreenFrame.h"
#include "platform/window/WinTypes.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/status/StatusBar.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "core/BrickColor.h"
#include "editing/tools/FillToolColor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win {
class CCmdUI;
}

namespace VNT {

class CSTKCommandBar;
class CSTKMenuBar;
class CSTKPropExchange;
class CSTKToolBar;

class CMainFrame : public CSTKMDIFrameWnd,
                   public PlayModeFrame,
                   public FullScreenFrame,
                   public Listener<FillToolColor, FillColorChanged> {
public:
    // A frame made in play mode (a game window) never shows the studio's
    // bars and panes and leaves the layout file alone.
    explicit CMainFrame(bool playMode = false);
    ~CMainFrame() override;

    bool isPlayMode() const override { return playMode; }
    bool isPlayModeLocked() const override { return playModeLocked; }
    // Full screen (33012): the monitor in the display mode nearest the
    // settings' full-screen size, the frame without caption over it.
    bool isFullScreen() const override { return fullScreen.isOn(); }
    FullScreenMode& fullScreenMode() { return fullScreen; }
    // The web login's keep-alive while a base URL is set (null without).
    const LoginRenewer* loginRenewer() const { return renewer.get(); }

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
    // The layout file's name in the per-user folder.
    static constexpr const char* kLayoutFileName = "IDESettings.xml";
    // The message the frame posts itself to open the next dropped file.
    static constexpr win::UINT kOpenDroppedMessage = 0x0400 + 120;

    // The studio's panes: id (also the string of the title), the command
    // that shows it, its first size and the side it docks at (0 left,
    // 1 right, 2 top, 3 bottom).
    struct PaneEntry {
        int id;
        unsigned command;
        int width, height;
        int side;
    };
    static const PaneEntry kPanes[5];
    static constexpr int kExplorerPane = 194;
    static constexpr int kPropertiesPane = 193;
    static constexpr int kOutputPane = 192;

    // Pane windows come from a process-wide table keyed by pane id: the
    // factory makes the pane's window as a child of the parent (null: it
    // could not). A pane without a factory shows an empty window.
    using PaneWindowFactory = std::function<win::HWND(win::CWnd* parent)>;
    static void registerPaneWindow(int id, PaneWindowFactory factory);

    // The menu bar and the tool bar of a resource; null when absent.
    CSTKMenuBar* menuBar() const;
    CSTKToolBar* toolBar(unsigned id) const;
    CSTKStatusBar& statusBar() { return status; }
    CSTKDockingPaneManager& paneManager() { return panes; }
    // Empty when the per-user folder is unknown.
    const std::string& layoutPath() const { return layoutFile; }

    // The frame's window class has the program's icon.
    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    // The frame with its accelerator table handed to the command bars'
    // shortcuts.
    win::BOOL LoadFrame(win::UINT resource, win::DWORD style = win::WS_OVERLAPPEDWINDOW | win::FWS_ADDTOTITLE,
                        win::CWnd* parent = nullptr, win::CCreateContext* context = nullptr) override;

    // Restores the saved placement when there is one; otherwise the frame
    // covers the work area. Then shows the frame as the placement says.
    void ShowFrame();

    // The title: "Vantor", then " - " and the active document's title.
    void OnUpdateFrameTitle(win::BOOL addToTitle) override;

    // Shows the pane (made at its first show, docked as the pane table
    // says) and, when asked, gives it the focus.
    void ShowPane(int id, bool focus = true);

    // Play mode: the layout is saved, then bars, panes, tabs and status
    // bar go. Studio mode: they come back and the layout file is read.
    void EnterPlayMode();
    void EnterStudioMode(bool loadIcons);

    // Game Layout (33013): into play mode, or back to studio mode unless
    // locked; the item is ticked in play mode.
    void OnTogglePlayMode();
    void OnUpdateTogglePlayMode(win::CCmdUI* ui);
    // Lock (33023): play mode for the rest of the run, unless the switch
    // "OverrideLockViewGamelayout" is on.
    void OnLockPlayMode();

    // The documents' tabs above the MDI client.
    CSTKTabClientWnd& tabClient() { return tabs; }
    // Bars, tabs and panes step aside for print preview and come back
    // after it.
    void OnSetPreviewMode(win::BOOL preview, win::CPrintPreviewState* state) override;

    // The fill colour the palette shows (a brick colour number).
    BrickColor fillColor() const;
    // The fill colour changed: the fill button shows it.
    void onEvent(FillToolColor* source, const FillColorChanged& event) override;

    // Lines describing the command bars ("bar" lines, with "control" lines
    // when asked, each with its enabled state as the bar draws it), then
    // the menus open now (dock=menu), and the panes ("pane" lines),
    // rectangles on the screen.
    std::vector<std::string> describeBars(bool controls) const;
    std::vector<std::string> describePanes() const;

    // Customize (35001): the customise sheet over the command bars. The
    // sheet lives in its own folder; until it is linked in, this hook is
    // empty and the item stays disabled.
    static std::function<void(CMainFrame& frame)>& customizeHook();
    // Settings (32989): the settings dialog, which lives with the studio's
    // panes; until they are linked in, this hook is empty and the item
    // stays disabled.
    static std::function<void(CMainFrame& frame)>& settingsHook();
    // Object Browser (32990): a new object browser window, which lives with
    // the studio's panes; disabled until they set this hook.
    static std::function<void(CMainFrame& frame)>& objectBrowserHook();

protected:
    int OnCreate(win::LPCREATESTRUCT cs);
    // Activation, moving and sizing reach full screen after the frame's
    // own handling.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnToggleFullScreen() { fullScreen.toggle(); }
    void OnUpdateFullScreen(win::CCmdUI* ui);
    void OnSettings();
    void OnUpdateSettings(win::CCmdUI* ui);
    void OnObjectBrowser();
    void OnUpdateObjectBrowser(win::CCmdUI* ui);
    // F6 and Shift+F6 (the next and previous pane commands), and Tab and
    // Shift+Tab in the view: the keyboard moves along the view and the
    // panes (STKFocusNextPane), as Tab moves between the panes.
    void OnNextPane();
    void OnPreviousPane();
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    void OnClose();
    // Dropped places and models open as the desktop's files do, one at a
    // time from the message loop (DroppedFiles).
    void OnDropFiles(win::HDROP drop) override;
    win::LRESULT OnOpenDropped(win::WPARAM, win::LPARAM);
    void OnDestroy();
    void PostNcDestroy() override;
    // The "Command" bar's command box and script statistics labels and the
    // fill palette, made as the bars load (the toolkit's control-create
    // message).
    win::LRESULT OnCreateControl(win::WPARAM, win::LPARAM lParam);
    // "Camera Positioning" tears off as its own bar.
    win::LRESULT OnCreatePopupBar(win::WPARAM, win::LPARAM lParam);
    // A pane asks for its window.
    win::LRESULT OnDockingPaneNotify(win::WPARAM code, win::LPARAM lParam);
    win::LRESULT OnControlNotify(win::WPARAM id, win::LPARAM lParam);

private:
    // The menu bar and the tool bars with their icons; false when one of
    // them cannot be made.
    bool createToolBars(bool loadIcons);
    void arrangeToolBars();
    void saveLayout();
    // What a read of the layout file applied.
    enum class LayoutRead { Nothing, Bars, BarsAndPanes };
    LayoutRead loadLayout();
    // Opens the Output pane and says there what the last layout load left
    // out; nothing when it left nothing out.
    void sayWhatTheLayoutLeftOut();
    bool exchangeDockingLayout(CSTKPropExchange* section);
    void removePaneWindows();

    void onShowPane(unsigned command);
    void OnShowExplorer() { ShowPane(kExplorerPane); }
    void OnShowProperties();
    void OnShowOutput() { ShowPane(192); }
    void OnShowToolbox() { ShowPane(191); }
    void OnShowReport() { ShowPane(140); }
    // The start page in a document window; the help pages in a popup.
    void OnStartPage();
    void OnOnlineHelp();
    void OnUpdateEnabled(win::CCmdUI* ui);
    void OnUpdateShowPane(win::CCmdUI* ui);
    void OnUpdateEmptyPane(win::CCmdUI* ui);
    void OnUpdateTextureMemory(win::CCmdUI* ui);
    void OnUpdateVertexMemory(win::CCmdUI* ui);
    void OnUpdateFillColor(win::CCmdUI* ui);
    void OnCustomize();
    void OnUpdateCustomize(win::CCmdUI* ui);
    // A palette pick and the colour dialog's choice.
    void onFillColorSelected(win::COLORREF rgb);
    void onMoreColors();
    void setFillColor(BrickColor color);

    bool startInPlayMode;
    // Read by the game's run thread too (whether Escape resumes a game).
    std::atomic<bool> playMode{false};
    bool playModeLocked = false;
    FullScreenMode fullScreen{*this};
    std::unique_ptr<LoginRenewer> renewer;
    bool arrangePending = false;
    std::string layoutFile;
    CSTKStatusBar status;
    CSTKDockingPaneManager panes;
    CSTKTabClientWnd tabs;
    DroppedFiles dropped;
    // An open of the next dropped file is posted and not yet handled.
    bool droppedPosted = false;

    DECLARE_MESSAGE_MAP()
};

// The process-wide switch "OverrideLockViewGamelayout": when on, Lock
// (33023) does not enter play mode.
bool lockOverridden();

}  // namespace VNT
