/*
 * Follows a sound instance through its life: what a new one holds, how playing, pausing and
 * stopping move its play count and its library channel, and what becomes of both when it leaves
 * the data model. The fixture opens a data model over the trace back end, and the tests compare
 * the recorded library calls with the state the instance reports. The play count is -1 when
 * stopped, 0 when paused and above 0 once played, and it can stay above 0 after the channel is
 * gone. Ends of playbacks reach an instance only through finishPlayback, so a test that needs one
 * must call it.
 */
#include "world/sound/SoundChannel.h"

#include "core/content/ContentProvider.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "platform/sound/Channel.h"
#include "platform/sound/System.h"
#include "platform/sound/Trace.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/sound/Sound.h"
#include "world/sound/SoundServiceStatsItem.h"
#include "world/sound/SoundTestSupport.h"

using namespace VNT;
using namespace VNT::test;
using FMOD::Trace;
using Soundscape::SoundChannel;

namespace {

const char* const bass = "vntasset://Sounds/bass.wav";

class Sounds : public TracedSound {
protected:
    void SetUp() override {
        TracedSound::SetUp();
        open();
        // Opening the data model starts the sound system, which records calls of its own; dropping
        // them here lets the tests count from zero.
        Trace::reset();
    }

    // The returned pointer keeps the sound alive after it is taken from its parent, which the
    // tests of leaving the data model rely on. The id is set first, so the sound enters the tree
    // with its content already named.
    std::shared_ptr<SoundChannel> soundIn(Instance* parent, const char* id = bass) {
        auto sound = make<SoundChannel>();
        sound->setSoundId(Soundscape::SoundId(id));
        sound->setParent(parent);
        return sound;
    }
    // The library reports the ends of playbacks, as at a Heartbeat.
    void finishPlayback() {
        // Marking the playbacks as ended is only half of it: FMOD delivers its callbacks from
        // within System::update, so the instance learns of the end in the second step.
        Trace::finishPlayback();
        service()->getSystem()->update();
    }
};

// Records the names of changed properties in the order they are raised. It keeps a plain pointer
// and unregisters in its destructor, so it must be destroyed before the instance; declaring it
// after the sound does that.
struct Changes : Listener<Instance, PropertyChanged> {
    explicit Changes(Instance* i) : instance(i) {
        i->addListener(static_cast<Listener<Instance, PropertyChanged>*>(this));
    }
    ~Changes() { instance->removeListener(static_cast<Listener<Instance, PropertyChanged>*>(this)); }
    void onEvent(Instance*, const PropertyChanged& e) override { names.push_back(e.descriptor->name.toString()); }
    Instance* instance;
    std::vector<std::string> names;
};

TEST(Sound, ANewSoundAndItsMembers) {
    auto sound = make<SoundChannel>();
    EXPECT_EQ("Sound", sound->getName());
    EXPECT_FLOAT_EQ(0.5f, sound->getVolume());
    EXPECT_EQ(-1, sound->getPlayCount());
    EXPECT_FALSE(sound->getLooped());
    EXPECT_FALSE(sound->playOnRemove);
    EXPECT_TRUE(sound->isPaused());
    EXPECT_FALSE(sound->isPlaying());
    struct Member {
        const char* name;
        const char* category;
        int flags;
    };
    // In the flags, 1 stands for public and 4 for streaming, so 5 is both. PlayCount is streamed
    // but not public, while IsPlaying and IsPaused are public but not streamed.
    const Member members[] = {{"SoundId", "Data", 5},         {"Volume", "Data", 5},    {"PlayCount", "Data", 4},
                              {"Looped", "Behavior", 5},      {"IsPlaying", "Data", 1}, {"IsPaused", "Data", 1},
                              {"PlayOnRemove", "Behavior", 5}};
    const auto& properties = SoundChannel::classDescriptor().properties;
    for (const Member& m : members) {
        auto it = properties.findDescriptor(m.name);
        ASSERT_NE(properties.end(), it) << m.name;
        EXPECT_EQ(m.category, (*it)->category.toString()) << m.name;
        EXPECT_EQ(m.flags, ((*it)->isPublic() ? 1 : 0) | ((*it)->isStreaming() ? 4 : 0)) << m.name;
    }
}

TEST(Sound, VolumeIsClampedAndOnlyAChangeIsRaised) {
    auto sound = make<SoundChannel>();
    Changes changes(sound.get());
    struct Case {
        float set, stored;
    };
    // Starting from 0.5, the first case stores 1 and raises a change. The second stores 1 again
    // and raises nothing, so four calls give three changes.
    const Case cases[] = {{2.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const Case& c : cases) {
        sound->setVolume(c.set);
        EXPECT_FLOAT_EQ(c.stored, sound->getVolume()) << c.set;
    }
    EXPECT_EQ((std::vector<std::string>{"Volume", "Volume", "Volume"}), changes.names);
}

TEST_F(Sounds, PlayingAFlatSound) {
    auto sound = soundIn(game->workspace());
    sound->setVolume(0.75f);
    sound->play();
    EXPECT_EQ(1, sound->getPlayCount());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FALSE(sound->isPaused());
    EXPECT_FALSE(sound->isPositional());
    // The channel starts paused and is released only by the last call, so mode, loop count, volume
    // and callback are in place before anything is heard. The mode set on it, 0x821, is the 0x820
    // of the created sound with the lowest bit added.
    const std::vector<std::string> expected{
        "System::createSound(0x820, 22094) = 0", "System::playSound(-1, paused) = 0", "Channel::getMode() = 0",
        "Channel::setMode(0x821) = 0",           "Channel::setLoopCount(0) = 0",      "Channel::setVolume(0.75) = 0",
        "Channel::setUserData(instance) = 0",    "Channel::setCallback(0) = 0",       "Channel::setPaused(false) = 0"};
    EXPECT_EQ(expected, Trace::calls());
    ASSERT_NE(nullptr, sound->getHeldSound());
    EXPECT_EQ(1, sound->getHeldSound()->useCount);
}

TEST_F(Sounds, TheLibrarySoundIsMadeForTheKindOfPlayback) {
    struct Case {
        bool inPart;
        bool software;
        const char* created;
    };
    // A parent part adds 0x10 to the mode, and software mixing replaces 0x20 with 0x40, so both
    // together turn 0x820 into 0x850.
    const Case cases[] = {
        {false, false, "System::createSound(0x820, 22094) = 0"},
        {true, false, "System::createSound(0x830, 22094) = 0"},
        {false, true, "System::createSound(0x840, 22094) = 0"},
        {true, true, "System::createSound(0x850, 22094) = 0"},
    };
    for (const Case& c : cases) {
        // A new data model brings a new sound service, so a sound cached by the case before cannot
        // stand in for the expected createSound call.
        open();
        Trace::reset();
        GameSettings::singleton()->softwareSound = c.software;
        auto part = partAt(V3D::Vector3(0, 0, 0), game->workspace());
        auto sound = soundIn(c.inPart ? static_cast<Instance*>(part.get()) : game->workspace());
        sound->play();
        // Put back before the check, because neither SetUp nor TearDown of the fixture restores
        // this setting.
        GameSettings::singleton()->softwareSound = false;
        EXPECT_EQ((std::vector<std::string>{c.created}), Trace::callsOf("System::createSound"));
    }
}

TEST_F(Sounds, TheStatisticsCountCachedAndUnusedSounds) {
    auto a = soundIn(game->workspace());
    auto b = soundIn(game->workspace(), "vntasset://Sounds/snap.wav");
    a->play();
    b->play();
    b->stop();
    // This ends the playback of a, which lets go of its cached sound, so a must play again to
    // count as a user. The stopped b has kept its own.
    finishPlayback();
    a->play();
    auto* stats = service()->getStatsItem();
    stats->update();
    EXPECT_EQ(2u, stats->soundCount);
    EXPECT_EQ(0u, stats->unusedCount) << "a stopped sound still holds its cached sound";
    // Changing the id makes b let go of snap.wav, which stays in the cache with no user and
    // becomes the one unused sound.
    b->setSoundId(Soundscape::SoundId("vntasset://Sounds/swoosh.wav"));
    stats->update();
    EXPECT_EQ(1u, stats->unusedCount);
    EXPECT_GT(stats->currentMemory, 0u);
    EXPECT_GE(stats->peakMemory, stats->currentMemory);
}

TEST_F(Sounds, PlayAgainRestartsAndPauseKeepsTheChannel) {
    auto sound = soundIn(game->workspace());
    sound->play();
    FMOD::Channel* first = sound->getChannel();
    sound->play();
    EXPECT_EQ(2, sound->getPlayCount());
    EXPECT_NE(nullptr, sound->getChannel());
    EXPECT_EQ(2u, Trace::count("System::playSound"));
    EXPECT_EQ(1u, Trace::count("System::createSound")) << "the decoded sound is shared";
    bool playing = false;
    // Passes in two cases: the restart reused the channel, or it took another one and the first
    // handle still answers.
    EXPECT_EQ(FMOD_OK, first == sound->getChannel() ? FMOD_OK : first->isPlaying(&playing));

    sound->pause();
    // Pausing sets the count to 0 rather than keeping the 2, which is why the next play brings it
    // to 1.
    EXPECT_EQ(0, sound->getPlayCount());
    EXPECT_TRUE(sound->isPaused());
    EXPECT_NE(nullptr, sound->getChannel());
    sound->play();
    EXPECT_EQ(3u, Trace::count("System::playSound")) << "a paused flat sound starts again";
    EXPECT_EQ(1, sound->getPlayCount());
}

TEST_F(Sounds, ALoopedSoundThatPlaysIsResumed) {
    auto sound = soundIn(game->workspace());
    sound->setLooped(true);
    sound->play();
    sound->pause();
    sound->play();
    sound->play();
    EXPECT_EQ(1u, Trace::count("System::playSound"));
    // The count runs 1, 0 on the pause, 1 on the resume and 2 on the last play, all on the one
    // channel that playSound gave. A flat sound without looping would have started anew.
    EXPECT_EQ(2, sound->getPlayCount());
    EXPECT_FALSE(sound->isPaused());
    finishPlayback();
    EXPECT_TRUE(sound->isPlaying()) << "a looping channel does not end";
}

TEST_F(Sounds, PlayCountStartsPausesAndStops) {
    auto sound = soundIn(game->workspace());
    sound->play();
    Trace::reset();
    // Going from 1 to 3 restarts the sound once, not twice, and stores 3. The later 2 is below the
    // current count but still above 0, so it changes nothing; 0 pauses and -1 stops.
    sound->setPlayCount(3);
    EXPECT_EQ(3, sound->getPlayCount());
    EXPECT_EQ(1u, Trace::count("System::playSound"));
    sound->setPlayCount(2);
    EXPECT_EQ(3, sound->getPlayCount());
    EXPECT_EQ(1u, Trace::count("System::playSound"));
    sound->setPlayCount(0);
    EXPECT_EQ(0, sound->getPlayCount());
    EXPECT_TRUE(sound->isPaused());
    sound->setPlayCount(-1);
    EXPECT_EQ(-1, sound->getPlayCount());
    EXPECT_EQ(nullptr, sound->getChannel());
    EXPECT_NE(nullptr, sound->getHeldSound()) << "a stopped sound keeps its cached sound";
}

TEST_F(Sounds, TheEndOfAPlaybackReleasesTheChannelAndKeepsTheCount) {
    auto sound = soundIn(game->workspace());
    sound->play();
    // The plain pointer can still be read after the sound lets go, since the service's cache goes
    // on holding the entry.
    Soundscape::Sound* held = sound->getHeldSound();
    finishPlayback();
    EXPECT_EQ(nullptr, sound->getChannel());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(1, sound->getPlayCount());
    // Unlike a stop, which keeps the cached sound, a playback that ends by itself gives it up, and
    // its use count falls back to 0.
    EXPECT_EQ(nullptr, sound->getHeldSound());
    EXPECT_EQ(0, held->useCount);
}

TEST_F(Sounds, ANewSoundIdLetsAPlaybackFinishButStopsALoop) {
    for (bool looped : {false, true}) {
        Trace::reset();
        auto sound = soundIn(game->workspace());
        sound->setLooped(looped);
        sound->play();
        FMOD::Channel* old = sound->getChannel();
        sound->setSoundId(Soundscape::SoundId("vntasset://Sounds/snap.wav"));
        EXPECT_EQ(nullptr, sound->getChannel());
        EXPECT_EQ(nullptr, sound->getHeldSound());
        bool playing = false;
        // Either way the instance has dropped the channel. The old handle tells the cases apart:
        // it is still valid for the single playback and invalid for the loop, which would
        // otherwise go on with no instance to stop it.
        EXPECT_EQ(looped ? FMOD_ERR_INVALID_HANDLE : FMOD_OK, old->isPlaying(&playing)) << looped;
        // The detached playback has no instance to end it any more, so the test stops it itself.
        if (!looped)
            old->stop();
        sound->play();
        EXPECT_EQ("vntasset://Sounds/snap.wav", sound->getHeldSound()->soundId.toString());
        sound->setParent(nullptr);
    }
}

TEST_F(Sounds, ADestroyedSoundIsNeverCalledBack) {
    auto sound = soundIn(game->workspace());
    sound->play();
    FMOD::Channel* channel = sound->getChannel();
    ASSERT_NE(nullptr, channel);
    game->workspace()->removeAllChildren();
    // The workspace has already let go of the sound, so dropping this last pointer destroys it
    // while its playback may still be running.
    sound.reset();
    bool playing = false;
    // Whatever became of the channel, ending it reaches no instance (the
    // address sanitiser watches): a channel still there names no sound.
    const FMOD_RESULT state = channel->isPlaying(&playing);
    if (state == FMOD_OK) {
        // Preset to a value that is not null, so a null afterwards can only have been written by
        // getUserData.
        void* owner = channel;
        EXPECT_EQ(FMOD_OK, channel->getUserData(&owner));
        EXPECT_EQ(nullptr, owner) << "the channel still names the destroyed sound";
        channel->stop();
    } else {
        EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, state);
    }
    finishPlayback();
}

TEST_F(Sounds, ALoopedSoundLeavingItsDataModelStops) {
    auto looped = soundIn(game->workspace());
    looped->setLooped(true);
    looped->play();
    auto once = soundIn(game->workspace());
    once->play();
    EXPECT_EQ(2u, Trace::voiceCount());
    looped->setParent(nullptr);
    once->setParent(nullptr);
    // Leaving counts as a stop for the loop, hence -1. The single playback keeps its count of 1
    // and loses only its channel pointer, and its voice plays to the end.
    EXPECT_EQ(-1, looped->getPlayCount());
    EXPECT_EQ(1, once->getPlayCount());
    EXPECT_EQ(nullptr, once->getChannel());
    EXPECT_EQ(1u, Trace::voiceCount()) << "only the flat sound plays on";
}

TEST_F(Sounds, PlayOnRemoveFromTheWorkspaceOnly) {
    auto folder = make<ModelInstance>();
    folder->setParent(game->workspace());
    auto sound = soundIn(game->workspace());
    sound->playOnRemove = true;
    // Looping is on to show that the removal playback ignores it; nothing could stop such a loop
    // once the sound has left the tree.
    sound->setLooped(true);
    sound->setParent(folder.get());
    EXPECT_EQ(0u, Trace::count("System::playSound")) << "a move inside the workspace";
    sound->setParent(nullptr);
    EXPECT_EQ(1u, Trace::count("System::playSound"));
    // The playback is never tied to the instance, which may be destroyed right after it is
    // removed.
    EXPECT_EQ(nullptr, sound->getChannel());
    EXPECT_EQ(1u, Trace::voiceCount());
    finishPlayback();
    EXPECT_EQ(0u, Trace::voiceCount()) << "the playback on removal does not loop";
}

TEST_F(Sounds, ASoundInAPartFollowsIt) {
    auto part = partAt(V3D::Vector3(1, 2, 3), game->workspace());
    auto sound = soundIn(part.get());
    sound->play();
    EXPECT_TRUE(sound->isPositional());
    EXPECT_EQ((std::vector<std::string>{"System::createSound(0x830, 22094) = 0"}),
              Trace::callsOf("System::createSound"));
    EXPECT_EQ((std::vector<std::string>{"Channel::set3DAttributes(1, 2, 3) = 0"}),
              Trace::callsOf("Channel::set3DAttributes"));
    part->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::identity(), V3D::Vector3(4, 5, 6)));
    // Moving the part sends nothing by itself; the new position reaches the channel on the next
    // heartbeat.
    ServiceProvider::find<RunService>(game->get())->heartbeat(1.0f / 30.0f);
    EXPECT_EQ("Channel::set3DAttributes(4, 5, 6) = 0", Trace::callsOf("Channel::set3DAttributes").back());

    auto model = make<ModelInstance>();
    model->setParent(game->workspace());
    // Only a part makes the sound positional. Under a model, the next play is flat again, although
    // the last one was not.
    sound->setParent(model.get());
    sound->play();
    EXPECT_FALSE(sound->isPositional());
}

