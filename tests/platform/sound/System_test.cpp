// The sound system over OpenAL Soft, headless: the null driver for the
// channel and sound behaviour, the wave driver (in a child process, since
// OpenAL reads its configuration once per process) for audible output.
#include "platform/sound/Channel.h"
#include "platform/sound/ErrorString.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Sound.h"
#include "platform/sound/System.h"
#include "platform/sound/WaveData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace FMOD;

struct Ended {
    static std::vector<Channel*> channels;
    static std::vector<void*> data;
    static FMOD_RESULT record(Channel* channel, FMOD_CHANNEL_CALLBACKTYPE, void*, void*) {
        channels.push_back(channel);
        void* d = nullptr;
        FMOD_Channel_GetUserData(channel, &d);
        data.push_back(d);
        return FMOD_OK;
    }
};
std::vector<Channel*> Ended::channels;
std::vector<void*> Ended::data;

class OpenAl : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("VANTOR_SOUND_TRACE");
        setenv("ALSOFT_DRIVERS", "null", 1);
        Ended::channels.clear();
        Ended::data.clear();
        ASSERT_EQ(FMOD_OK, FMOD_System_Create(&system));
        ASSERT_EQ(FMOD_OK, system->init(100, FMOD_INIT_NORMAL, nullptr));
    }
    void TearDown() override {
        if (system)
            system->release();
    }

    Sound* load(const std::string& bytes, FMOD_MODE mode = FMOD_OPENMEMORY) {
        FMOD_CREATESOUNDEXINFO info{FMOD_CREATESOUNDEXINFO_SIZE, static_cast<std::uint32_t>(bytes.size())};
        Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, system->createSound(bytes.data(), mode, &info, &sound));
        return sound;
    }

    System* system = nullptr;
};

TEST_F(OpenAl, TheNullDriverOpensAndReportsAVersionAndADriver) {
    unsigned int version = 0;
    EXPECT_EQ(FMOD_OK, system->getVersion(&version));
    EXPECT_GE(version, 0x41406u);
    int driver = -1;
    EXPECT_EQ(FMOD_OK, system->getDriver(&driver));
    EXPECT_EQ(0, driver);
    EXPECT_EQ(FMOD_ERR_INITIALIZED, system->init(100, FMOD_INIT_NORMAL, nullptr));
}

TEST_F(OpenAl, AChannelPlaysPausesAndEndsThroughItsCallback) {
    Sound* sound = load(soundtest::toneWave(5.0));
    ASSERT_NE(nullptr, sound);
    Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    int owner = 0;
    ASSERT_EQ(FMOD_OK, channel->setUserData(&owner));
    ASSERT_EQ(FMOD_OK, channel->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record));
    bool flag = false;
    EXPECT_EQ(FMOD_OK, channel->getPaused(&flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(FMOD_OK, channel->isPlaying(&flag));
    EXPECT_TRUE(flag) << "a paused channel still counts as playing";
    EXPECT_EQ(FMOD_OK, channel->setPaused(false));
    EXPECT_EQ(FMOD_OK, channel->isPlaying(&flag));
    EXPECT_TRUE(flag);
    const FMOD_VECTOR zero{0, 0, 0};
    EXPECT_EQ(FMOD_ERR_NEEDS3D, channel->set3DAttributes(&zero, &zero));

    EXPECT_EQ(FMOD_OK, channel->stop());
    ASSERT_EQ(1u, Ended::channels.size());
    EXPECT_EQ(channel, Ended::channels[0]);
    EXPECT_EQ(&owner, Ended::data[0]) << "the callback still reads the user data";
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&flag));
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->setPaused(false));
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->stop());
}

TEST_F(OpenAl, AShortSoundEndsInsideUpdate) {
    Sound* sound = load(soundtest::toneWave(0.05));
    Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    ASSERT_EQ(FMOD_OK, channel->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record));
    for (int i = 0; i < 200 && Ended::channels.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system->update();
    }
    EXPECT_EQ(1u, Ended::channels.size());
}

TEST_F(OpenAl, ReleasingTheSystemEndsItsChannels) {
    Sound* sound = load(soundtest::toneWave(5.0, 2), FMOD_OPENMEMORY | FMOD_3D);
    Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    ASSERT_EQ(FMOD_OK, channel->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record));
    FMOD_VECTOR position{9, 0, 0}, velocity{0, 0, 0};
    EXPECT_EQ(FMOD_OK, channel->set3DAttributes(&position, &velocity));
    system->release();
    system = nullptr;
    EXPECT_EQ(1u, Ended::channels.size());
    bool playing = true;
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing));
}

TEST_F(OpenAl, ReleasingASoundStopsItsChannels) {
    Sound* sound = load(soundtest::toneWave(5.0));
    Channel* a = nullptr;
    Channel* b = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &a));
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &b));
    a->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record);
    b->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record);
    EXPECT_EQ(FMOD_OK, sound->release());
    EXPECT_EQ(2u, Ended::channels.size());
}

TEST_F(OpenAl, TheChannelCountIsALimit) {
    System* small = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD_System_Create(&small));
    ASSERT_EQ(FMOD_OK, small->init(2, FMOD_INIT_NORMAL, nullptr));
    const std::string bytes = soundtest::toneWave(1.0);
    FMOD_CREATESOUNDEXINFO info{FMOD_CREATESOUNDEXINFO_SIZE, static_cast<std::uint32_t>(bytes.size())};
    Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, small->createSound(bytes.data(), FMOD_OPENMEMORY, &info, &sound));
    Channel* c = nullptr;
    EXPECT_EQ(FMOD_OK, small->playSound(FMOD_CHANNEL_FREE, sound, true, &c));
    EXPECT_EQ(FMOD_OK, small->playSound(FMOD_CHANNEL_FREE, sound, true, &c));
    EXPECT_EQ(FMOD_ERR_CHANNEL_ALLOC, small->playSound(FMOD_CHANNEL_FREE, sound, true, &c));
    c->stop();
    EXPECT_EQ(FMOD_OK, small->playSound(FMOD_CHANNEL_FREE, sound, true, &c)) << "a stopped channel is free again";
    small->release();
}

