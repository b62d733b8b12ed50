// The ribbon window's own controls: the tab row as a control of the list
// (id 9604) that selects, moves along and announces the tabs and opens a
// minimised ribbon's tab popup; the groups' option and popup buttons and
// the group-scroll buttons, and what a press on each runs; the overflow
// popup's frame.
#include "RibbonFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/ribbon/bar/RibbonNavigation.h"
#include "toolkit/ribbon/bar/RibbonPopups.h"
#include "toolkit/ribbon/window/RibbonWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace VNT;
using namespace ribbontest;
using STKPaintThemes::CSTKRibbonTheme;

namespace {

// A frame that records the commands it receives.
class CommandFrame : public win::CWnd {
public:
    std::vector<int> commands;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        if (message == win::WM_COMMAND)
            commands.push_back(static_cast<int>(win::LOWORD(static_cast<win::DWORD>(wParam))));
        return win::CWnd::WindowProc(message, wParam, lParam);
    }
};

// A frame with a ribbon window of four tabs ("&Home" with three groups of
// three large controls, "&Insert" hidden, "&View" with one group, "&Data"
// disabled) and a quick-access command; optionally a system button.
struct TabRowScene {
    explicit TabRowScene(bool systemButton = true, int width = 300) {
        CSTKOffice2007Images::Instance().SetHandle(nullptr);
        theme.RefreshMetrics();
        home = bar.AddTab(1, "&Home");
        for (int g = 1; g <= 3; ++g)
            for (const auto& control : addGroup(home, g, 3)->GetControls())
                control->customStyle = kRibbonSizeLarge;
        addGroup(bar.AddTab(2, "&Insert"), 5, 1);
        bar.GetTab(1)->visible = false;
        addGroup(bar.AddTab(3, "&View"), 4, 1);
        addGroup(bar.AddTab(4, "&Data"), 6, 1);
        bar.GetTab(3)->enabled = false;
        if (systemButton)
            bar.AddSystemButton("File");
        bar.AddToQuickAccess(CSTKRibbonControl(50, "Save"));
        const char* cls = win::AfxRegisterWndClass(0);
        EXPECT_TRUE(
            frame.CreateEx(0, cls, "frame", win::WS_POPUP | win::WS_VISIBLE, 0, 0, width, 400, nullptr, nullptr));
        EXPECT_TRUE(ribbon.CreateRibbon(frame.GetSafeHwnd()));
        ribbon.RecalcLayout(width, 400);
        screen.run();
    }
    ~TabRowScene() {
        ribbon.ClosePopup();
        ribbon.DestroyWindow();
        frame.DestroyWindow();
    }
    void press(const win::RECT& r) {
        win::SendMessage(ribbon.GetSafeHwnd(), win::WM_LBUTTONDOWN, 0,
                         win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        win::SendMessage(ribbon.GetSafeHwnd(), win::WM_LBUTTONUP, 0,
                         win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        screen.run();
    }
    void key(int vk, win::UINT message = win::WM_KEYDOWN) {
        win::SendMessage(ribbon.GetSafeHwnd(), message, static_cast<win::WPARAM>(vk), 0);
        screen.run();
    }
    // Selects tab `from` and, when asked, lays the ribbon's window out
    // right to left.
    void start(int from, bool rightToLeft) {
        bar.SetSelectedTab(from);
        if (rightToLeft)
            win::SetWindowLongPtr(ribbon.GetSafeHwnd(), win::GWL_EXSTYLE,
                                  win::GetWindowLongPtr(ribbon.GetSafeHwnd(), win::GWL_EXSTYLE) | 0x00400000);
    }
    int indexOf(const CSTKControl* control) const {
        for (int i = 0; i < ribbon.GetControlCount(); ++i)
            if (ribbon.GetControl(i) == control)
                return i;
        return -1;
    }

    uitest::Screen screen;
    CSTKRibbonTheme theme;
    CSTKRibbonBar bar;
    CSTKRibbonTab* home = nullptr;
    CommandFrame frame;
    CSTKRibbonWnd ribbon{bar, theme};
};

// The colour a bar draws at `at` into a memory picture of `size`.
win::COLORREF drawnPixel(CSTKCommandBar& bar, win::SIZE size, win::POINT at) {
    win::HDC screenDc = win::GetDC(nullptr);
    win::HDC memory = win::CreateCompatibleDC(screenDc);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(screenDc, size.cx, size.cy);
    win::ReleaseDC(nullptr, screenDc);
    win::HGDIOBJ old = win::SelectObject(memory, bitmap);
    win::CDC dc;
    dc.Attach(memory);
    bar.DrawCommandBar(&dc, win::RECT{0, 0, size.cx, size.cy});
    dc.Detach();
    const win::COLORREF colour = win::GetPixel(memory, at.x, at.y);
    win::SelectObject(memory, old);
    win::DeleteObject(bitmap);
    win::DeleteDC(memory);
    return colour;
}

bool sameRect(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The tab row is a temporary popup control of id 9604 right after the
// system button and the quick-access controls; its items are the tabs and
// its place is the ribbon's tab-control rectangle; hidden tabs hide it.
TEST(RibbonControlTab, IsAControlOfTheListAfterTheSystemButtonAndQuickAccess) {
    for (const bool systemButton : {true, false}) {
        TabRowScene s(systemButton);
        CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(s.indexOf(tabs), (systemButton ? 1 : 0) + 1) << systemButton;
        if (systemButton)
            EXPECT_EQ(s.ribbon.GetControl(0), s.bar.GetSystemButton()->barControl);
        EXPECT_EQ(tabs->GetID(), kRibbonIdTabControl);
        EXPECT_EQ(tabs->GetType(), stkControlButtonPopup);
        EXPECT_TRUE(tabs->IsTemporary());
        EXPECT_EQ(tabs->GetFlags() & stkFlagNoMovable, static_cast<win::DWORD>(stkFlagNoMovable));
        EXPECT_EQ(tabs->GetParent(), &s.ribbon);
        EXPECT_TRUE(sameRect(tabs->GetRect(), s.bar.tabControlRect));
        EXPECT_FALSE(RectEmpty(tabs->GetRect()));
        ASSERT_EQ(tabs->GetItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(std::string(tabs->GetItem(i)->GetCaption().GetString()), s.bar.GetTab(i)->caption);
            EXPECT_EQ(tabs->TabOf(tabs->GetItem(i)), s.bar.GetTab(i));
            EXPECT_TRUE(sameRect(tabs->GetItem(i)->GetRect(), s.bar.GetTab(i)->rect));
        }
        EXPECT_EQ(tabs->GetCurSel(), 0);
        // The next controls: the quick-access customise and overflow
        // buttons, then the two group-scroll buttons.
        const int at = s.indexOf(tabs);
        EXPECT_EQ(s.ribbon.GetControl(at + 1)->GetID(), kRibbonIdQuickAccessCustomize);
        EXPECT_EQ(s.ribbon.GetControl(at + 2)->GetID(), kRibbonIdQuickAccessMore);
        EXPECT_EQ(s.ribbon.GetControl(at + 3), s.ribbon.GetScrollButton(true));
        EXPECT_EQ(s.ribbon.GetControl(at + 4), s.ribbon.GetScrollButton(false));
        // Hidden tabs hide the control (bit 1).
        s.bar.tabsVisible = false;
        s.bar.Invalidate();
        s.ribbon.RecalcLayout(300, 400);
        EXPECT_FALSE(tabs->IsVisible());
        EXPECT_EQ(tabs->GetHideFlags() & stkHideGeneric, static_cast<win::DWORD>(stkHideGeneric));
    }
}

// A press on a tab goes through the tab control: it selects the tab, and a
// veto leaves everything as it was; a hidden or disabled tab takes nothing.
TEST(RibbonControlTab, PressSelectsThroughTheControlAndTheVeto) {
    struct Case {
        const char* name;
        int pressed;
        bool veto;
        int selectedAfter;
    };
    const Case cases[] = {
        {"view", 2, false, 2},
        {"view vetoed", 2, true, 0},
        {"disabled data", 3, false, 0},
    };
    for (const Case& c : cases) {
        TabRowScene s;
        int asked = 0;
        s.bar.onTabChanging = [&](CSTKRibbonTab*) {
            ++asked;
            return c.veto;
        };
        const int layouts = s.bar.LayoutCount();
        s.press(s.bar.GetTab(c.pressed)->rect);
        EXPECT_EQ(s.bar.GetSelectedIndex(), c.selectedAfter) << c.name;
        EXPECT_EQ(s.ribbon.GetTabControl()->GetCurSel(), c.selectedAfter) << c.name;
        EXPECT_EQ(asked, c.pressed == 2 ? 1 : 0) << c.name;
        if (c.veto)
            EXPECT_EQ(s.bar.LayoutCount(), layouts) << c.name;
    }
}

// While the tab row has the keyboard, Left and Right move to the next
// visible, enabled tab that way (swapped in a right-to-left window); at
// the row's end the key is not the row's; Home and End are not the row's.
TEST(RibbonControlTab, ArrowsMoveAlongSelectableTabs) {
    struct Case {
        const char* name;
        int from;
        int key;
        bool rtl;
        bool used;
        int to;
    };
    const Case cases[] = {
        {"right skips the hidden tab", 0, kRibbonKeyRight, false, true, 2},
        {"left skips it back", 2, kRibbonKeyLeft, false, true, 0},
        {"right stops before the disabled tab", 2, kRibbonKeyRight, false, false, 2},
        {"left at the start", 0, kRibbonKeyLeft, false, false, 0},
        {"right-to-left swaps", 2, kRibbonKeyRight, true, true, 0},
        {"home is not the row's", 2, 0x24, false, false, 2},
        {"end is not the row's", 0, 0x23, false, false, 0},
    };
    for (const Case& c : cases) {
        TabRowScene s;
        s.start(c.from, c.rtl);
        s.key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
        ASSERT_TRUE(s.bar.IsTabRowFocused()) << c.name;
        ASSERT_EQ(s.bar.GetSelectedIndex(), c.from) << c.name;
        EXPECT_EQ(s.ribbon.GetTabControl()->OnKey(s.ribbon.GetSafeHwnd(), c.key), c.used) << c.name;
        EXPECT_EQ(s.bar.GetSelectedIndex(), c.to) << c.name;
        EXPECT_TRUE(s.ribbon.GetTabControl()->IsFocused()) << c.name;
    }
    // Through the window's keys: Right then Right again.
    TabRowScene s;
    s.key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    s.key(kRibbonKeyRight);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 2);
    EXPECT_EQ(s.ribbon.GetTabControl()->GetCurSel(), 2);
    s.key(kRibbonKeyRight);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 2);
    // Down leaves the row for the selected tab's controls.
    s.key(kRibbonKeyDown);
    EXPECT_FALSE(s.bar.IsTabRowFocused());
    ASSERT_NE(s.bar.GetSelectedControl(), nullptr);
    EXPECT_NE(s.bar.GetSelectedControl()->group, nullptr);
}

// The bar's selected control follows the keys: the tab control (chosen by
// a key, so it has the keyboard) while keys move over the tabs, the
// command-bar control of the selected group control after Down, the
// control Up chose from the bar's start (recorded with kind 3, every
// other keyboard move with 2), none once tracking ends. A tab
// chosen by its mnemonic from the groups takes the selection whole.
TEST(RibbonControlTab, BarSelectsTheTabControlWhileKeysMoveOverTabs) {
    enum class Selected { Tabs, GroupControl, BarStart, None };
    struct Case {
        const char* name;
        std::vector<int> keys;  // after Alt
        Selected selected;
    };
    const Case cases[] = {
        {"alt", {}, Selected::Tabs},
        {"right along the row", {kRibbonKeyRight}, Selected::Tabs},
        {"down to the groups", {kRibbonKeyDown}, Selected::GroupControl},
        {"down then right in the groups", {kRibbonKeyDown, kRibbonKeyRight}, Selected::GroupControl},
        {"up from the top row", {kRibbonKeyDown, kRibbonKeyUp}, Selected::Tabs},
        {"escape from the groups", {kRibbonKeyDown, kRibbonKeyEscape}, Selected::Tabs},
        {"up to the bar's start", {kRibbonKeyUp}, Selected::BarStart},
        {"down, up to the row, up again", {kRibbonKeyDown, kRibbonKeyUp, kRibbonKeyUp}, Selected::BarStart},
        {"a tab's key tip", {'V'}, Selected::Tabs},
        {"a tab's mnemonic from the groups", {kRibbonKeyDown, 'V'}, Selected::Tabs},
        {"escape from the row", {kRibbonKeyEscape}, Selected::None},
    };
    for (const Case& c : cases) {
        TabRowScene s;
        CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
        s.key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
        for (int key : c.keys)
            s.key(key);
        const int index = s.ribbon.GetSelected();
        CSTKControl* selected = index >= 0 ? s.ribbon.GetControl(index) : nullptr;
        const bool onTabs = c.selected == Selected::Tabs;
        EXPECT_EQ(s.bar.IsTabRowFocused(), onTabs) << c.name;
        EXPECT_EQ(tabs->IsFocused() != 0, onTabs) << c.name;
        EXPECT_EQ(tabs->GetSelected() >= 2, onTabs) << c.name;
        switch (c.selected) {
        case Selected::Tabs:
            EXPECT_EQ(selected, tabs) << c.name;
            // No control keeps a keyboard selection of its own beside it.
            EXPECT_EQ(s.bar.GetSelectedControl(), nullptr) << c.name;
            EXPECT_TRUE(s.ribbon.IsKeyboardSelected()) << c.name;
            break;
        case Selected::GroupControl:
            ASSERT_NE(selected, nullptr) << c.name;
            ASSERT_NE(s.bar.GetSelectedControl(), nullptr) << c.name;
            EXPECT_EQ(selected, s.bar.GetSelectedControl()->barControl) << c.name;
            EXPECT_NE(selected->GetRibbonGroup(), nullptr) << c.name;
            EXPECT_EQ(selected->GetSelected(), 2) << c.name;
            break;
        case Selected::BarStart:
            ASSERT_NE(selected, nullptr) << c.name;
            EXPECT_EQ(selected, s.bar.GetSystemButton()->barControl) << c.name;
            // Up from the tab row selects with a kind of its own.
            EXPECT_EQ(selected->GetSelected(), 3) << c.name;
            break;
        case Selected::None:
            EXPECT_EQ(selected, nullptr) << c.name;
            EXPECT_FALSE(s.bar.IsTracking()) << c.name;
            break;
        }
    }
}

// The tab control's selection state by kind: a keyboard kind (2, 3) gives
// it the keyboard, the mouse's (1) leaves that alone, none (0) takes the
// keyboard and the hot tab away. Another bar turning hot does not take the
// keyboard's selection while the ribbon tracks.
TEST(RibbonControlTab, SelectionKindsGiveAndTakeTheKeyboard) {
    struct Case {
        const char* name;
        bool focusedBefore;
        int kind;
        bool focusedAfter;
        bool hotAfter;
    };
    const Case cases[] = {
        {"keyboard forward", false, 2, true, true},        {"keyboard back", false, 3, true, true},
        {"mouse keeps the keyboard", true, 1, true, true}, {"mouse gives none", false, 1, false, true},
        {"none takes both", true, 0, false, false},
    };
    for (const Case& c : cases) {
        TabRowScene s;
        CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
        const win::RECT view = s.bar.GetTab(2)->rect;
        tabs->PerformMouseMove(s.ribbon.GetSafeHwnd(), win::POINT{view.left + 3, (view.top + view.bottom) / 2});
        ASSERT_NE(tabs->GetHighlightedItem(), nullptr) << c.name;
        tabs->SetSelectedState(c.kind == 0 ? 2 : 0);
        tabs->SetFocused(c.focusedBefore);
        tabs->OnSetSelected(c.kind);
        EXPECT_EQ(tabs->IsFocused() != 0, c.focusedAfter) << c.name;
        EXPECT_EQ(tabs->GetHighlightedItem() != nullptr, c.hotAfter) << c.name;
        EXPECT_EQ(tabs->GetSelected(), c.kind) << c.name;
    }
    TabRowScene s;
    s.key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    s.ribbon.OnHotLost();
    EXPECT_EQ(s.ribbon.GetSelected(), s.indexOf(s.ribbon.GetTabControl()));
    EXPECT_TRUE(s.ribbon.GetTabControl()->IsFocused());
    s.key(kRibbonKeyEscape);
    EXPECT_EQ(s.ribbon.GetSelected(), -1);
}

// The wheel over the ribbon switches tabs through the tab control, as the
// arrow keys would (so turned round in a right-to-left window); not while
// keyboard tips show.
TEST(RibbonControlTab, WheelSwitchesTabsAsTheArrowsWould) {
    struct Case {
        const char* name;
        int from;
        short delta;
        bool rtl;
        bool tips;
        int to;
    };
    const Case cases[] = {
        {"down goes right", 0, -120, false, false, 2},    {"up goes left", 2, 120, false, false, 0},
        {"down at the end", 2, -120, false, false, 2},    {"right-to-left turns it round", 2, -120, true, false, 0},
        {"not while tips show", 0, -120, false, true, 0},
    };
    for (const Case& c : cases) {
        TabRowScene s;
        s.start(c.from, c.rtl);
        if (c.tips)
            s.key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
        win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_MOUSEWHEEL,
                         win::MAKEWPARAM(0, static_cast<win::WORD>(c.delta)), 0);
        s.screen.run();
        EXPECT_EQ(s.bar.GetSelectedIndex(), c.to) << c.name;
    }
}

