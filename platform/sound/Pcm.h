// Decoded sound data: interleaved 16-bit samples.
#pragma once

#include "platform/sound/FmodTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FMOD {

struct Pcm {
    std::vector<std::int16_t> samples;
    int channels = 0;
    int rate = 0;

    std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }
};

// The most samples (all channels) one sound may decode to: 32 MB.
const std::size_t maxPcmSamples = 16u * 1024u * 1024u;

// Decodes a sound file held in memory (any format libsndfile reads). A
// sound for positional playback, or one with more than two channels, is
// mixed down to one channel. FMOD_ERR_FORMAT for data that does not decode
// or has an unusable channel count or rate, FMOD_ERR_MEMORY for a sound
// longer than the limit. The sound file library is loaded by the first
// call; when it cannot be loaded (reported once on the error output) every
// call answers FMOD_ERR_FORMAT.
FMOD_RESULT decodePcm(const char* data, std::size_t size, bool mono, Pcm& pcm);

}  // namespace FMOD