TEST_F(Sounds, MissingContentGivesNoChannelButCountsThePlay) {
    auto sound = soundIn(game->workspace(), "vntasset://Sounds/none.wav");
    sound->play();
    // The count records the request to play, not its success, so it still rises to 1 with nothing
    // to play.
    EXPECT_EQ(1, sound->getPlayCount());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(0u, Trace::count("System::playSound"));
}

TEST_F(Sounds, AFailureBeforeTheUnpauseGivesTheChannelBack) {
    auto sound = soundIn(game->workspace());
    // The volume is set after playSound has handed out a paused channel, so a failure here would
    // leave a silent voice behind if play did not give it back.
    Trace::failNext("Channel::setVolume", FMOD_ERR_INVALID_PARAM);
    sound->play();
    EXPECT_EQ(nullptr, sound->getChannel());
    EXPECT_EQ(0u, Trace::voiceCount());
    EXPECT_EQ(1, sound->getPlayCount());
    const std::string text = "The sound system reported error 37: An invalid parameter was passed to this function.";
    // The text is printed once as a warning and once as an error, and no exception leaves play.
    EXPECT_EQ((std::vector<std::string>{text}), messages.of(MessageType::Warning));
    EXPECT_EQ((std::vector<std::string>{text}), messages.of(MessageType::Error));
}

TEST_F(Sounds, APlayCountFromAFileStartsTheSoundInTheDataModel) {
    auto sound = make<SoundChannel>();
    sound->setSoundId(Soundscape::SoundId(bass));
    // Outside a data model there is no service to play through, so the count is only stored;
    // setting the parent then starts the sound.
    sound->setPlayCount(1);
    EXPECT_EQ(1, sound->getPlayCount());
    EXPECT_EQ(0u, Trace::count("System::playSound"));
    sound->setParent(game->workspace());
    EXPECT_EQ(1u, Trace::count("System::playSound"));
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(Sounds, WithoutASystemPlaysOnlyCount) {
    GameSettings::singleton()->soundEnabled = false;
    // SetUp has already opened a data model with sound enabled, so a second one is needed for the
    // setting to take effect.
    open();
    Trace::reset();
    auto sound = soundIn(game->workspace());
    sound->play();
    sound->play();
    EXPECT_EQ(2, sound->getPlayCount());
    EXPECT_TRUE(sound->isUnavailable());
    EXPECT_TRUE(Trace::calls().empty());
}

}  // namespace
