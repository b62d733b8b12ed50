#include "RibbonFixture.h"
#include "toolkit/ribbon/bar/RibbonNavigation.h"
#include "toolkit/ribbon/bar/RibbonPopups.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VNT;
using namespace ribbontest;

namespace {

// Shift+Tab in the key lists below.
constexpr int kBackTab = -kRibbonKeyTab;

// Two tabs; the first has three groups of three controls (ids 100.., 200..,
// 300..) standing in columns of three; at this width the last group
// collapses, and its popup shows them side by side at full size.
constexpr int kWidth = 190;
struct NavigationScene {
    NavigationScene() {
        bar.minimumFrameSize = 0;
        tab = bar.AddTab(1, "&Home");
        for (int g = 1; g <= 3; ++g)
            addGroup(tab, g, 3);
        addGroup(bar.AddTab(2, "&View"), 4, 2);
        bar.CalcHeight(kWidth);
    }
    void press(int key) {
        if (key == kRibbonKeyAlt)
            bar.OnAltKey(key);
        else
            bar.OnTrackingKey(key < 0 ? -key : key, key < 0);
    }
    // Where the keyboard is: "off", "tabN" (tab row, tab id N), "ctrlN",
    // "buttonN" (group N's popup button), "popupN:M" (group N's popup with
    // control M selected).
    std::string where() const {
        if (!bar.IsTracking())
            return "off";
        if (const CSTKRibbonGroupPopup* popup = bar.GetGroupPopup())
            return "popup" + std::to_string(popup->Source()->id) + ":" +
                   (popup->selected ? std::to_string(popup->selected->id) : "-");
        if (bar.IsTabRowFocused())
            return "tab" + std::to_string(bar.GetSelectedTab()->id);
        const CSTKRibbonControl* control = bar.GetSelectedControl();
        if (!control)
            return "none";
        if (control->group && control == control->group->popupButton.get())
            return "button" + std::to_string(control->group->id);
        return "ctrl" + std::to_string(control->id);
    }

