/*
 * Drives a tabbed MDI frame with docking panes through a fixed series of user actions and records
 * one fact after each. Six documents are created, then one is hidden and shown, one is closed, the
 * theme is changed, the tabs are split into groups, and Ctrl+Tab is played through a keyboard
 * hook. The steps build on each other: the same frame, tab client and children are used
 * throughout, so moving a step changes what later facts report. Between steps the scene runs
 * pending messages and an idle pass by hand, because it does not enter the application's message
 * loop.
 */
#include "MdiTabsScene.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "resources/vntprobe_resources.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "toolkit/dockingpane/windowselect/DockingPaneWindowSelect.h"
#include "platform/window/Input.h"

#include <string>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr UINT kMdiTabsMenu = 7000;  // the demo module's menu

class MdiTabsSceneApp : public CWinApp {
public:
    MdiTabsSceneApp() : CWinApp("Vantor") {}
};

// A document window: its name on white; closing it only hides it.
class MdiTabsSceneChild : public CMDIChildWnd {
public:
    // Lets the scene tell that WM_CLOSE really arrived, since the window itself survives.
    int closes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Reports the background as erased without drawing; the paint branch fills the whole
        // client area anyway.
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(m_hWnd, &ps);
            // The qualified name reaches the free function that takes a window handle, not a
            // member of the window class with the same name.
            RECT rc{};
            ::win::GetClientRect(m_hWnd, &rc);
            const HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(dc, &rc, brush);
            DeleteObject(brush);
            char text[64] = {};
            ::win::GetWindowText(m_hWnd, text, sizeof(text));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0, 0, 0));
            rc.left += 6;
            rc.top += 4;
            DrawText(dc, text, -1, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        if (message == WM_CLOSE) {
            // Returning here keeps the message from the base class, which would destroy the
            // window. The child pointers held by the scene therefore stay usable after a close.
            ++closes;
            ShowWindow(SW_HIDE);
            return 0;
        }
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};

// The frame: docking panes around the tabbed client; a pane's content is a
// plain static window with its title.
class MdiTabsSceneFrame : public CSTKMDIFrameWnd {
public:
    // Both are members of a frame that is deleted with its window, so they must be detached and
    // emptied before DestroyWindow.
    CSTKDockingPaneManager manager;
    CSTKTabClientWnd tabs;

