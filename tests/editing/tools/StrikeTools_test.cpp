// Hammer and laser.
#include "editing/tools/StrikeTools.h"

#include "editing/tools/ToolScene.h"
#include "world/RecordingAdorn.h"
#include "world/effects/Explosion.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Fires the laser and the hammer at parts and checks the explosions, the parts' parents and the
// drawn beam. The tests install a tool as the workspace's mouse command and then send pointer
// events aimed at world points, so a shot takes the workspace's own input path. A part counts as
// destroyed when its parent is null, and as spared when its parent is still the workspace. The
// explosion count covers direct children of the workspace and checks on the way that each blast
// has zero pressure.
int explosionsIn(Workspace* workspace) {
    int count = 0;
    for (const auto& child : *workspace->getChildren())
        if (auto* explosion = dynamic_cast<Explosion*>(child.get())) {
            EXPECT_EQ(0.0f, explosion->getBlastPressure());
            ++count;
        }
    return count;
}

}  // namespace

TEST(StrikeTools, TheLaserBlastsALockedPartButLeavesIt) {
    GameScene scene;
    // The part is 4 deep and centred on z 0, so its front face lies at z 2, which is where the
    // shots aim.
    auto locked = scene.part("Locked", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0));
    locked->setLocked(true);
    auto loose = scene.part("Loose", V3D::Vector3(4, 2, 4), V3D::Vector3(-10, 1, 0));
    auto* laser = new LaserTool(scene.workspace());
    scene.workspace()->setMouseCommand(laser);
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(10, 1, 2)));
    // Counted before the second shot, which could add an explosion of its own.
    EXPECT_EQ(1, explosionsIn(scene.workspace()));
    EXPECT_EQ(scene.workspace(), locked->getParent());
    // Nothing has been drawn since the shot, so the count is still at its full four.
    EXPECT_EQ(4, laser->getBeamFrames());
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(-10, 1, 2)));
    // The shared pointer held by the test keeps the part alive, so its parent can still be read
    // after the part has left the workspace.
    EXPECT_EQ(nullptr, loose->getParent());
}

// The camera sits on the corner of a spatial cell: shots at any face it sees
// meet the part where they aim, the top included.
TEST(StrikeTools, TheLaserHitsThePartWhereverItAims) {
    // The target spans x 8 to 12, y 0 to 2 and z -2 to 2. The edge and corner aims therefore lie
    // half a stud inside the border, and y 2 is the top face.
    const struct {
        const char* name;
        V3D::Vector3 aim;
    } cases[] = {
        {"top centre", V3D::Vector3(10, 2, 0)},
        {"top by the far edge", V3D::Vector3(10, 2, -1.5f)},
        {"top by the near corner", V3D::Vector3(8.5f, 2, 1.5f)},
        {"front", V3D::Vector3(10, 1, 2)},
        {"side", V3D::Vector3(8, 1, 0)},
    };
    for (const auto& c : cases) {
        // A new scene for each aim starts the explosion count at zero.
        GameScene scene;
        auto target = scene.part("Target", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0));
        target->setLocked(true);
        auto* laser = new LaserTool(scene.workspace());
        scene.workspace()->setMouseCommand(laser);
        scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, c.aim));
        EXPECT_EQ(1, explosionsIn(scene.workspace())) << c.name;
        RecordingAdorn adorn;
        laser->render3dAdorn(&adorn);
        // Asserted, not just expected, because the next check indexes the first segment.
        ASSERT_EQ(1u, adorn.segments.size()) << c.name;
        // The pointer stands on a whole pixel, a fifth of a stud at most from the aim.
        EXPECT_LT((adorn.segments[0].segment.endPoint(1) - c.aim).length(), 0.2f) << c.name;
    }
}

// A plain ToolScene makes no character, so there is no head for the beam to start from, although
// the press does land on the part's top at y 2.
TEST(StrikeTools, TheLaserWithoutAHeadDoesNothing) {
    ToolScene scene;
    auto a = scene.part("A", V3D::Vector3(4, 2, 4), V3D::Vector3(0, 1, 0));
    auto* laser = new LaserTool(scene.workspace());
    scene.workspace()->setMouseCommand(laser);
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(0, 2, 0)));
    EXPECT_EQ(scene.workspace(), a->getParent());
    EXPECT_EQ(0, laser->getBeamFrames());
}

TEST(StrikeTools, TheHammerSmashesTheHoveredUnlockedPart) {
    GameScene scene;
    // The last argument leaves the part unanchored, and the null parent puts it in the workspace.
    auto a = scene.part("A", V3D::Vector3(4, 2, 4), V3D::Vector3(8, 1, 0), nullptr, false);
    scene.workspace()->setMouseCommand(new HammerTool(scene.workspace()));
    // The move comes before the press so that the cursor can be checked while the hammer merely
    // hovers.
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(8, 1, 2)));
    EXPECT_EQ("HammerOverCursor", scene.workspace()->getMouseCommand()->getCursorName());
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(8, 1, 2)));
    EXPECT_EQ(nullptr, a->getParent());
    EXPECT_EQ(1, explosionsIn(scene.workspace()));
}

TEST(StrikeTools, TheLaserBeamIsARedSegmentFromTheHeadForFourFrames) {
    GameScene scene;
    auto target = scene.part("Target", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0));
    auto* laser = new LaserTool(scene.workspace());
    scene.workspace()->setMouseCommand(laser);
    RecordingAdorn before;
    laser->render3dAdorn(&before);
    EXPECT_TRUE(before.segments.empty()) << "no beam before a shot";
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(10, 1, 2)));
    // One recorder gathers the segments of all the draws, so its size tells how many draws showed
    // the beam.
    RecordingAdorn adorn;
    // Six draws are more than the beam lasts; four segments then prove that the last two drew
    // nothing.
    for (int frame = 0; frame < 6; ++frame)
        laser->render3dAdorn(&adorn);
    ASSERT_EQ(4u, adorn.segments.size());
    for (const RecordingAdorn::Segment& beam : adorn.segments) {
        EXPECT_TRUE(beam.frame == V3D::CoordinateFrame()) << "drawn in world space";
        // GameScene places the head's centre at y 4.5 above the origin.
        EXPECT_EQ(V3D::Vector3(0, 4.5f, 0), beam.segment.endPoint(0)) << "from the head";
        EXPECT_LT((beam.segment.endPoint(1) - V3D::Vector3(10, 1, 2)).length(), 0.1f) << "to the hit point";
        EXPECT_EQ(V3D::Color4(1, 0, 0, 1), beam.color);
        EXPECT_EQ(5.0f, beam.scale);
    }
    EXPECT_TRUE(adorn.cylinders.empty());
}
