// Counted loops: a channel in loop-normal mode with a loop count n plays
// n more times after the play in progress, then ends through its end
// callback as a channel that does not loop ends. The trace back end counts
// plays exactly; OpenAL's null driver plays in real time, so its tests
// check the least time the plays take and that the channel ends.
#include "platform/sound/SoundSystemTest.h"
#include "platform/sound/WaveData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace FMOD;
using soundtest::Ended;

class LoopCount : public soundtest::SoundSystemTest {
protected:
    Channel* start(Sound* sound) {
        Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
        EXPECT_EQ(FMOD_OK, channel->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &Ended::record));
        return channel;
    }
    // A channel in loop-normal mode with the count, still paused.
    Channel* startCounted(double seconds, int count) {
        Channel* channel = start(load(soundtest::toneWave(seconds)));
        EXPECT_EQ(FMOD_OK, channel->setMode(FMOD_LOOP_NORMAL));
        EXPECT_EQ(FMOD_OK, channel->setLoopCount(count));
        return channel;
    }
    bool ended(Channel* channel) const {
        for (Channel* c : Ended::channels())
            if (c == channel)
                return true;
        return false;
    }
    // Lets the system update every 5 ms until the channel ended; only a
    // hang reaches the bound of a minute.
    void updateUntilEnded(Channel* channel) {
        for (int i = 0; i < 12000 && !ended(channel); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            system->update();
        }
    }
};

// A change of the loop mode or count, made after so many plays ended.
struct Change {
    int afterPlays;
    enum { Count, Mode } what;
    int value;
};

TEST_F(LoopCount, TheTraceBackEndPlaysTheCountedNumberOfTimes) {
    open(true);
    Sound* sound = load(soundtest::toneWave(0.1));
    ASSERT_NE(nullptr, sound);
    const int never = -1;
    struct Case {
        const char* name;
        std::vector<Change> changes;
        int plays;  // until the end callback; never: still playing after 8
    };
    const Case cases[] = {
        {"a new channel of a sound that does not loop", {}, 1},
        {"loop count 2", {{0, Change::Mode, FMOD_LOOP_NORMAL}, {0, Change::Count, 2}}, 3},
        {"loop count 0", {{0, Change::Mode, FMOD_LOOP_NORMAL}, {0, Change::Count, 0}}, 1},
        {"for ever", {{0, Change::Mode, FMOD_LOOP_NORMAL}, {0, Change::Count, -1}}, never},
        {"a new channel in loop-normal mode loops for ever", {{0, Change::Mode, FMOD_LOOP_NORMAL}}, never},
        {"the count waits for loop-normal mode", {{0, Change::Count, 3}, {1, Change::Mode, FMOD_LOOP_NORMAL}}, 1},
        {"looping turned on again counts from the play in progress",
         {{0, Change::Mode, FMOD_LOOP_NORMAL},
          {0, Change::Count, 3},
          {1, Change::Mode, FMOD_LOOP_OFF},
          {1, Change::Mode, FMOD_LOOP_NORMAL}},
         5},
        {"a count given while playing counts from the play in progress",
         {{0, Change::Mode, FMOD_LOOP_NORMAL}, {0, Change::Count, 5}, {2, Change::Count, 1}},
         4},
        {"the same loop mode again keeps the countdown",
         {{0, Change::Mode, FMOD_LOOP_NORMAL}, {0, Change::Count, 2}, {1, Change::Mode, FMOD_LOOP_NORMAL}},
         3},
        {"loop-off mode ends the channel after the play in progress",
         {{0, Change::Mode, FMOD_LOOP_NORMAL}, {0, Change::Count, 5}, {1, Change::Mode, FMOD_LOOP_OFF}},
         2},
        {"a count after looping for ever", {{0, Change::Mode, FMOD_LOOP_NORMAL}, {3, Change::Count, 1}}, 5},
    };
    for (const Case& c : cases) {
        Ended::clear();
        Channel* channel = start(sound);
        const auto apply = [&](int plays) {
            for (const Change& change : c.changes)
                if (change.afterPlays == plays) {
                    if (change.what == Change::Mode)
                        EXPECT_EQ(FMOD_OK, channel->setMode(change.value)) << c.name;
                    else
                        EXPECT_EQ(FMOD_OK, channel->setLoopCount(change.value)) << c.name;
                }
        };
        apply(0);
        ASSERT_EQ(FMOD_OK, channel->setPaused(false));
        int plays = never;
        for (int played = 1; played <= 8; ++played) {
            Trace::finishPlayback();
            system->update();
            if (ended(channel)) {
                plays = played;
                break;
            }
            apply(played);
        }
        EXPECT_EQ(c.plays, plays) << c.name;
        if (plays == never)
            channel->stop();
    }
}

