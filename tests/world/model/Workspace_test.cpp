#include "world/RecordingAdorn.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/StandardOut.h"
#include "physics/World.h"
#include "world/interfaces/AdornBoxBatch.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/parts/PartSignals.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

struct ToolCount : Listener<Workspace, ToolChanged> {
    void onEvent(Workspace*, const ToolChanged&) override { ++count; }
    int count = 0;
};

struct DrawCount : Listener<Workspace, DrawChanged> {
    void onEvent(Workspace*, const DrawChanged&) override { ++count; }
    int count = 0;
};

// Installs the stand-in tools for one test.
struct WithTools {
    // The factory is set through a static call and points into this object, so the destructor
    // clears it. Tests declare this before the game, so the game is gone by the time the factory
    // is.
    WithTools() { MouseCommand::setFactory(&factory); }
    ~WithTools() { MouseCommand::setFactory(nullptr); }
    TestToolFactory factory;
};

void runSteps(OpenDataModel& game, int steps) {
    for (int i = 0; i < steps; ++i)
        game->step(game->getRunService()->getFixedStep());
}

TEST(Workspace, PartsJoinAndLeaveTheWorldOfTheirWorkspace) {
    OpenDataModel game;
    World* world = game.workspace()->getWorld();
    auto part = partAt(V3D::Vector3(0, 5, 0), game.workspace());
    EXPECT_TRUE(part->isInWorld());
    EXPECT_EQ(world, part->getWorld());
    EXPECT_EQ(1, world->getNumPrimitives());

    auto model = make<ModelInstance>();
    // The model has no parent yet, so moving the part under it takes the part out of the world.
    // Parenting the model alone then brings the part back, since membership follows the whole
    // chain of ancestors.
    part->setParent(model.get());
    EXPECT_FALSE(part->isInWorld());
    model->setParent(game.workspace());
    EXPECT_TRUE(part->isInWorld());
    // Below the data model but outside the workspace there is no world.
    auto folder = make<Instance>();
    folder->setParent(game.get());
    model->setParent(folder.get());
    EXPECT_FALSE(part->isInWorld());
    EXPECT_EQ(0, world->getNumPrimitives());
    // The chain is now game, folder, model, part. The world lookup needs the workspace among the
    // ancestors and gives null, while the workspace lookup still finds it through the data model.
    // The folder is the data model's child on that chain, and the model is the object below it.
    EXPECT_EQ(nullptr, Workspace::findWorld(part.get()));
    EXPECT_EQ(game.workspace(), Workspace::findWorkspace(part.get()));
    EXPECT_EQ(folder.get(), Workspace::topService(part.get()));
    EXPECT_EQ(model.get(), Workspace::topLevelObject(part.get()));
}

TEST(Workspace, FallenPartsAreRemovedWithTheModelsTheyEmptied) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    // A lone part, a model left empty, a model that keeps an anchored part,
    // a character, and a model that keeps a sub-model.
    auto lone = partAt(V3D::Vector3(0, -499, 0), ws);
    auto emptied = make<ModelInstance>();
    emptied->setParent(ws);
    auto emptiedPart = partAt(V3D::Vector3(10, -499, 0), emptied.get());
    auto value = make<Instance>();
    // A plain instance does not keep a model: it is removed with its last part although it still
    // holds this child.
    value->setParent(emptied.get());
    auto kept = make<ModelInstance>();
    kept->setParent(ws);
    partAt(V3D::Vector3(20, -499, 0), kept.get());
    auto anchored = partAt(V3D::Vector3(20, 10, 0), kept.get());
    anchored->setAnchored(true);
    auto character = make<ModelInstance>();
    character->setParent(ws);
    partAt(V3D::Vector3(30, -499, 0), character.get());
    // The humanoid keeps its model in the workspace after the model's one part has fallen out, as
    // the sub-model without parts does for the outer model below.
    make<TestHumanoid>()->setParent(character.get());
    auto outer = make<ModelInstance>();
    outer->setParent(ws);
    make<ModelInstance>()->setParent(outer.get());
    partAt(V3D::Vector3(40, -499, 0), outer.get());

    game->getRunService()->setRunState(RS_RUNNING);
    // The loose parts start at y = -499 and go on falling; ten steps take them past the height at
    // which they are removed.
    runSteps(game, 10);
    EXPECT_EQ(nullptr, lone->getParent());
    EXPECT_EQ(nullptr, emptiedPart->getParent());
    EXPECT_EQ(nullptr, emptied->getParent());
    EXPECT_EQ(ws, kept->getParent());
    EXPECT_EQ(ws, character->getParent());
    EXPECT_EQ(ws, outer->getParent());
    EXPECT_EQ(game.get(), ws->getParent());
    // Six parts went in and five fell, which leaves the anchored one. The workspace itself stays,
    // although the lone part was its direct child.
    EXPECT_EQ(1, ws->getWorld()->getNumPrimitives());
}