// The tab under the mouse is the tab control's hot item and is drawn hot
// (a plain tab shows only while selected or hot); leaving the window or
// the keyboard's tracking takes that away.
TEST(RibbonControlTab, TabUnderTheMouseIsDrawnHot) {
    TabRowScene s;
    win::SetForegroundWindow(s.frame.GetSafeHwnd());
    CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
    const win::RECT view = s.bar.GetTab(2)->rect;
    const win::POINT inside{view.left + 3, (view.top + view.bottom) / 2};
    win::RECT client{0, 0, 0, 0};
    win::GetClientRect(s.ribbon.GetSafeHwnd(), &client);
    const auto pixel = [&] { return drawnPixel(s.ribbon, win::SIZE{client.right, client.bottom}, inside); };
    const win::COLORREF cold = pixel();
    // The pointer itself moves there (the window tracks its leaving).
    s.screen.script().move(s.ribbon.GetSafeHwnd(), inside);
    s.screen.run();
    ASSERT_NE(tabs->GetHighlightedItem(), nullptr);
    EXPECT_EQ(tabs->GetHighlightedItem()->GetIndex(), 2);
    EXPECT_NE(pixel(), cold);
    win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_MOUSELEAVE, 0, 0);
    s.screen.run();
    EXPECT_EQ(tabs->GetHighlightedItem(), nullptr);
    EXPECT_EQ(pixel(), cold);
    // Keyboard tracking clears it too.
    s.screen.script().move(s.ribbon.GetSafeHwnd(), win::POINT{inside.x + 1, inside.y});
    s.screen.run();
    ASSERT_NE(tabs->GetHighlightedItem(), nullptr);
    s.key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    s.ribbon.RecalcLayout(300, 400);
    EXPECT_EQ(tabs->GetHighlightedItem(), nullptr);
}

