/*
 * Builds small docking layouts in a host window and checks how a tab group behaves: when its strip
 * and caption buttons show, what presses and drags on them do, and what it answers to help, tip
 * and accessibility queries. Tests lay the host out first and then take their click points from
 * the rectangles of tabs and buttons. Input goes into the screen's script and its effects are
 * checked after run(); state in the middle of a press is sampled by call() steps. What the group
 * reports to the site collects in a vector, so a test can compare the exact actions and their
 * order. The last test covers the client container, which gets the space the panes leave.
 */
#include "DockFixture.h"

#include "platform/com/Bstr.h"
#include "platform/ole/DragDrop.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// The cast is unchecked, so the pane must sit in a tabbed container. Tests that close a pane take
// the group before they do so.
CSTKDockingPaneTabbedContainer* groupOf(CSTKDockingPane* pane) {
    return static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
}

// Works in whatever coordinates rc uses. Tab and button rectangles are relative to the group's
// window, so the result goes straight into a script move for that window; the accessibility test
// adds the window's origin to get screen points.
POINT centreOf(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// A host with panes A, B, C... in one group docked left, laid out.
struct GroupHost : DockHost {
    // Ids count from 1 and titles from 'A', so i = 2 makes pane 3, "C". Each later pane is first
    // docked left by itself and then attached to pane 1, which puts the tabs in creation order.
    // Single-letter titles keep describe() strings such as "[A,B,C]" short.
    explicit GroupHost(int panes) {
        for (int i = 0; i < panes; ++i) {
            const std::string title(1, static_cast<char>('A' + i));
            CSTKDockingPane* p = pane(i + 1, title.c_str(), stkDockLeft);
            if (i > 0)
                manager.AttachPane(p, first());
        }
        // One layout after the last attach gives the group and its tabs the rectangles the tests
        // read.
        layout();
    }
    CSTKDockingPane* first() { return manager.FindPane(1); }
    // Looks the container up afresh on each call, so it stays right after a pane has moved to
    // another container, as when it floats.
    CSTKDockingPaneTabbedContainer* group() { return groupOf(first()); }
    // Records the actions the site is told about (activation aside);
    // cancels those in `cancel`.
    void recordActions(std::vector<int> cancel = {}) {
        // The list is copied into the handler because the parameter is gone once this method
        // returns. The handler also holds a pointer to this host, so the host must stay where it
        // was built.
        site.notify = [this, cancel](WPARAM code, LPARAM value) -> LRESULT {
            if (code != STK_DPN_ACTION)
                return 0;
            // The value is a pointer to the action only under this code, so the code has to be
            // tested before the cast.
            auto* action = reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value);
            // The return comes before both the recording and the cancelling, so activation can't
            // be vetoed here even if a test lists it.
            if (action->action == stkPaneActionActivated || action->action == stkPaneActionDeactivated)
                return 0;
            // Recorded before the cancel list is looked at, so a vetoed action still appears in
            // the vector.
            actions.push_back(action->action);
            // The veto travels back in the struct; the handler's own result is 0 on each path.
            for (int c : cancel)
                if (c == action->action)
                    action->cancel = TRUE;
            return 0;
        };
    }
    // In order of arrival. Tests compare the whole vector, so an extra or repeated action fails
    // them too.
    std::vector<int> actions;
};

