/*
 * Drives one command-bar button by mouse, by keyboard and in customise mode, and reads from the
 * site which command ids arrive. Mouse input is queued on the screen's script first and then
 * played, while keyboard clicks go straight to the button's handler. The site's command list is
 * the shared record: empty means nothing ran, and 300 is the button's id.
 */
#include "toolkit/commandbars/controls/ControlButton.h"

#include "platform/uitest/Screen.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Where the press goes and where the button comes up.
enum class Release { Inside, Outside };

}  // namespace

TEST(ControlButton, OnAMenuItExecutesOnReleaseAndOnAToolBarThroughThePressLoop) {
    struct Case {
        const char* name;
        bool popup;
        Release release;
        std::vector<int> afterUp;
    };
    const Case cases[] = {
        {"menu", true, Release::Inside, {300}},
        {"tool bar", false, Release::Inside, {300}},
        {"tool bar, released outside", false, Release::Outside, {}},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        bartest::BarOnSite on;
        CSTKCommandBar* bar = on.bar;
        CSTKControl* button = on.first();
        CSTKPopupBar* menu = nullptr;
        if (c.popup) {
            menu = bartest::makeMenu(&on.bars, 0);
            // Gives the menu the same site as the tool bar, so both kinds of case are judged by
            // on.site.commands.
            menu->SetOwnerSite(&on.site);
            button = menu->GetControls()->Add(stkControlButton, 300);
            bar = menu;
            ASSERT_TRUE(menu->PopupAt(100, 100));
        } else {
            on.layout();
        }
        ASSERT_NE(dynamic_cast<CSTKControlButton*>(button), nullptr);
        // The -1 makes the empty check below fail if the queued callback does not run, so an empty
        // list really shows that the press alone executed nothing.
        std::vector<int> afterDown{-1};
        auto& s = screen.script();
        s.move(bar->GetSafeHwnd(), bartest::centreOf(button)).down();
        s.call([&] { afterDown = on.site.commands; });
        if (c.release == Release::Outside)
            s.move(bar->GetSafeHwnd(), POINT{button->GetRect().right + 200, button->GetRect().bottom + 100});
        s.up();
        screen.run();
        EXPECT_TRUE(afterDown.empty()) << c.name;
        EXPECT_EQ(on.site.commands, c.afterUp) << c.name;
        CSTKMouseManager::Instance().SendTrackLostAll();
        if (menu)
            menu->InternalRelease();
    }
}

TEST(ControlButton, TheKeyboardExecutesAtOnceAndADisabledButtonNever) {
    uitest::Screen screen;
    bartest::BarOnSite on;
    on.layout();
    CSTKControl* button = on.first();
    // TRUE marks a keyboard click; the command is in the list as soon as the call returns, with no
    // script to run.
    button->OnClick(TRUE, POINT{0, 0});
    EXPECT_EQ(on.site.commands, std::vector<int>{300});
    button->SetEnabled(0);
    button->OnClick(TRUE, POINT{0, 0});
    EXPECT_FALSE(button->OnLButtonUp(bartest::centreOf(button)));
    EXPECT_EQ(on.site.commands, std::vector<int>{300});
}

TEST(ControlButton, InCustomiseModeAClickSelectsInsteadOfExecuting) {
    uitest::Screen screen;
    bartest::BarOnSite on;
    on.layout();
    CSTKControl* button = on.first();
    on.bars.SetCustomizeMode(TRUE);
    for (BOOL keyboard : {FALSE, TRUE}) {
        // Cleared on each pass so that the drag control found below was set by this click and not
        // by the previous one.
        on.bars.SetDragControl(nullptr);
        // The customisation drag ends where it started: the button stays.
        const POINT at = bartest::centreOf(button);
        // Queued before OnClick so that the move and the release are already waiting while the
        // click is handled.
        screen.script().move(on.bar->GetSafeHwnd(), at).up();
        button->OnClick(keyboard, at);
        EXPECT_EQ(on.bar->GetControl(0), button) << keyboard;
        EXPECT_EQ(on.bars.GetDragControl(), button) << keyboard;
        EXPECT_EQ(on.bar->GetSelected(), -1) << keyboard;
    }
    EXPECT_TRUE(on.site.commands.empty());
    on.bars.SetDragControl(nullptr);
}
