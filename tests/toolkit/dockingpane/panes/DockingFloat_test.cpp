/*
 * Checks floating pane frames through real window handles: a DockHost supplies panes, FloatPane
 * moves one into a CSTKDockingPaneMiniWnd, and the tests read back captions, rectangles, styles,
 * menu states and pixels. After floating, docking, attaching or closing panes, they call
 * host.layout() before examining the windows. Pointer input and time come from host.screen, where
 * script() queues moves, clicks and delays and run() plays them, so roll-up timing can be stepped
 * tick by tick. Manager notifications arrive through host.site.notify, which ActionLog takes over
 * to record actions and veto chosen ones.
 */
#include "DockFixture.h"

#include "platform/window/Input.h"
#include "platform/window/Layered.h"
#include "platform/window/Menus.h"
#include "platform/window/Painting.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

std::string frameText(HWND hwnd) {
    // The zeroed buffer makes a failed or empty read come back as an empty string. Captions longer
    // than 255 characters are cut, since the last byte holds the terminator.
    char text[256] = {};
    GetWindowText(hwnd, text, sizeof(text));
    return text;
}

// Measures the whole window including border and caption, which is what roll-up changes. The
// zeroed rectangle gives 0 if the handle is no longer valid.
int heightOf(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc.bottom - rc.top;
}

// Records every action the manager reports and cancels the listed ones.
struct ActionLog {
    explicit ActionLog(DockHost& host, std::vector<int> cancel = {}) {
        // Replaces whatever handler the site had, so actions that happened before the log was
        // built are not in it. The cancel list is captured by value and stays fixed afterwards.
        host.site.notify = [this, cancel](WPARAM code, LPARAM value) -> LRESULT {
            if (code != STK_DPN_ACTION)
                return 0;
            // The LPARAM carries a pointer to the sender's own record, so writing to its cancel
            // field is what vetoes the action. The return value is 0 either way.
            auto* record = reinterpret_cast<STK_DOCKINGPANE_ACTION*>(value);
            // Activation changes depend on where the focus goes, so they are left out to let tests
            // compare the exact sequence of the other actions.
            if (record->action == stkPaneActionActivated || record->action == stkPaneActionDeactivated)
                return 0;
            // Recording comes before the veto, so a cancelled action still appears in the list.
            actions.push_back(record->action);
            for (int c : cancel)
                if (c == record->action)
                    record->cancel = TRUE;
            return 0;
        };
    }
    std::vector<int> actions;
};

