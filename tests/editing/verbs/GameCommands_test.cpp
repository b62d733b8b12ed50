// Starter pack, backpack and statistics commands.
#include "editing/verbs/GameCommands.h"

#include "characters/backpack/StarterPackService.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/PropertyDescriptor.h"
#include "editing/verbs/VerbScene.h"
#include "gui/menus/TopMenuBar.h"
#include "world/effects/Sparkles.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

TEST(GameCommands, ClearStarterpackEmptiesThePack) {
    VerbScene scene;
    // The command is made before the pack is fetched and filled. Its enabled state has to be
    // worked out from the pack's contents at each call, since it changes as soon as children
    // arrive.
    ClearStarterpack clear(scene.dataModel.get());
    auto* pack = ServiceProvider::create<StarterPackService>(scene.dataModel.get());
    EXPECT_FALSE(clear.isEnabled()) << "empty";
    make<Sparkles>("One", pack);
    make<Sparkles>("Two", pack);
    EXPECT_TRUE(clear.isEnabled());
    clear.doIt(&scene.state);
    EXPECT_EQ(0u, pack->numChildren());
}

TEST(GameCommands, MenuAnchorsAndIndicators) {
    VerbScene scene;
    ClearBackpack backpack(scene.dataModel.get());
    FirstPersonCommand firstPerson(scene.dataModel.get());
    EngineStatsCommand engineStats(scene.dataModel.get());
    ForceAssertionCommand forceAssertion(scene.dataModel.get());
    StatsCommand stats(scene.dataModel.get());
    EXPECT_FALSE(backpack.isEnabled()) << "no local player";
    EXPECT_FALSE(firstPerson.isEnabled());
    EXPECT_TRUE(engineStats.isEnabled());
    EXPECT_TRUE(forceAssertion.isEnabled());
    EXPECT_FALSE(stats.isEnabled()) << "no statistics display";
    EXPECT_FALSE(stats.isChecked());
    // With no display to flip, running the disabled command must simply return.
    stats.doIt(&scene.state);
    // The verbs are looked up by registered name, which is not always the class name:
    // FirstPersonCommand answers to "FirstPersonIndicator".
    for (const char* name : {"ClearBackpack", "FirstPersonIndicator", "EngineStats", "ForceAssertion", "Stats"})
        EXPECT_TRUE(scene.dataModel->getVerb(name)) << name;
}

namespace {

extern const char sTestStatsDisplay[];
// The array serves as a template argument of the class below. A string literal cannot be used
// there, so the name needs a variable with static storage.
const char sTestStatsDisplay[] = "TestStatsDisplay";

// A display of the GUI root with the bool "Visible" that the statistics
// verb flips.
class TestStatsDisplay : public DescribedCreatable<TestStatsDisplay, Instance, sTestStatsDisplay> {
public:
    // The initialiser of a local static runs a single time, so WithGuiRoot can call this for each
    // case while the property is added only once.
    static void registerClass() {
        static bool done = [] {
            classDescriptor();
            Reflection::property<TestStatsDisplay>("Visible", "Data", &TestStatsDisplay::getVisible,
                                                   &TestStatsDisplay::setVisible, Reflection::PropertyFlags::Standard);
            return true;
        }();
        (void)done;
    }
    bool getVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }
    // Public so that a test can set the starting state and read the result directly, without going
    // through the reflected property.
    bool visible = false;
};

// Data models made while this lives get a GUI root.
struct WithGuiRoot {
    // The hook is shared by all data models, so it must be in place before a scene is built. The
    // lambda names its return type because make yields a pointer to the model class and the hook
    // hands out a plain Instance.
    WithGuiRoot() {
        TestStatsDisplay::registerClass();
        DataModel::guiHooks().newGuiRoot = [] { return std::shared_ptr<Instance>(make<ModelInstance>("GuiRoot")); };
    }
    // The hook is set back to null, not to an earlier value, so two of these must not overlap: the
    // inner one would take the hook from the outer one.
    ~WithGuiRoot() { DataModel::guiHooks().newGuiRoot = nullptr; }
};

// A child of the GUI root, of the display class or (plain) of one without
// "Visible", placed below another child when nested.
struct Child {
    std::string name;
    bool display;
    bool visible;
    // A nested child goes below the first child made, so it can't be the first entry of a case.
    bool nested;
};

}  // namespace

