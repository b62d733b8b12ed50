#include "characters/mouse/Mouse.h"

#include "characters/mouse/ScriptMouseCommand.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/Value.h"
#include "V3D/GCamera.h"
#include "V3D/Rect2D.h"
#include "world/model/Workspace.h"

#include "characters/mouse/MouseScene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using test::MouseScene;
using test::MouseSignals;
using Names = std::vector<std::string>;

namespace {

bool near(const V3D::Vector3& a, const V3D::Vector3& b, float tolerance = 1e-3f) {
    return (a - b).length() <= tolerance;
}

// A script mouse command made current in the scene's workspace.
ScriptMouseCommand* install(MouseScene& scene) {
    auto* command = new ScriptMouseCommand(scene.workspace());
    scene.workspace()->setMouseCommand(command);
    return command;
}

}  // namespace

// The typed descriptors native code uses are the ones scripts reach by name.
TEST(Mouse, TypedSignalsAreTheReflectedOnes) {
    const auto& signals = Mouse::classDescriptor().signals;
    std::vector<std::pair<const Reflection::SignalDescriptor*, const char*>> cases = {
        {&Mouse::keyDownSignal(), "KeyDown"}};
    for (const auto& [typed, name] : test::plainMouseSignals())
        cases.emplace_back(typed, name);
    for (const auto& [typed, name] : cases) {
        auto it = signals.findDescriptor(name);
        ASSERT_NE(it, signals.end()) << name;
        EXPECT_EQ(*it, typed) << name;
    }
}

// Button, move and idle events keep the pointer; wheel and key events only
// fire, and other kinds do nothing.
TEST(Mouse, EventsFireTheirSignalsAndKeepThePointer) {
    MouseScene scene;
    std::shared_ptr<Mouse> mouse = install(scene)->getMouse();
    MouseSignals signals(mouse.get());
    const struct {
        int type;
        int key;
        const char* fired;
        bool kept;
    } cases[] = {
        {UserInputEvent::RIGHT_BUTTON_DOWN, 0, "Button2Down", true},
        {UserInputEvent::RIGHT_BUTTON_UP, 0, "Button2Up", true},
        {UserInputEvent::LEFT_BUTTON_DOWN, 0, "Button1Down", true},
        {UserInputEvent::LEFT_BUTTON_UP, 0, "Button1Up", true},
        {UserInputEvent::MOUSE_MOVE, 0, "Move", true},
        {UserInputEvent::MOUSE_IDLE, 0, "Idle", true},
        {UserInputEvent::WHEEL_FORWARD, 0, "WheelForward", false},
        {UserInputEvent::WHEEL_BACKWARD, 0, "WheelBackward", false},
        {UserInputEvent::KEY_DOWN, 'q', "KeyDown q", false},
        {UserInputEvent::LOOK_MOVE, 0, nullptr, false},
        {UserInputEvent::KEY_UP, 'q', nullptr, false},
    };
    std::int16_t at = 10;
    for (const auto& c : cases) {
        const int x = mouse->getX();
        const int y = mouse->getY();
        ++at;
        mouse->handleEvent(MouseScene::event(c.type, at, std::int16_t(at * 2), c.key), V3D::Vector2int16(640, 480));
        EXPECT_EQ(signals.take(), c.fired ? Names{c.fired} : Names{}) << c.type;
        EXPECT_EQ(mouse->getX(), c.kept ? at : x) << c.type;
        EXPECT_EQ(mouse->getY(), c.kept ? at * 2 : y) << c.type;
    }
    EXPECT_EQ(mouse->getViewSizeX(), 640);
    EXPECT_EQ(mouse->getViewSizeY(), 480);
}

TEST(Mouse, HitLooksPastTheLocalCharacterAndTargetDoesNot) {
    MouseScene scene;
    std::shared_ptr<Mouse> mouse = install(scene)->getMouse();
    mouse->handleEvent(MouseScene::event(UserInputEvent::MOUSE_MOVE), V3D::Vector2int16(800, 600));
    EXPECT_EQ(mouse->getTarget(), scene.torso.get());
    const V3D::CoordinateFrame hit = mouse->getHit();
    EXPECT_TRUE(near(hit.translation, V3D::Vector3(0, 3, -9)));  // the wall's near face
    const V3D::CoordinateFrame origin = mouse->getOrigin();
    EXPECT_TRUE(near(origin.translation, V3D::Vector3(0, 3, 30)));
    EXPECT_TRUE(near(origin.lookVector(), V3D::Vector3(0, 0, -1)));
    EXPECT_TRUE(near(origin.rotation.getColumn(1), V3D::Vector3(0, 1, 0)));
    EXPECT_TRUE(near(hit.lookVector(), origin.lookVector()));
}

// The camera sits on the corner of a spatial cell: pointed at any face it
// sees, Target is the brick and Hit lies where the pointer aims.
TEST(Mouse, HitAndTargetFindTheBrickOnEverySeenFace) {
    const struct {
        const char* name;
        V3D::Vector3 aim;
    } cases[] = {
        {"top centre", V3D::Vector3(10, 2, 0)},
        {"top by the far corner", V3D::Vector3(11.5f, 2, -1.5f)},
        {"front", V3D::Vector3(10, 1, 2)},
        {"side", V3D::Vector3(8, 1, 0.5f)},
    };
    for (const auto& c : cases) {
        MouseScene scene;
        auto target = test::brick("Target", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0), scene.workspace());
        target->setAnchored(true);
        V3D::CoordinateFrame eye(V3D::Vector3(0, 16, 24));
        eye.lookAtUpY(V3D::Vector3(10, 1, 0));
        scene.camera->setCoordinateFrame(eye);
        std::shared_ptr<Mouse> mouse = install(scene)->getMouse();
        const V3D::Vector3 pixel = scene.camera->getRenderCamera().project(c.aim, V3D::Rect2D(0, 0, 800, 600));
        mouse->handleEvent(MouseScene::event(UserInputEvent::MOUSE_MOVE, std::int16_t(pixel.x), std::int16_t(pixel.y)),
                           V3D::Vector2int16(800, 600));
        EXPECT_EQ(mouse->getTarget(), target.get()) << c.name;
        // The pointer stands on a whole pixel, a fifth of a stud at most from the aim.
        EXPECT_TRUE(near(mouse->getHit().translation, c.aim, 0.2f)) << c.name;
    }
}

