/*
 * Checks the geometry and upkeep of the docked tree: how a splitter shares out its extent, where
 * its bars lie, how far a drag may move them, and which nodes a layout keeps when it is normalized
 * or copied. Some tests run the arithmetic directly on panes that hang in no container; others
 * dock panes in a host, run a layout pass and measure the result. Changed sizes, margins and
 * minima show only after the next host.layout(), so that call precedes the measuring. A bar is 4
 * wide throughout, and the default host area is 600 by 400.
 */
#include "DockFixture.h"

#include "platform/window/Input.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// Free-standing panes of the live layout used as splitter children.
struct Children {
    explicit Children(DockHost& host) : host(host) {}
    // The three sizes apply to both axes, so a pane behaves the same in either direction. The
    // default maximum of 32000 is far beyond the extents used here and so sets no limit.
    CSTKDockingPane* add(int docking, int minimum = 0, int maximum = 32000) {
        auto* pane = static_cast<CSTKDockingPane*>(
            host.manager.OnCreatePane(stkDockingPaneTypePane, host.manager.GetCurrentLayout()));
        pane->m_szDocking = SIZE{docking, docking};
        pane->SetMinTrackSize(POINT{minimum, minimum});
        pane->SetMaxTrackSize(POINT{maximum, maximum});
        list.push_back(pane);
        return pane;
    }
    // Asks for one child at a time, but passes the whole list each time, since a child's share
    // depends on its siblings. TRUE lays the children out side by side, so the width is the size
    // that varies.
    std::vector<int> widths(int extent) {
        std::vector<int> out;
        for (CSTKDockingPaneBase* child : list) {
            const RECT rc = CSTKDockingPaneSplitterContainer::CalcChildRect(&host.manager, TRUE, list,
                                                                            RECT{0, 0, extent, 50}, child);
            out.push_back(rc.right - rc.left);
        }
        return out;
    }
    DockHost& host;
    CSTKDockingPaneList list;
};

TEST(DockingSplitter, DistributesWidthsWithinTheirBounds) {
    struct Child {
        int docking;
        int minimum;
        int maximum;
    };
    struct Case {
        std::vector<Child> children;
        int extent;
        std::vector<int> expect;
    };
    // The bars come off first: 404 with two children leaves 400, shared 100 to 300 by docking
    // size, and 204 leaves 200, shared 50 to 150. A minimum of 150 or a maximum of 60 fixes that
    // child, and the other takes the rest, 250 or 340. With three children 210 leaves 202, so two
    // get 67 and the last gets 68. An extent of 2 is less than one bar.
    const Case cases[] = {
        {{{100, 0, 32000}, {300, 0, 32000}}, 404, {100, 300}},
        {{{100, 150, 32000}, {300, 0, 32000}}, 404, {150, 250}},
        {{{100, 0, 32000}, {300, 0, 32000}}, 204, {50, 150}},
        {{{100, 0, 32000}, {100, 0, 32000}, {100, 0, 32000}}, 209, {67, 67, 67}},  // remainders to the last
        {{{100, 0, 32000}, {100, 0, 32000}, {100, 0, 32000}}, 210, {67, 67, 68}},
        {{{100, 0, 60}, {100, 0, 32000}}, 404, {60, 340}},
        {{{100, 0, 32000}, {100, 0, 32000}}, 2, {0, 0}},  // no room: nobody gets a share
    };
    for (const Case& c : cases) {
        // A new host for each case, so panes created for one case are not in the layout of the
        // next.
        DockHost host;
        Children children(host);
        for (const Child& child : c.children)
            children.add(child.docking, child.minimum, child.maximum);
        EXPECT_EQ(children.widths(c.extent), c.expect) << c.extent;
    }
}

TEST(DockingSplitter, ClientTakesWhatThePanesLeave) {
    DockHost host;
    Children children(host);
    children.add(100);
    children.list.push_back(host.manager.GetClientPane());
    children.add(50);
    // Here the panes keep their docking sizes instead of scaling: 600 less two bars is 592, and
    // less 100 and 50 that leaves 442 for the client.
    EXPECT_EQ(children.widths(600), (std::vector<int>{100, 442, 50}));
}

