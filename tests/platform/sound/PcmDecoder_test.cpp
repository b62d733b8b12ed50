/*
 * Loads decoder modules by name and checks both outcomes: a missing one yields null and an exact
 * error text, a present one yields no error and decodes a short generated tone.
 */
#include "platform/sound/PcmDecoder.h"

#include "platform/sound/WaveData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A module that cannot be loaded answers no decoder and says why; the
// program's own loads and decodes.
TEST(PcmDecoder, AModuleThatCannotBeLoadedSaysSo) {
    struct Case {
        const char* name;
        bool loads;
        const char* error;
    };
    // The error names the library file built from the module's name.
    const Case cases[] = {
        {"nonexistent", false, "sounds cannot be decoded: libvantor_nonexistent.so is not installed"},
        {"sndfile", true, ""},
    };
    const std::string wave = soundtest::toneWave(0.05, 1);
    for (const Case& c : cases) {
        std::string error;
        const FMOD::PcmDecoderModule* module = FMOD::loadPcmDecoderModule(c.name, &error);
        EXPECT_EQ(module != nullptr, c.loads) << c.name << ": " << error;
        EXPECT_EQ(error, c.error) << c.name;
        if (!module)
            continue;
        // Reached only with a loaded module. The single channel must match the one toneWave was
        // asked for.
        FMOD::Pcm pcm;
        EXPECT_EQ(module->decode(wave.data(), wave.size(), false, pcm), FMOD_OK) << c.name;
        EXPECT_EQ(pcm.channels, 1) << c.name;
    }
}

}  // namespace
