/*
 * Tests a data model as a whole: what it creates, when it counts as changed, when a step runs
 * physics, how it closes and locks, what its overlay draws, and how it handles input, files and
 * HTTP. OpenDataModel supplies a ready game, while the tests of closing and locking call create
 * and close themselves. Small listeners count events and are taken off before they go out of
 * scope. Content tests talk to a server on the loopback address. Settings shared by the whole
 * process, such as distributed physics and the HTTP body limit, are reset after use.
 */
#include "world/RecordingAdorn.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/DescribedCreatable.h"
#include "core/InstanceSignals.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/Service.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"
#include "physics/World.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "world/camera/Camera.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/lighting/Lighting.h"
#include "world/model/FilteredSelection.h"
#include "world/model/MouseCommand.h"
#include "world/model/Verb.h"
#include "world/parts/PVInstance.h"

#include "world/services/PhysicsService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace VNT {
namespace test {

// Stands in for a command of the program: it counts its runs and keeps the state it was handed.
// The data model finds verbs by the name given here, so a test creates one to make an action
// possible, and creates it after the game so that it goes away first.
class RecordingVerb : public Verb {
public:
    RecordingVerb(VerbContainer* container, const std::string& name, bool enabled = true)
        : Verb(container, name), enabled(enabled) {}
    bool isEnabled() const override { return enabled; }
    void doIt(IDataState* state) override {
        ++runs;
        lastState = state;
    }
    bool enabled;
    int runs = 0;
    IDataState* lastState = nullptr;
};

}  // namespace test
}  // namespace VNT

namespace {

// One object listens to both notifications of a RunService. Since two Notifier bases offer
// addListener, the calls below must name the base they mean.
struct Steps : Listener<RunService, Stepped>, Listener<RunService, Heartbeat> {
    void onEvent(RunService*, const Stepped&) override { ++stepped; }
    void onEvent(RunService*, const Heartbeat&) override { ++heartbeats; }
    int stepped = 0;
    int heartbeats = 0;
};

TEST(DataModel, CreateBuildsTheGame) {
    OpenDataModel game;
    EXPECT_TRUE(game->isOpen());
    EXPECT_EQ("Level", game->getName());
    EXPECT_EQ("DataModel", game->getClassName().toString());
    ASSERT_NE(nullptr, game.workspace());
    EXPECT_EQ(game.get(), game.workspace()->getParent());
    EXPECT_EQ("Workspace", game.workspace()->getName());
    ASSERT_NE(nullptr, game->getRunService());
    EXPECT_EQ(game->getRunService(), game->find<RunService>());
    EXPECT_EQ(game.get(), game.workspace()->getParentContainer());
    // The physics service is not creatable by name, yet the game makes it.
    ASSERT_NE(nullptr, game->find<PhysicsService>());
    EXPECT_EQ(game.get(), game->find<PhysicsService>()->getParent());
    EXPECT_EQ(game->find<PhysicsService>(), game->findFirstChild("PhysicsService", false).get());
    // Neither class can be made through the by-name factory, so the result is null.
    EXPECT_FALSE(Creatable<Instance>::create(&Name::declare("DataModel")));
    EXPECT_FALSE(Creatable<Instance>::create(&Name::declare("Workspace")));
}

TEST(DataModel, DirtyFlagAndItemChanged) {
    OpenDataModel game;
    std::vector<std::string> items;
    Reflection::Connection c = InstanceSignals::itemChanged().connect(
        game.get(), [&](std::shared_ptr<Instance> object, const Reflection::PropertyDescriptor* d) {
            if (dynamic_cast<PartInstance*>(object.get()))
                items.push_back(object->getName() + "." + d->name.toString());
        });

    // The flag is cleared before each edit, so each check below answers for one edit: adding,
    // renaming and removing a part.
    game->setDirty(false);
    auto part = partAt(V3D::Vector3(0, 10, 0), game.workspace());
    EXPECT_TRUE(game->isDirty());
    game->setDirty(false);
    // The handler reads the name after the change, so this entry is Brick.Name and the one before,
    // made under the old name, is Instance.Parent.
    part->setName("Brick");
    EXPECT_TRUE(game->isDirty());
    game->setDirty(false);
    part->setParent(nullptr);
    EXPECT_TRUE(game->isDirty());
    c.disconnect();
    // Adding and removing announce no item change of their own; the "Parent"
    // changes reach the data model while the part is below it.
    EXPECT_EQ((std::vector<std::string>{"Instance.Parent", "Brick.Name"}), items);
}

// Panes, command states and scripts make services on demand while the user
// only looks at a place: that must not ask the user to save it.
TEST(DataModel, ServicesMadeOnDemandLeaveThePlaceUnchanged) {
    OpenDataModel game;
    // A place already changed stays changed.
    game->setDirty(true);
    // The call names ServiceProvider's create because DataModel has a static create of its own
    // that would hide it.
    ASSERT_NE(game->ServiceProvider::create<FilteredSelection<PVInstance>>(), nullptr);
    EXPECT_TRUE(game->isDirty());
    game->setDirty(false);
    ASSERT_NE(ServiceProvider::findOrCreateService(game.get(), Name::declare("Teams")), nullptr);
    EXPECT_FALSE(game->isDirty());
    // A part added to a service is an edit.
    Lighting* lighting = game->ServiceProvider::create<Lighting>();
    // The part is put in the workspace first and the flag cleared after, so only the move under
    // the service is tested.
    auto part = partAt(V3D::Vector3(0, 10, 0), game.workspace());
    game->setDirty(false);
    part->setParent(lighting);
    EXPECT_TRUE(game->isDirty());
}

TEST(DataModel, MovingTheCameraLeavesThePlaceUnchangedWhileMovingAPartChangesIt) {
    OpenDataModel game;
    Workspace* world = game.workspace();
    auto part = partAt(V3D::Vector3(0, 10, 0), world);
    game->setDirty(false);

    // The view makes its camera on demand.
    world->ensureCurrentCamera();
    ASSERT_NE(world->getCurrentCamera(), nullptr);
    EXPECT_FALSE(game->isDirty());
    // A camera the user inserts is an edit.
    auto inserted = Creatable<Instance>::createInstance<Camera>();
    inserted->setParent(world);
    EXPECT_TRUE(game->isDirty());
    game->setDirty(false);

    Camera* camera = inserted.get();
    world->setCurrentCamera(camera);
    EXPECT_FALSE(game->isDirty());
    // The closures hold references to the camera, the part and the workspace, and run in this
    // order: the camera is first moved and given a subject, and only near the end is the current
    // camera cleared and made again.
    const std::vector<std::pair<const char*, std::function<void()>>> viewChanges{
        {"frame", [&] { camera->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(5, 20, 30))); }},
        {"focus", [&] { camera->setFocus(V3D::CoordinateFrame(V3D::Vector3(1, 2, 3))); }},
        {"type", [&] { camera->setCameraType(Camera::Fixed); }},
        {"subject", [&] { camera->setCameraSubject(part.get()); }},
        {"zoom", [&] { camera->zoom(5.0f); }},
        {"framing", [&] { world->zoomToExtents(); }},
        {"current camera", [&] { world->setCurrentCamera(nullptr); }},
        {"camera made again", [&] { world->ensureCurrentCamera(); }},
    };
    for (const auto& [name, change] : viewChanges) {
        // The flag is not cleared between rows, so after one failure the later rows fail too; the
        // first name reported is the one to look at.
        change();
        EXPECT_FALSE(game->isDirty()) << name;
    }

    // An edit after the camera moved is still one.
    part->setPosition(V3D::Vector3(4, 10, 0));
    EXPECT_TRUE(game->isDirty());
}

