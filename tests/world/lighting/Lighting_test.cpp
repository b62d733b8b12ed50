/*
 * Drives a Lighting through its setters, its texts and its reflected functions, and checks the
 * stored state and what it announces. Game supplies a data model with a Lighting and a RunService,
 * and Recorder writes property changes, lighting signals and frame requests into one list, so
 * their order can be compared. A Recorder made after the set-up sees only the change under test.
 * Sky directions are checked against a LightingParameters given the same time in seconds.
 */
#include "world/lighting/Lighting.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/reflection/Value.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "world/interfaces/IRunView.h"
#include "world/lighting/Sky.h"
#include "world/model/RunService.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Records, in order, the property changes, "LightingChanged" and the frame
// requests of one Lighting.
class Recorder : public Listener<Instance, PropertyChanged>, public IRunView {
public:
    // Both pointers are borrowed, so the Lighting and the RunService must outlive the recorder;
    // the tests declare it after them. A null run means no view is registered and no frames are
    // recorded.
    Recorder(Lighting* lighting, RunService* run) : lighting(lighting), run(run) {
        lighting->addListener(static_cast<Listener<Instance, PropertyChanged>*>(this));
        // A sky change can arrive with no property change of the Lighting before it, so the last
        // frame is marked as drawn here; otherwise the next request could be merged with one still
        // pending. With false, the property change before it has already done so.
        connection = Lighting::lightingChangedSignal().connect(lighting, [this](bool sky) {
            if (sky)
                rendered();
            events.push_back(std::string("LightingChanged(") + (sky ? "true" : "false") + ")");
        });
        if (run)
            run->addView(this);
    }
    ~Recorder() {
        // The lambda holds this, so the connection must end before the recorder does.
        connection.disconnect();
        lighting->removeListener(static_cast<Listener<Instance, PropertyChanged>*>(this));
        if (run)
            run->removeView(this);
    }
    // Each announcement starts after the view drew the frame asked before.
    void onEvent(Instance*, const PropertyChanged& e) override {
        rendered();
        events.push_back("Changed " + e.descriptor->name.toString());
    }
    void invalidate() override { events.push_back("frame"); }
    void rendered() {
        if (run)
            run->viewRendered(this);
    }
    void setFrameTimeError(double) override {}

    Lighting* lighting;
    RunService* run;
    Reflection::Connection connection;
    std::vector<std::string> events;
};

// The model comes first because the other two members are created in it, in declaration order; the
// pointers to them are plain and hold no ownership.
struct Game {
    OpenDataModel model;
    Lighting* lighting = ServiceProvider::create<Lighting>(model.get());
    RunService* run = ServiceProvider::create<RunService>(model.get());
};

TEST(Lighting, ANewLightingHoldsItsDefaults) {
    auto lighting = make<Lighting>();
    EXPECT_EQ("Lighting", lighting->getName());
    EXPECT_EQ("14:00:00", lighting->getTimeOfDayText());
    EXPECT_DOUBLE_EQ(840.0, lighting->getMinutesAfterMidnight());
    EXPECT_FLOAT_EQ(41.7333f, lighting->getGeographicLatitude());
    EXPECT_FLOAT_EQ(1.0f, lighting->getBrightness());
    struct Colour {
        const char* name;
        V3D::Color3 expected, actual;
    };
    const Colour colours[] = {
        {"Ambient", V3D::Color3(0.5f, 0.5f, 0.5f), lighting->getAmbient()},
        {"ShadowColor", V3D::Color3(0.7f, 0.7f, 0.72f), lighting->getShadowColor()},
        {"ColorShift_Top", V3D::Color3(0, 0, 0), lighting->getColorShiftTop()},
        {"ColorShift_Bottom", V3D::Color3(0, 0, 0), lighting->getColorShiftBottom()},
        {"top ambient", V3D::Color3(209 / 255.0f, 208 / 255.0f, 217 / 255.0f), lighting->topAmbient},
        {"bottom ambient", V3D::Color3(122 / 255.0f, 134 / 255.0f, 120 / 255.0f), lighting->bottomAmbient},
    };
    for (const Colour& c : colours) {
        EXPECT_FLOAT_EQ(c.expected.r, c.actual.r) << c.name;
        EXPECT_FLOAT_EQ(c.expected.g, c.actual.g) << c.name;
        EXPECT_FLOAT_EQ(c.expected.b, c.actual.b) << c.name;
    }
    EXPECT_TRUE(lighting->skyBoxShown);
    EXPECT_EQ(nullptr, lighting->getSky());
    // The sky state follows 14:00 from the start.
    V3D::LightingParameters at14;
    // 50400 is 14 * 3600, the default 14:00:00 in seconds: a new Lighting must already have worked
    // out its sun.
    at14.setTime(50400.0);
    EXPECT_FLOAT_EQ(at14.trueSunPosition.y, lighting->getSunDirection().y);
}