// A right click on the tab row (beside the tabs too) gives the tab
// control's quick-access menu: the options only, neither add nor remove.
TEST(RibbonControlTab, RightClickOnTheTabRowGivesTheOptionsMenu) {
    TabRowScene s;
    const win::RECT& row = s.ribbon.GetTabControl()->GetRect();
    for (const win::RECT& at : {s.bar.GetTab(2)->rect, win::RECT{row.right - 6, row.top, row.right - 2, row.bottom}}) {
        win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_RBUTTONUP, 0,
                         win::MAKELPARAM((at.left + at.right) / 2, (at.top + at.bottom) / 2));
        s.screen.run();
        ASSERT_NE(s.ribbon.GetPopup(), nullptr);
        const std::vector<STKRibbonMenuItem> menu = s.bar.CreateQuickAccessMenu(s.ribbon.GetTabControl()->MenuForm());
        std::vector<int> shown;
        for (const STKRibbonMenuItem& item : menu)
            if (item.visible)
                shown.push_back(item.id);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 9605), 0);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 9606), 0);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kRibbonIdMinimize), 1);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kRibbonIdShowBelow), 1);
        // The popup shows those rows (22 px each below a 2 px border).
        win::RECT window{0, 0, 0, 0};
        win::GetWindowRect(s.ribbon.GetPopup()->GetSafeHwnd(), &window);
        EXPECT_EQ(window.bottom - window.top, static_cast<int>(shown.size()) * 22 + 4);
        s.ribbon.ClosePopup();
        // The selection stays: a right click selects nothing.
        EXPECT_EQ(s.bar.GetSelectedIndex(), 0);
    }
}