TEST(DataModel, StepRunsPhysicsOnlyWhileRunningInTheStudio) {
    OpenDataModel game;
    Steps steps;
    RunService* run = game->getRunService();
    run->Notifier<RunService, Stepped>::addListener(&steps);
    run->Notifier<RunService, Heartbeat>::addListener(&steps);
    auto part = partAt(V3D::Vector3(0, 100, 0), game.workspace());
    const float dt = run->getFixedStep();

    // A stopped game still sends its heartbeat, but the part keeps its height and game time stays
    // at 0.
    game->step(dt);
    EXPECT_EQ(0, steps.stepped);
    EXPECT_EQ(1, steps.heartbeats);
    EXPECT_EQ(100.0f, part->getPosition().y);
    EXPECT_DOUBLE_EQ(0.0, game->getGameTime());

    run->setRunState(RS_RUNNING);
    for (int i = 0; i < 10; ++i)
        game->step(dt);
    EXPECT_EQ(10, steps.stepped);
    EXPECT_EQ(11, steps.heartbeats);
    EXPECT_LT(part->getPosition().y, 100.0f) << "a free part falls";
    EXPECT_NEAR(10 * dt, game->getGameTime(), 1e-6);

    run->setRunState(RS_PAUSED);
    const double paused = game->getGameTime();
    game->step(dt);
    EXPECT_EQ(10, steps.stepped);
    EXPECT_DOUBLE_EQ(paused, game->getGameTime());
    // steps is destroyed before game, so it must leave both notifiers while it still exists.
    run->Notifier<RunService, Stepped>::removeListener(&steps);
    run->Notifier<RunService, Heartbeat>::removeListener(&steps);
}

TEST(DataModel, AClientStepsNoPhysicsWithoutDistributedPhysics) {
    OpenDataModel game;
    // The verb has to exist before the client is added, because adding the client is what runs it.
    RecordingVerb lockPlayMode(game.get(), "LockPlayMode");
    EXPECT_EQ(4, game->getNetworkRole());
    auto client = make<TestNetworkClient>();
    client->setParent(game.get());
    EXPECT_EQ(1, lockPlayMode.runs);
    EXPECT_EQ(2, game->getNetworkRole());

    Steps steps;
    RunService* run = game->getRunService();
    run->Notifier<RunService, Stepped>::addListener(&steps);
    run->Notifier<RunService, Heartbeat>::addListener(&steps);
    run->setRunState(RS_RUNNING);
    // The run state is running, yet a client takes no physics step of its own; the heartbeat goes
    // on.
    game->step(run->getFixedStep());
    EXPECT_EQ(0, steps.stepped);
    EXPECT_EQ(1, steps.heartbeats);
    run->Notifier<RunService, Stepped>::removeListener(&steps);
    run->Notifier<RunService, Heartbeat>::removeListener(&steps);
}

TEST(DataModel, OnlyAStopFromRunningStopsTheWorkspace) {
    OpenDataModel game;
    RunService* run = game->getRunService();
    World* world = game.workspace()->getWorld();
    // The step counter shows whether the workspace was reset. Stopping after a pause keeps it
    // above 0, and only the second stop, straight from running, brings it back to 0.
    run->setRunState(RS_RUNNING);
    EXPECT_TRUE(game.workspace()->isRunning());
    game->step(run->getFixedStep());
    EXPECT_GT(world->getStepCounter(), 0);
    run->setRunState(RS_PAUSED);
    EXPECT_FALSE(game.workspace()->isRunning());
    run->setRunState(RS_STOPPED);
    EXPECT_GT(world->getStepCounter(), 0) << "paused to stopped gives no stop reaction";
    run->setRunState(RS_RUNNING);
    run->setRunState(RS_STOPPED);
    EXPECT_EQ(0, world->getStepCounter());
}

