// The sound file library's side of decodePcm, built as a module of its own
// (platform/sound/PcmDecoder.h).
#include "platform/sound/PcmDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace FMOD {

namespace {

// A read cursor over the caller's bytes, which it does not own. memorySeek and memoryRead keep
// position between 0 and size.
struct Memory {
    const char* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t memoryLength(void* user) { return static_cast<Memory*>(user)->size; }

// A whence other than SEEK_CUR or SEEK_END counts from the start. A target outside the data
// answers -1 and leaves the position as it was; the very end is allowed.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    Memory* m = static_cast<Memory*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->size : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > m->size)
        return -1;
    m->position = target;
    return target;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    Memory* m = static_cast<Memory*>(user);
    // A read past the end is cut short: with size 10, position 8 and count 4 it copies 2 bytes,
    // and the next read gives 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m->size - m->position));
    std::memcpy(out, m->data + m->position, static_cast<std::size_t>(n));
    m->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* user) { return static_cast<Memory*>(user)->position; }

FMOD_RESULT decodeWithSndfile(const char* data, std::size_t size, bool mono, Pcm& pcm) {
    if (!data || size == 0)
        return FMOD_ERR_FORMAT;
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    Memory memory{data, static_cast<sf_count_t>(size), 0};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file)
        return FMOD_ERR_FORMAT;
    // Closes the file on each return below. It is declared after memory and so destroyed before
    // it, which keeps the cursor alive while sf_close runs.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 384000 || info.frames < 0)
        return FMOD_ERR_FORMAT;
    // Tested before the vector is sized, so a long frame count in the header cannot cause a huge
    // allocation.
    if (static_cast<std::uint64_t>(info.frames) * static_cast<std::uint64_t>(info.channels) > maxPcmSamples)
        return FMOD_ERR_MEMORY;
    std::vector<std::int16_t> read(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t frames = read.empty() ? 0 : sf_readf_short(file, read.data(), info.frames);
    if (frames <= 0)
        return FMOD_ERR_FORMAT;
    // Fewer frames may be read than the header promised; the unread tail is cut off so that it
    // does not play as silence.
    read.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(info.channels));
    pcm.rate = info.samplerate;
    if (info.channels == 1 || (info.channels == 2 && !mono)) {
        pcm.channels = info.channels;
        pcm.samples = std::move(read);
        return FMOD_OK;
    }
    pcm.channels = 1;
    pcm.samples.resize(static_cast<std::size_t>(frames));
    for (std::size_t f = 0; f < pcm.samples.size(); ++f) {
        int sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += read[f * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        // The mean of 16-bit values always fits in 16 bits, while their sum may not, hence the
        // int. Three channels of 300, 0 and -90 give 70.
        pcm.samples[f] = static_cast<std::int16_t>(sum / info.channels);
    }
    return FMOD_OK;
}

constexpr PcmDecoderModule kSndfileDecoder = {&decodeWithSndfile};

}  // namespace

}  // namespace FMOD

// C linkage keeps the name unmangled, so that a lookup by kPcmDecoderModuleEntry can find it. The
// table returned is static and the caller must not free it.
extern "C" __attribute__((visibility("default"))) const FMOD::PcmDecoderModule* vantorPcmDecoderModule() {
    return &FMOD::kSndfileDecoder;
}
