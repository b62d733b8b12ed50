/*
 * Exercises the render settings item through its setters and through its property descriptors, and
 * checks limits, change events, the default profile and a save and load round trip. The item is a
 * process-wide singleton and some of its values are static, so the fixture resets it before and
 * after each test. Expected values in the tables start from those defaults: shading bounds of 20
 * and 20, detail bounds of 50 and 50.
 */
#include "Rendering/settings/CRenderSettings.h"

#include "core/Notifier.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/GlobalSettings.h"

#include "GLV3D/VideoMemory.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using VNT::Reflection::EnumPropertyDescriptor;
using VNT::Reflection::PropertyDescriptor;
using VNT::Reflection::Value;

// The list yields pointers, hence the double dereference. An unknown name throws here with the
// name in the message, instead of dereferencing the end iterator.
const PropertyDescriptor& property(const char* name) {
    const auto& properties = CRenderSettings::classDescriptor().properties;
    auto it = properties.findDescriptor(name);
    if (it == properties.end())
        throw std::logic_error(std::string("no property ") + name);
    return **it;
}

// Records the names of changed properties in the order they are announced, for as long as it
// lives. It unregisters in its destructor, so the item must outlive it.
struct Changes : VNT::Listener<VNT::Instance, VNT::PropertyChanged> {
    explicit Changes(CRenderSettings* item) : item(item) { item->addListener(this); }
    ~Changes() { item->removeListener(this); }
    void onEvent(VNT::Instance*, const VNT::PropertyChanged& e) override {
        names.push_back(e.descriptor->name.toString());
    }
    CRenderSettings* item;
    std::vector<std::string> names;
};

// The item lives in the process-wide settings root: every test starts from
// the defaults.
class RenderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        CRenderSettings* s = CRenderSettings::singleton();
        s->setGraphicsMode(CRenderSettings::GraphicsMode::Automatic);
        s->setFrameRateManager(CRenderSettings::FrameRateManagerMode::Automatic);
        s->setBevels(CRenderSettings::BevelMode::Automatic);
        s->setShadow(CRenderSettings::ShadowMode::Automatic);
        s->setAntialiasing(CRenderSettings::AntialiasingMode::Off);
        s->setWindowSize(V3D::Vector2int16(800, 600));
        // This default depends on the video memory of the machine, which is why the property table
        // below has no text for it.
        s->setFullscreenSize(CRenderSettings::fullscreenSizeFor(VNT::queryVideoMemory()));
        bounds(20, 20, 50, 50);
        s->setAggregateSize(1);
        s->setAASamples(CRenderSettings::AASamples::None);
        s->setDelaySwapBuffer(true);
        // An empty profile name also makes the next unforced applyDefaultProfile lift the bounds.
        s->setProfileName("");
    }

    // Sets all four quality bounds (each minimum at or below its maximum).
    static void bounds(float minShading, float maxShading, float minDetail, float maxDetail) {
        // Each pair is first opened to 0 and 100, because a setter may be limited by, or may move,
        // the other bound. With detail at 50 and 50, setting a maximum of 40 straight away would
        // stop at 50; after opening, 40 and then 20 are both taken as given.
        CRenderSettings* s = CRenderSettings::singleton();
        s->setMaxShadingQuality(100);
        s->setMinShadingQuality(0);
        s->setMaxShadingQuality(maxShading);
        s->setMinShadingQuality(minShading);
        s->setMaxMeshDetail(100);
        s->setMinMeshDetail(0);
        s->setMaxMeshDetail(maxDetail);
        s->setMinMeshDetail(minDetail);
    }

    CRenderSettings* item = CRenderSettings::singleton();
};