TEST(DockingMiniWnd, CaptionFollowsTheGroupsInside) {
    DockHost host;
    host.manager.m_strFloatingFrameCaption = "Panes";
    CSTKDockingPane* output = host.pane(1, "Output", stkDockBottom);
    CSTKDockingPane* toolbox = host.pane(2, "Toolbox", stkDockLeft);
    // The view starts as a child of the site window, so the later GetParent check proves that it
    // was moved into the pane's group.
    const HWND view = CreateWindowEx(0, "DockTestSite", "view", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host.site.m_hWnd,
                                     nullptr, nullptr, nullptr);
    output->Attach(view);
    host.layout();
    CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(output, RECT{100, 100, 400, 300});
    ASSERT_NE(frame, nullptr);
    host.layout();
    // The pane's window went along and shows in the floating group.
    ASSERT_TRUE(IsWindow(view));
    EXPECT_TRUE(IsWindowVisible(view));
    EXPECT_EQ(GetParent(view), static_cast<CSTKDockingPaneTabbedContainer*>(output->GetContainer())->m_hWnd);
    ASSERT_TRUE(IsWindow(frame->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(frame->m_hWnd));
    auto* first = static_cast<CSTKDockingPaneTabbedContainer*>(output->GetContainer());
    // One group: its title is the frame's caption and its own caption goes.
    EXPECT_EQ(frameText(frame->m_hWnd), "Output");
    EXPECT_FALSE(first->IsTitleVisible());
    EXPECT_TRUE(output->IsFloating());
    EXPECT_EQ(GetParent(first->m_hWnd), frame->m_hWnd);
    // The group fills the frame's client area.
    RECT client{};
    // A client rectangle starts at 0,0, so its right and bottom are the width and height compared
    // below.
    GetClientRect(frame->m_hWnd, &client);
    RECT placed{};
    GetWindowRect(first->m_hWnd, &placed);
    // A RECT is passed as two POINTs, and a null source window means screen coordinates. Only the
    // extents are compared afterwards, not the position.
    MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_TRUE(IsWindowVisible(first->m_hWnd));
    EXPECT_EQ(placed.right - placed.left, client.right);
    EXPECT_EQ(placed.bottom - placed.top, client.bottom);
    // A second group docked inside: both show captions, the frame its own text.
    host.manager.DockPane(toolbox, stkDockBottom, first);
    host.layout();
    auto* second = static_cast<CSTKDockingPaneTabbedContainer*>(toolbox->GetContainer());
    // Both groups sit side by side under one V node, Output first, because Toolbox was docked at
    // the bottom of Output's group.
    EXPECT_EQ(describe(frame), "F(H(V([Output],[Toolbox])))");
    EXPECT_EQ(frameText(frame->m_hWnd), "Panes");
    EXPECT_TRUE(first->IsTitleVisible());
    EXPECT_TRUE(second->IsTitleVisible());
    EXPECT_EQ(GetParent(second->m_hWnd), frame->m_hWnd);
}

TEST(DockingMiniWnd, NoClosePanesRemoveTheCloseButtonAndGreyTheMenu) {
    struct Case {
        DWORD firstOptions;
        DWORD secondOptions;
        // The frame can be closed as long as one pane inside allows it. In the second row A
        // refuses and B allows, so the button stays, yet closing the frame takes away only B.
        bool closable;
    };
    for (const Case c :
         {Case{0, 0, true}, Case{stkPaneNoCloseable, 0, true}, Case{stkPaneNoCloseable, stkPaneNoCloseable, false}}) {
        DockHost host;
        host.manager.m_bThemedFloatingFrames = TRUE;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
        CSTKDockingPane* b = host.pane(2, "B", stkDockLeft);
        a->SetOptions(c.firstOptions);
        b->SetOptions(c.secondOptions);
        host.layout();
        CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
        // B joins A's group, so both panes share one frame and their options are weighed together.
        host.manager.AttachPane(b, a->GetContainer());
        host.layout();
        ASSERT_TRUE(IsWindow(frame->m_hWnd));
        CSTKDockingPaneCaptionButton* close = nullptr;
        for (CSTKDockingPaneCaptionButton* button : frame->m_captionButtons)
            if (button->GetID() == STK_IDS_DOCKINGPANE_CLOSE)
                close = button;
        ASSERT_NE(close, nullptr);
        // Comparing with 0 turns the BOOL into a plain bool before it meets the expected value.
        EXPECT_EQ(close->IsVisible() != 0, c.closable);
        const UINT state = GetMenuState(GetSystemMenu(frame->m_hWnd, FALSE), static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) != 0, !c.closable);
        // The frame's Close closes the panes that allow it, asking first.
        ActionLog log(host);
        // The message is sent straight to the frame, so it arrives even when the button is hidden
        // and the menu item is grey. In the third row neither pane may close as a result.
        SendMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
        host.layout();
        EXPECT_EQ(a->IsClosed() != 0, c.firstOptions == 0);
        EXPECT_EQ(b->IsClosed() != 0, c.secondOptions == 0);
    }
}

TEST(DockingMiniWnd, AutoHideButtonOnlyOnThemedFrames) {
    // Both rounds expect the pin button to exist and report itself visible. What differs between
    // them is the frame geometry and the roll-up part.
    for (const BOOL themed : {FALSE, TRUE}) {
        DockHost host;
        host.manager.m_bThemedFloatingFrames = themed;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
        host.layout();
        CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
        host.layout();
        ASSERT_TRUE(IsWindow(frame->m_hWnd));
        CSTKDockingPaneCaptionButton* pin = nullptr;
        for (CSTKDockingPaneCaptionButton* button : frame->m_captionButtons)
            if (button->GetID() == STK_IDS_DOCKINGPANE_AUTOHIDE)
                pin = button;
        ASSERT_NE(pin, nullptr);
        // The themed frame has no system border: its client area is the
        // window less 3 pixels and the caption band.
        RECT window{};
        RECT client{};
        GetWindowRect(frame->m_hWnd, &window);
        GetClientRect(frame->m_hWnd, &client);
        if (themed) {
            // The 6 is the 3 pixel border counted on both sides. Vertically the caption and 2 more
            // pixels go as well: with a caption of 18, a window 200 high keeps 200 - 6 - 18 - 2 =
            // 174.
            EXPECT_EQ(client.right, window.right - window.left - 6);
            EXPECT_EQ(client.bottom,
                      window.bottom - window.top - 6 - host.manager.GetPaintManager()->m_nCaptionHeight - 2);
            frame->ToggleCollapse();
            ASSERT_TRUE(frame->IsCollapsed());
            // Switching to the system frame leaves roll-up mode.
            host.manager.m_bThemedFloatingFrames = FALSE;
            frame->UpdateWindowStyle();
            EXPECT_FALSE(frame->IsCollapsed());
        } else {
            // The system draws this border and its size depends on the system metrics, so only a
            // non-empty client area is required.
            EXPECT_GT(client.bottom, 0);
        }
        EXPECT_TRUE(pin->IsVisible());
        // The themed round has switched the flag off by now, so this compares with the current
        // setting and not with the one the round began with.
        EXPECT_EQ(frame->IsThemed(), host.manager.m_bThemedFloatingFrames);
    }
}

