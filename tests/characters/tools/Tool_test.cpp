/*
 * Checks that a tool's state follows from where it is parented, and that the state in turn drives
 * the grip weld, the mouse command and the signals scripts see. Most tests build a ToolScene, move
 * a tool between character, backpack and Workspace, and then compare its state, its parent and a
 * log of fired signals. When the log is attached matters: after setup it leaves out the first
 * equip, before setup it catches it, and take() empties it, so each check sees only what is new.
 * The last tests cover the Grip's vectors, copies and reflection.
 */
#include "characters/tools/Tool.h"

#include "characters/mouse/Mouse.h"
#include "characters/mouse/ToolMouseCommand.h"
#include "characters/tools/Flag.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/joints/Weld.h"

#include "characters/tools/ToolScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace tool_test {

using namespace VNT;
using test::make;
using test::ToolScene;
using test::ToolSignals;
using Names = std::vector<std::string>;

namespace {

// A NaN in either vector makes the comparison false, so a broken result fails the check instead of
// slipping through.
bool near(const V3D::Vector3& a, const V3D::Vector3& b, float tolerance = 1e-4f) {
    return (a - b).length() <= tolerance;
}

// The tolerance applies to each rotation column and to the translation separately, not to their
// sum.
bool nearFrame(const V3D::CoordinateFrame& a, const V3D::CoordinateFrame& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 3; ++i)
        if (!near(a.rotation.getColumn(i), b.rotation.getColumn(i), tolerance))
            return false;
    return near(a.translation, b.translation, tolerance);
}

// Sets the Grip view of that name: "forward", "up" or "right".
void setView(Tool& tool, const std::string& view, const V3D::Vector3& value) {
    if (view == "forward")
        tool.setGripForward(value);
    else if (view == "up")
        tool.setGripUp(value);
    else
        tool.setGripRight(value);
}

// Null means there is no child of that name or that it is not a Weld. The right arm itself has to
// exist.
Weld* rightGripOf(ToolScene& scene) { return dynamic_cast<Weld*>(scene.rightArm()->findFirstChildByName("RightGrip")); }

}  // namespace

TEST(Tool, WithoutAHandleItStaysAtZeroWhereverItGoes) {
    ToolScene scene;
    auto tool = make<Tool>();
    ToolSignals signals(tool.get());
    // The casts give the list one element type, as the three pointers differ. One tool visits all
    // three places, so the empty log below covers the moves between them as well.
    for (Instance* parent : {static_cast<Instance*>(scene.workspace()), static_cast<Instance*>(scene.character.get()),
                             static_cast<Instance*>(scene.backpack.get())}) {
        tool->setParent(parent);
        EXPECT_EQ(tool->getBackendToolState(), Tool::NoHandle) << parent->getName();
    }
    EXPECT_EQ(signals.take(), Names{});
}

TEST(Tool, StatesFollowWhereTheToolStands) {
    ToolScene scene;
    // The handle is already there, so the zero state below comes from being outside a game and not
    // from a missing part.
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), nullptr);
    EXPECT_EQ(tool->getBackendToolState(), Tool::NoHandle);  // outside any game
    tool->setParent(scene.backpack.get());
    EXPECT_EQ(tool->getBackendToolState(), Tool::HasHandle);
    tool->setParent(scene.workspace());
    EXPECT_EQ(tool->getBackendToolState(), Tool::InWorkspace);

    // A model with a humanoid and nothing else has no torso.
    auto bare = make<ModelInstance>();
    make<Humanoid>()->setParent(bare.get());
    bare->setParent(scene.workspace());
    tool->setParent(bare.get());
    EXPECT_EQ(tool->getBackendToolState(), Tool::OnCharacter);

    // Characters missing what a grip needs.
    for (const char* missing : {"Right Arm", "Right Shoulder"}) {
        // A new scene for each part, so that only one is missing at a time. The search is
        // recursive because the shoulder sits inside the torso and not directly under the
        // character.
        ToolScene other;
        Instance* part = other.character->findFirstChild(missing, true).get();
        ASSERT_NE(part, nullptr) << missing;
        part->setParent(nullptr);
        auto held = test::toolAt(V3D::Vector3(20, 0.5f, 20), other.character.get());
        // The torso is still found, so the state gets one step further than on the bare model
        // above, but without arm or shoulder it stops short of Equipped.
        EXPECT_EQ(held->getBackendToolState(), Tool::HasTorso) << missing;
        EXPECT_FALSE(held->isEquipped()) << missing;
    }
}

