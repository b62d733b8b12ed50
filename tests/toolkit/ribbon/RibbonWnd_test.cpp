#include "RibbonFixture.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/ribbon/bar/RibbonNavigation.h"
#include "toolkit/ribbon/window/RibbonWnd.h"
#include "platform/window/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using namespace ribbontest;
using STKPaintThemes::CSTKRibbonTheme;

namespace {

// A frame with a ribbon window: three groups of three large controls, so
// that at 300 px the last two collapse.
struct RibbonWindowScene {
    RibbonWindowScene() {
        CSTKOffice2007Images::Instance().SetHandle(nullptr);
        theme.RefreshMetrics();
        tab = bar.AddTab(1, "&Home");
        for (int g = 1; g <= 3; ++g)
            for (const auto& control : addGroup(tab, g, 3)->GetControls())
                control->customStyle = kRibbonSizeLarge;
        addGroup(bar.AddTab(2, "&View"), 4, 1);
        bar.AddSystemButton("File");
        bar.AddToQuickAccess(CSTKRibbonControl(50, "Save"));
        const char* cls = win::AfxRegisterWndClass(0);
        EXPECT_TRUE(frame.CreateEx(0, cls, "frame", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr));
        EXPECT_TRUE(ribbon.CreateRibbon(frame.GetSafeHwnd()));
        ribbon.SetSystemPopup(&systemPopup);
        ribbon.RecalcLayout(300, 400);
        screen.run();
    }
    ~RibbonWindowScene() {
        ribbon.ClosePopup();
        ribbon.DestroyWindow();
        frame.DestroyWindow();
    }
    void click(const win::RECT& r, win::UINT message = win::WM_LBUTTONDOWN) {
        win::SendMessage(ribbon.GetSafeHwnd(), message, 0,
                         win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        screen.run();
    }
    void clickPopup(const win::RECT& r) {
        ASSERT_NE(ribbon.GetPopup(), nullptr);
        win::SendMessage(ribbon.GetPopup()->GetSafeHwnd(), win::WM_LBUTTONDOWN, 0,
                         win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        screen.run();
    }
    win::SIZE popupSize() const {
        win::RECT r{};
        win::GetWindowRect(ribbon.GetPopup()->GetSafeHwnd(), &r);
        return win::SIZE{r.right - r.left, r.bottom - r.top};
    }

    uitest::Screen screen;
    CSTKRibbonTheme theme;
    CSTKRibbonBar bar;
    CSTKRibbonTab* tab = nullptr;
    CSTKRibbonSystemPopup systemPopup;
    win::CWnd frame;
    CSTKRibbonWnd ribbon{bar, theme};
};

TEST(RibbonWindow, CollapsedGroupOpensItsControlsAtFullSize) {
    RibbonWindowScene s;
    CSTKRibbonGroup& last = *s.tab->Groups().Items()[2];
    ASSERT_TRUE(last.collapsed);
    s.click(last.popupButton->rect);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    EXPECT_TRUE(win::IsWindowVisible(s.ribbon.GetPopup()->GetSafeHwnd()));
    EXPECT_EQ(s.popupSize().cx, 2 + 3 + 130);
    // A click on the popup's second control runs the ribbon's control and
    // closes the popup.
    const win::RECT second{2 + 4 + 42 + 4, 10, 2 + 4 + 42 + 30, 40};
    s.clickPopup(second);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(last.GetControls()[1]->executed, 1);
    EXPECT_EQ(last.GetControls()[0]->executed, 0);
    // Keys after the click neither reopen the popup nor run anything more.
    win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_KEYDOWN, kRibbonKeyReturn, 0);
    s.screen.run();
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetGroupPopup(), nullptr);
    EXPECT_EQ(last.GetControls()[1]->executed, 1);
}

TEST(RibbonWindow, KeyboardOpensAndWalksAGroupPopup) {
    RibbonWindowScene s;
    const auto key = [&s](int vk, win::UINT message = win::WM_KEYDOWN) {
        win::SendMessage(s.ribbon.GetSafeHwnd(), message, static_cast<win::WPARAM>(vk), 0);
        s.screen.run();
    };
    CSTKRibbonGroup& second = *s.tab->Groups().Items()[1];
    ASSERT_TRUE(second.collapsed);
    key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    EXPECT_TRUE(s.bar.IsTabRowFocused());
    key(kRibbonKeyDown);
    for (int i = 0; i < 3; ++i)
        key(kRibbonKeyRight);
    ASSERT_EQ(s.bar.GetSelectedControl(), second.popupButton.get());
    // Enter opens the group's popup window with its first control selected.
    key(kRibbonKeyReturn);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    ASSERT_NE(s.bar.GetGroupPopup(), nullptr);
    EXPECT_EQ(s.bar.GetGroupPopup()->selected->id, 200);
    // Escape goes back to the button; Enter opens it again.
    key(kRibbonKeyEscape);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetSelectedControl(), second.popupButton.get());
    key(kRibbonKeyReturn);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    key(kRibbonKeyRight);
    key(kRibbonKeyReturn);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_FALSE(s.bar.IsTracking());
    EXPECT_EQ(second.GetControls()[1]->executed, 1);
    EXPECT_EQ(second.GetControls()[0]->executed, 0);
}