TEST(Lighting, TimeOfDayTexts) {
    struct Case {
        const char* text;
        const char* stored;
        double minutes;
        bool announced;
    };
    // The last column is false where the text reduces to the 14:00:00 already stored, as 38 hours
    // less 24 do. Minutes beyond 59 carry: 1:75 is 60 + 75 = 135 minutes, or 02:15. A fraction of
    // a second is dropped, and -25 hours plus 48 give 23:00.
    const Case cases[] = {
        {"14:00:00", "14:00:00", 840, false},
        {"38:00:00", "14:00:00", 840, false},
        {"6:30", "06:30:00", 390, true},
        {"25:00:00", "01:00:00", 60, true},
        {"14:00:00.9", "14:00:00", 840, false},
        {"1:75", "02:15:00", 135, true},
        // A negative time counts back from midnight.
        {"-1:00", "23:00:00", 1380, true},
        {"-25:00:00", "23:00:00", 1380, true},
    };
    for (const Case& c : cases) {
        Game game;
        Recorder recorder(game.lighting, game.run);
        game.lighting->setTimeOfDayText(c.text);
        EXPECT_EQ(c.stored, game.lighting->getTimeOfDayText()) << c.text;
        EXPECT_DOUBLE_EQ(c.minutes, game.lighting->getMinutesAfterMidnight()) << c.text;
        EXPECT_EQ(c.announced, !recorder.events.empty()) << c.text;
    }
}

TEST(Lighting, ATextThatDoesNotParseChangesNothing) {
    // "12:xx" begins with a good hour: the whole text must be parsed before anything is stored or
    // announced.
    for (const char* text : {"", "ab:cd", "12:xx"}) {
        Game game;
        Recorder recorder(game.lighting, game.run);
        EXPECT_ANY_THROW(game.lighting->setTimeOfDayText(text)) << text;
        EXPECT_EQ("14:00:00", game.lighting->getTimeOfDayText()) << text;
        EXPECT_TRUE(recorder.events.empty()) << text;
    }
    auto lighting = make<Lighting>();
    try {
        lighting->setTimeOfDayText("ab");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ("bad lexical cast: source type value could not be interpreted as target", e.what());
    }
}

TEST(Lighting, MinutesAfterMidnightAreTruncatedAndClampedToWholeSeconds) {
    struct Case {
        double minutes;
        const char* stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 390.99 minutes are 23459.4 seconds, cut to 23459, which is 06:30:59. For the upper limit,
    // 2147483647 less 24855 days leaves 11647 seconds, or 03:14:07; for the lower one, -11648 plus
    // a day gives 74752, or 20:45:52. NaN leaves the default time in place.
    const Case cases[] = {
        {390.99, "06:30:59"},
        {-60.0, "23:00:00"},
        // Beyond the 32-bit second range: clamped to 2147483647 s and
        // -2147483648 s, then reduced into the day.
        {1e12, "03:14:07"},
        {-1e12, "20:45:52"},
        {std::numeric_limits<double>::infinity(), "03:14:07"},
        {nan, "14:00:00"},
    };
    for (const Case& c : cases) {
        auto lighting = make<Lighting>();
        lighting->setMinutesAfterMidnight(c.minutes);
        EXPECT_EQ(c.stored, lighting->getTimeOfDayText()) << c.minutes;
    }
}

TEST(Lighting, ASetterAnnouncesTheChangeThenTheSignalThenAFrame) {
    Game game;
    Recorder recorder(game.lighting, game.run);
    // Setting each value to what it already holds must stay silent, so these four calls repeat the
    // defaults.
    game.lighting->setBrightness(1.0f);
    game.lighting->setAmbient(V3D::Color3(0.5f, 0.5f, 0.5f));
    game.lighting->setShadowColor(V3D::Color3(0.7f, 0.7f, 0.72f));
    game.lighting->setGeographicLatitude(41.7333f);
    EXPECT_TRUE(recorder.events.empty());
    game.lighting->setBrightness(2.0f);
    EXPECT_EQ((std::vector<std::string>{"Changed Brightness", "LightingChanged(false)", "frame"}), recorder.events);
    recorder.events.clear();
    game.lighting->setColorShiftTop(V3D::Color3(0, 0, 1));
    EXPECT_EQ((std::vector<std::string>{"Changed ColorShift_Top", "LightingChanged(false)", "frame"}), recorder.events);

    // Without a run service the change is still stored and announced.
    auto alone = make<Lighting>();
    // With no run service the recorder registers no view, so the list ends at the signal.
    Recorder outside(alone.get(), nullptr);
    alone->setAmbient(V3D::Color3(1, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"Changed Ambient", "LightingChanged(false)"}), outside.events);
}

