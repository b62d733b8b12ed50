// A sound of the sound service's cache: one content address, decoded for
// flat or for positional playback, shared by every sound instance that
// plays it. The use count says how many instances hold it for playing; the
// cache never evicts a sound in use.
#pragma once

#include "core/content/ContentId.h"

namespace FMOD {
class Sound;
class System;
}  // namespace FMOD

namespace VNT {

class Instance;

namespace Soundscape {

class Sound {
public:
    Sound(FMOD::System* system, const SoundId& soundId, bool positional);
    // Releases the library sound when there is one.
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The library sound, made on first use from the content fetched through
    // the content provider of the context's data model; null when the
    // content is not available. A library failure throws (hard check).
    FMOD::Sound* load(Instance* context);
    // Releases the library sound (soft check); the next load makes it anew.
    void releaseLibrarySound();

    FMOD::Sound* librarySound = nullptr;
    FMOD::System* system;
    int useCount = 0;
    SoundId soundId;
    bool positional;
};

}  // namespace Soundscape
}  // namespace VNT
