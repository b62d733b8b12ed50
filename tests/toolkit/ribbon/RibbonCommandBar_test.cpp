// The ribbon as a command bar: docked at the top by the frame's command
// bars, listed with the tool bars, and taking controls dropped on it in
// customise mode.
#include "RibbonFixture.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/CustomizeDrag.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/frame/FrameWnd.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/ribbon/bar/RibbonNavigation.h"
#include "toolkit/ribbon/window/RibbonWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using namespace ribbontest;
using STKPaintThemes::CSTKRibbonTheme;

namespace {

class RibbonFrame : public CSTKFrameWnd {
public:
    CSTKCommandBars* Bars() const { return m_pCommandBars; }
    void MakeBars() {
        m_pCommandBars = new CSTKCommandBars;
        m_pCommandBars->SetSite(this);
        m_pCommandBars->EnableDocking();
    }

    // The frame's command route: 100 has a handler that disables it, 101 a
    // command handler only.
    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* info) override {
        if (code == win::CN_COMMAND && (id == 100 || id == 101))
            return win::TRUE;
        if (code == win::CN_UPDATE_COMMAND_UI && id == 100) {
            static_cast<win::CCmdUI*>(extra)->Enable(win::FALSE);
            return win::TRUE;
        }
        return CSTKFrameWnd::OnCmdMsg(id, code, extra, info);
    }

protected:
    // The tests keep the frame as a member.
    void PostNcDestroy() override {}
};

// A frame whose command bars dock a ribbon of two groups of three controls
// and one quick-access command, beside a plain tool bar.
struct DockedRibbon {
    explicit DockedRibbon(int width = 600, int height = 400) {
        CSTKOffice2007Images::Instance().SetHandle(nullptr);
        theme.RefreshMetrics();
        tab = bar.AddTab(1, "&Home");
        addGroup(tab, 1, 3);
        addGroup(tab, 2, 3);
        bar.AddToQuickAccess(CSTKRibbonControl(50, "Save"));
        EXPECT_TRUE(
            frame.Create(nullptr, "frame", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, win::RECT{0, 0, width, height}));
        frame.MakeBars();
        toolBar = frame.Bars()->AddToolBar("Standard", 100);
        ribbon = new CSTKRibbonWnd(bar, theme);
        EXPECT_TRUE(ribbon->DockInCommandBars(frame.Bars(), "Ribbon", 200));
        frame.RecalcLayout();
        screen.run();
    }
    ~DockedRibbon() { frame.DestroyWindow(); }
    win::RECT ribbonRect() const {
        win::RECT r{0, 0, 0, 0};
        win::GetWindowRect(ribbon->GetSafeHwnd(), &r);
        win::POINT a{r.left, r.top};
        win::POINT b{r.right, r.bottom};
        win::ScreenToClient(frame.GetSafeHwnd(), &a);
        win::ScreenToClient(frame.GetSafeHwnd(), &b);
        return win::RECT{a.x, a.y, b.x, b.y};
    }
    int clientWidth() const {
        win::RECT r{0, 0, 0, 0};
        win::GetClientRect(frame.GetSafeHwnd(), &r);
        return r.right;
    }
    void resize(int width, int height) {
        win::SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, width, height,
                          win::SWP_NOZORDER | win::SWP_NOMOVE | win::SWP_NOACTIVATE);
        frame.RecalcLayout();
        screen.run();
    }

    uitest::Screen screen;
    CSTKRibbonTheme theme;
    CSTKRibbonBar bar;
    CSTKRibbonTab* tab = nullptr;
    RibbonFrame frame;
    CSTKToolBar* toolBar = nullptr;
    CSTKRibbonWnd* ribbon = nullptr;
};

// A command-bar button as the customise sheet drags it.
struct DraggedButton {
    DraggedButton(int id, const char* caption) {
        control->SetID(id);
        control->SetCaption(caption);
    }
    ~DraggedButton() { control->InternalRelease(); }
    CSTKControlButton* control = new CSTKControlButton;
};