namespace {

struct WarningTexts : Listener<StandardOut, StandardOutMessage> {
    // The singleton outlives the test, so the listener enters itself here and leaves in its
    // destructor, also when a failed assertion ends the test early.
    WarningTexts() { StandardOut::singleton()->addListener(this); }
    ~WarningTexts() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Warning)
            texts.push_back(m.message);
    }
    std::vector<std::string> texts;
};

}  // namespace

// A part thrown at a velocity near the float range reaches an infinite
// position: it leaves the workspace as a fallen part does, with one warning
// that names it.
TEST(Workspace, APartWhoseMotionIsNoLongerFiniteIsRemovedWithAWarning) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    auto model = make<ModelInstance>();
    model->setName("Thrower");
    model->setParent(ws);
    auto runaway = partAt(V3D::Vector3(0, 50, 0), model.get());
    runaway->setName("Runaway");
    auto other = partAt(V3D::Vector3(20, 50, 0), ws);
    // The largest float is about 3.4e38. At a steady 3e38 a second the position would pass it
    // after some 1.1 seconds, and squaring such a speed overflows at once.
    runaway->setVelocity(V3D::Vector3(3e38f, 3e38f, 0));
    WarningTexts warnings;
    game->getRunService()->setRunState(RS_RUNNING);
    runSteps(game, 60);
    EXPECT_EQ(nullptr, runaway->getParent());
    EXPECT_EQ(nullptr, model->getParent());
    EXPECT_EQ(ws, other->getParent());
    int naming = 0;
    // Searches for the full path, so warnings about other things are not counted, and expects one
    // match: the part must not be reported again on later steps.
    for (const std::string& t : warnings.texts)
        naming += t.find("Thrower.Runaway") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, naming);
}

TEST(Workspace, EveryStepRaisesDrawChangedOnce) {
    OpenDataModel game;
    DrawCount draws;
    // The workspace notifies of tool and draw changes through separate Notifier bases, so the call
    // names the base it means.
    game.workspace()->Notifier<Workspace, DrawChanged>::addListener(&draws);
    game.workspace()->step(1.0f / 30.0f);
    EXPECT_EQ(1, draws.count);
    // The counter is destroyed before the game, so it must be off the list before the game's
    // teardown could raise another event.
    game.workspace()->Notifier<Workspace, DrawChanged>::removeListener(&draws);
}

TEST(Workspace, ThePositionSetterLiftsPartsClearOfOthersAndTheGround) {
    OpenDataModel game;
    auto base = partAt(V3D::Vector3(0, 0.6f, 0), game.workspace());
    auto brick = partAt(V3D::Vector3(10, 0.6f, 0), game.workspace());
    // Both centres would be at (0, 0.6, 0). The base fills y from 0 to 1.2, so the brick is raised
    // by a full height of 1.2, to 1.8.
    brick->setPosition(V3D::Vector3(0, 0.6f, 0));
    EXPECT_NEAR(1.8f, brick->getPosition().y, 1e-5f);
    // A centre at -3 is below the ground; the brick is lifted until its underside rests at y = 0,
    // which puts its centre at half its height of 1.2.
    brick->setPosition(V3D::Vector3(10, -3.0f, 0));
    EXPECT_NEAR(0.6f, brick->getPosition().y, 1e-5f);
    // Outside a world only the value changes.
    auto loose = make<PartInstance>();
    loose->setPosition(V3D::Vector3(0, -3.0f, 0));
    EXPECT_EQ(-3.0f, loose->getPosition().y);
}