TEST(Tool, HeldInTheRightHandByTheRightGrip) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), nullptr);
    // Set before the tool is equipped, so the weld has to pick it up when it is made; the later
    // change tests updating a weld that already exists.
    tool->setGripPos(V3D::Vector3(0, 0, 1.5f));
    tool->setParent(scene.character.get());
    ASSERT_EQ(tool->getBackendToolState(), Tool::Equipped);
    EXPECT_TRUE(tool->isEquipped());
    Weld* weld = rightGripOf(scene);
    ASSERT_NE(weld, nullptr);
    PartInstance* handle = tool->getHandle();
    EXPECT_EQ(weld->getPart0(), scene.rightArm());
    EXPECT_EQ(weld->getPart1(), handle);
    EXPECT_FALSE(handle->getCanCollide());
    // One stud below the arm's centre, the tool's forward axis down the arm.
    const V3D::CoordinateFrame c0 = weld->getC0();
    EXPECT_TRUE(near(c0.translation, V3D::Vector3(0, -1, 0)));
    EXPECT_TRUE(near(c0.lookVector(), V3D::Vector3(0, -1, 0)));
    // Looking down with the up axis along -z leaves the x axis where it was, so the hand frame is
    // the arm's turned a quarter about x.
    EXPECT_TRUE(near(c0.rotation.getColumn(1), V3D::Vector3(0, 0, -1)));
    EXPECT_TRUE(nearFrame(weld->getC1(), tool->getGrip()));
    // A weld keeps arm * C0 equal to handle * C1, which solved for the handle gives this product.
    // With a grip of (0, 0, 1.5) the handle's centre lies 1 + 1.5 = 2.5 studs below the arm's
    // centre, in the arm's frame.
    EXPECT_TRUE(nearFrame(handle->getCoordinateFrame(),
                          scene.rightArm()->getCoordinateFrame() * c0 * tool->getGrip().inverse(), 1e-3f));

    // A new Grip moves the held handle at once.
    tool->setGripPos(V3D::Vector3(0, 0, -1));
    // The weld pointer from before is read again: a new grip changes C1 of the same weld and does
    // not replace it.
    EXPECT_TRUE(nearFrame(weld->getC1(), tool->getGrip()));
}

// The game's views redraw for a new Grip, also of a tool outside the
// Workspace; the same Grip again changes nothing.
TEST(Tool, ANewGripRedrawsTheViews) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.backpack.get());
    struct Redraws : Listener<Workspace, DrawChanged> {
        int count = 0;
        void onEvent(Workspace*, const DrawChanged&) override { ++count; }
    } redraws;
    // The qualified name picks the DrawChanged notifier of the Workspace. The listener lives on
    // the stack, so it is removed again before the test ends.
    scene.workspace()->Notifier<Workspace, DrawChanged>::addListener(&redraws);
    tool->setGripPos(V3D::Vector3(0, 0, -1));
    tool->setGripPos(V3D::Vector3(0, 0, -1));
    scene.workspace()->Notifier<Workspace, DrawChanged>::removeListener(&redraws);
    EXPECT_EQ(redraws.count, 1);
}

TEST(Tool, TouchPickupEquipsOnceAndSendsTheHeldToolToTheBackpack) {
    ToolScene scene;
    auto held = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get(), "Held");
    auto lying = test::toolAt(V3D::Vector3(-20, 0.5f, 20), scene.workspace(), "Lying");
    ASSERT_EQ(lying->getBackendToolState(), Tool::InWorkspace);
    // Attached after both tools are placed, so the log of the held tool starts without the
    // Equipped of its setup.
    ToolSignals heldSignals(held.get());
    ToolSignals lyingSignals(lying.get());

    lying->getHandle()->fireTouched(scene.leftLeg());
    EXPECT_EQ(lying->getParent(), scene.character.get());
    EXPECT_EQ(lying->getBackendToolState(), Tool::Equipped);
    EXPECT_EQ(lyingSignals.take(), Names{"Equipped"});
    // The hand takes one tool at a time on a pickup: the old one goes to the player's backpack,
    // not to the ground, and loses its grip before the new weld is checked.
    EXPECT_EQ(held->getParent(), scene.backpack.get());
    EXPECT_EQ(held->getBackendToolState(), Tool::HasHandle);
    EXPECT_EQ(heldSignals.take(), Names{"Unequipped"});
    ASSERT_NE(rightGripOf(scene), nullptr);
    EXPECT_EQ(rightGripOf(scene)->getPart1(), lying->getHandle());

    // A held tool's handle no longer picks anything up.
    lying->getHandle()->fireTouched(scene.leftLeg());
    EXPECT_EQ(lyingSignals.take(), Names{});
}