TEST_F(OpenAl, BadSoundDataAndCallsAreRefused) {
    const std::string wave = soundtest::toneWave(0.1);
    struct Case {
        const char* name;
        std::string bytes;
        FMOD_MODE mode;
        int recordSize;
        FMOD_RESULT expected;
    };
    const Case cases[] = {
        {"garbage", std::string(200, 'x'), FMOD_OPENMEMORY, FMOD_CREATESOUNDEXINFO_SIZE, FMOD_ERR_FORMAT},
        {"truncated header", wave.substr(0, 30), FMOD_OPENMEMORY, FMOD_CREATESOUNDEXINFO_SIZE, FMOD_ERR_FORMAT},
        {"header without samples", wave.substr(0, 44), FMOD_OPENMEMORY, FMOD_CREATESOUNDEXINFO_SIZE, FMOD_ERR_FORMAT},
        {"not from memory", wave, FMOD_DEFAULT, FMOD_CREATESOUNDEXINFO_SIZE, FMOD_ERR_INVALID_PARAM},
        {"wrong record size", wave, FMOD_OPENMEMORY, 4, FMOD_ERR_INVALID_PARAM},
        {"a whole sound", wave, FMOD_OPENMEMORY, FMOD_CREATESOUNDEXINFO_SIZE, FMOD_OK},
    };
    for (const Case& c : cases) {
        FMOD_CREATESOUNDEXINFO info{c.recordSize, static_cast<std::uint32_t>(c.bytes.size())};
        Sound* sound = nullptr;
        EXPECT_EQ(c.expected, system->createSound(c.bytes.data(), c.mode, &info, &sound)) << c.name;
    }
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->set3DListenerAttributes(1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("Unknown error.", FMOD_ErrorString(12345));
    EXPECT_STRNE("Unknown error.", FMOD_ErrorString(FMOD_ERR_INVALID_HANDLE));
}

TEST(Pcm, PositionalSoundsAreMixedToOneChannel) {
    const std::string stereo = soundtest::toneWave(0.1, 2);
    Pcm flat, positional;
    ASSERT_EQ(FMOD_OK, decodePcm(stereo.data(), stereo.size(), false, flat));
    ASSERT_EQ(FMOD_OK, decodePcm(stereo.data(), stereo.size(), true, positional));
    EXPECT_EQ(2, flat.channels);
    EXPECT_EQ(1, positional.channels);
    EXPECT_EQ(flat.samples.size(), positional.samples.size() * 2);
    // The test tone's channels are opposite, so their mix is silent.
    for (std::int16_t s : positional.samples)
        ASSERT_LE(std::abs(s), 1);
}

// Plays a tone through OpenAL Soft's wave driver, which writes what it
// mixes to a file; the file must hold more than silence.
TEST(OpenAlWaveDriver, APlayedSoundReachesTheOutputFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this test from the start again: it finds the
    // parent's folder in the environment.
    std::string folder;
    if (const char* given = std::getenv("VANTOR_SOUND_WAVE_FOLDER")) {
        folder = given;
    } else {
        char made[] = "/tmp/vantor-sound-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(made));
        folder = made;
        setenv("VANTOR_SOUND_WAVE_FOLDER", made, 1);
    }
    const std::string output = std::string(folder) + "/out.wav";
    const std::string config = std::string(folder) + "/alsoft.conf";
    {
        std::ofstream conf(config);
        conf << "[general]\ndrivers = wave\n[wave]\nfile = " << output << "\n";
    }
    auto playInChild = [&] {
            setenv("ALSOFT_CONF", config.c_str(), 1);
            unsetenv("ALSOFT_DRIVERS");
            unsetenv("VANTOR_SOUND_TRACE");
            System* system = nullptr;
            FMOD_System_Create(&system);
            if (system->init(100, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
                std::exit(2);
            const std::string bytes = soundtest::toneWave(0.3);
            FMOD_CREATESOUNDEXINFO info{FMOD_CREATESOUNDEXINFO_SIZE, static_cast<std::uint32_t>(bytes.size())};
            Sound* sound = nullptr;
            Channel* channel = nullptr;
            if (system->createSound(bytes.data(), FMOD_OPENMEMORY, &info, &sound) != FMOD_OK ||
                system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
                std::exit(3);
            // The wave driver mixes in real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            system->release();
            std::exit(0);
    };
    EXPECT_EXIT(playInChild(), ::testing::ExitedWithCode(0), "");
    std::ifstream in(output, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(written.size(), 44u) << output;
    int loudest = 0;
    for (std::size_t i = 44; i + 1 < written.size(); i += 2) {
        const int s = static_cast<std::int16_t>(static_cast<std::uint8_t>(written[i]) |
                                                (static_cast<std::uint8_t>(written[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(s));
    }
    EXPECT_GT(loudest, 1000) << "the output file is silent";
    std::remove(output.c_str());
    std::remove(config.c_str());
    rmdir(folder.c_str());
    unsetenv("VANTOR_SOUND_WAVE_FOLDER");
}

}  // namespace