// Alt's first-level tips for the tabs come from the tab control's items:
// one per visible, enabled tab with a caption, centred over it.
TEST(RibbonControlTab, TabTipsComeFromTheControlsItems) {
    TabRowScene s;
    s.key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    ASSERT_EQ(s.bar.GetTipLevel(), 1);
    CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
    std::vector<const STKRibbonKeyboardTip*> tabTips;
    for (const STKRibbonKeyboardTip& tip : s.bar.GetKeyboardTips())
        if (tip.tab)
            tabTips.push_back(&tip);
    // Home and View: Insert is hidden, Data disabled.
    ASSERT_EQ(tabTips.size(), 2u);
    const int items[] = {0, 2};
    for (std::size_t i = 0; i < tabTips.size(); ++i) {
        const win::RECT& r = tabs->GetItem(items[i])->GetRect();
        EXPECT_EQ(tabTips[i]->tab, tabs->TabOf(tabs->GetItem(items[i])));
        EXPECT_EQ(tabTips[i]->text, s.bar.GetTab(items[i])->caption);
        EXPECT_EQ(tabTips[i]->point.x, (r.left + r.right) / 2);
        EXPECT_EQ(tabTips[i]->point.y, r.bottom - 9);
    }
    // Typing View's mnemonic selects it and leaves the row focused.
    s.key('V', win::WM_SYSKEYDOWN);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 2);
    EXPECT_TRUE(s.bar.IsTabRowFocused());
}

