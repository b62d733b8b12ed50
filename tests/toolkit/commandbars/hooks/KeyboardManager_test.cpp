/*
 * Plays keys on a headless screen and checks who gets them: an open popup menu, a receiver added
 * to the keyboard manager, or the focused site window. FocusedSite prepares the window and a menu,
 * and the site's keys and closed members show what reached it. The keyboard and mouse managers are
 * shared between tests, so tracking and hooks are undone before a test ends.
 */
#include "toolkit/commandbars/hooks/KeyboardManager.h"

#include "platform/window/Input.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace keyboard_manager_test {

using namespace win;
using namespace VNT;
using namespace bartest;
// The fixture's window, not a neighbour source's own Site.
using bartest::Site;

namespace {

bool has(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// A focused site on a headless screen and a menu it owns.
struct FocusedSite {
    // The site takes the focus so that keys no one intercepts arrive there, and it is made the
    // menu's owner so that it hears of the menu closing.
    FocusedSite() {
        site.make(RECT{0, 0, 600, 500});
        SetFocus(site.GetSafeHwnd());
        menu = makeMenu(nullptr, 3);
        menu->SetOwnerSite(&site);
    }
    // Tracking ends before the menu's reference is given up, and the site goes last because the
    // menu refers to it as its owner.
    ~FocusedSite() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        menu->InternalRelease();
        site.DestroyWindow();
    }
    uitest::Screen screen;
    Site site;
    CSTKPopupBar* menu = nullptr;
};

TEST(KeyboardManager, AltClosesAnOpenMenuAndIsSwallowed) {
    FocusedSite f;
    uitest::Screen& screen = f.screen;
    Site& site = f.site;
    CSTKPopupBar* menu = f.menu;
    ASSERT_TRUE(menu->PopupAt(100, 100));
    screen.script().keyDown(VK_MENU).keyUp(VK_MENU);
    screen.run();
    EXPECT_EQ(menu->GetTrackingMode(), 0);
    EXPECT_EQ(site.closed, 1);
    EXPECT_FALSE(has(site.keys, VK_MENU));
    // Without a menu Alt reaches the application.
    screen.script().keyDown(VK_MENU).keyUp(VK_MENU);
    // The same keys now show up in the site's list, so their absence before was the menu's doing
    // and not a gap in the recording.
    screen.run();
    EXPECT_TRUE(has(site.keys, VK_MENU));
}

TEST(KeyboardManager, HoldingAltDoesNotCloseAMenuOpenedMeanwhile) {
    FocusedSite f;
    uitest::Screen& screen = f.screen;
    CSTKPopupBar* first = f.menu;
    CSTKPopupBar* second = makeMenu(nullptr, 3, 2000);
    second->SetOwnerSite(&f.site);
    ASSERT_TRUE(first->PopupAt(100, 100));
    auto& s = screen.script();
    s.keyDown(VK_MENU);
    // Runs as a step of the script, so the second menu opens after Alt went down and before it
    // comes up.
    s.call([&] { second->PopupAt(200, 100); });
    // Key downs with no key up between them stand for the auto-repeat of a held key. Only the
    // first press may close a menu, so first is closed and second stays open.
    s.keyDown(VK_MENU).keyDown(VK_MENU);
    screen.run();
    EXPECT_EQ(first->GetTrackingMode(), 0);
    EXPECT_NE(second->GetTrackingMode(), 0);
    screen.script().keyUp(VK_MENU);
    screen.run();
    // As in the fixture, tracking stops before the reference is released.
    CSTKMouseManager::Instance().SendTrackLostAll();
    second->InternalRelease();
}

class Answering : public CSTKHookManagerHookAble {
public:
    explicit Answering(int answer) : answer_(answer) {}
    int OnHookMessage(HWND, UINT message, WPARAM& wParam, LPARAM&, LRESULT&) override {
        // Only key downs are recorded, so one press and release leaves a single entry, but the
        // fixed answer is given for every message.
        if (message == WM_KEYDOWN)
            seen.push_back(static_cast<int>(wParam));
        return answer_;
    }
    std::vector<int> seen;

private:
    int answer_;
};

TEST(KeyboardManager, AReceiversAnswerDecidesWhetherTheKeyGoesOn) {
    struct Case {
        int answer;
        bool reaches;
    };
    // Only 2 lets the key through to the site. Here 0 holds it back just as 1 does, unlike a
    // window hook, where 0 passes the message on.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        FocusedSite f;
        Site& site = f.site;
        Answering receiver(c.answer);
        CSTKKeyboardManager::Instance().AddHook(&receiver);
        EXPECT_TRUE(CSTKKeyboardManager::Instance().IsKeyboardHookInstalled());
        f.screen.script().key('X');
        f.screen.run();
        EXPECT_EQ(receiver.seen, std::vector<int>{'X'});
        EXPECT_EQ(has(site.keys, 'X'), c.reaches) << c.answer;
        // The receiver is local to this round, so it is removed before it goes out of scope. With
        // no receiver left the keyboard hook is uninstalled too.
        CSTKKeyboardManager::Instance().RemoveHook(&receiver);
        EXPECT_FALSE(CSTKKeyboardManager::Instance().IsKeyboardHookInstalled());
    }
}

// While a menu tracks, a view that reads the keyboard itself is told that
// keys no longer reach it as typed: they go to the menu.
TEST(KeyboardManager, AnOpenMenuTakesTheKeysFromAViewThatReadsThemItself) {
    FocusedSite f;
    const HWND view = f.site.GetSafeHwnd();
    ASSERT_TRUE(keyReachesAsTyped(view));
    CSTKPopupBar* sub = makeMenu(nullptr, 2, 2000);
    sub->SetOwnerSite(&f.site);
    ASSERT_TRUE(f.menu->PopupAt(100, 100));
    EXPECT_FALSE(keyReachesAsTyped(view));
    // With two menus tracking, ending one must not give the keys back; the view gets them as typed
    // again only after the first menu stops as well.
    ASSERT_TRUE(sub->PopupAt(300, 100));
    sub->SetTrackingMode(0);
    EXPECT_FALSE(keyReachesAsTyped(view)) << "the first menu still tracks";
    CSTKMouseManager::Instance().SendTrackLostAll();
    f.menu->SetTrackingMode(0);
    EXPECT_TRUE(keyReachesAsTyped(view));
    sub->InternalRelease();
}

TEST(KeyboardManager, DeactivatingTheApplicationClosesTheMenus) {
    FocusedSite f;
    ASSERT_TRUE(f.menu->PopupAt(100, 100));
    // A wParam of FALSE means that the application is losing activation. SendMessage returns after
    // the message is handled, so the results can be checked without running the screen.
    SendMessage(f.site.GetSafeHwnd(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(f.menu->GetTrackingMode(), 0);
    EXPECT_EQ(f.site.closed, 1);
}

}  // namespace

}  // namespace keyboard_manager_test