TEST(DataModel, ReflectedFunctions) {
    OpenDataModel game;
    const auto& functions = DataModel::classDescriptor().functions;
    struct NoArguments : Reflection::FunctionDescriptor::Arguments {
        bool getArgument(int, Reflection::Value&) override { return false; }
    } none;
    // The identity lasts as long as this object; the second one below then puts identity 2 on top
    // for the last check, which must be refused.
    Security::Impersonator studio(1);
    try {
        (*functions.findDescriptor("Close"))->call(game.get(), none);
        FAIL() << "Close without an Exit verb";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Couldn't find Exit Verb", e.what());
    }
    // Close does no closing itself but runs the verb named Exit, so without one it throws, and
    // with this one the game stays usable for the calls below.
    RecordingVerb exitVerb(game.get(), "Exit");
    (*functions.findDescriptor("Close"))->call(game.get(), none);
    EXPECT_EQ(1, exitVerb.runs);

    (*functions.findDescriptor("SetMessageBrickCount"))->call(game.get(), none);
    // The stored message is a placeholder; the counts are filled in when the overlay is drawn.
    EXPECT_EQ("[[[progress]]]", game->getMessage());
    (*functions.findDescriptor("ClearMessage"))->call(game.get(), none);
    EXPECT_EQ("", game->getMessage());

    Security::Impersonator gameScript(2);
    EXPECT_THROW((*functions.findDescriptor("ClearContent"))->call(game.get(), none), std::runtime_error);
}

TEST(DataModel, CloseEmptiesTheGameAndAnnouncesIt) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    partAt(V3D::Vector3(0, 5, 0), game->getWorkspace());
    struct Closed : Listener<ServiceProvider, Closing> {
        void onEvent(ServiceProvider*, const Closing&) override { ++count; }
        int count = 0;
    } closed;
    game->Notifier<ServiceProvider, Closing>::addListener(&closed);
    int signals = 0;
    Reflection::Connection c = DataModel::closeSignal().connect(game.get(), [&] { ++signals; });
    // Closing takes the workspace out of the game, so a shared pointer keeps it alive for the
    // checks that it was emptied too.
    std::shared_ptr<Workspace> workspace = std::static_pointer_cast<Workspace>(shared_from(game->getWorkspace()));

    DataModel::close(game, true);
    EXPECT_FALSE(game->isOpen());
    // The notifier and the signal are separate ways of hearing of the close, and each must fire
    // once.
    EXPECT_EQ(1, closed.count);
    EXPECT_EQ(1, signals);
    EXPECT_EQ(0u, game->numChildren());
    EXPECT_EQ(0u, workspace->numChildren());
    EXPECT_EQ(0, workspace->getWorld()->getNumPrimitives());
    game->Notifier<ServiceProvider, Closing>::removeListener(&closed);
    c.disconnect();
    // A closed game no longer steps.
    Steps steps;
    game->getRunService()->Notifier<RunService, Heartbeat>::addListener(&steps);
    // The object still exists because game holds it, but once closed a step does nothing, not even
    // a heartbeat.
    game->step(1.0f / 30.0f);
    EXPECT_EQ(0, steps.heartbeats);
    game->getRunService()->Notifier<RunService, Heartbeat>::removeListener(&steps);
}

// Closing removes every child of a large game, from the workspace and
// from the game itself. (That it does so in time linear in the children
// is a speed claim: it belongs to a benchmark, not to this test.)
TEST(DataModel, ClosingRemovesEveryChildOfALargeGame) {
    // Each count is split between the two parents: 2000 puts 1000 instances in the workspace and
    // 1000 directly in the game.
    for (const int children : {2000, 10000, 40000}) {
        std::shared_ptr<DataModel> game = DataModel::create(false);
        for (Instance* parent : {static_cast<Instance*>(game->getWorkspace()), static_cast<Instance*>(game.get())})
            for (int i = 0; i < children / 2; ++i)
                Creatable<Instance>::createInstance<Instance>()->setParent(parent);
        DataModel::close(game, true);
        EXPECT_EQ(0u, game->numChildren()) << children << " children";
    }
}

TEST(DataModel, AHeldLockOutlivesItsDataModel) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    std::weak_ptr<DataModel> watched = game;
    auto lock = std::make_unique<DataModel::Lock>(game);
    DataModel::close(game, true);
    game.reset();
    // The lock keeps its mutex, not the data model.
    EXPECT_TRUE(watched.expired());
    // The data model is gone by now, so releasing must touch only what the lock itself holds. A
    // lock on a null pointer must also be possible.
    lock.reset();
    DataModel::Lock nothing(std::shared_ptr<DataModel>{});
}

TEST(DataModel, NestedLocksOnOneThreadDoNotBlockOthersWait) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        // Two locks on one thread must both succeed, and the data model stays held until both are
        // released.
        DataModel::Lock outer(game);
        DataModel::Lock inner(game);
        EXPECT_TRUE(outer.owns() && inner.owns());
        // Starts as true so that a thread that did not set it cannot pass the check; the second
        // half starts from false for the same reason.
        bool otherGotIt = true;
        // join orders the thread's write before the read below, so a plain bool is enough.
        std::thread([&] {
            // 50 milliseconds are long enough to see the refusal; the 60 seconds used below are
            // only an upper limit, since a free lock is taken at once.
            DataModel::Lock other(game, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
            otherGotIt = other.owns();
        }).join();
        EXPECT_FALSE(otherGotIt) << "the data model is held";
    }
    bool otherGotIt = false;
    std::thread([&] {
        DataModel::Lock other(game, std::chrono::steady_clock::now() + std::chrono::seconds(60));
        otherGotIt = other.owns();
    }).join();
    EXPECT_TRUE(otherGotIt) << "both levels were released";
    DataModel::close(game, true);
}

