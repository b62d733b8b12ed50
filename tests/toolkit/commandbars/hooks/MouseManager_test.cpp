/*
 * Drives the mouse manager with scripted input and checks what the windows under the pointer
 * receive while popups are tracked. Steps are queued on the screen's script and take effect when
 * run is called, so values needed midway are read in call steps. The manager is a shared instance;
 * TwoWindows ends its tracking and withdraws the allowed window on destruction. In each test the
 * Screen is declared before TwoWindows, so the windows are destroyed while the screen still
 * exists.
 */
#include "toolkit/commandbars/hooks/MouseManager.h"

#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "support/CommandBarFixture.h"

#include <gtest/gtest.h>

namespace mouse_manager_test {

using namespace win;
using namespace VNT;
using namespace bartest;
// The fixture's window, not a neighbour source's own Site.
using bartest::Site;

namespace {

// A site on the left, another window on the right, and a context menu.
struct TwoWindows {
    // The windows are 100 pixels apart, so a point belongs to one of them at most, and a popup
    // opened at (300, 300) starts over the site.
    TwoWindows() {
        site.make(RECT{0, 0, 600, 500});
        other.make(RECT{700, 0, 900, 200});
        SetForegroundWindow(site.GetSafeHwnd());
        menu = makeMenu(nullptr, 3);
        menu->SetOwnerSite(&site);
    }
    // Tracking ends first, so the manager holds no popup when the menu is released and its owner
    // site destroyed. The other window is withdrawn whether or not the test had allowed it.
    ~TwoWindows() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        CSTKMouseManager::Instance().RemoveTrustedWindow(other.GetSafeHwnd());
        menu->InternalRelease();
        other.DestroyWindow();
        site.DestroyWindow();
    }
    Site site;
    Site other;
    CSTKPopupBar* menu = nullptr;
};

// The press arrives exactly once in every case. An allowed window leaves the popup open and
// tracked, while any other window closes it and the site is told once.
TEST(MouseManager, APressOutsideClosesThePopupsAndStillReachesTheWindowUnderThePointer) {
    struct Case {
        bool trusted;
        int button;
    };
    for (const Case c : {Case{false, 0}, Case{false, 1}, Case{true, 0}}) {
        uitest::Screen screen;
        // Built anew for each case, so an allowed window and the press counts do not carry over.
        TwoWindows w;
        if (c.trusted)
            CSTKMouseManager::Instance().AllowWindow(w.other.GetSafeHwnd());
        ASSERT_TRUE(w.menu->PopupAt(300, 300));
        screen.script().click(w.other.GetSafeHwnd(), POINT{20, 20}, c.button);
        screen.run();
        EXPECT_EQ(w.other.presses, 1);
        EXPECT_EQ(w.site.closed, c.trusted ? 0 : 1);
        EXPECT_EQ(w.menu->GetTrackingMode() != 0, c.trusted);
        EXPECT_EQ(CSTKMouseManager::Instance().GetTrackedCount(), c.trusted ? 1 : 0);
    }
}

TEST(MouseManager, TheReleaseOfTheClickThatOpenedATrackedMenuIsSwallowed) {
    struct Case {
        bool tracked;
        int releases;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        uitest::Screen screen;
        TwoWindows w;
        int chosen = -1;
        // Runs inside the press. TrackPopupMenu does not return until the menu closes, so the
        // scripted release arrives during its loop and is the one to be swallowed. Without a menu
        // the site gets it.
        w.site.onPress = [&](UINT) {
            POINT at{0, 0};
            GetCursorPos(&at);
            if (c.tracked)
                // Beside the pointer: the release lands on the site.
                chosen = CSTKCommandBars::TrackPopupMenu(w.menu, TPM_RETURNCMD, at.x + 50, at.y + 50, &w.site);
        };
        auto& s = screen.script();
        s.move(w.site.GetSafeHwnd(), POINT{100, 100}).down().up();
        // The second click, outside, closes the menu (and is not swallowed).
        s.click(w.other.GetSafeHwnd(), POINT{10, 10});
        screen.run();
        EXPECT_EQ(w.site.releases, c.releases) << c.tracked;
        EXPECT_EQ(w.other.releases, 1);
        if (c.tracked) {
            // With TPM_RETURNCMD, 0 means that nothing was chosen. The initial -1 would remain if
            // the call had not returned.
            EXPECT_EQ(chosen, 0);
            EXPECT_EQ(w.site.closed, 1);
        }
        // A flag left set would swallow the release of some later, unrelated click.
        EXPECT_FALSE(CSTKMouseManager::Instance().m_bIgnoreNextRelease);
    }
}

TEST(MouseManager, ASecondMoveToTheSamePointIsDroppedWhilePopupsAreOpen) {
    struct Case {
        bool popup;
        int moves;
    };
    for (const Case c : {Case{false, 2}, Case{true, 1}}) {
        uitest::Screen screen;
        TwoWindows w;
        screen.script().move(w.other.GetSafeHwnd(), POINT{30, 30});
        screen.run();
        if (c.popup) {
            ASSERT_TRUE(w.menu->PopupAt(300, 300));
        }
        // Taken after the popup is open, so only the two moves to (40, 40) count: both arrive
        // without a popup, one arrives with it.
        const int before = w.other.moves;
        screen.script().move(w.other.GetSafeHwnd(), POINT{40, 40}).call([] {
            // The same point once more, as input.
            POINT at{0, 0};
            GetCursorPos(&at);
            SetCursorPos(at.x, at.y);
        });
        screen.run();
        EXPECT_EQ(w.other.moves - before, c.moves) << c.popup;
    }
}

// Closing one of two popups sends nothing. Closing the last one sends the site a single move at
// the resting cursor position, (50, 60), although the pointer has not moved.
TEST(MouseManager, AfterTheLastPopupClosesAMoveArrivesAtTheCursor) {
    uitest::Screen screen;
    TwoWindows w;
    screen.script().move(w.site.GetSafeHwnd(), POINT{50, 60});
    screen.run();
    ASSERT_TRUE(w.menu->PopupAt(300, 300));
    CSTKPopupBar* second = makeMenu(nullptr, 2, 2000);
    second->SetOwnerSite(&w.site);
    ASSERT_TRUE(second->PopupAt(400, 300));
    const int before = w.site.moves;
    second->SetTrackingMode(0);
    screen.run();
    EXPECT_EQ(w.site.moves, before);
    CSTKMouseManager::Instance().SendTrackLostAll();
    screen.run();
    EXPECT_EQ(w.site.moves, before + 1);
    EXPECT_EQ(w.site.lastMove.x, 50);
    EXPECT_EQ(w.site.lastMove.y, 60);
    second->InternalRelease();
}

TEST(MouseManager, ACommandThatReleasesItsMenuEndsTheTrackingCleanly) {
    uitest::Screen screen;
    TwoWindows w;
    // The command's handler drops the last reference of the menu while its
    // tracking loop still runs.
    CSTKPopupBar* menu = w.menu;
    // The test now owns the first menu; the fixture gets a replacement, because its destructor
    // releases whatever menu points to.
    w.menu = makeMenu(nullptr, 1);
    w.site.onCommand = [&](int) {
        if (menu) {
            menu->InternalRelease();
            // Cleared after the release, so a second command could not release the menu twice and
            // a further right press would not open it.
            menu = nullptr;
        }
    };
    w.site.onPress = [&](UINT message) {
        if (message == WM_RBUTTONDOWN && menu) {
            menu->SetOwnerSite(&w.site);
            CSTKCommandBars::TrackPopupMenu(menu, 0, 100, 100, &w.site);
        }
    };
    auto& s = screen.script();
    s.move(w.site.GetSafeHwnd(), POINT{90, 90}).down(1).up(1);
    // Runs while the tracking loop is active. The menu's window and item positions exist only
    // then, so the click target is computed here and not when the script is queued.
    s.call([&] {
        ASSERT_NE(menu, nullptr);
        const POINT at = centreOf(menu->GetControl(1));
        POINT screenAt = at;
        ClientToScreen(menu->GetSafeHwnd(), &screenAt);
        SetCursorPos(screenAt.x, screenAt.y);
    });
    s.down().up();
    screen.run();
    EXPECT_EQ(w.site.commands, std::vector<int>{1001});
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(CSTKMouseManager::Instance().GetTrackedCount(), 0);
}

TEST(MouseManager, LeavingABarClearsItsHotControlWithinTheLeaveInterval) {
    uitest::Screen screen;
    TwoWindows w;
    auto* bar = new CSTKToolBar;
    bar->SetPosition(stkBarTop);
    bar->CreateBar(&w.site, RECT{0, 0, 600, 30});
    CSTKControl* button = bar->GetControls()->Add(stkControlButton, 100);
    button->SetCaption("B");
    bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    // Starts at -1, the value for no hot control, so a call step that did not run would fail the
    // checks for 0.
    int hotAfterMove = -1, hotBeforeTimer = -1;
    auto& s = screen.script();
    s.move(bar->GetSafeHwnd(), centreOf(button));
    s.call([&] { hotAfterMove = bar->GetSelected(); });
    // Straight onto another top-level: the bar gets no move of its own.
    s.moveTo(POINT{800, 100});
    s.call([&] { hotBeforeTimer = bar->GetSelected(); });
    // Losing the pointer does not clear the hot control at once: it is still 0 after the jump and
    // becomes -1 only when the interval has passed.
    s.advance(kMouseLeaveInterval);
    screen.run();
    EXPECT_EQ(hotAfterMove, 0);
    EXPECT_EQ(hotBeforeTimer, 0);
    EXPECT_EQ(bar->GetSelected(), -1);
    EXPECT_EQ(CSTKMouseManager::Instance().GetMouseLeaveWindow(), nullptr);
    bar->InternalRelease();
}

}  // namespace

}  // namespace mouse_manager_test
