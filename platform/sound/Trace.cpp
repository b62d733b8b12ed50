/*
 * Keeps one process-wide log of sound calls, together with the queued results and the version,
 * driver, capabilities and speaker mode that a test has set. One mutex guards all of it, and each
 * accessor holds it only while it copies or changes a value. TraceOutput reads the reported
 * settings back from here. Voices live elsewhere: finishPlayback and voiceCount pass straight on
 * to TraceOutput, which has a lock of its own.
 */
#include "platform/sound/Trace.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "platform/sound/TraceOutput.h"

namespace FMOD {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::map<std::string, std::deque<FMOD_RESULT>> results;
    std::uint32_t version = FMOD_VERSION;
    int driver = 0;
    FMOD_CAPS caps = FMOD_CAPS_NONE;
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_STEREO;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

// The environment is read on each call, not cached. Only "0" and the empty string count as off
// when the variable is set, so "false" turns tracing on.
bool Trace::enabled() {
    const char* value = std::getenv("VANTOR_SOUND_TRACE");
    return value && *value && std::strcmp(value, "0") != 0;
}

std::vector<std::string> Trace::calls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().lines;
}

std::vector<std::string> Trace::callsOf(const std::string& prefix) {
    std::vector<std::string> found;
    // The mutex is not recursive, so this works on the copy that calls() returns and takes no lock
    // itself. An empty prefix matches every line.
    for (const std::string& line : calls())
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

std::size_t Trace::count(const std::string& prefix) { return callsOf(prefix).size(); }

// Voices are untouched: those held by live trace outputs still count in voiceCount afterwards.
void Trace::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    State& s = state();
    s.lines.clear();
    s.results.clear();
    s.version = FMOD_VERSION;
    s.driver = 0;
    s.caps = FMOD_CAPS_NONE;
    s.mode = FMOD_SPEAKERMODE_STEREO;
}

void Trace::record(const std::string& line) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().lines.push_back(line);
}

void Trace::failNext(const std::string& call, FMOD_RESULT result) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().results[call].push_back(result);
}

bool Trace::takeResult(const std::string& call, FMOD_RESULT& result) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto it = state().results.find(call);
    // A queue that has been used up stays in the map, so an empty one also means that no result is
    // waiting, and the caller's result is left as it was.
    if (it == state().results.end() || it->second.empty())
        return false;
    result = it->second.front();
    it->second.pop_front();
    return true;
}

void Trace::setVersion(std::uint32_t version) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().version = version;
}

void Trace::setDriver(int driver) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().driver = driver;
}

void Trace::setCaps(FMOD_CAPS caps, FMOD_SPEAKERMODE mode) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().caps = caps;
    state().mode = mode;
}

std::uint32_t Trace::version() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().version;
}

int Trace::driver() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().driver;
}

FMOD_CAPS Trace::caps() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().caps;
}

FMOD_SPEAKERMODE Trace::speakerMode() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().mode;
}

void Trace::finishPlayback() { TraceOutput::finishAll(); }

std::size_t Trace::voiceCount() { return TraceOutput::liveVoices(); }

}  // namespace FMOD
