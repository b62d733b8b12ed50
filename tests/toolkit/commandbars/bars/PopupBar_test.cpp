/*
 * Runs popup menus on a simulated screen and checks where they open, what opens or expands them
 * over time, and how tear-off, resizing, animation, sounds, shortcuts and width behave. A test
 * builds a screen, a site window and a menu, then queues input on the screen's script; run() plays
 * it, so values sampled by call() are read afterwards. The mouse manager is a singleton that
 * outlives the tests, so open menus are closed with SendTrackLostAll before they are released and
 * their site is destroyed. An opener takes over the menu it is given, and the test releases the
 * others.
 */
#include "toolkit/commandbars/bars/PopupBar.h"

#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;
using namespace bartest;

namespace {

// The bottom edge of 1024 is exclusive, so row 1023 is the last one inside. Popups must end
// kWorkAreaBottomMargin above that edge, while at the top they may touch row 0.
constexpr RECT kWorkArea{0, 0, 1280, 1024};

// A frame along a row of the screen with a tool bar holding a 60-item and
// a 10-item drop-down.
struct DropDownFrame {
    // `top` decides which side of the bar has more room. At 960 the frame ends at 1000 and leaves
    // 24 rows below it; at 100 it ends at 140 and leaves 884.
    explicit DropDownFrame(int top) {
        site.make(RECT{0, top, 1280, top + 40});
        bars.SetSite(&site);
        bar = static_cast<CSTKToolBar*>(bars.AddToolBar());
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 1280, 30});
        longMenu = addPopup(bar, "Long", makeMenu(&bars, 60), stkControlButtonPopup);
        shortMenu = addPopup(bar, "Short", makeMenu(&bars, 10), stkControlButtonPopup);
        // The length of 32767 is far more than two buttons need, so neither is cut. The commit
        // flag stores the button rectangles that the drop-downs are placed against.
        bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    }
    // Tracking ends first, so that the popups close while the frame window still exists.
    ~DropDownFrame() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        site.DestroyWindow();
    }
    // Has to stay declared before `bars`: members are destroyed in reverse order, and the bars
    // were given this site's address.
    Site site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;
    CSTKControlPopup* longMenu = nullptr;
    CSTKControlPopup* shortMenu = nullptr;
};

// Sixty items fit on neither side, so the popup fills the larger one from the opener to the edge
// of the work area and scrolls. Above, it reaches row 0 exactly; below, it stops short of 1024 by
// the bottom margin.
TEST(PopupBarPlacement, ATallDropDownOpensOnTheLargerSideCutWithScrollButtons) {
    uitest::Screen screen;
    screen.backend().setWorkArea(kWorkArea);
    struct Case {
        int frameTop;
        bool above;
    };
    for (const Case c : {Case{960, true}, Case{100, false}}) {
        // One frame per case: its destructor closes the drop-down before the next frame is made at
        // another height.
        DropDownFrame frame(c.frameTop);
        ASSERT_TRUE(frame.bar->SetPopuped(frame.longMenu->GetIndex()));
        // The opener hands its menu out as a plain command bar. The cast holds because the frame
        // gave it a menu from makeMenu, which is a popup bar.
        auto* popup = static_cast<CSTKPopupBar*>(frame.longMenu->GetCommandBar());
        const RECT r = windowRect(popup);
        const RECT& exclude = popup->GetExcludeRect();
        if (c.above) {
            EXPECT_EQ(r.top, kWorkArea.top);
            EXPECT_EQ(r.bottom, exclude.top);
        } else {
            EXPECT_EQ(r.top, exclude.bottom);
            EXPECT_EQ(r.bottom, kWorkArea.bottom - kWorkAreaBottomMargin);
        }
        EXPECT_TRUE(popup->IsScrolling());
        const RECT& down = popup->GetScrollDownRect();
        EXPECT_EQ(down.bottom - down.top, kScrollButtonHeight);
        // The end index is one past the last shown item. An end of 40 would mean that items 0 to
        // 39 show and item 40 is the first one cut off; an end of 60 would mean that nothing was
        // cut.
        EXPECT_LT(popup->GetEndIndex(), 60);
        // Every shown item lies between the top and the scroll button.
        for (int i = 0; i < popup->GetEndIndex(); ++i)
            EXPECT_LE(popup->GetControl(i)->GetRect().bottom, down.top) << i;
        EXPECT_FALSE(popup->GetControl(popup->GetEndIndex())->IsVisible());
    }
}