// The ribbon's popups are popup bars of the command bars: they track the
// mouse like the command bars' menus, so a press outside the ribbon closes
// the popup and the ribbon's open group popup with it; a press on the
// ribbon is the ribbon's own (the button that opened the popup closes it).
TEST(RibbonWindow, PopupsArePopupBarsThatAPressElsewhereCloses) {
    RibbonWindowScene s;
    CSTKRibbonGroup& last = *s.tab->Groups().Items()[2];
    s.click(last.popupButton->rect);
    CSTKRibbonPopupWnd* popup = s.ribbon.GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsPopupBar());
    EXPECT_NE(popup->GetTrackingMode(), 0);
    ASSERT_NE(s.bar.GetGroupPopup(), nullptr);
    // A press on the frame below the ribbon.
    s.screen.script().click(s.frame.GetSafeHwnd(), win::POINT{150, 350}, 0);
    s.screen.run();
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetGroupPopup(), nullptr);
    // Opened again, the press on its own button closes it for good.
    s.click(last.popupButton->rect);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    s.click(last.popupButton->rect);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetGroupPopup(), nullptr);
}

// The cursor over the caption: the sizing edge along its top shows the
// frame's sizing cursor unless the frame is maximised or has no sizing
// border; the rest of the caption leaves the cursor alone.
TEST(RibbonWindow, CaptionSizingEdgeCursor) {
    struct Case {
        int dy;
        bool maximised;
        bool sizingBorder;
        win::HCURSOR cursor;
    };
    const Case cases[] = {
        {1, false, true, win::IDC_SIZENS}, {4, false, true, win::IDC_SIZENS}, {8, false, true, win::IDC_ARROW},
        {1, true, true, win::IDC_ARROW},   {1, false, false, win::IDC_ARROW},
    };
    for (const Case& c : cases) {
        RibbonWindowScene s;
        CSTKRibbonFrameIntegration integration(s.frame.GetSafeHwnd());
        integration.maximised = c.maximised;
        integration.sizingBorder = c.sizingBorder;
        s.bar.SetFrameIntegration(&integration);
        s.ribbon.RecalcLayout(300, 400);
        win::POINT at{(s.bar.titleRect.left + s.bar.titleRect.right) / 2, s.bar.captionRect.top + c.dy};
        win::ClientToScreen(s.ribbon.GetSafeHwnd(), &at);
        win::SetCursorPos(at.x, at.y);
        win::SetCursor(win::IDC_ARROW);
        win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_SETCURSOR,
                         reinterpret_cast<win::WPARAM>(s.ribbon.GetSafeHwnd()), win::MAKELPARAM(1, win::WM_MOUSEMOVE));
        EXPECT_EQ(win::GetCursor(), c.cursor) << c.dy << " " << c.maximised << " " << c.sizingBorder;
        s.bar.SetFrameIntegration(nullptr);
    }
}

TEST(RibbonWindow, MinimisedTabOpensItsGroupsAndEscapeCloses) {
    RibbonWindowScene s;
    s.bar.SetMinimized(true);
    s.ribbon.RecalcLayout(300, 400);
    s.click(s.bar.GetTab(1)->rect);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetTabPopup(), s.bar.GetTab(1));
    EXPECT_EQ(s.popupSize().cy, 93);
    win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_KEYDOWN, 0x1B, 0);
    s.screen.run();
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetSelectedTab(), nullptr);
}