// The ribbon's command-bar controls that stand for the user's controls:
// its own buttons (the tab row, the quick-access customise and overflow
// buttons, the group-scroll buttons, the groups' option and popup buttons)
// are temporary.
int userControlCount(const CSTKCommandBar* bar) {
    int count = 0;
    for (int i = 0; i < bar->GetControlCount(); ++i)
        count += bar->GetControl(i)->IsTemporary() ? 0 : 1;
    return count;
}

win::POINT centreOf(const win::RECT& r, int dx = 0) {
    return win::POINT{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2};
}

}  // namespace

TEST(RibbonCommandBar, TheCommandBarsDockItAcrossTheTopOfTheFrame) {
    DockedRibbon d;
    ASSERT_NE(d.ribbon->GetSafeHwnd(), nullptr);
    EXPECT_EQ(d.ribbon->GetType(), stkBarTypeRibbon);
    EXPECT_EQ(d.ribbon->GetFlags(), CSTKRibbonWnd::kRibbonBarFlags);
    EXPECT_FALSE(d.ribbon->IsCustomizable());
    EXPECT_TRUE(d.ribbon->IsLeftOutOfSaving());
    EXPECT_GE(d.frame.Bars()->FindIndex(d.ribbon), 0);
    EXPECT_EQ(d.ribbon->GetDockBar(), d.frame.Bars()->GetDockBar(stkBarTop));
    // The ribbon's row spans the client width at the ribbon's height.
    const win::RECT r = d.ribbonRect();
    EXPECT_EQ(r.right - r.left, d.clientWidth());
    EXPECT_EQ(r.bottom - r.top, d.bar.GetHeight());
    EXPECT_EQ(d.bar.GetHeight(), d.bar.GetCaptionHeight() + 23 + 93);
    EXPECT_EQ(d.bar.GetWidth(), d.clientWidth());
    // Minimised, the dock row shrinks to the caption and the tab row.
    d.bar.SetMinimized(true);
    d.ribbon->RecalcLayout(0, 0);
    d.screen.run();
    EXPECT_EQ(d.ribbonRect().bottom - d.ribbonRect().top, d.bar.GetCaptionHeight() + 23 + 2);
}

TEST(RibbonCommandBar, TheIdleUpdateAsksTheFrameNotTheDockBar) {
    DockedRibbon d;
    const auto& controls = d.tab->Groups().Items()[0]->GetControls();
    win::SendMessage(d.ribbon->GetSafeHwnd(), win::WM_IDLEUPDATECMDUI, win::TRUE, 0);
    EXPECT_FALSE(controls[0]->enabled);  // 100: the frame's handler disables it
    EXPECT_TRUE(controls[1]->enabled);   // 101: the frame handles the command
    EXPECT_FALSE(controls[2]->enabled);  // 102: nobody handles it
}

TEST(RibbonCommandBar, HeightFollowsTheFrameSizeThroughTheDockRow) {
    struct Case {
        int width;
        int height;
        bool shown;
    };
    DockedRibbon d;
    for (const Case c : {Case{240, 400, false}, Case{600, 400, true}, Case{600, 240, false}, Case{700, 420, true}}) {
        d.resize(c.width, c.height);
        const win::RECT r = d.ribbonRect();
        EXPECT_EQ(r.bottom - r.top > 0, c.shown) << c.width << "x" << c.height;
        EXPECT_EQ(d.bar.IsRibbonVisible(), c.shown) << c.width << "x" << c.height;
        if (c.shown)
            EXPECT_EQ(r.right - r.left, d.clientWidth());
    }
}