// With the frame at 960 only 24 rows are left below it, too few for ten items. Above there is room
// for all of them, so the popup sits on its opener, stays clear of the top edge and needs no
// scroll buttons.
TEST(PopupBarPlacement, AShortDropDownNearTheBottomOpensAboveItsOpener) {
    uitest::Screen screen;
    screen.backend().setWorkArea(kWorkArea);
    DropDownFrame frame(960);
    ASSERT_TRUE(frame.bar->SetPopuped(frame.shortMenu->GetIndex()));
    auto* popup = static_cast<CSTKPopupBar*>(frame.shortMenu->GetCommandBar());
    const RECT r = windowRect(popup);
    EXPECT_EQ(r.bottom, popup->GetExcludeRect().top);
    EXPECT_GT(r.top, kWorkArea.top);
    EXPECT_FALSE(popup->IsScrolling());
}

// At y 1023 a single row is left below the point, so even the menu of three has to move up. Only
// the bottom edge is checked, so it makes no difference whether a menu is flipped, shifted or cut.
TEST(PopupBarPlacement, NoPopupReachesTheLastPixelsAboveTheWorkAreasBottom) {
    uitest::Screen screen;
    screen.backend().setWorkArea(kWorkArea);
    Site site;
    site.make(RECT{0, 0, 100, 100});
    // Context menus at points down to the bottom, long and short.
    for (int y : {900, 1000, 1018, 1023}) {
        for (int count : {3, 20, 60}) {
            CSTKPopupBar* menu = makeMenu(nullptr, count);
            // This menu was made without command bars and gets no site through them, so it is
            // handed one before it opens.
            menu->SetOwnerSite(&site);
            ASSERT_TRUE(menu->PopupAt(300, y));
            EXPECT_LE(windowRect(menu).bottom, kWorkArea.bottom - kWorkAreaBottomMargin) << y << " " << count;
            // Closes the menu before its reference is dropped and before the next round opens
            // another one.
            CSTKMouseManager::Instance().SendTrackLostAll();
            menu->InternalRelease();
        }
    }
    site.DestroyWindow();
}

// Opening at x 1270 leaves ten columns to the right edge, so the outer menu is pushed back inside
// and its submenu finds no room on that side. The third level must keep going left, or it would
// cover the menus that opened it.
TEST(PopupBarPlacement, ASubmenuWithoutRoomOnTheRightOpensLeftAndSoDoItsSubmenus) {
    uitest::Screen screen;
    screen.backend().setWorkArea(kWorkArea);
    Site site;
    site.make(RECT{0, 0, 100, 100});
    CSTKPopupBar* menu = makeMenu(nullptr, 2);
    menu->SetOwnerSite(&site);
    CSTKPopupBar* sub = makeMenu(nullptr, 2, 2000);
    CSTKPopupBar* subSub = makeMenu(nullptr, 2, 3000);
    // Each opener takes over its submenu, which is why the test releases only the outer menu at
    // the end.
    CSTKControlPopup* more = addPopup(menu, "More", sub);
    CSTKControlPopup* evenMore = addPopup(sub, "Even more", subSub);
    ASSERT_TRUE(menu->PopupAt(1270, 100));
    const RECT outer = windowRect(menu);
    EXPECT_LE(outer.right, kWorkArea.right);
    ASSERT_TRUE(menu->SetPopuped(more->GetIndex()));
    const RECT middle = windowRect(sub);
    // Up to 4 pixels of overlap with the parent's left edge are accepted.
    EXPECT_LE(middle.right, outer.left + 4);
    EXPECT_TRUE(sub->GetPopupFlags() & kPopupLeft);
    ASSERT_TRUE(sub->SetPopuped(evenMore->GetIndex()));
    const RECT inner = windowRect(subSub);
    EXPECT_LE(inner.right, middle.left + 4);
    EXPECT_TRUE(subSub->GetPopupFlags() & kPopupLeft);
    CSTKMouseManager::Instance().SendTrackLostAll();
    // Losing the tracking closes the whole chain, not just the outermost menu, so the submenu has
    // no window any more.
    EXPECT_FALSE(sub->GetSafeHwnd());
    menu->InternalRelease();
    site.DestroyWindow();
}