TEST(Mouse, OverTheSkyHitIsFarAlongTheRayAndTargetIsNil) {
    MouseScene scene;
    std::shared_ptr<Mouse> mouse = install(scene)->getMouse();
    // The top edge of the view looks up past the wall's top.
    scene.camera->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 20, 30)));
    mouse->handleEvent(MouseScene::event(UserInputEvent::MOUSE_MOVE, 400, 0), V3D::Vector2int16(800, 600));
    EXPECT_EQ(mouse->getTarget(), nullptr);
    const V3D::CoordinateFrame origin = mouse->getOrigin();
    EXPECT_GT(origin.lookVector().y, 0.3f);
    EXPECT_TRUE(near(mouse->getHit().translation, origin.translation + origin.lookVector() * 10000.0f, 0.05f));
}

// A view that has not been drawn has no size: the pointer looks where the
// camera looks.
TEST(Mouse, WithoutAViewSizeThePointerLooksAlongTheCamera) {
    MouseScene scene;
    std::shared_ptr<Mouse> mouse = install(scene)->getMouse();
    mouse->handleEvent(MouseScene::event(UserInputEvent::MOUSE_MOVE, 123, 45), V3D::Vector2int16(0, 0));
    EXPECT_TRUE(near(mouse->getOrigin().lookVector(), V3D::Vector3(0, 0, -1)));
    EXPECT_TRUE(mouse->getHit().translation.isFinite());
}

// Once its command is gone every read fails with the same text, the icon
// is still taken, and the handlers are gone.
TEST(Mouse, AMouseWithoutItsCommandIsInactive) {
    MouseScene scene;
    std::shared_ptr<Mouse> mouse = install(scene)->getMouse();
    MouseSignals signals(mouse.get());
    scene.workspace()->resetMouseCommand();
    EXPECT_EQ(mouse->getCommand(), nullptr);
    EXPECT_FALSE(signals.anyConnected());
    const auto& properties = Mouse::classDescriptor().properties;
    for (const char* name : {"Hit", "Origin", "Target", "X", "Y", "ViewSizeX", "ViewSizeY", "Icon"}) {
        auto it = properties.findDescriptor(name);
        ASSERT_NE(it, properties.end()) << name;
        EXPECT_EQ((*it)->category.toString(), "Data") << name;
        EXPECT_EQ((*it)->isReadOnly(), std::string(name) != "Icon") << name;
        Reflection::Value value;
        try {
            (*it)->getValue(mouse.get(), value);
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "This Mouse is no longer active") << name;
        }
    }
    auto icon = properties.findDescriptor("Icon");
    EXPECT_NO_THROW((*icon)->setValue(mouse.get(), Reflection::Value(ContentId("vntasset://textures/aim.png"))));
}

// Through the workspace: the command stays current through clicks and keys,
// hands every event to its Mouse, and shows the Mouse's icon.
TEST(ScriptMouseCommand, TheWorkspaceRoutesTheViewsEventsToTheMouse) {
    MouseScene scene;
    ScriptMouseCommand* command = install(scene);
    std::shared_ptr<Mouse> mouse = command->getMouse();
    MouseSignals signals(mouse.get());
    EXPECT_EQ(command->getName(), "Mouse");
    const struct {
        int type;
        const char* fired;
    } steps[] = {
        {UserInputEvent::LEFT_BUTTON_DOWN, "Button1Down"},
        {UserInputEvent::MOUSE_MOVE, "Move"},
        {UserInputEvent::KEY_DOWN, "KeyDown e"},
        {UserInputEvent::LEFT_BUTTON_UP, "Button1Up"},
    };
    for (const auto& s : steps) {
        scene.workspace()->processInput(MouseScene::event(s.type, 200, 100, 'e'));
        EXPECT_EQ(signals.take(), Names{s.fired}) << s.type;
        EXPECT_EQ(scene.workspace()->getMouseCommand(), command) << s.type;
    }
    EXPECT_EQ(mouse->getX(), 200);
    EXPECT_EQ(mouse->getViewSizeX(), 800);
    EXPECT_EQ(mouse->getViewSizeY(), 600);
    mouse->setIcon(TextureId("vntasset://textures/aim.png"));
    EXPECT_EQ(command->getCursorName(), "vntasset://textures/aim.png");
}

// A handler of the Mouse may end its command (a new one is installed): the
// workspace keeps the new command.
TEST(ScriptMouseCommand, AHandlerMayEndItsCommand) {
    MouseScene scene;
    ScriptMouseCommand* command = install(scene);
    ScriptMouseCommand* next = nullptr;
    Mouse::button1DownSignal().connect(command->getMouse().get(), [&] {
        next = new ScriptMouseCommand(scene.workspace());
        scene.workspace()->setMouseCommand(next);
    });
    scene.workspace()->processInput(MouseScene::event(UserInputEvent::LEFT_BUTTON_DOWN));
    EXPECT_EQ(scene.workspace()->getMouseCommand(), next);
}