TEST(GameCommands, StatsTogglesBothDisplaysThroughTheirVisibleFlags) {
    struct Case {
        const char* what;
        std::vector<Child> children;
        // True only where a direct child of the root is called StatsHud1 and has the flag.
        // StatsHud2 has no say in it.
        bool enabled;
        bool ticked;
        // Whether each child is visible after one run and after a second.
        std::vector<bool> once;
        // Both result lists have one entry per child, in the order of the children. A child
        // without the flag is listed as false.
        std::vector<bool> twice;
    };
    // In the second case the displays start as {true, false}, and each is inverted by itself:
    // {false, true} after one run, {true, false} after two. They are never brought to a common
    // state. Two cases are disabled and still flip StatsHud2 when run, so doIt does not ask
    // isEnabled first. In the last case StatsHud1 sits below Panel, is not found, and nothing
    // changes.
    const Case cases[] = {
        {"both hidden",
         {{"StatsHud1", true, false, false}, {"StatsHud2", true, false, false}},
         true,
         false,
         {true, true},
         {false, false}},
        {"each flips on its own",
         {{"StatsHud1", true, true, false}, {"StatsHud2", true, false, false}},
         true,
         true,
         {false, true},
         {true, false}},
        {"the first alone", {{"StatsHud1", true, false, false}}, true, false, {true}, {false}},
        {"the second alone is not offered", {{"StatsHud2", true, false, false}}, false, false, {true}, {false}},
        {"a first without the flag",
         {{"StatsHud1", false, false, false}, {"StatsHud2", true, false, false}},
         false,
         false,
         {false, true},
         {false, false}},
        {"only direct children count",
         {{"Panel", true, false, false}, {"StatsHud1", true, false, true}},
         false,
         false,
         {false, false},
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the scene, so the hook is set when the data model is made and is removed
        // only after the scene is gone.
        WithGuiRoot hooks;
        VerbScene scene;
        Instance* root = scene.dataModel->getGuiRoot();
        ASSERT_TRUE(root);
        std::vector<std::shared_ptr<Instance>> made;
        std::vector<TestStatsDisplay*> displays;
        for (const Child& child : c.children) {
            Instance* parent = child.nested ? made.front().get() : root;
            if (child.display) {
                auto display = make<TestStatsDisplay>(child.name, parent);
                display->visible = child.visible;
                displays.push_back(display.get());
                made.push_back(display);
            } else {
                // A plain child gets a null entry, which keeps the displays lined up with the
                // case's children and expected lists.
                made.push_back(make<Sparkles>(child.name, parent));
                displays.push_back(nullptr);
            }
        }
        // Reads the flags afresh at each call, so the same lambda serves after the first and the
        // second run.
        auto visibility = [&] {
            std::vector<bool> v;
            for (TestStatsDisplay* display : displays)
                v.push_back(display && display->visible);
            return v;
        };
        StatsCommand stats(scene.dataModel.get());
        EXPECT_EQ(c.enabled, stats.isEnabled());
        EXPECT_EQ(c.ticked, stats.isChecked());
        stats.doIt(&scene.state);
        EXPECT_EQ(c.once, visibility());
        // The enabled flag is part of the expectation because the first child need not be
        // StatsHud1. With the second display alone, once.front() is true, yet the command must
        // stay unticked.
        EXPECT_EQ(c.enabled && c.once.front(), stats.isChecked()) << "the tick follows the first display";
        stats.doIt(&scene.state);
        EXPECT_EQ(c.twice, visibility());
        EXPECT_FALSE(scene.state.dirty) << "showing statistics is no edit";
        EXPECT_EQ(0u, scene.edits());
    }
}

// The game GUI's statistics panels are menu bars: the verb shows and hides
// them through their own visible flag.
TEST(GameCommands, StatsShowsAndHidesTheGameGuisPanels) {
    WithGuiRoot hooks;
    VerbScene scene;
    Instance* root = scene.dataModel->getGuiRoot();
    ASSERT_TRUE(root);
    auto first = Creatable<Instance>::createInstance<TopMenuBar>("StatsHud1", 1, true);
    auto second = Creatable<Instance>::createInstance<TopMenuBar>("StatsHud2", 1, true);
    // Both panels are hidden before they join the root, so the command starts unticked and the
    // first run has to show them.
    first->setVisible(false);
    second->setVisible(false);
    first->setParent(root);
    second->setParent(root);
    StatsCommand stats(scene.dataModel.get());
    EXPECT_TRUE(stats.isEnabled());
    EXPECT_FALSE(stats.isChecked());
    stats.doIt(&scene.state);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(stats.isChecked());
    // The second run must undo the first on both panels, which shows that the command inverts the
    // flag and does not just set it.
    stats.doIt(&scene.state);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
}