TEST_F(RenderSettingsTest, TheItemAndItsProperties) {
    EXPECT_EQ(item, CRenderSettings::singleton());
    EXPECT_EQ("Rendering", item->getName());
    EXPECT_EQ("RenderSettings", item->getClassName().toString());
    EXPECT_EQ(VNT::GlobalSettings::singleton().get(), item->getParent());
    EXPECT_EQ(1, CRenderSettings::aggregateSize()) << "set by the constructor";
    try {
        // The constructor call must throw while the singleton exists; the failure line is reached
        // only if it does not.
        VNT::Creatable<VNT::Instance>::createInstance<CRenderSettings>();
        ADD_FAILURE() << "a second item was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("singleton RenderSettings already exists", e.what());
    }

    // Registration order, category (spelled as stored settings know it),
    // default text and flags.
    const struct {
        const char* name;
        const char* category;
        const char* text;
        bool shown;
    } rows[] = {
        {"graphicsMode", "General", "Automatic", true}, {"frameRateManager", "General", "Automatic", true},
        {"Bevels", "General", "Automatic", true},       {"Shadow", "General", "Automatic", true},
        {"Antialiasing", "General", "Off", true},       {"WindowSize", "Screen", "800, 600", true},
        {"FullscreenSize", "Screen", nullptr, true},    {"minShadingQuality", "Qaulity", "20", true},
        {"maxShadingQuality", "Qaulity", "20", true},   {"minMeshDetail", "Qaulity", "50", true},
        {"maxMeshDetail", "Qaulity", "50", true},       {"_AggregateSize", "Performance", "1", true},
        {"AASamples", "Qaulity", "None", true},         {"delaySwapBuffer", "Performance", "true", true},
        {"profileName", "Qaulity", "", false},
    };
    // The descriptor list also holds inherited properties, so only those owned by this class are
    // counted. A property added to the class fails this check until it gets a row.
    std::size_t own = 0;
    for (const PropertyDescriptor* d : CRenderSettings::classDescriptor().properties)
        own += &d->owner == &CRenderSettings::classDescriptor();
    EXPECT_EQ(std::size(rows), own);
    for (const auto& row : rows) {
        const PropertyDescriptor& d = property(row.name);
        EXPECT_EQ(row.category, d.category.toString()) << row.name;
        EXPECT_EQ(row.shown, d.isPublic()) << row.name;
        EXPECT_TRUE(d.isStreaming()) << row.name;
        // A null text marks the default that varies by machine.
        if (row.text) {
            EXPECT_EQ(row.text, d.toString(item)) << row.name;
        }
    }
}

TEST_F(RenderSettingsTest, EnumsListTheirItemsInOrder) {
    const struct {
        const char* property;
        const char* enumName;
        std::vector<std::pair<int, const char*>> items;
    } rows[] = {
        {"graphicsMode",
         "GraphicsMode",
         {{1, "Automatic"},
          {2, "OpenGL stable"},
          {3, "Direct3D experimental"},
          {4, "OpenGL experimental"},
          {5, "No Graphics"}}},
        {"frameRateManager", "Framerate Manager", {{0, "Automatic"}, {1, "On"}, {2, "Off"}}},
        {"Antialiasing", "Antialiasing", {{0, "Automatic"}, {2, "Off"}, {1, "On"}}},
        {"Bevels", "Bevels", {{0, "Automatic"}, {1, "On"}, {2, "Off"}}},
        {"Shadow", "Shadow", {{0, "Automatic"}, {1, "On"}, {2, "Off"}}},
        {"AASamples", "AASamples", {{1, "None"}, {4, "4"}, {8, "8"}}},
    };
    for (const auto& row : rows) {
        const auto* d = dynamic_cast<const EnumPropertyDescriptor*>(&property(row.property));
        // Stops here when the property is not an enum, as the lines below would dereference a null
        // pointer.
        ASSERT_TRUE(d) << row.property;
        EXPECT_EQ(row.enumName, d->enumDescriptor.name.toString()) << row.property;
        const auto& items = d->enumDescriptor.getItems();
        ASSERT_EQ(row.items.size(), items.size()) << row.property;
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(row.items[i].first, items[i]->value) << row.property << " " << i;
            EXPECT_EQ(row.items[i].second, items[i]->name.toString()) << row.property << " " << i;
            EXPECT_EQ(static_cast<int>(i), items[i]->index) << row.property << " " << i;
        }
    }
}

TEST_F(RenderSettingsTest, EnumPropertiesTakeOnlyItems) {
    const auto& mode = dynamic_cast<const EnumPropertyDescriptor&>(property("graphicsMode"));
    EXPECT_TRUE(mode.setEnumValueByName(item, "OpenGL stable"));
    EXPECT_EQ(CRenderSettings::GraphicsMode::OpenGLStable, item->getGraphicsMode());
    // The items run from 1 to 5, so 7 is refused, and a name must match in full: "Direct3D" is
    // only the start of an item's name. Refused input leaves the old value.
    EXPECT_FALSE(mode.setEnumValue(item, 7));
    EXPECT_FALSE(mode.fromString(item, "Direct3D"));
    EXPECT_EQ(CRenderSettings::GraphicsMode::OpenGLStable, item->getGraphicsMode());

    // The sample count is one process-wide value shown through the item.
    const auto& samples = dynamic_cast<const EnumPropertyDescriptor&>(property("AASamples"));
    EXPECT_TRUE(samples.fromString(item, "8"));
    EXPECT_EQ(CRenderSettings::AASamples::Eight, CRenderSettings::getAASamples());
    // 2 lies between the items 1 and 4 but is not one of them; it is refused, not rounded.
    EXPECT_FALSE(samples.setEnumValue(item, 2));
    EXPECT_EQ(CRenderSettings::AASamples::Eight, CRenderSettings::getAASamples());
}

