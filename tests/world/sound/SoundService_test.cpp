/*
 * Drives the sound service through its start, its settings, its heartbeat and its end, and
 * compares what it sends to the library with the recorded calls. Entering a data model creates the
 * system and the fourteen stock sounds; if the system is disabled or fails to start, the stock
 * sounds still exist and plays are merely counted. On a Heartbeat the service passes on the camera
 * position and updates the library. Leaving the data model releases the system, the caches and the
 * stock sounds. Faults and driver properties are set on Trace before open, since the start happens
 * inside it.
 */
#include "world/sound/SoundService.h"

#include "core/reflection/PropertyDescriptor.h"
#include "platform/sound/System.h"
#include "platform/sound/Trace.h"
#include "world/model/Workspace.h"
#include "world/sound/Sound.h"
#include "world/sound/SoundServiceStatsItem.h"
#include "world/sound/SoundTestSupport.h"
#include "world/sound/StockSound.h"
#include "world/TestServices.h"

#include <cmath>
#include <limits>

using namespace VNT;
using namespace VNT::test;
using FMOD::Trace;

namespace {

// Keeps the part of each recorded line before the bracket, so the order of calls can be compared
// without arguments or results. A line with no bracket is kept whole.
std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const std::string& line : Trace::calls())
        names.push_back(line.substr(0, line.find('(')));
    return names;
}

TEST_F(TracedSound, TheServiceStartsTheSystemInOrderAndLoadsTheStockSounds) {
    Soundscape::SoundService* sound = open();
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ("Soundscape", sound->getName());
    ASSERT_NE(nullptr, sound->getSystem());
    EXPECT_EQ(0x41406u, sound->getVersion());
    const std::vector<std::string> names = callNames();
    // Guards the iterator range below, which would run past the end if fewer than seven calls were
    // recorded.
    ASSERT_GE(names.size(), 7u);
    const std::vector<std::string> start(names.begin(), names.begin() + 7);
    EXPECT_EQ((std::vector<std::string>{"FMOD_System_Create", "System::getVersion", "System::getDriver",
                                        "System::getDriverCaps", "System::setSpeakerMode", "System::init",
                                        "System::set3DSettings"}),
              start);
    EXPECT_EQ((std::vector<std::string>{"System::init(100, 0) = 0"}), Trace::callsOf("System::init"));
    EXPECT_EQ((std::vector<std::string>{"System::set3DSettings(1, 10, 1) = 0"}),
              Trace::callsOf("System::set3DSettings"));
    EXPECT_EQ(0u, Trace::count("System::setReverbProperties")) << "no reverb by default";

    // Numbers start at 1 and this table at 0, so sound 1, Boing, is found at index 0 and sound 14,
    // Victory, at index 13.
    const char* const stockNames[] = {"Boing", "Bomb", "Break", "Click", "Clock",  "Slingshot", "Page",
                                      "Ping",  "Snap", "Splat", "Step",  "StepOn", "Swoosh",    "Victory"};
    ASSERT_EQ(14u, sound->numChildren());
    for (int id = 1; id <= 14; ++id) {
        StockSound* stock = sound->getStockSound(id);
        ASSERT_NE(nullptr, stock) << id;
        EXPECT_EQ(stockNames[id - 1], stock->getName());
        EXPECT_FALSE(stock->getArchivable());
        EXPECT_EQ(sound, stock->getParent());
    }
    // The stock address has a backslash before the file name, and the id keeps it as it is; it is
    // not turned into a forward slash.
    EXPECT_EQ("vntasset://Sounds\\bass.wav", sound->getStockSound(1)->getSoundId().toString());
    EXPECT_EQ(nullptr, sound->getStockSound(0));
    EXPECT_TRUE(messages.of(MessageType::Warning).empty());

    sound->getStatsItem()->update();
    // The version 0x41406 is shown as eight hexadecimal digits, padded with zeros.
    EXPECT_EQ("sound 00041406", sound->getStatsItem()->getValueString());
    EXPECT_EQ("Sound", sound->getStatsItem()->getName());
    EXPECT_EQ(4u, sound->getStatsItem()->numChildren());
}

