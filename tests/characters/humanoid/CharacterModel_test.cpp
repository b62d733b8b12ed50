// The shipped character model: one Model with a Humanoid, the six body
// parts and the five joints below the Torso; placed on a baseplate it
// stands and walks.
#include "characters/humanoid/Humanoid.h"

#include "characters/CharacterScene.h"
#include "characters/states/HumanoidState.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"
#include "physics/Primitive.h"
#include "world/joints/JointInstance.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace VNT;
using namespace VNT::test;

namespace {

// Reads the character file from disk, parses it as text XML and turns it into instances. The
// checks in here use EXPECT because the fatal ASSERT macros need a function that returns void. A
// file without a root element gives an empty list, so callers must check the size before they
// index it.
Instances loadCharacterFile() {
    std::ifstream file(VANTOR_FIXTURES "/../../content/fonts/character.vntm", std::ios::binary);
    EXPECT_TRUE(file.good());
    TextXmlParser parser(file.rdbuf());
    std::unique_ptr<XmlElement> root = parser.parse();
    Instances instances;
    // Without a root there is nothing to dereference. The empty list then stops the caller at its
    // own size check.
    if (root)
        SerializerV2::loadInstances(*root, instances);
    return instances;
}

TEST(CharacterModel, HasAHumanoidBodyPartsAndJoints) {
    Instances instances = loadCharacterFile();
    ASSERT_EQ(1u, instances.size());
    // The cast gives null when the single top-level instance is of another class, and the next
    // line ends the test before the pointer is used.
    auto* model = dynamic_cast<ModelInstance*>(instances[0].get());
    ASSERT_NE(nullptr, model);
    Humanoid* humanoid = Humanoid::modelIsCharacter(model);
    ASSERT_NE(nullptr, humanoid);
    // The player's keys drive the local player's character.
    EXPECT_EQ(Controller::Player, model->getControllerType());
    for (const char* name : {"Head", "Torso", "Left Arm", "Right Arm", "Left Leg", "Right Leg"})
        EXPECT_TRUE(dynamic_cast<PartInstance*>(model->findFirstChildByName(name))) << name;
    // Pairs each joint below the torso with the limb it must hold. A swapped left and right in the
    // file would show up as a wrong part1.
    const struct {
        const char* joint;
        const char* part1;
    } joints[] = {{"Right Shoulder", "Right Arm"},
                  {"Left Shoulder", "Left Arm"},
                  {"Right Hip", "Right Leg"},
                  {"Left Hip", "Left Leg"},
                  {"Neck", "Head"}};
    for (const auto& j : joints) {
        // A missing joint and a child of the wrong class both come out of the cast as null, so the
        // one check below covers both.
        auto* joint = dynamic_cast<JointInstance*>(humanoid->getTorso()->findFirstChildByName(j.joint));
        ASSERT_NE(nullptr, joint) << j.joint;
        // The torso has to be part0 and the limb part1. An exchanged pair would still connect the
        // same two bodies, but it fails here.
        EXPECT_EQ(humanoid->getTorso(), joint->getPart0()) << j.joint;
        EXPECT_EQ(model->findFirstChildByName(j.part1), joint->getPart1()) << j.joint;
    }
}

// Runs the loaded file through a real simulation. It first lets the character settle, then sets a
// walk direction and compares height, distance, uprightness and health with the expected values.
// The inner block drops the test's own references to the plate and the loaded instances before the
// game is closed.
TEST(CharacterModel, StandsAndWalksOnABaseplate) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        ThrottleMode fullSteps(World::Disabled);
        Workspace* ws = game->getWorkspace();
        // The plate is 1.2 high and centred at y = -0.6, so its top lies exactly at y = 0 and the
        // heights below can be read as heights above the ground.
        auto plate = brick("Baseplate", V3D::Vector3(128, 1.2f, 128), V3D::Vector3(0, -0.6f, 0), ws);
        plate->setAnchored(true);
        Instances instances = loadCharacterFile();
        ASSERT_EQ(1u, instances.size());
        instances[0]->setParent(ws);
        Humanoid* humanoid = Humanoid::modelIsCharacter(instances[0].get());
        ASSERT_NE(nullptr, humanoid);
        game->getRunService()->setRunState(RS_RUNNING);
        const float dt = game->getRunService()->getFixedStep();
        // Thirty steps let the character come to rest before its height is measured.
        for (int i = 0; i < 30; ++i)
            game->step(dt);
        PartInstance* torso = humanoid->getTorso();
        EXPECT_NEAR(2.9f, torso->getPosition().y, 0.1f) << "standing";
        humanoid->setWalkDirection(V3D::Vector3(0, 0, -1));
        for (int i = 0; i < 30; ++i)
            game->step(dt);
        // The model is expected to start near z = 0, so the coordinate itself serves as the
        // distance walked along -Z. The tolerance of 1.5 leaves room for getting up to speed.
        EXPECT_NEAR(-16.0f, torso->getPosition().z, 1.5f) << "a second of walking";
        // Column 1 is the torso's own up axis in world space. Its y is the cosine of the tilt, so
        // 0.99 allows a lean of about 8 degrees.
        EXPECT_GT(torso->getCoordinateFrame().rotation.getColumn(1).y, 0.99f);
        EXPECT_EQ(100.0f, humanoid->getHealth());
    }
    DataModel::close(game, true);
}

