/*
 * Builds the main window in two stages and takes it down in two. OnCreate registers the toolkit's
 * classes and loads the menu and tool bars, while OnCreateControl supplies the controls that are
 * not plain buttons. ShowFrame then places the window and, the first time, lines up the tool bars,
 * which needs their real sizes. On the way out OnDestroy saves the placement while the window
 * still exists, and PostNcDestroy ends the message loop. The play-mode commands only change two
 * flags, read through PlayModeFrame.
 */
#include "app/studio/CMainFrame.h"

#include "app/studio/ViewVerbs.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/persist/FramePlacement.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

namespace VNT {

using win::UINT;

namespace {

// The "Standard" tool bar has the number 128 too; menus and tool bars are separate resource types,
// so the two do not clash.
constexpr UINT kMainMenu = 128;
// The command bars' theme of the studio (the neutral gradient look).
constexpr int kStudioBarTheme = 4;
// The script command box and the two script statistics of the "Command"
// bar: a combo box and two labels instead of buttons.
constexpr int kCommandBox = 32963;
constexpr int kScriptHeapLabel = 32987;
constexpr int kScriptThreadsLabel = 33014;

// Null without an application object; main sets m_hInstance before InitInstance, so the module is
// known by the time a frame is made there.
win::HINSTANCE applicationModule() {
    win::CWinApp* app = win::AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}

}  // namespace

// The top bars share one row in this order; "Command" (the script
// command box and the script statistics) waits hidden at the bottom until
// the user shows it.
const CMainFrame::ToolBarResource CMainFrame::kToolBars[5] = {{"Standard", 128, kTop, true},
                                                              {"Test", 137, kTop, true},
                                                              {"Mouse", 135, kTop, true},
                                                              {"Camera", 145, kTop, true},
                                                              {"Command", 150, kBottom, false}};

BEGIN_MESSAGE_MAP(CMainFrame, CSTKMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(kCommandGameLayout, OnTogglePlayMode)
    ON_UPDATE_COMMAND_UI(kCommandGameLayout, OnUpdateTogglePlayMode)
    ON_COMMAND(kCommandLockPlayMode, OnLockPlayMode)
    ON_MESSAGE(STKWM_CONTROLCREATE, OnCreateControl)
END_MESSAGE_MAP()

PlayModeFrame* mainPlayModeFrame() {
    win::CWinApp* app = win::AfxGetApp();
    // The cast gives null when there is no main window or when it is not a PlayModeFrame, so
    // callers have to check the result.
    return dynamic_cast<PlayModeFrame*>(app ? app->GetMainWnd() : nullptr);
}

int CMainFrame::OnCreate(win::LPCREATESTRUCT cs) {
    // The base class creates its part first; -1 from here or from the base makes the window's
    // creation fail.
    if (CSTKMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    registerToolkitCommon();
    registerToolkitCommandBars();
    // The toolkit's loaders look in the application's module first (the
    // menu the menu bar goes back to, the tool bars), then in its own.
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    // A resource module that was set earlier is kept.
    if (!resources.GetResourceModule())
        resources.SetResourceModule(applicationModule());
    CSTKPaintManager::SetTheme(kStudioBarTheme);
    m_pCommandBars = new CSTKCommandBars;
    m_pCommandBars->SetSite(this);
    m_pCommandBars->EnableDocking();
    // The menu bar and the tool bars are required, whereas the document tabs below are optional:
    // if they do not attach, the frame still opens.
    if (!createToolBars())
        return -1;
    if (tabs.Attach(this, win::FALSE)) {
        tabs.GetPaintManager()->m_bShowIcons = win::FALSE;
        tabs.EnableToolTips(1);
    }
    return 0;
}

// Stops at the first bar that cannot be made, and OnCreate turns the false into a failed creation.
// Loading the tool bars is also what brings the control-create messages to OnCreateControl.
bool CMainFrame::createToolBars() {
    auto* menu = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
    if (!menu)
        return false;
    menu->SetCommandBars(m_pCommandBars);
    menu->SetTitle("Menu Bar");
    m_pCommandBars->SetMenuBar(menu);
    if (!m_pCommandBars->DockCommandBar(menu, kTop) || !menu->LoadMenuBar(kMainMenu))
        return false;
    const win::HINSTANCE module = applicationModule();
    for (const ToolBarResource& resource : kToolBars) {
        // The resource number doubles as the bar's id, which is how toolBar() finds it again, for
        // example toolBar(137) for "Test".
        CSTKToolBar* bar = m_pCommandBars->AddToolBar(resource.title, static_cast<int>(resource.id));
        if (!bar || !bar->LoadToolBar(module, resource.id, win::TRUE))
            return false;
        // Only a bar meant for another side is docked here, which is "Command" at the bottom;
        // arrangeToolBars places the top ones later.
        if (resource.side != kTop && !m_pCommandBars->DockCommandBar(bar, resource.side))
            return false;
        if (!resource.shown)
            bar->SetVisible(win::FALSE);
    }
    RecalcLayout();
    return true;
}

// Answers 1 with pControl filled in for the three special ids, and 0 with the record untouched for
// everything else, including records whose command bar is not a tool bar.
win::LRESULT CMainFrame::OnCreateControl(win::WPARAM, win::LPARAM lParam) {
    auto* record = reinterpret_cast<STKCONTROLCREATE*>(lParam);
    if (!record || !dynamic_cast<CSTKToolBar*>(record->pCommandBar))
        return 0;
    switch (record->nId) {
    case kCommandBox: {
        auto* box = new CSTKControlComboBox;
        box->SetID(kCommandBox);
        box->SetCaption("Command >");
        box->SetStyle(1);
        box->SetFlags(stkFlagControlStretched);
        record->pControl = box;
        return 1;
    }
    case kScriptHeapLabel:
    case kScriptThreadsLabel: {
        auto* label = new CSTKControlLabel;
        label->SetID(record->nId);
        // The document's update handlers write the label's text.
        label->SetFlags(label->GetFlags() & ~static_cast<win::DWORD>(stkFlagManualUpdate));
        label->SetStyle(1);
        record->pControl = label;
        return 1;
    }
    default:
        return 0;
    }
}

void CMainFrame::arrangeToolBars() {
    // The tool bars share one row below the menu bar, each to the right of
    // the one before: laid out once the frame has its size.
    RecalcLayout();
    CSTKToolBar* previous = nullptr;
    for (const ToolBarResource& resource : kToolBars) {
        CSTKToolBar* bar = toolBar(resource.id);
        if (!bar || resource.side != kTop)
            continue;
        // The first top bar stays where it is and only serves as the anchor for the next one.
        if (previous) {
            win::RECT beside{}, own{};
            previous->GetWindowRect(&beside);
            bar->GetWindowRect(&own);
            // The target starts at the previous bar's right edge, keeps that bar's top and bottom
            // and takes this bar's own width. With the previous bar at 0 to 200 and this one 150
            // wide, it spans 200 to 350.
            beside.left = beside.right;
            beside.right = beside.left + (own.right - own.left);
            m_pCommandBars->DockCommandBar(bar, &beside, m_pCommandBars->GetDockBar(kTop));
            // Laid out again after each docking, because the next round measures this bar's
            // rectangle as the new anchor.
            RecalcLayout();
        }
        previous = bar;
    }
}

// Null until OnCreate has made the command bars, as with toolBar below.
CSTKMenuBar* CMainFrame::menuBar() const {
    return m_pCommandBars ? dynamic_cast<CSTKMenuBar*>(m_pCommandBars->GetMenuBar()) : nullptr;
}

CSTKToolBar* CMainFrame::toolBar(unsigned id) const {
    return m_pCommandBars ? dynamic_cast<CSTKToolBar*>(m_pCommandBars->GetToolBar(static_cast<int>(id))) : nullptr;
}

void CMainFrame::ShowFrame() {
    win::WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // Used when no placement can be restored; otherwise the restored value decides how the window
    // shows.
    placement.showCmd = win::SW_SHOW;
    if (!STKRestoreFramePlacement(placement, this, kPlacementEntry)) {
        // No placement yet: the frame takes the whole work area.
        win::RECT area{};
        if (win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &area, 0))
            MoveWindow(area);
    }
    ShowWindow(placement.showCmd);
    // Done on the first showing only, so a later call does not put moved bars back in the starting
    // row.
    if (!barsArranged) {
        barsArranged = true;
        arrangeToolBars();
    }
    // The bars take their room once the frame shows.
    RecalcLayout();
}

void CMainFrame::OnDestroy() {
    win::WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // Written under the same entry that ShowFrame restores from.
    STKSaveFramePlacement(placement, this, kPlacementEntry);
    tabs.Detach();
    Default();
}

void CMainFrame::OnSetPreviewMode(win::BOOL preview, win::CPrintPreviewState* state) {
    // The tabs hide before the base class enters preview and return only after it has left, so
    // they are never shown while it switches.
    if (preview)
        tabs.ShowWorkspace(win::FALSE);
    CSTKMDIFrameWnd::OnSetPreviewMode(preview, state);
    if (!preview)
        tabs.ShowWorkspace(win::TRUE);
}

void CMainFrame::OnTogglePlayMode() {
    if (!playMode)
        playMode = true;
    else if (!playModeLocked)
        playMode = false;
}

void CMainFrame::OnUpdateTogglePlayMode(win::CCmdUI* ui) {
    ui->SetCheck(playMode ? 1 : 0);
}

// Sets both flags, so locked always implies play mode; nothing clears the lock, and
// OnTogglePlayMode then has no effect.
void CMainFrame::OnLockPlayMode() {
    playModeLocked = true;
    playMode = true;
}

void CMainFrame::PostNcDestroy() {
    win::CWinApp* app = win::AfxGetApp();
    // Clearing the pointer keeps main from destroying this window again after the loop ends. The
    // base call comes last because an MFC frame may delete itself there, so no member can be used
    // after it.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        win::PostQuitMessage(0);
    }
    CSTKMDIFrameWnd::PostNcDestroy();
}

}  // namespace VNT