TEST(Workspace, MouseCommandsFallBackToThePersistentTool) {
    WithTools tools;
    OpenDataModel game;
    Workspace* ws = game.workspace();
    ToolCount changes;
    ws->Notifier<Workspace, ToolChanged>::addListener(&changes);

    // Current and persistent tool are separate objects after the reset, so replacing the current
    // one leaves the persistent one to return to.
    ws->resetMouseCommand();
    ASSERT_NE(nullptr, ws->getMouseCommand());
    EXPECT_EQ("Arrow", ws->getMouseCommand()->getName());
    ASSERT_NE(nullptr, ws->getStickyCommand());
    EXPECT_NE(ws->getMouseCommand(), ws->getStickyCommand());
    EXPECT_EQ(1, changes.count);
    ws->setMouseCommand(ws->getMouseCommand());
    EXPECT_EQ(1, changes.count) << "the current command again changes nothing";

    // The one-shot tool ends with the button release, after which the workspace returns to the
    // persistent one. That makes three changes: the reset, the one-shot and the return.
    ws->setMouseCommand(new TestTool(ws, "OneShot", false));
    EXPECT_EQ("OneShot", ws->getMouseCommand()->getName());
    UserInputEvent up;
    up.type = UserInputEvent::LEFT_BUTTON_UP;
    ws->processInput(up);
    EXPECT_EQ("Arrow", ws->getMouseCommand()->getName());
    EXPECT_EQ(3, changes.count);

    // With a local player and no persistent tool the game keeps the mouse.
    auto players = make<TestPlayers>();
    players->setParent(game.get());
    auto player = make<Instance>();
    players->localPlayer = player.get();
    ws->resetMouseCommand();
    EXPECT_EQ("NullTool", ws->getMouseCommand()->getName());
    ws->Notifier<Workspace, ToolChanged>::removeListener(&changes);
}

TEST(Workspace, ACapturingToolKeepsTheInput) {
    WithTools tools;
    OpenDataModel game;
    Workspace* ws = game.workspace();
    ws->resetMouseCommand();
    UserInputEvent down;
    down.type = UserInputEvent::LEFT_BUTTON_DOWN;
    GuiTarget::Response response = ws->processInput(down);
    EXPECT_TRUE(response.handled);
    EXPECT_EQ(static_cast<GuiTarget*>(ws), response.target);

    UserInputEvent wheel;
    wheel.type = UserInputEvent::WHEEL_FORWARD;
    // Holding the capture does not mean claiming all input: the wheel event is reported as
    // unhandled.
    EXPECT_FALSE(ws->processInput(wheel).handled);

    // The last mouse event reaches the tool as idle on every Heartbeat.
    auto* tool = static_cast<TestTool*>(ws->getMouseCommand());
    game->step(1.0f / 30.0f);
    game->step(1.0f / 30.0f);
    EXPECT_EQ(2, tool->idles);
}

struct Source : IInputSource {
    void captureMouse(bool capture) override { captured = capture; }
    bool captured = false;
};

TEST(Workspace, FocusLossReleasesTheRightButton) {
    OpenDataModel game;
    Source source;
    UserInputEvent e;
    e.source = &source;
    e.type = UserInputEvent::RIGHT_BUTTON_DOWN;
    game.workspace()->processInput(e);
    EXPECT_TRUE(source.captured);
    DrawCount draws;
    // Added after the press, so the count covers the loss of focus alone.
    game.workspace()->Notifier<Workspace, DrawChanged>::addListener(&draws);
    e.type = UserInputEvent::FOCUS_LOST;
    game.workspace()->processInput(e);
    EXPECT_FALSE(source.captured);
    EXPECT_EQ(1, draws.count);
    game.workspace()->Notifier<Workspace, DrawChanged>::removeListener(&draws);
}

