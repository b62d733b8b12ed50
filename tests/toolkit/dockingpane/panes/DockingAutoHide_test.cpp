/*
 * Tests how a pane group hidden at the left edge slides out of its tab strip and back in. Each
 * test builds a HiddenGroup, which docks, joins and hides two panes, then drives the panel through
 * scripted pointer moves, direct messages or manager calls. Animation and collapse run on the
 * screen's scripted clock, so a test moves time forward by exact milliseconds and then reads the
 * window's step, size or recorded actions. The site's notify hook supplies the panes' views, logs
 * the actions in order, and can cancel one or destroy the whole layout from inside it.
 */
#include "DockFixture.h"

#include "platform/ole/DragDrop.h"
#include "platform/window/Input.h"
#include "toolkit/dockingpane/panes/DockingPaneAutoHidePanel.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// A frame whose Explorer and Properties share a group auto-hidden at the
// left; the site records every action and may cancel one.
struct HiddenGroup {
    HiddenGroup() {
        // The hook is installed before the panes are created, so it also sees the notifications of
        // the set-up below.
        host.site.notify = [this](WPARAM code, LPARAM value) -> LRESULT {
            if (code == STK_DPN_SHOWWINDOW) {
                auto* pane = reinterpret_cast<CSTKDockingPane*>(value);
                // A view is created only for a pane that has none yet, so showing the pane again
                // keeps its first window.
                if (!pane->IsValid())
                    pane->Attach(CreateWindowEx(0, "DockTestSite", "view", WS_CHILD, 0, 0, 10, 10, host.site.m_hWnd,
                                                nullptr, nullptr, nullptr));
            }
            if (code == STK_DPN_ACTION) {
                auto* action = reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value);
                actions.push_back(action->action);
                if (action->action == destroyOn) {
                    // Reset before DestroyAll, so an action raised during the destruction cannot
                    // start it a second time. Tests also read the -1 as proof that the action
                    // came.
                    destroyOn = -1;
                    host.manager.DestroyAll();
                }
                // Cancels once only: after the first match the field is back at -1 and later
                // actions of the same kind go through.
                if (action->action == cancel) {
                    action->cancel = TRUE;
                    cancel = -1;
                }
            }
            return 0;
        };
        explorer = host.pane(1, "Explorer", stkDockLeft);
        properties = host.pane(2, "Properties", stkDockRight);
        // Both panes now share Explorer's group at the left, so hiding Explorer takes Properties
        // along and the strip has to be looked up under stkDockLeft.
        host.manager.AttachPane(properties, explorer->GetContainer());
        static_cast<CSTKDockingPaneTabbedContainer*>(explorer->GetContainer())->SelectPane(explorer);
        host.manager.HidePane(explorer);
        host.layout();
        panel = host.manager.GetCurrentLayout()->m_wndPanels[stkDockLeft];
        // The pointer rests far from the frame unless a test moves it.
        host.screen.script().moveTo(POINT{1200, 1000});
        host.screen.run();
        SetActiveWindow(host.site.m_hWnd);
    }
    // Returns a point in the panel's own coordinates. A pane without a tab records a test failure,
    // but the test goes on with a point outside the panel.
    POINT tabCenter(CSTKDockingPane* pane) const {
        for (const auto& strip : panel->GetTabManagers())
            for (int i = 0; i < strip->GetItemCount(); ++i)
                if (strip->GetItemPane(i) == pane) {
                    const RECT& rc = strip->GetItem(i)->GetRect();
                    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
                }
        ADD_FAILURE() << "no tab";
        return POINT{-5, -5};
    }
    // Sends the hover message itself, so no time passes on the clock. The point is packed with y
    // in the high word and x in the low word; the mask keeps a negative x from spilling into y.
    void hover(CSTKDockingPane* pane) {
        const POINT pt = tabCenter(pane);
        SendMessage(panel->m_hWnd, WM_MOUSEHOVER, 0, static_cast<LPARAM>((pt.y << 16) | (pt.x & 0xFFFF)));
    }
    void advance(DWORD ms) {
        host.screen.script().advance(ms);
        host.screen.run();
    }
    // Null while nothing is slid out. The value must be fetched again after time has passed, since
    // the window can be replaced or go away.
    CSTKDockingPaneAutoHideWnd* slid() const { return panel ? panel->GetActiveWindow() : nullptr; }

    DockHost host;
    CSTKDockingPane* explorer = nullptr;
    CSTKDockingPane* properties = nullptr;
    CSTKDockingPaneAutoHidePanel* panel = nullptr;
    std::vector<int> actions;
    // For both fields -1 means that no action is singled out.
    int cancel = -1;
    int destroyOn = -1;
};