TEST_F(RenderSettingsTest, QualityBoundsStayOrderedWithinZeroToHundred) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        const char* property;
        float value;
        float minShading, maxShading, minDetail, maxDetail;
    } cases[] = {
        {"min shading over the max raises the max", "minShadingQuality", 60, 60, 60, 50, 50},
        {"max shading under the min lowers the min", "maxShadingQuality", 10, 10, 10, 50, 50},
        {"min shading above 100", "minShadingQuality", 150, 100, 100, 50, 50},
        {"min shading below 0", "minShadingQuality", -5, 0, 20, 50, 50},
        {"max shading above 100", "maxShadingQuality", 150, 20, 100, 50, 50},
        {"max shading below 0", "maxShadingQuality", -3, 0, 0, 50, 50},
        {"min shading not a number", "minShadingQuality", nan, 20, 20, 50, 50},
        {"max shading not a number", "maxShadingQuality", nan, 20, 20, 50, 50},
        {"min detail over the max stops at it", "minMeshDetail", 80, 20, 20, 50, 50},
        {"min detail below 0", "minMeshDetail", -1, 20, 20, 0, 50},
        {"min detail within", "minMeshDetail", 30.5f, 20, 20, 30.5f, 50},
        {"max detail under the min stops at it", "maxMeshDetail", 30, 20, 20, 50, 50},
        {"max detail above 100", "maxMeshDetail", 120, 20, 20, 50, 100},
        {"min detail not a number", "minMeshDetail", nan, 20, 20, 50, 50},
        {"max detail not a number", "maxMeshDetail", nan, 20, 20, 50, 50},
    };
    for (const auto& c : cases) {
        // Without this, bounds moved by one row would carry over into the next.
        reset();
        property(c.property).setValue(item, Value(c.value));
        EXPECT_EQ(c.minShading, item->getMinShadingQuality()) << c.name;
        EXPECT_EQ(c.maxShading, item->getMaxShadingQuality()) << c.name;
        EXPECT_EQ(c.minDetail, item->getMinMeshDetail()) << c.name;
        EXPECT_EQ(c.maxDetail, item->getMaxMeshDetail()) << c.name;
    }
}

TEST_F(RenderSettingsTest, SettersAnnounceOnlyChanges) {
    // Created after SetUp, so the events of the reset are not recorded.
    Changes changes(item);
    item->setMinShadingQuality(60);
    // Raising the minimum from 20 to 60 also moves the maximum, and the maximum is announced
    // first.
    EXPECT_EQ((std::vector<std::string>{"maxShadingQuality", "minShadingQuality"}), changes.names);
    changes.names.clear();
    // Each of these calls ends with the value already stored, so none may raise an event.
    item->setMinShadingQuality(60);
    item->setBevels(CRenderSettings::BevelMode::Automatic);
    item->setWindowSize(V3D::Vector2int16(800, 600));
    item->setAggregateSize(1.5f);  // still 1
    EXPECT_TRUE(changes.names.empty());
    item->setWindowSize(V3D::Vector2int16(640, 480));
    item->setShadow(CRenderSettings::ShadowMode::Off);
    // The aggregate size and sample count are static values, yet changing them through the item
    // still announces the change.
    item->setAggregateSize(8);
    item->setAASamples(CRenderSettings::AASamples::Four);
    item->setProfileName("custom");
    EXPECT_EQ((std::vector<std::string>{"WindowSize", "Shadow", "_AggregateSize", "AASamples", "profileName"}),
              changes.names);
}

TEST_F(RenderSettingsTest, AggregateSizeIsAWholeNumberFromOneToThousand) {
    const struct {
        float set;
        // Fractions are cut off, not rounded, so 999.9 gives 999. Huge and infinite values must be
        // limited before the conversion to int, which is undefined for a float out of range. Not a
        // number gives 1 here, whereas the quality bounds ignore it.
        int stored;
    } cases[] = {
        {0, 1},
        {-5, 1},
        {1, 1},
        {2.7f, 2},
        {999.9f, 999},
        {1000, 1000},
        {5000, 1000},
        {1e30f, 1000},
        {-std::numeric_limits<float>::infinity(), 1},
        {std::numeric_limits<float>::quiet_NaN(), 1},
    };
    const PropertyDescriptor& d = property("_AggregateSize");
    for (const auto& c : cases) {
        // Starting from 500 shows that a stored 1 was really written and is not left over from the
        // row before.
        item->setAggregateSize(500);
        d.setValue(item, Value(c.set));
        EXPECT_EQ(c.stored, CRenderSettings::aggregateSize()) << c.set;
        // The property is read as a float although the stored value is an int, so reading back
        // gives the limited whole number, not the one passed in.
        Value read;
        d.getValue(item, read);
        EXPECT_EQ(static_cast<float>(c.stored), read.read<float>()) << c.set;
    }
}