TEST(Tool, TouchesThatPickNothingUp) {
    struct Case {
        const char* what;
        bool playerless;
        bool flagHeld;
        bool baseplate;
    };
    // Each row spoils one condition and leaves the others good, so a pickup that still went
    // through would point at the condition that was not checked.
    const Case cases[] = {
        {"a part that is no character's", false, false, true},
        {"a character of no player", true, false, false},
        {"a character holding a tool that refuses to go", false, true, false},
    };
    for (const Case& c : cases) {
        ToolScene scene;
        // The character stays in the Workspace with its humanoid; only the player's link to it is
        // cut.
        if (c.playerless)
            scene.player->character.reset();
        if (c.flagHeld) {
            // Parenting the flag straight to the character skips the team check, which is not the
            // point here. What counts is that it cannot be unequipped to make room.
            auto flag = make<Flag>();
            test::brick("Handle", V3D::Vector3(1, 1, 4), V3D::Vector3(20, 0.5f, 20), flag.get());
            flag->setParent(scene.character.get());
        }
        auto lying = test::toolAt(V3D::Vector3(-20, 0.5f, 20), scene.workspace());
        lying->getHandle()->fireTouched(c.baseplate ? scene.baseplate.get() : scene.leftLeg());
        EXPECT_EQ(lying->getParent(), scene.workspace()) << c.what;
        EXPECT_EQ(lying->getBackendToolState(), Tool::InWorkspace) << c.what;
    }
}

// Losing the shoulder takes the grip away: the tool drops in front of the
// character, 8 studs ahead and 4 up, spinning, and can be picked up again.
TEST(Tool, LosingTheShoulderDropsTheToolInFrontOfTheCharacter) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
    ToolSignals signals(tool.get());
    // Taken before the shoulder goes, so the expected drop point does not depend on what the
    // character does afterwards.
    const V3D::CoordinateFrame location = scene.character->getLocation();
    scene.torso->findFirstChildByName("Right Shoulder")->setParent(nullptr);
    EXPECT_EQ(tool->getBackendToolState(), Tool::HasTorso);
    EXPECT_EQ(signals.take(), Names{"Unequipped"});
    EXPECT_EQ(rightGripOf(scene), nullptr);
    PartInstance* handle = tool->getHandle();
    EXPECT_TRUE(handle->getCanCollide());
    // For a character at the origin facing -z this is (0, 4, -8) from its location.
    EXPECT_TRUE(near(handle->getPosition(), location.translation + V3D::Vector3(0, 4, 0) + location.lookVector() * 8.0f,
                     1e-3f));
    EXPECT_TRUE(near(handle->getRotVelocity(), V3D::Vector3(1, 1, 1)));
}

TEST(Tool, RemovingTheGripWeldLeavesTheState) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
    ToolSignals signals(tool.get());
    // Unlike losing the shoulder, losing the weld alone is not taken as letting go: no signal
    // fires and the tool still counts as equipped.
    rightGripOf(scene)->setParent(nullptr);
    EXPECT_EQ(tool->getBackendToolState(), Tool::Equipped);
    EXPECT_EQ(signals.take(), Names{});
}

