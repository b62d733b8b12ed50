// The menu sounds: "MenuPopup" when a popup bar opens and "MenuCommand"
// when a control executes, from the user's sound scheme (the registry's
// AppEvents scheme keys) or else the desktop's sound theme, played on a worker thread of their own so that
// the user-interface thread only posts a request. A request not yet played
// is replaced by a newer one; with no scheme sound nothing plays (no
// default beep). Stopping signals the worker, which leaves a sound in
// progress within a few milliseconds, and joins it.
#pragma once

#include "platform/win/WinBase.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace VNT {

class CSTKMenuSoundPlayer {
public:
    // Requests: 1 "MenuCommand", 2 "MenuPopup".
    static constexpr int kMenuCommand = 1;
    static constexpr int kMenuPopup = 2;
    // Sound names (scheme aliases) longer than this play nothing.
    static constexpr std::size_t kMaxAliasLength = 64;
    // Scheme sound files larger than this play nothing.
    static constexpr std::size_t kMaxSoundBytes = 16u << 20;

    // Plays the alias's sound until it ends or stop turns true; false when
    // nothing was played.
    using Player = std::function<bool(const std::string& alias, const std::atomic<bool>& stop)>;

    static CSTKMenuSoundPlayer& Instance();
    // Stops the worker of the instance when one was made (makes none).
    static void StopInstance();
    ~CSTKMenuSoundPlayer();
    CSTKMenuSoundPlayer(const CSTKMenuSoundPlayer&) = delete;
    CSTKMenuSoundPlayer& operator=(const CSTKMenuSoundPlayer&) = delete;

    // Posts the request (starting the worker on the first one) while
    // sounds are enabled.
    void PlaySystemSound(int request);
    void EnableSystemSounds(win::BOOL enable) { m_bEnabled = enable != 0; }
    // Ends the worker and joins it; FALSE when none ran.
    win::BOOL StopThread();
    win::BOOL IsRunning() const { return m_worker.joinable() ? win::TRUE : win::FALSE; }
    // Replaces what plays a request (the scheme player when empty).
    void SetPlayer(Player player);

    // The scheme's file for the alias: empty when the scheme has none, the
    // alias is too long or empty.
    static std::string SchemeSoundFile(const std::string& alias);
    // The file that plays for the alias: the scheme's, else the desktop
    // sound theme's sound for the event ("menu-click" for MenuCommand,
    // "menu-popup" for MenuPopup); empty when neither has one.
    static std::string SoundFile(const std::string& alias);
    // Plays the alias's sound (SoundFile) through the sound output; false
    // (silence) when there is none, the file is missing, too large or not a
    // sound, or there is no output.
    static bool PlaySchemeSound(const std::string& alias, const std::atomic<bool>& stop);

private:
    CSTKMenuSoundPlayer() = default;
    void threadProc();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_nRequest = 0;
    bool m_bStopRequested = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_bEnabled{true};
    Player m_player;
    std::thread m_worker;
};

}  // namespace VNT
