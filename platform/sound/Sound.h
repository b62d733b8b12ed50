// A sound loaded into a sound system: decoded once, played on any number
// of channels. Made by System::createSound, freed by release (which stops
// the channels that play it) or with its system.
#pragma once

#include "platform/sound/FmodTypes.h"

#include <cstddef>
#include <cstdint>

namespace FMOD {

class System;

class Sound {
public:
    FMOD_RESULT release();

    System* getOwner() const { return system; }
    FMOD_MODE getModeBits() const { return mode; }
    std::uint32_t getBuffer() const { return buffer; }
    std::size_t getBytes() const { return bytes; }

private:
    friend class System;
    Sound(System* system, std::uint32_t buffer, FMOD_MODE mode, std::size_t bytes)
        : system(system), buffer(buffer), mode(mode), bytes(bytes) {}
    ~Sound() = default;

    System* system;
    std::uint32_t buffer;
    FMOD_MODE mode;
    std::size_t bytes;
};

}  // namespace FMOD
