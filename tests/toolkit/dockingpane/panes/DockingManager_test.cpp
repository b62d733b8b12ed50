/*
 * Drives a docking pane manager through real windows and checks what becomes of its tree of panes.
 * A test builds a DockHost, adds panes with host.pane, performs one operation and compares the
 * text describeAll gives for the tree. In that text H is a row, V a stack, square brackets hold
 * the titles of one tabbed group, client is the site's own area and F a floating frame. Where the
 * site takes part, host.site.notify is replaced by a lambda that records codes, answers them or
 * changes the action it is handed. Painting and layout have to run before window visibility or
 * button rectangles are read.
 */
#include "DockFixture.h"

#include "platform/window/Painting.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// Steps run in order against one host, so a tree grows as the steps go. In the fifth row pane 1
// docks left, giving H([1],client); pane 2 at the bottom wraps that row in a stack,
// V(H([1],client),[2]); pane 3 on the right needs a row again and wraps the whole stack,
// H(V(H([1],client),[2]),[3]). With a neighbour the split happens beside that pane instead of at
// the edge of the site.
TEST(DockingPaneManager, CreatePaneBuildsTheTree) {
    struct Step {
        int id;
        int direction;
        int neighbour;  // id of an earlier pane, 0 none
    };
    struct Case {
        std::vector<Step> steps;
        const char* expect;
    };
    const Case cases[] = {
        {{{1, stkDockLeft, 0}}, "H([1],client)"},
        {{{1, stkDockRight, 0}}, "H(client,[1])"},
        {{{1, stkDockRight, 0}, {2, stkDockRight, 0}}, "H(client,[1],[2])"},
        {{{1, stkDockBottom, 0}}, "V(H(client),[1])"},
        {{{1, stkDockLeft, 0}, {2, stkDockBottom, 0}, {3, stkDockRight, 0}}, "H(V(H([1],client),[2]),[3])"},
        {{{1, stkDockLeft, 0}, {2, stkDockBottom, 1}}, "H(V([1],[2]),client)"},
        {{{1, stkDockLeft, 0}, {2, stkDockTop, 1}, {3, stkDockBottom, 2}}, "H(V([2],[3],[1]),client)"},
        {{{1, stkDockLeft, 0}, {2, stkDockRight, 1}}, "H([1],[2],client)"},
    };
    for (const Case& c : cases) {
        DockHost host;
        for (const Step& step : c.steps) {
            // The neighbour is looked up by id among the panes made so far, so a step can refer to
            // an earlier step but not to a later one. Id 0 means no neighbour, and the pane then
            // docks at a side of the whole tree.
            CSTKDockingPane* neighbour = step.neighbour ? host.manager.FindPane(step.neighbour) : nullptr;
            const std::string title = std::to_string(step.id);
            ASSERT_NE(host.pane(step.id, title.c_str(), step.direction, neighbour), nullptr);
        }
        EXPECT_EQ(describeAll(host.manager), c.expect);
    }
}

