#include "world/RecordingAdorn.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include "core/xml/SerializerV2.h"
#include "core/xml/XmlElement.h"
#include "platform/win/Prompt.h"
#include "world/lighting/Lighting.h"
#include "world/lighting/Sky.h"
#include "world/parts/ControllerType.h"
#include "world/parts/Decal.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <gtest/gtest.h>

namespace root_instance_test {

using namespace VNT;
using namespace VNT::test;

namespace {

void expectVector(const V3D::Vector3& expected, const V3D::Vector3& actual, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-4f) << what << " component " << i;
}

std::vector<std::shared_ptr<Instance>> list(std::initializer_list<std::shared_ptr<Instance>> items) {
    return std::vector<std::shared_ptr<Instance>>(items);
}

std::shared_ptr<PartInstance> baseplate(Workspace* ws) {
    auto plate = partAt(V3D::Vector3(0, -0.6f, 0), ws, V3D::Vector3(100, 1.2f, 100));
    plate->setAnchored(true);
    return plate;
}

TEST(RootInstance, InsertionPointIsSnappedRaisedAndKeptInsideTheWorld) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    EXPECT_EQ(V3D::Vector3(), ws->getInsertPoint());
    baseplate(ws);
    ws->setInsertPoint(V3D::Vector3(1.26f, 0.34f, -2.7f));
    expectVector(V3D::Vector3(1, 0.3f, -3), ws->getInsertPoint(), "snapped");
    ws->setInsertPoint(V3D::Vector3(200, -5, 3));
    expectVector(V3D::Vector3(50, 0, 3), ws->getInsertPoint(), "pulled in");
    ws->setInsertPoint(V3D::Vector3(0, 80, -70));
    expectVector(V3D::Vector3(0, 80, -50), ws->getInsertPoint(), "y is not clamped");
}

TEST(RootInstance, InteractiveInsertsStackOnTopOfEachOther) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    baseplate(ws);
    auto history = make<TestChangeHistory>();
    history->setParent(game.get());
    auto first = partAt(V3D::Vector3(30, 30, 30));
    ws->insertInstances(list({first}), nullptr, RootInstance::INSERT_INTERACTIVE, true);
    EXPECT_EQ(ws, first->getParent());
    expectVector(V3D::Vector3(0, 0.6f, 0), first->getPosition(), "first");
    expectVector(V3D::Vector3(0, 1.2f, 0), ws->getInsertPoint(), "insertion point");
    auto second = partAt(V3D::Vector3(-7, 3, 9));
    ws->insertInstances(list({second}), nullptr, RootInstance::INSERT_INTERACTIVE, true);
    expectVector(V3D::Vector3(0, 1.8f, 0), second->getPosition(), "second");
    EXPECT_EQ((std::vector<std::string>{"Insert", "Insert"}), history->waypoints);
    // The camera looks at and frames what was placed.
    auto* camera = dynamic_cast<TestCamera*>(ws->getCamera());
    ASSERT_NE(nullptr, camera);
    expectVector(V3D::Vector3(0, 1.8f, 0), camera->focus, "focus");
}

TEST(RootInstance, InsertInPlaceAndLifted) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    baseplate(ws);
    auto inPlace = partAt(V3D::Vector3(0, -0.2f, 0));
    ws->insertInstances(list({inPlace}), nullptr, RootInstance::INSERT_IN_PLACE, true);
    expectVector(V3D::Vector3(0, -0.2f, 0), inPlace->getPosition(), "in place");
    auto lifted = partAt(V3D::Vector3(10, 0.0f, 10));
    ws->insertInstances(list({lifted}), nullptr, RootInstance::INSERT_LIFTED, true);
    // Snapped by its bottom to the grid, then lifted in steps of 1.2 until it
    // clears the plate.
    expectVector(V3D::Vector3(10, 1.2f, 10), lifted->getPosition(), "lifted");
}

TEST(RootInstance, InstancesAreSortedToTheirPlaces) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    auto lighting = make<Lighting>();
    lighting->setParent(game.get());
    auto oldSky = make<Sky>();
    oldSky->setParent(lighting.get());
    auto sky = make<Sky>();
    auto team = make<Team>();
    auto bin = make<TestHopperBin>();
    auto model = make<ModelInstance>();
    ws->insertInstances(list({sky, team, bin, model}), nullptr, RootInstance::INSERT_IN_PLACE, true);
    EXPECT_EQ(lighting.get(), sky->getParent());
    EXPECT_EQ(nullptr, oldSky->getParent());
    EXPECT_EQ(game->find<Teams>(), team->getParent());
    EXPECT_EQ(game->findServiceByName(Name::declare("StarterPack")).get(), bin->getParent());
    EXPECT_EQ(ws, model->getParent());
}

