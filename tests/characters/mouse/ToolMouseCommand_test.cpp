#include "characters/mouse/ToolMouseCommand.h"

#include "characters/humanoid/Humanoid.h"
#include "characters/tools/Tool.h"
#include "world/model/Workspace.h"

#include "characters/mouse/MouseScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tool_mouse_command_test {

using namespace VNT;
using test::MouseScene;
using Names = std::vector<std::string>;

namespace {

bool near(const V3D::Vector3& a, const V3D::Vector3& b, float tolerance = 1e-3f) {
    return (a - b).length() <= tolerance;
}

// The tool's and its Mouse's button signals, in one log.
struct ClickLog : test::SignalLog {
    ClickLog(Tool* tool, Mouse* mouse) {
        watch(tool, {{&Tool::activatedSignal(), "Activated"}, {&Tool::deactivatedSignal(), "Deactivated"}});
        watch(mouse, {{&Mouse::button1DownSignal(), "Button1Down"}, {&Mouse::button1UpSignal(), "Button1Up"}});
    }
};

struct HeldTool {
    explicit HeldTool(MouseScene& scene) : tool(test::toolAt(V3D::Vector3(20, 0.5f, 20), scene.character.get())) {}
    ToolMouseCommand* command() const { return tool->getToolMouseCommand(); }
    std::shared_ptr<Tool> tool;
};

}  // namespace

// In a solo game a click on the view activates the held tool, then tells
// the Mouse; the character aims at the point under the pointer, past
// itself.
TEST(ToolMouseCommand, AClickActivatesTheToolAndAimsTheCharacter) {
    MouseScene scene;
    HeldTool held(scene);
    ToolMouseCommand* command = held.command();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getName(), "ToolMouseCommand");
    ClickLog log(held.tool.get(), command->getMouse().get());

    scene.workspace()->processInput(MouseScene::event(UserInputEvent::LEFT_BUTTON_DOWN));
    EXPECT_EQ(log.fired, (Names{"Activated", "Button1Down"}));
    EXPECT_EQ(held.tool->getActivationState(), 1);
    EXPECT_EQ(held.tool->getBackendToolState(), Tool::Activated);
    EXPECT_TRUE(near(scene.humanoid->getTargetPoint(), V3D::Vector3(0, 3, -9)));
    EXPECT_EQ(scene.workspace()->getMouseCommand(), command);

    log.fired.clear();
    scene.workspace()->processInput(MouseScene::event(UserInputEvent::LEFT_BUTTON_UP));
    EXPECT_EQ(log.fired, (Names{"Deactivated", "Button1Up"}));
    EXPECT_EQ(held.tool->getActivationState(), 2);
    EXPECT_EQ(held.tool->getBackendToolState(), Tool::Equipped);
    EXPECT_EQ(scene.workspace()->getMouseCommand(), command);
}

// With nothing under the pointer the character aims 2048 studs out from its
// head along the pointer's ray.
TEST(ToolMouseCommand, MovingOverTheSkyAimsFarFromTheHead) {
    MouseScene scene;
    HeldTool held(scene);
    scene.camera->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 20, 30)));
    scene.workspace()->processInput(MouseScene::event(UserInputEvent::MOUSE_MOVE, 400, 0));
    const V3D::Vector3 look = held.command()->getMouse()->getOrigin().lookVector();
    EXPECT_TRUE(near(scene.humanoid->getTargetPoint(), scene.head->getPosition() + look * 2048.0f, 0.05f));
    EXPECT_EQ(held.tool->getActivationState(), 0);
}

// On a client a click only raises the count; the server steps the state.
TEST(ToolMouseCommand, OnAClientAClickRaisesTheCountAndTellsTheMouse) {
    MouseScene scene(true);
    HeldTool held(scene);
    ASSERT_NE(held.command(), nullptr);
    ClickLog log(held.tool.get(), held.command()->getMouse().get());
    scene.workspace()->processInput(MouseScene::event(UserInputEvent::LEFT_BUTTON_DOWN));
    EXPECT_EQ(log.fired, Names{"Button1Down"});
    EXPECT_EQ(held.tool->getActivationState(), 1);
    EXPECT_EQ(held.tool->getBackendToolState(), Tool::Equipped);
}

// A handler that puts the tool away during the click ends the command in
// the middle of its own handler: the click ends there, the Mouse hears
// nothing more, and the workspace keeps going with its default command.
TEST(ToolMouseCommand, AToolPutAwayDuringTheClickEndsTheCommandSafely) {
    const char* handlers[] = {"Activated", "Button1Down"};
    for (const char* handler : handlers) {
        MouseScene scene;
        HeldTool held(scene);
        std::shared_ptr<Mouse> mouse = held.command()->getMouse();
        ClickLog log(held.tool.get(), mouse.get());
        auto putAway = [&] { held.tool->setParent(scene.backpack.get()); };
        const bool activated = std::string(handler) == "Activated";
        const Reflection::TSignalDesc<>& signal =
            activated ? static_cast<const Reflection::TSignalDesc<>&>(Tool::activatedSignal())
                      : Mouse::button1DownSignal();
        Instance* source = activated ? static_cast<Instance*>(held.tool.get()) : mouse.get();
        signal.connect(source, putAway);
        scene.workspace()->processInput(MouseScene::event(UserInputEvent::LEFT_BUTTON_DOWN));
        EXPECT_EQ(held.tool->getToolMouseCommand(), nullptr) << handler;
        EXPECT_EQ(mouse->getCommand(), nullptr) << handler;
        EXPECT_EQ(scene.workspace()->getMouseCommand(), nullptr) << handler;  // no standard tools in this game
        // Put away while activated: Deactivated, and no Button1Down after
        // the tool's own handler ended the command.
        if (std::string(handler) == "Activated") {
            EXPECT_EQ(log.fired, (Names{"Activated", "Deactivated"}));
        }
        scene.workspace()->processInput(MouseScene::event(UserInputEvent::LEFT_BUTTON_UP));
        EXPECT_EQ(held.tool->getParent(), scene.backpack.get()) << handler;
    }
}

}  // namespace tool_mouse_command_test