// A neighbour that belongs to another manager is ignored: pane 2 ends up at the right edge, just
// as it would with no neighbour. Two refusals are checked on the way: installing a manager a
// second time returns FALSE, and asking OnCreatePane for type 99 gives null.
TEST(DockingPaneManager, NeighbourOfAnotherManagerDocksAtTheSide) {
    DockHost host;
    DockSite otherSite;
    otherSite.CreateEx(0, "DockTestSite", "other", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
    CSTKDockingPaneManager other;
    ASSERT_TRUE(other.InstallDockingPanes(&otherSite));
    EXPECT_FALSE(other.InstallDockingPanes(&otherSite));
    CSTKDockingPane* stranger = other.CreatePane(9, RECT{0, 0, 100, 100}, stkDockLeft);
    host.pane(1, "1", stkDockLeft);
    host.pane(2, "2", stkDockRight, stranger);
    EXPECT_EQ(describeAll(host.manager), "H([1],client,[2])");
    EXPECT_EQ(host.manager.OnCreatePane(99, host.manager.GetCurrentLayout()), nullptr);
}

// Only the answer STK_DPN_KEEP stops a close; 0 and 1 both let it go on. The site must be asked
// exactly once per ClosePane call.
TEST(DockingPaneManager, CloseAsksTheSite) {
    struct Case {
        LRESULT answer;
        bool kept;
    };
    for (const Case c : {Case{STK_DPN_KEEP, true}, Case{0, false}, Case{1, false}}) {
        DockHost host;
        std::vector<WPARAM> codes;
        host.site.notify = [&](WPARAM code, LPARAM) -> LRESULT {
            codes.push_back(code);
            return code == STK_DPN_CLOSEPANE ? c.answer : 0;
        };
        CSTKDockingPane* pane = host.pane(1, "1", stkDockLeft);
        host.manager.ClosePane(pane);
        EXPECT_EQ(pane->IsClosed() == FALSE, c.kept) << c.answer;
        // Closing empties the group but leaves it in the tree, shown as []. That remaining group
        // is what lets EnsureVisible put the pane back in the same place.
        EXPECT_EQ(describeAll(host.manager), c.kept ? "H([1],client)" : "H([],client)");
        EXPECT_EQ(std::count(codes.begin(), codes.end(), STK_DPN_CLOSEPANE), 1);
        // Showing it again puts it back into its last group.
        host.manager.EnsureVisible(pane);
        EXPECT_EQ(describeAll(host.manager), "H([1],client)");
    }
}

// The site tears the whole tree down from inside the question ClosePane sends, so ClosePane has to
// cope with its pane vanishing before the answer comes back.
TEST(DockingPaneManager, SiteDestroyingEverythingWhileClosingIsSafe) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "1", stkDockLeft);
    host.pane(2, "2", stkDockLeft);
    host.site.notify = [&](WPARAM code, LPARAM) -> LRESULT {
        if (code == STK_DPN_CLOSEPANE)
            host.manager.DestroyAll();
        return 0;
    };
    host.manager.ClosePane(pane);
    // The pane is looked up by id, because the pointer taken before ClosePane must not be used
    // once DestroyAll has run.
    EXPECT_EQ(host.manager.FindPane(1), nullptr);
    EXPECT_EQ(describeAll(host.manager), "H(client)");
}

// NotifyAction returns whether the action ended up cancelled. For a pane without user actions the
// flag is already set when the site sees it, and the site may still clear it.
TEST(DockingPaneManager, ActionsStartCancelledWithoutUserActions) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "1", stkDockLeft);
    bool clear = false;
    std::vector<int> seen;
    host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
        if (code == STK_DPN_ACTION) {
            auto* action = reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value);
            seen.push_back(action->cancel ? 1 : 0);
            if (clear)
                action->cancel = FALSE;
        }
        return 0;
    };
    EXPECT_FALSE(host.manager.NotifyAction(stkPaneActionFloating, pane));
    pane->SetEnabled(stkPaneEnableClient);
    EXPECT_TRUE(host.manager.NotifyAction(stkPaneActionFloating, pane));
    // The toggle sends the same kind of question, finds it cancelled and gives up, so the tree
    // below is unchanged.
    EXPECT_FALSE(host.manager.ToggleDockingPane(pane, nullptr));
    EXPECT_EQ(describeAll(host.manager), "H([1],client)");
    clear = true;
    EXPECT_FALSE(host.manager.NotifyAction(stkPaneActionFloating, pane));
    // One entry per question: 0 while the pane had its user actions, then 1 for the direct call,
    // for the toggle and for the last call. The last is recorded as 1 because the handler stores
    // the value before clearing it.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1}));
}

