/*
 * Checks a bar control that can host an application's window, from its plain button behaviour
 * without one to layout, copying, saving and mouse tracking with one. The tests built on the
 * shared fixture put a tool bar on a site, add the control with a child window of that site, and
 * dock the bar where the test needs a layout. Layout is the step that moves the child into the
 * bar, so parent, rectangle and visibility are read only after it. The window belongs to the
 * application throughout: controls and their copies merely refer to it.
 */
#include "toolkit/commandbars/controls/ControlCustom.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Both modes include LM_COMMIT because the tests read control rectangles and the hosted window's
// place straight after the layout call.
constexpr DWORD kTop = LM_HORZ | LM_HORZDOCK | LM_COMMIT;
constexpr DWORD kLeft = LM_VERTDOCK | LM_COMMIT;
// Serves both as the child window's own id and as the id given to the control. The two must agree,
// since loading a saved layout finds the window again through this number.
constexpr int kHostedId = 4242;

// A site with a tool bar docked at its top and an application window (a
// child of the site) for the custom control to host.
struct Hosting {
    uitest::Screen screen;
    // Members are destroyed in reverse order, so the bars go before the site they point to, and
    // the screen goes last. Keep this order when adding members.
    bartest::Site site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;
    HWND hosted = nullptr;

    Hosting() {
        // The site must have its window first: the bars attach to it and the hosted window is
        // created as its child.
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bars.EnableDocking();
        bar = bars.AddToolBar("Tools", 50);
        // A button ahead of the custom control keeps that control from being the bar's first, so
        // its rectangle is not simply the starting position.
        bar->GetControls()->Add(stkControlButton, 200)->SetCaption("Before");
        const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
        // Created at 10 by 10, unlike the 60 by 16 requested later, so a layout that failed to
        // resize the window would be noticed. For a child window the menu argument carries its id.
        hosted = CreateWindowEx(0, cls, "hosted", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, site.GetSafeHwnd(),
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kHostedId)), nullptr, nullptr);
    }
    // Adds the control but does not lay out the bar; call dock() before reading rectangles. The
    // four borders all differ (2, 1, 3, 4), so a mix-up of sides shows in the results.
    CSTKControlCustom* addCustom(int verticalOptions) {
        auto* custom = static_cast<CSTKControlCustom*>(bar->GetControls()->Add(stkControlCustom, 301));
        custom->SetCaption("Slider");
        custom->SetBorders(RECT{2, 1, 3, 4});
        custom->SetVerticalOptions(verticalOptions);
        // The size excludes the borders: 60 by 16 here becomes a control of 65 by 21.
        custom->SetControlWindow(hosted, kHostedId, SIZE{60, 16});
        return custom;
    }
    // The length passed is the site's extent along the docked side: 600 across the top, 400 down
    // the left.
    void dock(int position, DWORD mode) {
        bar->SetPosition(position);
        bar->CalcDockingLayout(position == stkBarTop ? 600 : 400, mode);
    }
    // The hosted window's rectangle in the bar's client coordinates.
    RECT hostedInBar() const {
        RECT r;
        GetWindowRect(hosted, &r);
        // A null source window means screen coordinates. The count of 2 converts the rectangle as
        // its two corner points.
        MapWindowPoints(nullptr, bar->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

}  // namespace

TEST(ControlCustom, WithoutAWindowItDrawsAndClicksAsAButton) {
    uitest::Screen screen;
    bartest::BarOnSite on(stkControlCustom, 301, "Go");
    CSTKControl* custom = on.first();
    ASSERT_NE(dynamic_cast<CSTKControlCustom*>(custom), nullptr);
    CSTKControl* button = on.bar->GetControls()->Add(stkControlButton, 300);
    // The same caption and style on both controls is what makes a comparison pixel by pixel
    // meaningful.
    button->SetCaption("Go");
    button->SetStyle(stkButtonCaption);
    custom->SetStyle(stkButtonCaption);
    on.layout();
    const RECT& rb = button->GetRect();
    const RECT& rc = custom->GetRect();
    // The loops below use the button's extent for both controls, so equal sizes are a precondition
    // and not just a result.
    ASSERT_EQ(rb.right - rb.left, rc.right - rc.left);
    ASSERT_EQ(rb.bottom - rb.top, rc.bottom - rc.top);
    ASSERT_GT(rb.right - rb.left, 10);

    // Forces any pending paint through before the pixels are captured.
    UpdateWindow(on.bar->GetSafeHwnd());
    const PixelBuffer pixels = uitest::Screen::snapshot(on.bar->GetSafeHwnd());
    int differing = 0, inked = 0;
    // A pixel one step inside the button's corner stands for the background. Pixels of the custom
    // control that differ from it count as ink, which rules out two equally blank controls passing
    // as a match.
    const std::uint32_t face = pixels.pixel(rb.left + 1, rb.top + 1);
    for (int y = 0; y < rb.bottom - rb.top; ++y)
        for (int x = 0; x < rb.right - rb.left; ++x) {
            differing += pixels.pixel(rb.left + x, rb.top + y) != pixels.pixel(rc.left + x, rc.top + y);
            inked += pixels.pixel(rc.left + x, rc.top + y) != face;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 0);  // the caption was drawn

    auto& s = screen.script();
    s.click(on.bar->GetSafeHwnd(), bartest::centreOf(custom));
    screen.run();
    EXPECT_EQ(on.site.commands, std::vector<int>{301});
}

TEST(ControlCustom, TheHostedWindowMovesIntoTheBarWithinItsBorders) {
    Hosting h;
    CSTKControlCustom* custom = h.addCustom(stkVerticalHide);
    h.dock(stkBarTop, kTop);
    // The window started as the site's child, so this proves the layout gave it a new parent.
    EXPECT_EQ(GetParent(h.hosted), h.bar->GetSafeHwnd());
    EXPECT_TRUE(IsWindowVisible(h.hosted));
    const RECT& rc = custom->GetRect();
    EXPECT_EQ(rc.right - rc.left, 60 + 2 + 3);
    EXPECT_EQ(rc.bottom - rc.top, 16 + 1 + 4);
    // The window fills the control less its borders. For a control at left 100 and top 0, that is
    // left 102, top 1, right 162, bottom 17: again 60 by 16.
    EXPECT_TRUE(h.hostedInBar() == (RECT{rc.left + 2, rc.top + 1, rc.right - 3, rc.bottom - 4}));
    // Disabling the control disables its window.
    custom->SetEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(h.hosted));
    custom->SetEnabled(1);
    EXPECT_TRUE(IsWindowEnabled(h.hosted));
    // A shown window draws itself and takes the clicks.
    custom->OnClick(FALSE, bartest::centreOf(custom));
    EXPECT_TRUE(h.site.commands.empty());
}

