// A sound system for one test, over OpenAL Soft's null driver or over the
// trace back end, and a channel end callback that records what it hears.
#pragma once

#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"
#include "platform/sound/System.h"
#include "platform/sound/Trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace soundtest {

struct Ended {
    static std::vector<FMOD::Channel*>& channels() {
        static std::vector<FMOD::Channel*> c;
        return c;
    }
    static std::vector<void*>& data() {
        static std::vector<void*> d;
        return d;
    }
    static FMOD_RESULT record(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE, void*, void*) {
        channels().push_back(channel);
        void* d = nullptr;
        FMOD_Channel_GetUserData(channel, &d);
        data().push_back(d);
        return FMOD_OK;
    }
    static void clear() {
        channels().clear();
        data().clear();
    }
};

class SoundSystemTest : public ::testing::Test {
protected:
    // OpenAL's null driver, or the trace back end.
    void open(bool traced) {
        if (traced) {
            setenv("VANTOR_SOUND_TRACE", "1", 1);
            FMOD::Trace::reset();
        } else {
            unsetenv("VANTOR_SOUND_TRACE");
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Ended::clear();
        ASSERT_EQ(FMOD_OK, FMOD_System_Create(&system));
        ASSERT_EQ(FMOD_OK, system->init(100, FMOD_INIT_NORMAL, nullptr));
    }
    void TearDown() override {
        if (system)
            system->release();
        unsetenv("VANTOR_SOUND_TRACE");
    }

    FMOD::Sound* load(const std::string& bytes, FMOD_MODE mode = FMOD_OPENMEMORY) {
        FMOD_CREATESOUNDEXINFO info{FMOD_CREATESOUNDEXINFO_SIZE, static_cast<std::uint32_t>(bytes.size())};
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, system->createSound(bytes.data(), mode, &info, &sound));
        return sound;
    }

    FMOD::System* system = nullptr;
};

}  // namespace soundtest