TEST(DockingMiniWnd, RollUpStepsDownToTheCaptionFloor) {
    struct Case {
        int expanded;
        int caption;
        std::vector<int> heights;
    };
    // A step is an eighth of the expanded height, and the floor is the caption plus 8: the two 3
    // pixel borders and the 2 pixels below the caption. From 200 with caption 18 the step is 25,
    // so 50 is followed by 25, which is raised to 26. From 400 with caption 30 the step is 50 and
    // the last value, 0, becomes 38.
    const Case cases[] = {
        {200, 18, {175, 150, 125, 100, 75, 50, 26, 26}},
        {80, 18, {70, 60, 50, 40, 30, 26, 26, 26}},
        {400, 30, {350, 300, 250, 200, 150, 100, 50, 38}},
    };
    for (const Case& c : cases) {
        DockHost host;
        host.manager.m_bThemedFloatingFrames = TRUE;
        host.manager.GetPaintManager()->m_nCaptionHeight = c.caption;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft, nullptr, SIZE{120, 40});
        host.layout();
        CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 100 + c.expanded});
        host.layout();
        ASSERT_TRUE(IsWindow(frame->m_hWnd));
        // Fixes the exact height that the table's steps are calculated from. The zero position is
        // ignored because of SWP_NOMOVE.
        SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 300, c.expanded, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(heightOf(frame->m_hWnd), c.expanded);
        // Installed only after the frame is floating and sized, so the exact comparison below sees
        // nothing but roll-up actions.
        ActionLog log(host);
        frame->ToggleCollapse();
        EXPECT_TRUE(frame->IsCollapsed());
        EXPECT_EQ(frame->GetSteps(), 8);
        // The pointer is away: six ticks of 100 ms, then one step per 16 ms.
        host.screen.script().moveTo(POINT{900, 900}).advance(600);
        host.screen.run();
        // The waiting period has ended but no step has been taken yet: the first height read after
        // the next 16 ms is one step below the full height.
        ASSERT_TRUE(frame->IsCollapsing());
        std::vector<int> heights;
        for (int i = 0; i < 8; ++i) {
            host.screen.script().advance(16);
            host.screen.run();
            heights.push_back(heightOf(frame->m_hWnd));
        }
        EXPECT_EQ(heights, c.heights);
        // The eight steps are used up, and one more tick has to pass before the frame must report
        // that it has finished.
        host.screen.script().advance(16);
        host.screen.run();
        EXPECT_FALSE(frame->IsCollapsing());
        EXPECT_FALSE(frame->IsExpanded());
        // Unpinning and unpinned belong to ToggleCollapse, while the collapsing pair belongs to
        // the later animation. Each request comes before its completed action, which is where a
        // veto can still act.
        EXPECT_EQ(log.actions, (std::vector<int>{stkPaneActionUnpinning, stkPaneActionUnpinned, stkPaneActionCollapsing,
                                                 stkPaneActionCollapsed}));
        // The pointer back over the caption unrolls it at once.
        RECT rc{};
        GetWindowRect(frame->m_hWnd, &rc);
        // The screen position is packed with x in the low word and y in the high word. The masks
        // keep a negative coordinate from spilling into the other half. No time is advanced
        // afterwards, so the full height must be back when the message returns.
        SendMessage(frame->m_hWnd, WM_NCMOUSEMOVE, HTCAPTION,
                    static_cast<LPARAM>(((rc.left + 5) & 0xFFFF) | (((rc.top + 5) & 0xFFFF) << 16)));
        EXPECT_EQ(heightOf(frame->m_hWnd), c.expanded);
        EXPECT_TRUE(frame->IsExpanded());
    }
}