// A context menu whose second item opens a submenu, opened at (100, 100).
struct HoverMenu {
    // The opener sits at index 1, between an ordinary entry at index 0 and "After" at index 2, so
    // it has a neighbour on either side.
    HoverMenu() {
        site.make(RECT{0, 0, 600, 500});
        menu = makeMenu(nullptr, 1);
        menu->SetOwnerSite(&site);
        more = addPopup(menu, "More", makeMenu(nullptr, 3, 2000));
        menu->GetControls()->Add(stkControlButton, 1001)->SetCaption("After");
    }
    // Close, release, destroy: the menu has to be off the screen before the test gives up its
    // reference, and the site's window goes last.
    ~HoverMenu() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        menu->InternalRelease();
        site.DestroyWindow();
    }
    Site site;
    CSTKPopupBar* menu = nullptr;
    CSTKControlPopup* more = nullptr;
};

// Pins the delay to the millisecond: still closed at 299, open after one more.
TEST(PopupBarHover, ASubmenuOpensAfterThreeHundredMillisecondsOfRest) {
    uitest::Screen screen;
    HoverMenu h;
    ASSERT_TRUE(h.menu->PopupAt(100, 100));
    // Deals with whatever the opening left queued, so that the delay is counted from the pointer's
    // move.
    screen.run();
    // Both start with the value that fails the test, so a sample that was never taken cannot pass
    // for a good one.
    bool openAt299 = true, openAt300 = false;
    auto& s = screen.script();
    s.move(h.menu->GetSafeHwnd(), centreOf(h.more)).advance(299);
    s.call([&] { openAt299 = h.more->GetPopuped() != 0; });
    s.advance(1);
    s.call([&] { openAt300 = h.more->GetPopuped() != 0; });
    screen.run();
    EXPECT_FALSE(openAt299);
    EXPECT_TRUE(openAt300);
    EXPECT_TRUE(h.more->GetCommandBar()->IsVisible());
}

// Each case waits 1000 ms, more than three times the hover delay of 300, so a timer that had been
// started would have opened the submenu by then.
TEST(PopupBarHover, TheHoverTimerRunsOnlyForMouseSelectionsWithHoverSelectionOn) {
    struct Case {
        bool mouse;
        bool hover;
        bool opens;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        uitest::Screen screen;
        HoverMenu h;
        h.menu->SetHoverSelection(c.hover ? TRUE : FALSE);
        ASSERT_TRUE(h.menu->PopupAt(100, 100));
        screen.run();
        auto& s = screen.script();
        // SetSelected highlights the opener without moving the pointer, as a key would. That
        // selection must not start the timer.
        if (c.mouse)
            s.move(h.menu->GetSafeHwnd(), centreOf(h.more));
        else
            s.call([&] { h.menu->SetSelected(h.more->GetIndex(), 1); });
        s.advance(1000);
        screen.run();
        EXPECT_EQ(h.more->GetPopuped() != 0, c.opens) << c.mouse << c.hover;
    }
}

// A personalised menu: command 1002 is rarely used and hidden.
struct PersonalMenu {
    PersonalMenu() {
        site.make(RECT{0, 0, 600, 500});
        bars.SetSite(&site);
        // Rarely used commands are left out only while this option is off.
        bars.GetOptions().bAlwaysShowFullMenus = FALSE;
        // Type 5 does not animate, so opening and expanding take no time of their own and the
        // tests can count delays exactly.
        bars.GetOptions().animation = 5;
        bars.HideCommand(1002);
        // The ids run from 1000 to 1003, so the hidden command 1002 is the control at index 2.
        menu = makeMenu(&bars, 4);
    }
    ~PersonalMenu() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        menu->InternalRelease();
        site.DestroyWindow();
    }
    Site site;
    CSTKCommandBars bars;
    CSTKPopupBar* menu = nullptr;
};

