#include "toolkit/commandbars/controls/ControlButton.h"

#include "platform/mfc/window/CControlBar.h"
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

TEST(ControlButton, OnAMenuItExecutesOnReleaseAndOnAToolBarThroughThePressLoop)
{
    struct Case {
        const char* name;
        bool popup;
        Release release;
        std::vector<int> afterDown;
        std::vector<int> afterUp;
    };
    const Case cases[] = {
        {"menu", true, Release::Inside, {}, {300}},
        {"tool bar", false, Release::Inside, {}, {300}},
        {"tool bar, released outside", false, Release::Outside, {}, {}},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        bartest::Site site;
        ASSERT_TRUE(site.make(RECT{0, 0, 600, 400}));
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        CSTKCommandBar* bar = nullptr;
        CSTKPopupBar* menu = nullptr;
        if (c.popup) {
            menu = CSTKPopupBar::CreatePopupBar(&bars);
            menu->SetOwnerSite(&site);
            bar = menu;
        } else {
            // A bar of its own on the site, where the pointer reaches it.
            bar = new CSTKToolBar;
            bar->SetCommandBars(&bars);
            bar->SetPosition(stkBarTop);
            ASSERT_TRUE(bar->CreateBar(&site, RECT{0, 0, 600, 30}));
        }
        CSTKControl* button = bar->GetControls()->Add(stkControlButton, 300);
        button->SetCaption("Go");
        ASSERT_NE(dynamic_cast<CSTKControlButton*>(button), nullptr);
        if (menu)
            ASSERT_TRUE(menu->PopupAt(100, 100));
        else
            static_cast<CSTKToolBar*>(bar)->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
        std::vector<int> afterDown{-1};
        auto& s = screen.script();
        s.move(bar->GetSafeHwnd(), bartest::centreOf(button)).down();
        s.call([&] { afterDown = site.commands; });
        if (c.release == Release::Outside)
            s.move(bar->GetSafeHwnd(), POINT{button->GetRect().right + 200, button->GetRect().bottom + 100});
        s.up();
        screen.run();
        EXPECT_EQ(afterDown, c.afterDown) << c.name;
        EXPECT_EQ(site.commands, c.afterUp) << c.name;
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->InternalRelease();
    }
}

TEST(ControlButton, TheKeyboardExecutesAtOnceAndADisabledButtonNever)
{
    uitest::Screen screen;
    bartest::Site site;
    ASSERT_TRUE(site.make(RECT{0, 0, 600, 400}));
    CSTKCommandBars bars;
    bars.SetSite(&site);
    bars.EnableDocking();
    CSTKToolBar* bar = bars.AddToolBar("Tools", 50);
    ASSERT_NE(bar, nullptr);
    CSTKControl* button = bar->GetControls()->Add(stkControlButton, 300);
    button->SetCaption("Go");
    bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    button->OnClick(TRUE, POINT{0, 0});
    EXPECT_EQ(site.commands, std::vector<int>{300});
    button->SetEnabled(0);
    button->OnClick(TRUE, POINT{0, 0});
    EXPECT_FALSE(button->OnLButtonUp(bartest::centreOf(button)));
    EXPECT_EQ(site.commands, std::vector<int>{300});
}

TEST(ControlButton, InCustomiseModeAClickSelectsInsteadOfExecuting)
{
    uitest::Screen screen;
    bartest::Site site;
    ASSERT_TRUE(site.make(RECT{0, 0, 600, 400}));
    CSTKCommandBars bars;
    bars.SetSite(&site);
    bars.EnableDocking();
    CSTKToolBar* bar = bars.AddToolBar("Tools", 50);
    ASSERT_NE(bar, nullptr);
    CSTKControl* button = bar->GetControls()->Add(stkControlButton, 300);
    button->SetCaption("Go");
    bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    bars.SetCustomizeMode(TRUE);
    for (BOOL keyboard : {FALSE, TRUE}) {
        bars.SetDragControl(nullptr);
        button->OnClick(keyboard, bartest::centreOf(button));
        EXPECT_EQ(bars.GetDragControl(), button) << keyboard;
        EXPECT_EQ(bar->GetSelected(), -1) << keyboard;
    }
    EXPECT_TRUE(site.commands.empty());
    bars.SetDragControl(nullptr);
}
