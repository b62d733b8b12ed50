#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include "core/DescribedCreatable.h"
#include "world/interfaces/GuiPointer.h"
#include "world/interfaces/GuiTarget.h"
#include "world/interfaces/ILocalBackpack.h"
#include "world/interfaces/UserInputEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace VNT {
namespace test {

// A const array at namespace scope has internal linkage unless it is first declared extern. The
// name is a template argument below, where the array's address counts and not its text.
extern const char sTestGuiRoot[];
const char sTestGuiRoot[] = "GuiRoot";
extern const char sTestLocalBackpack[];
const char sTestLocalBackpack[] = "LocalBackpack";

// A GUI target that answers as told and records what reached it.
class TestGuiRoot : public DescribedNonCreatable<TestGuiRoot, Instance, sTestGuiRoot>, public GuiTarget {
public:
    // Logs the call even when it declines the event, so the log shows who was asked and not who
    // answered. A target is returned only when both flags are set; capturing without handling has
    // no effect.
    Response processInput(const UserInputEvent& event) override {
        log->push_back(label);
        Response r;
        r.handled = handles;
        r.target = handles && captures ? this : nullptr;
        return r;
    }
    std::string label;
    bool handles = false;
    bool captures = false;
    // Not owned, and used without a check: it must be set before the first event arrives.
    std::vector<std::string>* log = nullptr;
};

class TestLocalBackpack : public DescribedCreatable<TestLocalBackpack, Instance, sTestLocalBackpack>,
                          public Service,
                          public GuiTarget,
                          public ILocalBackpack {
public:
    Response processInput(const UserInputEvent&) override { return Response(); }
    void update() override { ++updates; }
    // With three slots, slot 3 is accepted and slot 4 refused.
    bool selectSlot(int slot) override { return slot <= slots; }
    int updates = 0;
    int slots = 3;
};
// Built during static initialisation. The tests make no backpack themselves but ask the data model
// for one by name.
const TestLocalBackpack::Creator testLocalBackpackCreator;

}  // namespace test
}  // namespace VNT

namespace {

// Data models made while this lives get the recording GUI roots.
struct WithGuiRoots {
    // The data model receives the owning pointer, while roots keeps plain ones that are good only
    // as long as the model holds its GUI roots. Declare this before the model: locals are
    // destroyed in reverse order, so the log then outlives the roots that write to it.
    WithGuiRoots() {
        DataModel::guiHooks().newGuiRoot = [this] {
            auto root = Creatable<Instance>::createInstance<TestGuiRoot>();
            root->log = &log;
            roots.push_back(root.get());
            return std::shared_ptr<Instance>(root);
        };
    }
    ~WithGuiRoots() { DataModel::guiHooks().newGuiRoot = nullptr; }
    std::vector<std::string> log;
    std::vector<TestGuiRoot*> roots;
};

// Coordinates are narrowed to 16 bits, so keep them within that range.
UserInputEvent mouseDown(int x, int y) {
    UserInputEvent e;
    e.type = UserInputEvent::LEFT_BUTTON_DOWN;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    return e;
}

TEST(DataModelInput, TheOverlayRootIsAskedFirstAndACaptureComesBeforeIt) {
    WithGuiRoots gui;
    OpenDataModel game;
    ASSERT_EQ(2u, gui.roots.size());
    // The roots are listed in the order of their making: the normal one first, then the overlay.
    TestGuiRoot* root = gui.roots[0];
    TestGuiRoot* overlay = gui.roots[1];
    root->label = "root";
    overlay->label = "overlay";
    EXPECT_EQ(game.get(), root->getParent());
    EXPECT_EQ(game.get(), overlay->getParent());

    // Neither root handles this event, so both are asked and nothing is captured, yet the pointer
    // position is still updated.
    game->processUserInput(mouseDown(12, 34));
    EXPECT_EQ((std::vector<std::string>{"overlay", "root"}), gui.log);
    EXPECT_FLOAT_EQ(12.0f, GuiPointer::x);
    EXPECT_FLOAT_EQ(34.0f, GuiPointer::y);
    EXPECT_FALSE(game->isInputCaptureOutsideWorkspace());

    // The overlay still declines, so the event reaches the root, which names itself as the target
    // and thereby becomes the capture. The next event then goes to it alone, and the overlay is
    // missing from the log.
    root->handles = root->captures = true;
    gui.log.clear();
    game->processUserInput(mouseDown(1, 1));
    EXPECT_EQ(static_cast<GuiTarget*>(root), game->getInputCapture());
    EXPECT_TRUE(game->isInputCaptureOutsideWorkspace());
    gui.log.clear();
    game->processUserInput(mouseDown(1, 1));
    EXPECT_EQ((std::vector<std::string>{"root"}), gui.log) << "the capture answers first";
}

TEST(DataModelInput, NumberKeysGoToTheBackpackWhenItHasTheSlot) {
    OpenDataModel game;
    auto* backpack = dynamic_cast<TestLocalBackpack*>(game->findServiceByName(Name::declare("LocalBackpack")).get());
    ASSERT_NE(nullptr, backpack);
    UserInputEvent key;
    key.type = UserInputEvent::KEY_DOWN;
    // The digit is the slot number, counted from one: '3' asks for slot 3, which the backpack has,
    // and '4' for one beyond its three.
    key.key = '3';
    EXPECT_TRUE(game->processDefaultInput(key));
    key.key = '4';
    EXPECT_FALSE(game->processDefaultInput(key));
    game->step(1.0f / 30.0f);
    EXPECT_EQ(1, backpack->updates);
}

TEST(DataModelInput, BackspaceDropsTheCharactersToolsIntoTheWorld) {
    OpenDataModel game;
    auto players = make<TestPlayers>();
    players->setParent(game.get());
    auto character = make<ModelInstance>();
    character->setParent(game.workspace());
    // A plain pointer; the local variable above keeps the character alive.
    players->localCharacter = character.get();
    auto tool = make<TestToolInstance>();
    tool->setParent(character.get());
    UserInputEvent key;
    key.type = UserInputEvent::KEY_DOWN;
    key.key = UserInputEvent::KEY_BACKSPACE;
    // Goes through the full input path and not processDefaultInput, because the count of user
    // input on the players service is checked as well.
    game->processUserInput(key);
    EXPECT_EQ(game.workspace(), tool->getParent());
    EXPECT_EQ(1, players->inputs) << "a key press is user input";
}

}  // namespace