TEST(DockingAutoHide, HiddenGroupTakesAStripAtItsSide) {
    HiddenGroup h;
    ASSERT_NE(h.panel, nullptr);
    ASSERT_NE(h.panel->m_hWnd, nullptr);
    // The panel is a container but not a splitter, so describe gives it the outer brackets; the
    // inner pair is the group.
    EXPECT_EQ(describe(h.panel), "[[Explorer,Properties]]");
    EXPECT_TRUE(h.explorer->IsAutoHidden());
    ASSERT_EQ(h.panel->GetTabManagers().size(), 1u);
    EXPECT_EQ(h.panel->GetTabManagers()[0]->GetItemCount(), 2);
    const int thickness = h.panel->GetPanelHeight();
    EXPECT_GT(thickness, 0);
    RECT strip{};
    GetWindowRect(h.panel->m_hWnd, &strip);
    EXPECT_EQ(strip.right - strip.left, thickness);
    // The strip runs the full height of the default 600 by 400 site.
    EXPECT_EQ(strip.bottom - strip.top, 400);
    // The client starts after the strip.
    EXPECT_EQ(h.host.manager.GetClientPane()->GetPaneWindowRect().left, thickness);

    // With a top panel shown, the left panel's tabs start below it.
    h.host.manager.HidePane(h.host.pane(3, "Output", stkDockTop));
    h.host.layout();
    CSTKDockingPaneAutoHidePanel* top = h.host.manager.GetCurrentLayout()->m_wndPanels[stkDockTop];
    ASSERT_NE(top, nullptr);
    ASSERT_FALSE(h.panel->GetTabManagers().empty());
    EXPECT_EQ(h.panel->GetTabManagers()[0]->GetControlRect().top, top->GetPanelHeight());
}

TEST(DockingAutoHide, HoverSlidesOutTheTabsPaneButNotTheShownOne) {
    HiddenGroup h;
    // The pointer resting on a tab asks for the hover.
    h.host.screen.script().move(h.panel->m_hWnd, h.tabCenter(h.explorer));
    // One second is enough for the resting pointer to be reported as a hover and for the window to
    // come out.
    h.advance(1000);
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_EQ(h.slid()->GetGroup()->GetSelected(), h.explorer);
    h.host.screen.script().moveTo(POINT{1200, 1000});
    h.advance(2000);
    ASSERT_EQ(h.slid(), nullptr);
    // The real hover and collapse above left entries in the log; the checks below compare it
    // exactly.
    h.actions.clear();

    h.hover(h.explorer);
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_EQ(h.slid()->GetGroup()->GetSelected(), h.explorer);
    // No time has passed since the hover, so the end of the expansion has not been reported yet.
    EXPECT_EQ(h.actions, (std::vector<int>{stkPaneActionExpanding}));
    CSTKDockingPaneAutoHideWnd* first = h.slid();

    h.actions.clear();
    h.hover(h.explorer);
    EXPECT_EQ(h.slid(), first);
    EXPECT_TRUE(h.actions.empty());

    h.hover(h.properties);
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_NE(h.slid(), first);
    EXPECT_EQ(h.slid()->GetGroup()->GetSelected(), h.properties);
    // Moving to another tab of the same group does not animate the old window away: both collapse
    // actions arrive before the new window expands, without the clock moving.
    EXPECT_EQ(h.actions, (std::vector<int>{stkPaneActionCollapsing, stkPaneActionCollapsed, stkPaneActionExpanding}));
}

