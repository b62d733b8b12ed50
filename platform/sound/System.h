// The sound system: one per data model. Created by FMOD_System_Create with
// the OpenAL back end, or with the trace back end when
// "VANTOR_SOUND_TRACE" is set (see Trace.h). Calls are made in this order:
// version, driver, capabilities and speaker mode, buffer size, init, then
// 3D settings, reverb, listener, sounds, channels and update; release ends
// it. Not thread-safe: its owner serialises the calls.
#pragma once

#include "platform/sound/FmodTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FMOD {
class System;
}

FMOD_RESULT FMOD_System_Create(FMOD::System** system);
// Bytes of decoded sound held now and at most, over all systems.
FMOD_RESULT FMOD_Memory_GetStats(int* current, int* peak);

namespace FMOD {

class Channel;
class Output;
class Sound;

class System {
public:
    FMOD_RESULT getVersion(unsigned int* version);
    // The active output driver, -1 when there is no output device.
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, FMOD_SPEAKERMODE* speakerMode);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_RESULT setDSPBufferSize(unsigned int length, int buffers);
    // FMOD_ERR_OUTPUT_CREATEBUFFER (56) when the speaker mode cannot be
    // opened, FMOD_ERR_OUTPUT_INIT when there is no output device.
    FMOD_RESULT init(int maxChannels, FMOD_INITFLAGS flags, void* extra);
    FMOD_RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    // Reports the channels that reached their end through their callbacks.
    FMOD_RESULT update();
    // Only FMOD_OPENMEMORY sounds: data holds exinfo->length bytes of a
    // sound file.
    FMOD_RESULT createSound(const char* data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
    // Ends every channel (with its callback), frees every sound and the
    // system itself.
    FMOD_RESULT release();

    // Used by channels and sounds.
    bool tracing() const { return traced; }
    void trace(const std::string& call, const std::string& arguments, FMOD_RESULT result) const;
    bool canned(const char* call, FMOD_RESULT& result) const;
    Output& getOutput() { return *output; }
    void endChannel(Channel* channel);
    FMOD_RESULT releaseSound(Sound* sound);

private:
    friend FMOD_RESULT(::FMOD_System_Create)(System**);
    System(std::unique_ptr<Output> output, bool traced);
    ~System();

    std::unique_ptr<Output> output;
    bool traced;
    bool initialised = false;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    std::vector<Sound*> sounds;
    std::vector<Channel*> channels;
};

}  // namespace FMOD
