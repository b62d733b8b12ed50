#include "platform/sound/Pcm.h"

#include "platform/sound/PcmDecoder.h"
#include "platform/win/ProgramModule.h"

#include <cstdio>
#include <string>

namespace FMOD {

namespace {

// The sound file library's module, loaded by the first sound decoded; null
// when it cannot be loaded, which is reported once on the error output.
const PcmDecoderModule* decoder() {
    static const PcmDecoderModule* module = [] {
        std::string error;
        const PcmDecoderModule* loaded = loadPcmDecoderModule("sndfile", &error);
        if (!loaded)
            std::fprintf(stderr, "vantor: %s\n", error.c_str());
        return loaded;
    }();
    return module;
}

}  // namespace

const PcmDecoderModule* loadPcmDecoderModule(const std::string& name, std::string* error) {
    std::string why;
    auto entry = reinterpret_cast<PcmDecoderModuleEntry>(win::programModuleEntry(name, kPcmDecoderModuleEntry, &why));
    const PcmDecoderModule* module = entry ? entry() : nullptr;
    if (!module)
        *error = "sounds cannot be decoded: " + (entry ? std::string("its module gave no decoder") : why);
    return module;
}

FMOD_RESULT decodePcm(const char* data, std::size_t size, bool mono, Pcm& pcm) {
    if (!data || size == 0)
        return FMOD_ERR_FORMAT;
    const PcmDecoderModule* module = decoder();
    return module ? module->decode(data, size, mono, pcm) : FMOD_ERR_FORMAT;
}

}  // namespace FMOD
