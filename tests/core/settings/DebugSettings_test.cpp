/*
 * Exercises the diagnostics settings item through its reflected properties: defaults and
 * categories, enum tables, change events, profiler durations, the machine profile, saving and
 * loading, and the graphics overrides. Tests find a descriptor by name with property(), write
 * through it, and compare with the typed getters, while a Changes listener records what was
 * announced. The item is a process-wide singleton and much of its state is read through static
 * functions. Tests therefore put back the values they change; the check of the defaults depends on
 * that whenever it runs after another test.
 */
#include "core/profiling/Profiler.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/GraphicsOverrides.h"
#include "core/settings/PhysicsThrottle.h"
#include "core/xml/XmlElement.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

using Reflection::PropertyDescriptor;
using Reflection::Value;

// Callers must pass the name of a registered property, because the result is a reference taken
// from the entry found. The iterator leads to a pointer and the pointer to the descriptor, hence
// the two dereferences.
const PropertyDescriptor& property(const char* name) {
    const auto& properties = DebugSettings::classDescriptor().properties;
    auto it = properties.findDescriptor(name);
    EXPECT_NE(properties.end(), it) << name;
    return **it;
}

// Keeps the names of changed properties in the order they are announced. It is added to the item
// by address, so a test has to remove it before it goes out of scope; the item outlives the test.
struct Changes : Listener<Instance, PropertyChanged> {
    std::vector<std::string> names;
    void onEvent(Instance*, const PropertyChanged& e) override { names.push_back(e.descriptor->name.toString()); }
};

TEST(DebugSettings, ItemAndDefaults) {
    DebugSettings* item = DebugSettings::singleton();
    ASSERT_TRUE(item);
    EXPECT_EQ("Diagnostics", item->getName());
    EXPECT_EQ("DebugSettings", item->getClassName().toString());
    EXPECT_EQ(GlobalSettings::singleton().get(), item->getParent());
    // The texts are the exact output of toString. ProfilerBucketTimeSpan is 0.01, which has no
    // exact binary form, so at 20 significant digits it reads 0.010000000000000000208.
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"SoundWarnings", "false"},
        {"stackTracingEnabled", "true"},
        {"ioEnabled", "false"},
        {"scriptMemoryLimit", "1024"},
        {"scriptTimeout", "10"},
        {"ShowAnchors", "false"},
        {"ShowPartCoords", "false"},
        {"ShowUnalignedParts", "false"},
        {"ShowModelCoords", "false"},
        {"ShowWorldCoords", "false"},
        {"PhysicsEnviromentalThrottle", "DefaultAuto"},
        {"30FpsThrottle", "true"},
        {"DistributedPhysics", "false"},
        {"ProfilerWindow", "3"},
        {"ProfilerBucketTimeSpan", "0.010000000000000000208"},
        {"ValidatingDebug", "false"},
        {"AssertAction", "IgnoreAssert"},
        {"errorReporting", "Prompt"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, property(row.name).toString(item)) << row.name;
    // The first entry of a row is the category and the others are the properties expected in it,
    // which is why the inner loop starts at 1.
    const std::vector<const char*> categories[] = {
        {"Profile", "ShaderModel", "VideoMemory", "CpuSpeed", "CpuCount", "OsPlatformId", "OsVer", "SystemProductName",
         "GlVendor", "GfxCard", "CPU", "RAM", "Resolution"},
        {"Errors", "SoundWarnings", "ValidatingDebug", "AssertAction", "errorReporting"},
        {"Scripts", "stackTracingEnabled", "ioEnabled", "scriptMemoryLimit", "scriptTimeout"},
        {"Display", "ShowAnchors", "ShowPartCoords", "ShowUnalignedParts", "ShowModelCoords", "ShowWorldCoords"},
        {"Throttle", "PhysicsEnviromentalThrottle", "30FpsThrottle", "DistributedPhysics"},
        {"Profiling", "ProfilerWindow", "ProfilerBucketTimeSpan"},
    };
    for (const auto& category : categories)
        for (std::size_t i = 1; i < category.size(); ++i)
            EXPECT_EQ(category[0], property(category[i]).category.toString()) << category[i];
}