// Pane 1 is disabled, so the walk runs over 2, 3 and 4. Forward from 4 wraps past 1 to 2, backward
// from 2 wraps past 1 to 4, and a start from no pane gives 2.
TEST(DockingPaneManager, ActivateNextPaneWrapsAndSkipsDisabledPanes) {
    DockHost host;
    for (int id = 1; id <= 4; ++id)
        host.pane(id, std::to_string(id).c_str(), stkDockLeft);
    host.manager.FindPane(1)->SetEnabled(stkPaneEnableActions);  // window disabled
    struct Case {
        int from;  // 0: none
        BOOL forward;
        int expect;
    };
    const Case cases[] = {
        {4, TRUE, 2}, {2, TRUE, 3}, {0, TRUE, 2}, {2, FALSE, 4}, {3, FALSE, 2},
    };
    for (const Case& c : cases) {
        // Drops the active pane left by the previous row, so that rows do not depend on each
        // other.
        host.manager.SetActivePane(FALSE, host.manager.GetActivePane());
        int shown = 0;
        // The panes have no window attached, so activating one makes the manager ask the site for
        // it; the id in that request shows which pane was chosen.
        host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
            if (code == STK_DPN_SHOWWINDOW)
                shown = reinterpret_cast<CSTKDockingPane*>(value)->GetID();
            return 0;
        };
        host.layout();
        // The layout just done may have asked for windows too. Resetting here leaves only the
        // request made by ActivateNextPane.
        shown = 0;
        EXPECT_TRUE(host.manager.ActivateNextPane(c.from ? host.manager.FindPane(c.from) : nullptr, c.forward));
        EXPECT_EQ(shown, c.expect) << c.from << " " << c.forward;
    }
    for (int id = 1; id <= 4; ++id)
        host.manager.FindPane(id)->SetEnabled(0);
    // With every pane disabled the walk must end with FALSE instead of circling for ever.
    EXPECT_FALSE(host.manager.ActivateNextPane(host.manager.FindPane(2), TRUE));
}

// A right-to-left site exchanges left and right, while top and bottom stay as they are. The first
// row shows that without the extended style left remains left.
TEST(DockingPaneManager, RightToLeftSiteSwapsLeftAndRight) {
    struct Case {
        DWORD exStyle;
        int direction;
        int expect;
    };
    const Case cases[] = {
        {0, stkDockLeft, stkDockLeft},
        {STKWsExLayoutRtl, stkDockLeft, stkDockRight},
        {STKWsExLayoutRtl, stkDockRight, stkDockLeft},
        {STKWsExLayoutRtl, stkDockTop, stkDockTop},
        {STKWsExLayoutRtl, stkDockBottom, stkDockBottom},
    };
    for (const Case& c : cases) {
        DockHost host(SIZE{600, 400}, c.exStyle);
        EXPECT_EQ(host.manager.GetRTLDirection(c.direction), c.expect) << c.exStyle << " " << c.direction;
    }
}

// With TRUE, RecalcFrameLayout posts WM_SIZE to the site, and further calls add nothing while one
// is still queued. With FALSE the site gets its size message during the call.
TEST(DockingPaneManager, AtMostOneSizeMessageWaits) {
    DockHost host;
    host.layout();
    host.site.sizes = 0;
    CSTKDockingPane* pane = host.pane(1, "1", stkDockLeft);
    for (int i = 0; i < 5; ++i)
        host.manager.RecalcFrameLayout(pane, TRUE);
    MSG msg{};
    int waiting = 0;
    // The messages are taken out of the queue without being dispatched, so they do not raise the
    // site's count. That is why sizes is exactly 1 after the direct call below.
    while (PeekMessage(&msg, host.site.m_hWnd, WM_SIZE, WM_SIZE, PM_REMOVE))
        ++waiting;
    EXPECT_EQ(waiting, 1);
    host.manager.RecalcFrameLayout(pane, FALSE);
    EXPECT_EQ(host.site.sizes, 1);
}