TEST(Workspace, TheAdornmentPassKeepsACameraInsideTheWorkspace) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    RecordingAdorn adorn;
    EXPECT_EQ(nullptr, ws->getCurrentCamera());
    EXPECT_NE(nullptr, ws->getCamera()) << "the default camera stands in";
    // No camera has been set or parented so far; the pass itself makes one current and puts it in
    // the workspace.
    ws->render3dAdorn(&adorn);
    ASSERT_NE(nullptr, ws->getCurrentCamera());
    EXPECT_EQ(ws, ws->getCurrentCamera()->getParent());

    // A camera elsewhere is replaced by the first one found below, depth
    // first.
    auto model = make<ModelInstance>();
    model->setParent(ws);
    auto deep = make<TestCamera>();
    deep->setParent(model.get());
    // The first camera has to leave the workspace, or the depth-first search would meet it before
    // the one inside the model.
    ws->getCurrentCamera()->setParent(nullptr);
    auto outside = make<TestCamera>();
    ws->setCurrentCamera(outside.get());
    ws->render3dAdorn(&adorn);
    EXPECT_EQ(deep.get(), ws->getCurrentCamera());

    const Reflection::PropertyDescriptor* current =
        *Workspace::classDescriptor().properties.findDescriptor("CurrentCamera");
    // The value is wrapped as a pointer to the described base, the same type as the null below,
    // which is accepted. So the throw comes from the object being a model and not a camera.
    EXPECT_THROW(current->setValue(ws, Reflection::Value(std::static_pointer_cast<Reflection::DescribedBase>(
                                           std::shared_ptr<Instance>(model)))),
                 std::bad_cast);
    current->setValue(ws, Reflection::Value(std::shared_ptr<Reflection::DescribedBase>()));
    EXPECT_EQ(nullptr, ws->getCurrentCamera());

    // Selected renderables below the workspace draw their selection.
    auto selection = make<TestSelection>();
    selection->setParent(game.get());
    auto part = partAt(V3D::Vector3(), ws);
    selection->setSelection(part.get());
    // Drops what earlier passes recorded, so that the count below is of this pass alone.
    adorn.boxes.clear();
    ws->render3dAdorn(&adorn);
    // The part's selection box: twelve bars in the selection colour.
    ASSERT_EQ(12u, adorn.boxes.size());
    EXPECT_EQ(V3D::Color4(0.1f, 0.6f, 1.0f, 1.0f), adorn.boxes[0].color);
}

// The selected parts' boxes come as one batch, rebuilt when a selected
// part moves and drawn at its new place.
TEST(Workspace, SelectedPartsBoxesAreOneBatchThatFollowsTheParts) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    auto selection = make<TestSelection>();
    selection->setParent(game.get());
    auto first = partAt(V3D::Vector3(0, 10, 0), ws);
    auto second = partAt(V3D::Vector3(8, 10, 0), ws);
    auto third = partAt(V3D::Vector3(-8, 10, 0), ws);
    selection->setSelection(first.get());
    selection->addToSelection(second.get());
    selection->addToSelection(third.get());
    struct BatchAdorn : RecordingAdorn {
        std::vector<std::uint64_t> revisions;
        // Notes the revision, then lets Adorn::boxBatch draw the batch; its bars end up in the
        // recorded boxes, where they can be counted.
        void boxBatch(const AdornBoxBatch& batch) override {
            revisions.push_back(batch.revision());
            Adorn::boxBatch(batch);
        }
    };
    // The frames the bars were drawn in, by part.
    auto framesOf = [](const BatchAdorn& adorn) {
        std::vector<V3D::Vector3> at;
        // A part's selection box is twelve bars in a row, drawn in the part's own frame, so one
        // box in twelve stands for a part: indexes 0, 12 and 24 for three parts.
        for (std::size_t i = 0; i < adorn.boxes.size(); i += 12)
            at.push_back(adorn.boxes[i].frame.translation);
        return at;
    };
    BatchAdorn still;
    ws->render3dAdorn(&still);
    ws->render3dAdorn(&still);
    ASSERT_EQ(still.revisions.size(), 2u);
    EXPECT_EQ(still.revisions[0], still.revisions[1]) << "nothing changed between the frames";
    // Two passes of three parts with twelve bars each make 72 boxes. The second part's place is
    // entry 1, as the batch follows the order of selection.
    ASSERT_EQ(still.boxes.size(), 72u);
    EXPECT_EQ(framesOf(still)[1], V3D::Vector3(8, 10, 0));

    second->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(8, 20, 3)));
    BatchAdorn moved;
    ws->render3dAdorn(&moved);
    ASSERT_EQ(moved.revisions.size(), 1u);
    // One moved part is enough to give the batch a new revision; the places of the other two and
    // the order stay as they were.
    EXPECT_NE(moved.revisions[0], still.revisions[0]);
    ASSERT_EQ(moved.boxes.size(), 36u);
    EXPECT_EQ(framesOf(moved),
              (std::vector<V3D::Vector3>{V3D::Vector3(0, 10, 0), V3D::Vector3(8, 20, 3), V3D::Vector3(-8, 10, 0)}));
}