TEST(DebugSettings, Enums) {
    // Items are compared by position, so the order is fixed as well as the numbers and names: in
    // ErrorReporting the item at index 1 must have the value 1 and the name Prompt.
    const struct {
        const char* enumName;
        std::vector<std::pair<int, std::string>> items;
    } rows[] = {
        {"ErrorReporting", {{0, "DontReport"}, {1, "Prompt"}, {2, "Report"}}},
        {"EnviromentalPhysicsThrottle", {{0, "DefaultAuto"}, {1, "Disabled"}, {2, "Random"}, {3, "Always"}}},
        {"AssertAction", {{0, "CrashOnAssert"}, {1, "IgnoreAssert"}}},
    };
    DebugSettings::singleton();
    for (const auto& row : rows) {
        const Reflection::EnumDescriptor* e = Reflection::EnumDescriptor::findEnum(row.enumName);
        ASSERT_TRUE(e) << row.enumName;
        // A wrong count leaves the test here, so the loop below cannot index past the end of an
        // enum that has fewer items than the row.
        ASSERT_EQ(row.items.size(), e->getItemCount()) << row.enumName;
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            EXPECT_EQ(row.items[i].first, e->getItems()[i]->value) << row.enumName;
            EXPECT_EQ(row.items[i].second, e->getItems()[i]->name.toString()) << row.enumName;
        }
    }
}

TEST(DebugSettings, SwitchesAnnounceOnlyChanges) {
    DebugSettings* item = DebugSettings::singleton();
    Changes changes;
    item->addListener(&changes);
    // Each switch: set to its current value (nothing), then to the other
    // value (one change, visible process-wide), then back.
    const struct {
        const char* name;
        // Reads the state without going through the descriptor, so a match shows that the write
        // reached what other code sees. The last three rows need the item because their getters
        // are not static.
        std::function<bool()> read;
    } rows[] = {
        {"30FpsThrottle", DebugSettings::fpsThrottle},
        {"DistributedPhysics", DebugSettings::distributedPhysics},
        {"ShowAnchors", DebugSettings::showAnchors},
        {"ShowPartCoords", DebugSettings::showPartCoords},
        {"ShowUnalignedParts", DebugSettings::showUnalignedParts},
        {"ShowModelCoords", DebugSettings::showModelCoords},
        {"ShowWorldCoords", DebugSettings::showWorldCoords},
        {"ValidatingDebug", DebugSettings::validatingDebug},
        {"SoundWarnings", [item] { return item->getSoundWarnings(); }},
        {"stackTracingEnabled", [item] { return item->getStackTracingEnabled(); }},
        {"ioEnabled", [item] { return item->getIoEnabled(); }},
    };
    for (const auto& row : rows) {
        const PropertyDescriptor& p = property(row.name);
        // Starting from the current value lets the same steps fit either default: ShowAnchors is
        // set to false, true, false and 30FpsThrottle to true, false, true.
        const bool initial = row.read();
        changes.names.clear();
        p.setValue(item, Value(initial));
        EXPECT_TRUE(changes.names.empty()) << row.name;
        p.setValue(item, Value(!initial));
        EXPECT_EQ(!initial, row.read()) << row.name;
        // Comparing the whole list also shows that no other property was announced. It is done
        // before the switch goes back, and the list is cleared at the start of the next row.
        EXPECT_EQ(std::vector<std::string>{row.name}, changes.names) << row.name;
        p.setValue(item, Value(initial));
        EXPECT_EQ(initial, row.read()) << row.name;
    }
    item->removeListener(&changes);
}