    void useTheme(int theme) {
        // The command bars are created on the first call only. The scene calls this with 2 and
        // later with 6, and the second call just switches the theme of the existing object.
        if (!m_pCommandBars) {
            m_pCommandBars = new CSTKCommandBars;
            m_pCommandBars->SetSite(this);
        }
        m_pCommandBars->SetTheme(theme);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STK_WM_DOCKINGPANE_NOTIFY) {
            if (wParam == STK_DPN_SHOWWINDOW) {
                auto* pane = reinterpret_cast<CSTKDockingPane*>(lParam);
                // A pane that already has a content window keeps it, so showing a pane again does
                // not create a second static window.
                if (!pane->IsValid())
                    pane->Attach(CreateWindowEx(0, "STATIC", pane->GetTitle(), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                                m_hWnd, nullptr, nullptr, nullptr));
                return 1;
            }
            return 0;
        }
        return CSTKMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

struct MdiTabsSceneResources {
    // This initializer runs before the constructor body, so it catches the module in use before
    // the probe's own is set. The destructor puts it back on every return path, and copying is
    // disabled so that this happens once.
    HINSTANCE before = CSTKResourceManager::Instance().GetResourceModule();
    MdiTabsSceneResources() { CSTKResourceManager::Instance().SetResourceModule(registerProbeResources()); }
    ~MdiTabsSceneResources() { CSTKResourceManager::Instance().SetResourceModule(before); }
    MdiTabsSceneResources(const MdiTabsSceneResources&) = delete;
    MdiTabsSceneResources& operator=(const MdiTabsSceneResources&) = delete;
};

// Lets everything posted run, then the idle pass the thread makes.
void mdiTabsSceneIdle(CSTKTabClientWnd& tabs) {
    // The first pump delivers what the last step posted, the idle message lets the tab client
    // update itself, and the second pump delivers whatever that update posted. While the client is
    // detached it has no window, and the idle message is skipped.
    uitest::Screen::pump();
    if (tabs.GetSafeHwnd())
        SendMessage(tabs.GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    uitest::Screen::pump();
}

// Lists captions group by group and by tab index within each group, so the result shows tab order
// and not the order in which the documents were created.
std::vector<std::string> mdiTabsSceneCaptions(const CSTKTabClientWnd& tabs) {
    std::vector<std::string> captions;
    for (int g = 0; g < tabs.GetWorkspaceCount(); ++g)
        for (int i = 0; i < tabs.GetWorkspace(g)->GetItemCount(); ++i)
            captions.emplace_back(tabs.GetWorkspace(g)->GetItem(i)->GetCaption().GetString());
    return captions;
}

// Each word brings its own leading space, so the result is appended straight to "tabs"; an empty
// list leaves just that word.
std::string mdiTabsSceneJoin(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += " " + word;
    return text;
}

}  // namespace

bool runMdiTabsScene(std::vector<std::string>* facts, PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{800, 600});
    // The toolkit's resource module and the application's instance are both set to the probe's
    // resources before LoadFrame asks for the menu.
    MdiTabsSceneResources resources;
    MdiTabsSceneApp app;
    app.m_hInstance = registerProbeResources();
    auto* frame = new MdiTabsSceneFrame;  // deleted with its window
    if (!frame->LoadFrame(kMdiTabsMenu, WS_OVERLAPPEDWINDOW)) {
        facts->push_back("error the frame was not created");
        return false;
    }
    app.m_pMainWnd = frame;
    frame->SetWindowText("Vantor");
    frame->MoveWindow(RECT{0, 0, 640, 480});
    frame->ShowWindow(SW_SHOW);
    frame->useTheme(2);
    CSTKTabClientWnd& tabs = frame->tabs;
    // The tabs are attached only if the panes were installed. On failure the panes are destroyed
    // first, because their manager is part of the frame that goes away with the window.
    if (!frame->manager.InstallDockingPanes(frame) || !tabs.Attach(frame)) {
        facts->push_back("error the docking panes or the tabs were not installed");
        frame->manager.DestroyAll();
        frame->DestroyWindow();
        return false;
    }
    if (CSTKDockingPane* explorer = frame->manager.CreatePane(101, RECT{0, 0, 160, 120}, stkDockLeft))
        explorer->SetTitle("Explorer");
    if (CSTKDockingPane* output = frame->manager.CreatePane(103, RECT{0, 0, 200, 100}, stkDockBottom))
        output->SetTitle("Output");