// With the tool held and ActivationState 2, each new value fires the pair
// its parity (and, for a jump, the parity before it) asks for.
TEST(Tool, ActivationStateParityFiresTheSignals) {
    const struct {
        int value;
        Names fired;
        int state;
    } cases[] = {
        {3, {"Activated"}, Tool::Activated},
        {6, {"Activated", "Deactivated"}, Tool::Equipped},
        {5, {"Activated"}, Tool::Activated},
        {2, {}, Tool::Equipped},
        {1, {}, Tool::Equipped},
    };
    // Starting from 2, 3 is one step to odd and fires Activated. 6 is even again, so an odd count
    // was passed and both signals fire. 5 fires only Activated, although it also jumps. 2 is no
    // change, and 1 is lower and is ignored.
    for (const auto& c : cases) {
        ToolScene scene;
        auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
        // Done before the log is attached, since going from 0 to 2 is itself a jump between even
        // counts.
        tool->setActivationState(2);
        ToolSignals signals(tool.get());
        tool->setActivationState(c.value);
        EXPECT_EQ(signals.take(), c.fired) << c.value;
        EXPECT_EQ(tool->getBackendToolState(), c.state) << c.value;
        // The count does not go down: setting 1 leaves it at 2.
        EXPECT_EQ(tool->getActivationState(), std::max(2, c.value)) << c.value;
    }
}

TEST(Tool, ActivateAndDeactivateMoveToTheNextOddAndEvenCounts) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
    ToolSignals signals(tool.get());
    tool->activate();
    EXPECT_EQ(tool->getActivationState(), 1);
    // Activating at an odd count skips the even one between: 1 goes to 3, which fires Deactivated
    // for the 2 passed over and then Activated. In the same way, deactivating at 4 goes to 6 and
    // fires both.
    tool->activate();
    EXPECT_EQ(tool->getActivationState(), 3);
    tool->deactivate();
    EXPECT_EQ(tool->getActivationState(), 4);
    tool->deactivate();
    EXPECT_EQ(tool->getActivationState(), 6);
    EXPECT_EQ(signals.take(),
              (Names{"Activated", "Deactivated", "Activated", "Deactivated", "Activated", "Deactivated"}));
    // At the largest count there is no next one.
    tool->setActivationState(2147483647);
    tool->deactivate();
    tool->activate();
    EXPECT_EQ(tool->getActivationState(), 2147483647);
}

TEST(Tool, StateChangesFireInOrder) {
    ToolScene scene(false);
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
    ToolSignals signals(tool.get());
    // The steps run on one tool, each from where the last one ended. A jump fires the signals of
    // the states it crosses in order: from Activated down to HasTorso the tool is first
    // deactivated, then unequipped, and the way up is the reverse.
    const struct {
        int to;
        Names fired;
    } steps[] = {
        {Tool::Activated, {"Activated"}},
        {Tool::HasTorso, {"Deactivated", "Unequipped"}},
        {Tool::Activated, {"Equipped", "Activated"}},
        // Values that are no state change nothing.
        {7, {}},
        {-1, {}},
        {1000000000, {}},
    };
    for (const auto& s : steps) {
        tool->setBackendToolState(s.to);
        EXPECT_EQ(signals.take(), s.fired) << s.to;
    }
    // Still the state of the third step, so the three values out of range were dropped and not
    // clamped to the nearest state.
    EXPECT_EQ(tool->getBackendToolState(), Tool::Activated);
}

// A mouse that no command feeds is inactive: another player's tool, or any
// tool on a server, hands one to Equipped.
TEST(Tool, EquippedHandsAnInactiveMouseWhenTheToolIsNotTheLocalPlayers) {
    ToolScene scene(false);
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), nullptr);
    // Attached before the tool reaches the character, because the mouse is handed over only as the
    // argument of Equipped.
    ToolSignals signals(tool.get());
    tool->setParent(scene.character.get());
    auto* mouse = dynamic_cast<Mouse*>(signals.mouse().get());
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->getCommand(), nullptr);
    // Written out by hand because the message is checked too, not just the exception type. FAIL
    // covers the case where nothing is thrown.
    try {
        mouse->getX();
        FAIL() << "read an inactive mouse";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "This Mouse is no longer active");
    }
    EXPECT_EQ(tool->getToolMouseCommand(), nullptr);
}