TEST(Workspace, KeyboardNavigationCountsHeldHeartbeats) {
    OpenDataModel game;
    auto service = make<TestControllerService>();
    service->withInput = true;
    service->setParent(game.get());
    auto camera = std::dynamic_pointer_cast<TestCamera>(shared_from(game.workspace()->getCamera()));
    ASSERT_TRUE(camera);
    service->input.keys[4] = true;
    // Each step passes the camera the number of heartbeats the key was already held, counting from
    // 0: call 61 gets 61 and the last of 200 gets 199.
    for (int i = 0; i < 200; ++i)
        game->step(1.0f / 30.0f);
    ASSERT_EQ(200u, camera->navigations.size());
    EXPECT_EQ(0, camera->navigations.front());
    EXPECT_EQ(61, camera->navigations[61]);
    EXPECT_EQ(199, camera->navigations.back());
    // One step with the key up resets the count, so the next press starts from 0 instead of going
    // on from 200.
    service->input.keys[4] = false;
    game->step(1.0f / 30.0f);
    service->input.keys[4] = true;
    game->step(1.0f / 30.0f);
    EXPECT_EQ(0, camera->navigations.back());
}

TEST(Workspace, ScriptsWaitUntilTheGameRuns) {
    OpenDataModel game;
    auto context =
        std::dynamic_pointer_cast<TestScriptContext>(game->findServiceByName(Name::declare("ScriptContext")));
    ASSERT_TRUE(context) << "the workspace finds or makes the script context when it joins the game";
    auto script = make<Instance>();
    // The run state has not been set to running, so the script is queued rather than started.
    game.workspace()->runScript(script.get(), context.get());
    EXPECT_TRUE(context->started.empty());
    EXPECT_EQ(1u, game.workspace()->getPendingScripts().size());
    // The change of state alone starts the queued script and empties the queue; no step is needed.
    game->getRunService()->setRunState(RS_RUNNING);
    EXPECT_EQ((std::vector<Instance*>{script.get()}), context->started);
    EXPECT_TRUE(game.workspace()->getPendingScripts().empty());
    // While running, scripts start at once.
    auto later = make<Instance>();
    game.workspace()->runScript(later.get(), context.get());
    EXPECT_EQ(2u, context->started.size());
}

TEST(Workspace, MakeAndBreakJointsOverListsWalkEveryPart) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    int made = 0;
    // Returning null leaves the parts unjoined, so the maker works as a counter of requests.
    ws->getWorld()->setJointMaker([&](Primitive*, Primitive*) {
        ++made;
        return nullptr;
    });
    auto model = make<ModelInstance>();
    model->setParent(ws);
    auto sub = make<ModelInstance>();
    sub->setParent(model.get());
    // With a height of 1.2 the parts fill y from 0 to 1.2 and from 1.2 to 2.4, so they touch. They
    // lie at different depths, so the walk has to go down through the sub-model.
    partAt(V3D::Vector3(0, 0.6f, 0), sub.get());
    partAt(V3D::Vector3(0, 1.8f, 0), model.get());
    auto list = std::make_shared<Instances>(Instances{model});
    ws->makeJoints(list);
    EXPECT_EQ(2, made) << "each of the two touching parts asks for a joint with the other";
}

}  // namespace

namespace {

TEST(Workspace, ModelViewAndSelectAll) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    auto selection = make<TestSelection>();
    selection->setParent(game.get());
    auto free = partAt(V3D::Vector3(1, 2, 3), ws);
    auto locked = partAt(V3D::Vector3(4, 5, 6), ws);
    locked->setLocked(true);
    auto bin = make<TestHopperBin>();
    bin->setParent(ws);
    ws->selectAllChildren();
    EXPECT_EQ((std::vector<Instance*>{free.get()}), selection->getSelected());

    // Nothing has set a camera before this, so modelView provides one itself. Unlike the
    // selection, the view includes the locked part.
    ws->modelView(V3D::Rect2D(0, 0, 100, 100));
    auto* camera = dynamic_cast<TestCamera*>(ws->getCurrentCamera());
    ASSERT_NE(nullptr, camera);
    ASSERT_EQ(2u, camera->viewed.size()) << "the two parts, not the camera or the bin";
    EXPECT_EQ(V3D::Vector3(1, 2, 3), camera->viewed[0].translation);
    EXPECT_EQ(game->findServiceByName(Name::declare("StarterPack")).get(), bin->getParent());
    EXPECT_EQ(1, ws->getModelViewActive());
    // A second call switches the view off again, taking the flag from 1 back to 0.
    ws->modelView(V3D::Rect2D(0, 0, 100, 100));
    EXPECT_EQ(0, ws->getModelViewActive());
}

}  // namespace