TEST(DockingSplitter, BarsSitBetweenVisibleChildrenOnly) {
    DockHost host;
    CSTKDockingPane* left = host.pane(1, "1", stkDockLeft, nullptr, SIZE{150, 100});
    host.layout();
    auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(host.manager.GetTopPane());
    // Two visible children, the group on the left and the client, need one bar between them.
    EXPECT_EQ(top->GetSplitters().size(), 1u);
    const RECT group = left->GetContainer()->GetPaneWindowRect();
    EXPECT_EQ(group.right - group.left, 150);
    RECT bar{};
    GetWindowRect(top->GetSplitters()[0]->m_hWnd, &bar);
    // The bar starts where the group of 150 ends.
    EXPECT_EQ(bar.left, 150);
    EXPECT_EQ(bar.right - bar.left, 4);
    // Its only pane closed, the group is hidden: no bar, the client fills.
    host.manager.ClosePane(left);
    host.layout();
    EXPECT_TRUE(top->GetSplitters().empty());
    const RECT client = host.manager.GetClientPane()->GetPaneWindowRect();
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.right, 600);
}

TEST(DockingSplitter, NoDragBetweenTwoNeighboursAtTheirMinima) {
    struct Case {
        int minimumLeft;
        int minimumRight;
        bool room;
    };
    // The group is 150 wide, which leaves the client 600 - 150 - 4 = 446. With minima of 150 and
    // 446 neither side can give way; lowering the client's to 445 frees a single pixel, and that
    // is enough for a drag.
    for (const Case c : {Case{150, 446, false}, Case{150, 445, true}, Case{100, 100, true}, Case{0, 0, true}}) {
        DockHost host;
        CSTKDockingPane* a = host.pane(1, "1", stkDockLeft, nullptr, SIZE{150, 100});
        // The minimum is set on the pane, while the bar's neighbour is the group around it, so the
        // group has to pass on the limit of its pane.
        a->SetMinTrackSize(POINT{c.minimumLeft, 0});
        host.manager.m_ptMinClientSize = POINT{c.minimumRight, 0};
        host.layout();
        auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(host.manager.GetTopPane());
        // Must be an ASSERT, as the next lines index the first bar.
        ASSERT_EQ(top->GetSplitters().size(), 1u);
        RECT track{};
        RECT both{};
        EXPECT_EQ(top->GetSplitters()[0]->GetTrackRect(&track, &both) != FALSE, c.room) << c.minimumLeft;
    }
}

TEST(DockingSplitter, AppliedBarRewritesBothWidthsAndFollowsThePointerInRtl) {
    struct Case {
        DWORD exStyle;
        int moveBy;  // on the screen
        int expectFirst;
    };
    // Left to right, the bar moves from 100 to 140 and the first child grows to 140, or it moves
    // to 60 and the child shrinks to 60. Right to left, the first child spans 304 to 404; moving
    // the bar from 300 to 340 puts its right edge at 344 and leaves 404 - 344 = 60.
    const Case cases[] = {
        {0, 40, 140},
        {0, -40, 60},
        // The first child lies on the right: moving the bar right shrinks it.
        {STKWsExLayoutRtl, 40, 60},
    };
    for (const Case& c : cases) {
        DockHost host(SIZE{404, 200}, c.exStyle);
        auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(host.manager.GetTopPane());
        auto* a = static_cast<CSTKDockingPane*>(
            host.manager.OnCreatePane(stkDockingPaneTypePane, host.manager.GetCurrentLayout()));
        auto* b = static_cast<CSTKDockingPane*>(
            host.manager.OnCreatePane(stkDockingPaneTypePane, host.manager.GetCurrentLayout()));
        a->m_szDocking = SIZE{100, 100};
        b->m_szDocking = SIZE{300, 100};
        // No layout pass places these free panes, so their rectangles are set by hand. They have
        // to agree with the docking sizes and leave the 4 for the bar between them.
        a->m_rcWindow = c.exStyle ? RECT{304, 0, 404, 200} : RECT{0, 0, 100, 200};
        b->m_rcWindow = c.exStyle ? RECT{0, 0, 300, 200} : RECT{104, 0, 404, 200};
        // The bar gets no window; ApplyTrackRect is called directly with the rectangle a finished
        // drag would give.
        CSTKDockingPaneSplitterWnd bar;
        bar.m_pContainer = top;
        bar.m_pFirst = a;
        bar.m_pSecond = b;
        bar.m_pManager = &host.manager;
        // The first child's screen place: left in a left-to-right site,
        // right in a right-to-left one.
        const RECT u{0, 0, 404, 200};
        const int barLeft = (c.exStyle ? 300 : 100) + c.moveBy;
        bar.ApplyTrackRect(RECT{barLeft, 0, barLeft + 4, 200}, u);
        EXPECT_EQ(a->m_szDocking.cx, c.expectFirst) << c.exStyle << " " << c.moveBy;
        // What one child gains the other loses, so the two widths and the bar still fill the area.
        EXPECT_EQ(a->m_szDocking.cx + b->m_szDocking.cx + 4, 404);
        // The bar is a local object that top does not list; with the pointer cleared, its teardown
        // finds no container to act on.
        bar.m_pContainer = nullptr;
    }
}