// Index 2 is hidden, which leaves 0, 1 and 3 as the shown commands. Down on 3 does not wrap round
// to the start but shows the full menu, and the expand button goes away because nothing is left to
// expand.
TEST(PopupBarPersonal, DownOnTheLastCommandExpandsTheMenu) {
    uitest::Screen screen;
    PersonalMenu p;
    ASSERT_TRUE(p.menu->PopupAt(100, 100));
    ASSERT_TRUE(p.menu->HasHiddenCommands());
    EXPECT_FALSE(p.menu->GetControl(2)->IsVisible());
    EXPECT_NE(p.menu->GetControls()->FindControl(kExpandButtonId), nullptr);
    // Down from the first command moves; from the last shown one expands.
    p.menu->SetSelected(0, 1);
    EXPECT_EQ(p.menu->OnHookKeyDown(VK_DOWN, 0), 1);
    EXPECT_EQ(p.menu->GetSelected(), 1);
    EXPECT_FALSE(p.menu->IsExpanded());
    p.menu->SetSelected(3, 1);
    EXPECT_EQ(p.menu->OnHookKeyDown(VK_DOWN, 0), 1);
    EXPECT_TRUE(p.menu->IsExpanded());
    EXPECT_TRUE(p.menu->GetControl(2)->IsVisible());
    EXPECT_EQ(p.menu->GetControls()->FindControl(kExpandButtonId), nullptr);
}

// Samples the menu at 899 ms and looks again at 900. With bShowFullAfterDelay off, resting on the
// button does nothing, so the menu is still short after the same wait.
TEST(PopupBarPersonal, RestingOnTheExpandButtonExpandsAfterTheDelay) {
    struct Case {
        BOOL fullAfterDelay;
        bool expands;
    };
    for (const Case c : {Case{TRUE, true}, Case{FALSE, false}}) {
        uitest::Screen screen;
        PersonalMenu p;
        p.bars.GetOptions().bShowFullAfterDelay = c.fullAfterDelay;
        ASSERT_TRUE(p.menu->PopupAt(100, 100));
        screen.run();
        // The button is there only while commands are hidden, so it is looked up once the menu is
        // open.
        CSTKControl* expand = p.menu->GetControls()->FindControl(kExpandButtonId);
        ASSERT_NE(expand, nullptr);
        bool at899 = true;
        auto& s = screen.script();
        s.move(p.menu->GetSafeHwnd(), centreOf(expand)).advance(899);
        s.call([&] { at899 = p.menu->IsExpanded() != 0; });
        s.advance(1);
        screen.run();
        EXPECT_FALSE(at899);
        EXPECT_EQ(p.menu->IsExpanded() != 0, c.expands);
    }
}