TEST(DataModel, AWaiterWithADeadlineTakesTheLockWhenItsHolderLetsGo) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    auto held = std::make_unique<DataModel::Lock>(game);
    std::promise<void> waiting;
    bool otherGotIt = false;
    std::thread other([&] {
        // The signal is given before the lock is asked for, so the holder may let go before or
        // during the wait; the other thread must own the lock either way.
        waiting.set_value();
        DataModel::Lock lock(game, std::chrono::steady_clock::now() + std::chrono::seconds(60));
        otherGotIt = lock.owns();
    });
    waiting.get_future().wait();
    // Released here by hand, because the join below would otherwise wait until the deadline.
    held.reset();
    other.join();
    EXPECT_TRUE(otherGotIt) << "the release wakes a thread waiting with a deadline";
    DataModel::close(game, true);
}

// A graphics evaluator that answers with the key behind a prefix. The overlay draws nothing when
// it is given none, so the overlay tests pass one of these.
struct NoGraphics : Evaluator {
    std::string evaluate(const std::string& key) override { return "gfx:" + key; }
};

TEST(DataModel, TheMessageFunctionsSetWhatTheBoxShows) {
    OpenDataModel game;
    partAt(V3D::Vector3(0, 5, 0), game.workspace());
    NoGraphics graphics;
    const auto& functions = DataModel::classDescriptor().functions;
    // A null text means the function gets no argument; a non-null one is returned for each index
    // asked.
    struct Text : Reflection::FunctionDescriptor::Arguments {
        explicit Text(const char* text) : text(text) {}
        bool getArgument(int, Reflection::Value& value) override {
            if (!text)
                return false;
            value = Reflection::Value(text);
            return true;
        }
        const char* text;
    };
    Security::Impersonator studio(1);
    // Calls the reflected function, then draws the overlay once into a fresh recorder, so the
    // result is what a user would see: the texts and the number of rectangles.
    auto shown = [&](const char* function, const char* argument) {
        Text arguments(argument);
        (*functions.findDescriptor(function))->call(game.get(), arguments);
        RecordingAdorn adorn;
        game->renderPass2d(&adorn, &graphics);
        return std::make_pair(adorn.texts, adorn.rects.size());
    };
    const auto progress = shown("SetMessage", "[[[progress]]]");
    EXPECT_EQ((std::vector<std::string>{"Bricks: 1   Connectors: 0"}), progress.first);
    EXPECT_EQ(progress, shown("SetMessageBrickCount", nullptr));
    EXPECT_EQ((std::vector<std::string>{"Hello"}), shown("SetMessage", "Hello").first);
    const auto cleared = shown("ClearMessage", nullptr);
    EXPECT_TRUE(cleared.first.empty());
    EXPECT_EQ(0u, cleared.second) << "no box";
}

TEST(DataModel, MessageBoxOfTheOverlay) {
    OpenDataModel game;
    NoGraphics graphics;
    {
        RecordingAdorn adorn;
        game->renderPass2d(&adorn, &graphics);
        EXPECT_TRUE(adorn.texts.empty());
    }
    {
        RecordingAdorn adorn;
        game->setMessage("Hello");
        game->renderPass2d(&adorn, &graphics);
        ASSERT_EQ(1u, adorn.rects.size());
        // The box reaches 240 to each side of x = 400 and 72 above y = 300, so it runs from 160 to
        // 640 and starts at 228.
        EXPECT_FLOAT_EQ(400 - 240, adorn.rects[0].x0);
        EXPECT_FLOAT_EQ(300 - 72, adorn.rects[0].y0);
        EXPECT_FLOAT_EQ(400 + 240, adorn.rects[0].x1);
        EXPECT_EQ(1, adorn.outlines);
        EXPECT_EQ((std::vector<std::string>{"Hello"}), adorn.texts);
        EXPECT_FLOAT_EQ(16.0f, adorn.textSize);
    }
    {
        RecordingAdorn adorn;
        partAt(V3D::Vector3(0, 5, 0), game.workspace());
        game->setMessage("[[[progress]]]");
        game->renderPass2d(&adorn, &graphics);
        EXPECT_EQ((std::vector<std::string>{"Bricks: 1   Connectors: 0"}), adorn.texts);
    }
    {
        RecordingAdorn adorn;
        // The progress message is still set, so an empty result can only come from the missing
        // evaluator.
        game->renderPass2d(&adorn, nullptr);
        EXPECT_TRUE(adorn.texts.empty()) << "no pass without a graphics evaluator";
    }
    game->renderPass3dAdorn(nullptr);
    // The 3D pass counts up the draw id even with no adorn; the 2D passes above left it alone, so
    // it is 1.
    EXPECT_EQ(1, game->getDrawId());
}

TEST(DataModel, StatisticsKeys) {
    OpenDataModel game;
    partAt(V3D::Vector3(0, 5, 0), game.workspace());
    partAt(V3D::Vector3(0, 9, 0), game.workspace());
    EXPECT_EQ("2", game->evaluate("numPrimitives"));
    EXPECT_EQ("0", game->evaluate("numProjectileJobs"));
    EXPECT_EQ("?", game->evaluate("noSuchKey"));
    EXPECT_EQ("0", game->evaluate("drawId"));
    EXPECT_EQ(game->evaluate("numBodies"), game->evaluate("numGroupJobs"));
    EXPECT_EQ("0s", formatCpuTime(0.0));
    // 1/60 s is 16.7 ms, which is 50 % of a 30 Hz frame of 33.3 ms.
    EXPECT_EQ("50 %  16.7ms (60fps)", formatCpuTime(1.0 / 60.0));
}