#include "core/stats/StatsService.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "world/model/WorkspaceStatsItem.h"

#include <sstream>

namespace {

// Null stands for two cases: no child of that name, or a child that is not a statistics item.
Stats::Item* statsChild(Instance* parent, const char* name) {
    return dynamic_cast<Stats::Item*>(parent->findFirstChildByName(name));
}

TEST(WorkspaceStatistics, TheWorkspaceSubtreeOfTheGamesStatistics) {
    OpenDataModel game;
    Stats::StatsService* stats = game->find<Stats::StatsService>();
    ASSERT_NE(nullptr, stats);
    Stats::Item* item = statsChild(stats, "Workspace");
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(game.workspace()->getStatsItem(), item);
    const char* const names[] = {"FPS",
                                 "Environment Speed %",
                                 "Physics CPU %",
                                 "Render CPU %",
                                 "Ui CPU %",
                                 "Idle CPU %",
                                 "DataModel Step",
                                 "World",
                                 "Contacts",
                                 "Kernel",
                                 "File Operations"};
    std::size_t i = 0;
    // The children are compared by position as well as name, so their order matters; the count
    // afterwards catches one missing from the end.
    for (const auto& child : *item->getChildren())
        EXPECT_EQ(names[i++], child->getName());
    EXPECT_EQ(11u, i);

    Stats::Item* speed = statsChild(item, "Environment Speed %");
    // The value is worked out in update, so an item is updated before its value is read.
    speed->update();
    EXPECT_EQ("100", speed->getValueString()) << "before the first world step";
    Stats::Item* kernel = statsChild(item, "Kernel");
    Stats::Item* matrix = statsChild(kernel, "MatrixSize");
    Stats::Item* iterations = statsChild(kernel, "SolverIterations");
    matrix->update();
    iterations->update();
    EXPECT_EQ("0", matrix->getValueString());
    EXPECT_EQ("2", iterations->getValueString());
    Stats::Item* total = statsChild(statsChild(item, "File Operations"), "Total Load Time");
    total->update();
    EXPECT_EQ(0.0, total->getValue());
    // The total is the sum of the three times: 1 + 2 + 0.5 = 3.5, exact in binary, so a plain
    // comparison will do.
    game.workspace()->setLoadTimes(1.0, 2.0, 0.5);
    total->update();
    EXPECT_EQ(3.5, total->getValue());
    Stats::Item* step = statsChild(item, "DataModel Step");
    ASSERT_NE(nullptr, step);
    ASSERT_NE(nullptr, step->findFirstChildByName("Workspace Step"));
    EXPECT_NE(nullptr, step->findFirstChildByName("Workspace Step")->findFirstChildByName("World Step"));

    // Leaving the game takes the item away.
    std::shared_ptr<Instance> workspace = shared_from(game.workspace());
    workspace->setParent(nullptr);
    EXPECT_EQ(nullptr, stats->findFirstChildByName("Workspace"));
    EXPECT_EQ(nullptr, game.workspace()->getStatsItem());
    workspace->setParent(game.get());
}

TEST(WorkspaceStatistics, APlaceIsWrittenWithoutItsStatistics) {
    OpenDataModel game;
    // The statistics must exist before the place is written, or their absence from the text would
    // prove nothing.
    ASSERT_NE(nullptr, game->find<Stats::StatsService>());
    std::ostringstream place;
    {
        // The writer's scope ends before the text is read, so that anything it still writes when
        // destroyed is included.
        TextXmlWriter writer(place);
        SerializerV2::writeChildren(*game.get(), writer);
    }
    EXPECT_NE(std::string::npos, place.str().find("class=\"Workspace\"")) << place.str();
    for (const char* text : {"class=\"Stats\"", "StatsItem", "Environment Speed %", "World Step"})
        EXPECT_EQ(std::string::npos, place.str().find(text)) << text;
}

}  // namespace

#include "core/reflection/SignalDescriptor.h"