// Two moves with the button held bracket the distance: 8 pixels from the grip leaves the menu
// whole, 60 tears it off. The new bar must carry all four commands, the rarely used one included.
TEST(PopupBarTearOff, DraggingTheGripperAwayMakesAFloatingToolBarWithoutTheExpandButton) {
    uitest::Screen screen;
    PersonalMenu p;
    p.menu->SetTearOffPopup("Tools", 300, 200);
    ASSERT_TRUE(p.menu->PopupAt(100, 100));
    screen.run();
    const RECT grip = p.menu->GetTearOffGripperRect();
    ASSERT_GT(grip.bottom, grip.top);
    const POINT at{(grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2};
    bool tornNear = true;
    auto& s = screen.script();
    s.move(p.menu->GetSafeHwnd(), at).down();
    s.move(p.menu->GetSafeHwnd(), POINT{at.x, at.y - 8});
    s.call([&] { tornNear = p.menu->GetTornOffBar() != nullptr; });
    s.move(p.menu->GetSafeHwnd(), POINT{at.x, at.y + 60});
    s.up();
    screen.run();
    EXPECT_FALSE(tornNear);
    // The fixture adds no tool bar, so the one found here can only be the torn-off bar.
    ASSERT_EQ(p.bars.GetCount(), 1);
    CSTKCommandBar* torn = p.bars.GetAt(0);
    EXPECT_EQ(torn->GetPosition(), stkBarFloating);
    // 300 is the id that was handed to SetTearOffPopup.
    EXPECT_EQ(torn->GetBarID(), 300);
    EXPECT_EQ(torn->GetControlCount(), 4);
    EXPECT_EQ(torn->GetControls()->FindControl(kExpandButtonId), nullptr);
    for (int i = 0; i < torn->GetControlCount(); ++i)
        EXPECT_TRUE(torn->GetControl(i)->IsVisible()) << i;
    // The popup closed behind it.
    EXPECT_FALSE(p.menu->GetSafeHwnd());
    // The fixture knows only its menu, so the floating window is destroyed here, while its command
    // bars and site still exist.
    torn->DestroyWindow();
}

// The drag by (30, 20) takes the gallery from 120 by 80 to 150 by 100. Escape must bring back the
// size from before the drag.
TEST(PopupBarResize, EscapeDuringAResizeRestoresTheSize) {
    uitest::Screen screen;
    Site site;
    site.make(RECT{0, 0, 600, 500});
    CSTKPopupBar* menu = makeMenu(nullptr, 1);
    menu->SetOwnerSite(&site);
    auto* gallery = static_cast<CSTKControlGallery*>(menu->GetControls()->Add(stkControlGallery, 1500));
    // Mode 3 lets the drag change both width and height. The minimum of 40 by 30 lies well below
    // the sizes used, so it does not limit them.
    gallery->SetResizeMode(3);
    gallery->SetMinSize(40, 30);
    gallery->SetWidth(120);
    gallery->SetHeight(80);
    ASSERT_TRUE(menu->PopupAt(100, 100));
    screen.run();
    const RECT grip = menu->GetResizeRect();
    ASSERT_GT(grip.bottom, grip.top);
    // Two pixels in from the right end of the grip, where a drag changes both directions at once.
    const POINT corner{grip.right - 2, (grip.top + grip.bottom) / 2};
    int widthDuring = 0, heightDuring = 0;
    auto& s = screen.script();
    s.move(menu->GetSafeHwnd(), corner).down();
    s.move(menu->GetSafeHwnd(), POINT{corner.x + 30, corner.y + 20});
    // The sizes are read in the middle of the drag, because by the time run() returns Escape has
    // already undone them.
    s.call([&] {
        widthDuring = gallery->GetWidth();
        heightDuring = gallery->GetHeight();
    });
    // The button is released after Escape, so the test also covers that the late release does not
    // apply the dragged size again.
    s.key(VK_ESCAPE).up();
    screen.run();
    EXPECT_EQ(widthDuring, 150);
    EXPECT_EQ(heightDuring, 100);
    EXPECT_EQ(gallery->GetWidth(), 120);
    EXPECT_EQ(gallery->GetHeight(), 80);
    CSTKMouseManager::Instance().SendTrackLostAll();
    menu->InternalRelease();
    site.DestroyWindow();
}

// Options 2 to 5 name a type directly, 1 may give any type from 2 to 4, and 0 follows the
// platform's menu animation setting.
TEST(PopupBarAnimation, TheOptionChoosesTheTypeAndTheSystemDefaultFollowsThePlatform) {
    uitest::Screen screen;
    Site site;
    site.make(RECT{0, 0, 600, 500});
    CSTKCommandBars bars;
    bars.SetSite(&site);
    CSTKPopupBar* menu = makeMenu(&bars, 2);
    BOOL animation = FALSE;
    SystemParametersInfo(SPI_GETMENUANIMATION, 0, &animation, 0);
    struct Case {
        int option;
        int type;
    };
    for (const Case c : {Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 5}}) {
        bars.GetOptions().animation = c.option;
        EXPECT_EQ(menu->GetAnimationType(), c.type) << c.option;
    }
    bars.GetOptions().animation = 1;
    // The answer for option 1 is not fixed, so it is sampled twenty times and only its range is
    // checked.
    for (int i = 0; i < 20; ++i) {
        const int type = menu->GetAnimationType();
        EXPECT_TRUE(type >= 2 && type <= 4) << type;
    }
    bars.GetOptions().animation = 0;
    // The result is pinned down only where the platform has menu animation off: then the type is
    // 5, the one without animation.
    if (!animation) {
        EXPECT_EQ(menu->GetAnimationType(), 5);
    }
    // Without command bars a popup never animates.
    CSTKPopupBar* plain = makeMenu(nullptr, 1);
    EXPECT_EQ(plain->GetAnimationType(), 5);
    plain->InternalRelease();
    menu->InternalRelease();
    site.DestroyWindow();
}