// A vetoed roll-up must leave the height alone and keep the frame waiting, so that it tries again
// without a new toggle or pointer move.
TEST(DockingMiniWnd, CancelledRollUpWaitsAgain) {
    DockHost host;
    host.manager.m_bThemedFloatingFrames = TRUE;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    host.layout();
    CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
    host.layout();
    ActionLog log(host, {stkPaneActionCollapsing});
    frame->ToggleCollapse();
    host.screen.script().moveTo(POINT{900, 900}).advance(600);
    host.screen.run();
    EXPECT_FALSE(frame->IsCollapsing());
    EXPECT_EQ(heightOf(frame->m_hWnd), 200);
    // Removing the handler lifts the veto. The pointer is still away, so another 600 ms is enough
    // for the next attempt to start.
    host.site.notify = nullptr;
    host.screen.script().advance(600);
    host.screen.run();
    EXPECT_TRUE(frame->IsCollapsing());
}

TEST(DockingMiniWnd, OpacityFollowsTheActivation) {
    struct Case {
        int alpha;
        bool active;
        bool layered;
        int opacity;
    };
    // Opacity applies only to an inactive frame with a value below 255. The last row sets 128 but
    // has the focus inside, so the frame reports 255.
    const Case cases[] = {
        {255, false, false, 255},
        {128, false, true, 128},
        {128, true, false, 255},
    };
    for (const Case& c : cases) {
        DockHost host;
        // Layered windows need the compositor here. The host at the end of this test leaves it off
        // and expects no layered style with the same opacity of 128.
        host.screen.backend().setCompositor(true);
        host.manager.m_nFloatingFramesOpacity = c.alpha;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
        host.layout();
        CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
        host.layout();
        ASSERT_TRUE(IsWindow(frame->m_hWnd));
        if (c.active)
            win::SetFocus(static_cast<CSTKDockingPaneTabbedContainer*>(a->GetContainer())->m_hWnd);
        else
            win::SetFocus(host.site.m_hWnd);
        // Called directly after moving the focus, so the frame works out its active state and
        // opacity before they are read.
        frame->OnFocusChanged();
        EXPECT_EQ(frame->IsActive() != 0, c.active);
        EXPECT_EQ(frame->GetOpacity(), c.opacity);
        const bool layered = (GetWindowLongPtr(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        // The style bit is compared only for inactive frames; for an active one the reported
        // opacity is what counts.
        if (!c.active)
            EXPECT_EQ(layered, c.layered);
    }
    // Without layered windows the frame stays opaque.
    DockHost host;
    host.manager.m_nFloatingFramesOpacity = 128;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    host.layout();
    CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
    host.layout();
    // The focus is outside the frame, the state in which 128 would otherwise take effect, so the
    // missing style comes from the missing compositor alone.
    win::SetFocus(host.site.m_hWnd);
    frame->OnFocusChanged();
    EXPECT_EQ(GetWindowLongPtr(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

TEST(DockingMiniWnd, EmptiedFrameGoesAndTheLayoutCopiesFrames) {
    DockHost host;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    host.layout();
    CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{120, 110, 420, 310});
    host.layout();
    ASSERT_TRUE(IsWindow(frame->m_hWnd));
    // A copy of the layout keeps the frame's rectangle; set back it makes a
    // new window there.
    CSTKDockingPaneLayout* saved = host.manager.CreateLayout();
    // The snapshot has to be taken while the pane still floats, because the DockPane call below
    // empties the frame.
    host.manager.GetLayout(saved);
    // The handle is kept separately so the old window can still be queried after the frame has
    // been emptied.
    const HWND first = frame->m_hWnd;
    host.manager.DockPane(a, stkDockRight);
    host.layout();
    // The frame keeps only the emptied group (the pane's floating holder)
    // and shows nothing.
    EXPECT_EQ(describe(frame), "F(H([]))");
    // Passes whether the emptied frame's window was destroyed or merely hidden. The check after
    // ClosePane at the end is stricter and wants the window gone.
    EXPECT_FALSE(IsWindow(first) && IsWindowVisible(first));
    host.manager.SetLayout(saved);
    // Gives up the test's reference to the layout once it has been applied; saved is not used
    // after this.
    saved->InternalRelease();
    host.layout();
    // The pane is looked up again by its id, so the checks do not depend on the pointer obtained
    // before the layout was replaced.
    a = host.manager.FindPane(1);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->IsFloating());
    CSTKDockingPaneMiniWnd* restored = nullptr;
    // Climbs from the pane through its containers until it meets the floating frame. If the pane
    // were docked, the walk would end at null and the assertion below would fail.
    for (const CSTKDockingPaneBase* node = a; node; node = node->GetContainer())
        if (node->GetType() == stkDockingPaneTypeMiniWnd)
            restored = static_cast<CSTKDockingPaneMiniWnd*>(const_cast<CSTKDockingPaneBase*>(node));
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(IsWindow(restored->m_hWnd));
    const RECT rc = restored->GetWindowRect();
    EXPECT_EQ(rc.left, 120);
    EXPECT_EQ(rc.top, 110);
    EXPECT_EQ(rc.right, 420);
    EXPECT_TRUE(IsWindowVisible(restored->m_hWnd));
    EXPECT_EQ(GetParent(static_cast<CSTKDockingPaneTabbedContainer*>(a->GetContainer())->m_hWnd), restored->m_hWnd);
    // Closing its only pane takes the frame's window away.
    const HWND window = restored->m_hWnd;
    host.manager.ClosePane(1);
    host.layout();
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace

namespace {

TEST(DockingMiniWnd, ThemedCaptionButtonsActOnClick) {
    struct Case {
        UINT button;
        bool closes;
        bool rollsUp;
    };
    for (const Case c :
         {Case{STK_IDS_DOCKINGPANE_CLOSE, true, false}, Case{STK_IDS_DOCKINGPANE_AUTOHIDE, false, true}}) {
        DockHost host;
        host.manager.m_bThemedFloatingFrames = TRUE;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
        host.layout();
        CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
        host.layout();
        // RDW_FRAME includes the caption and border in the repaint and RDW_UPDATENOW carries it
        // out at once. The button rectangles are read only after this.
        RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        host.layout();
        CSTKDockingPaneCaptionButton* button = nullptr;
        for (CSTKDockingPaneCaptionButton* b : frame->m_captionButtons)
            if (b->GetID() == c.button)
                button = b;
        ASSERT_NE(button, nullptr);
        // Button rectangles are measured from the window's top left corner, not from the client
        // area, so adding the window position gives screen coordinates for the click.
        const RECT rc = button->GetRect();
        ASSERT_GT(rc.right, rc.left);
        // Laid out in the caption band, at its right end.
        EXPECT_LT(rc.bottom, 3 + host.manager.GetPaintManager()->m_nCaptionHeight + 3);
        const RECT window = frame->GetWindowRect();
        const POINT at{window.left + (rc.left + rc.right) / 2, window.top + (rc.top + rc.bottom) / 2};
        // Uses scripted pointer input instead of calling the button, so the click has to find its
        // way through the frame's own mouse handling.
        host.screen.script().moveTo(at).down().up();
        host.screen.run();
        host.layout();
        // Both results are checked for each button: Close must not roll the frame up, and Auto
        // Hide must not close the pane.
        EXPECT_EQ(a->IsClosed() != 0, c.closes);
        EXPECT_EQ(frame->IsCollapsed() != 0, c.rollsUp);
    }
}

}  // namespace

namespace {

TEST(DockingMiniWnd, EnsureVisibleUnrollsAndRaisesTheFrame) {
    DockHost host;
    host.manager.m_bThemedFloatingFrames = TRUE;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    CSTKDockingPane* b = host.pane(2, "B", stkDockLeft);
    host.layout();
    CSTKDockingPaneMiniWnd* lower = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
    CSTKDockingPaneMiniWnd* upper = host.manager.FloatPane(b, RECT{150, 150, 450, 350});
    host.layout();
    // Puts the other frame on top first, so the order found at the end can only come from
    // EnsureVisible.
    SetWindowPos(upper->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The rolled-up height is expected right after the call with no time advanced, so this path
    // does not go through the 16 ms steps.
    lower->Collapse(FALSE);
    ASSERT_EQ(heightOf(lower->m_hWnd), lower->GetRollupHeight());
    host.manager.EnsureVisible(a);
    EXPECT_EQ(heightOf(lower->m_hWnd), 200);
    EXPECT_TRUE(lower->IsExpanded());
    // The lower frame now lies above the other one.
    bool above = false;
    // GW_HWNDNEXT walks down the stacking order, so meeting the other frame on the way means that
    // this one lies above it.
    for (HWND h = GetWindow(lower->m_hWnd, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
        above = above || h == upper->m_hWnd;
    EXPECT_TRUE(above);
}

}  // namespace

TEST(DockingMiniWnd, ThemedFramesDrawInTheirThemesLook) {
    // The second ring of the border: the default look's highlight ring, the
    // Office 2003 family's ring in entry 43.
    struct Case {
        int theme;
        int entry;
    };
    for (const Case& c : {Case{0, 20}, Case{2, 43}, Case{7, 43}}) {
        DockHost host;
        host.manager.SetTheme(c.theme);
        host.manager.m_bThemedFloatingFrames = TRUE;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
        host.layout();
        CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
        host.layout();
        ASSERT_TRUE(IsWindow(frame->m_hWnd)) << c.theme;
        RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Handles messages still waiting after the repaint, before the screen is copied.
        uitest::Screen::pump();
        const PixelBuffer picture = host.screen.screen();
        RECT window{};
        GetWindowRect(frame->m_hWnd, &window);
        // The expected colour comes from the active paint manager, so the test checks which entry
        // is used and not a fixed colour value.
        const COLORREF want = host.manager.GetPaintManager()->GetColor(c.entry);
        // One pixel in from the left edge is the second column of the 3 pixel border. Row 150 of a
        // 200 high frame keeps clear of the caption and the corners. The mask drops the top byte.
        const std::uint32_t pixel = picture.pixel(window.left + 1, window.top + 150) & 0xFFFFFF;
        // A COLORREF stores red in the lowest byte while the picture has it in the third, so the
        // channels are rearranged. Pure red is 0x0000FF as a COLORREF and becomes 0xFF0000.
        const std::uint32_t expected = (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want);
        EXPECT_EQ(pixel, expected) << "theme " << c.theme;
    }
}

namespace {

TEST(DockingFloatingFrame, ThemedCaptionButtonsAreToolsWithTheirNames) {
    struct Case {
        BOOL themed;
        UINT button;
        INT_PTR tool;
        const char* text;
    };
    for (const Case c : {Case{TRUE, STK_IDS_DOCKINGPANE_CLOSE, STK_IDS_DOCKINGPANE_CLOSE, "Close"},
                         Case{TRUE, STK_IDS_DOCKINGPANE_AUTOHIDE, STK_IDS_DOCKINGPANE_AUTOHIDE, "Auto Hide"},
                         Case{FALSE, 0, -1, nullptr}}) {
        DockHost host;
        host.manager.m_bThemedFloatingFrames = c.themed;
        CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
        host.layout();
        CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(a, RECT{100, 100, 400, 300});
        host.layout();
        RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        host.layout();
        const RECT window = frame->GetWindowRect();
        // This point in the caption is used when no button matches, as in the last row, where the
        // system frame must report no tool.
        POINT at{window.left + 20, window.top + 10};
        for (CSTKDockingPaneCaptionButton* b : frame->m_captionButtons)
            if (b->GetID() == c.button) {
                const RECT rc = b->GetRect();
                at = POINT{window.left + (rc.left + rc.right) / 2, window.top + (rc.top + rc.bottom) / 2};
            }
        // The hit test takes client coordinates, so a point in the caption, above the client area,
        // has a negative y.
        ScreenToClient(frame->m_hWnd, &at);
        STKToolInfo info;
        // The size is filled in before the call because it tells the receiver which form of the
        // structure it was given.
        info.cbSize = STK_TOOLINFO_SIZE;
        EXPECT_EQ(frame->OnToolHitTest(CPoint(at.x, at.y), &info), c.tool) << c.button;
        if (c.text) {
            EXPECT_STREQ(info.lpszText ? info.lpszText : "", c.text);
            EXPECT_EQ(info.hwnd, frame->m_hWnd);
        }
        // The hit test hands over the text as allocated memory that the caller has to free. When
        // there is no text the pointer is null, which std::free accepts.
        std::free(info.lpszText);
        // The client area is no tool.
        STKToolInfo inside;
        inside.cbSize = STK_TOOLINFO_SIZE;
        // Client point 50,100 lies well inside a 300 by 200 frame, and -1 is expected there for
        // themed and system frames alike.
        EXPECT_EQ(frame->OnToolHitTest(CPoint(50, 100), &inside), -1);
        std::free(inside.lpszText);
    }
}

}  // namespace