TEST(RibbonWindow, MinimisedTabMnemonicOpensItsPopup) {
    RibbonWindowScene s;
    s.bar.SetMinimized(true);
    s.ribbon.RecalcLayout(300, 400);
    win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_SYSKEYDOWN, kRibbonKeyAlt, 0);
    win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_SYSKEYDOWN, 'V', 0);
    s.screen.run();
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetTabPopup(), s.bar.GetTab(1));
    // Down enters the popup, Enter runs the control and closes it.
    win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_KEYDOWN, kRibbonKeyDown, 0);
    win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_KEYDOWN, kRibbonKeyReturn, 0);
    s.screen.run();
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetTab(1)->Groups().Items()[0]->GetControls()[0]->executed, 1);
}

TEST(RibbonWindow, SystemPopupAndMenusTakeArrowsAndEnter) {
    RibbonWindowScene s;
    const auto key = [&s](int vk) {
        win::SendMessage(s.ribbon.GetSafeHwnd(), win::WM_KEYDOWN, static_cast<win::WPARAM>(vk), 0);
        s.screen.run();
    };
    s.systemPopup.RefreshRecentFiles({"/a/one.vnt", "/a/two.vnt", "/a/three.vnt"}, 9);
    s.click(s.bar.GetSystemButton()->rect);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    key(kRibbonKeyDown);
    key(kRibbonKeyDown);
    key(kRibbonKeyUp);
    key(kRibbonKeyDown);
    key(kRibbonKeyReturn);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.systemPopup.recentItems[0]->executed, 0);
    EXPECT_EQ(s.systemPopup.recentItems[1]->executed, 1);
    // The quick-access menu of a control: Down selects its first row (Add),
    // Up from there wraps to the last, Escape closes without running.
    CSTKRibbonControl& first = *s.tab->Groups().Items()[0]->GetControls()[0];
    s.click(first.rect, win::WM_RBUTTONUP);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    key(kRibbonKeyDown);
    key(kRibbonKeyUp);
    key(kRibbonKeyEscape);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetQuickAccessControls().size(), 1u);
    EXPECT_FALSE(s.bar.IsMinimized());
    s.click(first.rect, win::WM_RBUTTONUP);
    key(kRibbonKeyDown);
    key(kRibbonKeyReturn);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    ASSERT_EQ(s.bar.GetQuickAccessControls().size(), 2u);
    EXPECT_EQ(s.bar.GetQuickAccessControls()[1]->id, first.id);
}

// With the command bars' keyboard-tip option on, the tips show in the
// command bars' tip windows (and follow the tip level); with it off the
// ribbon draws them itself.
TEST(RibbonWindow, KeyboardTipsInTheCommandBarsTipWindows) {
    RibbonWindowScene s;
    CSTKCommandBars commandBars;
    s.ribbon.SetCommandBars(&commandBars);
    const auto key = [&s](int vk, win::UINT message = win::WM_KEYDOWN) {
        win::SendMessage(s.ribbon.GetSafeHwnd(), message, static_cast<win::WPARAM>(vk), 0);
        s.screen.run();
    };
    commandBars.GetOptions().bShowKeyboardTips = win::FALSE;
    key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    EXPECT_EQ(s.ribbon.GetTipWindowCount(), 0);
    EXPECT_FALSE(s.bar.keyboardTipWindows);
    key(kRibbonKeyEscape);
    commandBars.GetOptions().bShowKeyboardTips = win::TRUE;
    key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    EXPECT_TRUE(s.bar.keyboardTipWindows);
    // The quick-access control, the two tabs and the system button.
    ASSERT_EQ(s.ribbon.GetTipWindowCount(), 4);
    EXPECT_EQ(std::string(s.ribbon.GetTipWindow(0)->GetTipText().GetString()), "1");
    for (int i = 0; i < s.ribbon.GetTipWindowCount(); ++i)
        EXPECT_TRUE(win::IsWindowVisible(s.ribbon.GetTipWindow(i)->GetSafeHwnd()));
    // The tab's letter moves to its groups' tips.
    key('H', win::WM_SYSKEYDOWN);
    EXPECT_EQ(s.bar.GetTipLevel(), 2);
    int shown = 0;
    for (const STKRibbonKeyboardTip& tip : s.bar.GetKeyboardTips())
        shown += tip.visible ? 1 : 0;
    EXPECT_EQ(s.ribbon.GetTipWindowCount(), shown);
    key(kRibbonKeyEscape);
    key(kRibbonKeyEscape);
    EXPECT_EQ(s.ribbon.GetTipWindowCount(), 0);
    s.ribbon.SetCommandBars(nullptr);
}