namespace {

TEST(Workspace, AFallingPartReportsWhatItTouches) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    // Centre -0.6 and height 1.2 put the plate's top at y = 0; the brick starts with its underside
    // at 2.4 and has to fall to reach it.
    auto plate = partAt(V3D::Vector3(0, -0.6f, 0), ws, V3D::Vector3(32, 1.2f, 32));
    plate->setAnchored(true);
    auto brick = partAt(V3D::Vector3(0, 3.0f, 0), ws);
    std::vector<std::shared_ptr<Instance>> heard;
    Reflection::Connection c =
        PartSignals::touched().connect(brick.get(), [&](std::shared_ptr<Instance> other) { heard.push_back(other); });
    game->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 30 && heard.empty(); ++i)
        game->step(1.0f / 30.0f);
    // The callback writes to a local vector, so it is disconnected before an assertion can end the
    // test.
    c.disconnect();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(plate, heard.front());
}

}  // namespace

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"

namespace {

// The name goes into the XML as it is, so it must not hold an angle bracket or an ampersand.
std::string partDocument(const std::string& name) {
    return "<vantor version=\"4\"><Item class=\"Part\" referent=\"VNT0\"><Properties><string name=\"Name\">" + name +
           "</string></Properties></Item></vantor>";
}

TEST(Workspace, InsertContentFetchesThroughTheContentProviderAndInserts) {
    testing_support::trustLoopback();
    testing_support::TempUserFolders folders;
    testing_support::LoopbackHttpServer server([](const testing_support::HttpRequest& request, int) {
        testing_support::HttpResponse r;
        if (request.target == "/brick")
            r.body = partDocument("Brick");
        else if (request.target == "/empty")
            r.body = "<vantor version=\"4\"></vantor>";
        else
            r.status = 404, r.reason = "Not Found";
        return r;
    });
    OpenDataModel game;
    Workspace* ws = game.workspace();

    const auto inserted = ws->insertContent(ContentId(server.url("/brick")));
    ASSERT_EQ(1u, inserted->size());
    EXPECT_EQ("Brick", inserted->front()->getName());
    EXPECT_EQ(ws, inserted->front()->getParent());
    EXPECT_NE(nullptr, game->find<ContentProvider>());

    // The cases keep bare pointers to these strings, so the strings have to outlive the table.
    const std::string empty = server.url("/empty");
    const std::string missing = server.url("/missing");
    // Taken after the brick went in: none of the cases below may change this number.
    const std::size_t children = ws->getChildren()->size();
    struct Case {
        const char* url;
        const char* error;  // null: no failure, nothing read
    };
    // An empty document is valid and gives an empty list. A 404 turns the server's reason phrase
    // into the exception's text, while an asset that cannot be loaded is named in the message.
    const Case cases[] = {
        {empty.c_str(), nullptr},
        {missing.c_str(), "Not Found"},
        {"vntasset://no/such.vntm", "Unable to load vntasset://no/such.vntm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        if (c.error) {
            try {
                ws->insertContent(ContentId(c.url));
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(c.error, e.what());
            }
        } else {
            EXPECT_TRUE(ws->insertContent(ContentId(c.url))->empty());
        }
        EXPECT_EQ(children, ws->getChildren()->size());
    }
}

}  // namespace

namespace {

// A named array, because a string literal cannot be a template argument.
const char sStandInFlag[] = "Flag";

// A flag as the game's gear makes it: an instance that holds its handle part.
class StandInFlag : public DescribedNonCreatable<StandInFlag, Instance, sStandInFlag> {};

// The flag is no ModelInstance, yet it follows the same rule as an emptied model: without parts it
// goes, with one left it stays.
TEST(Workspace, AFlagGoesWithItsFallenHandleAndStaysWhileItHoldsAPart) {
    struct Case {
        const char* what;
        bool otherPart;
        bool flagStays;
    };
    const Case cases[] = {
        {"only the handle", false, false},
        {"another part besides the handle", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDataModel game;
        Workspace* ws = game.workspace();
        auto flag = Creatable<Instance>::createInstance<StandInFlag>();
        flag->setParent(ws);
        auto handle = partAt(V3D::Vector3(0, 10, 0), flag.get());
        if (c.otherPart)
            partAt(V3D::Vector3(10, 10, 0), flag.get());
        // Calls the removal directly, so height plays no part: the handle is at y = 10 and goes
        // because it is in the list.
        ws->removeFallenParts({handle});
        EXPECT_EQ(nullptr, handle->getParent());
        EXPECT_EQ(c.flagStays ? ws : nullptr, flag->getParent());
        EXPECT_EQ(game.get(), ws->getParent());
    }
}

}  // namespace
