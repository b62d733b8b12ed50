// The sound system over OpenAL Soft, headless: the null driver for the
// channel and sound behaviour, the wave driver (in a child process, since
// OpenAL reads its configuration once per process) for audible output.
#include "platform/sound/Channel.h"
#include "platform/sound/ErrorString.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Sound.h"
#include "platform/sound/System.h"
#include "platform/sound/SoundSystemTest.h"
#include "platform/sound/WaveData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

using soundtest::Ended;

// SetUp opens the sound system before each test body, so the tests start with a system that is
// already initialised and only make sounds and channels on it.
class OpenAl : public soundtest::SoundSystemTest {
protected:
    void SetUp() override { open(false); }
};

TEST_F(OpenAl, TheNullDriverOpensAndReportsAVersionAndADriver) {
    unsigned int version = 0;
    EXPECT_EQ(FMOD_OK, system->getVersion(&version));
    EXPECT_GE(version, 0x41406u);
    // Starts at -1 so that the 0 expected below must have been written by getDriver and cannot be
    // a leftover.
    int driver = -1;
    EXPECT_EQ(FMOD_OK, system->getDriver(&driver));
    EXPECT_EQ(0, driver);
    // The fixture has already initialised this system, so a second init is refused and does not
    // start it over.
    EXPECT_EQ(FMOD_ERR_INITIALIZED, system->init(100, FMOD_INIT_NORMAL, nullptr));
}

TEST_F(OpenAl, AChannelPlaysPausesAndEndsThroughItsCallback) {
    // Five seconds is far longer than the test takes, so the one end counted below comes from
    // stop() and not from the tone running out.
    Sound* sound = load(soundtest::toneWave(5.0));
    ASSERT_NE(nullptr, sound);
    Channel* channel = nullptr;
    // Started paused, so the user data and the callback are in place before any of the tone plays.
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
    // The sound was not loaded with FMOD_3D, so its channel has no position to set and the call is
    // refused even though both vectors are valid.
    EXPECT_EQ(FMOD_ERR_NEEDS3D, channel->set3DAttributes(&zero, &zero));

    // No update() runs between this call and the count below, so stop() itself has to call the
    // callback before it returns.
    EXPECT_EQ(FMOD_OK, channel->stop());
    ASSERT_EQ(1u, Ended::channels().size());
    EXPECT_EQ(channel, Ended::channels()[0]);
    EXPECT_EQ(&owner, Ended::data()[0]) << "the callback still reads the user data";
    // The pointer is kept after the end on purpose: an ended channel's handle has to answer every
    // call with an error, including a second stop().
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&flag));
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->setPaused(false));
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->stop());
}

TEST_F(OpenAl, AShortSoundEndsInsideUpdate) {
    Sound* sound = load(soundtest::toneWave(0.05));
    Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    ASSERT_EQ(FMOD_OK, channel->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record));
    // Leaves as soon as the callback has recorded the end. The 6000 rounds of 10 ms bound the wait
    // at about a minute, so a callback that never comes fails the count below and does not hang
    // the test.
    for (int i = 0; i < 6000 && Ended::channels().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system->update();
    }
    EXPECT_EQ(1u, Ended::channels().size());
}

TEST_F(OpenAl, ReleasingTheSystemEndsItsChannels) {
    // Two channels together with FMOD_3D also takes the path that mixes a positional sound down to
    // one channel, which the Pcm test below checks on its own.
    Sound* sound = load(soundtest::toneWave(5.0, 2), FMOD_OPENMEMORY | FMOD_3D);
    Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    ASSERT_EQ(FMOD_OK, channel->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record));
    FMOD_VECTOR position{9, 0, 0}, velocity{0, 0, 0};
    EXPECT_EQ(FMOD_OK, channel->set3DAttributes(&position, &velocity));
    system->release();
    // The object is gone after release(), so the fixture's pointer is cleared to keep anything
    // that runs later from using it.
    system = nullptr;
    EXPECT_EQ(1u, Ended::channels().size());
    bool playing = true;
    // The channel handle outlives its system here and must still resolve to an error.
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing));
}