    CSTKRibbonBar bar;
    CSTKRibbonTab* tab = nullptr;
};

constexpr int kAlt = kRibbonKeyAlt;
constexpr int kDown = kRibbonKeyDown;
constexpr int kUp = kRibbonKeyUp;
constexpr int kLeft = kRibbonKeyLeft;
constexpr int kRight = kRibbonKeyRight;
constexpr int kEnter = kRibbonKeyReturn;
constexpr int kEsc = kRibbonKeyEscape;
constexpr int kTab = kRibbonKeyTab;

struct WalkCase {
    std::vector<int> keys;
    const char* where;
    int executed;  // the control that ran once (0: none ran)
};

const WalkCase kWalks[] = {
    {{kAlt}, "tab1", 0},
    {{kAlt, kRight}, "tab2", 0},
    {{kAlt, kDown}, "ctrl100", 0},
    {{kAlt, kTab}, "ctrl100", 0},
    {{kAlt, kDown, kDown, kDown}, "ctrl102", 0},
    {{kAlt, kDown, kDown, kDown, kDown}, "ctrl102", 0},
    {{kAlt, kDown, kDown, kRight}, "ctrl201", 0},
    {{kAlt, kDown, kDown, kRight, kLeft}, "ctrl101", 0},
    {{kAlt, kDown, kRight, kRight}, "button3", 0},
    {{kAlt, kDown, kUp}, "tab1", 0},
    {{kAlt, kDown, kBackTab}, "button3", 0},
    {{kAlt, kDown, kEsc}, "tab1", 0},
    {{kAlt, kDown, kEsc, kEsc}, "off", 0},
    {{kAlt, kDown, kDown, kEnter}, "off", 101},
    // The collapsed group's popup: opened from the keyboard with its first
    // control selected; arrows and Tab move inside it, Escape goes back to
    // its button, Enter runs the ribbon's control.
    {{kAlt, kDown, kRight, kRight, kEnter}, "popup3:300", 0},
    {{kAlt, kDown, kRight, kRight, kEnter, kRight}, "popup3:301", 0},
    {{kAlt, kDown, kRight, kRight, kEnter, kRight, kLeft}, "popup3:300", 0},
    {{kAlt, kDown, kRight, kRight, kEnter, kDown}, "popup3:300", 0},
    {{kAlt, kDown, kRight, kRight, kEnter, kTab, kTab, kTab}, "popup3:300", 0},
    {{kAlt, kDown, kRight, kRight, kEnter, kBackTab}, "popup3:302", 0},
    {{kAlt, kDown, kRight, kRight, kEnter, kEsc}, "button3", 0},
    {{kAlt, kDown, kRight, kRight, kEnter, kRight, kRight, kEnter}, "off", 302},
};

TEST(RibbonKeyboard, WalkingTheGroupsAndPopups) {
    for (const WalkCase& c : kWalks) {
        NavigationScene s;
        ASSERT_EQ(groupStates(s.bar), "333 333 C");
        std::string keys;
        for (int key : c.keys) {
            s.press(key);
            keys += std::to_string(key) + " ";
        }
        SCOPED_TRACE(keys);
        EXPECT_EQ(s.where(), c.where);
        for (const auto& group : s.tab->Groups().Items())
            for (const auto& control : group->GetControls())
                EXPECT_EQ(control->executed, control->id == c.executed ? 1 : 0) << control->id;
    }
}

TEST(RibbonKeyboard, MinimisedTabPopupWalk) {
    NavigationScene s;
    s.bar.SetMinimized(true);
    s.bar.CalcHeight(kWidth);
    s.press(kAlt);
    EXPECT_FALSE(s.bar.IsTabRowFocused());
    // The tab's mnemonic opens its popup; Down enters it.
    ASSERT_TRUE(s.bar.OnAltKey('H'));
    ASSERT_EQ(s.bar.GetTabPopup(), s.tab);
    s.press(kDown);
    EXPECT_EQ(s.where(), "ctrl100");
    s.press(kRight);
    EXPECT_EQ(s.where(), "ctrl200");
    s.press(kEsc);
    EXPECT_EQ(s.where(), "tab1");
    EXPECT_EQ(s.bar.GetTabPopup(), s.tab);
    s.press(kDown);
    s.press(kDown);
    s.press(kEnter);
    EXPECT_EQ(s.where(), "off");
    EXPECT_EQ(s.bar.GetTabPopup(), nullptr);
    EXPECT_EQ(s.tab->Groups().Items()[0]->GetControls()[1]->executed, 1);
}

TEST(RibbonKeyboard, DisabledAndHiddenControlsAreSkipped) {
    NavigationScene s;
    CSTKRibbonGroup& first = *s.tab->Groups().Items()[0];
    first.GetControls()[1]->enabled = false;
    s.press(kAlt);
    s.press(kDown);
    s.press(kDown);
    EXPECT_EQ(s.where(), "ctrl102");
    s.press(kTab);
    EXPECT_EQ(s.where(), "ctrl200");
    // A tab without groups keeps the tab row.
    CSTKRibbonBar empty;
    empty.minimumFrameSize = 0;
    empty.AddTab(1, "Home");
    empty.CalcHeight(300);
    empty.OnAltKey(kAlt);
    EXPECT_TRUE(empty.OnTrackingKey(kDown));
    EXPECT_TRUE(empty.IsTabRowFocused());
}

TEST(RibbonKeyboard, TipOfACollapsedControlOpensItsGroupFirst) {
    NavigationScene s;
    s.press(kAlt);
    ASSERT_TRUE(s.bar.OnAltKey('H'));
    ASSERT_EQ(s.bar.GetTipLevel(), 2);
    const CSTKRibbonGroup& last = *s.tab->Groups().Items()[2];
    // The tip list is replaced while a tip runs: the caller passes its own.
    const std::vector<STKRibbonKeyboardTip> levelTwo = s.bar.GetKeyboardTips();
    for (const STKRibbonKeyboardTip& tip : levelTwo)
        if (tip.control == last.GetControls()[1].get())
            s.bar.OnKeyboardTip(tip);
    // The group's popup is open with its own tips, all shown, and the same
    // control selected and run.
    CSTKRibbonGroupPopup* popup = s.bar.GetGroupPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Source().get(), &last);
    ASSERT_NE(popup->selected, nullptr);
    EXPECT_EQ(popup->selected->id, 301);
    EXPECT_EQ(last.GetControls()[1]->executed, 1);
    EXPECT_EQ(s.bar.GetTipLevel(), 1);
    int shown = 0;
    for (const STKRibbonKeyboardTip& tip : s.bar.GetKeyboardTips()) {
        EXPECT_EQ(tip.control->group, &popup->Group());
        shown += tip.visible ? 1 : 0;
    }
    EXPECT_EQ(shown, 3);
    // The popup button's own tip opens the popup without running anything.
    NavigationScene t;
    t.press(kAlt);
    t.bar.OnAltKey('H');
    const CSTKRibbonGroup& collapsed = *t.tab->Groups().Items()[2];
    const std::vector<STKRibbonKeyboardTip> tips = t.bar.GetKeyboardTips();
    for (const STKRibbonKeyboardTip& tip : tips)
        if (tip.control == collapsed.popupButton.get())
            t.bar.OnKeyboardTip(tip);
    EXPECT_EQ(t.where(), "popup3:300");
    int shownInPopup = 0;
    for (const STKRibbonKeyboardTip& tip : t.bar.GetKeyboardTips())
        shownInPopup += tip.visible ? 1 : 0;
    EXPECT_EQ(shownInPopup, 3);
    for (const auto& control : collapsed.GetControls())
        EXPECT_EQ(control->executed, 0);
}

TEST(RibbonKeyboard, PopupOutlivesItsGroup) {
    NavigationScene s;
    s.bar.OnAltKey(kAlt);
    const std::shared_ptr<CSTKRibbonGroupPopup> popup = s.bar.OpenGroupPopup(s.tab->Groups().Items()[2].get(), true);
    ASSERT_NE(popup, nullptr);
    // The tabs go while the popup is open: running its control stays sound.
    s.bar.RemoveAllTabs();
    EXPECT_TRUE(s.bar.OnTrackingKey(kEnter));
    EXPECT_EQ(popup->Group().GetControls()[0]->executed, 1);
    EXPECT_EQ(s.bar.GetGroupPopup(), nullptr);
}

}  // namespace