// A minimised ribbon's tab popup opened from the keyboard shows the tips of
// its tab's controls over the popup.
TEST(RibbonWindow, MinimisedTabPopupShowsItsTipsOverThePopup) {
    RibbonWindowScene s;
    CSTKCommandBars commandBars;
    commandBars.GetOptions().bShowKeyboardTips = win::TRUE;
    s.ribbon.SetCommandBars(&commandBars);
    s.bar.SetMinimized(true);
    s.ribbon.RecalcLayout(300, 400);
    const auto key = [&s](int vk, win::UINT message = win::WM_KEYDOWN) {
        win::SendMessage(s.ribbon.GetSafeHwnd(), message, static_cast<win::WPARAM>(vk), 0);
        s.screen.run();
    };
    key(kRibbonKeyAlt, win::WM_SYSKEYDOWN);
    key('H', win::WM_SYSKEYDOWN);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.bar.GetTabPopup(), s.tab);
    EXPECT_EQ(s.bar.GetTipLevel(), 2);
    int shown = 0;
    for (const STKRibbonKeyboardTip& tip : s.bar.GetKeyboardTips())
        shown += tip.visible ? 1 : 0;
    EXPECT_GT(shown, 0);
    ASSERT_EQ(s.ribbon.GetTipWindowCount(), shown);
    win::RECT popup{};
    win::GetWindowRect(s.ribbon.GetPopup()->GetSafeHwnd(), &popup);
    for (int i = 0; i < s.ribbon.GetTipWindowCount(); ++i) {
        win::RECT tip{};
        win::GetWindowRect(s.ribbon.GetTipWindow(i)->GetSafeHwnd(), &tip);
        EXPECT_TRUE(RectsMeet(tip, popup)) << i;
        EXPECT_GE((tip.top + tip.bottom) / 2, popup.top) << i;
    }
    key(kRibbonKeyEscape);
    key(kRibbonKeyEscape);
    s.ribbon.SetCommandBars(nullptr);
}

TEST(RibbonWindow, SystemButtonAndRightClickMenus) {
    RibbonWindowScene s;
    s.systemPopup.RefreshRecentFiles({"/a/one.vnt", "/a/two.vnt"}, 9);
    s.click(s.bar.GetSystemButton()->rect);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    EXPECT_EQ(s.popupSize().cx, 460);
    // A second click on the button closes it.
    s.click(s.bar.GetSystemButton()->rect);
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    // A right click on a group's control offers it to the quick-access
    // toolbar; choosing the item adds it.
    CSTKRibbonControl& first = *s.tab->Groups().Items()[0]->GetControls()[0];
    s.click(first.rect, win::WM_RBUTTONUP);
    ASSERT_NE(s.ribbon.GetPopup(), nullptr);
    // The visible rows: Add, Customize, Show Below, Minimize; Add is the first.
    s.clickPopup(win::RECT{10, 2, 100, 24});
    EXPECT_EQ(s.ribbon.GetPopup(), nullptr);
    ASSERT_EQ(s.bar.GetQuickAccessControls().size(), 2u);
    EXPECT_EQ(s.bar.GetQuickAccessControls()[1]->id, first.id);
}

}  // namespace