TEST(DockingTabGroup, TabStripShowsForSeveralPanesOrSingleTabs) {
    struct Case {
        int panes;
        BOOL drawSingleTab;
        BOOL tabs;
    };
    // The flag decides only for a lone pane: one pane with FALSE has no strip, one with TRUE has
    // it, and two or three panes show it even with FALSE.
    for (const Case c : {Case{1, FALSE, FALSE}, Case{1, TRUE, TRUE}, Case{2, FALSE, TRUE}, Case{3, FALSE, TRUE}}) {
        GroupHost host(c.panes);
        host.manager.GetPaintManager()->m_bDrawSingleTab = c.drawSingleTab;
        // The constructor has already laid the group out under the old flag, so it takes another
        // layout for the new one to count.
        host.layout();
        CSTKDockingPaneTabbedContainer* group = host.group();
        EXPECT_EQ(group->IsTabsVisible(), c.tabs) << c.panes << " " << c.drawSingleTab;
        EXPECT_EQ(group->GetItemCount(), c.panes);
        // The strip takes the bottom of the client area from the pane.
        RECT client{};
        win::GetClientRect(group->m_hWnd, &client);
        RECT inner = client;
        // Shrinks a copy of the client rectangle to what is left for the pane. Only the bottoms
        // are compared, because the strip is what takes space there.
        host.manager.GetPaintManager()->AdjustClientRect(group, inner, FALSE);
        EXPECT_EQ(client.bottom - inner.bottom > 0, c.tabs != FALSE) << c.panes;
    }
    // Never inside an auto-hide panel (the sliding window shows one pane).
    GroupHost host(2);
    CSTKDockingPaneTabbedContainer* group = host.group();
    CSTKDockingPaneBase* parent = group->m_pParentContainer;
    auto* panel = host.manager.OnCreatePane(stkDockingPaneTypeAutoHidePanel, host.manager.GetCurrentLayout());
    // Only the parent pointer is switched; nothing is really pinned. That is enough for
    // IsTabsVisible to answer FALSE for a group of two panes, which shows its tabs when docked.
    group->m_pParentContainer = panel;
    EXPECT_FALSE(group->IsTabsVisible());
    // The group still belongs to its real parent in the layout, so the pointer has to be back
    // before the host is torn down.
    group->m_pParentContainer = parent;
}

TEST(DockingTabGroup, AutoHideButtonFollowsWhereTheGroupIs) {
    GroupHost host(1);
    CSTKDockingPaneTabbedContainer* group = host.group();
    CSTKDockingPaneCaptionButton* pin = group->FindCaptionButton(STK_IDS_DOCKINGPANE_AUTOHIDE);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->m_dwState, static_cast<DWORD>(stkPinDocked));
    EXPECT_TRUE(pin->IsVisible());
    // The option acts on the button at once, with no layout in between.
    host.first()->SetOptions(stkPaneNoHideable);
    EXPECT_FALSE(pin->IsVisible());
    // Clears the option again, so that the hidden pin further down can only come from floating.
    host.first()->SetOptions(0);
    host.manager.FloatPane(host.first(), RECT{100, 100, 300, 300});
    host.layout();
    // Floating can put the pane into another container, so both the group and its button are
    // looked up again instead of using the earlier pointers.
    pin = host.group()->FindCaptionButton(STK_IDS_DOCKINGPANE_AUTOHIDE);
    EXPECT_EQ(pin->m_dwState, static_cast<DWORD>(stkPinFloating));
    EXPECT_FALSE(pin->IsVisible());
}

TEST(DockingTabGroup, PressedTabDraggedOverAnotherSwapsThem) {
    GroupHost host(3);
    CSTKDockingPaneTabbedContainer* group = host.group();
    ASSERT_TRUE(group->IsTabsVisible());
    // Both points are taken before the drag, as the rectangles belong to the items in their
    // starting order.
    const POINT a = centreOf(group->GetItem(0)->GetRect());
    const POINT c = centreOf(group->GetItem(2)->GetRect());
    // From [A,B,C] the press on A jumps straight to the middle of C. The two trade places and B
    // stays, giving [C,B,A]; moving A along the row would have given [B,C,A] instead.
    host.screen.script().move(group->m_hWnd, a).down().move(group->m_hWnd, c).up();
    host.screen.run();
    EXPECT_EQ(describe(group), "[C,B,A]");
    // The dragged pane is still the selected one and now sits at index 2.
    EXPECT_EQ(group->GetSelected(), host.first());
    EXPECT_EQ(group->GetItemPane(2), host.first());
    // The release ends the press, so no pane is left as the tracked one.
    EXPECT_EQ(group->GetTrackingPane(), nullptr);
}