TEST(RibbonCommandBar, ListedWithTheToolBarsAndHiddenFromTheList) {
    DockedRibbon d;
    // The tool-bars list (context menu and customise sheet) names it.
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(d.frame.Bars());
    CSTKControlToolbars::FillToolBarsList(popup, 0, 9999, win::FALSE, win::FALSE);
    std::vector<std::string> names;
    for (int i = 0; i < popup->GetControlCount(); ++i)
        names.push_back(popup->GetControl(i)->GetCaption().GetString());
    popup->InternalRelease();
    EXPECT_EQ(names, (std::vector<std::string>{"Standard", "Ribbon"}));
    EXPECT_TRUE(d.ribbon->IsCustomizeDialogPresent());
    // Built in: the customise sheet offers no rename or delete, and its
    // reset leaves the ribbon's tabs alone.
    EXPECT_TRUE(d.ribbon->IsBuiltIn());
    EXPECT_FALSE(d.ribbon->ResetToolBar(win::FALSE));
    EXPECT_EQ(d.bar.GetTabCount(), 1);
    // Toggled off from the list the ribbon's row goes and the tool bar moves
    // up; toggled on it comes back above nothing lost.
    const int index = d.frame.Bars()->FindIndex(d.ribbon);
    d.frame.Bars()->ToggleVisible(index);
    d.frame.RecalcLayout();
    d.screen.run();
    EXPECT_FALSE(d.ribbon->IsVisible());
    EXPECT_FALSE(win::IsWindowVisible(d.ribbon->GetSafeHwnd()));
    d.frame.Bars()->ToggleVisible(index);
    d.frame.RecalcLayout();
    d.screen.run();
    EXPECT_TRUE(win::IsWindowVisible(d.ribbon->GetSafeHwnd()));
    EXPECT_EQ(d.ribbonRect().bottom - d.ribbonRect().top, d.bar.GetHeight());
}

TEST(RibbonCommandBar, CustomiseDropLandsInGroupsAndQuickAccess) {
    enum Where { kGroupFront, kGroupBehind, kGroupEnd, kQuickAccessEnd, kQuickAccessSame, kTabRow };
    struct Case {
        Where where;
        int effect;            // the drop's answer
        int group;             // the group that got it (0 none)
        int index;             // its place in the group or quick access
        int quickAccessCount;  // quick-access controls after the drop
    };
    const Case cases[] = {
        {kGroupFront, kDropCopy, 1, 1, 1},     {kGroupBehind, kDropCopy, 1, 2, 1},      {kGroupEnd, kDropCopy, 2, 3, 1},
        {kQuickAccessEnd, kDropCopy, 0, 1, 2}, {kQuickAccessSame, kDropNone, 0, -1, 1}, {kTabRow, kDropNone, 0, -1, 1},
    };
    for (const Case& c : cases) {
        DockedRibbon d;
        d.frame.Bars()->SetCustomizeMode(win::TRUE);
        DraggedButton dragged(c.where == kQuickAccessSame ? 50 : 777, "Spell");
        CSTKRibbonGroup& first = *d.tab->Groups().Items()[0];
        CSTKRibbonGroup& second = *d.tab->Groups().Items()[1];
        win::POINT at{0, 0};
        switch (c.where) {
        case kGroupFront: at = centreOf(first.GetControls()[1]->rect, -2); break;
        case kGroupBehind: at = centreOf(first.GetControls()[1]->rect, 2); break;
        case kGroupEnd: at = win::POINT{second.rect.right - 3, second.rect.top + 5}; break;
        case kQuickAccessEnd:
        case kQuickAccessSame:
            at = win::POINT{d.bar.quickAccessRect.right - 1, centreOf(d.bar.quickAccessRect).y};
            break;
        case kTabRow: at = win::POINT{d.bar.tabRowRect.right - 5, centreOf(d.bar.tabRowRect).y}; break;
        }
        const int over = d.ribbon->OnCustomizeDragOver(dragged.control, at, kDropCopy);
        EXPECT_EQ(over, c.effect) << c.where;
        // The drop place shows while the drag passes over a taker.
        EXPECT_EQ(RectEmpty(d.ribbon->GetDropIndicator()), c.effect == kDropNone) << c.where;
        EXPECT_EQ(d.ribbon->OnCustomizeDrop(dragged.control, kDropCopy, at, at), c.effect) << c.where;
        EXPECT_TRUE(RectEmpty(d.ribbon->GetDropIndicator())) << c.where;
        EXPECT_EQ(static_cast<int>(d.bar.GetQuickAccessControls().size()), c.quickAccessCount) << c.where;
        if (c.group) {
            const CSTKRibbonGroup& target = c.group == 1 ? first : second;
            ASSERT_EQ(target.GetControls().size(), 4u) << c.where;
            EXPECT_EQ(target.GetControls()[static_cast<std::size_t>(c.index)]->id, 777) << c.where;
            EXPECT_EQ(target.GetControls()[static_cast<std::size_t>(c.index)]->group, &target) << c.where;
        } else if (c.where == kQuickAccessEnd) {
            EXPECT_EQ(d.bar.GetQuickAccessControls()[1]->id, 777);
        } else {
            EXPECT_EQ(first.GetControls().size(), 3u) << c.where;
            EXPECT_EQ(second.GetControls().size(), 3u) << c.where;
        }
        d.frame.Bars()->SetCustomizeMode(win::FALSE);
    }
}

