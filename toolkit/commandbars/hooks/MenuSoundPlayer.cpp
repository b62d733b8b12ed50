/*
 * Plays menu sounds on a worker thread, so that the caller does not wait for playback.
 * PlaySystemSound leaves a request in a single slot and wakes the worker, which turns it into an
 * alias and hands it to the custom player or to PlaySchemeSound. The latter finds a sound file,
 * reads it into memory and plays it through FMOD. The mutex guards the slot, the player and the
 * thread's start, while the atomic stop flag reaches into a sound already playing. StopThread ends
 * the worker, and a later request starts a new one.
 */
#include "toolkit/commandbars/hooks/MenuSoundPlayer.h"

#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundTheme.h"
#include "platform/sound/System.h"
#include "platform/win/Registry.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

namespace VNT {

namespace {

// Set once the instance exists, so that stopping makes none.
std::atomic<CSTKMenuSoundPlayer*> g_soundPlayer{nullptr};

// How often a playing sound looks at the stop flag and the output.
constexpr std::chrono::milliseconds kSoundPoll{5};

std::string soundRequestAlias(int request) {
    return request == CSTKMenuSoundPlayer::kMenuCommand ? "MenuCommand"
           : request == CSTKMenuSoundPlayer::kMenuPopup ? "MenuPopup"
                                                        : std::string();
}

// The file's bytes, at most limit of them; empty when it cannot be read or
// is larger.
std::vector<char> readSoundFile(const std::string& path, std::size_t limit) {
    // Opening at the end lets tellg report the file's size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<unsigned long long>(size) > limit)
        return {};
    std::vector<char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(bytes.data(), size))
        return {};
    return bytes;
}

}  // namespace

CSTKMenuSoundPlayer& CSTKMenuSoundPlayer::Instance() {
    static CSTKMenuSoundPlayer instance;
    g_soundPlayer.store(&instance);
    return instance;
}

void CSTKMenuSoundPlayer::StopInstance() {
    if (CSTKMenuSoundPlayer* player = g_soundPlayer.load())
        player->StopThread();
}

CSTKMenuSoundPlayer::~CSTKMenuSoundPlayer() {
    // The worker uses this object's members, and destroying a thread that is still joinable ends
    // the process, so it is joined first.
    StopThread();
    g_soundPlayer.store(nullptr);
}

// The worker copies the player when it takes a request, so a change applies from the next request
// on and leaves a sound in progress alone.
void CSTKMenuSoundPlayer::SetPlayer(Player player) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_player = std::move(player);
}

void CSTKMenuSoundPlayer::PlaySystemSound(int request) {
    if (!m_bEnabled || (request != kMenuCommand && request != kMenuPopup))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_worker.joinable()) {
            // StopThread leaves both stop flags set, and a request may be left over from the last
            // run. They are reset before the thread starts, or the new worker would quit at once.
            m_nRequest = 0;
            m_bStopRequested = false;
            m_stop = false;
            try {
                m_worker = std::thread([this] { threadProc(); });
            } catch (const std::system_error&) {
                // No thread now: the next request tries again.
                return;
            }
        }
        // A request not yet played gives way to the newer one.
        m_nRequest = request;
    }
    m_wake.notify_one();
}

// Returns FALSE when no worker runs. Two flags are needed: m_bStopRequested ends the wait for
// requests, and m_stop cuts short a sound that is playing.
win::BOOL CSTKMenuSoundPlayer::StopThread() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_worker.joinable())
            return win::FALSE;
        m_bStopRequested = true;
        m_stop = true;
    }
    m_wake.notify_one();
    // Joined outside the lock, because the worker must take the mutex again to see the stop
    // request; holding it here would deadlock.
    m_worker.join();
    m_worker = std::thread();
    return win::TRUE;
}

void CSTKMenuSoundPlayer::threadProc() {
    for (;;) {
        std::string alias;
        Player player;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The condition is tested before sleeping, so a request posted while a sound was
            // playing is picked up without another wake. Stopping wins over a pending request.
            m_wake.wait(lock, [this] { return m_bStopRequested || m_nRequest != 0; });
            if (m_bStopRequested)
                return;
            alias = soundRequestAlias(m_nRequest);
            m_nRequest = 0;
            player = m_player;
        }
        // Played without the lock, so that new requests and StopThread can get in meanwhile.
        if (player)
            player(alias, m_stop);
        else
            PlaySchemeSound(alias, m_stop);
    }
}

std::string CSTKMenuSoundPlayer::SchemeSoundFile(const std::string& alias) {
    // A backslash would let the alias reach a different registry key than the one built below.
    if (alias.empty() || alias.size() > kMaxAliasLength || alias.find('\\') != std::string::npos)
        return {};
    const std::string key = "AppEvents\\Schemes\\Apps\\.Default\\" + alias + "\\.Current";
    win::HKEY handle = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, key.c_str(), 0, win::KEY_QUERY_VALUE, &handle) != 0)
        return {};
    char path[1024] = {};
    // One byte is held back for the terminator, as a registry string need not be stored with one.
    // A value longer than 1023 bytes makes the query fail and gives an empty path.
    win::DWORD size = sizeof path - 1;
    win::DWORD type = 0;
    const win::LONG read =
        win::RegQueryValueEx(handle, nullptr, nullptr, &type, reinterpret_cast<win::BYTE*>(path), &size);
    win::RegCloseKey(handle);
    if (read != 0 || (type != win::REG_SZ && type != win::REG_EXPAND_SZ))
        return {};
    path[std::min<std::size_t>(size, sizeof path - 1)] = '\0';
    return path;
}

std::string CSTKMenuSoundPlayer::SoundFile(const std::string& alias) {
    const std::string scheme = SchemeSoundFile(alias);
    if (!scheme.empty())
        return scheme;
    // The desktop's event sounds for the two menu events.
    if (alias == "MenuCommand")
        return FMOD::soundThemeFile("menu-click");
    if (alias == "MenuPopup")
        return FMOD::soundThemeFile("menu-popup");
    return {};
}

bool CSTKMenuSoundPlayer::PlaySchemeSound(const std::string& alias, const std::atomic<bool>& stop) {
    const std::string file = SoundFile(alias);
    if (file.empty())
        return false;
    const std::vector<char> bytes = readSoundFile(file, kMaxSoundBytes);
    if (bytes.empty())
        return false;
    FMOD::System* system = nullptr;
    if (FMOD_System_Create(&system) != FMOD_OK || !system)
        return false;
    bool played = false;
    if (system->init(8, FMOD_INIT_NORMAL, nullptr) == FMOD_OK) {
        FMOD_CREATESOUNDEXINFO info{FMOD_CREATESOUNDEXINFO_SIZE, static_cast<std::uint32_t>(bytes.size())};
        FMOD::Sound* sound = nullptr;
        FMOD::Channel* channel = nullptr;
        if (system->createSound(bytes.data(), FMOD_OPENMEMORY | FMOD_SOFTWARE, &info, &sound) == FMOD_OK &&
            system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK && channel) {
            played = true;
            bool playing = true;
            // The stop flag is looked at between sleeps of 5 ms, which bounds how long StopThread
            // waits here.
            while (playing && !stop) {
                std::this_thread::sleep_for(kSoundPoll);
                system->update();
                // A channel that ended answers nothing more.
                if (channel->isPlaying(&playing) != FMOD_OK)
                    playing = false;
            }
            // Still true only when the stop flag ended the loop.
            if (playing)
                channel->stop();
        }
    }
    system->release();
    // True once playback has started, even if it was then cut short.
    return played;
}

}  // namespace VNT