TEST(DockingTabGroup, PullingATabOffTheStripAsksForTheDrag) {
    struct Case {
        bool cancel;         // the site cancels action 16
        bool stillTracking;  // the press goes on
        std::vector<int> actions;
    };
    // Not cancelled, the pane goes on in a docking drag (which asks to float
    // it); released where it left the strip, nothing moves.
    for (const Case& c : {Case{false, false, {stkPaneActionDragging, stkPaneActionDetaching, stkPaneActionFloating}},
                          Case{true, true, {stkPaneActionDragging, stkPaneActionDetaching}}}) {
        GroupHost host(2);
        CSTKDockingPaneTabbedContainer* group = host.group();
        // An empty list lets every action through; the other case vetoes only the detaching, which
        // comes second after the dragging.
        host.recordActions(c.cancel ? std::vector<int>{stkPaneActionDetaching} : std::vector<int>{});
        const RECT tab = group->GetItem(1)->GetRect();
        bool tracking = false;
        HWND capture = nullptr;
        // The pointer leaves the strip straight upwards, 30 pixels above the tab with the same x,
        // so it never crosses the other tab and no swap can happen.
        host.screen.script()
            .move(group->m_hWnd, centreOf(tab))
            .down()
            .move(group->m_hWnd, POINT{(tab.left + tab.right) / 2, tab.top - 30})
            .call([&] {
                // Sampled while the button is still down, since the release ends the press in both
                // cases and would hide the difference.
                tracking = group->GetTrackingPane() != nullptr;
                capture = GetCapture();
            })
            .up();
        host.screen.run();
        EXPECT_EQ(tracking, c.stillTracking);
        // After a veto the group keeps the mouse capture and goes on tracking. Without one the
        // docking drag takes over and the capture is no longer the group's.
        EXPECT_EQ(capture == group->m_hWnd, c.stillTracking);
        EXPECT_EQ(host.actions, c.actions);
        EXPECT_EQ(describe(group), "[A,B]");
    }
}

TEST(DockingTabGroup, RemovingTheSelectedPaneSelectsTheLast) {
    GroupHost host(3);
    CSTKDockingPaneTabbedContainer* group = host.group();
    group->SelectPane(host.first());
    // With A selected and closed, the selection goes to the last pane left, C, and not to B, which
    // takes A's place in the row.
    host.manager.ClosePane(host.first());
    EXPECT_EQ(describe(group), "[B,C]");
    EXPECT_EQ(group->GetSelected(), host.manager.FindPane(3));
    EXPECT_EQ(group->GetItemCount(), 2);
    EXPECT_EQ(group->GetSelectedItem(), group->GetItem(1));
    // Kept apart from the group so that IsWindow can still be asked about this handle when the
    // window is gone.
    const HWND window = group->m_hWnd;
    host.manager.ClosePane(host.manager.FindPane(2));
    EXPECT_TRUE(IsWindow(window));
    // Closing one of two panes leaves the window alone; closing the last one destroys it. The
    // group object is still queried afterwards and has no selected pane.
    host.manager.ClosePane(host.manager.FindPane(3));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(group->GetSelected(), nullptr);
}

TEST(DockingTabGroup, MaximizeNeedsTheOptionAndTwoGroups) {
    struct Case {
        bool option;
        int groups;
        bool shown;
    };
    // Each condition is dropped in turn: two groups without the option, then the option with a
    // single group. Either one alone keeps the button hidden.
    for (const Case c : {Case{true, 2, true}, Case{false, 2, false}, Case{true, 1, false}}) {
        DockHost host;
        host.manager.m_bShowMaximizeButton = c.option;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
        // Docked below A, the second pane forms a group of its own in the same column. With one
        // group b stays null, and the continue below keeps that case from reaching groupOf(b).
        CSTKDockingPane* b = c.groups > 1 ? host.pane(2, "B", stkDockBottom, a) : nullptr;
        host.layout();
        CSTKDockingPaneTabbedContainer* group = groupOf(a);
        // Both buttons can be found whether they show or not; maximizing only swaps which of the
        // two is visible.
        EXPECT_EQ(group->FindCaptionButton(STK_IDS_DOCKINGPANE_MAXIMIZE)->IsVisible() != FALSE, c.shown);
        EXPECT_FALSE(group->FindCaptionButton(STK_IDS_DOCKINGPANE_RESTORE)->IsVisible());
        if (!c.shown)
            continue;
        group->Maximize();
        EXPECT_TRUE(group->FindCaptionButton(STK_IDS_DOCKINGPANE_RESTORE)->IsVisible());
        EXPECT_FALSE(group->FindCaptionButton(STK_IDS_DOCKINGPANE_MAXIMIZE)->IsVisible());
        // The other group keeps only its caption along the column.
        CSTKDockingPaneTabbedContainer* other = groupOf(b);
        EXPECT_TRUE(other->IsMinimized());
        MINMAXINFO info{};
        other->GetMinMaxInfo(&info);
        CSTKDockingPanePaintManager* painter = host.manager.GetPaintManager();
        // A minimized group may be no taller than its caption with the margins: a height of 18
        // with margins of 2 and 2 would allow 22.
        EXPECT_EQ(info.ptMaxTrackSize.y,
                  painter->m_nCaptionHeight + painter->m_rcCaptionMargin.top + painter->m_rcCaptionMargin.bottom);
        // Restoring the maximized group also opens the minimized one; nothing is called on the
        // other group itself.
        group->Restore();
        EXPECT_FALSE(other->IsMinimized());
        EXPECT_TRUE(group->FindCaptionButton(STK_IDS_DOCKINGPANE_MAXIMIZE)->IsVisible());
    }
}