// The whole drag as the user makes it: in customise mode a button pressed
// on a tool bar and released over a group's control moves into the group.
TEST(RibbonCommandBar, AButtonDraggedFromAToolBarMovesIntoAGroup) {
    DockedRibbon d;
    CSTKControl* button = d.toolBar->GetControls()->Add(stkControlButton, 777);
    button->SetCaption("Spell");
    d.frame.RecalcLayout();
    d.screen.run();
    d.frame.Bars()->SetCustomizeMode(win::TRUE);
    d.screen.run();
    const CSTKRibbonGroup& first = *d.tab->Groups().Items()[0];
    const win::POINT to = centreOf(first.GetControls()[1]->rect, -2);
    d.screen.script()
        .move(d.toolBar->GetSafeHwnd(), centreOf(button->GetRect()))
        .down()
        .move(d.ribbon->GetSafeHwnd(), win::POINT{to.x, to.y + 8})
        .move(d.ribbon->GetSafeHwnd(), to)
        .up();
    d.screen.run();
    ASSERT_EQ(first.GetControls().size(), 4u);
    EXPECT_EQ(first.GetControls()[1]->id, 777);
    EXPECT_EQ(first.GetControls()[1]->caption, "Spell");
    // Moved, not copied: the tool bar lost it.
    for (int i = 0; i < d.toolBar->GetControlCount(); ++i)
        EXPECT_NE(d.toolBar->GetControl(i)->GetID(), 777);
    EXPECT_TRUE(RectEmpty(d.ribbon->GetDropIndicator()));
    d.frame.Bars()->SetCustomizeMode(win::FALSE);
}

// The frame's menu mode reaches the docked ribbon as it reaches a menu bar:
// Alt (a key-menu command without a character) starts the keyboard tips
// with the focus on the ribbon, Escape gives the focus back, Alt with a
// letter selects the tab of that mnemonic; customise mode keeps it out.
TEST(RibbonCommandBar, TheFramesMenuModeReachesTheRibbon) {
    DockedRibbon d;
    d.bar.AddTab(2, "&View");
    const win::HWND frame = d.frame.GetSafeHwnd();
    const win::HWND ribbon = d.ribbon->GetSafeHwnd();
    win::SetFocus(frame);
    win::SendMessage(frame, win::WM_SYSCOMMAND, win::SC_KEYMENU, 0);
    d.screen.run();
    EXPECT_TRUE(d.bar.IsTracking());
    EXPECT_TRUE(d.bar.IsTabRowFocused());
    EXPECT_EQ(d.bar.GetTipLevel(), 1);
    EXPECT_EQ(win::GetFocus(), ribbon);
    win::SendMessage(ribbon, win::WM_KEYDOWN, kRibbonKeyEscape, 0);
    d.screen.run();
    EXPECT_FALSE(d.bar.IsTracking());
    EXPECT_EQ(win::GetFocus(), frame);
    win::SendMessage(frame, win::WM_SYSCOMMAND, win::SC_KEYMENU, 'v');
    d.screen.run();
    EXPECT_EQ(d.bar.GetSelectedIndex(), 1);
    win::SendMessage(ribbon, win::WM_KEYDOWN, kRibbonKeyEscape, 0);
    d.screen.run();
    d.frame.Bars()->SetCustomizeMode(win::TRUE);
    win::SendMessage(frame, win::WM_SYSCOMMAND, win::SC_KEYMENU, 0);
    d.screen.run();
    EXPECT_FALSE(d.bar.IsTracking());
    d.frame.Bars()->SetCustomizeMode(win::FALSE);
}