TEST_F(OpenAl, ReleasingASoundStopsItsChannels) {
    Sound* sound = load(soundtest::toneWave(5.0));
    Channel* a = nullptr;
    Channel* b = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &a));
    // One channel plays and the other is paused, because releasing the sound has to end both
    // kinds.
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &b));
    a->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record);
    b->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record);
    EXPECT_EQ(FMOD_OK, sound->release());
    EXPECT_EQ(2u, Ended::channels().size());
}

TEST_F(OpenAl, TheChannelCountIsALimit) {
    // A second system beside the fixture's, since the channel limit is fixed at init and the
    // fixture has already made that call.
    System* small = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD_System_Create(&small));
    ASSERT_EQ(FMOD_OK, small->init(2, FMOD_INIT_NORMAL, nullptr));
    const std::string bytes = soundtest::toneWave(1.0);
    FMOD_CREATESOUNDEXINFO info{FMOD_CREATESOUNDEXINFO_SIZE, static_cast<std::uint32_t>(bytes.size())};
    Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, small->createSound(bytes.data(), FMOD_OPENMEMORY, &info, &sound));
    Channel* c = nullptr;
    // Paused channels hold their place too: these two fill the limit of 2, so the third play finds
    // none free.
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
        // Goes into the first field of the info record, where the caller states the size of the
        // structure it was built with.
        int recordSize;
        FMOD_RESULT expected;
    };
    // Each refused row but the garbage one spoils one thing about the same good wave, and the last
    // row shows that wave accepted. toneWave writes a 44-byte header: 12 bytes of RIFF and WAVE,
    // 24 of format chunk, 8 of data chunk header. So 30 bytes end inside the format fields, and 44
    // bytes leave a data chunk that promises samples but has none.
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
    // A number that is no known result gets the fallback text; the next line makes sure a real
    // result does not fall through to it.
    EXPECT_STREQ("Unknown error.", FMOD_ErrorString(12345));
    EXPECT_STRNE("Unknown error.", FMOD_ErrorString(FMOD_ERR_INVALID_HANDLE));
}

TEST(Pcm, PositionalSoundsAreMixedToOneChannel) {
    const std::string stereo = soundtest::toneWave(0.1, 2);
    Pcm flat, positional;
    // The same bytes are decoded twice and only the flag differs, so any difference between the
    // two results comes from asking for a positional sound.
    ASSERT_EQ(FMOD_OK, decodePcm(stereo.data(), stereo.size(), false, flat));
    ASSERT_EQ(FMOD_OK, decodePcm(stereo.data(), stereo.size(), true, positional));
    EXPECT_EQ(2, flat.channels);
    EXPECT_EQ(1, positional.channels);
    // samples counts single values, not frames: 0.1 s at 22050 Hz is 2205 frames, so 4410 values
    // in stereo and 2205 once mixed.
    EXPECT_EQ(flat.samples.size(), positional.samples.size() * 2);
    // The test tone's channels are opposite, so their mix is silent.
    for (std::int16_t s : positional.samples)
        ASSERT_LE(std::abs(s), 1);
}

// OpenAL Soft's wave driver writes what it mixes to a file, in real time.
// It is opened in a child process (OpenAL reads its configuration once per
// process); the child runs the test from the start again and finds the
// parent's folder in the environment.
class WaveRecording {
public:
    WaveRecording() {
        // The threadsafe style starts the test program afresh for the child. A plain fork would
        // inherit an OpenAL that earlier tests in this process may already have configured.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The variable is unset in the parent, which makes the folder and sets it; the child
        // inherits it and so works out the same output and config paths.
        if (const char* given = std::getenv("VANTOR_SOUND_WAVE_FOLDER")) {
            folder = given;
        } else {
            // mkdtemp replaces the X's in place, so this has to be a writable array and not a
            // pointer to a literal.
            char made[] = "/tmp/vantor-sound-XXXXXX";
            if (mkdtemp(made))
                folder = made;
            setenv("VANTOR_SOUND_WAVE_FOLDER", folder.c_str(), 1);
        }
        output = folder + "/out.wav";
        config = folder + "/alsoft.conf";
        std::ofstream conf(config);
        conf << "[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = " << output << "\n";
    }
    // The files go first because rmdir only removes an empty folder, and the variable is cleared
    // so that the next recording makes a folder of its own. The child never gets here: it leaves
    // through std::exit, which does not destroy local objects, so the recording survives for the
    // parent to read.
    ~WaveRecording() {
        std::remove(output.c_str());
        std::remove(config.c_str());
        rmdir(folder.c_str());
        unsetenv("VANTOR_SOUND_WAVE_FOLDER");
    }