TEST(RenderSettingsFullscreen, FollowsTheVideoMemory) {
    const struct {
        std::int64_t bytes;
        int width, height;
    } cases[] = {
        {0, 800, 600},
        {15999999, 800, 600},
        {16000000, 1024, 768},
        {5000000000LL, 1024, 768},
    };
    for (const auto& c : cases) {
        const V3D::Vector2int16 size = CRenderSettings::fullscreenSizeFor(c.bytes);
        EXPECT_EQ(c.width, size.x) << c.bytes;
        EXPECT_EQ(c.height, size.y) << c.bytes;
    }
}

TEST_F(RenderSettingsTest, DefaultProfileLiftsTheBoundsOnce) {
    // The profile name is empty after the reset, so the first unforced call lifts all four bounds
    // to 100 and stores the name.
    bounds(10, 30, 20, 40);
    item->applyDefaultProfile(false);
    EXPECT_EQ(100, item->getMinShadingQuality());
    EXPECT_EQ(100, item->getMaxShadingQuality());
    EXPECT_EQ(100, item->getMinMeshDetail());
    EXPECT_EQ(100, item->getMaxMeshDetail());
    EXPECT_EQ("profiled5", item->getProfileName());

    // Lowered by the user afterwards: left alone, unless forced.
    bounds(10, 30, 20, 40);
    // The name is now "profiled5", which marks the lift as done, so the unforced call changes
    // nothing; passing true skips that check.
    item->applyDefaultProfile(false);
    EXPECT_EQ(10, item->getMinShadingQuality());
    EXPECT_EQ(40, item->getMaxMeshDetail());
    item->applyDefaultProfile(true);
    EXPECT_EQ(100, item->getMinShadingQuality());
    EXPECT_EQ(100, item->getMinMeshDetail());
}

TEST_F(RenderSettingsTest, StoredSettingsAreLiftedUnlessTheirProfileIsTheDefault) {
    testing_support::TempUserFolders folders;
    const auto root = VNT::GlobalSettings::singleton();
    // The current profile name, a different one and none at all: only the first counts as already
    // lifted.
    for (const char* name : {"profiled5", "profiled4", ""}) {
        reset();
        bounds(10, 30, 20, 40);
        item->setProfileName(name);
        item->setAggregateSize(12);
        root->saveState();

        std::ifstream in(VNT::GlobalSettings::settingsFilePath());
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(std::string::npos, file.find("<Item class=\"RenderSettings\"")) << name;
        EXPECT_NE(std::string::npos, file.find("<string name=\"Name\">Rendering</string>")) << name;

        // The reset between saving and loading puts other values in place, for example 20 for the
        // minimum shading, so the 10 expected below can only come from the file.
        reset();
        root->loadState();
        EXPECT_EQ(10, item->getMinShadingQuality()) << name;
        // For values that go through the setters, order matters: from 50 and 50, a maximum of 40
        // set before the minimum of 20 would stop at 50.
        EXPECT_EQ(40, item->getMaxMeshDetail()) << name;
        EXPECT_EQ(12, CRenderSettings::aggregateSize()) << name;
        EXPECT_EQ(name, item->getProfileName());

        // What binding a workspace does.
        item->applyDefaultProfile(false);
        // With "profiled5" the stored bounds of 10, 30, 20 and 40 survive; with the other two
        // names they all become 100, and in each case the name ends up as "profiled5".
        const bool kept = std::string(name) == "profiled5";
        EXPECT_EQ(kept ? 10 : 100, item->getMinShadingQuality()) << name;
        EXPECT_EQ(kept ? 30 : 100, item->getMaxShadingQuality()) << name;
        EXPECT_EQ(kept ? 20 : 100, item->getMinMeshDetail()) << name;
        EXPECT_EQ(kept ? 40 : 100, item->getMaxMeshDetail()) << name;
        EXPECT_EQ("profiled5", item->getProfileName()) << name;
    }
}

}  // namespace
