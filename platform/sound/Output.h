// Where a sound system's voices go: the back end behind FMOD::System.
// Buffers and voices are numbered by the back end; a voice is created
// stopped and starts when it is first set playing.
#pragma once

#include "platform/sound/FmodTypes.h"

#include <cstdint>

namespace FMOD {

struct Pcm;

class Output {
public:
    virtual ~Output() = default;

    virtual std::uint32_t version() = 0;
    // -1 when there is no output device.
    virtual int driver() = 0;
    virtual void driverCaps(FMOD_CAPS& caps, FMOD_SPEAKERMODE& mode) = 0;
    virtual FMOD_RESULT open(int maxChannels, FMOD_SPEAKERMODE mode) = 0;
    virtual void close() = 0;

    virtual void set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) = 0;
    virtual void setReverb(const FMOD_REVERB_PROPERTIES& properties) = 0;
    virtual void setListener(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& forward,
                             const FMOD_VECTOR& up) = 0;

    virtual FMOD_RESULT createBuffer(const Pcm& pcm, std::uint32_t& buffer) = 0;
    virtual void deleteBuffer(std::uint32_t buffer) = 0;

    // FMOD_ERR_CHANNEL_ALLOC when every voice is taken.
    virtual FMOD_RESULT createVoice(std::uint32_t buffer, bool positional, std::uint32_t& voice) = 0;
    virtual void setPlaying(std::uint32_t voice, bool playing) = 0;
    // How the voice goes on after the play in progress (or, before it has
    // started, after its first play): -1 repeats for ever, n >= 0 plays n
    // more times and then ends. A later call replaces the earlier one and
    // counts from the play in progress.
    virtual void setLoops(std::uint32_t voice, int loops) = 0;
    virtual void setGain(std::uint32_t voice, float gain) = 0;
    virtual void setPosition(std::uint32_t voice, const FMOD_VECTOR& position, const FMOD_VECTOR& velocity) = 0;
    // Stops the voice and frees it.
    virtual void deleteVoice(std::uint32_t voice) = 0;
    // The voice played to its end, with every repeat it was given. Also
    // keeps a voice with counted repeats supplied with data.
    virtual bool hasEnded(std::uint32_t voice) = 0;
};

}  // namespace FMOD