// Preview mode closes the panes and hides their windows without destroying them; leaving it must
// give the same tree, the same windows and the same size for pane 1.
TEST(DockingPaneManager, PreviewClosesEveryPaneAndRestoresTheSamePlaces) {
    DockHost host;
    std::vector<HWND> views;
    host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
        if (code == STK_DPN_SHOWWINDOW) {
            auto* pane = reinterpret_cast<CSTKDockingPane*>(value);
            // A window is made only for a pane that has none. The check that views holds 3 entries
            // relies on this.
            if (!pane->IsValid()) {
                HWND view = CreateWindowEx(0, "DockTestSite", "view", WS_CHILD, 0, 0, 10, 10, host.site.m_hWnd, nullptr,
                                           nullptr, nullptr);
                views.push_back(view);
                pane->Attach(view);
            }
        }
        return 0;
    };
    CSTKDockingPane* explorer = host.pane(1, "Explorer", stkDockLeft);
    host.pane(2, "Properties", stkDockBottom, explorer);
    host.pane(3, "Output", stkDockBottom);
    host.layout();
    const std::string before = describeAll(host.manager);
    ASSERT_EQ(before, "V(H(V([Explorer],[Properties]),client),[Output])");
    ASSERT_EQ(views.size(), 3u);
    // Held by value, since the rectangle is compared with a new one after the pane has been closed
    // and shown again.
    const RECT explorerRect = host.manager.FindPane(1)->GetPaneWindowRect();

    host.manager.OnSetPreviewMode(TRUE);
    host.layout();
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(host.manager.FindPane(id)->IsClosed()) << id;
    for (HWND view : views)
        EXPECT_FALSE(IsWindowVisible(view));

    host.manager.OnSetPreviewMode(FALSE);
    host.layout();
    EXPECT_EQ(describeAll(host.manager), before);
    for (int id = 1; id <= 3; ++id) {
        CSTKDockingPane* pane = host.manager.FindPane(id);
        EXPECT_FALSE(pane->IsClosed()) << id;
        ASSERT_TRUE(pane->IsValid()) << id;
        EXPECT_TRUE(IsWindowVisible(pane->GetHwnd())) << id;
    }
    const RECT after = host.manager.FindPane(1)->GetPaneWindowRect();
    // Width and height are compared, not the position.
    EXPECT_EQ(after.right - after.left, explorerRect.right - explorerRect.left);
    EXPECT_EQ(after.bottom - after.top, explorerRect.bottom - explorerRect.top);
}

}  // namespace

namespace {

// Moves a group of three panes out to a floating frame and back, first through the holders the
// layout remembers and then without them. B is selected and owns a window, so the test can see
// that selection, pane objects and window handle survive the moves.
TEST(DockingPaneManager, FloatingAndDockingAGroupKeepsItsPanes) {
    DockHost host;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    CSTKDockingPane* b = host.pane(2, "B", stkDockRight);
    CSTKDockingPane* c = host.pane(3, "C", stkDockRight);
    host.manager.AttachPane(b, a);
    host.manager.AttachPane(c, a);
    host.manager.ShowPane(b, FALSE);
    // B and C left their own groups on the right when they were attached to A. After this call
    // those emptied groups are gone from the tree text.
    host.manager.GetCurrentLayout()->Normalize();
    HWND view =
        CreateWindowEx(0, "DockTestSite", "view", WS_CHILD, 0, 0, 10, 10, host.site.m_hWnd, nullptr, nullptr, nullptr);
    b->Attach(view);
    // Remembered because the group outlives its panes' absence: it stays in the tree as [] while
    // they float, and A must return to this very object.
    CSTKDockingPaneBase* docked = a->GetContainer();
    ASSERT_EQ(describeAll(host.manager), "H([A,B,C],client)");
    std::vector<int> actions;
    host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
        if (code == STK_DPN_ACTION)
            actions.push_back(reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value)->action);
        return 0;
    };
    // The whole group floats: the same pane objects, the window kept.
    host.manager.FloatPane(docked, RECT{10, 10, 300, 200});
    host.manager.GetCurrentLayout()->Normalize();
    EXPECT_EQ(describeAll(host.manager), "H([],client) F(H([A,B,C]))");
    EXPECT_EQ(host.manager.FindPane(2), b);
    EXPECT_EQ(b->GetHwnd(), view);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(a->IsFloating());
    // A caption double-click puts each back into its docking holder; the
    // emptied floating group stays as their floating holder.
    host.manager.ToggleDocking(a->GetContainer());
    EXPECT_EQ(describeAll(host.manager), "H([A,B,C],client) F(H([]))");
    EXPECT_EQ(a->GetContainer(), docked);
    // The list covers both FloatPane and the toggle back, and holds one pair of 4 and 5 for each
    // of the three panes.
    EXPECT_EQ(actions, (std::vector<int>{4, 5, 4, 5, 4, 5}));
    // Without holders the first pane floats at its group's place and the
    // others follow it into its new group (each still a float to the site).
    for (STK_DOCKINGPANE_INFO& info : host.manager.GetCurrentLayout()->GetPaneList())
        info.dockingHolder = info.floatingHolder = nullptr;
    // Starts the list afresh so that the next comparison sees this toggle alone, with one pair of
    // 0 and 1 per pane.
    actions.clear();
    host.manager.ToggleDocking(docked);
    EXPECT_EQ(describeAll(host.manager), "H([],client) F(H([A,B,C]))");
    EXPECT_EQ(actions, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(b->GetHwnd(), view);
}

}  // namespace

