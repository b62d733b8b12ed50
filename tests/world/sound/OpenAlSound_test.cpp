// The sound service over the real OpenAL back end, headless: the null
// driver plays silently; with no usable output device sound is off, with a
// warning (in a child process, since OpenAL reads its drivers once).
#include "core/content/ContentProvider.h"
#include "core/ServiceProvider.h"
#include "world/model/GameSettings.h"
#include "world/sound/SoundService.h"
#include "world/sound/SoundTestSupport.h"
#include "world/sound/StockSound.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VNT;
using namespace VNT::test;

namespace {

void useContent() {
    ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
    GameSettings::singleton()->soundEnabled = true;
    unsetenv("VANTOR_SOUND_TRACE");
}

TEST(OpenAlSound, StockSoundsPlayThroughTheNullDriver) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    useContent();
    OpenDataModel game;
    auto* sound = ServiceProvider::find<Soundscape::SoundService>(game.get());
    ASSERT_NE(nullptr, sound);
    ASSERT_NE(nullptr, sound->getSystem());
    sound->setAmbientReverb(Soundscape::Cave);
    for (int id = Boing; id <= Victory; ++id) {
        sound->playStockSound(id);
        EXPECT_TRUE(sound->getStockSound(id)->isPlaying()) << id;
    }
    sound->onEvent(nullptr, Heartbeat{0, 0});
}

TEST(OpenAlSound, WithoutAnOutputDeviceSoundIsOffWithAWarning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto child = [] {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        useContent();
        Messages messages;
        OpenDataModel game;
        auto* sound = ServiceProvider::find<Soundscape::SoundService>(game.get());
        const auto warnings = messages.of(MessageType::Warning);
        const bool reported = !warnings.empty() && warnings.back() == "Sound is off: the sound system did not start";
        sound->playStockSound(Boing);
        std::exit(sound->getSystem() == nullptr && reported && sound->getStockSound(Boing)->isUnavailable() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