// The local player's tool installs its mouse command while held; once the
// tool is put away the command is gone and its Mouse inactive, though the
// Mouse still takes an icon.
TEST(Tool, TheLocalPlayersToolCommandsTheMouseWhileHeld) {
    ToolScene scene;
    Workspace* workspace = scene.workspace();
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), nullptr);
    ToolSignals signals(tool.get());
    tool->setParent(scene.character.get());
    ToolMouseCommand* command = tool->getToolMouseCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(workspace->getMouseCommand(), command);
    EXPECT_EQ(command->getTool(), tool);
    auto mouse = std::dynamic_pointer_cast<Mouse>(signals.mouse());
    // The Mouse that scripts receive from Equipped is the one the command feeds, not a second
    // object.
    ASSERT_EQ(mouse, command->getMouse());
    EXPECT_NO_THROW(mouse->getHit());

    int presses = 0;
    // Connected while the mouse is active, to show below that putting the tool away also cuts
    // handlers attached to it.
    Reflection::Connection pressed = Mouse::button1DownSignal().connect(mouse.get(), [&] { ++presses; });

    tool->setParent(scene.backpack.get());
    EXPECT_EQ(tool->getToolMouseCommand(), nullptr);
    // The old command is gone by now, so its pointer is only compared and never followed.
    EXPECT_NE(workspace->getMouseCommand(), static_cast<MouseCommand*>(command));
    EXPECT_EQ(mouse->getCommand(), nullptr);
    EXPECT_FALSE(pressed.connected());
    EXPECT_THROW(mouse->getHit(), std::runtime_error);
    // The test's own reference keeps the Mouse alive. Reading its hit throws by now, but setting
    // the icon must not.
    mouse->setIcon(TextureId("vntasset://textures/cursor.png"));
    EXPECT_EQ(signals.take(), (Names{"Equipped", "Unequipped"}));
    EXPECT_EQ(presses, 0);
}

TEST(Tool, AReplacedCommandIsForgotten) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
    ASSERT_NE(tool->getToolMouseCommand(), nullptr);
    // The test does not delete the new command; it hands it over to the Workspace. The tool is
    // still held at this point, yet stops reporting a command of its own.
    scene.workspace()->setMouseCommand(new ScriptMouseCommand(scene.workspace()));
    EXPECT_EQ(tool->getToolMouseCommand(), nullptr);
    // Remembered so that the check after the tool is put away can tell whether the tool touched
    // it.
    auto* other = scene.workspace()->getMouseCommand();
    tool->setParent(scene.backpack.get());
    // The tool does not reset a command that is not its own.
    EXPECT_EQ(scene.workspace()->getMouseCommand(), other);
}

// A client equips the local player's tool by itself when it arrives under
// the character, without stepping: the weld is the server's.
TEST(Tool, AClientEquipsTheLocalPlayersToolByItself) {
    ToolScene scene(true, true);
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), nullptr);
    ToolSignals signals(tool.get());
    tool->setParent(scene.character.get());
    EXPECT_EQ(tool->getBackendToolState(), Tool::Equipped);
    // The state says Equipped although there is no weld, so on a client the state cannot be used
    // as proof that the grip exists.
    EXPECT_EQ(rightGripOf(scene), nullptr);
    ASSERT_NE(tool->getToolMouseCommand(), nullptr);
    EXPECT_EQ(signals.mouse(), tool->getToolMouseCommand()->getMouse());
    // Activation on a client only counts; the server steps the state.
    tool->activate();
    EXPECT_EQ(tool->getActivationState(), 1);
    EXPECT_EQ(tool->getBackendToolState(), Tool::Equipped);
    tool->setBackendToolState(Tool::Activated);  // as replication brings it
    tool->setParent(scene.workspace());
    // The client falls back to zero instead of working out InWorkspace as a solo game does. From
    // Activated that crosses two states, hence Deactivated before Unequipped in the log.
    EXPECT_EQ(tool->getBackendToolState(), Tool::NoHandle);
    EXPECT_EQ(tool->getToolMouseCommand(), nullptr);
    EXPECT_EQ(signals.take(), (Names{"Equipped", "Activated", "Deactivated", "Unequipped"}));
}

// Backspace drops the local character's tools, as Tool::dropTools does.
TEST(Tool, DroppedToolsGoToTheWorkspace) {
    for (const bool backspace : {true, false}) {
        ToolScene scene;
        auto first = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get(), "First");
        // Parenting two tools directly puts both under the character without one replacing the
        // other, so the drop has to deal with more than the first tool it finds.
        auto second = test::toolAt(V3D::Vector3(-20, 0.5f, 20), scene.character.get(), "Second");
        ToolSignals signals(first.get());
        if (backspace) {
            UserInputEvent key;
            key.type = UserInputEvent::KEY_DOWN;
            key.key = UserInputEvent::KEY_BACKSPACE;
            // The key goes in through the game's own input path, so this run also covers the route
            // from the key to the drop.
            scene.dataModel->processUserInput(key);
        } else {
            Tool::dropTools(scene.character.get());
        }
        for (const auto& tool : {first, second}) {
            EXPECT_EQ(tool->getParent(), scene.workspace()) << tool->getName() << backspace;
            EXPECT_EQ(tool->getBackendToolState(), Tool::InWorkspace) << tool->getName() << backspace;
            // Holding a tool turns its handle's collision off, so the drop has to turn it on
            // again.
            EXPECT_TRUE(tool->getHandle()->getCanCollide()) << tool->getName() << backspace;
        }
        EXPECT_EQ(signals.take(), Names{"Unequipped"}) << backspace;
        EXPECT_EQ(Tool::findFirstTool(scene.character.get()), nullptr) << backspace;
    }
}