namespace {

// Clicks the real close button with a scripted mouse. If the site lets the closing action through,
// a closed action follows; if it cancels, the pane stays and no second action is sent.
TEST(DockingPaneManager, CaptionCloseButtonClosesThePane) {
    struct Case {
        bool cancel;  // the site cancels action 2
        bool closed;
        std::vector<int> actions;
    };
    const Case cases[] = {
        {false, true, {stkPaneActionClosing, stkPaneActionClosed}},
        {true, false, {stkPaneActionClosing}},
    };
    for (const Case& c : cases) {
        DockHost host;
        CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
        std::vector<int> actions;
        host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
            if (code == STK_DPN_ACTION) {
                auto* action = reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value);
                // The click may also change which pane is active. Those actions are left out so
                // that the list holds just the closing sequence.
                if (action->action == stkPaneActionActivated || action->action == stkPaneActionDeactivated)
                    return 0;
                actions.push_back(action->action);
                action->cancel = c.cancel && action->action == stkPaneActionClosing;
            }
            return 0;
        };
        host.layout();
        auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
        // Button rectangles are set while the caption is drawn, so the group must be painted
        // before the click position is worked out.
        UpdateWindow(group->m_hWnd);
        CSTKDockingPaneCaptionButton* close = group->m_captionButtons[0];
        ASSERT_EQ(close->GetID(), STK_IDS_DOCKINGPANE_CLOSE);
        const RECT& rc = close->GetRect();
        ASSERT_LT(rc.left, rc.right);
        const POINT at{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        bool pressedDuring = false;
        // The call step runs between button down and button up, the moment at which the pressed
        // flag can be seen.
        host.screen.script().move(group->m_hWnd, at).down().call([&] { pressedDuring = close->m_bPressed; }).up();
        host.screen.run();
        EXPECT_TRUE(pressedDuring);
        EXPECT_EQ(pane->IsClosed() != FALSE, c.closed);
        EXPECT_EQ(actions, c.actions);
        // The button can still be read after the close because the emptied group, which owns it,
        // stays in the tree.
        EXPECT_FALSE(close->m_bPressed);
    }
}

}  // namespace

namespace {

// Here the tree is destroyed while the button's own click is being handled, so the group, its
// window and the button disappear under the code that is running.
TEST(DockingPaneManager, SiteDestroyingEverythingFromACaptionButtonIsSafe) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
        if (code == STK_DPN_ACTION && reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value)->action == stkPaneActionClosing)
            host.manager.DestroyAll();
        return 0;
    };
    host.layout();
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    // The handle is copied now, since the group object cannot be asked for it after the click.
    const HWND window = group->m_hWnd;
    UpdateWindow(window);
    // A copy, not a reference as in the test above: the button that owns the rectangle is
    // destroyed by the click.
    const RECT rc = group->m_captionButtons[0]->GetRect();
    host.screen.script().click(window, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    host.screen.run();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(host.manager.FindPane(1), nullptr);
    EXPECT_EQ(describeAll(host.manager), "H(client)");
}

}  // namespace