// A character standing exactly on a studded plate (its legs' inlets on the
// plate's studs) when the place's parts are joined, as on loading a place or
// by a script's MakeJoints: no part of it is joined to the plate, and it
// walks away.
TEST(CharacterModel, IsNeverJoinedToWhatItStandsOn) {
    // Three ways in which joints get made. The lambdas capture nothing, which is what lets them
    // convert to plain function pointers.
    const struct {
        const char* name;
        void (*join)(CharacterScene&);
    } cases[] = {
        {"loading joins all parts", [](CharacterScene& s) { s.workspace()->joinAllPrimitives(); }},
        {"the model's MakeJoints", [](CharacterScene& s) { s.character->makeJoints(); }},
        {"the plate's MakeJoints", [](CharacterScene& s) { s.baseplate->makeJoints(); }},
    };
    for (const auto& c : cases) {
        // A fresh scene for each case keeps the joints made by one way of joining out of the next.
        CharacterScene scene;
        c.join(scene);
        for (const char* name : {"Left Leg", "Right Leg", "Torso"}) {
            auto* part = dynamic_cast<PartInstance*>(scene.character->findFirstChildByName(name));
            ASSERT_NE(nullptr, part) << c.name;
            // Asks for a joint between exactly this part and the plate, so the joints inside the
            // character do not disturb the check.
            EXPECT_EQ(nullptr, Primitive::getJoint(part->getPrimitive(), scene.baseplate->getPrimitive()))
                << c.name << ": " << name;
        }
        // Lets the character settle, so that the start position does not include any movement from
        // the joining itself.
        scene.step(15);
        const V3D::Vector3 start = scene.torso->getPosition();
        scene.humanoid->setWalkDirection(V3D::Vector3(0, 0, -1));
        scene.step(30);
        // Measures the distance from the start instead of a coordinate. A character held by the
        // plate would stay near 0, while a free one gets well past 10.
        EXPECT_GT((scene.torso->getPosition() - start).length(), 10.0f) << c.name << ": a second of walking";
    }
}

// Parts of one character still join each other as their faces say.
TEST(CharacterModel, ItsOwnTouchingPartsStillJoin) {
    // The second argument leaves out the ready-made neck. A joint found between torso and head
    // must therefore come from joinAllPrimitives.
    CharacterScene scene(V3D::Vector3(0, 3, 0), false);
    scene.workspace()->joinAllPrimitives();
    EXPECT_NE(nullptr, Primitive::getJoint(scene.torso->getPrimitive(), scene.head->getPrimitive()))
        << "the head's inlet on the torso's studs";
}

}  // namespace