TEST(Lighting, TheLatitudeTakesEffectAtTheNextTimeChange) {
    auto lighting = make<Lighting>();
    const V3D::Vector3 before = lighting->getSunDirection();
    // The setter stores the latitude, but the sun is not worked out again until the time changes.
    // One second is added below because setting the same time again counts as no change.
    lighting->setGeographicLatitude(0.0f);
    EXPECT_EQ(before, lighting->getSunDirection());
    lighting->setTimeOfDayText("14:00:01");
    V3D::LightingParameters equator;
    equator.geoLatitude = 0.0f;
    equator.setTime(50401.0);
    EXPECT_EQ(equator.trueSunPosition, lighting->getSunDirection());
    EXPECT_EQ(equator.trueMoonPosition, lighting->getMoonDirection());
    EXPECT_FLOAT_EQ(0.75f, lighting->getMoonPhase());
}

TEST(Lighting, TheCurrentSkyIsTheLastOneParented) {
    Game game;
    Recorder recorder(game.lighting, game.run);
    auto first = make<Sky>();
    auto second = make<Sky>();
    first->setParent(game.lighting);
    EXPECT_EQ(first.get(), game.lighting->getSky());
    // The new child, then its "Parent" change as a change of the current sky.
    EXPECT_EQ((std::vector<std::string>{"LightingChanged(true)", "frame", "LightingChanged(true)", "frame"}),
              recorder.events);
    second->setParent(game.lighting);
    EXPECT_EQ(second.get(), game.lighting->getSky());
    recorder.events.clear();

    // Removing the current sky clears it, though the first is still a child: getSky gives the
    // remembered sky, while findSky still finds the one that is left.
    second->setParent(nullptr);
    EXPECT_EQ(nullptr, game.lighting->getSky()) << "the remaining Sky is not taken up";
    EXPECT_EQ(first.get(), game.lighting->findSky());
    EXPECT_EQ((std::vector<std::string>{"LightingChanged(true)", "frame"}), recorder.events);
    recorder.events.clear();
    first->setParent(nullptr);
    EXPECT_TRUE(recorder.events.empty()) << "a Sky that is not current";

    auto part = make<Instance>();
    EXPECT_FALSE(game.lighting->canAddChild(part.get())) << "only skies go under the Lighting";
}

TEST(Lighting, AChangeOfTheCurrentSkyIsASkyChange) {
    Game game;
    auto sky = make<Sky>();
    // Parented before the recorder exists, so the parenting itself is not in the list.
    sky->setParent(game.lighting);
    Recorder recorder(game.lighting, game.run);
    const auto* starCount = *Sky::classDescriptor().properties.findDescriptor("StarCount");
    // 3000 is the default star count, so this write changes nothing and must not reach the
    // Lighting as a sky change.
    Reflection::Value value(3000);
    starCount->setValue(sky.get(), value);
    EXPECT_TRUE(recorder.events.empty()) << "the same count";
    Reflection::Value none(0);
    starCount->setValue(sky.get(), none);
    EXPECT_EQ(0, sky->starCount);
    EXPECT_EQ((std::vector<std::string>{"LightingChanged(true)", "frame"}), recorder.events);
}

TEST(Lighting, ReplaceSkyRemovesEverySky) {
    Game game;
    auto a = make<Sky>();
    auto b = make<Sky>();
    a->setParent(game.lighting);
    b->setParent(game.lighting);
    auto c = make<Sky>();
    // Two skies are present and only the second is current; replaceSky must remove both, or
    // numChildren would be more than 1.
    game.lighting->replaceSky(c.get());
    EXPECT_EQ(nullptr, a->getParent());
    EXPECT_EQ(nullptr, b->getParent());
    EXPECT_EQ(c.get(), game.lighting->getSky());
    EXPECT_EQ(1u, game.lighting->numChildren());
}

struct NoArguments : Reflection::FunctionDescriptor::Arguments {
    std::vector<Reflection::Value> values;
    bool getArgument(int index, Reflection::Value& value) override {
        // Argument numbers start at 1, so number 1 reads values[0]; 0 and numbers past the end
        // report no argument. A call leaves its answer in the base's result.
        if (index < 1 || index > static_cast<int>(values.size()))
            return false;
        value = values[static_cast<std::size_t>(index - 1)];
        return true;
    }
};

TEST(Lighting, ReflectedFunctionsAndTheirObject) {
    auto lighting = make<Lighting>();
    const auto& functions = Lighting::classDescriptor().functions;
    NoArguments arguments;
    arguments.values.push_back(Reflection::Value(390.99));
    (*functions.findDescriptor("SetMinutesAfterMidnight"))->call(lighting.get(), arguments);
    EXPECT_EQ("06:30:59", lighting->getTimeOfDayText());
    NoArguments none;
    (*functions.findDescriptor("GetMinutesAfterMidnight"))->call(lighting.get(), none);
    // The setter kept whole seconds, so reading back gives 390 minutes and 59 seconds, about
    // 390.983, not 390.99.
    EXPECT_DOUBLE_EQ(390.0 + 59.0 / 60.0, none.result.get<double>());
    auto sky = make<Sky>();
    // A descriptor called on an object of another class throws instead of reading it as a
    // Lighting.
    EXPECT_THROW((*functions.findDescriptor("GetSunDirection"))->call(sky.get(), none), std::bad_cast);
}

}  // namespace