// The tab row's tool tips are the tab control's, found through the
// command bars' tool hit test: the tab's tooltip as written, else its
// caption without the mnemonic (a disabled tab too), over the tab's place
// (also when tips show under the ribbon) with the control's id plus 1 and
// the index. Beside the tabs there is no tip (not the control's own
// caption); a group's control still gives its own.
TEST(RibbonControlTab, TabToolTipsComeThroughTheControl) {
    TabRowScene s;
    s.bar.GetTab(2)->tooltip = "Views && places";
    s.ribbon.RecalcLayout(300, 400);
    CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
    const auto centre = [](const win::RECT& r) { return win::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    struct Case {
        const char* name;
        int tab;
        bool underRibbon;
        const char* text;
    };
    const Case cases[] = {
        {"caption without mnemonic", 0, false, "Home"},
        {"tooltip as written", 2, false, "Views && places"},
        {"disabled tab", 3, false, "Data"},
        {"under the ribbon keeps the tab's place", 0, true, "Home"},
    };
    for (const Case& c : cases) {
        s.ribbon.ToolTips().m_bShowTipsUnderRibbon = c.underRibbon ? win::TRUE : win::FALSE;
        const win::RECT place = s.bar.GetTab(c.tab)->rect;
        const win::CPoint at = centre(place);
        ASSERT_EQ(s.ribbon.GetControls()->HitTest(win::POINT{at.x, at.y}), tabs) << c.name;
        STKToolInfo info;
        info.cbSize = STK_TOOLINFO_SIZE;
        const win::INT_PTR tool = s.ribbon.OnToolHitTest(at, &info);
        EXPECT_EQ(tool, kRibbonIdTabControl + 1 + c.tab) << c.name;
        ASSERT_NE(info.lpszText, nullptr) << c.name;
        EXPECT_STREQ(info.lpszText, c.text) << c.name;
        std::free(info.lpszText);
        EXPECT_EQ(info.hwnd, s.ribbon.GetSafeHwnd()) << c.name;
        EXPECT_EQ(info.uId, static_cast<win::UINT_PTR>(tool)) << c.name;
        EXPECT_EQ(info.rect.left, place.left) << c.name;
        EXPECT_EQ(info.rect.top, place.top) << c.name;
        EXPECT_EQ(info.rect.right, place.right) << c.name;
        EXPECT_EQ(info.rect.bottom, place.bottom) << c.name;
        // The control answers the same by itself.
        STKToolInfo own;
        own.cbSize = STK_TOOLINFO_SIZE;
        EXPECT_EQ(tabs->OnToolHitTest(win::POINT{at.x, at.y}, &own), tool) << c.name;
        std::free(own.lpszText);
    }
    s.ribbon.ToolTips().m_bShowTipsUnderRibbon = win::FALSE;
    // Beside the last tab, still in the control: no tip.
    const win::RECT row = s.bar.tabControlRect;
    const win::RECT last = s.bar.GetTab(3)->rect;
    ASSERT_LT(last.right + 4, row.right);
    STKToolInfo beside;
    beside.cbSize = STK_TOOLINFO_SIZE;
    const win::CPoint empty(last.right + 3, (row.top + row.bottom) / 2);
    ASSERT_EQ(s.ribbon.GetControls()->HitTest(win::POINT{empty.x, empty.y}), tabs);
    EXPECT_EQ(s.ribbon.OnToolHitTest(empty, &beside), -1);
    EXPECT_EQ(beside.lpszText, nullptr);
    // A group's control.
    const CSTKRibbonControl& command = *s.home->Groups().Items()[0]->GetControls()[0];
    STKToolInfo group;
    group.cbSize = STK_TOOLINFO_SIZE;
    EXPECT_EQ(s.ribbon.OnToolHitTest(centre(command.rect), &group), command.id);
    ASSERT_NE(group.lpszText, nullptr);
    EXPECT_STREQ(group.lpszText, "Cmd0");
    std::free(group.lpszText);
}

// Accessibility reaches the tabs through the control: the bar's child for
// the tab control is its face, which has one child per tab.
TEST(RibbonControlTab, EachTabIsAnAccessibleChildOfTheControl) {
    TabRowScene s;
    CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
    win::VARIANT child;
    child.vt = win::VT_I4;
    child.lVal = s.indexOf(tabs) + 1;
    win::IUnknown* object = nullptr;
    ASSERT_EQ(s.ribbon.get_accChild(child, &object), win::S_OK);
    EXPECT_EQ(static_cast<void*>(object), static_cast<void*>(tabs->GetAccessibleFace()));
    if (object)
        object->Release();
    long count = 0;
    ASSERT_EQ(tabs->get_accChildCount(&count), win::S_OK);
    EXPECT_EQ(count, 4);
    const char* const names[] = {"Home", "Insert", "View", "Data"};
    for (long i = 1; i <= 4; ++i) {
        child.lVal = i;
        win::BSTR name = nullptr;
        ASSERT_EQ(tabs->get_accName(child, &name), win::S_OK);
        EXPECT_EQ(win::Utf8FromBstr(name), names[i - 1]);
        win::SysFreeString(name);
        win::VARIANT role;
        ASSERT_EQ(tabs->get_accRole(child, &role), win::S_OK);
        EXPECT_EQ(role.lVal, kRibbonRolePageTab);
        win::VARIANT state;
        ASSERT_EQ(tabs->get_accState(child, &state), win::S_OK);
        EXPECT_EQ((state.lVal & STATE_SYSTEM_SELECTED) != 0, i == 1) << i;
        EXPECT_EQ((state.lVal & STATE_SYSTEM_INVISIBLE) != 0, i == 2) << i;
    }
    // The default action selects the tab, through the ribbon's veto.
    child.lVal = 3;
    EXPECT_EQ(tabs->accDoDefaultAction(child), win::S_OK);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 2);
    s.bar.onTabChanging = [](CSTKRibbonTab*) { return true; };
    child.lVal = 1;
    EXPECT_EQ(tabs->accDoDefaultAction(child), win::S_FALSE);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 2);
}

