/*
 * Drives popup and split-button controls as a user would and checks whether their menus open and
 * which commands reach the site. Small frame objects build a site window with a tool bar; mouse
 * input is queued on a uitest::Screen script and takes effect in run(), while keys go straight to
 * the bar's hook handler. Click points on the tool bars come from a committed layout, so
 * CalcLayout has to precede them. Tracking state sits in the shared CSTKMouseManager instance and
 * is dropped before the windows go.
 */
#include "toolkit/commandbars/controls/ControlPopup.h"

#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;
using namespace bartest;

namespace {

// A tool bar with a split button (id 300) opening a three-item menu.
struct SplitFrame {
    // An int and not a bool, because the tests pass kSplitCommandDisabled or
    // kSplitDropDownDisabled, which switch off one part of the button, as well as TRUE.
    explicit SplitFrame(int enabled) {
        site.make(RECT{0, 0, 600, 400});
        bar = new CSTKToolBar;
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 30});
        split = addPopup(bar, "Split", makeMenu(nullptr, 3), stkControlSplitButtonPopup);
        split->SetID(300);
        split->SetCaption("Split");
        split->SetEnabled(enabled);
        // The command rect and the control's rect are read from this committed layout, so both
        // click points must be worked out after it.
        bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
        command = bar->GetPaintManager()->GetSplitButtonCommandRect(split);
        const RECT& r = split->GetRect();
        onCommand = POINT{(command.left + command.right) / 2, (r.top + r.bottom) / 2};
        onArrow = POINT{r.right - 3, (r.top + r.bottom) / 2};
    }
    ~SplitFrame() {
        // Tracking ends first, while the bar and its window still exist. Then the reference held
        // since new is given up, and the site window goes last.
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->InternalRelease();
        site.DestroyWindow();
    }
    Site site;
    CSTKToolBar* bar = nullptr;
    CSTKControlPopup* split = nullptr;
    RECT command{0, 0, 0, 0};
    POINT onCommand{0, 0};
    POINT onArrow{0, 0};
};

// Each case builds its own frame, so a menu opened by one cannot affect the next. Enter opens the
// menu here, whereas on a fully enabled button the same key sends command 300.
TEST(ControlPopupSplit, WithItsCommandPartDisabledItOpensByKeyAndArrowButIgnoresTheCommandPart) {
    enum How { Enter, Down, ClickCommand, ClickArrow };
    struct Case {
        How how;
        bool opens;
    };
    for (const Case c : {Case{Enter, true}, Case{Down, true}, Case{ClickCommand, false}, Case{ClickArrow, true}}) {
        uitest::Screen screen;
        SplitFrame frame(kSplitCommandDisabled);
        // Guards the test itself: if the two click points fell in the same part, the ClickCommand
        // and ClickArrow cases would prove nothing.
        ASSERT_LT(frame.command.right, frame.onArrow.x);
        if (c.how == Enter || c.how == Down) {
            // OnHookKeyDown is called directly, with no earlier input to prepare the bar, so
            // tracking mode and the selected control are set by hand.
            frame.bar->SetTrackingMode(1, FALSE, TRUE);
            frame.bar->SetSelected(frame.split->GetIndex(), 1);
            frame.bar->OnHookKeyDown(c.how == Enter ? VK_RETURN : VK_DOWN, 0);
        } else {
            screen.script().click(frame.bar->GetSafeHwnd(), c.how == ClickCommand ? frame.onCommand : frame.onArrow);
            screen.run();
        }
        EXPECT_EQ(frame.split->GetPopuped() != 0, c.opens) << c.how;
        EXPECT_TRUE(frame.site.commands.empty()) << c.how;
    }
}

TEST(ControlPopupSplit, WithItsDropDownPartDisabledItNeverOpens) {
    uitest::Screen screen;
    SplitFrame frame(kSplitDropDownDisabled);
    // Opening is refused on both direct routes, through the control and through the bar by index,
    // before the mouse is tried.
    EXPECT_FALSE(frame.split->OnSetPopup(TRUE));
    EXPECT_FALSE(frame.bar->SetPopuped(frame.split->GetIndex()));
    screen.script().click(frame.bar->GetSafeHwnd(), frame.onArrow);
    screen.run();
    EXPECT_FALSE(frame.split->GetPopuped());
    EXPECT_FALSE(frame.split->GetCommandBar()->IsVisible());
    // Its command part still runs.
    screen.script().click(frame.bar->GetSafeHwnd(), frame.onCommand);
    screen.run();
    // A single 300 also shows that the earlier arrow click sent no command, as the log is not
    // cleared in between.
    EXPECT_EQ(frame.site.commands, std::vector<int>{300});
}

TEST(ControlPopupSplit, AnEnabledSplitButtonRunsByKeyAndOpensByArrow) {
    uitest::Screen screen;
    SplitFrame frame(TRUE);
    frame.bar->SetTrackingMode(1, FALSE, TRUE);
    frame.bar->SetSelected(frame.split->GetIndex(), 1);
    frame.bar->OnHookKeyDown(VK_RETURN, 0);
    EXPECT_EQ(frame.site.commands, std::vector<int>{300});
    EXPECT_FALSE(frame.split->GetPopuped());
    screen.script().click(frame.bar->GetSafeHwnd(), frame.onArrow);
    screen.run();
    EXPECT_TRUE(frame.split->GetPopuped());
}

