/*
 * Tests dragging pane groups and floating frames: where a drop docks, attaches or floats, and what
 * moves along meanwhile. Some tests drive the docking context step by step with BeginDrag, Move
 * and EndDrag and read its target, direction and rectangle after each move; those that need guides
 * or live contents put InitLoop and EndLoop around the moves. Others call Drag or open the move
 * menu, which run their own message loop, so the input has to be scripted beforehand. Results are
 * compared with the text form of the layout or with rectangles in screen coordinates.
 */
#include "DockFixture.h"

#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "toolkit/dockingpane/panes/DockingPaneContext.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// Taking the node as CSTKDockingPaneBase selects that class's GetWindowRect, where a call on a
// tabbed container has to be qualified.
RECT dragRectOf(CSTKDockingPaneBase* node) { return node->GetWindowRect(); }

POINT dragMiddleOf(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// The cast is unchecked: the pane must sit directly in a tabbed group, as panes that were created
// or floated by these tests do.
CSTKDockingPaneTabbedContainer* dragGroupOf(CSTKDockingPane* pane) {
    return static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
}

// Climbs from the node itself through its containers. Null means that no frame holds it, so the
// node is docked.
CSTKDockingPaneMiniWnd* dragFrameOf(CSTKDockingPaneBase* node) {
    for (; node; node = node->GetContainer())
        if (node->GetType() == stkDockingPaneTypeMiniWnd)
            return static_cast<CSTKDockingPaneMiniWnd*>(node);
    return nullptr;
}

// A site with A docked left and B at the bottom, laid out.
struct DragHost : DockHost {
    // B docks after A and so takes the bottom of the whole area: V(H([A],client),[B]). The
    // expected layouts in the tests start from this one.
    DragHost() {
        a = pane(1, "A", stkDockLeft);
        b = pane(2, "B", stkDockBottom);
        layout();
    }
    CSTKDockingPaneContext& context() { return *manager.GetDockingContext(); }
    // Where the drag context would put B's group when the pointer comes to pt.
    void moveGroupB(POINT pt) {
        CSTKDockingPaneTabbedContainer* group = dragGroupOf(b);
        const POINT start = dragMiddleOf(dragRectOf(group));
        context().BeginDrag(group, start);
        context().Move(pt);
    }
    // Covers everything the manager lays out, client included; it changes with the layout, so
    // tests read it before the drag.
    RECT area() { return dragRectOf(manager.GetTopPane()); }
    CSTKDockingPane* a = nullptr;
    CSTKDockingPane* b = nullptr;
};

TEST(DockingDragContext, EdgesOfTheWholeAreaDockWithinTwentyPixels) {
    struct Case {
        int side;      // the area's side the pointer lies beyond
        int distance;  // pixels beyond it
        int expect;    // the side docked at, -1 none
    };
    // Each side is tried with 19 pixels, the last distance that docks, and 20, the first that does
    // not.
    const Case cases[] = {
        {stkDockRight, 19, stkDockRight}, {stkDockRight, 20, -1},
        {stkDockLeft, 19, stkDockLeft},   {stkDockLeft, 20, -1},
        {stkDockTop, 19, stkDockTop},     {stkDockBottom, 19, stkDockBottom},
        {stkDockBottom, 20, -1},          {stkDockTop, 20, -1},
    };
    for (const Case& c : cases) {
        DockHost host(SIZE{600, 400});
        host.pane(1, "A", stkDockLeft);
        CSTKDockingPane* b = host.pane(2, "B", stkDockBottom);
        host.layout();
        // The site sits away from the screen's edges so that every side has room.
        SetWindowPos(host.site.m_hWnd, nullptr, 200, 200, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
        host.layout();
        const RECT area = host.manager.GetTopPane()->GetWindowRect();
        const POINT mid = dragMiddleOf(area);
        // Only one coordinate is moved out of the area below; the other stays at the middle, so
        // the point lies beyond one side and not near a corner. With a right edge at 800, distance
        // 19 gives x = 819.
        POINT pt = mid;
        switch (c.side) {
        case stkDockRight: pt.x = area.right + c.distance; break;
        case stkDockLeft: pt.x = area.left - c.distance; break;
        case stkDockTop: pt.y = area.top - c.distance; break;
        default: pt.y = area.bottom + c.distance; break;
        }
        CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
        context.BeginDrag(dragGroupOf(b), dragMiddleOf(dragGroupOf(b)->CSTKDockingPaneBase::GetWindowRect()));
        context.Move(pt);
        if (c.expect < 0) {
            EXPECT_EQ(context.GetTarget(), nullptr) << c.side << " " << c.distance;
        } else {
            // Docking at an edge of the whole area is reported with the top pane as the target,
            // not with the nearest group.
            EXPECT_EQ(context.GetTarget(), host.manager.GetTopPane()) << c.side << " " << c.distance;
            EXPECT_EQ(context.GetDirection(), c.expect);
        }
        context.EndDrag();
    }
}

TEST(DockingDragContext, DropsPerPointAndModifier) {
    enum Where { OnCaptionOfA, BeyondRight, ClientMiddle, InsideClientLeft };
    struct Case {
        Where where;
        bool ctrl;
        const char* expect;  // the arrangement after the drop ([] an emptied holder)
        int action;          // the action each pane was told
    };
    // With Ctrl held, the two points that would dock give a floating frame instead. Expected text
    // ending in F(...) has that frame after the docked part, where B's old holder remains as [].
    const Case cases[] = {
        {OnCaptionOfA, false, "V(H([A,B],client))", stkPaneActionAttached},
        {BeyondRight, false, "H(V(H([A],client)),[B])", stkPaneActionDocked},
        {BeyondRight, true, "V(H([A],client),[]) F(H([B]))", stkPaneActionFloated},
        {ClientMiddle, false, "V(H([A],client),[]) F(H([B]))", stkPaneActionFloated},
        {InsideClientLeft, false, "V(H([A],[B],client))", stkPaneActionDocked},
        {InsideClientLeft, true, "V(H([A],client),[]) F(H([B]))", stkPaneActionFloated},
    };
    for (const Case& c : cases) {
        DragHost host;
        const RECT area = host.area();
        const RECT client = host.manager.GetClientPane()->GetWindowRect();
        POINT pt{};
        switch (c.where) {
        case OnCaptionOfA: {
            const RECT rc = dragRectOf(dragGroupOf(host.a));
            pt = POINT{(rc.left + rc.right) / 2, rc.top + 5};
            break;
        }
        // 10 pixels beyond the edge, inside the 20 in which the whole area still takes a drop.
        case BeyondRight: pt = POINT{area.right + 10, (area.top + area.bottom) / 2}; break;
        case ClientMiddle: pt = dragMiddleOf(client); break;
        // 5 pixels inside the client docks next to it, while the client's middle is too far from
        // its edges and floats.
        case InsideClientLeft: pt = POINT{client.left + 5, (client.top + client.bottom) / 2}; break;
        }
        std::vector<int> actions;
        // Installed after the host is laid out, so the set-up's own actions are not counted;
        // within the drag only the three outcomes of a drop are kept.
        host.site.notify = [&](WPARAM code, LPARAM value) -> LRESULT {
            if (code == STK_DPN_ACTION) {
                const int action = reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value)->action;
                if (action == stkPaneActionFloated || action == stkPaneActionDocked || action == stkPaneActionAttached)
                    actions.push_back(action);
            }
            return 0;
        };
        CSTKDockingPaneTabbedContainer* group = dragGroupOf(host.b);
        const POINT start = dragMiddleOf(dragRectOf(group));
        host.screen.script().moveTo(start);
        host.screen.run();
        // Ctrl goes down before the first move and comes up only after the button is released, so
        // it is held at the moment of the drop.
        if (c.ctrl)
            host.screen.script().keyDown(VK_CONTROL);
        host.screen.script().moveTo(POINT{start.x + 30, start.y - 30}).moveTo(pt).up();
        if (c.ctrl)
            host.screen.script().keyUp(VK_CONTROL);
        // Drag takes the scripted moves in its own loop, which is why they are queued before this
        // call; run then plays whatever is left.
        host.manager.GetDockingContext()->Drag(group, start);
        host.screen.run();
        host.manager.GetCurrentLayout()->Normalize();
        host.layout();
        std::string text = describe(host.manager.GetTopPane());
        // Hidden frames are left out here, which describeAll would list as well.
        for (CSTKDockingPaneBase* node : host.manager.GetPaneStack())
            if (node->GetType() == stkDockingPaneTypeMiniWnd && !node->IsHidden())
                text += " " + describe(node);
        EXPECT_EQ(text, c.expect) << c.where << " ctrl " << c.ctrl;
        // The group holds only B, so exactly one action is expected: a second or a missing one
        // fails.
        EXPECT_EQ(actions, std::vector<int>{c.action}) << c.where << " ctrl " << c.ctrl;
        // The mouse capture must have been given up, whichever way the drag ended.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(DockingDragContext, PressingOrReleasingCtrlLooksAgain) {
    DragHost host;
    const RECT area = host.area();
    const POINT beyond{area.right + 10, (area.top + area.bottom) / 2};
    CSTKDockingPaneTabbedContainer* group = dragGroupOf(host.b);
    const POINT start = dragMiddleOf(dragRectOf(group));
    CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
    std::vector<CSTKDockingPaneBase*> targets;
    // Runs from within the script, so it reads the target while the drag is still going on.
    const auto record = [&] { targets.push_back(context.GetTarget()); };
    host.screen.script().moveTo(start);
    host.screen.run();
    // The pointer stays at the same point after the second move. Any change of target between the
    // recordings therefore comes from the key alone.
    host.screen.script()
        .moveTo(POINT{start.x + 30, start.y})
        .moveTo(beyond)
        .call(record)
        .keyDown(VK_CONTROL)
        .call(record)
        .keyUp(VK_CONTROL)
        .call(record)
        .key(VK_ESCAPE);
    context.Drag(group, start);
    host.screen.run();
    EXPECT_EQ(targets,
              (std::vector<CSTKDockingPaneBase*>{host.manager.GetTopPane(), nullptr, host.manager.GetTopPane()}));
    // Escape ends the drag without a drop.
    EXPECT_EQ(describeAll(host.manager), "V(H([A],client),[B])");
}

TEST(DockingDragContext, KeyboardMovesTenPixelsPerArrow) {
    struct Case {
        std::vector<int> keys;
        int dx;
        int dy;
        bool floats;
    };
    // Steps add up per axis: three times right is 30, 0, and down then left is -10, 10. Without an
    // arrow key the drag ends where it began.
    const Case cases[] = {
        {{VK_RIGHT, VK_RIGHT, VK_RIGHT}, 30, 0, true},
        {{VK_DOWN, VK_LEFT}, -10, 10, true},
        {{}, 0, 0, false},
    };
    for (const Case& c : cases) {
        DragHost host;
        CSTKDockingPaneTabbedContainer* group = dragGroupOf(host.a);
        const RECT before = dragRectOf(group);
        for (int key : c.keys)
            host.screen.script().key(key);
        // Enter finishes the keyboard move and accepts the position reached.
        host.screen.script().key(VK_RETURN);
        // The start point -1, -1 stands for a drag without the pointer; the arrow keys supply the
        // movement.
        host.manager.GetDockingContext()->Drag(group, POINT{-1, -1});
        host.screen.run();
        host.layout();
        CSTKDockingPaneMiniWnd* frame = dragFrameOf(host.a);
        EXPECT_EQ(frame != nullptr, c.floats);
        if (!frame) {
            // Enter alone changes nothing.
            EXPECT_EQ(describeAll(host.manager), "V(H([A],client),[B])");
            continue;
        }
        // The frame takes over the place the docked group had, so its corner is compared with the
        // group's old rectangle plus the steps.
        const RECT after = frame->GetWindowRect();
        EXPECT_EQ(after.left, before.left + c.dx);
        EXPECT_EQ(after.top, before.top + c.dy);
    }
}

TEST(DockingDragContext, FloatingRectangleKeepsTenPixelsOnTheWorkArea) {
    DragHost host;
    const RECT screen{0, 0, 1280, 1024};
    CSTKDockingPaneTabbedContainer* group = dragGroupOf(host.b);
    const RECT rc = dragRectOf(group);
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    const POINT start = dragMiddleOf(rc);
    struct Move {
        int dx, dy;
        int left, top;
    };
    // Each move ends with part of the rectangle still on the screen.
    const Move moves[] = {
        {screen.right - 5 - rc.left, 0, screen.right - 10, rc.top},
        {-(rc.right - 5), 0, 10 - w, rc.top},
        {0, screen.bottom - 3 - rc.top, rc.left, screen.bottom - 10},
        {0, -(rc.bottom - 2), rc.left, 10 - h},
    };
    CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
    for (const Move& m : moves) {
        context.BeginDrag(group, start);
        context.Move(POINT{start.x + m.dx, start.y + m.dy});
        EXPECT_EQ(context.GetFloatRect().left, m.left) << m.dx << "," << m.dy;
        EXPECT_EQ(context.GetFloatRect().top, m.top) << m.dx << "," << m.dy;
        // The rectangle is shifted back onto the screen, not cut down, so its width stays the
        // same.
        EXPECT_EQ(context.GetFloatRect().right - context.GetFloatRect().left, w);
        context.EndDrag();
    }
    // A move that leaves the screen entirely keeps the last rectangle.
    context.BeginDrag(group, start);
    // At 5000 pixels to the left nothing of the rectangle touches the screen. This is the first
    // move of the drag, so the last valid rectangle is the one it started with.
    context.Move(POINT{start.x - 5000, start.y});
    EXPECT_EQ(context.GetFloatRect().left, rc.left);
    context.EndDrag();
}

TEST(DockingDragContext, StickyFrameSnapsBelowAnother) {
    struct Case {
        int gap;  // pixels between the other frame's bottom and this one's top
        bool snaps;
    };
    // A gap of up to 14 pixels is closed and 15 is left alone; an overlap of 10 is pulled back to
    // the edge as well.
    for (const Case c : {Case{10, true}, Case{14, true}, Case{15, false}, Case{-10, true}}) {
        DragHost host;
        host.manager.m_bStickyFloatingFrames = TRUE;
        // The other frame ends at y = 400 and the moving one starts at 600. Their left edges are
        // 20 pixels apart, so x is expected to stay at 720.
        CSTKDockingPaneMiniWnd* other = host.manager.FloatPane(host.a, RECT{700, 300, 900, 400});
        CSTKDockingPaneMiniWnd* moving = host.manager.FloatPane(host.b, RECT{720, 600, 920, 700});
        host.layout();
        ASSERT_TRUE(IsWindowVisible(other->m_hWnd));
        CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
        const POINT start{800, 610};
        context.BeginDrag(moving->GetTopContainer(), start);
        // The pointer holds Ctrl's effect off: nothing to dock to out here.
        context.Move(POINT{start.x, start.y - (600 - 400) + c.gap});
        EXPECT_EQ(context.GetFloatRect().top, c.snaps ? 400 : 400 + c.gap) << c.gap;
        EXPECT_EQ(context.GetFloatRect().left, 720);
        context.EndDrag();
    }
}

TEST(DockingDragContext, OverAFloatingFrameOnlyItsGroupsCount) {
    DragHost host;
    CSTKDockingPane* c = host.pane(3, "C", stkDockRight);
    host.layout();
    const RECT docked = dragRectOf(dragGroupOf(host.a));
    // C's frame lies over A's group.
    CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(c, docked);
    host.layout();
    ASSERT_TRUE(IsWindowVisible(frame->m_hWnd));
    const RECT floating = dragRectOf(dragGroupOf(c));
    CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
    CSTKDockingPaneTabbedContainer* dragged = dragGroupOf(host.b);
    // Near the floating group's bottom edge: that group takes it.
    context.BeginDrag(dragged, dragMiddleOf(dragRectOf(dragged)));
    // 3 pixels above the bottom edge, close enough for that edge to be chosen.
    context.Move(POINT{(floating.left + floating.right) / 2, floating.bottom - 3});
    EXPECT_EQ(context.GetTarget(), dragGroupOf(c));
    EXPECT_EQ(context.GetDirection(), stkDockBottom);
    context.EndDrag();
    // Near A's left edge, which lies under the frame: nothing, and no
    // docking at the area's edges either.
    context.BeginDrag(dragged, dragMiddleOf(dragRectOf(dragged)));
    // Halfway down and 25 pixels in, the point is too far from the edges of C's group to dock
    // there, and A's group underneath must not be picked in its place.
    context.Move(POINT{std::max(floating.left, docked.left) + 25, (floating.top + floating.bottom) / 2});
    EXPECT_EQ(context.GetTarget(), nullptr);
    context.EndDrag();
}

TEST(DockingDragContext, NodeThatMayNotFloatTakesAnyEdgeOfAGroup) {
    DragHost host;
    // Set on the pane before the drag begins; the dragged group has no other pane.
    host.b->SetOptions(stkPaneNoFloatable);
    CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
    CSTKDockingPaneTabbedContainer* dragged = dragGroupOf(host.b);
    const RECT target = dragRectOf(dragGroupOf(host.a));
    context.BeginDrag(dragged, dragMiddleOf(dragRectOf(dragged)));
    // The middle of A's group is far from its edges, yet one is taken.
    context.Move(dragMiddleOf(target));
    EXPECT_EQ(context.GetTarget(), dragGroupOf(host.a));
    // Near one edge the choice is definite, so here the direction is checked too, where the middle
    // above only had to give the right target.
    context.Move(POINT{target.left + 3, (target.top + target.bottom) / 2});
    EXPECT_EQ(context.GetDirection(), stkDockLeft);
    context.EndDrag();
}

TEST(DockingDragContext, SiteReplacingTheLayoutMidDragEndsIt) {
    DragHost host;
    // Runs when the site receives WM_USER + 1, and removes the group being dragged along with
    // everything else.
    host.site.onUser = [&] { host.manager.DestroyAll(); };
    CSTKDockingPaneTabbedContainer* group = dragGroupOf(host.b);
    const POINT start = dragMiddleOf(dragRectOf(group));
    host.screen.script().moveTo(start);
    host.screen.run();
    host.screen.script()
        .moveTo(POINT{start.x + 40, start.y - 40})
        .call([&] { PostMessage(host.site.m_hWnd, WM_USER + 1, 0, 0); })
        .moveTo(POINT{start.x + 80, start.y - 80})
        .up();
    host.manager.GetDockingContext()->Drag(group, start);
    host.screen.run();
    // From here on neither the group nor the host's a and b may be used, since their panes are
    // gone; the checks ask only the manager and its context.
    EXPECT_EQ(host.manager.GetCurrentLayout()->GetPaneList().size(), 0u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(host.manager.GetDockingContext()->GetNode(), nullptr);
}

TEST(DockingDragContext, GuidesAppearOverTheGroupUnderThePointer) {
    struct Case {
        int style;
        SIZE cross;
        POINT leftPart;    // a point of the cross's left arm
        POINT centrePart;  // a point of its centre
    };
    // For each style the centre point is half the cross's size, 93 / 2 = 46 or 89 / 2 = 44, and
    // the left point has the same height but lies 12 pixels from the edge.
    const Case cases[] = {
        {0, SIZE{93, 93}, POINT{12, 46}, POINT{46, 46}},
        {1, SIZE{89, 89}, POINT{12, 44}, POINT{44, 44}},
    };
    for (const Case& c : cases) {
        DragHost host;
        host.screen.backend().setCompositor(true);
        CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
        // The guides are layered windows, so the context needs this function; the test goes no
        // further when it cannot be had.
        context.m_pfnSetLayeredWindowAttributes = STKDockingLayeredAttributes();
        ASSERT_NE(context.m_pfnSetLayeredWindowAttributes, nullptr);
        host.manager.m_bAlphaDockingContext = TRUE;
        host.manager.m_bShowDockingContextStickers = TRUE;
        host.manager.m_nDockingContextStickerStyle = c.style;
        CSTKDockingPaneTabbedContainer* dragged = dragGroupOf(host.b);
        CSTKDockingPaneTabbedContainer* target = dragGroupOf(host.a);
        const RECT rc = dragRectOf(target);
        context.BeginDrag(dragged, dragMiddleOf(dragRectOf(dragged)));
        // Drag is not used here, so the test opens the loop state itself; EndLoop below has to
        // match it.
        context.InitLoop();
        // 60 pixels below the group's middle is still over the group but clear of the cross, which
        // reaches at most 46 from its centre.
        context.Move(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 + 60});
        ASSERT_EQ(context.GetStickerTarget(), target);
        // The cross over the group and a guide at each side of the area.
        ASSERT_EQ(context.GetStickers().size(), 5u);
        CSTKDockingPaneContextStickerWnd* cross = context.GetStickers().front();
        // A single cross window serves the centre and all four sides, so its kind combines their
        // flags.
        EXPECT_EQ(cross->m_nKind, static_cast<UINT>(stkStickerCross | stkStickerCenter | stkStickerLeft |
                                                    stkStickerRight | stkStickerTop | stkStickerBottom));
        RECT crossRect{};
        GetWindowRect(cross->m_hWnd, &crossRect);
        EXPECT_EQ(crossRect.right - crossRect.left, c.cross.cx);
        EXPECT_EQ(crossRect.bottom - crossRect.top, c.cross.cy);
        // Away from every guide: a drop would float.
        EXPECT_EQ(context.GetTarget(), nullptr);
        // On the left arm: docks at A's left, the arm drawn highlighted.
        context.Move(POINT{crossRect.left + c.leftPart.x, crossRect.top + c.leftPart.y});
        EXPECT_EQ(context.GetTarget(), target);
        EXPECT_EQ(context.GetDirection(), stkDockLeft);
        EXPECT_EQ(cross->m_nSelectedPart, static_cast<UINT>(stkStickerLeft));
        // On the centre: attaches.
        context.Move(POINT{crossRect.left + c.centrePart.x, crossRect.top + c.centrePart.y});
        // The target is the same group as for the left arm; only IsAttach tells joining its tabs
        // from docking beside it.
        EXPECT_EQ(context.GetTarget(), target);
        EXPECT_TRUE(context.IsAttach());
        context.EndLoop();
        // The guides are gone after EndLoop already, before the drag itself is ended.
        EXPECT_TRUE(context.GetStickers().empty());
        context.EndDrag();
    }
}

}  // namespace

namespace {

TEST(DockingDragContext, ContentsFollowThePointerWhenAsked) {
    DragHost host;
    // Has to be set before the first move: with it the group itself floats and follows, where
    // otherwise only the context's rectangle changes until the drop.
    host.manager.m_bShowContentsWhileDragging = TRUE;
    CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
    CSTKDockingPaneTabbedContainer* group = dragGroupOf(host.b);
    const POINT start = dragMiddleOf(dragRectOf(group));
    context.BeginDrag(group, start);
    context.InitLoop();
    // Out over the screen, away from every edge: B floats at once.
    context.Move(POINT{900, 700});
    CSTKDockingPaneMiniWnd* frame = dragFrameOf(host.b);
    ASSERT_NE(frame, nullptr);
    // Floating moves the content into a new frame, and the context goes on with that frame's top
    // container in place of the node given to BeginDrag.
    EXPECT_EQ(context.GetNode(), frame->GetTopContainer());
    const RECT first = frame->GetWindowRect();
    // Further moves move that frame.
    context.Move(POINT{950, 720});
    const RECT second = frame->GetWindowRect();
    // The frame follows the difference between the two pointer positions: 950 - 900 and 720 - 700.
    EXPECT_EQ(second.left - first.left, 50);
    EXPECT_EQ(second.top - first.top, 20);
    context.EndLoop();
    context.EndDrag();
    // Ending the drag keeps the frame that was made during it and creates no second one.
    EXPECT_EQ(dragFrameOf(host.b), frame);
}

}  // namespace

namespace {

// A window that keeps the messages it is sent.
class DragRecorder : public CWnd {
public:
    DragRecorder() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    // The window is destroyed here, while the override and the list still exist; messages sent
    // during the destruction can still reach WindowProc.
    ~DragRecorder() override { DestroyWindow(); }
    // One object belongs to one window handle, so it must not be copied.
    DragRecorder(const DragRecorder&) = delete;
    DragRecorder& operator=(const DragRecorder&) = delete;
    std::vector<UINT> seen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only the two messages the test posts are kept; all messages still go on to CWnd.
        if (message == WM_APP + 7 || message == WM_LBUTTONUP)
            seen.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(DockingDragContext, FloatingMidDragHandlesOneWaitingMessageButNotTheDragsInput) {
    // A waiting message of the program is handled right after the group
    // floats; a release of the button is left for the drag loop.
    struct Case {
        UINT posted;
        bool handled;
    };
    for (const Case c : {Case{WM_APP + 7, true}, Case{WM_LBUTTONUP, false}}) {
        DragHost host;
        host.manager.m_bShowContentsWhileDragging = TRUE;
        DragRecorder recorder;
        MSG drain{};
        // Empties the queue left by the set-up, so that the message posted below is the only one
        // waiting when the group floats.
        while (PeekMessage(&drain, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&drain);
            DispatchMessage(&drain);
        }
        CSTKDockingPaneContext& context = *host.manager.GetDockingContext();
        CSTKDockingPaneTabbedContainer* group = dragGroupOf(host.b);
        context.BeginDrag(group, dragMiddleOf(dragRectOf(group)));
        context.InitLoop();
        // Posted before the move that floats the group, and nothing but that move handles messages
        // until the checks.
        PostMessage(recorder.m_hWnd, c.posted, 0, 0);
        context.Move(POINT{900, 700});
        ASSERT_NE(dragFrameOf(host.b), nullptr) << c.posted;
        EXPECT_EQ(recorder.seen.size(), c.handled ? 1u : 0u) << c.posted;
        MSG left{};
        // The counterpart of the check above: a message that was not handled must still be in the
        // queue. The filter on window and message keeps others from being taken for it.
        EXPECT_EQ(PeekMessage(&left, recorder.m_hWnd, c.posted, c.posted, PM_REMOVE) != FALSE, !c.handled) << c.posted;
        context.EndLoop();
        context.EndDrag();
    }
}

}  // namespace

namespace {

TEST(DockingDragContext, TheMoveMenuMovesAFloatingFrameOrAGroupByTheKeyboard) {
    // Keys after the menu opens: choose Move (or not), then the keyboard
    // move's own keys.
    struct Case {
        const char* name;
        bool floating;
        std::vector<UINT> keys;
        int dx;  // how far the floating frame moved
        bool sameLayout;
    };
    // Down and Enter choose Move in the menu, and the keys after them steer the move: two steps
    // right make 20 pixels. In the third case Escape takes back the one step already made, so the
    // frame is where it was.
    const Case cases[] = {
        {"float, two steps right", true, {VK_DOWN, VK_RETURN, VK_RIGHT, VK_RIGHT, VK_RETURN}, 20, true},
        {"float, Escape in the menu", true, {VK_ESCAPE}, 0, true},
        {"float, Escape in the move", true, {VK_DOWN, VK_RETURN, VK_RIGHT, VK_ESCAPE}, 0, true},
        {"docked, Escape in the move", false, {VK_DOWN, VK_RETURN, VK_LEFT, VK_ESCAPE}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragHost host;
        CSTKDockingPaneMiniWnd* frame = nullptr;
        if (c.floating) {
            // Floating takes B out of the docked layout, so the layout text is read only after
            // this.
            frame = host.manager.FloatPane(dragGroupOf(host.b), RECT{700, 500, 900, 650});
            ASSERT_NE(frame, nullptr);
            host.layout();
        }
        const std::string before = describe(host.manager.GetTopPane());
        const RECT frameBefore = frame ? frame->GetWindowRect() : RECT{};
        bool menuShown = false;
        auto& script = host.screen.script();
        // Opened from inside the script because the menu waits for input in its own loop; the
        // steps queued below run while it is open.
        script.call([&] { host.manager.ShowMoveMenu(host.b); });
        // Queued right after the opening and before any key, so it sees the menu before a choice
        // or Escape closes it.
        script.call([&] { menuShown = popupMenuActive(); });
        for (const UINT key : c.keys)
            script.key(static_cast<int>(key));
        host.screen.run();
        EXPECT_TRUE(menuShown);
        if (frame) {
            // The keyboard move must keep the same frame and not float B into a new one.
            ASSERT_EQ(dragFrameOf(host.b), frame);
            const RECT after = frame->GetWindowRect();
            EXPECT_EQ(after.left - frameBefore.left, c.dx);
            EXPECT_EQ(after.top, frameBefore.top);
        }
        // Compares the docked part only; a floating frame's position is covered by the rectangle
        // checks above.
        EXPECT_EQ(describe(host.manager.GetTopPane()) == before, c.sameLayout);
    }
}

}  // namespace