TEST(RootInstance, ATargetOutsideTheWorldOnlyReparents) {
    OpenDataModel game;
    auto history = make<TestChangeHistory>();
    history->setParent(game.get());
    auto folder = make<Instance>();
    folder->setParent(game.get());
    auto team = make<Team>();
    game.workspace()->insertInstances(list({team}), folder.get(), RootInstance::INSERT_INTERACTIVE, false);
    EXPECT_EQ(folder.get(), team->getParent());
    EXPECT_TRUE(history->waypoints.empty());
}

struct AnswerPrompt : win::Prompt {
    explicit AnswerPrompt(int answer) : answer(answer) {}
    int ask(const std::string& title, const std::string& text, const std::vector<std::string>& choices) override {
        asked.push_back(title + "|" + text);
        return answer;
    }
    int answer;
    std::vector<std::string> asked;
};

TEST(RootInstance, ALoneToolIsOfferedToTheStarterPackUnlessSilent) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    Instance* pack = game->findServiceByName(Name::declare("StarterPack")).get();
    AnswerPrompt yes(0);
    win::Prompt* before = win::setDialogPrompt(&yes);
    auto silentTool = make<TestToolInstance>();
    ws->insertInstances(list({silentTool}), nullptr, RootInstance::INSERT_INTERACTIVE, true);
    EXPECT_EQ(ws, silentTool->getParent());
    EXPECT_TRUE(yes.asked.empty());
    auto tool = make<TestToolInstance>();
    ws->insertInstances(list({tool}), nullptr, RootInstance::INSERT_INTERACTIVE, false);
    EXPECT_EQ(pack, tool->getParent());
    EXPECT_EQ((std::vector<std::string>{
                  "Inserting Tool|Put this tool into the starter pack (otherwise drop into the 3d view)?"}),
              yes.asked);
    AnswerPrompt no(1);
    win::setDialogPrompt(&no);
    auto dropped = make<TestToolInstance>();
    ws->insertInstances(list({dropped}), nullptr, RootInstance::INSERT_INTERACTIVE, false);
    EXPECT_EQ(ws, dropped->getParent());
    win::setDialogPrompt(before);
}

TEST(RootInstance, ASpawnLocationCreatesItsTeamOnce) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    const BrickColor red(21);
    auto spawn = make<TestSpawnLocation>();
    spawn->neutral = false;
    spawn->teamColor = red;
    auto again = make<TestSpawnLocation>();
    again->neutral = false;
    again->teamColor = red;
    auto neutral = make<TestSpawnLocation>();
    neutral->teamColor = BrickColor(23);
    ws->insertInstances(list({spawn, again, neutral}), nullptr, RootInstance::INSERT_IN_PLACE, true);
    Teams* teams = game->find<Teams>();
    ASSERT_NE(nullptr, teams);
    ASSERT_EQ(1u, teams->numChildren());
    auto* team = dynamic_cast<Team*>(teams->getChildren()->front().get());
    ASSERT_NE(nullptr, team);
    EXPECT_EQ(red, team->getTeamColor());
    EXPECT_EQ(red.name() + " Team", team->getName());
    EXPECT_EQ(ws, spawn->getParent());
}

// An inserted object keeps the parent it was given (the Workspace or a
// model in it) and drops onto what lies below the insertion point: onto
// the baseplate, or onto a part already there, never into either. The
// caller names the undo step.
TEST(RootInstance, ADroppedInsertKeepsItsParentAndRestsOnWhatIsBelow) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    baseplate(ws);
    auto history = make<TestChangeHistory>();
    history->setParent(game.get());
    auto model = make<ModelInstance>();
    model->setParent(ws);
    struct Case {
        const char* what;
        Instance* parent;
        float y;
    };
    for (const Case& c : {Case{"on the baseplate", ws, 0.6f}, Case{"on the part below", model.get(), 1.8f}}) {
        auto part = partAt(V3D::Vector3(0, 0, 0));
        ws->dropInto(list({part}), c.parent);
        EXPECT_EQ(c.parent, part->getParent()) << c.what;
        expectVector(V3D::Vector3(0, c.y, 0), part->getPosition(), c.what);
        expectVector(V3D::Vector3(0, c.y, 0), dynamic_cast<TestCamera*>(ws->getCamera())->focus, c.what);
    }
    EXPECT_TRUE(history->waypoints.empty());
}