TEST(RibbonCommandBar, ADropInFrontOfAGroupStartTakesItOver) {
    CSTKRibbonBar bar;
    CSTKRibbonGroup* group = addGroup(bar.AddTab(1, "Home"), 1, 3);
    group->GetControls()[1]->beginGroup = true;
    bar.CalcHeight(800);
    STKRibbonDropPlace place;
    ASSERT_TRUE(bar.FindCustomizeDropPlace(group->GetControls()[1]->rect.left + 1,
                                           group->GetControls()[1]->rect.top + 1, &place));
    ASSERT_EQ(place.index, 1);
    CSTKRibbonControl* added = bar.CustomizeDrop(CSTKRibbonControl(9, "New"), place);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->beginGroup);
    EXPECT_FALSE(group->GetControls()[2]->beginGroup);
    EXPECT_EQ(group->GetControls()[1].get(), added);
}

// The quick-access controls and then the groups' controls are the ribbon
// bar's command-bar controls, in tab, group and control order, each of a
// group with its group as owner; those of a tab not selected carry the
// ribbon-tab hide bit, and they follow the ribbon's layout.
TEST(RibbonCommandBar, GroupControlsAreTheBarsCommandBarControls) {
    DockedRibbon d;
    CSTKRibbonTab* view = d.bar.AddTab(2, "&View");
    addGroup(view, 3, 2);
    d.frame.RecalcLayout();
    d.screen.run();
    for (const int selected : {0, 1}) {
        d.bar.SetSelectedTab(selected);
        d.frame.RecalcLayout();
        d.screen.run();
        // The quick-access command, the tab row, the quick-access customise
        // and overflow buttons, the two group-scroll buttons, then each
        // group's three or two controls with its option and popup buttons.
        ASSERT_EQ(d.ribbon->GetControlCount(), 20);
        const CSTKControl* save = d.ribbon->GetControl(0);
        EXPECT_EQ(save->GetID(), 50);
        EXPECT_EQ(save->GetRibbonGroup(), nullptr);
        EXPECT_EQ(d.bar.GetQuickAccessControls()[0]->barControl, save);
        EXPECT_EQ(d.ribbon->GetControl(1), d.ribbon->GetTabControl());
        int index = 6;
        for (int t = 0; t < d.bar.GetTabCount(); ++t)
            for (const auto& group : d.bar.GetTab(t)->Groups().Items()) {
                const auto& controls = group->GetControls();
                for (const auto& control : controls) {
                    const CSTKControl* barControl = d.ribbon->GetControl(index++);
                    EXPECT_EQ(control->barControl, barControl);
                    EXPECT_EQ(barControl->GetID(), control->id);
                    EXPECT_EQ(std::string(barControl->GetCaption().GetString()), control->caption);
                    EXPECT_EQ(barControl->GetRibbonGroup(), group.get());
                    EXPECT_EQ(barControl->GetParent(), d.ribbon);
                    EXPECT_EQ((barControl->GetHideFlags() & stkHideRibbonTab) != 0, t != selected) << t << selected;
                    if (t == selected) {
                        EXPECT_TRUE(barControl->IsVisible());
                        EXPECT_EQ(barControl->GetRect().left, control->rect.left);
                        EXPECT_EQ(barControl->GetRect().top, control->rect.top);
                        EXPECT_EQ(barControl->GetStyle(), control->EffectiveStyle());
                    }
                }
                // The group's option and popup buttons follow its controls.
                EXPECT_EQ(group->optionButton->barControl, d.ribbon->GetControl(index++));
                EXPECT_EQ(group->popupButton->barControl, d.ribbon->GetControl(index++));
            }
        EXPECT_EQ(index, d.ribbon->GetControlCount());
    }
}