// Each option is docked at the top, then at the left, then at the top again. The control and its
// window are checked separately, since the button option keeps the control visible while hiding
// the window.
TEST(ControlCustom, DockedVerticallyItHidesStaysOrTurnsIntoAButton) {
    struct Case {
        int options;
        bool controlShownLeft;
        bool windowShownLeft;
    };
    const Case cases[] = {
        {stkVerticalHide, false, false},
        {stkVerticalShow, true, true},
        {stkVerticalButton, true, false},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, because layout changes the window's parent and
        // visibility.
        Hosting h;
        CSTKControlCustom* custom = h.addCustom(c.options);
        h.dock(stkBarTop, kTop);
        ASSERT_TRUE(IsWindowVisible(h.hosted)) << c.options;

        h.dock(stkBarLeft, kLeft);
        EXPECT_EQ(custom->IsVisible() != 0, c.controlShownLeft) << c.options;
        EXPECT_EQ((custom->GetHideFlags() & stkHideDockingPosition) != 0, !c.controlShownLeft) << c.options;
        EXPECT_EQ(IsWindowVisible(h.hosted) != 0, c.windowShownLeft) << c.options;
        if (c.options == stkVerticalButton) {
            // Sized as a button, not as the window.
            const RECT& r = custom->GetRect();
            // 21 is the height with the window and its borders; any other height shows the
            // window's size was not used.
            EXPECT_NE(r.bottom - r.top, 16 + 1 + 4) << c.options;
        }

        // Going back to the top must undo whatever the side docking did, including the hide flag
        // and the button size.
        h.dock(stkBarTop, kTop);
        EXPECT_TRUE(custom->IsVisible()) << c.options;
        EXPECT_TRUE(IsWindowVisible(h.hosted)) << c.options;
        EXPECT_EQ(custom->GetRect().right - custom->GetRect().left, 60 + 2 + 3) << c.options;
    }
}

TEST(ControlCustom, CopiesShareTheWindowAndRemovingTheShownOneHidesIt) {
    Hosting h;
    CSTKControlCustom* custom = h.addCustom(stkVerticalShow);
    h.dock(stkBarTop, kTop);
    CSTKPopupBar* menu = CSTKPopupBar::CreatePopupBar(&h.bars);
    auto* copy = dynamic_cast<CSTKControlCustom*>(menu->GetControls()->AddClone(custom));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetControlWindow(), h.hosted);
    EXPECT_EQ(copy->GetControlId(), kHostedId);
    EXPECT_EQ(copy->GetVerticalOptions(), stkVerticalShow);
    EXPECT_TRUE(copy->GetBorders() == (RECT{2, 1, 3, 4}));
    // The copy's bar has no window of its own yet: the window stays put.
    EXPECT_EQ(GetParent(h.hosted), h.bar->GetSafeHwnd());
    EXPECT_TRUE(IsWindowVisible(h.hosted));

    h.bar->GetControls()->Remove(custom);
    EXPECT_FALSE(IsWindowVisible(h.hosted));
    EXPECT_TRUE(IsWindow(h.hosted));  // never destroyed by the control
    // The copy still refers to the window when its menu is released, so this covers the second way
    // a control can go away.
    menu->InternalRelease();
    EXPECT_TRUE(IsWindow(h.hosted));
}

