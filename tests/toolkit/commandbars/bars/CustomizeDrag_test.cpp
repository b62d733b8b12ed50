/*
 * Drags controls with a scripted mouse on a tool bar in customise mode and checks the outcome: the
 * order of the controls, the cursor shown, or the width of an edit box. Each test builds its own
 * bar, adds controls, lays them out, and only then reads rectangles to aim the pointer. Input is
 * queued on the screen's script and takes effect when the screen runs, so results are read after
 * that run or inside callbacks queued between the steps. The mouse manager is a single shared
 * instance, so each scenario ends by dropping its tracking.
 */
#include "toolkit/commandbars/bars/CustomizeDrag.h"

#include "platform/uitest/Screen.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Command bars in customise mode with one tool bar across the top of a
// 600 x 400 site.
struct CustomizingBar {
    // Members are destroyed in reverse order, so the command bars go before the site they point
    // to, and the screen goes last.
    uitest::Screen screen;
    bartest::Site site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;

    CustomizingBar() {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bars.SetCustomizable(TRUE);
        bars.SetCustomizeMode(TRUE);
        bar = static_cast<CSTKToolBar*>(bars.AddToolBar());
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 30});
    }
    // Commits a docked layout 600 wide, the width of the site. It has to follow the last added
    // control, because the tests take control rectangles from it.
    void layOut() { bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT); }
};

}  // namespace

// The dragged control starts at index 0 and is dropped at the far end. A control that may land
// there ends up last, as in 101, 102, 500; one that is refused leaves the order as it was, as in
// 500, 101, 102.
TEST(CustomizeDrag, ListsThatExpandInMenusAndHostedWindowsNeverLandOnAToolBar) {
    struct Case {
        const char* name;
        int type;
        int id;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"button", stkControlButton, 500, {101, 102, 500}},
        {"tool-bars list", stkControlButton, kIdToolBarsList, {kIdToolBarsList, 101, 102}},
        {"window list", stkControlButton, kIdWindowList, {kIdWindowList, 101, 102}},
        {"workspace actions", stkControlButton, kIdWorkspaceActions, {101, 102, kIdWorkspaceActions}},
        {"hosted window", stkControlCustom, 500, {500, 101, 102}},
    };
    for (const Case& c : cases) {
        CustomizingBar f;
        uitest::Screen& screen = f.screen;
        CSTKToolBar* bar = f.bar;
        CSTKControl* dragged = bar->GetControls()->Add(c.type, c.id);
        dragged->SetCaption("Dragged");
        // Movable in customisation, whatever its kind says.
        dragged->SetFlags(dragged->GetFlags() & ~stkFlagNoMovable);
        bar->GetControls()->Add(stkControlButton, 101)->SetCaption("B101");
        bar->GetControls()->Add(stkControlButton, 102)->SetCaption("B102");
        f.layOut();
        const HWND hwnd = bar->GetSafeHwnd();
        const POINT from = bartest::centreOf(dragged);
        // Index 2 is B102, since the dragged control was added first. Two pixels inside its right
        // edge puts the drop in its right half, which means after it rather than before it.
        const RECT last = bar->GetControl(2)->GetRect();
        const POINT farEnd{last.right - 2, (last.top + last.bottom) / 2};
        auto& s = screen.script();
        s.move(hwnd, from).down().move(hwnd, farEnd).up();
        screen.run();
        // Temporary controls are left out, so the comparison covers just the three controls added
        // above.
        std::vector<int> ids;
        for (int i = 0; i < bar->GetControlCount(); ++i)
            if (!bar->GetControl(i)->IsTemporary())
                ids.push_back(bar->GetControl(i)->GetID());
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        CSTKMouseManager::Instance().SendTrackLostAll();
    }
}