struct DrawCount : Listener<Workspace, DrawChanged> {
    void onEvent(Workspace*, const DrawChanged&) override { ++count; }
    int count = 0;
};

TEST(DataModelInput, EventsRepaintWhileNotRunningAndEscapePauses) {
    OpenDataModel game;
    DrawCount draws;
    game.workspace()->Notifier<Workspace, DrawChanged>::addListener(&draws);
    UserInputEvent none;
    // While the game is not running, an event of no particular type is enough to repaint.
    game->processUserInput(none);
    EXPECT_EQ(1, draws.count);

    UserInputEvent escape;
    escape.type = UserInputEvent::KEY_DOWN;
    escape.key = UserInputEvent::KEY_ESCAPE;
    // Escape on a stopped game changes nothing; it pauses only from running.
    game->processUserInput(escape);
    EXPECT_EQ(RS_STOPPED, game->getRunService()->getRunState());
    game->getRunService()->setRunState(RS_RUNNING);
    // Read after the switch to running, so that repaints caused by the switch are not counted.
    const int before = draws.count;
    game->processUserInput(escape);
    EXPECT_EQ(RS_PAUSED, game->getRunService()->getRunState());
    // The event still reached the workspace, which took no capture.
    EXPECT_FALSE(game->isInputCaptureOutsideWorkspace());
    EXPECT_EQ(before + 1, draws.count);
    game.workspace()->Notifier<Workspace, DrawChanged>::removeListener(&draws);
}

// Escape on a paused game sets it running again only where the window says
// it offers no Run button, and never in a client (the server runs its
// game); while such a game is paused, the overlay says so.
TEST(DataModelInput, EscapeResumesAPausedGameOnlyWhereNoRunButtonIs) {
    // The first row leaves the question unanswered, with no callback set, which must act like a
    // window that has a Run button.
    const struct {
        const char* name;
        bool asked;        // a window answers
        bool noRunButton;  // its answer
        bool client;
        RunState afterTwo;  // the state after Escape twice from Running
    } rows[] = {
        {"a window with a Run button", false, false, false, RS_PAUSED},
        {"a window that has one now", true, false, false, RS_PAUSED},
        {"a window without one", true, true, false, RS_RUNNING},
        {"a client's window without one", true, true, true, RS_PAUSED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenDataModel game;
        std::shared_ptr<Instance> client;
        if (row.client) {
            client = make<TestNetworkClient>();
            client->setParent(game.get());
        }
        if (row.asked)
            game->setResumedByEscape([&row] { return row.noRunButton; });
        UserInputEvent escape;
        escape.type = UserInputEvent::KEY_DOWN;
        escape.key = UserInputEvent::KEY_ESCAPE;
        RunService* run = game->getRunService();
        run->setRunState(RS_RUNNING);
        game->processUserInput(escape);
        EXPECT_EQ(RS_PAUSED, run->getRunState());
        // Draws the overlay afresh at each call, so it shows the run state of that moment.
        const auto saysPaused = [&] {
            NoGraphics graphics;
            RecordingAdorn adorn;
            game->renderPass2d(&adorn, &graphics);
            const std::vector<std::string>& t = adorn.texts;
            return std::find(t.begin(), t.end(), "Paused: press Escape to play on") != t.end();
        };
        // The notice must appear exactly when a second Escape would resume the game, or it would
        // promise something that does not happen.
        EXPECT_EQ(row.afterTwo == RS_RUNNING, saysPaused());
        game->processUserInput(escape);
        EXPECT_EQ(row.afterTwo, run->getRunState());
        EXPECT_FALSE(row.afterTwo == RS_RUNNING && saysPaused());
        // The callback refers to row, so it is taken out before the loop moves on.
        game->setResumedByEscape(nullptr);
    }
}

TEST(DataModelInput, CameraKeysRunEnabledVerbs) {
    OpenDataModel game;
    RecordingVerb zoomIn(game.get(), "CameraZoomIn");
    RecordingVerb panLeft(game.get(), "CameraPanLeft", false);
    RecordingVerb help(game.get(), "Help");
    // The last field is true only where a registered and enabled verb ran. Wheel forward and 'i'
    // both run CameraZoomIn, which makes its two runs, and F1 runs Help once. CameraPanLeft exists
    // but is disabled, so no key runs it.
    const struct {
        std::int32_t type;
        std::int32_t key;
        bool handled;
    } rows[] = {
        {UserInputEvent::WHEEL_FORWARD, 0, true},
        {UserInputEvent::KEY_DOWN, 'i', true},
        {UserInputEvent::KEY_DOWN, ',', false},
        {UserInputEvent::KEY_DOWN, '.', false},
        {UserInputEvent::KEY_DOWN, UserInputEvent::KEY_F1, true},
        {UserInputEvent::KEY_DOWN, '5', false},
        {UserInputEvent::KEY_DOWN, '[', false},
    };
    for (const auto& row : rows) {
        UserInputEvent e;
        e.type = row.type;
        e.key = row.key;
        EXPECT_EQ(row.handled, game->processDefaultInput(e)) << row.type << " " << row.key;
    }
    EXPECT_EQ(2, zoomIn.runs);
    EXPECT_EQ(game.get(), zoomIn.lastState);
    EXPECT_EQ(0, panLeft.runs);
    EXPECT_EQ(1, help.runs);
}

}  // namespace