TEST_F(TracedSound, StockSoundsPlayByNumber) {
    Soundscape::SoundService* sound = open();
    Trace::reset();
    // Just outside the range of 1 to 14 on both sides, and a negative number: each is ignored
    // without a call to the library.
    for (int id : {0, 15, -1})
        sound->playStockSound(id);
    EXPECT_EQ(0u, Trace::count("System::playSound"));
    sound->playStockSound(Boing);
    EXPECT_EQ(1u, Trace::count("System::playSound"));
    // The createSound call comes after the reset, so a stock sound is loaded on its first play and
    // not when the service starts.
    EXPECT_EQ((std::vector<std::string>{"System::createSound(0x820, 22094) = 0"}),
              Trace::callsOf("System::createSound"))
        << "read from the asset folder, flat, hardware mixing";
    EXPECT_EQ(1, sound->getStockSound(Boing)->getPlayCount());
    EXPECT_TRUE(sound->getStockSound(Boing)->isPlaying());
}

TEST_F(TracedSound, WithSoundDisabledThereIsNoSystemAndNoCall) {
    // Must be set before open, because the service decides at its start whether to create a
    // system.
    GameSettings::singleton()->soundEnabled = false;
    Soundscape::SoundService* sound = open();
    EXPECT_EQ(nullptr, sound->getSystem());
    // SetUp cleared the trace before open, so this covers the start as well: not even the version
    // is asked for.
    EXPECT_TRUE(Trace::calls().empty());
    EXPECT_EQ(14u, sound->numChildren());
    sound->playStockSound(Boing);
    EXPECT_TRUE(Trace::calls().empty());
    EXPECT_EQ(1, sound->getStockSound(Boing)->getPlayCount());
    EXPECT_TRUE(sound->getStockSound(Boing)->isUnavailable());
    sound->getStatsItem()->update();
    EXPECT_EQ("-disabled-", sound->getStatsItem()->getValueString());
    // Sound that is switched off in the settings is no fault, so no warning is printed, unlike a
    // failed start.
    EXPECT_TRUE(messages.of(MessageType::Warning).empty());
}

