// How the workspace hands events to its tool and what it falls back to.
#include "editing/tools/ToolFactory.h"

#include "characters/humanoid/Humanoid.h"
#include "editing/tools/ArrowTool.h"
#include "editing/tools/NewNullTool.h"
#include "editing/tools/NullTool.h"
#include "editing/tools/ToolScene.h"
#include "network/players/Player.h"
#include "network/players/Players.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

using V3D::Vector3;

// Holds the capture from its first press; answers null on release.
class Recorder : public MouseCommand {
public:
    explicit Recorder(Workspace* workspace, bool sticky = false) : MouseCommand(workspace), sticky(sticky) {}
    std::string getName() const override { return "Recorder"; }
    // Returning itself keeps this command current, and the capture makes the workspace hold back
    // further presses until it ends.
    MouseCommand* onMouseDown(const UserInputEvent&) override {
        ++downs;
        capture();
        return this;
    }
    // Only a sticky recorder yields a copy, and the copy is sticky too. A plain one answers null,
    // so it leaves nothing to fall back to.
    MouseCommand* clone() const override { return sticky ? new Recorder(getWorkspace(), true) : nullptr; }
    int downs = 0;
    bool sticky;
};

// The two presses come with no release between them, so the capture from the first is still held
// when the second arrives. The count staying at 1 shows that the second never reached the command.
TEST(ToolFactory, AButtonDownWhileCapturedIsNotGivenToTheCommand) {
    test::ToolScene scene;
    auto* recorder = new Recorder(scene.workspace());
    scene.workspace()->setMouseCommand(recorder);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, 10, 10));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, 20, 20));
    EXPECT_EQ(recorder->downs, 1);
    EXPECT_TRUE(recorder->isCaptured());
    // Setting the same command again keeps it.
    scene.workspace()->setMouseCommand(recorder);
    EXPECT_EQ(scene.workspace()->getMouseCommand(), recorder);
}

TEST(ToolFactory, ANullAnswerFallsBackToTheStickyToolsClone) {
    test::ToolScene scene;
    auto* sticky = new Recorder(scene.workspace(), true);
    // Installing a command that can clone itself also fills the workspace's sticky command, which
    // the next line relies on.
    scene.workspace()->setMouseCommand(sticky);
    ASSERT_NE(scene.workspace()->getStickyCommand(), nullptr);
    // The plain recorder becomes current without displacing the sticky one, since its own clone is
    // null.
    scene.workspace()->setMouseCommand(new Recorder(scene.workspace()));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, 10, 10));
    // Recorder does not override the release handler, so the base class answers, and its null ends
    // the command.
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, 10, 10));
    auto* now = dynamic_cast<Recorder*>(scene.workspace()->getMouseCommand());
    ASSERT_NE(now, nullptr);
    // Tells the two recorders apart: the one that took the press has sticky false and one press
    // counted, while the fallback has sticky true and none.
    EXPECT_TRUE(now->sticky);
    EXPECT_EQ(now->downs, 0);
}

TEST(ToolFactory, WithoutAStickyToolTheStudioGetsTheArrowAndAGameTheNewNullTool) {
    test::ToolScene scene;
    // No local player exists yet, which is what makes the workspace choose the studio's arrow.
    scene.workspace()->resetMouseCommand();
    EXPECT_EQ(scene.workspace()->getMouseCommand()->getName(), "Arrow");

    auto* players = scene.dataModel->ServiceProvider::create<Network::Players>();
    // The local player alone turns the same scene into a game. The command changes only at the
    // next reset, so reset is called again.
    players->createLocalPlayer(1);
    scene.workspace()->resetMouseCommand();
    EXPECT_EQ(scene.workspace()->getMouseCommand()->getName(), "NewNullTool");
}