// A handler that puts the tool back as it is unequipped: the drop does not
// go on for ever, and the tool ends up held as anywhere else, with one grip.
TEST(Tool, AToolPutBackWhileDroppingIsHeldOnce) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
    int unequips = 0;
    Reflection::Connection back = Tool::unequippedSignal().connect(tool.get(), [&] {
        // The limit lets the test end even if each drop were answered by another: from the
        // fiftieth call on, the tool is no longer put back, and the count below fails.
        if (++unequips < 50)
            tool->setParent(scene.character.get());
    });
    Tool::dropTools(scene.character.get());
    back.disconnect();
    EXPECT_LT(unequips, 50);
    EXPECT_EQ(tool->getParent(), scene.character.get());
    EXPECT_EQ(tool->getBackendToolState(), Tool::Equipped);
    int grips = 0;
    // Counted by name over all the children, because a lookup by name would return one grip and
    // hide a second.
    for (const auto& child : *scene.rightArm()->getChildren())
        grips += child->getName() == "RightGrip" ? 1 : 0;
    EXPECT_EQ(grips, 1);
    ASSERT_NE(rightGripOf(scene), nullptr);
    EXPECT_EQ(rightGripOf(scene)->getPart1(), tool->getHandle());
}

// A handler that puts the tool away as it is equipped: the tool ends up as
// anywhere else in the backpack, unwelded.
TEST(Tool, AToolPutAwayAsItIsEquippedEndsUpUnheld) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), nullptr);
    ToolSignals signals(tool.get());
    // The handler moves the tool while the outer setParent to the character is still under way, so
    // the inner move has to win and the outer one must not weld the handle afterwards.
    Reflection::Connection away = Tool::equippedSignal().connect(
        tool.get(), [&](std::shared_ptr<Instance>) { tool->setParent(scene.backpack.get()); });
    tool->setParent(scene.character.get());
    away.disconnect();
    EXPECT_EQ(tool->getParent(), scene.backpack.get());
    EXPECT_EQ(tool->getBackendToolState(), Tool::HasHandle);
    EXPECT_EQ(rightGripOf(scene), nullptr);
    EXPECT_TRUE(tool->getHandle()->getCanCollide());
    EXPECT_EQ(tool->getToolMouseCommand(), nullptr);
    // The log still reads as one full pair, so scripts see each equip ended by an unequip.
    EXPECT_EQ(signals.take(), (Names{"Equipped", "Unequipped"}));
}

TEST(Tool, BackpackClicksEquipAndPutAway) {
    ToolScene scene;
    auto held = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get(), "Held");
    auto carried = test::toolAt(V3D::Vector3(-20, 0.5f, 20), scene.backpack.get(), "Carried");
    // A click on a carried tool swaps it with the one in hand; a click on the tool in hand,
    // further down, puts it away.
    carried->onBackpackClicked();
    EXPECT_EQ(carried->getParent(), scene.character.get());
    EXPECT_TRUE(carried->isEquipped());
    EXPECT_EQ(held->getParent(), scene.backpack.get());
    carried->onBackpackClicked();
    EXPECT_EQ(carried->getParent(), scene.backpack.get());
    // From the Workspace the tool is under no character, and it still finds its way to the
    // backpack.
    held->setParent(scene.workspace());
    held->returnToBackpack();
    EXPECT_EQ(held->getParent(), scene.backpack.get());
}