// Customise mode: a group's control dragged off the ribbon onto a tool bar
// lands there as a plain copy (of no group); a move takes it out of its
// group and the ribbon's controls, Ctrl copies it and the group keeps it.
// Dragged to another group it moves there; dropped where no bar takes it,
// it is deleted.
TEST(RibbonCommandBar, AGroupsControlDraggedOffTheRibbon) {
    enum Target { kToolBar, kOtherGroup, kNowhere };
    struct Case {
        const char* name;
        Target target;
        bool copy;
        std::size_t firstAfter;
        std::size_t secondAfter;
    };
    const Case cases[] = {
        {"moved to a tool bar", kToolBar, false, 2, 3},
        {"copied to a tool bar", kToolBar, true, 3, 3},
        {"moved to another group", kOtherGroup, false, 2, 4},
        {"dropped on no bar", kNowhere, false, 2, 3},
    };
    for (const Case& c : cases) {
        DockedRibbon d;
        CSTKControl* anchor = d.toolBar->GetControls()->Add(stkControlButton, 777);
        anchor->SetCaption("Spell");
        d.frame.RecalcLayout();
        d.screen.run();
        d.frame.Bars()->SetCustomizeMode(win::TRUE);
        d.screen.run();
        CSTKRibbonGroup& first = *d.tab->Groups().Items()[0];
        CSTKRibbonGroup& second = *d.tab->Groups().Items()[1];
        const win::POINT from = centreOf(first.GetControls()[1]->rect);
        auto& script = d.screen.script().move(d.ribbon->GetSafeHwnd(), from).down();
        if (c.target == kToolBar) {
            const win::POINT to = centreOf(anchor->GetRect(), 4);
            script.move(d.toolBar->GetSafeHwnd(), win::POINT{to.x, to.y + 3}).move(d.toolBar->GetSafeHwnd(), to);
        } else if (c.target == kNowhere) {
            // The frame's client area under the bars.
            const win::POINT to{d.clientWidth() / 2, d.ribbonRect().bottom + 150};
            script.move(d.frame.GetSafeHwnd(), win::POINT{to.x, to.y - 20}).move(d.frame.GetSafeHwnd(), to);
        } else {
            const win::POINT to = centreOf(second.GetControls()[0]->rect, -2);
            script.move(d.ribbon->GetSafeHwnd(), win::POINT{to.x, to.y + 8}).move(d.ribbon->GetSafeHwnd(), to);
        }
        if (c.copy)
            script.keyDown(win::VK_CONTROL);
        script.up();
        if (c.copy)
            script.keyUp(win::VK_CONTROL);
        d.screen.run();

        EXPECT_EQ(first.GetControls().size(), c.firstAfter) << c.name;
        EXPECT_EQ(second.GetControls().size(), c.secondAfter) << c.name;
        const bool kept = c.firstAfter == 3;
        EXPECT_EQ(kept, first.GetControls()[1]->id == 101) << c.name;
        // The ribbon's command-bar controls follow its groups.
        int ribbonCopies = 0;
        for (int i = 0; i < d.ribbon->GetControlCount(); ++i)
            if (d.ribbon->GetControl(i)->GetID() == 101) {
                ++ribbonCopies;
                EXPECT_NE(d.ribbon->GetControl(i)->GetRibbonGroup(), nullptr);
            }
        EXPECT_EQ(userControlCount(d.ribbon), static_cast<int>(1 + c.firstAfter + c.secondAfter)) << c.name;
        EXPECT_EQ(ribbonCopies, c.firstAfter == 3 || c.target == kOtherGroup ? 1 : 0) << c.name;
        const CSTKControl* landed = nullptr;
        for (int i = 0; i < d.toolBar->GetControlCount(); ++i)
            if (d.toolBar->GetControl(i)->GetID() == 101)
                landed = d.toolBar->GetControl(i);
        EXPECT_EQ(landed != nullptr, c.target == kToolBar) << c.name;
        if (landed) {
            EXPECT_EQ(std::string(landed->GetCaption().GetString()), "Cmd1");
            EXPECT_EQ(landed->GetRibbonGroup(), nullptr);
            EXPECT_TRUE(landed->IsVisible());
            // The copy is the customise selection.
            EXPECT_EQ(d.frame.Bars()->GetDragControl(), landed);
        } else if (c.target == kOtherGroup) {
            EXPECT_EQ(second.GetControls()[0]->id, 101) << c.name;
            EXPECT_EQ(d.frame.Bars()->GetDragControl(), second.GetControls()[0]->barControl) << c.name;
        }
        d.frame.Bars()->SetCustomizeMode(win::FALSE);
    }
}