// A minimised ribbon's tab opens its popup from the tab control; closing
// it deselects the tab and the control is no longer open.
TEST(RibbonControlTab, MinimisedTabPopupOpensFromTheControl) {
    TabRowScene s;
    s.bar.SetMinimized(true);
    s.ribbon.RecalcLayout(300, 400);
    CSTKRibbonControlTab* tabs = s.ribbon.GetTabControl();
    EXPECT_EQ(tabs->OnSetPopup(win::TRUE), win::FALSE);
    s.press(s.bar.GetTab(2)->rect);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetTabPopup(), s.bar.GetTab(2));
    EXPECT_TRUE(tabs->GetPopuped());
    EXPECT_EQ(tabs->OnSetPopup(win::FALSE), win::TRUE);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_FALSE(tabs->GetPopuped());
    EXPECT_EQ(s.bar.GetSelectedTab(), nullptr);
}

// A group's option and popup buttons follow its controls in the list,
// temporary controls with the group's id that take the ribbon's places and
// hide bits: the popup button shows while the group is collapsed, the
// option button while the group shows it and is not collapsed.
TEST(RibbonControlTab, GroupOptionAndPopupButtonsInTheList) {
    TabRowScene s;
    for (const auto& group : s.home->Groups().Items())
        group->showOptionButton = group->id != 2;
    s.bar.Invalidate();
    s.ribbon.RecalcLayout(300, 400);
    for (const auto& group : s.home->Groups().Items()) {
        const CSTKControl* option = group->optionButton->barControl;
        const CSTKControl* popup = group->popupButton->barControl;
        ASSERT_NE(option, nullptr);
        ASSERT_NE(popup, nullptr);
        const int last = s.indexOf(group->GetControls().back()->barControl);
        EXPECT_EQ(s.indexOf(option), last + 1) << group->id;
        EXPECT_EQ(s.indexOf(popup), last + 2) << group->id;
        EXPECT_NE(dynamic_cast<const CSTKRibbonGroupOption*>(option), nullptr);
        EXPECT_NE(dynamic_cast<const CSTKRibbonGroupControlPopup*>(popup), nullptr);
        EXPECT_EQ(option->GetID(), group->id);
        EXPECT_EQ(popup->GetID(), group->id);
        EXPECT_EQ(popup->GetType(), stkControlButtonPopup);
        EXPECT_EQ(popup->GetFlags(), static_cast<win::DWORD>(stkFlagManualUpdate));
        EXPECT_TRUE(option->IsTemporary() && popup->IsTemporary());
        EXPECT_EQ(popup->IsVisible() != 0, group->collapsed) << group->id;
        EXPECT_EQ(option->IsVisible() != 0, group->showOptionButton && !group->collapsed) << group->id;
        if (!group->showOptionButton)
            EXPECT_EQ(option->GetHideFlags() & stkHideGeneric, static_cast<win::DWORD>(stkHideGeneric));
        if (popup->IsVisible())
            EXPECT_TRUE(sameRect(popup->GetRect(), group->popupButton->rect));
        if (option->IsVisible())
            EXPECT_TRUE(sameRect(option->GetRect(), group->optionButton->rect));
    }
    // The first group is not collapsed at 300 px and the last two are.
    EXPECT_FALSE(s.home->Groups().Items()[0]->collapsed);
    EXPECT_TRUE(s.home->Groups().Items()[2]->collapsed);
    // The groups of a tab not selected carry the ribbon-tab hide bit.
    const CSTKRibbonGroup& view = *s.bar.GetTab(2)->Groups().Items()[0];
    EXPECT_NE(view.popupButton->barControl->GetHideFlags() & stkHideRibbonTab, 0u);
}