TEST_F(TracedSound, StartFailuresAndWarnings) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool system;
        std::vector<std::string> warnings;
        std::vector<std::string> inits;
    };
    const std::string off = "Sound is off: the sound system did not start";
    const std::string noDevice = "The sound system reported error 60: Error initializing the audio output device.";
    // Each row sets up the trace and lists the warnings and init calls that must follow, in order.
    // 0x41405 is one below the version in the start test and is refused before init. A missing
    // driver or emulated hardware only warns, and init still succeeds. The word canned marks a
    // call answered by failNext instead of the trace's usual result.
    const Case cases[] = {
        {"old library", [] { Trace::setVersion(0x41405); }, false, {off}, {}},
        {"no driver",
         [] { Trace::setDriver(-1); },
         true,
         {"No active sound driver detected"},
         {"System::init(100, 0) = 0"}},
        {"emulated",
         [] { Trace::setCaps(FMOD_CAPS_HARDWARE_EMULATED, FMOD_SPEAKERMODE_STEREO); },
         true,
         {"The acceleration slider in the Sound Control Panel set to 'off'"},
         {"System::init(100, 0) = 0"}},
        {"speaker mode",
         [] {
             Trace::setCaps(0, FMOD_SPEAKERMODE_5POINT1);
             // The first init fails with 56, so the service selects stereo and tries once more.
             // That is why setSpeakerMode is expected with 5 and then with 2.
             Trace::failNext("System::init", FMOD_ERR_OUTPUT_CREATEBUFFER);
         },
         true,
         {"The speaker mode selected isn't supported by this soundcard.  Using Stereo"},
         {"System::init(canned) = 56", "System::init(100, 0) = 0"}},
        // No output device: reported, and sound is off.
        {"no device",
         [] { Trace::failNext("System::init", FMOD_ERR_OUTPUT_INIT); },
         false,
         {noDevice, off},
         {"System::init(canned) = 60"}},
        {"stereo fails too",
         [] {
             // The two failures are used up in the order they were queued: the first init gets 56
             // and the stereo retry gets 60, after which sound is off.
             Trace::failNext("System::init", FMOD_ERR_OUTPUT_CREATEBUFFER);
             Trace::failNext("System::init", FMOD_ERR_OUTPUT_INIT);
         },
         false,
         {"The speaker mode selected isn't supported by this soundcard.  Using Stereo", noDevice, off},
         {"System::init(canned) = 56", "System::init(canned) = 60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters here. The previous data model goes first, so the calls it makes on
        // closing fall before the reset and do not spoil the count of one release. The reset must
        // come before arrange, or it would wipe out what the case has just set up.
        game.reset();
        Trace::reset();
        c.arrange();
        messages.all.clear();
        Soundscape::SoundService* sound = open();
        EXPECT_EQ(c.system, sound->getSystem() != nullptr);
        EXPECT_EQ(c.warnings, messages.of(MessageType::Warning));
        EXPECT_EQ(c.inits, Trace::callsOf("System::init"));
        // Compared as a std::string, because comparing two character pointers would compare
        // addresses and not text.
        if (c.name == std::string("emulated")) {
            EXPECT_EQ((std::vector<std::string>{"System::setDSPBufferSize(1024, 10) = 0"}),
                      Trace::callsOf("System::setDSPBufferSize"));
        }
        if (c.name == std::string("speaker mode")) {
            EXPECT_EQ((std::vector<std::string>{"System::setSpeakerMode(5) = 0", "System::setSpeakerMode(2) = 0"}),
                      Trace::callsOf("System::setSpeakerMode"));
        }
        if (!c.system) {
            EXPECT_EQ(1u, Trace::count("System::release")) << "a half-started system is released";
        }
        EXPECT_EQ(14u, sound->numChildren()) << "stock sounds exist all the same";
    }
}

TEST_F(TracedSound, ReverbAndThreeDSettings) {
    GameSettings::singleton()->soundEnabled = false;
    Soundscape::SoundService* off = open();
    off->setAmbientReverb(Soundscape::Room);
    EXPECT_EQ(Soundscape::Room, off->getAmbientReverb());
    EXPECT_TRUE(Trace::calls().empty()) << "stored while sound is off";

    GameSettings::singleton()->soundEnabled = true;
    // This destroys the first data model, so the pointer named off is not used from here on.
    Soundscape::SoundService* sound = open();
    Trace::reset();
    struct Case {
        Soundscape::ReverbType type;
        std::string sent;
    };
    // The first two rows stop after the first argument, since only the beginning of the recorded
    // line is compared; the last two give the whole line. NoReverb is still sent, with -1 as its
    // first argument.
    const Case cases[] = {
        {Soundscape::Room, "System::setReverbProperties(2, "},
        {Soundscape::PaddedCell, "System::setReverbProperties(1, "},
        {Soundscape::GenericReverb, "System::setReverbProperties(0, -1000, -100, 1.49, 63) = 0"},
        {Soundscape::NoReverb, "System::setReverbProperties(-1, -10000, -10000, 1, 831) = 0"},
    };
    for (const Case& c : cases) {
        Trace::reset();
        sound->setAmbientReverb(c.type);
        const auto sent = Trace::callsOf("System::setReverbProperties");
        ASSERT_EQ(1u, sent.size()) << c.sent;
        // A position of 0 means the recorded line starts with the expected text; finding it
        // further on would not do.
        EXPECT_EQ(0u, sent[0].find(c.sent)) << sent[0];
    }
    Trace::reset();
    // 1 is already the Doppler scale sent at the start, so setting it again sends nothing.
    sound->setDopplerScale(1.0f);
    EXPECT_TRUE(Trace::calls().empty());
    // The library takes the three factors together, so changing the distance factor from 10 to 3
    // sends the other two again unchanged.
    sound->setDistanceFactor(3.0f);
    EXPECT_EQ((std::vector<std::string>{"System::set3DSettings(1, 3, 1) = 0"}), Trace::calls());
}

TEST_F(TracedSound, TheListenerFollowsTheCamera) {
    Soundscape::SoundService* sound = open();
    auto camera = make<TestCamera>();
    camera->setParent(game->workspace());
    game->workspace()->setCurrentCamera(camera.get());
    struct Case {
        V3D::Vector3 position;
        std::string sent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions follow the same rules as other vectors: 9000 is held to 5000, and a NaN means that
    // no listener call is made. An unturned camera is sent with (0, 0, 1) as forward and (0, 1, 0)
    // as up, and its velocity stays zero.
    const Case cases[] = {
        {V3D::Vector3(1, 2, 3), "System::set3DListenerAttributes(0, (1, 2, 3), (0, 0, 0), (0, 0, 1), (0, 1, 0)) = 0"},
        {V3D::Vector3(9000, 0, -9000),
         "System::set3DListenerAttributes(0, (5000, 0, -5000), (0, 0, 0), (0, 0, 1), (0, 1, 0)) = 0"},
        {V3D::Vector3(nan, 0, 0), ""},
    };
    for (const Case& c : cases) {
        Trace::reset();
        camera->frame = V3D::CoordinateFrame(V3D::Matrix3::identity(), c.position);
        // Calls the handler directly, so exactly one Heartbeat is handled in each case.
        sound->onEvent(nullptr, Heartbeat{0, 0});
        const auto sent = Trace::callsOf("System::set3DListenerAttributes");
        EXPECT_EQ(c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent}, sent);
        // The update also happens in the NaN case, so a bad camera position does not hold up the
        // library.
        EXPECT_EQ(1u, Trace::count("System::update")) << "the library updates every Heartbeat";
    }
}

TEST_F(TracedSound, SweepsEvictAboutThreeInTenUnusedSoundsAndNeverOneInUse) {
    Soundscape::SoundService* sound = open();
    std::shared_ptr<Soundscape::Sound> held = sound->getSound(Soundscape::SoundId("vntasset://held.wav"), false);
    // Marks the sound as in use without playing it. Holding the shared pointer is not enough, as
    // the sweep goes by the use count.
    held->useCount = 1;
    // Even numbers ask for a positional sound and odd ones for a flat sound, so both caches fill
    // up and are swept.
    for (int i = 0; i < 200; ++i)
        sound->getSound(Soundscape::SoundId("vntasset://" + std::to_string(i) + ".wav"), i % 2 == 0);
    EXPECT_EQ(held, sound->getSound(Soundscape::SoundId("vntasset://held.wav"), false)) << "cached by address";
    EXPECT_NE(held, sound->getSound(Soundscape::SoundId("vntasset://held.wav"), true)) << "positional apart";
    const std::size_t before = sound->getSounds2D().size() + sound->getSounds3D().size();
    for (int round = 0; round < 5; ++round) {
        sound->sweepCaches();
        // Looks in the cache itself, because the test's own pointer would keep the sound alive
        // even after an eviction. It is an ASSERT because the subtraction below relies on the
        // entry being there.
        ASSERT_TRUE(sound->getSounds2D().count("vntasset://held.wav"));
    }
    // Takes off the one sound in use, so that what remains is the number of unused sounds.
    const std::size_t after = sound->getSounds2D().size() + sound->getSounds3D().size() - 1;
    // 0.7^5 of the unused ones stay: about 28 of 168 (the runtime's rand()
    // sequence makes it exact for a thread that never seeded it, but the
    // other tests draw from it too).
    EXPECT_GT(after, 10u);
    // The bounds are wide because eviction is random: far below 10 would mean too many dropped in
    // a sweep, far above 60 too few.
    EXPECT_LT(after, 60u);
    EXPECT_LT(after, before);
}

TEST_F(TracedSound, LeavingTheDataModelReleasesEverything) {
    Soundscape::SoundService* sound = open();
    sound->playStockSound(Ping);
    StockSound* ping = sound->getStockSound(Ping);
    // The service and its stock sound are held here because leaving the data model would otherwise
    // destroy them, and the checks below read both through plain pointers.
    std::shared_ptr<Instance> keep = shared_from(ping);
    std::shared_ptr<Instance> service = shared_from(sound);
    Trace::reset();
    // Leaving the tree does the clean-up, not the destructor: the service is still alive when its
    // system, children and caches are found gone.
    sound->setParent(nullptr);
    EXPECT_EQ(nullptr, sound->getSystem());
    EXPECT_EQ(0u, sound->numChildren());
    EXPECT_EQ(nullptr, sound->getStockSound(Ping));
    EXPECT_TRUE(sound->getSounds2D().empty());
    EXPECT_EQ(1u, Trace::count("System::release"));
    EXPECT_EQ(0u, Trace::voiceCount());
    // Ping was playing when the service left, so its channel pointer must be cleared along with
    // the system that owned the channel.
    EXPECT_EQ(nullptr, ping->getChannel());
}

}  // namespace