TEST_F(LoopCount, CountsBelowForEverAreRefused) {
    open(true);
    Channel* channel = start(load(soundtest::toneWave(0.1)));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->setLoopCount(-2));
    EXPECT_EQ(FMOD_OK, channel->setLoopCount(1000000));
}

TEST_F(LoopCount, TheTraceBackEndPausesBetweenPlays) {
    open(true);
    Channel* channel = start(load(soundtest::toneWave(0.1)));
    channel->setMode(FMOD_LOOP_NORMAL);
    channel->setLoopCount(1);
    channel->setPaused(false);
    Trace::finishPlayback();
    channel->setPaused(true);
    // A paused channel's play does not end.
    Trace::finishPlayback();
    Trace::finishPlayback();
    system->update();
    EXPECT_FALSE(ended(channel));
    channel->setPaused(false);
    Trace::finishPlayback();
    system->update();
    EXPECT_TRUE(ended(channel));
}

// Real playback: each channel must take at least its plays' time and end.
TEST_F(LoopCount, OpenAlPlaysTheCountedNumberOfTimes) {
    open(false);
    struct Case {
        double seconds;
        int count;
        Channel* channel;
        double endedAfter;
    };
    // 0.08 s played 16 times outlasts the data queued at the start (about
    // a second): the queue is topped up while it plays.
    Case cases[] = {{0.1, 0, nullptr, 0}, {0.1, 2, nullptr, 0}, {0.08, 15, nullptr, 0}};
    for (Case& c : cases)
        c.channel = startCounted(c.seconds, c.count);
    const auto begin = std::chrono::steady_clock::now();
    for (Case& c : cases)
        c.channel->setPaused(false);
    for (int i = 0; i < 12000 && Ended::channels().size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        system->update();
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        for (Case& c : cases)
            if (c.endedAfter == 0 && ended(c.channel))
                c.endedAfter = now;
    }
    for (const Case& c : cases) {
        ASSERT_GT(c.endedAfter, 0) << "count " << c.count << " never ended";
        // Half a play of slack: the driver mixes up to one period (about
        // 20 ms) ahead of this clock, while a play too few ends a whole play
        // early.
        EXPECT_GE(c.endedAfter, (c.count + 1) * c.seconds - c.seconds / 2) << "count " << c.count;
    }
}

TEST_F(LoopCount, OpenAlGoesOnAfterRunningDryBetweenUpdates) {
    open(false);
    // 120 repeats of 0.01 s: about a second is queued at the start, so with
    // no update for 1.5 s the source runs dry with plays still owed.
    Channel* channel = startCounted(0.01, 120);
    const auto begin = std::chrono::steady_clock::now();
    channel->setPaused(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    system->update();
    EXPECT_FALSE(ended(channel)) << "the owed plays start at the next update";
    bool playing = false;
    EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
    EXPECT_TRUE(playing);
    updateUntilEnded(channel);
    EXPECT_TRUE(ended(channel));
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 1.5 + 0.1);
}

TEST_F(LoopCount, OpenAlEndsAfterThePlayInProgressWhenTheCountDrops) {
    open(false);
    struct Case {
        const char* name;
        bool pausedMeanwhile;
    };
    for (const Case& c : {Case{"playing", false}, Case{"paused", true}}) {
        Ended::clear();
        // Most of five plays of 0.5 s are queued at once; after the drop
        // only the one in progress is left. A second channel keeps its
        // five plays: on the same audio clock, it still plays when the
        // first ends.
        Channel* channel = startCounted(0.5, 4);
        Channel* kept = startCounted(0.5, 4);
        kept->setPaused(false);
        channel->setPaused(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (c.pausedMeanwhile) {
            channel->setPaused(true);
            kept->setPaused(true);
        }
        EXPECT_EQ(FMOD_OK, channel->setLoopCount(0)) << c.name;
        if (c.pausedMeanwhile) {
            // A channel that plays meanwhile marks the audio clock: once it
            // has played 0.6 s, the dropped channel, had it gone on, would
            // have ended its play in progress.
            Channel* clock = startCounted(0.6, 0);
            clock->setPaused(false);
            updateUntilEnded(clock);
            ASSERT_TRUE(ended(clock)) << c.name;
            EXPECT_FALSE(ended(channel)) << c.name << ": a paused channel does not end";
            kept->setPaused(false);
            channel->setPaused(false);
        }
        updateUntilEnded(channel);
        ASSERT_TRUE(ended(channel)) << c.name;
        // A loaded machine may let the drop come during the second play,
        // which still ends 1.5 s of audio before the kept channel's five
        // plays (both were paused alike); without updates the kept channel
        // runs dry and cannot end first.
        EXPECT_FALSE(ended(kept)) << c.name << ": the dropped count ended after all its plays";
        kept->stop();
    }
}

}  // namespace