// What a press on each of the ribbon's own buttons runs: the option button
// counts a run and sends the group's id to the frame; the popup button
// opens its collapsed group's popup; a scroll button scrolls the groups row
// and keeps scrolling while held.
TEST(RibbonControlTab, PressesOnOptionPopupAndScrollButtons) {
    {
        TabRowScene s(true, 600);
        CSTKRibbonGroup& first = *s.home->Groups().Items()[0];
        first.showOptionButton = true;
        s.bar.Invalidate();
        s.ribbon.RecalcLayout(600, 400);
        ASSERT_TRUE(s.ribbon.GetRibbonControls()->HitTest(
                        win::POINT{(first.optionButton->rect.left + first.optionButton->rect.right) / 2,
                                   (first.optionButton->rect.top + first.optionButton->rect.bottom) / 2}) ==
                    first.optionButton->barControl);
        s.press(first.optionButton->rect);
        EXPECT_EQ(first.optionButton->executed, 1);
        EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
        EXPECT_EQ(s.bar.GetSelectedIndex(), 0);
        ASSERT_EQ(s.frame.commands.size(), 1u);
        EXPECT_EQ(s.frame.commands[0], first.id);
    }
    {
        TabRowScene s;
        CSTKRibbonGroup& last = *s.home->Groups().Items()[2];
        ASSERT_TRUE(last.collapsed);
        auto* popup = dynamic_cast<CSTKRibbonGroupControlPopup*>(last.popupButton->barControl);
        ASSERT_NE(popup, nullptr);
        popup->OnClick();
        s.screen.run();
        ASSERT_NE(s.ribbon.GetPopup(), nullptr);
        ASSERT_NE(s.bar.GetGroupPopup(), nullptr);
        EXPECT_EQ(s.bar.GetGroupPopup()->Source().get(), &last);
        s.ribbon.RecalcLayout(300, 400);
        EXPECT_TRUE(popup->GetPopuped());
        EXPECT_TRUE(s.frame.commands.empty());
    }
    {
        // Ten groups of one control never collapse: the row scrolls.
        TabRowScene s;
        CSTKRibbonTab* many = s.bar.AddTab(9, "&Many");
        for (int g = 0; g < 10; ++g)
            addGroup(many, 20 + g, 1);
        s.bar.SelectTab(many);
        s.ribbon.RecalcLayout(300, 400);
        CSTKRibbonControlGroupsScroll* left = s.ribbon.GetScrollButton(true);
        CSTKRibbonControlGroupsScroll* right = s.ribbon.GetScrollButton(false);
        EXPECT_FALSE(left->IsVisible());
        EXPECT_EQ(left->GetHideFlags() & stkHideScroll, static_cast<win::DWORD>(stkHideScroll));
        ASSERT_TRUE(right->IsVisible());
        EXPECT_TRUE(sameRect(right->GetRect(), s.bar.scrollRightRect));
        EXPECT_TRUE(right->IsTemporary());
        EXPECT_EQ(right->GetFlags(), CSTKRibbonControlGroupsScroll::kFlags);
        const win::RECT r = right->GetRect();
        win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_LBUTTONDOWN, 0,
                         win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_EQ(s.bar.GetRequestedOffset(), 40);
        EXPECT_EQ(win::GetCapture(), s.ribbon.GetSafeHwnd());
        // Held: the timer scrolls again.
        win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_TIMER, CSTKRibbonWnd::kScrollTimer, 0);
        EXPECT_EQ(s.bar.GetRequestedOffset(), 80);
        win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_LBUTTONUP, 0,
                         win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_NE(win::GetCapture(), s.ribbon.GetSafeHwnd());
        s.ribbon.RecalcLayout(300, 400);
        EXPECT_TRUE(left->IsVisible());
        // The left button scrolls back toward the start.
        const win::RECT l = left->GetRect();
        s.press(l);
        EXPECT_EQ(s.bar.GetRequestedOffset(), s.bar.GetGroupsOffset());
        EXPECT_LT(s.bar.GetGroupsOffset(), 80);
    }
}