namespace VNT {
namespace test {
// A const array at namespace scope has internal linkage by default. The extern declaration gives
// it external linkage, so that the template argument names one object.
extern const char sTestNetworkServer[];
const char sTestNetworkServer[] = "NetworkServer";
class TestNetworkServer : public DescribedCreatable<TestNetworkServer, Instance, sTestNetworkServer>, public Service {};
}  // namespace test
}  // namespace VNT

namespace {

// Which network role a game has and whether its step runs physics in each
// run state, with and without distributed physics.
TEST(DataModel, NetworkRolesDecideWhetherPhysicsSteps) {
    enum Network { NONE, SERVER, CLIENT };
    // Role 0 is a server, with or without a local player; 1 is a client with one and 2 a client
    // without; 3 is a local player with no network and 4 is neither. A server or a game with no
    // network steps physics only while running. A client takes no step when running without
    // distributed physics, and takes one with it even when stopped.
    const struct {
        Network network;
        bool localPlayer;
        bool distributed;
        RunState state;
        int role;
        bool physics;
    } rows[] = {
        {SERVER, false, false, RS_RUNNING, 0, true}, {SERVER, false, true, RS_STOPPED, 0, false},
        {SERVER, true, false, RS_PAUSED, 0, false},  {CLIENT, true, false, RS_RUNNING, 1, false},
        {CLIENT, true, true, RS_STOPPED, 1, true},   {CLIENT, false, false, RS_RUNNING, 2, false},
        {CLIENT, false, true, RS_STOPPED, 2, true},  {NONE, true, false, RS_RUNNING, 3, true},
        {NONE, true, true, RS_PAUSED, 3, false},     {NONE, false, false, RS_RUNNING, 4, true},
        {NONE, false, true, RS_STOPPED, 4, false},   {NONE, false, false, RS_PAUSED, 4, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("role " + std::to_string(row.role) + " distributed " + std::to_string(row.distributed) +
                     " state " + std::to_string(row.state));
        OpenDataModel game;
        auto players = make<TestPlayers>();
        players->setParent(game.get());
        auto player = make<TestPlayer>();
        if (row.localPlayer)
            players->localPlayer = player.get();
        std::shared_ptr<Instance> network;
        if (row.network == SERVER)
            network = make<TestNetworkServer>();
        else if (row.network == CLIENT)
            network = make<TestNetworkClient>();
        if (network)
            network->setParent(game.get());
        EXPECT_EQ(row.role, game->getNetworkRole());

        RunService* run = game->getRunService();
        // A pause is reached through running, so that the row tests a running game that was
        // paused.
        if (row.state == RS_PAUSED)
            run->setRunState(RS_RUNNING);
        run->setRunState(row.state);
        // The setting belongs to the whole process, so it is set just before the step and turned
        // off before the checks.
        DebugSettings::singleton()->setDistributedPhysics(row.distributed);
        Steps steps;
        run->Notifier<RunService, Stepped>::addListener(&steps);
        run->Notifier<RunService, Heartbeat>::addListener(&steps);
        const double gameTime = game->getGameTime();
        game->step(run->getFixedStep());
        DebugSettings::singleton()->setDistributedPhysics(false);
        run->Notifier<RunService, Stepped>::removeListener(&steps);
        run->Notifier<RunService, Heartbeat>::removeListener(&steps);
        EXPECT_EQ(row.physics ? 1 : 0, steps.stepped);
        EXPECT_EQ(1, steps.heartbeats) << "heartbeat runs every step";
        EXPECT_EQ(row.physics, game->getGameTime() > gameTime);
        // players outlives player, so its plain pointer is cleared before player is destroyed.
        players->localPlayer = nullptr;
    }
}

TEST(DataModel, OnlyANetworkClientChildLocksPlayModeAndNullsTheTool) {
    const struct {
        bool client;
        bool withVerb;
    } rows[] = {{true, true}, {true, false}, {false, true}};
    // The factory is shared by the whole process. The destructor takes it out again, even when an
    // assertion leaves the test early.
    struct WithTools {
        WithTools() { MouseCommand::setFactory(&factory); }
        ~WithTools() { MouseCommand::setFactory(nullptr); }
        TestToolFactory factory;
    } tools;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.client ? "client" : "other") + (row.withVerb ? " with verb" : " without verb"));
        OpenDataModel game;
        // Declared after game, so the verb is destroyed while its container still exists.
        std::unique_ptr<RecordingVerb> lockPlayMode;
        if (row.withVerb)
            lockPlayMode = std::make_unique<RecordingVerb>(game.get(), "LockPlayMode");
        // Sets the starting tool, which must still be Arrow at the end when the child is not a
        // client.
        game.workspace()->resetMouseCommand();
        // The other child is a Lighting, a service that has nothing to do with the network: adding
        // it must run no verb and leave the tool alone.
        std::shared_ptr<Instance> child;
        if (row.client)
            child = make<TestNetworkClient>();
        else
            child = make<Lighting>();
        child->setParent(game.get());
        if (lockPlayMode) {
            EXPECT_EQ(row.client ? 1 : 0, lockPlayMode->runs);
        }
        MouseCommand* command = game.workspace()->getMouseCommand();
        ASSERT_NE(nullptr, command);
        // The tool is replaced with or without the verb, so the two reactions do not depend on
        // each other.
        EXPECT_EQ(row.client ? "NullTool" : "Arrow", command->getName());
    }
}

}  // namespace

// Content and HTTP functions, against a server on the loopback address.

