/*
 * Exercises a HopperBin from its plain properties up to its behaviour when selected. The first
 * tests need no game: they set a bin type, texture or command on a loose bin, or go through the
 * reflection descriptors, and read the result back. The selection tests place a bin in the
 * Workspace of a locked DataModel and toggle it, watching either a counting verb or the Selected
 * and Deselected signals. One test toggles a bin without a parent, where just the selected flag
 * can change.
 */
#include "characters/backpack/HopperBin.h"

#include "characters/backpack/Backpack.h"
#include "characters/mouse/ScriptMouseCommand.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

using namespace VNT;

namespace {

std::shared_ptr<HopperBin> newBin() { return Creatable<Instance>::createInstance<HopperBin>(); }

std::string texture(const HopperBin& bin) { return bin.getTextureId().toString(); }

// A tool verb of the data model that counts its runs.
class ToolVerb : public Verb {
public:
    ToolVerb(VerbContainer* c, const std::string& name) : Verb(c, name) {}
    bool isEnabled() const override { return enabled; }
    // Keeps the state pointer for comparison only, so a test can tell which data state the bin
    // passed in.
    void doIt(IDataState* state) override {
        ++runs;
        dataState = state;
    }
    bool enabled = true;
    int runs = 0;
    IDataState* dataState = nullptr;
};

// Closes the game when the test scope ends. Declare it before the lock and the bins: locals are
// destroyed in reverse order, so the lock is released before close runs.
struct Game {
    Game() : game(DataModel::create(false)) {}
    ~Game() { DataModel::close(game, false); }
    std::shared_ptr<DataModel> game;
};

}  // namespace

TEST(HopperBin, BinTypeSetsTheIconExceptForScript) {
    auto bin = newBin();
    EXPECT_EQ(bin->getName(), "HopperBin");
    EXPECT_EQ(bin->getBinType(), HopperBin::Script);
    EXPECT_TRUE(texture(*bin).empty());
    bin->setBinType(HopperBin::Hammer);
    EXPECT_EQ(texture(*bin), "vntasset://Textures\\Hammer.png");
    bin->setBinType(HopperBin::Script);
    EXPECT_EQ(texture(*bin), "vntasset://Textures\\Hammer.png");
    // A bare name is wrapped into the full asset path, so "Custom" reads back as the Textures
    // folder entry with a .png ending.
    bin->setTextureName("Custom");
    EXPECT_EQ(texture(*bin), "vntasset://Textures\\Custom.png");
}

TEST(HopperBin, CommandIsTheExactItemName) {
    struct Case {
        const char* command;
        HopperBin::BinType type;
    } cases[] = {{"Rocket", HopperBin::Rocket}, {"rocket", HopperBin::Script}, {"GameTool", HopperBin::GameTool},
                 {"Laser", HopperBin::Laser},   {"", HopperBin::Script},       {"Rocket ", HopperBin::Script}};
    for (const Case& c : cases) {
        auto bin = newBin();
        // Starting from Grab shows that an unmatched command really writes Script, instead of
        // leaving the bin's initial type in place.
        bin->setBinType(HopperBin::Grab);
        bin->setCommand(c.command);
        EXPECT_EQ(bin->getBinType(), c.type) << c.command;
    }
}

TEST(HopperBin, ReflectedMembers) {
    const auto& d = HopperBin::classDescriptor();
    EXPECT_EQ(d.getBase()->name.toString(), "BackpackItem");
    auto binType = d.properties.findDescriptor("BinType");
    ASSERT_NE(binType, d.properties.end());
    auto command = d.properties.findDescriptor("Command");
    ASSERT_NE(command, d.properties.end());
    EXPECT_TRUE((*command)->isWriteOnly());
    auto textureId = d.properties.findDescriptor("TextureId");
    ASSERT_NE(textureId, d.properties.end());
    auto bin = newBin();
    (*command)->setValue(bin.get(), Reflection::Value(std::string("Clone")));
    EXPECT_EQ(bin->getBinType(), HopperBin::Clone);
    // Scripts reach by name the descriptors native code uses typed.
    auto selected = d.signals.findDescriptor("Selected");
    ASSERT_NE(selected, d.signals.end());
    // Compares addresses: a lookup by name must yield the same descriptor object, not an equal
    // copy.
    EXPECT_EQ(*selected, &HopperBin::selectedSignal());
    auto deselected = d.signals.findDescriptor("Deselected");
    ASSERT_NE(deselected, d.signals.end());
    EXPECT_EQ(*deselected, &HopperBin::deselectedSignal());
}

TEST(HopperBin, SelectingAToolBinRunsItsVerbAndTogglingDeselects) {
    Game g;
    DataModel::Lock lock(g.game);
    // The verb is never handed to the bin. The run count below shows that a Hammer bin reaches it
    // through the game under the name "HammerTool".
    auto* verb = new ToolVerb(g.game.get(), "HammerTool");
    auto bin = newBin();
    bin->setBinType(HopperBin::Hammer);
    bin->setParent(g.game->getWorkspace());
    bin->toggleSelected();
    EXPECT_TRUE(bin->isSelected());
    EXPECT_EQ(verb->runs, 1);
    EXPECT_EQ(verb->dataState, g.game->getWorkspace()->getDataState());
    bin->toggleSelected();
    EXPECT_FALSE(bin->isSelected());
    // A disabled verb is not run, so the count stays at 1, yet the bin still becomes selected.
    verb->enabled = false;
    bin->toggleSelected();
    EXPECT_TRUE(bin->isSelected());
    EXPECT_EQ(verb->runs, 1);
}

TEST(HopperBin, OutsideAGameSelectingOnlySetsTheFlag) {
    auto bin = newBin();
    for (HopperBin::BinType type : {HopperBin::Script, HopperBin::Grab}) {
        bin->setBinType(type);
        bin->toggleSelected();
        EXPECT_TRUE(bin->isSelected());
        bin->deselect();
        EXPECT_FALSE(bin->isSelected());
    }
}

TEST(HopperBin, ScriptBinHandsScriptsAMouseThenFiresDeselected) {
    Game g;
    DataModel::Lock lock(g.game);
    auto bin = newBin();
    bin->setParent(g.game->getWorkspace());
    std::vector<std::string> fired;
    auto selected = HopperBin::selectedSignal().connect(bin.get(), [&](std::shared_ptr<Instance> mouse) {
        fired.push_back("Selected " + (mouse ? mouse->getClassName().toString() : "none"));
    });
    auto deselected = HopperBin::deselectedSignal().connect(bin.get(), [&] { fired.push_back("Deselected"); });
    bin->toggleSelected();
    EXPECT_NE(dynamic_cast<ScriptMouseCommand*>(g.game->getWorkspace()->getMouseCommand()), nullptr);
    bin->toggleSelected();
    EXPECT_EQ(fired, (std::vector<std::string>{"Selected Mouse", "Deselected"}));
    // The cast gives null for any other command and for none, so this only requires that the
    // script mouse is no longer current.
    EXPECT_EQ(dynamic_cast<ScriptMouseCommand*>(g.game->getWorkspace()->getMouseCommand()), nullptr);
    // The handlers capture the vector by reference, and it is destroyed before the bin, so they
    // are disconnected while both still exist.
    selected.disconnect();
    deselected.disconnect();
}
