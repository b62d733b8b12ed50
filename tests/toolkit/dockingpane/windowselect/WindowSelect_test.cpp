// The window-select popup and its keyboard hook on the headless screen: an
// MDI frame with docking panes, documents as MDI children, keys and clicks
// played by the screen's script.
#include "platform/comctl/mdi/MdiClient.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/windowselect/DockingPaneWindowSelect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace win;
using namespace VNT;

// The docking manager is a member, so it is destroyed with the frame object. The frame supplies a
// window for a pane when the manager asks to show one, and it counts the Alt+minus menu commands
// that reach it instead of opening a menu, so a test can tell whether a key got past the hook.
class WindowSelectTestFrame : public CSTKMDIFrameWnd {
public:
    CSTKDockingPaneManager manager;
    int keyMenus = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The low four bits of a system command are used by Windows itself, so they are masked off
        // before the comparison. For SC_KEYMENU, lParam carries the character typed.
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == '-') {
            ++keyMenus;
            return 0;
        }
        if (message == STK_WM_DOCKINGPANE_NOTIFY) {
            if (wParam == STK_DPN_SHOWWINDOW) {
                auto* pane = reinterpret_cast<CSTKDockingPane*>(lParam);
                // A window is made only for a pane that has none. A pane shown a second time keeps
                // its first window.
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

// Builds the frame, panes and documents, and takes them down in a fixed order. The screen is
// declared before the frame pointer, so it exists before any window is created and outlives the
// destructor body, which destroys the windows.
struct WindowSelectHost {
    WindowSelectHost(int documents, int panes) {
        frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 600});
        frame->manager.InstallDockingPanes(frame);
        // IDs count from 101 and titles from 1: i = 0 gives ID 101 and "Pane1". Tests look the
        // first pane up by 101.
        for (int i = 0; i < panes; ++i)
            if (CSTKDockingPane* pane = frame->manager.CreatePane(101 + i, RECT{0, 0, 150, 100}, stkDockLeft))
                pane->SetTitle(("Pane" + std::to_string(i + 1)).c_str());
        // The child created last ends up active, so the Z order runs backwards through the vector:
        // with 4 documents it is children 3, 2, 1, 0.
        for (int i = 1; i <= documents; ++i) {
            auto* child = new CMDIChildWnd;  // deleted with its window
            child->Create(nullptr, ("Doc" + std::to_string(i)).c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                          CFrameWnd::rectDefault, frame);
            children.push_back(child);
        }
        // The frame is activated first, because activation can move the focus itself. The explicit
        // SetFocus then leaves it in the last document.
        SetActiveWindow(frame->GetSafeHwnd());
        if (!children.empty())
            SetFocus(children.back()->GetSafeHwnd());
        uitest::Screen::pump();
    }
    ~WindowSelectHost() {
        // The hook belongs to the thread and outlives this host, so the manager is taken out of it
        // first. Otherwise the next case would start with a site whose manager went away with the
        // frame.
        CSTKDockingPaneKeyboardHook::ThreadHook().Install(&frame->manager, 0, FALSE);
        frame->manager.DestroyAll();
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    // A copy would share the frame pointer and destroy the same window twice.
    WindowSelectHost(const WindowSelectHost&) = delete;
    WindowSelectHost& operator=(const WindowSelectHost&) = delete;

    HWND active() const { return reinterpret_cast<HWND>(SendMessage(frame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)); }

    uitest::Screen screen;
    WindowSelectTestFrame* frame = new WindowSelectTestFrame;  // deleted with its window
    std::vector<CMDIChildWnd*> children;
};

// Columns of 15, panes first; the width counts at least two columns.
TEST(WindowSelect, EntriesFillColumnsOfFifteenAfterThePanes) {
    struct Case {
        int documents, panes;
        std::vector<int> perColumn;
        int width;
        std::vector<std::string> headers;
    };
    // Two columns measure 354 and three 529, so a further column adds 175. Three documents fill
    // one column yet still get 354, the two-column minimum. With 16 documents and 1 pane, the pane
    // has a column to itself, then 15 documents, then the last one. Documents never continue in a
    // column of panes.
    const Case cases[] = {
        {16, 1, {1, 15, 1}, 529, {"Active Tool Windows", "Active Files"}},
        {3, 0, {3}, 354, {"Active Files"}},
        {16, 0, {15, 1}, 354, {"Active Files"}},
        {15, 2, {2, 15}, 354, {"Active Tool Windows", "Active Files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.documents) + " documents, " + std::to_string(c.panes) + " panes");
        WindowSelectHost host(c.documents, c.panes);
        auto* popup = new CSTKDockingPaneWindowSelect;
        // The popup is driven without the hook here, so the manager is set by hand. It has to be
        // there before Reposition, which works out the columns, size and selection checked below.
        popup->m_pManager = &host.frame->manager;
        popup->Reposition();
        std::vector<int> perColumn;
        // Both first and last belong to the column, hence the + 1: entries 0 to 14 make 15.
        for (int i = 0; i < popup->GetColumnCount(); ++i)
            perColumn.push_back(popup->GetColumn(i).last - popup->GetColumn(i).first + 1);
        EXPECT_EQ(perColumn, c.perColumn);
        EXPECT_EQ(popup->GetPopupSize().cx, c.width);
        std::vector<std::string> headers;
        for (const CString& header : popup->GetHeaders())
            headers.emplace_back(header.GetString());
        EXPECT_EQ(headers, c.headers);
        // The second document in Z order, the one active before.
        const auto* selected = popup->GetSelected();
        ASSERT_NE(selected, nullptr);
        // With 16 documents the active one is children[15], so the preselected one is
        // children[14]. The index needs at least two documents in each case.
        EXPECT_EQ(selected->hwnd, host.children[static_cast<size_t>(c.documents - 2)]->GetSafeHwnd());
        popup->InternalRelease();
    }
}

// Ctrl+Tab through the hook: the popup runs while Ctrl is held.
TEST(WindowSelect, CtrlTabActivatesThePreviousDocumentAndShiftTheLast) {
    struct Case {
        const char* name;
        bool shift;
        int tabs;
        int expected;  // index into the children
    };
    // With children[3] active, the Z order is 3, 2, 1, 0. One Tab picks 2 and two Tabs pick 1,
    // while Shift steps backwards from the active one and wraps to 0. The single pane of the host
    // does not take the selection.
    const Case cases[] = {
        {"Ctrl+Tab", false, 1, 2},
        {"Ctrl+Shift+Tab", true, 1, 0},
        {"Ctrl+Tab, Tab", false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSelectHost host(4, 1);
        CSTKDockingPaneKeyboardHook& hook = CSTKDockingPaneKeyboardHook::ThreadHook();
        hook.Install(&host.frame->manager, STK_DOCKINGPANE_KEY_CTRLTAB, TRUE);
        ASSERT_TRUE(hook.IsInstalled());
        ASSERT_EQ(host.active(), host.children[3]->GetSafeHwnd());
        // The script only queues input, and run() plays it. Ctrl goes down first and up last,
        // because releasing it ends the popup and activates the selection. Shift is therefore
        // released before it.
        host.screen.script().keyDown(VK_CONTROL);
        if (c.shift)
            host.screen.script().keyDown(VK_SHIFT);
        for (int i = 0; i < c.tabs; ++i)
            host.screen.script().key(VK_TAB);
        if (c.shift)
            host.screen.script().keyUp(VK_SHIFT);
        host.screen.script().keyUp(VK_CONTROL);
        host.screen.run();
        EXPECT_EQ(hook.GetActivePopup(), nullptr);
        EXPECT_EQ(host.active(), host.children[static_cast<size_t>(c.expected)]->GetSafeHwnd());
        // Taking out the only registered site must also remove the hook from the thread.
        hook.Install(&host.frame->manager, 0, FALSE);
        EXPECT_FALSE(hook.IsInstalled());
    }
}

TEST(WindowSelect, AClickOutsideCancelsAndGivesTheFocusBack) {
    WindowSelectHost host(3, 0);
    CSTKDockingPaneKeyboardHook::ThreadHook().Install(&host.frame->manager, STK_DOCKINGPANE_KEY_CTRLTAB, TRUE);
    const HWND focus = GetFocus();
    ASSERT_EQ(focus, host.children[2]->GetSafeHwnd());
    // The click comes while Ctrl is still held, so the later release finds no popup to confirm.
    // Had the selection been applied, children[1] would be active instead of children[2].
    host.screen.script().keyDown(VK_CONTROL).key(VK_TAB).moveTo(POINT{5, 5}).down().up().keyUp(VK_CONTROL);
    host.screen.run();
    EXPECT_EQ(host.active(), host.children[2]->GetSafeHwnd());
    EXPECT_EQ(GetFocus(), focus);
}

TEST(WindowSelect, KeysWithoutTheOptionPassOn) {
    WindowSelectHost host(3, 0);
    CSTKDockingPaneKeyboardHook& hook = CSTKDockingPaneKeyboardHook::ThreadHook();
    // The site is registered, but for another key. This shows that the options decide, not merely
    // the presence of a hook.
    hook.Install(&host.frame->manager, STK_DOCKINGPANE_KEY_ALTF7, TRUE);
    host.screen.script().keyDown(VK_CONTROL).key(VK_TAB).keyUp(VK_CONTROL);
    host.screen.run();
    EXPECT_EQ(host.active(), host.children[2]->GetSafeHwnd());
}

// Alt+minus opens the active pane's move menu through the site; on a
// closed pane it is swallowed without effect.
TEST(WindowSelect, AltMinusOnAClosedPaneIsSwallowedWithoutEffect) {
    struct Case {
        const char* name;
        DWORD options;
        bool close;
        BOOL swallowed;
        bool menu;
    };
    // Swallowing the key and showing the menu are checked separately, since the closed pane does
    // the first without the second.
    const Case cases[] = {
        {"open pane", STK_DOCKINGPANE_KEY_ALTMINUS, false, TRUE, true},
        {"closed pane", STK_DOCKINGPANE_KEY_ALTMINUS, true, TRUE, false},
        {"option off", STK_DOCKINGPANE_KEY_CTRLTAB, false, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSelectHost host(1, 1);
        CSTKDockingPaneManager& manager = host.frame->manager;
        CSTKDockingPane* pane = manager.FindPane(101);
        ASSERT_NE(pane, nullptr);
        // The pane is closed before it is made active, which leaves the manager with an active
        // pane that is not open.
        if (c.close)
            manager.ClosePane(pane);
        manager.SetActivePane(TRUE, pane);
        CSTKDockingPaneKeyboardHook& hook = CSTKDockingPaneKeyboardHook::ThreadHook();
        hook.Install(&manager, c.options, TRUE);
        uitest::Screen::pump();
        BOOL swallowed = FALSE;
        bool menuShown = false;
        // OnKeyDown is called directly from the script, while Alt is down, so that its return
        // value can be caught. The menu is sampled before Escape closes it. The lambdas write to
        // locals by reference, so run() must finish within this scope.
        host.screen.script()
            .keyDown(VK_MENU)
            .call([&] { swallowed = hook.OnKeyDown(0xBD); })
            .keyUp(VK_MENU)
            .call([&] { menuShown = popupMenuActive(); })
            .key(VK_ESCAPE);
        host.screen.run();
        EXPECT_EQ(swallowed, c.swallowed);
        // The run dispatched what the hook posted to the manager: the
        // pane's move menu, which Escape closed.
        EXPECT_EQ(menuShown, c.menu);
        EXPECT_EQ(host.frame->keyMenus, 0);
        // No pane stays active when the host's destructor destroys them.
        manager.SetActivePane(TRUE, nullptr);
    }
}

}  // namespace

// The manager's own option registers its site; its window going removes
// the site and, with it, the thread's hook.
TEST(WindowSelect, TheManagersOptionFollowsItsWindow) {
    // The reference is taken outside the block so that the hook can be checked again after the
    // host has gone.
    CSTKDockingPaneKeyboardHook& hook = CSTKDockingPaneKeyboardHook::ThreadHook();
    {
        WindowSelectHost host(3, 0);
        ASSERT_FALSE(hook.IsInstalled());
        // No call to Install is made here: setting the option on the manager is enough to register
        // its site.
        host.frame->manager.SetKeyboardNavigation(STK_DOCKINGPANE_KEY_CTRLTAB);
        EXPECT_TRUE(hook.IsInstalled());
        host.screen.script().keyDown(VK_CONTROL).key(VK_TAB).keyUp(VK_CONTROL);
        host.screen.run();
        EXPECT_EQ(host.active(), host.children[1]->GetSafeHwnd()) << "Ctrl+Tab went to the next document";
        // The manager's window goes (as it does with its frame).
        ASSERT_TRUE(IsWindow(host.frame->manager.GetSafeHwnd()));
        // Only the manager's window is destroyed while the frame stays, so the checks below see
        // the manager's own cleanup and not that of the host's destructor.
        DestroyWindow(host.frame->manager.GetSafeHwnd());
        EXPECT_FALSE(hook.IsInstalled());
        EXPECT_EQ(host.frame->manager.GetKeyboardNavigation(), 0u);
    }
    EXPECT_FALSE(hook.IsInstalled());
}

namespace {

TEST(DockingPaneKeyboardHook, AFocusInsideAFloatingPaneFindsItsSitesManager) {
    // The focus in a floating pane's window: its frame is a top-level tool
    // window, which leads to the manager of a registered, enabled site.
    struct Case {
        const char* name;
        bool registered;
        bool siteEnabled;
        bool found;
    };
    // The manager is found only when both conditions hold, and each of the other cases turns off
    // just one of them.
    const Case cases[] = {
        {"registered", true, true, true},
        {"not registered", false, true, false},
        {"site disabled", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSelectHost host(0, 1);
        CSTKDockingPaneManager& manager = host.frame->manager;
        CSTKDockingPane* pane = manager.FindPane(101);
        ASSERT_NE(pane, nullptr);
        // The focus needs a real window to sit in, so a pane that has not been given one yet gets
        // it here, before floating.
        if (!pane->IsValid())
            pane->Attach(CreateWindowEx(0, AfxRegisterWndClass(0), "Pane1", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                        host.frame->GetSafeHwnd(), nullptr, nullptr, nullptr));
        ASSERT_NE(manager.FloatPane(pane->GetContainer(), RECT{500, 300, 700, 450}), nullptr);
        uitest::Screen::pump();
        ASSERT_TRUE(pane->IsFloating());
        ASSERT_TRUE(IsWindow(pane->GetHwnd()));
        CSTKDockingPaneKeyboardHook& hook = CSTKDockingPaneKeyboardHook::ThreadHook();
        // The unregistered case makes the removing call, with no options, so the hook has no site
        // to find.
        hook.Install(&manager, c.registered ? STK_DOCKINGPANE_KEY_CTRLTAB : 0, c.registered ? TRUE : FALSE);
        SetFocus(pane->GetHwnd());
        ASSERT_EQ(GetFocus(), pane->GetHwnd());
        // The focus stays in the floating frame, a top-level window of its own, while the site is
        // disabled. It is enabled again before teardown.
        EnableWindow(host.frame->GetSafeHwnd(), c.siteEnabled ? TRUE : FALSE);
        EXPECT_EQ(hook.FindManager(), c.found ? &manager : nullptr);
        EnableWindow(host.frame->GetSafeHwnd(), TRUE);
    }
}

}  // namespace