TEST(DockingAutoHide, SlidesOutInEightStepsAndCollapsesSixHundredMillisecondsAfterThePointerLeft) {
    HiddenGroup h;
    h.hover(h.explorer);
    ASSERT_NE(h.slid(), nullptr);
    const RECT full = h.slid()->GetFullRect();
    const int width = full.right - full.left;
    RECT rc{};
    GetWindowRect(h.slid()->m_hWnd, &rc);
    // At step n the window shows (n + 1) / 8 of its full width, so it starts at step 0 with one
    // eighth.
    EXPECT_EQ(rc.right - rc.left, width / 8);
    // Three ticks of 16 ms lead to step 3, which is 4 / 8 of the width.
    h.advance(3 * 16);
    GetWindowRect(h.slid()->m_hWnd, &rc);
    EXPECT_EQ(rc.right - rc.left, width * 4 / 8);
    // Brings the total to 599 ms since the hover: fully out at step 7, and one millisecond short
    // of collapsing.
    h.advance(599 - 3 * 16);
    EXPECT_EQ(h.slid()->GetStep(), 7);
    EXPECT_EQ(h.actions, (std::vector<int>{stkPaneActionExpanding, stkPaneActionExpanded}));
    h.advance(1);
    EXPECT_EQ(h.actions.back(), stkPaneActionCollapsing);
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_TRUE(h.slid()->IsCollapsing());

    // Back over the window (its edge) before it is gone: it expands from
    // where it is.
    h.advance(3 * 16);
    const int step = h.slid()->GetStep();
    // Three ticks back from step 7.
    EXPECT_EQ(step, 4);
    GetWindowRect(h.slid()->m_hWnd, &rc);
    h.host.screen.script().moveTo(POINT{rc.right - 2, rc.top + 50});
    h.host.screen.run();
    EXPECT_FALSE(h.slid()->IsCollapsing());
    h.advance(16);
    EXPECT_EQ(h.slid()->GetStep(), step + 1);

    // Away again: six checks later it collapses all the way and goes.
    h.host.screen.script().moveTo(POINT{1200, 1000});
    // 600 ms until the collapse starts, 128 ms for eight steps, and 50 ms to spare.
    h.advance(600 + 8 * 16 + 50);
    EXPECT_EQ(h.slid(), nullptr);
    EXPECT_EQ(h.actions.back(), stkPaneActionCollapsed);
    // The group is handed back to the panel once the sliding window is gone.
    EXPECT_EQ(h.explorer->GetContainer()->GetContainer(), h.panel);
}

TEST(DockingAutoHide, SiteCancellingTheCollapseKeepsTheWindowAndCountsAgain) {
    HiddenGroup h;
    h.hover(h.explorer);
    // Set after the hover and before the clock moves, so it meets the first attempt to collapse at
    // 600 ms.
    h.cancel = stkPaneActionCollapsing;
    h.advance(600);
    EXPECT_EQ(h.actions.back(), stkPaneActionCollapsing);
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_FALSE(h.slid()->IsCollapsing());
    const size_t seen = h.actions.size();
    // A refused collapse starts the count from zero: nothing for another 599 ms, then a new
    // attempt, which goes through because the cancel was used up.
    h.advance(599);
    EXPECT_EQ(h.actions.size(), seen);
    h.advance(1);
    EXPECT_EQ(h.actions.back(), stkPaneActionCollapsing);
    EXPECT_TRUE(h.slid()->IsCollapsing());
}

TEST(DockingAutoHide, FrameResizeCollapsesAtOnce) {
    HiddenGroup h;
    h.hover(h.explorer);
    ASSERT_NE(h.slid(), nullptr);
    SetWindowPos(h.host.site.m_hWnd, nullptr, 0, 0, 700, 450, SWP_NOZORDER | SWP_NOACTIVATE);
    // Only messages are pumped and the clock is not advanced, so the window cannot have gone by
    // animation.
    h.host.layout();
    EXPECT_EQ(h.slid(), nullptr);
    EXPECT_EQ(h.actions.back(), stkPaneActionCollapsed);
}

