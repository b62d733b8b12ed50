// The output of the trace back end: voices without sound, whose plays end
// only when the test says so (Trace::finishPlayback).
#pragma once

#include "platform/sound/Output.h"

#include <cstddef>
#include <map>

namespace FMOD {

class TraceOutput : public Output {
public:
    TraceOutput();
    ~TraceOutput() override;

    std::uint32_t version() override;
    int driver() override;
    void driverCaps(FMOD_CAPS& caps, FMOD_SPEAKERMODE& mode) override;
    FMOD_RESULT open(int maxChannels, FMOD_SPEAKERMODE mode) override;
    void close() override;
    void set3DSettings(float, float, float) override {}
    void setReverb(const FMOD_REVERB_PROPERTIES&) override {}
    void setListener(const FMOD_VECTOR&, const FMOD_VECTOR&, const FMOD_VECTOR&, const FMOD_VECTOR&) override {}
    FMOD_RESULT createBuffer(const Pcm& pcm, std::uint32_t& buffer) override;
    void deleteBuffer(std::uint32_t) override {}
    FMOD_RESULT createVoice(std::uint32_t buffer, bool positional, std::uint32_t& voice) override;
    void setPlaying(std::uint32_t voice, bool playing) override;
    void setLoops(std::uint32_t voice, int loops) override;
    void setGain(std::uint32_t, float) override {}
    void setPosition(std::uint32_t, const FMOD_VECTOR&, const FMOD_VECTOR&) override {}
    void deleteVoice(std::uint32_t voice) override;
    bool hasEnded(std::uint32_t voice) override;

    // Every playing voice of every trace output reaches the end of its
    // play: one with repeats left starts the next, one repeating for ever
    // goes on, the others end.
    static void finishAll();
    static std::size_t liveVoices();

private:
    struct Voice {
        bool playing = false;
        int loops = 0;  // as setLoops: -1 for ever, else repeats left
        bool ended = false;
    };
    std::map<std::uint32_t, Voice> voices;
    std::uint32_t nextVoice = 1;
    std::uint32_t nextBuffer = 1;
    int maxVoices = 0;
};

}  // namespace FMOD