TEST(RootInstance, ModelsMoveOnlyInsideTheirWorld) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    baseplate(ws);
    auto model = make<ModelInstance>();
    model->setParent(ws);
    auto part = partAt(V3D::Vector3(0, 0.6f, 0), model.get());
    model->moveTo(V3D::Vector3(10.3f, 0.6f, -4.0f));
    expectVector(V3D::Vector3(10, 0.6f, -4), part->getPosition(), "moved");
    expectVector(V3D::Vector3(10, 1.2f, -4), ws->getInsertPoint(), "insertion point");
    // Moving onto another part lifts the model clear of it.
    auto block = partAt(V3D::Vector3(20, 0.6f, 0), ws);
    model->moveTo(V3D::Vector3(20, 0.6f, 0));
    expectVector(V3D::Vector3(20, 1.8f, 0), part->getPosition(), "lifted");

    auto loose = make<ModelInstance>();
    auto loosePart = partAt(V3D::Vector3(1, 1, 1), loose.get());
    loose->moveTo(V3D::Vector3(50, 50, 50));
    EXPECT_EQ(V3D::Vector3(1, 1, 1), loosePart->getPosition());
    EXPECT_FALSE(ws->moveModelTo(loose.get(), V3D::Vector3(5, 5, 5)));
}

TEST(RootInstance, ModelsOutsideTheWorkspaceDoNotMove) {
    OpenDataModel game;
    baseplate(game.workspace());
    auto folder = make<Instance>();
    folder->setParent(game.get());
    auto model = make<ModelInstance>();
    model->setParent(folder.get());
    auto part = partAt(V3D::Vector3(3, 4, 5), model.get());
    model->moveTo(V3D::Vector3(20, 20, 20));
    EXPECT_EQ(V3D::Vector3(3, 4, 5), part->getPosition());
    EXPECT_FALSE(game.workspace()->moveModelTo(model.get(), V3D::Vector3(20, 20, 20)));
    EXPECT_EQ(V3D::Vector3(3, 4, 5), part->getPosition());
    EXPECT_EQ(V3D::Vector3(), game.workspace()->getInsertPoint());
}

TEST(RootInstance, WithACharacterPartsLandInFrontOfItAndToolsGoToItsBackpack) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    baseplate(ws);
    auto players = make<TestPlayers>();
    players->setParent(game.get());
    auto character = make<ModelInstance>();
    character->setParent(ws);
    partAt(V3D::Vector3(10, 0.6f, 10), character.get());
    players->localCharacter = character.get();
    auto* camera = dynamic_cast<TestCamera*>(ws->getCamera());
    ASSERT_NE(nullptr, camera);

    // The camera looks along -z: 7 studs ahead of the character's centre
    // plus half the group's depth, on the character's feet.
    const V3D::AABox group(V3D::Vector3(0, 0, 0), V3D::Vector3(4, 1.2f, 2));
    expectVector(V3D::Vector3(10, 0, 2), ws->getInsertPointNearCharacter(group), "ahead of the character");

    auto part = partAt(V3D::Vector3(30, 30, 30));
    ws->insertInstances(list({part}), nullptr, RootInstance::INSERT_INTERACTIVE, false);
    EXPECT_EQ(ws, part->getParent());
    expectVector(V3D::Vector3(10, 0.6f, 2), part->getPosition(), "dropped in front");
    expectVector(V3D::Vector3(), camera->focus, "the camera keeps its focus");
    expectVector(V3D::Vector3(8, 0, 1), camera->zoomed.low(), "zoomed to the part");
    expectVector(V3D::Vector3(12, 1.2f, 3), camera->zoomed.high(), "zoomed to the part");

    // A lone tool goes to the player's backpack without a question.
    auto player = make<Instance>();
    auto backpack = make<Instance>();
    players->localPlayer = player.get();
    players->localBackpack = backpack.get();
    AnswerPrompt yes(0);
    win::Prompt* before = win::setDialogPrompt(&yes);
    auto bin = make<TestHopperBin>();
    ws->insertInstances(list({bin}), nullptr, RootInstance::INSERT_INTERACTIVE, false);
    EXPECT_EQ(backpack.get(), bin->getParent());
    EXPECT_TRUE(yes.asked.empty());
    win::setDialogPrompt(before);
}