TEST(DockingTabGroup, CaptionButtonPressRunsOnlyWhenReleasedOverIt) {
    struct Case {
        const char* what;
        // Queues the steps that go between pressing the button and releasing it. It is given the
        // script, the group's window and the point of the press.
        std::function<void(uitest::Script&, HWND, POINT)> between;
        bool runs;
    };
    const Case cases[] = {
        {"released over it", [](uitest::Script&, HWND, POINT) {}, true},
        {"moved off",
         [](uitest::Script& s, HWND w, POINT) {
             // A point below the caption near the left edge, well away from the button.
             s.move(w, POINT{2, 60});
         },
         false},
        {"moved off and back",
         [](uitest::Script& s, HWND w, POINT at) {
             s.move(w, POINT{2, 60}).move(w, at);
         },
         true},
        {"escape", [](uitest::Script& s, HWND, POINT) { s.key(VK_ESCAPE); }, false},
        {"right click", [](uitest::Script& s, HWND, POINT) { s.down(1).up(1); }, false},
    };
    for (const Case& c : cases) {
        GroupHost host(1);
        // Closing is recorded and then vetoed, so a click that does run leaves the pane, the group
        // and the button alive for the checks below.
        host.recordActions({stkPaneActionClosing});
        CSTKDockingPaneTabbedContainer* group = host.group();
        // Lets a pending paint finish before the button's rectangle is read.
        UpdateWindow(group->m_hWnd);
        CSTKDockingPaneCaptionButton* close = group->FindCaptionButton(STK_IDS_DOCKINGPANE_CLOSE);
        const POINT at = centreOf(close->GetRect());
        uitest::Script& s = host.screen.script();
        s.move(group->m_hWnd, at).down();
        c.between(s, group->m_hWnd, at);
        // The left button comes up in each case, also after escape or a right click. By then the
        // press is over, so this release must run nothing.
        s.up();
        host.screen.run();
        EXPECT_EQ(host.actions.size(), c.runs ? 1u : 0u) << c.what;
        // Whatever ended the press, the button must not stay drawn as pressed and the capture must
        // be given up.
        EXPECT_FALSE(close->m_bPressed) << c.what;
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
    }
}

TEST(DockingTabGroup, DisabledPaneButtonsNeverTurnHot) {
    GroupHost host(1);
    CSTKDockingPaneTabbedContainer* group = host.group();
    UpdateWindow(group->m_hWnd);
    CSTKDockingPaneCaptionButton* close = group->FindCaptionButton(STK_IDS_DOCKINGPANE_CLOSE);
    const POINT at = centreOf(close->GetRect());
    // Leaves out stkPaneEnableActions: the pane's content stays enabled but its caption buttons
    // don't. The same point is tried again below with both flags, which shows that the flag and
    // not the position made the difference.
    host.first()->SetEnabled(stkPaneEnableClient);
    EXPECT_FALSE(close->CheckForMouseOver(at));
    EXPECT_FALSE(close->m_bSelected);
    // The hit test skips a disabled button altogether, so a press there finds no button.
    EXPECT_EQ(group->HitTestCaptionButton(at), nullptr);
    host.first()->SetEnabled(stkPaneEnableClient | stkPaneEnableActions);
    EXPECT_TRUE(close->CheckForMouseOver(at));
    EXPECT_TRUE(close->m_bSelected);
    EXPECT_EQ(group->HitTestCaptionButton(at), close);
}