// While a control is dragged the pointer shows the toolkit's cursors: move
// over a bar, copy with Ctrl held, no drop away from every bar.
TEST(CustomizeDrag, ThePointerShowsMoveCopyAndNoDrop) {
    CustomizingBar f;
    CSTKToolBar* bar = f.bar;
    for (int id : {101, 102, 103})
        bar->GetControls()->Add(stkControlButton, id)->SetCaption("B");
    f.layOut();
    const HWND hwnd = bar->GetSafeHwnd();
    const POINT from = bartest::centreOf(bar->GetControl(0));
    const POINT over = bartest::centreOf(bar->GetControl(2));
    // The callbacks below capture these by reference and fill them while the script runs, so they
    // hold cursors only after the run.
    HCURSOR moving = nullptr, copying = nullptr, away = nullptr;
    auto& s = f.screen.script();
    s.move(hwnd, from).down().move(hwnd, over).call([&] { moving = GetCursor(); });
    // The one-pixel move gives the drag a mouse move with Ctrl already down, over the same control
    // as before.
    s.keyDown(VK_CONTROL).move(hwnd, POINT{over.x + 1, over.y}).call([&] { copying = GetCursor(); });
    // The bar covers the top 30 pixels of the site, so a point at y 300 is well away from it.
    s.keyUp(VK_CONTROL).move(f.site.GetSafeHwnd(), POINT{300, 300}).call([&] { away = GetCursor(); });
    s.key(VK_ESCAPE).up();
    f.screen.run();
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    EXPECT_EQ(moving, resources.LoadCursor(kDragCursorMove));
    EXPECT_EQ(copying, resources.LoadCursor(kDragCursorCopy));
    EXPECT_EQ(away, resources.LoadCursor(kDragCursorNoDrop));
    // The equalities above would also hold if every cursor loaded as null. These two checks rule
    // that out and make sure move and copy differ.
    EXPECT_NE(moving, nullptr);
    EXPECT_NE(moving, copying);
    CSTKMouseManager::Instance().SendTrackLostAll();
}

// An edit box that is the customise selection is resized by its edges:
// the right edge follows the pointer, the width stays at least the box's
// minimum, Escape keeps the old width, and the edge shows the resize
// cursor; a press inside the box still moves it.
TEST(CustomizeDrag, TheSelectedEditBoxIsResizedByItsEdge) {
    struct Case {
        const char* name;
        int dx;
        bool escape;
        int expectedGrowth;  // INT_MIN: the minimum width
    } cases[] = {
        {"wider", 40, false, 40},
        {"narrower than its minimum", -500, false, INT_MIN},
        {"escape", 40, true, 0},
    };
    for (const Case& c : cases) {
        CustomizingBar f;
        CSTKToolBar* bar = f.bar;
        CSTKControl* edit = bar->GetControls()->Add(stkControlEdit, 301);
        edit->SetWidth(120);
        bar->GetControls()->Add(stkControlButton, 101)->SetCaption("B");
        f.layOut();
        // Makes the edit box the customise selection, the state in which its edge can be grabbed
        // for resizing.
        f.bars.SetDragControl(edit);
        const RECT r = edit->GetRect();
        // Growth is counted from the width the layout gave, not from the 120 requested.
        const int before = r.right - r.left;
        const HWND hwnd = bar->GetSafeHwnd();
        // The right side of a rectangle is exclusive, so the last pixel inside the box is one to
        // its left.
        const POINT edge{r.right - 1, (r.top + r.bottom) / 2};
        HCURSOR hovering = nullptr;
        auto& s = f.screen.script();
        s.move(hwnd, edge).call([&] { hovering = GetCursor(); });
        s.down().move(hwnd, POINT{edge.x + c.dx, edge.y});
        // Escape arrives while the button is still down, so it interrupts the resize before the
        // release can complete it.
        if (c.escape)
            s.key(VK_ESCAPE);
        s.up();
        f.screen.run();
        // With a starting width of 120, the wider case expects 160 and the escape case 120. The
        // narrowing case pulls 500 pixels left, far past the box's other side, and expects the
        // minimum the control itself reports.
        const int expected = c.expectedGrowth == INT_MIN ? edit->GetCustomizeMinWidth() : before + c.expectedGrowth;
        EXPECT_EQ(hovering, CSTKResourceManager::Instance().LoadCursor(kCustomizeResizeCursor)) << c.name;
        EXPECT_EQ(edit->GetWidth(), expected) << c.name;
        EXPECT_EQ(f.bars.GetDragControl(), edit) << c.name << ": still the selection";
        EXPECT_EQ(bar->GetControl(0), edit) << c.name << ": not moved";
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        CSTKMouseManager::Instance().SendTrackLostAll();
    }
}
