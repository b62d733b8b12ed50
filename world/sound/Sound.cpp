/*
 * Turns the content behind one address into a library sound the first time it is asked for and
 * keeps it for later calls. load fetches the bytes, passes them to the library from memory and
 * stores the result, which releaseLibrarySound drops.
 */
#include "world/sound/Sound.h"

#include "core/content/ContentProvider.h"
#include "core/ServiceProvider.h"
#include "platform/sound/Sound.h"
#include "platform/sound/System.h"
#include "world/model/GameSettings.h"
#include "world/sound/FmodCheck.h"

#include <exception>
#include <memory>
#include <string>

namespace VNT {
namespace Soundscape {

Sound::Sound(FMOD::System* system, const SoundId& soundId, bool positional)
    : system(system), soundId(soundId), positional(positional) {}

Sound::~Sound() { releaseLibrarySound(); }

void Sound::releaseLibrarySound() {
    if (!librarySound)
        return;
    // The soft check matters here because the destructor calls this method, and an exception must
    // not leave it.
    warnFmod(librarySound->release());
    librarySound = nullptr;
}

FMOD::Sound* Sound::load(Instance* context) {
    if (librarySound)
        return librarySound;
    ContentProvider* provider = ServiceProvider::create<ContentProvider>(context);
    // The sound service clears system when it shuts down, so a sound still held by an instance
    // then loads nothing.
    if (!provider || !system)
        return nullptr;
    std::shared_ptr<const std::string> data;
    try {
        // Web content is fetched now, on this thread; then the bytes are
        // read as local content is.
        if (provider->request(soundId, ContentProvider::Sync))
            data = provider->getContentString(soundId);
    } catch (const std::exception&) {
        // A failed download: no sound, as for missing content.
    }
    if (!data || data->empty())
        return nullptr;
    FMOD_MODE mode = FMOD_OPENMEMORY;
    if (positional)
        mode |= FMOD_3D;
    mode |= GameSettings::singleton()->softwareSound ? FMOD_SOFTWARE : FMOD_HARDWARE;
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = FMOD_CREATESOUNDEXINFO_SIZE;
    info.length = static_cast<std::uint32_t>(data->size());
    // Kept local until the check passes: a failed creation throws with librarySound still null,
    // and the next load tries again.
    FMOD::Sound* made = nullptr;
    checkFmod(system->createSound(data->data(), mode, &info, &made));
    librarySound = made;
    return librarySound;
}

}  // namespace Soundscape
}  // namespace VNT