TEST(ToolFactory, TheNullToolNeverEnds) {
    test::ToolScene scene;
    // The tool lives on the stack and is called directly; it is never handed to the workspace.
    NullTool tool(scene.workspace());
    // A handler's return value names the next command, so answering with its own address means the
    // tool stays.
    EXPECT_EQ(tool.onMouseUp(scene.event(UserInputEvent::LEFT_BUTTON_UP, 0, 0)), &tool);
    EXPECT_EQ(tool.getCursorName(), "ArrowFarCursor");
    EXPECT_EQ(tool.getCursor().toString().find("ArrowFarCursor.png") != std::string::npos, true);
}

TEST(ToolFactory, TheMouseSurfaceOfARayThroughTheTopIsFaceOne) {
    // The eye stands almost straight above the part. The half-stud offset keeps the view direction
    // from being exactly vertical, and the part's top lies at y 2, so the ray to (1, 2, 1) enters
    // through it.
    test::ToolScene scene(Vector3(0.5f, 30, 0.5f), Vector3(0, 0, 0));
    auto part = scene.part("P", Vector3(8, 2, 8), Vector3(0, 1, 0));
    ArrowTool arrow(scene.workspace());
    // Both are filled in by the call; null and FaceNone are starting values that a real hit must
    // replace.
    PartInstance* hit = nullptr;
    NormalId face = FaceNone;
    EXPECT_NE(arrow.getMouseSurface(scene.at(UserInputEvent::MOUSE_MOVE, Vector3(1, 2, 1)), hit, face), nullptr);
    EXPECT_EQ(hit, part.get());
    EXPECT_EQ(face, FaceTop);
}

TEST(ToolFactory, TheNewNullToolWalksOnlyToNearClicksAwayFromTheCharacter) {
    struct Case {
        const char* what;
        Vector3 point;
        bool firstPerson;
        // The camera follows the head part rather than the character, so the
        // pick looks past the head alone and meets the torso.
        bool cameraOnHead;
        bool walks;
    };
    // The character stands at the origin, so the second point is 60 studs from it. The two torso
    // rows aim at the same spot on the torso's front, z 0.5, and differ only in what the camera
    // follows.
    const Case cases[] = {
        {"near ground", Vector3(10, 0, 10), false, false, true},
        {"60 studs away", Vector3(0, 0, -60), false, false, false},
        {"own torso", Vector3(0, 3, 0.5f), false, true, false},
        {"through the own torso to the ground behind", Vector3(0, 3, 0.5f), false, false, true},
        {"first person", Vector3(10, 0, 10), true, false, false},
    };
    for (const Case& c : cases) {
        // A walk target set by one row would still be there for the next, so each row gets a new
        // character.
        test::GameScene scene;
        // A fully faded head stands for first person here.
        if (c.firstPerson)
            scene.head->setFadeFactor(0.0f);
        if (c.cameraOnHead)
            scene.camera()->setCameraSubject(scene.head.get());
        NewNullTool tool(scene.workspace());
        tool.onMouseDown(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, c.point));
        // The press starts a walk by giving the humanoid a part to walk to, so a null part means
        // the click was refused.
        EXPECT_EQ(scene.humanoid->getWalkToPart() != nullptr, c.walks) << c.what;
    }
}

TEST(ToolFactory, TheNewNullToolsCursorTellsWhetherAClickWalks) {
    test::GameScene scene;
    NewNullTool tool(scene.workspace());
    // Hovering only updates the cursor and the walk answer. The same tool is then moved to a far
    // point, which shows that both are worked out afresh for each hover.
    tool.onMouseHover(scene.at(UserInputEvent::MOUSE_MOVE, Vector3(10, 0, 10)));
    EXPECT_EQ(tool.getCursorName(), "ArrowCursor");
    EXPECT_TRUE(tool.getCanWalk());
    tool.onMouseHover(scene.at(UserInputEvent::MOUSE_MOVE, Vector3(0, 0, -100)));
    EXPECT_EQ(tool.getCursorName(), "ArrowFarCursor");
    EXPECT_FALSE(tool.getCanWalk());
}

}  // namespace
}  // namespace VNT