    std::vector<MdiTabsSceneChild*> children;
    for (int i = 1; i <= 6; ++i) {
        auto* child = new MdiTabsSceneChild;  // deleted with its window
        const std::string title = "Doc" + std::to_string(i);
        child->Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                      frame);
        // Document i is stored at index i - 1, so children[1] is Doc2 and children[5] is Doc6.
        children.push_back(child);
    }
    frame->RecalcLayout();
    mdiTabsSceneIdle(tabs);
    facts->push_back("tabs" + mdiTabsSceneJoin(mdiTabsSceneCaptions(tabs)));

    // Maximised, hidden, then shown again.
    frame->MDIMaximize(children[1]);
    mdiTabsSceneIdle(tabs);
    children[1]->ShowWindow(SW_HIDE);
    mdiTabsSceneIdle(tabs);
    // Looked up while the child is still hidden; once it is shown again its tab may be back.
    const bool removed = tabs.FindItem(children[1]->GetSafeHwnd()) == nullptr;
    children[1]->ShowWindow(SW_SHOW);
    mdiTabsSceneIdle(tabs);
    CSTKTabManagerItem* back = tabs.FindItem(children[1]->GetSafeHwnd());
    // With six tabs in one group, the returning tab must have index 5 and be selected. A missing
    // tab ends the test early and is reported as misplaced.
    const bool appended = back && back->GetIndex() == back->GetTabManager()->GetItemCount() - 1 && back->IsSelected();
    facts->push_back(std::string("hide-show Doc2 ") + (removed ? "removed" : "kept") + " " +
                     (appended ? "appended-selected" : "misplaced"));

    // Doc3's close button: the child only hides itself.
    std::string closeFact = "close Doc3";
    if (CSTKTabManagerItem* third = tabs.FindItem(children[2]->GetSafeHwnd())) {
        // The tab is selected before its group is asked for the button. If no button is found,
        // nothing is clicked, closes stays 0 and the fact reads "no-close".
        third->Select();
        auto* group = static_cast<CSTKTabClientWnd::CWorkspace*>(third->GetTabManager());
        if (CSTKTabManagerNavigateButton* close = group->FindNavigateButton(2))
            group->OnNavigateButtonClick(close);
        uitest::Screen::pump();
        // Exactly one WM_CLOSE is expected, so two would also read "no-close". The next part tells
        // whether hiding the child took its tab away too.
        closeFact += children[2]->closes == 1 ? " WM_CLOSE" : " no-close";
        closeFact += tabs.FindItem(children[2]->GetSafeHwnd()) ? " tab-kept" : " tab-removed";
    } else {
        closeFact += " no-tab";
    }
    facts->push_back(closeFact);

    frame->useTheme(6);
    // Refreshing comes before the margin is read, so the four numbers describe the new theme and
    // not the one set at the start.
    tabs.Refresh(TRUE);
    const RECT margin = tabs.GetPaintManager()->m_rcButtonMargin;
    facts->push_back("theme6-margin " + std::to_string(margin.left) + "," + std::to_string(margin.top) + "," +
                     std::to_string(margin.right) + "," + std::to_string(margin.bottom));
    // Tab groups: the client attached again with groups, Doc5 then Doc6
    // chosen by their tabs, and Doc6 moved into a new group at the right.
    frame->MDIRestore(children[1]);
    tabs.Detach();
    tabs.Attach(frame, TRUE);
    mdiTabsSceneIdle(tabs);
    // Doc6 is clicked last, which makes it the active document the group command acts on and
    // leaves Doc5 as the one active before it.
    for (MdiTabsSceneChild* chosen : {children[4], children[5]})
        if (CSTKTabManagerItem* item = tabs.FindItem(chosen->GetSafeHwnd()))
            static_cast<CSTKTabClientWnd::CWorkspace*>(item->GetTabManager())->OnItemClick(item);
    mdiTabsSceneIdle(tabs);
    // Sent, not posted, so the command has been handled before the idle pass and the group count.
    SendMessage(frame->m_hWnd, WM_COMMAND, STK_ID_TABGROUP_NEWVERTICAL, 0);
    mdiTabsSceneIdle(tabs);
    std::string groupsFact = "groups " + std::to_string(tabs.GetWorkspaceCount());
    if (tabs.GetWorkspaceCount() == 2) {
        const RECT& left = tabs.GetWorkspace(0)->GetControlRect();
        const RECT& right = tabs.GetWorkspace(1)->GetControlRect();
        // A difference of one pixel counts as equal, because an odd width cannot be halved: 401
        // pixels split into 200 and 201 give -1.
        const int difference = (left.right - left.left) - (right.right - right.left);
        groupsFact += difference >= -1 && difference <= 1 ? " equal" : " unequal";
    }
    facts->push_back(groupsFact);

    // Ctrl+Tab through the keyboard hook: the popup picks the document
    // active before, and releasing Ctrl activates it.
    CSTKDockingPaneKeyboardHook& hook = CSTKDockingPaneKeyboardHook::ThreadHook();
    hook.Install(&frame->manager, STK_DOCKINGPANE_KEY_CTRLTAB, TRUE);
    screen.script().keyDown(VK_CONTROL).key(VK_TAB).keyUp(VK_CONTROL);
    screen.run();
    // The hook serves the whole thread and was given this frame's manager, so it is switched off
    // as soon as the keys have been played, well before the manager is torn down.
    hook.Install(&frame->manager, 0, FALSE);
    CWnd* chosen = tabs.MDIGetActive();
    // Starts out empty, so if no document is active the fact falls back to "none".
    char title[64] = {};
    if (chosen)
        GetWindowText(chosen->GetSafeHwnd(), title, sizeof title);
    facts->push_back(std::string("ctrl-tab selected=") + (title[0] ? title : "none"));
    frame->RecalcLayout();
    mdiTabsSceneIdle(tabs);

    // Marks the frame, its border and all child windows for repainting, so the copied surface
    // shows the final state and not remains of earlier steps.
    RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    UpdateWindow(frame->m_hWnd);
    uitest::Screen::pump();
    const PixelBuffer* buffer = topLevelSurface(frame->m_hWnd);
    *pixels = buffer ? *buffer : PixelBuffer();
    // Teardown runs from the inside out: tabs, panes, then the window. Destroying the window
    // deletes the frame, and the tabs reference points into it, so neither may be used afterwards.
    tabs.Detach();
    frame->manager.DestroyAll();
    if (IsWindow(frame->m_hWnd))
        frame->DestroyWindow();
    return true;
}

}  // namespace VNT::Probe
