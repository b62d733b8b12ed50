// Internal: what the sound file library's module (SndfileDecoder.cpp, built
// as libvantor_sndfile.so and loaded by the first sound decoded) gives
// decodePcm. A program that decodes no sound maps none of the library's
// codecs (FLAC, Ogg, Vorbis, Opus, MP3).
#pragma once

#include "platform/sound/Pcm.h"

#include <string>

namespace FMOD {

struct PcmDecoderModule {
    // decodePcm's work, as Pcm.h says.
    FMOD_RESULT (*decode)(const char* data, std::size_t size, bool mono, Pcm& pcm);
};

// The module's entry point, by this name.
using PcmDecoderModuleEntry = const PcmDecoderModule* (*)();
constexpr const char* kPcmDecoderModuleEntry = "vantorPcmDecoderModule";

// The decoder of the program's module `name` (libvantor_NAME.so, found as
// win::programModuleEntry finds it), loaded now; null when it cannot be
// loaded, with "sounds cannot be decoded: REASON" in *error. decodePcm
// loads module "sndfile" once.
const PcmDecoderModule* loadPcmDecoderModule(const std::string& name, std::string* error);

}  // namespace FMOD
