// Feeds arbitrary bytes to the sound decoder, as a downloaded sound file
// would reach it. The first byte chooses mixing down to one channel.
#include "platform/sound/Pcm.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 22))
        return 0;
    FMOD::Pcm pcm;
    const bool mono = (data[0] & 1) != 0;
    if (FMOD::decodePcm(reinterpret_cast<const char*>(data + 1), size - 1, mono, pcm) == FMOD_OK) {
        // What decoded holds whole frames of a usable shape.
        if (pcm.channels < 1 || pcm.rate < 1 || pcm.samples.size() % unsigned(pcm.channels) != 0 ||
            pcm.samples.size() > FMOD::maxPcmSamples)
            __builtin_trap();
    }
    return 0;
}