TEST(Tool, NothingReplacesAHeldFlag) {
    ToolScene scene;
    // On a team and of another colour than the flag's 21, so the touch below is a legal pickup and
    // the flag gets into the hand the normal way.
    scene.player->neutral = false;
    scene.player->teamColor = BrickColor(23);
    auto flag = make<Flag>();
    flag->setTeamColor(BrickColor(21));
    test::brick("Handle", V3D::Vector3(1, 1, 4), V3D::Vector3(20, 0.5f, 20), flag.get());
    flag->setParent(scene.workspace());
    flag->getHandle()->fireTouched(scene.leftLeg());
    ASSERT_EQ(flag->getParent(), scene.character.get());
    EXPECT_TRUE(flag->isEquipped());

    auto carried = test::toolAt(V3D::Vector3(-20, 0.5f, 20), scene.backpack.get());
    // Equipping this tool would first have to clear the hand. The flag refuses to leave, so the
    // new tool stays where it is instead of joining it.
    carried->onBackpackClicked();
    EXPECT_EQ(carried->getParent(), scene.backpack.get());
    flag->onBackpackClicked();
    EXPECT_EQ(flag->getParent(), scene.character.get());
    // The direct call is refused as well, so a held flag cannot be put away by going around the
    // click.
    flag->returnToBackpack();
    EXPECT_EQ(flag->getParent(), scene.character.get());
}

TEST(Tool, GripViewsTurnTheGrip) {
    const V3D::Vector3 s(0.0f, 0.70710678f, 0.70710678f);
    const struct {
        const char* view;
        V3D::Vector3 value;
        V3D::Vector3 right, up, back;
    } cases[] = {
        {"forward", V3D::Vector3(0, 0.5f, -0.5f), V3D::Vector3(1, 0, 0), V3D::Vector3(0, s.y, s.z),
         V3D::Vector3(0, -s.y, s.z)},
        {"up", V3D::Vector3(0, 0, 2), V3D::Vector3(1, 0, 0), V3D::Vector3(0, 0, 1), V3D::Vector3(0, -1, 0)},
        {"right", V3D::Vector3(0, 0, 3), V3D::Vector3(0, 0, 1), V3D::Vector3(0, 1, 0), V3D::Vector3(-1, 0, 0)},
    };
    // The given vector is scaled to length 1 and becomes its axis, and the others are rebuilt at
    // right angles. Up = (0, 0, 2) gives up (0, 0, 1), keeps right at (1, 0, 0), and back becomes
    // right x up = (0, -1, 0). The position (1, 2, 3) must come through unchanged.
    for (const auto& c : cases) {
        auto tool = make<Tool>();
        tool->setGripPos(V3D::Vector3(1, 2, 3));
        setView(*tool, c.view, c.value);
        const V3D::Matrix3& r = tool->getGrip().rotation;
        EXPECT_TRUE(near(r.getColumn(0), c.right)) << c.view;
        EXPECT_TRUE(near(r.getColumn(1), c.up)) << c.view;
        EXPECT_TRUE(near(r.getColumn(2), c.back)) << c.view;
        EXPECT_TRUE(near(tool->getGripPos(), V3D::Vector3(1, 2, 3))) << c.view;
    }
}

// A vector with no direction, or one along the axis a view turns from, has
// no answer: the Grip stays and nothing is announced.
TEST(Tool, GripViewsIgnoreVectorsWithoutAnAnswer) {
    const float nan = std::nanf("");
    const struct {
        const char* view;
        V3D::Vector3 value;
    } cases[] = {
        {"forward", V3D::Vector3(0, 0, 0)},   {"up", V3D::Vector3(0, 0, 0)},        {"right", V3D::Vector3(0, 0, 0)},
        {"forward", V3D::Vector3(0, 3, 0)},   {"up", V3D::Vector3(-1, 0, 0)},       {"right", V3D::Vector3(0, 2, 0)},
        {"forward", V3D::Vector3(nan, 0, 1)}, {"up", V3D::Vector3(0, INFINITY, 0)},
    };
    for (const auto& c : cases) {
        ToolScene scene;
        // Held, so that a grip that did change would also move the handle and show up in the last
        // check.
        auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
        const V3D::CoordinateFrame before = tool->getHandle()->getCoordinateFrame();
        int changes = 0;
        struct Count : Listener<Instance, PropertyChanged> {
            // A pointer, because a local struct cannot use the variables of the function around
            // it. It is set before the listener is added.
            int* n;
            void onEvent(Instance*, const PropertyChanged&) override { ++*n; }
        } count;
        count.n = &changes;
        tool->addListener(&count);
        setView(*tool, c.view, c.value);
        tool->removeListener(&count);
        // Exact comparison on purpose: the grip was never set, so it must still be the identity
        // and not just close to it.
        EXPECT_EQ(tool->getGrip(), V3D::CoordinateFrame()) << c.view << " " << c.value.x << c.value.y << c.value.z;
        EXPECT_EQ(changes, 0) << c.view;
        EXPECT_TRUE(nearFrame(tool->getHandle()->getCoordinateFrame(), before)) << c.view;
    }
}

