/*
 * Checks which file a sound alias resolves to, which requests reach the worker thread, and how
 * that worker is stopped. Where a worker runs, a Recorder is installed through SetPlayer in place
 * of real playback: the worker sits inside the Recorder's callback while the test thread posts
 * requests and watches the recorded fields. The tests about files call static functions and need
 * no worker. The player is one shared instance, so settings made by one test would carry into the
 * next if TearDown did not put them back.
 */
#include "toolkit/commandbars/hooks/MenuSoundPlayer.h"

#include "platform/uitest/Screen.h"
#include "platform/win/Registry.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/Controls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

namespace {

// What the worker was asked to play, with a gate that holds a sound "in
// progress" until the test opens it.
struct Recorder {
    // Guards the fields below, which the worker writes inside the callback while the test thread
    // reads them. The unlocked accesses in the tests happen when no sound is in progress.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> played;
    // Open by default, so a sound ends at once. A test that needs a long sound closes the gate
    // before it posts the first request.
    bool gateOpen = true;
    bool playing = false;
    bool sawStop = false;

    // The callback captures this, so the Recorder has to outlive any sound that is being played
    // through it.
    CSTKMenuSoundPlayer::Player player() {
        return [this](const std::string& alias, const std::atomic<bool>& stop) {
            std::unique_lock<std::mutex> lock(mutex);
            played.push_back(alias);
            playing = true;
            changed.notify_all();
            // A long sound: it ends when the gate opens or the worker is
            // told to stop (bounded, so a lost signal fails instead of
            // hanging).
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // The stop flag is an atomic that is raised without notifying this condition variable,
            // so the loop wakes every 2 ms to look at it. Waiting also releases the mutex, which
            // lets the test see playing and open the gate.
            while (!gateOpen && !stop && std::chrono::steady_clock::now() < limit)
                changed.wait_for(lock, std::chrono::milliseconds(2));
            // Sticky: a later sound that ends normally does not erase an earlier stop.
            sawStop = sawStop || stop;
            playing = false;
            changed.notify_all();
            return true;
        };
    }
    // Waits (bounded) until the condition holds.
    template <class Pred>
    bool waitFor(Pred pred) {
        // The predicate runs with the mutex held, so it may read the fields directly but must not
        // lock again. A timeout returns the predicate's last value, so the surrounding ASSERT_TRUE
        // fails instead of blocking.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), pred);
    }
};

class MenuSoundPlayerTest : public ::testing::Test {
protected:
    // The worker is stopped first, so it cannot be inside the callback while the callback is
    // replaced. Sounds are switched on again because one test leaves them disabled.
    void TearDown() override {
        CSTKMenuSoundPlayer& p = CSTKMenuSoundPlayer::Instance();
        p.StopThread();
        p.SetPlayer(nullptr);
        p.EnableSystemSounds(TRUE);
    }
};

// Registers a file for an alias in the current user's sound scheme. The gtest ASSERT macros need a
// void function, and a failure leaves only this helper, so the calling test goes on.
void setSchemeSound(const char* alias, const std::string& path) {
    const std::string key = std::string("AppEvents\\Schemes\\Apps\\.Default\\") + alias + "\\.Current";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              0);
    // A null value name addresses the key's default value. The length counts the terminating zero,
    // as REG_SZ data requires.
    ASSERT_EQ(RegSetValueEx(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                            static_cast<DWORD>(path.size() + 1)),
              0);
    RegCloseKey(handle);
}

}  // namespace

// Looking up and playing are separate steps: the lookup returns the registered path even when the
// file is missing or holds plain text, and only playing fails on it.
TEST_F(MenuSoundPlayerTest, OnlyASchemeSoundThatExistsPlays) {
    TempFolder config;
    ScopedEnv env("XDG_CONFIG_HOME", config.path);
    const std::string garbage = config.path + "/not-a-sound.wav";
    std::ofstream(garbage) << "this is no sound";
    // One character over the limit. The alias gets a scheme entry like the others, so its empty
    // lookup result comes from the length and not from a missing entry.
    const std::string longAlias(CSTKMenuSoundPlayer::kMaxAliasLength + 1, 'M');
    setSchemeSound("MenuCommand", config.path + "/missing.wav");
    setSchemeSound("MenuPopup", garbage);
    setSchemeSound(longAlias.c_str(), garbage);
    struct Case {
        const char* name;
        std::string alias;
        std::string file;
    };
    const Case cases[] = {
        {"no scheme sound", "SystemExclamation", ""},
        {"missing file", "MenuCommand", config.path + "/missing.wav"},
        {"not a sound", "MenuPopup", garbage},
        {"name past the limit", longAlias, ""},
        {"empty name", "", ""},
    };
    // Not raised during the test, so a FALSE result comes from the alias or the file and not from
    // a stop.
    const std::atomic<bool> stop{false};
    for (const Case& c : cases) {
        EXPECT_EQ(CSTKMenuSoundPlayer::SchemeSoundFile(c.alias), c.file) << c.name;
        EXPECT_FALSE(CSTKMenuSoundPlayer::PlaySchemeSound(c.alias, stop)) << c.name;
    }
}