// Each popup is a popup bar holding command-bar controls of its own: copies
// of the ribbon's controls (the collapsed group's, the minimised ribbon's
// tab's), or of the quick-access controls that did not fit followed by the
// customise button; each copy stands where its ribbon control lies in the
// popup and knows the group it shows.
TEST(RibbonWindow, PopupsHoldCopiesOfCommandBarControls) {
    enum Kind { kGroup, kTab, kOverflow };
    for (const Kind kind : {kGroup, kTab, kOverflow}) {
        RibbonWindowScene s;
        for (int i = 0; i < 20; ++i)
            s.bar.AddToQuickAccess(CSTKRibbonControl(60 + i, "Qa" + std::to_string(i % 10)));
        if (kind == kTab)
            s.bar.SetMinimized(true);
        s.ribbon.RecalcLayout(300, 400);
        s.screen.run();
        std::vector<int> ids;
        std::vector<const CSTKRibbonGroup*> groups;
        if (kind == kGroup) {
            const CSTKRibbonGroup& last = *s.tab->Groups().Items()[2];
            ASSERT_TRUE(last.collapsed);
            s.click(last.popupButton->rect);
            ASSERT_NE(s.bar.GetGroupPopup(), nullptr);
            ids = {300, 301, 302};
            groups.assign(3, &s.bar.GetGroupPopup()->Group());
        } else if (kind == kTab) {
            s.click(s.bar.GetTab(0)->rect);
            for (const auto& group : s.tab->Groups().Items())
                for (const auto& control : group->GetControls()) {
                    ids.push_back(control->id);
                    groups.push_back(group.get());
                }
        } else {
            for (const auto& control : s.bar.GetQuickAccessControls())
                if (control->hide & kRibbonHideWrap)
                    ids.push_back(control->id);
            ASSERT_FALSE(ids.empty());
            ids.push_back(kRibbonIdQuickAccessCustomize);
            groups.assign(ids.size(), nullptr);
            s.click(s.bar.GetQuickAccessMoreButton()->rect);
        }
        CSTKRibbonPopupWnd* popup = s.ribbon.GetPopup();
        ASSERT_NE(popup, nullptr) << kind;
        CSTKControls* copies = popup->GetControls();
        ASSERT_EQ(copies->GetCount(), static_cast<int>(ids.size())) << kind;
        const win::SIZE size = s.popupSize();
        for (int i = 0; i < copies->GetCount(); ++i) {
            const CSTKControl* copy = copies->GetAt(i);
            EXPECT_EQ(copy->GetID(), ids[static_cast<std::size_t>(i)]) << kind << " " << i;
            EXPECT_EQ(copy->GetParent(), popup) << kind;
            EXPECT_EQ(copy->GetRibbonGroup(), groups[static_cast<std::size_t>(i)]) << kind << " " << i;
            // The tab popup has the ribbon's width: a group collapsed there
            // keeps its copies hidden.
            const bool shown = kind != kTab || !groups[static_cast<std::size_t>(i)]->collapsed;
            EXPECT_EQ(copy->IsVisible() != 0, shown) << kind << " " << i;
            if (!shown)
                continue;
            const win::RECT& r = copy->GetRect();
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= size.cx && r.bottom <= size.cy && r.right > r.left)
                << kind << " " << i;
            // A copy, not the ribbon's own control; the ribbon holds a
            // command-bar control of the same id (the customise button's
            // among its own buttons).
            bool sourceFound = false;
            for (int j = 0; j < s.ribbon.GetControlCount(); ++j) {
                EXPECT_NE(s.ribbon.GetControl(j), copy);
                sourceFound = sourceFound || s.ribbon.GetControl(j)->GetID() == copy->GetID();
            }
            EXPECT_TRUE(sourceFound) << kind << " " << i;
            if (i == 0) {
                // The system button leads the ribbon's own controls.
                ASSERT_GT(s.ribbon.GetControlCount(), 0);
                EXPECT_EQ(s.bar.GetSystemButton()->barControl, s.ribbon.GetControl(0));
            }
            // The group's copies show at full size, as large buttons.
            if (kind == kGroup)
                EXPECT_EQ(copy->GetStyle(), kRibbonSizeLarge);
        }
        // A click on a copy runs the ribbon control it stands for.
        if (kind != kOverflow) {
            const CSTKControl* second = copies->GetAt(1);
            s.clickPopup(second->GetRect());
            const CSTKRibbonGroup& source = kind == kGroup ? *s.tab->Groups().Items()[2] : *s.tab->Groups().Items()[0];
            EXPECT_EQ(source.GetControls()[1]->executed, 1) << kind;
        }
    }
}