TEST(DebugSettings, EnumSettings) {
    DebugSettings* item = DebugSettings::singleton();
    Changes changes;
    item->addListener(&changes);
    EXPECT_TRUE(property("PhysicsEnviromentalThrottle").fromString(item, "Random"));
    EXPECT_EQ(PhysicsThrottle::Random, PhysicsThrottle::getMode());
    EXPECT_TRUE(property("AssertAction").fromString(item, "CrashOnAssert"));
    EXPECT_EQ(Debugable::CrashOnAssert, DebugSettings::assertAction());
    EXPECT_TRUE(property("errorReporting").fromString(item, "Report"));
    EXPECT_EQ(DebugSettings::Report, item->getErrorReporting());
    // Writing the value already held still succeeds but announces nothing, so four writes leave
    // three names in the list.
    EXPECT_TRUE(property("errorReporting").fromString(item, "Report"));
    EXPECT_EQ((std::vector<std::string>{"PhysicsEnviromentalThrottle", "AssertAction", "errorReporting"}),
              changes.names);
    // The defaults go back only after the list has been compared. Later tests in this process read
    // the same values.
    item->setPhysicsThrottle(PhysicsThrottle::DefaultAuto);
    item->setAssertAction(Debugable::IgnoreAssert);
    item->setErrorReporting(DebugSettings::Prompt);
    item->removeListener(&changes);
}

TEST(DebugSettings, ProfilerDurationsKeepAMillisecondAndAnnounceNothing) {
    DebugSettings* item = DebugSettings::singleton();
    Changes changes;
    item->addListener(&changes);
    // The rows run in order, and the last one leaves the bucket time span at 0.02, which the new
    // profiler below is expected to pick up. A set value of 0 or -1 reads back as 0.001, while 5
    // and 0.02 come back unchanged.
    const struct {
        const char* name;
        double (*read)();
        double set;
        double stored;
    } rows[] = {
        {"ProfilerWindow", Profiling::getProfilerWindow, 0, 0.001},
        {"ProfilerWindow", Profiling::getProfilerWindow, 5, 5},
        {"ProfilerBucketTimeSpan", Profiling::getBucketTimeSpan, -1, 0.001},
        {"ProfilerBucketTimeSpan", Profiling::getBucketTimeSpan, 0.02, 0.02},
    };
    for (const auto& row : rows) {
        property(row.name).setValue(item, Value(row.set));
        EXPECT_EQ(row.stored, row.read()) << row.name << " " << row.set;
    }
    // New profilers take the bucket time span of the setting.
    EXPECT_EQ(0.02, Profiling::Profiler("test").getBucketTimeSpan());
    // These writes changed the stored durations and yet no event came, so a listener on the item
    // cannot be used to follow the two profiler properties.
    EXPECT_TRUE(changes.names.empty());
    // 3 and 0.01 are the defaults that ItemAndDefaults expects to find.
    Profiling::setProfilerWindow(3);
    Profiling::setBucketTimeSpan(0.01);
    item->removeListener(&changes);
}

TEST(DebugSettings, ProfileIsReadOnlyAndComputed) {
    testing_support::TempUserFolders folders;
    DebugSettings* item = DebugSettings::singleton();
    for (const char* name : {"ShaderModel", "VideoMemory", "CpuSpeed", "CpuCount", "OsPlatformId", "OsVer",
                             "SystemProductName", "GlVendor", "GfxCard", "CPU", "RAM", "Resolution"}) {
        EXPECT_TRUE(property(name).isReadOnly()) << name;
        // writeXml returns false for a property it leaves out, which keeps facts about one machine
        // from being carried to another in a settings file.
        EXPECT_FALSE(property(name).writeXml(item, false)) << name;
    }
    // The opposite case to the profile: ioEnabled is not public and is still written, so being
    // hidden does not keep a property out of the file.
    EXPECT_FALSE(property("ioEnabled").isPublic());
    EXPECT_TRUE(property("ioEnabled").writeXml(item, false));
    EXPECT_EQ(2, item->getOsPlatformId());
    // A position of 0 means the version starts with this text; finding it further on would not do.
    EXPECT_EQ(0u, item->getOsVer().find("148."));
    EXPECT_GT(item->getRam(), 0);
    EXPECT_GE(item->getCpuCount(), 1);
}

}  // namespace
}  // namespace VNT

