// The output of the real back end: one OpenAL device and context per sound
// system, one source per voice, reverb through an EFX auxiliary slot when
// the device has the extension. The sound system's vectors are left-handed
// (z grows away from the viewer); OpenAL's are right-handed, so every z is
// negated on the way in.
//
// Every source plays a queue of its sound's buffer. Repeating for ever is
// OpenAL's looping of that queue; a counted repeat is one more entry of the
// buffer in the queue, queued ahead of time (about a second's worth) and
// topped up whenever the voice is asked whether it has ended, so the
// repeats follow each other without a gap.
#pragma once

#include "platform/sound/Output.h"

#include <map>
#include <memory>
#include <vector>

namespace FMOD {

class OpenAlOutput : public Output {
public:
    OpenAlOutput();
    ~OpenAlOutput() override;

    std::uint32_t version() override;
    int driver() override;
    void driverCaps(FMOD_CAPS& caps, FMOD_SPEAKERMODE& mode) override;
    FMOD_RESULT open(int maxChannels, FMOD_SPEAKERMODE mode) override;
    void close() override;
    void set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) override;
    void setReverb(const FMOD_REVERB_PROPERTIES& properties) override;
    void setListener(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& forward,
                     const FMOD_VECTOR& up) override;
    FMOD_RESULT createBuffer(const Pcm& pcm, std::uint32_t& buffer) override;
    void deleteBuffer(std::uint32_t buffer) override;
    FMOD_RESULT createVoice(std::uint32_t buffer, bool positional, std::uint32_t& voice) override;
    void setPlaying(std::uint32_t voice, bool playing) override;
    void setLoops(std::uint32_t voice, int loops) override;
    void setGain(std::uint32_t voice, float gain) override;
    void setPosition(std::uint32_t voice, const FMOD_VECTOR& position, const FMOD_VECTOR& velocity) override;
    void deleteVoice(std::uint32_t voice) override;
    bool hasEnded(std::uint32_t voice) override;

private:
    struct Device;
    struct Voice {
        bool positional = false;
        std::uint32_t buffer = 0;
        int frames = 1;        // of one play
        int window = 2;        // the most entries queued at once
        bool playing = false;  // started and not paused
        bool forever = false;
        int pending = 0;      // plays still to be queued
        int startOffset = 0;  // where a rewound queue starts, in frames
    };
    void queueEntries(std::uint32_t source, const Voice& voice, int count);
    // Drops the entries played and queues more while plays are pending; a
    // source that ran dry before it was topped up starts again.
    void refill(std::uint32_t source, Voice& voice);

    std::unique_ptr<Device> device;
    std::vector<std::uint32_t> freeSources;
    std::map<std::uint32_t, Voice> voices;  // by source
    int sourceCount = 0;
    int maxSources = 0;
    float rolloff = 1.0f;
    float referenceDistance = 10.0f;
};

}  // namespace FMOD