// A group's control dragged a little and dropped behind itself stays and
// begins a group; dropped in front of itself it ends it.
TEST(RibbonCommandBar, AGroupsControlDroppedOnItselfStays) {
    DockedRibbon d;
    d.frame.Bars()->SetCustomizeMode(win::TRUE);
    d.screen.run();
    CSTKRibbonGroup& first = *d.tab->Groups().Items()[0];
    for (const bool behind : {true, false}) {
        const CSTKRibbonControl* control = first.GetControls()[1].get();
        const win::RECT r = control->rect;
        const win::POINT from{r.left + 4, (r.top + r.bottom) / 2};
        const win::POINT to{behind ? r.right - 3 : r.left + 2, (r.top + r.bottom) / 2 + 8};
        d.screen.script()
            .move(d.ribbon->GetSafeHwnd(), from)
            .down()
            .move(d.ribbon->GetSafeHwnd(), win::POINT{to.x, to.y + 4})
            .move(d.ribbon->GetSafeHwnd(), to)
            .up();
        d.screen.run();
        ASSERT_EQ(first.GetControls().size(), 3u);
        EXPECT_EQ(first.GetControls()[1].get(), control);
        EXPECT_EQ(control->beginGroup, behind);
        EXPECT_EQ(userControlCount(d.ribbon), 7);
    }
    d.frame.Bars()->SetCustomizeMode(win::FALSE);
}

// What the customisation changes on a group's command-bar control (the
// customise sheet works on the selection: group start, style) reaches the
// ribbon's layout; the selection is framed on the ribbon.
TEST(RibbonCommandBar, CustomisingAGroupsControlChangesTheRibbon) {
    DockedRibbon d;
    d.frame.Bars()->SetCustomizeMode(win::TRUE);
    d.screen.run();
    CSTKRibbonGroup& first = *d.tab->Groups().Items()[0];
    CSTKRibbonControl& control = *first.GetControls()[2];
    CSTKControl* barControl = control.barControl;
    ASSERT_NE(barControl, nullptr);
    const int wideBefore = RectWidth(control.rect);
    d.frame.Bars()->SetDragControl(barControl);
    barControl->SetBeginGroup(win::TRUE);
    barControl->SetCustomStyle(kRibbonSizeSmall);
    win::InvalidateRect(d.ribbon->GetSafeHwnd(), nullptr, win::FALSE);
    d.screen.run();
    EXPECT_TRUE(control.beginGroup);
    EXPECT_EQ(control.EffectiveStyle(), kRibbonSizeSmall);
    EXPECT_LT(RectWidth(control.rect), wideBefore);
    EXPECT_EQ(barControl->GetRect().left, control.rect.left);
    // The double frame around the selection.
    const win::PixelBuffer shot = uitest::Screen::snapshot(d.ribbon->GetSafeHwnd());
    EXPECT_EQ(shot.pixel(control.rect.left, (control.rect.top + control.rect.bottom) / 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(control.rect.left + 1, (control.rect.top + control.rect.bottom) / 2) & 0xFFFFFF, 0u);
    // The reset gives the ribbon its sizes back.
    barControl->SetCustomStyle(-1);
    d.frame.RecalcLayout();
    d.screen.run();
    EXPECT_EQ(RectWidth(control.rect), wideBefore);
    d.frame.Bars()->SetCustomizeMode(win::FALSE);
}
