// The surface tools change the clicked face, one undo step per click.
#include "editing/tools/SurfaceTools.h"

#include "editing/tools/DecalTool.h"
#include "editing/verbs/VerbScene.h"
#include "world/parts/Decal.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VNT;
using namespace VNT::test;

namespace {

// A part whose top face lies under the view's centre line.
struct SurfaceScene : VerbScene {
    // The block is 1.2 high and centred at y 0.6, so it stands on y 0 with its top at y 1.2. The
    // history is reset last, so that making the block is not counted among the edits a test
    // measures.
    SurfaceScene() {
        block = part("Block", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
        workspace()->setMouseCommand(nullptr);
        history()->resetToBase();
    }
    // Press and release go to the same pixel, so the tool sees a click without a drag. The tool is
    // installed first because the workspace hands events to its current command.
    void click(MouseCommand* tool, const V3D::Vector3& point) {
        workspace()->setMouseCommand(tool);
        send(at(UserInputEvent::LEFT_BUTTON_DOWN, point));
        send(at(UserInputEvent::LEFT_BUTTON_UP, point));
    }
    void clickTop(MouseCommand* tool) { click(tool, V3D::Vector3(0, 1.2f, 0)); }
    // A reference into the block, so setters called through it change the part itself, and later
    // reads see what a tool did.
    Surface& top() { return block->getSurface(FaceTop); }
    std::shared_ptr<PartInstance> block;
};

}  // namespace

TEST(SurfaceTools, EachToolSetsItsLook) {
    struct Case {
        const char* name;
        // A maker rather than a finished tool, because a tool needs the workspace of the scene,
        // and each row builds its own scene.
        std::function<MouseCommand*(Workspace*)> make;
        SurfaceType type;
        Controller::InputType input;
        // The values expected in the face's A and B parameters after the click.
        float a, b;
        // Whether the tool is still the current command after its click; the three motor tools are
        // not.
        bool sticky;
    };
    const Case cases[] = {
        {"Flat", [](Workspace* w) { return new FlatTool(w); }, SMOOTH, Controller::NoInput, -0.5f, 0.5f, true},
        {"Glue", [](Workspace* w) { return new GlueTool(w); }, GLUE, Controller::NoInput, -0.5f, 0.5f, true},
        {"Weld", [](Workspace* w) { return new WeldTool(w); }, WELD, Controller::NoInput, -0.5f, 0.5f, true},
        {"Studs", [](Workspace* w) { return new StudsTool(w); }, STUDS, Controller::NoInput, -0.5f, 0.5f, true},
        {"Inlet", [](Workspace* w) { return new InletTool(w); }, INLET, Controller::NoInput, -0.5f, 0.5f, true},
        {"Hinge", [](Workspace* w) { return new HingeTool(w); }, HINGE, Controller::NoInput, 0.0f, 0.0f, true},
        {"RightMotor", [](Workspace* w) { return new RightMotorTool(w); }, MOTOR, Controller::RightTread, -0.1f, 0.1f,
         false},
        {"LeftMotor", [](Workspace* w) { return new LeftMotorTool(w); }, MOTOR, Controller::LeftTread, -0.1f, 0.1f,
         false},
        {"OscillateMotor", [](Workspace* w) { return new OscillateMotorTool(w); }, MOTOR, Controller::Sin, -0.1f, 0.1f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceScene scene;
        // A motor first, so that the flat values must be restored.
        scene.top().setSurfaceType(MOTOR);
        // No row expects Steer or an A of -2, so a tool that leaves either field alone fails its
        // row.
        scene.top().setSurfaceInput(Controller::Steer);
        scene.top().setParamA(-2.0f);
        // Drops the setup changes from the history; otherwise the count of one edit below would
        // not measure the click alone.
        scene.history()->resetToBase();
        MouseCommand* tool = c.make(scene.workspace());
        // The name is read before the click, since the click may replace the command.
        EXPECT_EQ(c.name, tool->getName());
        scene.clickTop(tool);
        EXPECT_EQ(c.type, scene.top().getSurfaceType());
        EXPECT_EQ(c.input, scene.top().getSurfaceInput());
        EXPECT_EQ(c.a, scene.top().getParamA());
        EXPECT_EQ(c.b, scene.top().getParamB());
        // The waypoint is the tool's name with "Tool" added: the Glue row gives "GlueTool".
        EXPECT_EQ(std::string(c.name) + "Tool", scene.waypoints().back());
        EXPECT_EQ(1u, scene.edits());
        // Asked of the workspace again instead of using the old pointer, because a tool that is
        // not sticky has given way to another command by now.
        MouseCommand* sticky = scene.workspace()->getMouseCommand();
        ASSERT_TRUE(sticky);
        // Compares two truths: a sticky row needs the names to match, and a motor row needs them
        // to differ.
        EXPECT_EQ(c.sticky, sticky->getName() == c.name) << sticky->getName();
    }
}

TEST(SurfaceTools, EmptySpaceChangesAndRecordsNothing) {
    SurfaceScene scene;
    // The block covers only x and z from -2 to 2, so this point is far off it.
    scene.click(new GlueTool(scene.workspace()), V3D::Vector3(40, 0, -40));
    EXPECT_EQ(0u, scene.edits());
    // Goes through all six faces, so a change to a face other than the top would show as well.
    for (int f = 0; f < 6; ++f)
        EXPECT_NE(GLUE, scene.block->getSurfaceType(static_cast<NormalId>(f)));
}

TEST(SurfaceTools, TheFrontToolTurnsTheModelAndDoesNothingOutsideOne) {
    SurfaceScene scene;
    // The block still sits directly in the workspace here, so there is no model to turn.
    scene.click(new ModelSetFrontTool(scene.workspace()), V3D::Vector3(0, 1.2f, 0));
    EXPECT_EQ("ModelSetFrontTool", scene.waypoints().back()) << "still one step";

    auto model = scene.model("M");
    // The block joins the model before it becomes the primary part, and the history is reset after
    // both, so only the click follows the base.
    scene.block->setParent(model.get());
    model->setPrimaryPart(scene.block.get());
    scene.history()->resetToBase();
    scene.click(new ModelSetFrontTool(scene.workspace()), V3D::Vector3(0, 1.2f, 0));
    // The front looks up: the model frame's -z column is +y.
    const V3D::Vector3 look = -model->getModelInPrimary().rotation.getColumn(2);
    // A unit vector with y at 1 has next to nothing left for x and z, so the front points straight
    // up. The block was never rotated, so its own up is also the world's.
    EXPECT_NEAR(1.0f, look.y, 1e-4f);
}

TEST(SurfaceTools, TheDecalFollowsUnlockedFacesAndEscapeDropsIt) {
    SurfaceScene scene;
    // This part spans x 6 to 10 and the block x -2 to 2, with both tops at y 1.2, so each aim
    // point meets just one of them.
    auto locked = scene.part("Locked", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(8, 0.6f, 0));
    locked->setLocked(true);
    auto decal = make<Decal>("Decal");
    scene.workspace()->setMouseCommand(new DecalTool(scene.workspace(), decal));
    // A move without a press is enough to put the decal on the face under the pointer.
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(0, 1.2f, 0)));
    EXPECT_EQ(scene.block.get(), decal->getParent());
    EXPECT_EQ(FaceTop, decal->getFace());
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(8, 1.2f, 0)));
    EXPECT_EQ(nullptr, decal->getParent()) << "locked";
    // The locked part left the decal without a parent, so the pointer must return to the block
    // before the release can drop it there.
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(0, 1.2f, 0)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(0, 1.2f, 0)));
    EXPECT_EQ(scene.block.get(), decal->getParent()) << "dropped where it was";
    EXPECT_EQ("DecalTool", scene.waypoints().back());

    // The first decal has been placed, so Escape is tried on a new one with a new tool.
    auto second = make<Decal>("Second");
    scene.workspace()->setMouseCommand(new DecalTool(scene.workspace(), second));
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(0, 1.2f, 0)));
    // Makes sure the decal really hangs on the block, or the null parent after Escape would prove
    // nothing.
    ASSERT_EQ(scene.block.get(), second->getParent());
    scene.send(scene.event(UserInputEvent::KEY_DOWN, 0, 0, UserInputEvent::KEY_ESCAPE));
    EXPECT_EQ(nullptr, second->getParent());
}
