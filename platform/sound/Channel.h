// One playback of a sound. Channel objects are handles that stay valid for
// the whole process: a channel whose playback ended, was stopped or whose
// system was released answers every call with FMOD_ERR_INVALID_HANDLE (36)
// until it is handed out again for a new playback. The end callback runs
// when the playback reaches its end (inside System::update), when it is
// stopped and when its system is released, so whoever set user data on it
// hears that it is gone.
#pragma once

#include "platform/sound/FmodTypes.h"

#include <cstdint>

namespace FMOD {

class Sound;
class System;

class Channel {
public:
    FMOD_RESULT getMode(FMOD_MODE* mode);
    // Only the loop bits (FMOD_LOOP_OFF, FMOD_LOOP_NORMAL) change. Turning
    // FMOD_LOOP_NORMAL on gives the channel its loop count from the play in
    // progress; turning it off ends the channel after that play.
    FMOD_RESULT setMode(FMOD_MODE mode);
    // How often a channel in FMOD_LOOP_NORMAL mode repeats: -1 for ever
    // (the count a new channel has), n >= 0 n more times after the play in
    // progress (before the channel is first unpaused: after its first
    // play), then it ends as a channel that does not loop ends. The count
    // is a countdown from the call; in FMOD_LOOP_OFF mode it waits until
    // looping is turned on. Below -1: FMOD_ERR_INVALID_PARAM.
    FMOD_RESULT setLoopCount(int count);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT setUserData(void* data);
    FMOD_RESULT getUserData(void** data);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACKTYPE type, FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    // True while the playback has not ended, also while paused.
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT stop();

private:
    friend class System;
    Channel() = default;
    ~Channel() = default;

    static Channel* allocate();
    void free();
    bool valid() const { return system != nullptr && !ending; }
    void applyLooping();

    System* system = nullptr;
    Sound* sound = nullptr;
    std::uint32_t voice = 0;
    FMOD_MODE mode = 0;
    int loopCount = -1;
    void* userData = nullptr;
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    bool paused = false;
    bool ending = false;
};

}  // namespace FMOD

FMOD_RESULT FMOD_Channel_GetUserData(FMOD::Channel* channel, void** data);