TEST(DockingTabGroup, PaneClosedDuringAPressRunsNothing) {
    GroupHost host(1);
    host.recordActions();
    CSTKDockingPaneTabbedContainer* group = host.group();
    UpdateWindow(group->m_hWnd);
    // The handle is copied because the group can't be relied on after DestroyAll.
    const HWND window = group->m_hWnd;
    const POINT at = centreOf(group->FindCaptionButton(STK_IDS_DOCKINGPANE_CLOSE)->GetRect());
    // The layout is destroyed between press and release, so the release arrives for a window that
    // no longer exists. Nothing is vetoed here; a close that ran would show up in the actions.
    host.screen.script().move(window, at).down().call([&] { host.manager.DestroyAll(); }).up();
    host.screen.run();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(host.actions.empty());
}

TEST(DockingTabGroup, BadRequestsChangeNothing) {
    DockHost host;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    CSTKDockingPane* b = host.pane(2, "B", stkDockRight);
    host.layout();
    // A pane already in a group is not taken by another.
    groupOf(b)->AddPane(a);
    EXPECT_EQ(describeAll(host.manager), "H([A],client,[B])");
    // A caption command for a group whose pane is gone does nothing.
    CSTKDockingPaneTabbedContainer* group = groupOf(b);
    // Done before the recorder is installed, so what the close itself reports is not counted.
    host.manager.ClosePane(b);
    std::vector<int> actions;
    // Notes each notification code and not only pane actions, so a report of any kind makes the
    // test fail.
    host.site.notify = [&](WPARAM code, LPARAM) -> LRESULT {
        actions.push_back(static_cast<int>(code));
        return 0;
    };
    group->OnCaptionButtonClick(group->FindCaptionButton(STK_IDS_DOCKINGPANE_CLOSE));
    group->OnCaptionButtonClick(group->FindCaptionButton(STK_IDS_DOCKINGPANE_AUTOHIDE));
    EXPECT_TRUE(actions.empty());
}

TEST(DockingTabGroup, DragOverSelectsTheTabUnderThePointer) {
    for (const BOOL select : {TRUE, FALSE}) {
        GroupHost host(2);
        CSTKDockingPaneTabbedContainer* group = host.group();
        // Starting from A gives the drag over B's tab something to change.
        group->SelectPane(host.first());
        group->GetPaintManager()->m_bSelectOnDragOver = select;
        // The answer is "no drop" with or without the selection: hovering only brings a pane to
        // the front, the strip takes no data itself.
        EXPECT_EQ(group->OnDragOver(centreOf(group->GetItem(1)->GetRect())), static_cast<DWORD>(DROPEFFECT_NONE));
        EXPECT_EQ(group->GetSelected() == host.manager.FindPane(2), select != FALSE);
        group->GetPaintManager()->m_bSelectOnDragOver = TRUE;
    }
}

TEST(DockingTabGroup, CanAttachOnTheCaptionAndTabBands) {
    GroupHost host(2);
    CSTKDockingPaneTabbedContainer* group = host.group();
    RECT window{};
    GetWindowRect(group->m_hWnd, &window);
    const int caption = host.manager.GetPaintManager()->m_nCaptionHeight + 3;
    const int tabs = host.manager.GetPaintManager()->m_nTabsHeight;
    struct Case {
        // For a window whose bottom is at 400, -2 means y = 398, inside the tab band. One pixel
        // above the caption limit still attaches, and -tabs - 2 lies just over the tabs, where it
        // no longer does.
        int y;  // from the window's top, negative from its bottom
        bool attach;
    };
    for (const Case c :
         {Case{1, true}, Case{caption - 1, true}, Case{caption + 5, false}, Case{-2, true}, Case{-tabs - 2, false}}) {
        // A fresh copy for each case, so that no call can alter the rectangle the next one starts
        // from.
        RECT rc = window;
        const POINT pt{(window.left + window.right) / 2, c.y >= 0 ? window.top + c.y : window.bottom + c.y};
        EXPECT_EQ(group->CanAttach(rc, pt) != FALSE, c.attach) << c.y;
    }
}