// The overflow popup draws its own frame (the ribbon's face inside a
// plain edge without a picture set), not the menus' white frame.
TEST(RibbonControlTab, OverflowPopupDrawsItsOwnFrame) {
    TabRowScene s;
    for (int i = 0; i < 12; ++i)
        s.bar.AddToQuickAccess(CSTKRibbonControl(60 + i, "Qa" + std::to_string(i)));
    s.bar.Invalidate();
    s.ribbon.RecalcLayout(300, 400);
    ASSERT_TRUE(s.bar.GetQuickAccessMoreButton()->IsVisible());
    s.press(s.bar.GetQuickAccessMoreButton()->rect);
    CSTKRibbonPopupWnd* popup = s.ribbon.GetPopup();
    ASSERT_NE(popup, nullptr);
    win::RECT window{0, 0, 0, 0};
    win::GetWindowRect(popup->GetSafeHwnd(), &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // The edge, and the face below the last row.
    EXPECT_EQ(drawnPixel(*popup, win::SIZE{width, height}, win::POINT{0, 0}), win::RGB(141, 178, 227));
    EXPECT_EQ(drawnPixel(*popup, win::SIZE{width, height}, win::POINT{width / 2, height - 2}), win::RGB(191, 219, 255));
}

// Closing the frame while a ribbon popup is open: the popup's window goes
// with its owner and the ribbon lets go of it; nothing is touched after it
// is freed (the sanitizers watch).
TEST(RibbonControlTab, FrameClosedWithAPopupOpen) {
    struct Case {
        const char* name;
        bool overflow;
    };
    for (const Case& c : {Case{"group popup", false}, Case{"overflow popup", true}}) {
        TabRowScene s;
        if (c.overflow) {
            for (int i = 0; i < 12; ++i)
                s.bar.AddToQuickAccess(CSTKRibbonControl(60 + i, "Qa" + std::to_string(i)));
            s.bar.Invalidate();
            s.ribbon.RecalcLayout(300, 400);
            s.press(s.bar.GetQuickAccessMoreButton()->rect);
        } else {
            s.press(s.home->Groups().Items()[2]->popupButton->rect);
        }
        ASSERT_NE(s.ribbon.GetPopup(), nullptr) << c.name;
        s.frame.DestroyWindow();
        s.screen.run();
        EXPECT_EQ(s.ribbon.GetPopup(), nullptr) << c.name;
    }
}

// An accessibility client may hold the tab control past its window: the
// control then answers that it is cut off and changes nothing.
TEST(RibbonControlTab, HeldPastItsWindowItAnswersNothing) {
    uitest::Screen screen;
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    CSTKRibbonTheme theme;
    theme.RefreshMetrics();
    CSTKRibbonBar bar;
    addGroup(bar.AddTab(1, "&Home"), 1, 2);
    addGroup(bar.AddTab(2, "&View"), 2, 2);
    win::CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, win::AfxRegisterWndClass(0), "frame", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr));
    auto* ribbon = new CSTKRibbonWnd(bar, theme);
    ASSERT_TRUE(ribbon->CreateRibbon(frame.GetSafeHwnd()));
    ribbon->RecalcLayout(400, 300);
    screen.run();
    CSTKRibbonControlTab* tabs = ribbon->GetTabControl();
    tabs->InternalAddRef();
    win::IUnknown* face = nullptr;
    win::VARIANT child{};
    child.vt = win::VT_I4;
    child.lVal = 1;
    ribbon->DestroyWindow();
    ribbon->InternalRelease();
    long count = -1;
    EXPECT_EQ(tabs->get_accChildCount(&count), win::E_FAIL);
    EXPECT_EQ(tabs->get_accChild(child, &face), win::E_FAIL);
    child.lVal = 2;
    EXPECT_EQ(tabs->accDoDefaultAction(child), win::E_FAIL);
    EXPECT_EQ(bar.GetSelectedIndex(), 0);
    EXPECT_EQ(tabs->OnSetPopup(win::TRUE), win::FALSE);
    tabs->InternalRelease();
    frame.DestroyWindow();
}