namespace VNT {
namespace {

// Saves one set of values, overwrites them in memory, then loads. Without the middle step the
// final checks would pass even if loadState did nothing.
TEST(DebugSettings, SwitchesAndOptionsSurviveASaveAndLoad) {
    testing_support::TempUserFolders folders;
    DebugSettings* item = DebugSettings::singleton();
    // The values saved here all differ from the defaults, so a setting missing from the file would
    // show up as a default after the load.
    item->setFpsThrottle(false);
    item->setShowWorldCoords(true);
    item->setPhysicsThrottle(PhysicsThrottle::Always);
    item->setErrorReporting(DebugSettings::DontReport);
    item->setStackTracingEnabled(false);
    Profiling::setProfilerWindow(7.5);
    GlobalSettings::singleton()->saveState();

    item->setFpsThrottle(true);
    item->setShowWorldCoords(false);
    item->setPhysicsThrottle(PhysicsThrottle::DefaultAuto);
    item->setErrorReporting(DebugSettings::Prompt);
    item->setStackTracingEnabled(true);
    Profiling::setProfilerWindow(3);
    GlobalSettings::singleton()->loadState();

    EXPECT_FALSE(DebugSettings::fpsThrottle());
    EXPECT_TRUE(DebugSettings::showWorldCoords());
    EXPECT_EQ(PhysicsThrottle::Always, PhysicsThrottle::getMode());
    EXPECT_EQ(DebugSettings::DontReport, item->getErrorReporting());
    EXPECT_FALSE(item->getStackTracingEnabled());
    EXPECT_EQ(7.5, Profiling::getProfilerWindow());

    // The loaded values stay in the process after the temporary folder is gone, so the defaults
    // are put back by hand.
    item->setFpsThrottle(true);
    item->setShowWorldCoords(false);
    item->setPhysicsThrottle(PhysicsThrottle::DefaultAuto);
    item->setErrorReporting(DebugSettings::Prompt);
    item->setStackTracingEnabled(true);
    Profiling::setProfilerWindow(3);
}

TEST(DebugSettings, GraphicsOverridesStandInForTheCard) {
    DebugSettings* item = DebugSettings::singleton();
    // Taken before any override is set, so that the end of the test can show the machine's own
    // figures coming back, whatever card it has.
    const std::string probedCard = item->getGfxCard();
    const int probedMemory = item->getVideoMemory();
    // -1 stands for no override. Setting -7 further down reads back as -1 too, so callers need to
    // test for one value only.
    EXPECT_EQ(-1, DebugSettings::getVideoMemoryOverride());
    EXPECT_EQ("", DebugSettings::getGfxCardOverride());
    EXPECT_EQ("Graphics Overrides", property("VideoMemoryOverride").category.toString());
    EXPECT_EQ("Graphics Overrides", property("GfxCardOverride").category.toString());

    Changes changes;
    item->addListener(&changes);
    EXPECT_TRUE(property("GfxCardOverride").fromString(item, "ATI RADEON XPRESS 200"));
    EXPECT_TRUE(property("VideoMemoryOverride").fromString(item, "200000000"));
    EXPECT_EQ("ATI RADEON XPRESS 200", item->getGfxCard());
    EXPECT_EQ("ATI RADEON XPRESS 200", GraphicsOverrides::cardName());
    EXPECT_EQ(200000000, GraphicsOverrides::videoMemory());
    // The override is given in bytes and the item reports whole mebibytes: 200000000 / 1048576 is
    // 190.7, cut to 190.
    EXPECT_EQ(190, item->getVideoMemory()) << "MiB";
    // The same values again change nothing; any negative figure clears.
    item->setGfxCardOverride("ATI RADEON XPRESS 200");
    item->setVideoMemoryOverride(200000000);
    // Two names from four writes, as the repeated values announce nothing. The list is compared
    // before the overrides are cleared.
    EXPECT_EQ((std::vector<std::string>{"GfxCardOverride", "VideoMemoryOverride"}), changes.names);
    item->setVideoMemoryOverride(-7);
    EXPECT_EQ(-1, GraphicsOverrides::videoMemory());
    item->setGfxCardOverride("");
    item->removeListener(&changes);
    EXPECT_EQ(probedCard, item->getGfxCard());
    EXPECT_EQ(probedMemory, item->getVideoMemory());
}

}  // namespace
}  // namespace VNT