// The sound handler is a lambda without captures, so its counter needs static storage.
int g_sounds = 0;

// One sound for showing, a second for expanding and none for closing. The handler is global, so it
// is taken out again at the end, or later tests would go on counting.
TEST(PopupBarSound, APopupSoundsWhenItShowsAndAgainWhenItExpands) {
    uitest::Screen screen;
    STKSetMenuSoundHandler([] { ++g_sounds; });
    g_sounds = 0;
    PersonalMenu p;
    ASSERT_TRUE(p.menu->PopupAt(100, 100));
    EXPECT_EQ(g_sounds, 1);
    EXPECT_EQ(p.site.showing, 1);
    p.menu->ExpandBar();
    EXPECT_EQ(g_sounds, 2);
    CSTKMouseManager::Instance().SendTrackLostAll();
    EXPECT_EQ(p.site.closed, 1);
    EXPECT_EQ(g_sounds, 2);
    STKSetMenuSoundHandler(nullptr);
}

TEST(PopupBarPersonal, AMenuOpenForFiveSecondsUnderThePointerShowsEveryCommand) {
    uitest::Screen screen;
    PersonalMenu p;
    auto* bar = static_cast<CSTKToolBar*>(p.bars.AddToolBar());
    bar->SetPosition(stkBarTop);
    bar->CreateBar(&p.site, RECT{0, 0, 600, 30});
    // The opener takes over one reference and the fixture's destructor drops another, so a second
    // one is needed. Without it the menu would be released once too often.
    p.menu->InternalAddRef();
    CSTKControlPopup* file = addPopup(bar, "File", p.menu);
    // Gives the "File" button its rectangle; the click below is aimed at the centre of it.
    bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    bool at4999 = true;
    auto& s = screen.script();
    // The click opens the menu and leaves the pointer on its opener. The first sample falls one
    // millisecond before the delay is over.
    s.click(bar->GetSafeHwnd(), centreOf(file)).advance(kFullMenuDelay - 1);
    s.call([&] { at4999 = p.menu->IsExpanded() != 0; });
    s.advance(1);
    screen.run();
    EXPECT_TRUE(file->GetPopuped());
    EXPECT_FALSE(at4999);
    EXPECT_TRUE(p.menu->IsExpanded());
    EXPECT_TRUE(p.menu->GetControl(2)->IsVisible());
}

// The six buttons form the rows 0 1 2 and 3 4 5. Down from 1 reaches 4, right below it, while Left
// from 3 goes back across the row's edge to 2.
TEST(PopupToolBarKeys, UpAndDownMoveBetweenRowsToTheNearestColumn) {
    uitest::Screen screen;
    Site site;
    site.make(RECT{0, 0, 600, 500});
    CSTKPopupToolBar* palette = CSTKPopupToolBar::CreatePopupToolBar(nullptr);
    palette->SetOwnerSite(&site);
    for (int i = 0; i < 6; ++i)
        palette->GetControls()->Add(stkControlButton, 500 + i)->SetCaption(("P" + std::to_string(i)).c_str());
    ASSERT_TRUE(palette->PopupAt(100, 100));
    // Three buttons a row.
    const RECT first = palette->GetControl(0)->GetRect();
    // Room for three buttons of the first one's width and 6 pixels more, too little for a fourth.
    // The new width counts from the next layout, which is why one is forced before the rows are
    // checked.
    palette->SetMRUWidth(3 * (first.right - first.left) + 6);
    palette->OnRecalcLayout();
    ASSERT_EQ(palette->GetControl(3)->GetRect().top, palette->GetControl(4)->GetRect().top);
    ASSERT_GT(palette->GetControl(3)->GetRect().top, palette->GetControl(0)->GetRect().top);
    struct Case {
        int from;
        UINT key;
        int to;
    };
    const Case cases[] = {{1, VK_DOWN, 4}, {4, VK_UP, 1}, {2, VK_DOWN, 5}, {0, VK_RIGHT, 1}, {3, VK_LEFT, 2}};
    for (const Case& c : cases) {
        palette->SetSelected(c.from, 1);
        EXPECT_EQ(palette->OnHookKeyDown(c.key, 0), 1);
        EXPECT_EQ(palette->GetSelected(), c.to) << c.from << " " << c.key;
    }
    CSTKMouseManager::Instance().SendTrackLostAll();
    palette->InternalRelease();
    site.DestroyWindow();
}