TEST(DockingAutoHide, WindowWithoutRoomToResizeShowsTheArrow) {
    struct Case {
        LONG minWidth;
        HCURSOR cursor;
    };
    // The site is 600 pixels wide, so a minimum width of 5000 leaves the edge nowhere to go, while
    // 0 leaves it free.
    const Case cases[] = {
        {0, LoadCursor(nullptr, IDC_SIZEWE)},
        {5000, LoadCursor(nullptr, IDC_ARROW)},
    };
    for (const Case& c : cases) {
        HiddenGroup h;
        // The minimum has to be set before the hover, so that it applies when the window slides
        // out.
        h.explorer->SetMinTrackSize(POINT{c.minWidth, 0});
        h.hover(h.explorer);
        ASSERT_NE(h.slid(), nullptr);
        EXPECT_EQ(h.slid()->GetCursor(), c.cursor) << c.minWidth;
    }
}

TEST(DockingAutoHide, ShowingAHiddenPaneSlidesItOut) {
    HiddenGroup h;
    h.host.manager.ShowPane(h.properties, FALSE);
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_EQ(h.slid()->GetGroup()->GetSelected(), h.properties);
    // The pane has its view by now, attached by the site's hook when the pane was shown.
    EXPECT_TRUE(h.properties->IsValid());
    // Hiding it again only slides it in.
    h.host.manager.HidePane(h.properties);
    // Gone without any advance of the clock, so hiding skips the sliding steps.
    EXPECT_EQ(h.slid(), nullptr);
    EXPECT_TRUE(h.properties->IsAutoHidden());
}

TEST(DockingAutoHide, SiteDestroyingEverythingFromAnActionIsSafe) {
    for (int action :
         {stkPaneActionExpanding, stkPaneActionExpanded, stkPaneActionCollapsing, stkPaneActionCollapsed}) {
        // A new group for each action, because the previous one's layout has been destroyed.
        HiddenGroup h;
        h.destroyOn = action;
        h.hover(h.explorer);
        // The expanding action comes during the hover; the other three need time. 828 ms cover the
        // whole cycle out and back: 600 until the collapse, 128 for its steps and 100 to spare.
        h.advance(600 + 8 * 16 + 100);
        // The hook sets this to -1 when it fires, so a run in which the action never came fails
        // here.
        EXPECT_EQ(h.destroyOn, -1) << action;
        EXPECT_EQ(h.host.manager.FindPane(1), nullptr) << action;
    }
    // The same while a frame resize collapses the window.
    HiddenGroup h;
    h.hover(h.explorer);
    // Set after the hover, so the destruction happens inside the layout caused by the resize.
    h.destroyOn = stkPaneActionCollapsed;
    SetWindowPos(h.host.site.m_hWnd, nullptr, 0, 0, 700, 450, SWP_NOZORDER | SWP_NOACTIVATE);
    h.host.layout();
    EXPECT_EQ(h.destroyOn, -1);
    EXPECT_EQ(h.host.manager.FindPane(1), nullptr);
}

TEST(DockingAutoHide, DragOverAndClicksOnTabs) {
    HiddenGroup h;
    // A drag resting over a tab slides its group out, without focus.
    EXPECT_EQ(h.panel->OnDragOver(h.tabCenter(h.properties)), static_cast<DWORD>(DROPEFFECT_NONE));
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_EQ(h.slid()->GetGroup()->GetSelected(), h.properties);
    CSTKDockingPaneAutoHideWnd* first = h.slid();
    h.panel->OnDragOver(h.tabCenter(h.explorer));
    // Both tabs belong to one group, so a drag moving between them keeps the window that is
    // already out.
    EXPECT_EQ(h.slid(), first);

    // A right click on a tab names its pane to the site (code 2).
    CSTKDockingPaneBase* clicked = nullptr;
    // A copy of the first hook, because the assignment below replaces it; the new hook passes
    // every notification on to it.
    auto recorder = h.host.site.notify;
    h.host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
        if (code == STK_DPN_RCLICK)
            clicked = reinterpret_cast<CSTKDockingPaneBase*>(value);
        return recorder(code, value);
    };
    const POINT at = h.tabCenter(h.explorer);
    SendMessage(h.panel->m_hWnd, WM_RBUTTONDOWN, 0, static_cast<LPARAM>((at.y << 16) | (at.x & 0xFFFF)));
    EXPECT_EQ(clicked, h.explorer);
}