namespace {

// Messages can come from HTTP threads, so the list is guarded by a mutex, and has takes the lock
// for each search. It finds whole messages only, not parts of them.
struct Messages : Listener<StandardOut, StandardOutMessage> {
    std::mutex mutex;
    std::vector<StandardOutMessage> list;
    Messages() { StandardOut::singleton()->addListener(this); }
    ~Messages() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(m);
    }
    bool has(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& m : list)
            if (m.message == text)
                return true;
        return false;
    }
};

// Keeps the last document posted to "/place" and serves it back.
struct PlaceServer {
    std::mutex mutex;
    std::string stored;
    // The server comes last among the members: the mutex and the text its handler uses exist
    // before it starts and outlast it.
    testing_support::LoopbackHttpServer server{[this](const testing_support::HttpRequest& request, int) {
        testing_support::HttpResponse r;
        std::lock_guard<std::mutex> lock(mutex);
        if (request.method == "POST" && request.target == "/place") {
            // A compressed body is stored unpacked, so that tests can search the text and a later
            // GET can serve it as plain text.
            stored =
                request.header("Content-Encoding") == "gzip" ? testing_support::gunzipText(request.body) : request.body;
            r.body = "saved";
        } else if (request.target == "/place" && !stored.empty()) {
            r.body = stored;
        } else if (request.target == "/text") {
            r.body = "plain text answer";
        } else if (request.target == "/garbage") {
            // Cut off in the middle of a tag, so the fetch succeeds and the parse fails.
            r.body = "<vantor version=\"4\"><Item";
        } else {
            // Also the answer for /place while nothing has been posted.
            r.status = 404;
            r.reason = "Not Found";
        }
        return r;
    }};
};

std::vector<std::string> namesIn(const Instances& instances) {
    std::vector<std::string> names;
    for (const auto& i : instances)
        names.push_back(i->getClassName().toString() + ":" + i->getName());
    return names;
}

using testing_support::eventually;

}  // namespace

TEST(DataModelContent, SavePostsTheChildrenAndLoadFillsAnotherGameWithThem) {
    testing_support::trustLoopback();
    testing_support::TempUserFolders folders;
    PlaceServer places;
    const ContentId url(places.server.url("/place"));
    {
        // The first game is gone before the second loads, so the brick can only come from the
        // server.
        OpenDataModel game;
        partAt(V3D::Vector3(0, 5, 0), game.workspace())->setName("Saved brick");
        game->save(url);
    }
    // The server can parse what was posted: the data model's children, not
    // the data model itself.
    std::istringstream posted(places.stored);
    TextXmlParser parser(posted.rdbuf());
    std::unique_ptr<XmlElement> root = parser.parse();
    ASSERT_TRUE(root);
    EXPECT_EQ("vantor", root->getTag().toString());
    EXPECT_EQ(std::string::npos, places.stored.find("class=\"DataModel\""));
    EXPECT_NE(std::string::npos, places.stored.find("class=\"Workspace\""));
    EXPECT_NE(std::string::npos, places.stored.find("Saved brick"));

    OpenDataModel game;
    Messages messages;
    game->load(url);
    std::vector<std::string> parts;
    for (const auto& child : *game.workspace()->getChildren())
        parts.push_back(child->getName());
    EXPECT_NE(parts.end(), std::find(parts.begin(), parts.end(), "Saved brick"));
    EXPECT_TRUE(messages.has("DataModel Loading " + url.toString()));
    EXPECT_GE(game.workspace()->getSyncDownloadTime(), 0.0);

    // A fetch that fails prints nothing; a document that does not load is
    // announced before it fails.
    Messages more;
    const ContentId missing(places.server.url("/missing"));
    EXPECT_THROW(game->load(missing), std::runtime_error);
    EXPECT_FALSE(more.has("DataModel Loading " + missing.toString()));
    const ContentId garbage(places.server.url("/garbage"));
    EXPECT_THROW(game->load(garbage), std::runtime_error);
    EXPECT_TRUE(more.has("DataModel Loading " + garbage.toString()));
}

// One way to load a place, from a stream or a file: a text place and the
// older compound file both fill the game.
TEST(DataModelContent, LoadReadsTextAndCompoundPlaces) {
    const std::string xml =
        "<vantor version=\"4\"><Item class=\"Workspace\" referent=\"VNT0\"><Properties>"
        "<string name=\"Name\">Workspace</string></Properties><Item class=\"Part\" referent=\"VNT1\">"
        "<Properties><string name=\"Name\">Loaded brick</string></Properties></Item></Item></vantor>";
    // "VNT_", version 1, no content directory, the reserved byte, the XML.
    const std::string compound = std::string("VNT_\x01\0\0\0\0\0\0\0\0", 13) + xml;
    // load is not told the format, so it must find it from the bytes. The compound header holds
    // zero bytes, so its length of 13 is given: 4 characters, the byte 1 and 8 zeros.
    for (const std::string& file : {xml, compound}) {
        OpenDataModel game;
        std::istringstream in(file);
        game->load(in);
        ASSERT_TRUE(game.workspace()->findFirstChild("Loaded brick", false)) << file.substr(0, 4);
    }
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/place.vntl";
    // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary) << compound;
    OpenDataModel game;
    game->loadFile(path);
    EXPECT_TRUE(game.workspace()->findFirstChild("Loaded brick", false));
    try {
        game->loadFile(folder.path + "/missing.vntl");
        ADD_FAILURE() << "a missing file loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("Unable to load " + folder.path + "/missing.vntl", std::string(e.what()));
    }
}