std::shared_ptr<PartInstance> drivenPart(Instance* parent) {
    auto part = partAt(V3D::Vector3(), parent);
    part->getSurface(FaceRight).setSurfaceType(MOTOR);
    part->getSurface(FaceRight).setSurfaceInput(Controller::Steer);
    return part;
}

TEST(RootInstance, ControllerTypesInUseFollowControllableChildren) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    auto chaser = make<ModelInstance>();
    chaser->setControllerType(Controller::Chase);
    drivenPart(chaser.get());
    chaser->setParent(ws);
    // Not controllable: its type does not count.
    auto idle = make<ModelInstance>();
    idle->setControllerType(Controller::Flee);
    partAt(V3D::Vector3(), idle.get());
    idle->setParent(ws);
    // Only children of the root are summarised.
    auto outer = make<ModelInstance>();
    outer->setParent(ws);
    auto inner = make<ModelInstance>();
    inner->setControllerType(Controller::KeyboardLeft);
    drivenPart(inner.get());
    inner->setParent(outer.get());

    const struct {
        Controller::ControllerType type;
        bool inUse;
    } before[] = {{Controller::Chase, true},
                  {Controller::Flee, false},
                  {Controller::KeyboardLeft, false},
                  {Controller::None, true},
                  {Controller::Player, false}};
    for (const auto& row : before)
        EXPECT_EQ(row.inUse, ws->isControllerTypeInUse(row.type)) << "before " << row.type;

    // A changed type below the root and a leaving child make the summary stale.
    chaser->setControllerType(Controller::Player);
    EXPECT_TRUE(ws->isControllerTypeInUse(Controller::Player));
    EXPECT_FALSE(ws->isControllerTypeInUse(Controller::Chase));
    chaser->setParent(nullptr);
    EXPECT_FALSE(ws->isControllerTypeInUse(Controller::Player));
    // A grandchild's type never counts.
    EXPECT_FALSE(ws->isControllerTypeInUse(Controller::KeyboardLeft));
}

}  // namespace

namespace {

TEST(RootInstance, DecalsAreDroppedUnlessPlacedByHand) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    TestToolFactory factory;
    MouseCommand::setFactory(&factory);
    auto history = make<TestChangeHistory>();
    history->setParent(game.get());
    auto selection = make<TestSelection>();
    selection->setParent(game.get());
    auto decal = make<Decal>();
    auto part = partAt(V3D::Vector3(0, 5, 0));
    ws->insertInstances(list({decal, part}), nullptr, RootInstance::INSERT_IN_PLACE, true);
    EXPECT_EQ(nullptr, decal->getParent());
    EXPECT_EQ(ws, part->getParent());
    EXPECT_EQ(1u, history->waypoints.size());

    auto later = partAt(V3D::Vector3(0, 9, 0));
    ws->insertInstances(list({decal, later}), nullptr, RootInstance::INSERT_INTERACTIVE, true);
    EXPECT_EQ("DecalTool", ws->getMouseCommand()->getName());
    EXPECT_EQ((std::vector<Instance*>{decal.get()}), selection->getSelected());
    EXPECT_EQ(nullptr, later->getParent()) << "the insert ends with the decal";
    EXPECT_EQ(1u, history->waypoints.size());
    MouseCommand::setFactory(nullptr);
}

TEST(RootInstance, InsertFromXmlReadsAndPlaces) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    auto original = partAt(V3D::Vector3(3, 0.6f, 0));
    original->setName("Copy me");
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    root->addChild(original->writeXml());
    Instances read;
    ws->insertFromXml(*root, read, RootInstance::INSERT_IN_PLACE, true);
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ("Copy me", read[0]->getName());
    EXPECT_EQ(ws, read[0]->getParent());
}

TEST(Workspace, ANewCameraIsACloneOfTheDefaultOne) {
    OpenDataModel game;
    auto* original = dynamic_cast<TestCamera*>(game.workspace()->getCamera());
    ASSERT_NE(nullptr, original);
    original->setName("Prototype");
    RecordingAdorn adorn;
    game.workspace()->render3dAdorn(&adorn);
    Instance* current = game.workspace()->getCurrentCamera();
    ASSERT_NE(nullptr, current);
    EXPECT_NE(original, current);
    EXPECT_EQ("Prototype", current->getName());
}

}  // namespace

}  // namespace root_instance_test
