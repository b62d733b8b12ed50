/*
 * Models voices as map entries that change only when a method is called, since no time passes
 * here. Each output enters itself in a process-wide set for as long as it lives, which lets the
 * static finishAll and liveVoices reach the voices of all outputs. One mutex guards both that set
 * and every output's voice map. A voice can be created only after open, because the limit is 0
 * until then.
 */
#include "platform/sound/TraceOutput.h"

#include "platform/sound/Trace.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace FMOD {

namespace {

std::mutex& outputsMutex() {
    static std::mutex m;
    return m;
}

std::set<TraceOutput*>& outputs() {
    static std::set<TraceOutput*> s;
    return s;
}

}  // namespace

TraceOutput::TraceOutput() {
    std::lock_guard<std::mutex> lock(outputsMutex());
    outputs().insert(this);
}

TraceOutput::~TraceOutput() {
    std::lock_guard<std::mutex> lock(outputsMutex());
    // Leaving the set under the lock keeps finishAll and liveVoices from following a pointer to an
    // output whose voices are already destroyed.
    outputs().erase(this);
}

std::uint32_t TraceOutput::version() { return Trace::version(); }

int TraceOutput::driver() { return Trace::driver(); }

void TraceOutput::driverCaps(FMOD_CAPS& caps, FMOD_SPEAKERMODE& mode) {
    caps = Trace::caps();
    mode = Trace::speakerMode();
}

FMOD_RESULT TraceOutput::open(int maxChannels, FMOD_SPEAKERMODE) {
    maxVoices = maxChannels;
    return FMOD_OK;
}

void TraceOutput::close() {
    std::lock_guard<std::mutex> lock(outputsMutex());
    voices.clear();
}

FMOD_RESULT TraceOutput::createBuffer(const Pcm&, std::uint32_t& buffer) {
    buffer = nextBuffer++;
    return FMOD_OK;
}

FMOD_RESULT TraceOutput::createVoice(std::uint32_t, bool, std::uint32_t& voice) {
    std::lock_guard<std::mutex> lock(outputsMutex());
    // The limit counts voices in any state, so an ended one holds its place until deleteVoice.
    // After open with 2 channels, a third voice fails and the caller's id is not written.
    if (static_cast<int>(voices.size()) >= maxVoices)
        return FMOD_ERR_CHANNEL_ALLOC;
    voice = nextVoice++;
    voices[voice] = Voice();
    return FMOD_OK;
}

void TraceOutput::setPlaying(std::uint32_t voice, bool playing) {
    std::lock_guard<std::mutex> lock(outputsMutex());
    auto it = voices.find(voice);
    if (it != voices.end())
        it->second.playing = playing;
}

void TraceOutput::setLoops(std::uint32_t voice, int loops) {
    std::lock_guard<std::mutex> lock(outputsMutex());
    auto it = voices.find(voice);
    if (it != voices.end())
        it->second.loops = loops;
}

void TraceOutput::deleteVoice(std::uint32_t voice) {
    std::lock_guard<std::mutex> lock(outputsMutex());
    voices.erase(voice);
}

bool TraceOutput::hasEnded(std::uint32_t voice) {
    std::lock_guard<std::mutex> lock(outputsMutex());
    auto it = voices.find(voice);
    // An unknown id counts as ended, which covers voices removed by deleteVoice or close.
    return it == voices.end() || it->second.ended;
}

void TraceOutput::finishAll() {
    std::lock_guard<std::mutex> lock(outputsMutex());
    for (TraceOutput* output : outputs())
        for (auto& v : output->voices) {
            Voice& voice = v.second;
            // Paused voices keep their repeats. A playing voice with loops 2 goes to 1, then 0,
            // and is marked ended by the third call; a negative count never changes.
            if (!voice.playing || voice.ended || voice.loops < 0)
                continue;
            if (voice.loops > 0)
                --voice.loops;
            else
                voice.ended = true;
        }
}

std::size_t TraceOutput::liveVoices() {
    std::lock_guard<std::mutex> lock(outputsMutex());
    std::size_t n = 0;
    for (TraceOutput* output : outputs())
        n += output->voices.size();
    return n;
}

}  // namespace FMOD