TEST(PopupBarLifetime, RemovingTheOpenerOfAnOpenSubmenuClosesItSafely) {
    uitest::Screen screen;
    HoverMenu h;
    ASSERT_TRUE(h.menu->PopupAt(100, 100));
    CSTKCommandBar* sub = h.more->GetCommandBar();
    // RemoveAll drops the opener and with it the opener's hold on the submenu. This extra
    // reference keeps the submenu alive for the checks that follow.
    sub->InternalAddRef();
    ASSERT_TRUE(h.menu->SetPopuped(h.more->GetIndex()));
    ASSERT_TRUE(sub->IsVisible());
    // From here on the menu no longer holds the control that `more` points to, so the pointer must
    // not be used again.
    h.menu->GetControls()->RemoveAll();
    EXPECT_FALSE(sub->GetSafeHwnd());
    EXPECT_EQ(sub->GetParentCommandBar(), nullptr);
    EXPECT_EQ(sub->GetTrackingMode(), 0);
    // Keys and a close after it find nothing dangling.
    h.menu->OnHookKeyDown(VK_DOWN, 0);
    CSTKMouseManager::Instance().SendTrackLostAll();
    sub->InternalRelease();
}

// A site with command bars and a menu of the test's.
struct SitedBars {
    // Makes no menu: a test stores its own in `menu`, and the destructor closes and releases it if
    // there is one.
    SitedBars() {
        site.make(RECT{0, 0, 600, 500});
        bars.SetSite(&site);
    }
    ~SitedBars() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        if (menu)
            menu->InternalRelease();
        site.DestroyWindow();
    }
    // A copy would release the same menu a second time, and its bars would still refer to the
    // first object's site.
    SitedBars(const SitedBars&) = delete;
    SitedBars& operator=(const SitedBars&) = delete;
    // Declared first, so the screen exists before any window is made and goes after all of them.
    uitest::Screen screen;
    Site site;
    CSTKCommandBars bars;
    CSTKPopupBar* menu = nullptr;
};

// The accelerator belongs to command 1000, the first entry; the second has none. With the option
// on, opening the menu rewrites both texts, so "old" turns into "Ctrl+S" and into an empty text.
// With it off both stay.
TEST(PopupBarShortcuts, MenuEntriesShowTheirShortcutsWhenTheOptionAsks) {
    struct Case {
        BOOL option;
        const char* save;
        const char* plain;
    };
    for (const Case c : {Case{TRUE, "Ctrl+S", ""}, Case{FALSE, "old", "old"}}) {
        SitedBars s;
        s.bars.GetOptions().bAutoUpdateShortcuts = c.option;
        ACCEL save;
        // FVIRTKEY makes 'S' a virtual key code rather than a character, and FCONTROL adds the
        // Ctrl key.
        save.fVirt = FCONTROL | FVIRTKEY;
        save.key = 'S';
        save.cmd = 1000;
        ASSERT_TRUE(s.bars.GetShortcutManager()->SetAccelerators(&save, 1));
        s.menu = makeMenu(&s.bars, 2);
        for (int i = 0; i < 2; ++i)
            s.menu->GetControl(i)->SetShortcutTextAuto("old");
        ASSERT_TRUE(s.menu->PopupAt(100, 100));
        EXPECT_STREQ(s.menu->GetControl(0)->GetShortcutTextAuto().GetString(), c.save) << c.option;
        EXPECT_STREQ(s.menu->GetControl(1)->GetShortcutTextAuto().GetString(), c.plain) << c.option;
    }
}