TEST(DataModelContent, GetObjectsMakesParentlessInstancesAndLeavesTheGameAlone) {
    testing_support::trustLoopback();
    testing_support::TempUserFolders folders;
    PlaceServer places;
    places.stored =
        "<vantor version=\"4\"><Item class=\"Part\" referent=\"VNT0\"><Properties><string name=\"Name\">Brick"
        "</string></Properties></Item><Item class=\"Part\" referent=\"VNT1\"><Properties><string name=\"Name\">"
        "Plate</string></Properties></Item></vantor>";
    OpenDataModel game;
    game->ServiceProvider::create<ContentProvider>();  // the one service the fetch makes
    // Counted after the content service exists, so that getObjects may not add a single child.
    const std::size_t children = game->getChildren()->size();
    const auto inWorkspace = game.workspace()->getChildren();
    const auto objects = game->getObjects(ContentId(places.server.url("/place")));
    ASSERT_TRUE(objects);
    EXPECT_EQ((std::vector<std::string>{"Part:Brick", "Part:Plate"}), namesIn(*objects));
    for (const auto& object : *objects)
        EXPECT_EQ(nullptr, object->getParent());
    EXPECT_EQ(children, game->getChildren()->size());
    EXPECT_EQ(inWorkspace, game.workspace()->getChildren());
}

TEST(DataModelContent, HttpGetAndPostAtOnceOrOnTheirOwnThreads) {
    testing_support::trustLoopback();
    PlaceServer places;
    OpenDataModel game;
    // The last argument chooses the way: true waits and returns the body, false returns an empty
    // string at once and leaves the request to a thread.
    EXPECT_EQ("plain text answer", game->httpGet(places.server.url("/text"), true));
    EXPECT_EQ("saved", game->httpPost(places.server.url("/place"), "posted text", true));
    EXPECT_EQ("posted text", places.stored);
    try {
        game->httpGet(places.server.url("/missing"), true);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The reason phrase of the 404 becomes the text of the error.
        EXPECT_STREQ("Not Found", e.what());
    }

    // The empty url brings no request, so of the two calls below only the second adds to the
    // count.
    const std::size_t before = places.server.requestCount();
    EXPECT_EQ("", game->httpGet("", false));
    EXPECT_EQ("", game->httpGet(places.server.url("/text"), false));
    ASSERT_TRUE(eventually([&] { return places.server.requestCount() == before + 1; }));

    Messages messages;
    EXPECT_EQ("", game->httpPost(places.server.url("/place"), "later", false));
    // The post runs on another thread, so the text is polled under the server's lock until it
    // arrives.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(places.mutex);
        return places.stored == "later";
    }));
    // Even an empty url starts its thread, whose failure is printed.
    EXPECT_EQ("", game->httpPost("", "x", false));
    ASSERT_TRUE(eventually([&] { return messages.has("empty url"); }));
}

TEST(DataModelContent, HttpBodiesOverTheLimitFailWhileTheyArrive) {
    testing_support::trustLoopback();
    // 64 KiB of one letter packs into very little, so the compressed form is well below the limit
    // of 1024 while the decoded one is far above.
    const std::string big(64 * 1024, 'a');
    testing_support::LoopbackHttpServer server{[&big](const testing_support::HttpRequest& request, int) {
        testing_support::HttpResponse r;
        if (request.target == "/small") {
            r.body = "0123456789";
        } else if (request.target == "/big") {
            r.body = big;
        } else if (request.target == "/packed") {
            // A few hundred bytes on the wire that decode to the big body.
            r.body = testing_support::gzipText(big);
            r.headers.emplace_back("Content-Encoding", "gzip");
        }
        return r;
    }};
    // The limit is static and so shared by the whole process. The initialiser saves it and the
    // destructor restores it when the test ends.
    struct RestoreLimit {
        std::size_t limit = DataModel::getHttpBodyLimit();
        ~RestoreLimit() { DataModel::setHttpBodyLimit(limit); }
    } restore;
    OpenDataModel game;
    struct Case {
        const char* target;
        bool post;
        std::size_t limit;
        bool fits;
    };
    // The limit is inclusive: 10 bytes pass at 10 and fail at 9. Compressed bodies are measured
    // after decoding, so /packed fails at 1024 and passes at 65536, like /big.
    const Case cases[] = {
        {"/small", false, 10, true},         {"/small", false, 9, false},    {"/small", true, 10, true},
        {"/small", true, 9, false},          {"/big", false, 1024, false},   {"/big", true, 1024, false},
        {"/packed", false, 1024, false},     {"/packed", true, 1024, false}, {"/big", false, 64 * 1024, true},
        {"/packed", false, 64 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.post ? " post " : " get ") + std::to_string(c.limit));
        DataModel::setHttpBodyLimit(c.limit);
        const std::string url = server.url(c.target);
        try {
            const std::string body = c.post ? game->httpPost(url, "data", true) : game->httpGet(url, true);
            EXPECT_TRUE(c.fits) << "no error";
            // The std::string makes this a comparison of text; two char pointers would be compared
            // by address.
            EXPECT_EQ(c.target == std::string("/small") ? std::string("0123456789") : big, body);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.fits) << e.what();
            // Checks that the failure is about the size, not some other runtime_error.
            EXPECT_NE(std::string::npos, std::string(e.what()).find("large")) << e.what();
        }
    }
}

TEST(DataModelContent, SavingAndHttpNeedIdentityFour) {
    OpenDataModel game;
    const auto& functions = DataModel::classDescriptor().functions;
    struct NoArguments : Reflection::FunctionDescriptor::Arguments {
        bool getArgument(int, Reflection::Value&) override { return false; }
    } none;
    // Identity 2 lasts to the end of the test, so each of the three calls is made under it.
    Security::Impersonator gameScript(2);
    for (const char* name : {"Save", "HttpGet", "HttpPost"})
        EXPECT_THROW((*functions.findDescriptor(name))->call(game.get(), none), std::runtime_error) << name;
}