TEST_F(MenuSoundPlayerTest, RequestsPostedDuringASoundCollapseIntoTheLast) {
    Recorder r;
    CSTKMenuSoundPlayer& p = CSTKMenuSoundPlayer::Instance();
    p.SetPlayer(r.player());
    r.gateOpen = false;
    p.PlaySystemSound(CSTKMenuSoundPlayer::kMenuCommand);
    // The worker must have taken the first request before more are posted; otherwise that request
    // could itself be replaced and MenuCommand would be missing from the list.
    ASSERT_TRUE(r.waitFor([&] { return r.playing; }));
    // Five more while the first one plays: only the last is played after it.
    for (int request : {2, 1, 2, 1, 2})
        p.PlaySystemSound(request);
    {
        // Changed under the mutex, so the worker cannot miss it between testing the gate and
        // starting to wait.
        std::lock_guard<std::mutex> lock(r.mutex);
        r.gateOpen = true;
    }
    r.changed.notify_all();
    // At least two, not exactly two: a surplus sound then shows up in the comparison below instead
    // of as a timeout here. The final request, 2, is the one recorded as MenuPopup.
    ASSERT_TRUE(r.waitFor([&] { return r.played.size() >= 2 && !r.playing; }));
    EXPECT_TRUE(p.StopThread());
    EXPECT_EQ(r.played, (std::vector<std::string>{"MenuCommand", "MenuPopup"}));
}

// The gate stays closed during the first sound, so apart from the 20 second limit only the stop
// flag can end it; sawStop tells the two apart.
TEST_F(MenuSoundPlayerTest, StoppingDuringALongSoundSignalsTheWorkerAndJoinsIt) {
    Recorder r;
    CSTKMenuSoundPlayer& p = CSTKMenuSoundPlayer::Instance();
    p.SetPlayer(r.player());
    r.gateOpen = false;
    p.PlaySystemSound(CSTKMenuSoundPlayer::kMenuPopup);
    ASSERT_TRUE(r.waitFor([&] { return r.playing; }));
    EXPECT_TRUE(p.StopThread());
    EXPECT_FALSE(p.IsRunning());
    EXPECT_TRUE(r.sawStop);
    EXPECT_FALSE(r.playing);
    // No worker is left to stop; a new request starts a new one.
    EXPECT_FALSE(p.StopThread());
    // Opened before the next request, or the second sound would be held as well. No lock is needed
    // while no worker exists.
    r.gateOpen = true;
    p.PlaySystemSound(CSTKMenuSoundPlayer::kMenuCommand);
    ASSERT_TRUE(r.waitFor([&] { return r.played.size() == 2 && !r.playing; }));
    EXPECT_TRUE(p.IsRunning());
}

TEST_F(MenuSoundPlayerTest, PopupsAndCommandsPostTheirSoundsUnlessDisabled) {
    Recorder r;
    CSTKMenuSoundPlayer& p = CSTKMenuSoundPlayer::Instance();
    p.SetPlayer(r.player());
    uitest::Screen screen;
    bartest::BarOnSite f;
    CSTKPopupBar* menu = bartest::makeMenu(&f.bars, 2);
    ASSERT_TRUE(menu->PopupAt(50, 50));
    // The popup's sound has to finish before the command runs, since a request still pending would
    // be replaced by the command's.
    ASSERT_TRUE(r.waitFor([&] { return r.played.size() == 1 && !r.playing; }));
    menu->GetControl(0)->OnExecute();
    ASSERT_TRUE(r.waitFor([&] { return r.played.size() == 2 && !r.playing; }));
    EXPECT_EQ(r.played, (std::vector<std::string>{"MenuPopup", "MenuCommand"}));
    menu->SetTrackingMode(0);
    screen.run();
    // The worker is ended here so that IsRunning below can only become true through a newly posted
    // request.
    p.StopThread();
    // Disabled, nothing is posted and no worker starts.
    p.EnableSystemSounds(FALSE);
    ASSERT_TRUE(menu->PopupAt(50, 50));
    EXPECT_FALSE(p.IsRunning());
    menu->SetTrackingMode(0);
    screen.run();
    menu->InternalRelease();
}

TEST_F(MenuSoundPlayerTest, WithoutASchemeSoundTheDesktopThemeSuppliesTheMenuSounds) {
    TempFolder config, data;
    ScopedEnv conf("XDG_CONFIG_HOME", config.path);
    ScopedEnv home("XDG_DATA_HOME", data.path);
    // Points at a folder that is not created, so sounds installed on the machine cannot answer the
    // lookups, and SystemExclamation finds nothing.
    ScopedEnv dirs("XDG_DATA_DIRS", data.path + "/none");
    const std::string stereo = data.path + "/sounds/freedesktop/stereo/";
    std::filesystem::create_directories(stereo);
    std::ofstream(stereo + "menu-click.oga") << "x";
    std::ofstream(stereo + "menu-popup.oga") << "x";
    EXPECT_EQ(CSTKMenuSoundPlayer::SoundFile("MenuCommand"), stereo + "menu-click.oga");
    EXPECT_EQ(CSTKMenuSoundPlayer::SoundFile("MenuPopup"), stereo + "menu-popup.oga");
    EXPECT_EQ(CSTKMenuSoundPlayer::SoundFile("SystemExclamation"), "");
    // The user's scheme comes first.
    setSchemeSound("MenuPopup", config.path + "/own.wav");
    EXPECT_EQ(CSTKMenuSoundPlayer::SoundFile("MenuPopup"), config.path + "/own.wav");
    // A theme file that is no sound plays nothing, without an error.
    const std::atomic<bool> stop{false};
    EXPECT_FALSE(CSTKMenuSoundPlayer::PlaySchemeSound("MenuCommand", stop));
}
