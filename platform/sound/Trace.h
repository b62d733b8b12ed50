// The trace back end of the sound system, chosen by setting the
// environment variable "VANTOR_SOUND_TRACE" to a non-empty value other than
// "0" before a system is created. It opens no device: every call of the
// sound system is recorded as one line ("System::init(100, 0) = 0"), voices
// play until they are stopped or finishPlayback ends their plays, and tests
// may set what the system reports and the result of the next call of a
// name.
#pragma once

#include "platform/sound/FmodTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FMOD {

class Trace {
public:
    static bool enabled();

    static std::vector<std::string> calls();
    // The recorded lines that begin with the prefix.
    static std::vector<std::string> callsOf(const std::string& prefix);
    static std::size_t count(const std::string& prefix);
    // Forgets the lines and every setting below.
    static void reset();
    static void record(const std::string& line);

    // The next call of the name ("System::init") returns the result without
    // doing anything; queued results are used in order.
    static void failNext(const std::string& call, FMOD_RESULT result);
    static bool takeResult(const std::string& call, FMOD_RESULT& result);

    static void setVersion(std::uint32_t version);
    static void setDriver(int driver);
    static void setCaps(FMOD_CAPS caps, FMOD_SPEAKERMODE mode);
    static std::uint32_t version();
    static int driver();
    static FMOD_CAPS caps();
    static FMOD_SPEAKERMODE speakerMode();

    // Every voice that is playing now reaches the end of its play: a voice
    // with repeats left starts its next one, a voice repeating for ever goes
    // on, the others have ended and the next update reports them.
    static void finishPlayback();
    // Voices the trace back ends hold in all (any state).
    static std::size_t voiceCount();
};

}  // namespace FMOD