TEST(ControlCustom, OnlyPopupBarsTakeItWhileCustomising) {
    Hosting h;
    CSTKControlCustom* custom = h.addCustom(stkVerticalHide);
    CSTKPopupBar* menu = CSTKPopupBar::CreatePopupBar(&h.bars);
    // Passed by reference: an accepted target leaves the 2 alone, a refused one sets it to 0.
    // Starting from a non-zero value makes the difference visible.
    int effect = 2;
    EXPECT_TRUE(custom->IsCustomizeDragOverAvail(menu, POINT{0, 0}, effect));
    EXPECT_EQ(effect, 2);
    EXPECT_FALSE(custom->IsCustomizeDragOverAvail(h.bar, POINT{0, 0}, effect));
    EXPECT_EQ(effect, 0);
    menu->InternalRelease();
}

TEST(ControlCustom, ALoadedLayoutFindsTheWindowByItsControlId) {
    Hosting h;
    testing_support::TempFolder folder;
    const std::string file = folder.path + "/layout.xml";
    {
        CSTKControlCustom* custom = h.addCustom(stkVerticalButton);
        // FALSE makes the exchange store and TRUE makes it load. Both sides have to use the same
        // section name.
        CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
        custom->ExchangeCustomProps(&out);
        ASSERT_EQ(out.SaveToFile(file.c_str(), FALSE), S_OK);
    }
    // A fresh control on the bar reads the keys back and takes over the
    // site's child with the saved id.
    CSTKControlCustom* loaded = static_cast<CSTKControlCustom*>(h.bar->GetControls()->Add(stkControlCustom, 302));
    CSTKPropExchangeXMLNode in(TRUE, nullptr, "IDE");
    ASSERT_TRUE(in.LoadFromFile(file.c_str()));
    loaded->ExchangeCustomProps(&in);
    // The loading control was added with id 302, not 301, so the match comes from the saved window
    // id and not from the control's own id.
    EXPECT_EQ(loaded->GetControlWindow(), h.hosted);
    EXPECT_EQ(loaded->GetControlId(), kHostedId);
    EXPECT_EQ(loaded->GetVerticalOptions(), stkVerticalButton);
    EXPECT_EQ(loaded->GetControlSize().cx, 60);
    EXPECT_TRUE(loaded->GetBorders() == (RECT{2, 1, 3, 4}));
}

TEST(ControlCustom, AnIdOfZeroLeavesTheWindowTheApplicationSet) {
    Hosting h;
    testing_support::TempFolder folder;
    const std::string file = folder.path + "/layout.xml";
    {
        // A control that never had a window stores a window id of 0, which gives the file needed
        // for the load below.
        CSTKControlCustom plain;
        CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
        plain.ExchangeCustomProps(&out);
        ASSERT_EQ(out.SaveToFile(file.c_str(), FALSE), S_OK);
    }
    CSTKControlCustom* custom = h.addCustom(stkVerticalHide);
    CSTKPropExchangeXMLNode in(TRUE, nullptr, "IDE");
    ASSERT_TRUE(in.LoadFromFile(file.c_str()));
    custom->ExchangeCustomProps(&in);
    // The loaded id replaces 4242, yet the handle stays. The id and the window can therefore
    // disagree after a load.
    EXPECT_EQ(custom->GetControlId(), 0);
    EXPECT_EQ(custom->GetControlWindow(), h.hosted);
}

TEST(ControlCustom, TheBarHotTracksOverTheHostedWindow) {
    uitest::Screen screen;
    bartest::BarOnSite on;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    const HWND hosted = CreateWindowEx(0, cls, "hosted", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, on.site.GetSafeHwnd(),
                                       nullptr, nullptr, nullptr);
    auto* custom = static_cast<CSTKControlCustom*>(on.bar->GetControls()->Add(stkControlCustom, 301));
    // No window id is needed here, as nothing is looked up by it.
    custom->SetControlWindow(hosted, 0, SIZE{60, 16});
    on.layout();
    ASSERT_EQ(GetParent(hosted), on.bar->GetSafeHwnd());
    // -1 means no control is selected, so the later match can only come from the mouse move.
    ASSERT_EQ(on.bar->GetSelected(), -1);
    auto& s = screen.script();
    // The point is relative to the hosted window and lies inside its 60 by 16 area, so the mouse
    // is over the child and not over the bar's own surface.
    s.move(hosted, POINT{5, 5});
    screen.run();
    EXPECT_EQ(on.bar->GetSelected(), custom->GetIndex());
    // Back over the button, the button is the hot one.
    s.move(on.bar->GetSafeHwnd(), bartest::centreOf(on.first()));
    screen.run();
    EXPECT_EQ(on.bar->GetSelected(), on.first()->GetIndex());
}