// With default index 1 the submenu's ids, counted from 2000, give command 2001. Index -1 sets no
// default, so nothing is sent.
TEST(ControlPopupDefault, DoubleClickingASubmenuItemRunsTheSubmenusDefaultItem) {
    struct Case {
        int defaultIndex;
        std::vector<int> commands;
    };
    for (const Case& c : {Case{1, {2001}}, Case{-1, {}}}) {
        uitest::Screen screen;
        Site site;
        site.make(RECT{0, 0, 600, 400});
        CSTKPopupBar* menu = makeMenu(nullptr, 1);
        menu->SetOwnerSite(&site);
        CSTKPopupBar* sub = makeMenu(nullptr, 3, 2000);
        if (c.defaultIndex >= 0)
            sub->GetControl(c.defaultIndex)->SetItemDefault(TRUE);
        CSTKControlPopup* more = addPopup(menu, "More", sub);
        ASSERT_TRUE(menu->PopupAt(100, 100));
        screen.run();
        // Both clicks are queued before one run, so that they arrive together as a double click.
        screen.script().click(menu->GetSafeHwnd(), centreOf(more)).click(menu->GetSafeHwnd(), centreOf(more));
        screen.run();
        EXPECT_EQ(site.commands, c.commands);
        // Tracking has ended exactly when a command ran. Without a default item the menu is still
        // tracking, which is why the cleanup below has to stop it.
        EXPECT_EQ(menu->GetTrackingMode() == 0, !c.commands.empty());
        CSTKMouseManager::Instance().SendTrackLostAll();
        menu->InternalRelease();
        site.DestroyWindow();
    }
}

// Command bars in customise mode with an empty tool bar along the top of
// their site.
struct CustomizeFrame {
    CustomizeFrame() {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bars.SetCustomizeMode(TRUE);
        bar = static_cast<CSTKToolBar*>(bars.AddToolBar());
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 30});
    }
    ~CustomizeFrame() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        site.DestroyWindow();
    }
    CustomizeFrame(const CustomizeFrame&) = delete;
    CustomizeFrame& operator=(const CustomizeFrame&) = delete;
    // Declared before the command bars, which are given its address: members are destroyed in
    // reverse order, so the site object outlives them.
    Site site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;
};

// The File menu is open and its submenu is the drop target. Dragging File itself must not open a
// submenu that File contains; dragging the unrelated Edit over the same point does open it.
TEST(ControlPopupCustomize, AMenuDraggedOverItsOwnSubmenuDoesNotOpenIt) {
    struct Case {
        bool ownMenu;
        bool opens;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        uitest::Screen screen;
        CustomizeFrame f;
        CSTKPopupBar* fileMenu = makeMenu(&f.bars, 2);
        CSTKControlPopup* sub = addPopup(fileMenu, "Sub", makeMenu(&f.bars, 2, 2000));
        CSTKControlPopup* file = addPopup(f.bar, "File", fileMenu);
        CSTKControlPopup* edit = addPopup(f.bar, "Edit", makeMenu(&f.bars, 2, 3000));
        f.bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
        ASSERT_TRUE(f.bar->SetPopuped(file->GetIndex()));
        fileMenu->OnCustomizeDragOver(c.ownMenu ? file : edit, centreOf(sub), 1);
        EXPECT_EQ(sub->GetPopuped() != 0, c.opens) << c.ownMenu;
        EXPECT_EQ(sub->GetCommandBar()->IsVisible() != 0, c.opens);
    }
}

// The same press on File ends in two ways. Released in place it opens the menu; dragged to Edit's
// right edge it changes the order from File, Edit to Edit, File and opens nothing. The bar's
// GetPopuped is compared with 0 as an index, so 0 means that the first title is open.
TEST(ControlPopupCustomize, APressInCustomiseModeOpensTheMenuAndADragMovesIt) {
    struct Case {
        bool drag;
        const char* first;
        bool open;
    };
    for (const Case c : {Case{false, "File", true}, Case{true, "Edit", false}}) {
        uitest::Screen screen;
        CustomizeFrame f;
        CSTKToolBar* bar = f.bar;
        CSTKControlPopup* file = addPopup(bar, "File", makeMenu(&f.bars, 2));
        CSTKControlPopup* edit = addPopup(bar, "Edit", makeMenu(&f.bars, 2, 3000));
        bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
        // A copy, not a reference, so the drop point stays fixed while the drag rearranges the
        // bar.
        const RECT target = edit->GetRect();
        auto& s = screen.script();
        s.move(bar->GetSafeHwnd(), centreOf(file)).down();
        if (c.drag)
            s.move(bar->GetSafeHwnd(), POINT{target.right - 2, (target.top + target.bottom) / 2});
        s.up();
        screen.run();
        ASSERT_EQ(bar->GetControlCount(), 2) << c.drag;
        EXPECT_STREQ(bar->GetControl(0)->GetCaption(), c.first) << c.drag;
        // A click opens the menu and leaves the title where it was.
        EXPECT_EQ(bar->GetPopuped() == 0, c.open) << c.drag;
        // The drag control is File in both cases: it sits at index 1 after the drag and at index 0
        // after a click.
        EXPECT_EQ(f.bars.GetDragControl(), bar->GetControl(c.drag ? 1 : 0)) << c.drag;
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

}  // namespace