TEST(DockingAutoHide, DraggingTheEdgeResizesTheGroup) {
    HiddenGroup h;
    h.hover(h.explorer);
    // Lets all eight steps finish, so the width read below is the final one and not that of an
    // animation step.
    h.advance(8 * 16);
    ASSERT_NE(h.slid(), nullptr);
    const LONG before = h.explorer->m_szDocking.cx;
    RECT rc{};
    GetWindowRect(h.slid()->m_hWnd, &rc);
    const int width = rc.right - rc.left;
    // Both points are relative to the slid-out window, whose right edge is the one facing the
    // client. The pointer travels 50 pixels but ends 48 beyond the old edge, and that is the
    // growth expected.
    h.host.screen.script()
        .move(h.slid()->m_hWnd, POINT{width - 2, 100})
        .down()
        .move(h.slid()->m_hWnd, POINT{width + 48, 100})
        .up();
    h.host.screen.run();
    // The edge goes to the pointer (pressed 2 pixels inside the window).
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_EQ(h.explorer->m_szDocking.cx, before + 48);
    GetWindowRect(h.slid()->m_hWnd, &rc);
    EXPECT_EQ(rc.right - rc.left, width + 48);
}

TEST(DockingAutoHide, DockingBackCollapsesAndEmptiesThePanel) {
    HiddenGroup h;
    h.hover(h.explorer);
    ASSERT_NE(h.slid(), nullptr);
    // Takes the whole group rather than one pane, so both panes return to the left together.
    h.host.manager.ToggleDocking(h.explorer->GetContainer());
    h.host.layout();
    EXPECT_EQ(h.slid(), nullptr);
    EXPECT_FALSE(h.explorer->IsAutoHidden());
    EXPECT_EQ(h.host.manager.GetPaneDirection(h.explorer), stkDockLeft);
    EXPECT_EQ(describe(h.host.manager.GetTopPane()), "H([Explorer,Properties],client)");
    EXPECT_EQ(h.panel->m_hWnd, nullptr);
    // The group has the default pane width of 200 again, with 4 pixels between it and the client.
    EXPECT_EQ(h.host.manager.GetClientPane()->GetPaneWindowRect().left, 200 + 4);
}

TEST(DockingAutoHide, ClickedTabKeepsItsWindowWhileTheGroupHasTheFocus) {
    HiddenGroup h;
    const POINT at = h.tabCenter(h.properties);
    // A real button press, unlike a hover, also moves the focus into the group.
    SendMessage(h.panel->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>((at.y << 16) | (at.x & 0xFFFF)));
    h.host.screen.run();
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_EQ(h.slid()->GetGroup()->GetSelected(), h.properties);
    const HWND focus = GetFocus();
    EXPECT_TRUE(focus && IsChild(h.slid()->GetGroup()->m_hWnd, focus));
    // More than three times the usual 600 ms with the pointer away, yet no collapse starts while
    // the focus is inside.
    h.advance(2000);
    ASSERT_NE(h.slid(), nullptr);
    EXPECT_EQ(std::count(h.actions.begin(), h.actions.end(), stkPaneActionCollapsing), 0);
    // Focus elsewhere: six checks later it goes.
    SetFocus(h.host.site.m_hWnd);
    h.advance(600 + 8 * 16 + 50);
    EXPECT_EQ(h.slid(), nullptr);
}

}  // namespace