    // Runs in the child, where a gtest assertion would not reach the parent; a failure exits with
    // 3, as open() does with 2, and either one fails the expected exit code of 0.
    static Channel* play(System* system, double seconds, bool paused = false) {
        const std::string bytes = soundtest::toneWave(seconds);
        FMOD_CREATESOUNDEXINFO info{FMOD_CREATESOUNDEXINFO_SIZE, static_cast<std::uint32_t>(bytes.size())};
        Sound* sound = nullptr;
        Channel* channel = nullptr;
        if (system->createSound(bytes.data(), FMOD_OPENMEMORY, &info, &sound) != FMOD_OK ||
            system->playSound(FMOD_CHANNEL_FREE, sound, paused, &channel) != FMOD_OK)
            std::exit(3);
        return channel;
    }
    static void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    // Updates until the channel has played out; only a hang reaches the
    // bound of a minute.
    static void playOut(System* system, Channel* channel) {
        // The loop ends when the channel reports it has stopped, or when isPlaying returns an
        // error because the ended channel's handle is no longer valid. Both count as played out.
        bool playing = true;
        for (int i = 0; i < 6000 && channel->isPlaying(&playing) == FMOD_OK && playing; ++i) {
            wait(0.01);
            system->update();
        }
    }

    // Runs the playing in a child process and answers the recording's loud
    // stretches.
    template <class Playing>
    std::vector<double> record(const Playing& playing) {
        // The system is released by hand because std::exit would not do it for a plain pointer.
        auto child = [&] {
            System* system = open();
            playing(system);
            system->release();
            std::exit(0);
        };
        // Waits for the child to exit, so the file is no longer being written when it is read
        // below. The empty pattern accepts any error output.
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
        return loudStretches();
    }

private:
    // In the child: a started sound system on the wave driver.
    System* open() {
        // The environment is set before the system is created, since OpenAL reads it only once.
        // ALSOFT_DRIVERS has to go because it would take precedence over the drivers line in the
        // config file.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("VANTOR_SOUND_TRACE");
        System* system = nullptr;
        FMOD_System_Create(&system);
        if (system->init(100, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
            std::exit(2);
        return system;
    }

    // The stretches of the recording that are not silent, in seconds (none
    // when it is not a file of 16-bit samples); gaps shorter than 2 ms (a
    // tone's zero crossings) do not part them.
    std::vector<double> loudStretches() {
        // A missing file reads as an empty string; the chunk loop is then never entered and the
        // answer is no stretches.
        std::ifstream in(output, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each byte passes through uint8_t because a plain char may be signed and would smear its
        // sign over the upper bits. Low byte first: 0x22 0x56 gives 0x5622, which is 22050.
        const auto u16 = [&file](std::size_t at) {
            return unsigned(std::uint8_t(file[at])) | (unsigned(std::uint8_t(file[at + 1])) << 8);
        };
        const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
        // The first chunk starts after the 12 bytes of RIFF, size and WAVE.
        std::size_t at = 12, data = 0, dataSize = 0;
        unsigned channels = 0, rate = 0;
        while (at + 8 <= file.size()) {
            const std::string id = file.substr(at, 4);
            const std::size_t size = u32(at + 4);
            // The format fields follow the 8-byte chunk header: channels at 10, rate at 12, bits
            // per sample at 22, so 24 bytes must be there before they are read.
            if (id == "fmt " && at + 24 <= file.size()) {
                // Only 16-bit samples are read, as the configuration asks.
                channels = u16(at + 22) == 16 ? u16(at + 10) : 0;
                rate = u32(at + 12);
            } else if (id == "data") {
                data = at + 8;
                // The size in the header may exceed what the file holds, so it is cut to the bytes
                // present. The loop condition guarantees that data is not past the end, so the
                // subtraction cannot wrap.
                dataSize = std::min(size, file.size() - data);
                break;
            }
            at += 8 + size;
        }
        std::vector<double> stretches;
        if (!channels || !rate || !data)
            return stretches;
        // Two bytes per sample and channel; an incomplete frame at the end is dropped by the
        // division.
        const std::size_t frames = dataSize / (2 * channels);
        // In frames, so 88 at 44100 Hz. A 440 Hz tone crosses zero about every 1.1 ms, which keeps
        // its quiet moments well inside this.
        const std::size_t bridge = rate / 500;
        std::size_t first = 0, last = 0;
        bool inside = false;
        for (std::size_t f = 0; f < frames; ++f) {
            // A frame is loud if any channel is. The cast to int16_t restores the sign before abs:
            // the bytes of -100 read as 65436 and would otherwise pass for loud.
            bool loud = false;
            for (unsigned c = 0; c < channels; ++c)
                loud = loud || std::abs(int(std::int16_t(u16(data + (f * channels + c) * 2)))) > 1000;
            if (!loud)
                continue;
            // A stretch is closed only when the next loud frame turns up too late, and it ends at
            // the last loud frame, so the silence is not counted. Both ends are included: frames
            // 100 to 199 make 100.
            if (inside && f - last > bridge) {
                stretches.push_back(double(last + 1 - first) / rate);
                inside = false;
            }
            if (!inside)
                first = f;
            inside = true;
            last = f;
        }
        // The final stretch has no later loud frame to close it.
        if (inside)
            stretches.push_back(double(last + 1 - first) / rate);
        return stretches;
    }

    std::string folder, output, config;
};

TEST(OpenAlWaveDriver, APlayedSoundReachesTheOutputFile) {
    WaveRecording recording;
    const std::vector<double> stretches =
        recording.record([](System* system) { WaveRecording::playOut(system, WaveRecording::play(system, 0.3)); });
    ASSERT_EQ(1u, stretches.size()) << "the output file is silent, or the tone broken";
    // The tolerance leaves room for quiet samples at the edges and for the mixer's block size and
    // resampling.
    EXPECT_NEAR(0.3, stretches[0], 0.02);
}

// A tone of 0.1 s played with loop count 2 sounds three times, gapless.
TEST(OpenAlWaveDriver, ACountedLoopSoundsItsPlaysWithoutAGap) {
    WaveRecording recording;
    const std::vector<double> stretches = recording.record([](System* system) {
        // Paused at first, so the loop mode and count apply from the first sample.
        Channel* channel = WaveRecording::play(system, 0.1, true);
        channel->setMode(FMOD_LOOP_NORMAL);
        channel->setLoopCount(2);
        channel->setPaused(false);
        WaveRecording::playOut(system, channel);
    });
    // One stretch is the proof of gapless play, since a pause of over 2 ms between plays would
    // part it. 0.1 s of 440 Hz is 44 whole cycles, so the end of one play meets the start of the
    // next at a zero crossing.
    ASSERT_EQ(1u, stretches.size());
    EXPECT_NEAR(0.3, stretches[0], 0.02);
}

// Dropping the count while paused in the first of two 1 s plays keeps the
// position: the tone sounds for 1 s in all, in two stretches.
TEST(OpenAlWaveDriver, DroppingTheCountKeepsThePositionOfThePlayInProgress) {
    WaveRecording recording;
    const std::vector<double> stretches = recording.record([](System* system) {
        Channel* channel = WaveRecording::play(system, 1.0, true);
        channel->setMode(FMOD_LOOP_NORMAL);
        channel->setLoopCount(1);
        channel->setPaused(false);
        WaveRecording::wait(0.2);
        channel->setPaused(true);
        channel->setLoopCount(0);
        // Far longer than the 2 ms bridge, so the pause shows in the recording as a break between
        // two stretches.
        WaveRecording::wait(0.3);
        channel->setPaused(false);
        WaveRecording::playOut(system, channel);
    });
    ASSERT_EQ(2u, stretches.size());
    // Only the sum is checked, as the moment of the pause depends on the scheduler. About 0.2 s
    // sounds before it and 0.8 s after; starting over would give 1.2 s, and keeping the second
    // play 2 s.
    EXPECT_NEAR(1.0, stretches[0] + stretches[1], 0.03) << stretches[0] << " " << stretches[1];
}

}  // namespace