TEST(DockingSplitter, LiveDragFollowsThePointerWithinTheTrack) {
    struct Case {
        int dx;
        int expect;
    };
    // The group may not go below the pane gap (22) nor leave the client
    // less than its minimum (60 plus the bar).
    for (const Case c : {Case{40, 190}, Case{-100, 50}, Case{-140, 22}, Case{500, 536}}) {
        DockHost host;
        host.manager.m_bShowSizeCursorWhileDragging = FALSE;
        CSTKDockingPane* left = host.pane(1, "1", stkDockLeft, nullptr, SIZE{150, 100});
        host.layout();
        auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(host.manager.GetTopPane());
        ASSERT_EQ(top->GetSplitters().size(), 1u);
        HWND bar = top->GetSplitters()[0]->m_hWnd;
        // The move and the release are posted before the press is sent, because the press runs the
        // drag loop inside SendMessage and that loop needs them waiting in the queue. Both use x =
        // 1 + dx against a press at x = 1, so the bar travels exactly dx. Negative positions
        // survive the packing as signed 16-bit values.
        PostMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1 + c.dx, 10));
        PostMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(1 + c.dx, 10));
        SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
        host.layout();
        const RECT group = left->GetContainer()->GetPaneWindowRect();
        EXPECT_EQ(group.right - group.left, c.expect) << c.dx;
        // The drag must give the mouse capture back once it ends.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(DockingSplitter, DragEndsWhenTheContainerLosesTheBar) {
    DockHost host;
    host.manager.m_bShowSizeCursorWhileDragging = FALSE;
    CSTKDockingPane* left = host.pane(1, "1", stkDockLeft, nullptr, SIZE{150, 100});
    host.layout();
    auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(host.manager.GetTopPane());
    ASSERT_EQ(top->GetSplitters().size(), 1u);
    // The handle is kept by value, because the bar object is gone by the time IsWindow is asked
    // about it.
    HWND bar = top->GetSplitters()[0]->m_hWnd;
    // While the drag runs its loop, the site closes the pane: the bar goes.
    host.site.onUser = [&] { host.manager.ClosePane(left); };
    // Queued before the press, so the drag loop itself picks it up. No button release is posted:
    // only the loss of the bar can end this drag, and if it did not, SendMessage would not return.
    PostMessage(host.site.m_hWnd, WM_USER + 1, 0, 0);
    SendMessage(bar, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 10));
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_TRUE(top->GetSplitters().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(DockingLayout, NormalizeRemovesWhatServesNothing) {
    DockHost host;
    CSTKDockingPaneLayout* layout = host.manager.GetCurrentLayout();
    auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(host.manager.GetTopPane());
    // Creates a splitter that belongs to the layout but hangs in no container until it is
    // inserted. In the descriptions H is a horizontal splitter, V a vertical one, and square
    // brackets are a tab group.
    auto splitter = [&](BOOL horizontal) {
        auto* node = static_cast<CSTKDockingPaneSplitterContainer*>(
            host.manager.OnCreatePane(stkDockingPaneTypeSplitterContainer, layout));
        node->SetHorizontal(horizontal);
        return node;
    };
    // An unused empty group two splitters down: all three go.
    auto* outer = splitter(FALSE);
    auto* inner = splitter(TRUE);
    top->InsertPane(outer, nullptr, TRUE);
    outer->InsertPane(inner, nullptr, TRUE);
    inner->InsertPane(host.manager.OnCreatePane(stkDockingPaneTypeTabbedContainer, layout), nullptr, TRUE);
    EXPECT_EQ(describeAll(host.manager), "H(client,V(H([])))");
    // Removing the empty group leaves inner without children, and removing inner does the same to
    // outer, so one call has to work its way up the whole chain.
    layout->Normalize();
    EXPECT_EQ(describeAll(host.manager), "H(client)");
    // From here the old pointers serve only to ask whether the layout still has the node; they are
    // not dereferenced.
    EXPECT_FALSE(layout->HasNode(outer));
    EXPECT_FALSE(layout->HasNode(inner));

    // A one-child splitter inside a one-child splitter: its child moves up.
    CSTKDockingPane* a = host.pane(1, "A", stkDockRight);
    CSTKDockingPaneBase* group = a->GetContainer();
    outer = splitter(FALSE);
    inner = splitter(TRUE);
    // Outer takes the group's place in top first, which frees the group to be inserted again two
    // levels down.
    top->ReplacePane(group, outer);
    outer->InsertPane(inner, nullptr, TRUE);
    inner->InsertPane(group, nullptr, TRUE);
    EXPECT_EQ(describeAll(host.manager), "H(client,V(H([A])))");
    layout->Normalize();
    EXPECT_EQ(describeAll(host.manager), "H(client,V([A]))");
    // Only inner goes. Outer also has a single child, but its own parent holds the client beside
    // it, so it stays and becomes the group's container.
    EXPECT_EQ(group->GetContainer(), outer);
    EXPECT_FALSE(layout->HasNode(inner));

    // Docked at the right of the whole area and floated: nothing empty
    // but the holders the pane names is left in the docked tree.
    CSTKDockingPane* b = host.pane(2, "B", stkDockBottom);
    // Docking at the bottom, then at the right, then floating makes the pane leave one place after
    // another, and each may leave an empty group or splitter behind.
    host.manager.DockPane(b, stkDockRight);
    host.manager.FloatPane(b, RECT{10, 10, 200, 200});
    layout->Normalize();
    CSTKDockingPaneList groups;
    host.manager.GetTopPane()->FindPane(stkDockingPaneTypeTabbedContainer, &groups);
    EXPECT_EQ(groups.size(), 1u);  // only A's: empty ones are hidden
    EXPECT_EQ(host.manager.GetPaneDirection(b), stkDockFloating);
}

// A pane remembers one holder for docking and one for floating, and toggling sends it to the
// other. The holder it is not in can be empty, yet must outlive Normalize or the next toggle would
// have nowhere to go.
TEST(DockingLayout, EmptyGroupNamedAsFloatingHolderSurvives) {
    DockHost host;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    CSTKDockingPaneLayout* layout = host.manager.GetCurrentLayout();
    host.manager.FloatPane(a, RECT{0, 0, 100, 100});
    // Taken while the pane floats; after the toggle its container is the docking holder instead.
    auto* floatingGroup = static_cast<CSTKDockingPaneTabbedContainer*>(a->GetContainer());
    EXPECT_EQ(host.manager.GetPaneHolder(a, TRUE), floatingGroup);
    ASSERT_NE(host.manager.GetPaneHolder(a, FALSE), nullptr);
    // Docked back into its docking holder: the floating group is empty.
    host.manager.ToggleDocking(a);
    EXPECT_EQ(a->GetContainer(), host.manager.GetPaneHolder(a, FALSE));
    layout->Normalize();
    EXPECT_TRUE(layout->HasNode(floatingGroup));
    EXPECT_TRUE(floatingGroup->m_children.empty());
    // A group nobody names goes.
    auto* stray = host.manager.OnCreatePane(stkDockingPaneTypeTabbedContainer, layout);
    layout->Normalize();
    EXPECT_FALSE(layout->HasNode(stray));
}

TEST(DockingLayout, SidesOfNodes) {
    DockHost host;
    CSTKDockingPane* left = host.pane(1, "L", stkDockLeft);
    CSTKDockingPane* top = host.pane(2, "T", stkDockTop);
    CSTKDockingPane* bottom = host.pane(3, "B", stkDockBottom);
    CSTKDockingPane* right = host.pane(4, "R", stkDockRight);
    CSTKDockingPane* floating = host.pane(5, "F", stkDockRight);
    // Docked at the right before it is floated, so the case for it shows that floating outweighs
    // the earlier side.
    host.manager.FloatPane(floating, RECT{0, 0, 50, 50});
    struct Case {
        const CSTKDockingPaneBase* node;
        int expect;
    };
    const Case cases[] = {
        {left, stkDockLeft},   {top, stkDockTop},           {bottom, stkDockBottom},
        {right, stkDockRight}, {floating, stkDockFloating}, {host.manager.GetClientPane(), stkDockNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.manager.GetPaneDirection(c.node), c.expect) << describe(c.node);
}

TEST(DockingLayout, CopyMapsNodesAndHolders) {
    DockHost host;
    host.pane(1, "A", stkDockLeft);
    host.pane(2, "B", stkDockBottom, host.manager.FindPane(1));
    CSTKDockingPaneLayout* copy = host.manager.CreateLayout();
    // Fills the new layout from the live one, which stays in use for the comparison below.
    host.manager.GetLayout(copy);
    EXPECT_TRUE(copy->IsValid());
    EXPECT_EQ(describe(copy->GetTopContainer()), describe(host.manager.GetTopPane()));
    ASSERT_EQ(copy->GetPaneList().size(), 2u);
    // Equal descriptions could still hide pointers into the live layout, so pane and holder are
    // each checked to be nodes of the copy, and the pane to sit in the copied holder.
    for (const STK_DOCKINGPANE_INFO& info : copy->GetPaneList()) {
        EXPECT_TRUE(copy->HasNode(info.pane));
        EXPECT_TRUE(copy->HasNode(info.dockingHolder));
        EXPECT_EQ(info.pane->GetContainer(), info.dockingHolder);
    }
    // Gives up the reference that came with CreateLayout; copy must not be used after this.
    copy->InternalRelease();
}

}  // namespace

namespace {

TEST(DockingLayout, MarginStripsSurroundTheDockingArea) {
    DockHost host;
    host.manager.m_nMarginSize = 5;
    host.layout();
    CSTKDockingPaneLayout* layout = host.manager.GetCurrentLayout();
    // The order is left, right, top, bottom. The side strips take the full height of 400, and the
    // top and bottom ones fit between them from 5 to 595, so no corner is covered twice.
    const RECT expect[4] = {{0, 0, 5, 400}, {595, 0, 600, 400}, {5, 0, 595, 5}, {5, 395, 595, 400}};
    for (int side = 0; side < 4; ++side) {
        ASSERT_NE(layout->m_wndMargins[side], nullptr) << side;
        RECT rc{};
        GetWindowRect(layout->m_wndMargins[side]->m_hWnd, &rc);
        EXPECT_EQ(rc.left, expect[side].left) << side;
        EXPECT_EQ(rc.top, expect[side].top) << side;
        EXPECT_EQ(rc.right, expect[side].right) << side;
        EXPECT_EQ(rc.bottom, expect[side].bottom) << side;
        // Sides 2 and 3, top and bottom, are the horizontal strips.
        EXPECT_EQ(layout->m_wndMargins[side]->IsHorizontal() != FALSE, side >= 2) << side;
    }
    const RECT client = host.manager.GetClientPane()->GetPaneWindowRect();
    EXPECT_EQ(client.left, 5);
    EXPECT_EQ(client.bottom, 395);
    // A margin strip draws but never drags.
    RECT track{};
    RECT both{};
    EXPECT_FALSE(layout->m_wndMargins[0]->GetTrackRect(&track, &both));
    // A margin of 0 must remove the strips at the next layout pass, not shrink them to nothing,
    // and give their room back to the client.
    host.manager.m_nMarginSize = 0;
    host.layout();
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(layout->m_wndMargins[side], nullptr) << side;
    EXPECT_EQ(host.manager.GetClientPane()->GetPaneWindowRect().left, 0);
}

}  // namespace