TEST(DockingTabGroup, HelpHitTestNamesThePaneUnderThePoint) {
    GroupHost host(2);
    CSTKDockingPaneTabbedContainer* group = host.group();
    group->SelectPane(host.first());
    // Only A gets a help id, so the two cases cover both answers: B's tab gives the base 0x20000
    // plus its pane id 2, and a point in the caption gives the base plus A's 500.
    host.first()->SetHelpID(500);
    const POINT tab = centreOf(group->GetItem(1)->GetRect());
    const UINT helpHitTest = 0x036D;
    struct Case {
        POINT at;
        LRESULT expect;
    };
    // A tab names its pane (by id without a help id); elsewhere the
    // selected pane.
    for (const Case c : {Case{tab, 0x20000 + 2}, Case{POINT{5, 5}, 0x20000 + 500}}) {
        EXPECT_EQ(SendMessage(group->m_hWnd, helpHitTest, 0, MAKELPARAM(c.at.x, c.at.y)), c.expect) << c.at.x;
    }
}

TEST(DockingTabGroup, CaptionButtonsAndTabsGiveTips) {
    GroupHost host(2);
    CSTKDockingPaneTabbedContainer* group = host.group();
    // The menu button shows only with this option, so the group is laid out and painted again
    // before its rectangle is read.
    host.first()->SetOptions(stkPaneHasMenuButton);
    group->SelectPane(host.first());
    UpdateWindow(group->m_hWnd);
    host.layout();
    RedrawWindow(group->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    struct Case {
        POINT at;
        INT_PTR id;
        const char* text;
    };
    auto buttonAt = [&](UINT id) { return centreOf(group->FindCaptionButton(id)->GetRect()); };
    const RECT tab = group->GetItem(1)->GetRect();
    // The -2 marks the tab's row, where the exact id is left open and anything but -1 will do. The
    // last point is on neither a button nor a tab and must give -1.
    for (const Case c : {Case{buttonAt(STK_IDS_DOCKINGPANE_CLOSE), STK_IDS_DOCKINGPANE_CLOSE, "Close"},
                         Case{buttonAt(STK_IDS_DOCKINGPANE_AUTOHIDE), STK_IDS_DOCKINGPANE_AUTOHIDE, "Auto Hide"},
                         Case{buttonAt(STK_IDS_DOCKINGPANE_MENU), STK_IDS_DOCKINGPANE_MENU, "Menu"},
                         Case{centreOf(tab), -2, "B"}, Case{POINT{60, 80}, -1, nullptr}}) {
        // Zeroed, so that after a miss the text is still null and the free below does nothing.
        STKToolInfo info{};
        info.cbSize = STK_TOOLINFO_SIZE;
        const INT_PTR id = group->OnToolHitTest(CPoint(c.at.x, c.at.y), &info);
        if (c.id == -2)
            EXPECT_NE(id, -1);  // the tab's own tool id
        else
            EXPECT_EQ(id, c.id) << c.at.x << "," << c.at.y;
        if (c.text) {
            ASSERT_NE(info.lpszText, nullptr);
            EXPECT_STREQ(info.lpszText, c.text);
        }
        std::free(info.lpszText);  // the tip's text is the caller's
    }
}

TEST(DockingTabGroup, AccessibilityAnswersNameTheTabs) {
    GroupHost host(2);
    CSTKDockingPaneTabbedContainer* group = host.group();
    group->SelectPane(host.first());
    host.layout();
    // Accessibility calls take the child as a VARIANT; this packs a child number into one as a
    // VT_I4.
    auto id = [](long n) {
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = n;
        return v;
    };
    long count = 0;
    ASSERT_EQ(group->get_accChildCount(&count), S_OK);
    // Child 1 is the window of the selected pane and the tabs follow from 2, so two tabs make
    // three children. Item i is child i + 2.
    EXPECT_EQ(count, 3);
    VARIANT role{};
    ASSERT_EQ(group->get_accRole(id(CHILDID_SELF), &role), S_OK);
    EXPECT_EQ(role.lVal, 60);
    struct NameCase {
        long child;
        const char* name;
    };
    // The group is named for the pane it shows.
    for (const NameCase c : {NameCase{0, "A"}, NameCase{1, "A"}, NameCase{2, "A"}, NameCase{3, "B"}}) {
        BSTR name = nullptr;
        ASSERT_EQ(group->get_accName(id(c.child), &name), S_OK) << c.child;
        EXPECT_EQ(Utf8FromBstr(name), c.name) << c.child;
        // Each name is a string the caller owns and has to free.
        SysFreeString(name);
    }
    BSTR none = nullptr;
    // One past the last child. It is refused with an error instead of an empty name.
    EXPECT_EQ(group->get_accName(id(4), &none), E_INVALIDARG);
    // Hit tests in screen coordinates: the caption is the group, a tab its
    // child, the client area the selected pane's window, outside nothing.
    RECT window{};
    GetWindowRect(group->m_hWnd, &window);
    const RECT tab = group->GetItem(1)->GetRect();
    struct HitCase {
        POINT at;
        HRESULT result;
        long child;
    };
    for (const HitCase c : {HitCase{POINT{window.left + 5, window.top + 3}, S_OK, CHILDID_SELF},
                            HitCase{POINT{window.left + centreOf(tab).x, window.top + centreOf(tab).y}, S_OK, 3},
                            HitCase{POINT{window.left + 20, window.top + 60}, S_OK, 1},
                            HitCase{POINT{window.right + 5, window.top + 5}, S_FALSE, -1}}) {
        // Starts as VT_EMPTY, which is what a miss must leave in place. The child number is read
        // only after S_OK.
        VARIANT hit{};
        EXPECT_EQ(group->accHitTest(c.at.x, c.at.y, &hit), c.result) << c.at.x << "," << c.at.y;
        if (c.result == S_OK)
            EXPECT_EQ(hit.lVal, c.child) << c.at.x << "," << c.at.y;
        else
            EXPECT_EQ(hit.vt, VT_EMPTY);
    }
    // A tab's place is its rectangle on the screen.
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(group->accLocation(&left, &top, &width, &height, id(3)), S_OK);
    // The tab's rectangle is relative to the window, so the window's left edge is added to compare
    // it with the screen position.
    EXPECT_EQ(left, window.left + tab.left);
    EXPECT_EQ(width, tab.right - tab.left);
}

TEST(DockingClientContainer, TakesWhatThePanesLeaveUnlessHidden) {
    struct Case {
        BOOL hideClient;
        bool hidden;
        LONG minTrack;
        bool paneFillsTheSite;
    };
    for (const Case c : {Case{FALSE, false, 60, false}, Case{TRUE, true, 0, true}}) {
        DockHost host;
        // Set before the pane is laid out, since the layout decides whether the client gets any
        // room.
        host.manager.m_bHideClient = c.hideClient;
        CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
        host.layout();
        CSTKDockingPaneBase* client = host.manager.GetClientPane();
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->GetType(), stkDockingPaneTypeClientContainer);
        EXPECT_EQ(client->IsHidden() != FALSE, c.hidden);
        MINMAXINFO info{};
        client->GetMinMaxInfo(&info);
        // A visible client holds on to at least 60 pixels each way; a hidden one has a minimum of
        // 0, so the panes can take all of the site.
        EXPECT_EQ(info.ptMinTrackSize.x, c.minTrack);
        EXPECT_EQ(info.ptMinTrackSize.y, c.minTrack);
        EXPECT_EQ(info.ptMaxTrackSize.x, 32000);
        RECT site{};
        host.site.GetClientRect(&site);
        RECT group{};
        GetWindowRect(groupOf(pane)->m_hWnd, &group);
        // A docked-left pane is as wide as the whole site only if the client beside it takes
        // nothing.
        const bool fills = group.right - group.left == site.right - site.left;
        EXPECT_EQ(fills, c.paneFillsTheSite) << c.hideClient;
        if (!c.hidden) {
            // The client's rectangle starts where the group and its
            // splitter end and runs to the site's right edge.
            const RECT& rc = client->m_rcWindow;
            EXPECT_GE(rc.left, group.right - group.left) << c.hideClient;
            EXPECT_EQ(rc.right, site.right);
        }
    }
}
}  // namespace