// CS_SAVEBITS belongs to the window class, so it is read from the class of the open popup and not
// from the window's own style. Without command bars there is no option to ask, and the bits are
// saved.
TEST(PopupBarWindow, ThePopupClassSavesTheScreenBitsUnlessTheOptionSaysNo) {
    struct Case {
        bool withBars;
        BOOL option;
        bool saveBits;
    };
    for (const Case c : {Case{false, TRUE, true}, Case{true, TRUE, true}, Case{true, FALSE, false}}) {
        SitedBars s;
        s.bars.GetOptions().bPopupsSaveBits = c.option;
        s.menu = makeMenu(c.withBars ? &s.bars : nullptr, 2);
        // The case without command bars needs this, as it has no other way to reach the site.
        s.menu->SetOwnerSite(&s.site);
        ASSERT_TRUE(s.menu->PopupAt(100, 100));
        const auto style = static_cast<UINT>(GetClassLongPtr(s.menu->GetSafeHwnd(), GCL_STYLE));
        EXPECT_EQ((style & CS_SAVEBITS) != 0, c.saveBits) << c.withBars << " " << c.option;
        EXPECT_NE(style & CS_DBLCLKS, 0u);
    }
}

TEST(PopupBarAnimation, AnExpandedMenuUnfoldsItsRarelyUsedCommandsWhenTheTypeAnimates) {
    struct Case {
        int animation;
        bool animates;
    };
    for (const Case c : {Case{3, true}, Case{2, true}, Case{5, false}}) {
        uitest::Screen screen;
        PersonalMenu p;
        p.bars.GetOptions().animation = c.animation;
        ASSERT_TRUE(p.menu->PopupAt(100, 100));
        const RECT before = windowRect(p.menu);
        // The clock is read after PopupAt, so the time the opening takes is not counted as part of
        // the expansion.
        const DWORD start = GetTickCount();
        p.menu->ExpandBar();
        const DWORD spent = GetTickCount() - start;
        const RECT after = windowRect(p.menu);
        // The animation's steps take their time; without one none passes.
        EXPECT_EQ(spent >= 100, c.animates) << c.animation << " " << spent;
        EXPECT_TRUE(IsWindowVisible(p.menu->GetSafeHwnd()));
        // Expanding makes the menu larger but leaves its top left corner where it was.
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.left, before.left);
        EXPECT_TRUE(p.menu->GetControl(2)->IsVisible());
    }
}

}  // namespace

namespace {

// A site whose command UI renames the entry with id 1000, as a document
// names what Undo would undo.
class RenamingSite : public Site {
public:
    // For an update the command routing passes the CCmdUI through `extra`, hence the cast. TRUE
    // ends the routing, so the base site does not see the renamed entry; with an empty `rename`
    // everything goes on to it.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        if (code == CN_UPDATE_COMMAND_UI && id == 1000 && !rename.empty()) {
            static_cast<CCmdUI*>(extra)->SetText(rename.c_str());
            return TRUE;
        }
        return Site::OnCmdMsg(id, code, extra, info);
    }
    std::string rename;
};

// The popup's width for a first entry captioned `caption`, renamed to
// `renamed` by the site's command UI when it is not empty.
int popupWidth(const char* caption, const std::string& renamed) {
    uitest::Screen screen;
    RenamingSite site;
    site.make(RECT{0, 0, 600, 500});
    site.rename = renamed;
    CSTKCommandBars bars;
    bars.SetSite(&site);
    CSTKPopupBar* menu = makeMenu(&bars, 2);
    menu->GetControl(0)->SetCaption(caption);
    // Stays empty when the menu does not open. The result is then 0, which the caller's check of
    // `made` catches.
    RECT shown{};
    if (menu->PopupAt(100, 100))
        GetWindowRect(menu->GetSafeHwnd(), &shown);
    CSTKMouseManager::Instance().SendTrackLostAll();
    menu->InternalRelease();
    site.DestroyWindow();
    return shown.right - shown.left;
}

}  // namespace

// A caption the command UI gives as the menu opens ("Undo Insert Part")
// gets the width it needs with its shortcut, as if the menu had been made
// with it.
TEST(PopupBarLayout, ACaptionTheCommandUIGivesFitsWithItsShortcut) {
    // The long caption given from the start sets the width to match. The last check shows that the
    // short caption alone is narrower, so the equality cannot come from a width that is the same
    // for every menu.
    const int made = popupWidth("&Undo Insert Part Into The Workspace\tCtrl+Z", "");
    ASSERT_GT(made, 0);
    EXPECT_EQ(popupWidth("&Undo\tCtrl+Z", "&Undo Insert Part Into The Workspace\tCtrl+Z"), made);
    EXPECT_LT(popupWidth("&Undo\tCtrl+Z", ""), made);
}