// A copy (and a file) brings the Grip but not the states: they are worked
// out wherever the copy is put.
TEST(Tool, CopiesKeepTheGripButNotTheStates) {
    ToolScene scene;
    auto tool = test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get());
    tool->setGripPos(V3D::Vector3(0, 0, 2));
    // Together with the new grip this gives the tool a non-zero count and state, so the zeros in
    // the copy show that they were left behind.
    tool->activate();
    ASSERT_EQ(tool->getBackendToolState(), Tool::Activated);
    auto copy = std::dynamic_pointer_cast<Tool>(tool->clone());
    ASSERT_NE(copy, nullptr);
    // Zero although the copy has a handle, as for a tool outside any game.
    EXPECT_EQ(copy->getBackendToolState(), Tool::NoHandle);
    EXPECT_EQ(copy->getActivationState(), 0);
    EXPECT_TRUE(nearFrame(copy->getGrip(), tool->getGrip()));
    EXPECT_NE(copy->getHandle(), nullptr);
}

TEST(Tool, LocationIsTheHandlesFrame) {
    auto tool = make<Tool>();
    // Without a handle the answer is the identity frame. With one, the tool needs no game or
    // parent to give its location.
    EXPECT_EQ(tool->getLocation(), V3D::CoordinateFrame());
    auto withHandle = test::toolAt(V3D::Vector3(5, 6, 7), nullptr);
    EXPECT_TRUE(near(withHandle->getLocation().translation, V3D::Vector3(5, 6, 7)));
}

// Flags as files and the property grid see them: 1 shown, 4 saved and
// replicated.
TEST(Tool, ReflectedMembers) {
    const auto& cls = Tool::classDescriptor();
    // Only Grip is saved; the position and the three directions are views of it, so they are shown
    // but not written a second time. Enabled is both, 1 + 4 = 5.
    const struct {
        const char* name;
        const char* category;
        int flags;
    } rows[] = {
        {"Grip", "Appearance", 4},
        {"GripPos", "Appearance", 1},
        {"GripForward", "Appearance", 1},
        {"GripUp", "Appearance", 1},
        {"GripRight", "Appearance", 1},
        {"BackendToolState", "Appearance", 4},
        {"ActivationState", "Appearance", 4},
        {"Enabled", "State", 5},
    };
    for (const auto& r : rows) {
        auto it = cls.properties.findDescriptor(r.name);
        ASSERT_NE(cls.properties.end(), it) << r.name;
        const Reflection::PropertyDescriptor& p = **it;
        EXPECT_EQ(p.category.toString(), r.category) << r.name;
        EXPECT_EQ((p.isPublic() ? 1 : 0) | (p.isStreaming() ? 4 : 0), r.flags) << r.name;
    }
    // The typed descriptors native code uses are the ones scripts reach by
    // name.
    const std::pair<const Reflection::SignalDescriptor*, const char*> signals[] = {
        {&Tool::equippedSignal(), "Equipped"},
        {&Tool::unequippedSignal(), "Unequipped"},
        {&Tool::activatedSignal(), "Activated"},
        {&Tool::deactivatedSignal(), "Deactivated"}};
    for (const auto& [typed, name] : signals) {
        auto it = cls.signals.findDescriptor(name);
        ASSERT_NE(cls.signals.end(), it) << name;
        // Compares addresses: it has to be the same descriptor object, or a handler connected by
        // name and one connected from native code would listen to different signals.
        EXPECT_EQ(*it, typed) << name;
    }
    // Creation by class name has to work as well, and gives the new instance that name by default.
    auto made = Creatable<Instance>::create(&Name::lookup("Tool"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::static_pointer_cast<Instance>(made)->getName(), "Tool");
}

}  // namespace tool_test
