// Undo and redo: waypoints of recorded changes over a base, at most ten
// undo steps, replay in the order the instances were made.
#include "editing/ChangeHistoryService.h"

#include "core/DescribedCreatable.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "editing/EditingTestSupport.h"
#include "core/stats/StatsService.h"
#include "world/camera/Camera.h"
#include "world/lighting/Lighting.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// A game whose history was switched on by a trusted caller.
class HistoryGame : public EditingGame {
public:
    // The base class has already opened the game when this body runs, so get() gives a live data
    // model to put the history service in.
    HistoryGame() {
        // setEnabled throws for a caller without the right identity. The guard ends with the
        // constructor, so the undo, redo and waypoint calls of a test run under the test's own
        // identity.
        Security::Impersonator trusted(4);
        history = ServiceProvider::create<ChangeHistoryService>(get());
        history->setEnabled(true);
    }
    // A plain pointer that is never freed here; use it only while the game is open.
    ChangeHistoryService* history;
};

// Takes a member pointer so that undo and redo share one helper. Only std::runtime_error is turned
// into text; an exception of another type passes through and fails the test.
std::string errorOf(void (ChangeHistoryService::*call)(), ChangeHistoryService* history) {
    try {
        (history->*call)();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// The condition of ?: is evaluated first, so canUndo has filled in the name before it is joined to
// the text.
std::string canUndo(ChangeHistoryService* history) {
    std::string name;
    return history->canUndo(name, 0) ? "undo " + name : "no undo";
}

TEST(ChangeHistoryService, AWaypointWithoutChangesAddsNothingButStillDropsTheRedoBranch) {
    HistoryGame game;
    auto part = make<PartInstance>("Part", game.workspace());
    game.history->setWaypoint("Insert");
    part->setName("Renamed");
    game.history->setWaypoint("Rename");
    EXPECT_EQ((std::vector<std::string>{"base", "Insert", "Rename"}), game.history->getWaypointNames());
    // Nothing was recorded since "Rename", so the list keeps its three names.
    game.history->setWaypoint("Nothing");
    EXPECT_EQ(3u, game.history->getWaypointNames().size());

    game.history->undo();
    EXPECT_EQ("Part", part->getName());
    std::string name;
    ASSERT_TRUE(game.history->canRedo(name, 0));
    EXPECT_EQ("Rename", name);
    // The undo left "Rename" as the redo branch. This call has no change to record, yet it cuts
    // that branch off, and the list shrinks from three names to two.
    game.history->setWaypoint("Nothing again");
    EXPECT_FALSE(game.history->canRedo(name, 0)) << "the redo branch is gone";
    EXPECT_EQ((std::vector<std::string>{"base", "Insert"}), game.history->getWaypointNames());
}

TEST(ChangeHistoryService, AnInstanceInsertedAndDeletedBetweenWaypointsLeavesNoWaypoint) {
    HistoryGame game;
    auto part = make<PartInstance>("Part", game.workspace());
    part->setName("Changed too");
    // Leaves the tree before any waypoint is set, so the insertion, the rename and the removal all
    // fall into one step and cancel out.
    part->setParent(nullptr);
    game.history->setWaypoint("Gone");
    EXPECT_EQ(std::vector<std::string>{"base"}, game.history->getWaypointNames());
}

// An array at namespace scope, because its address serves as a template argument and so needs
// static storage.
const char sBareProvider[] = "BareProvider";
// A provider that is no DataModel: the history service is the only thing the test has put into it
// when recording starts.
class BareProvider : public DescribedCreatable<BareProvider, ServiceProvider, sBareProvider> {};

// A history always has a base to go back to: one made over a tree of only
// services (a new, empty place) and one cleared while recording (the
// place reset after a run) start from an empty base, so the first edit
// can be undone.
TEST(ChangeHistoryService, AnEmptyOrClearedHistoryStartsFromAnEmptyBaseAndItsFirstEditCanBeUndone) {
    auto provider = Creatable<Instance>::createInstance<BareProvider>();
    auto* history = provider->create<ChangeHistoryService>();
    {
        Security::Impersonator trusted(4);
        history->setEnabled(true);
    }
    // The first pass tests the base that setEnabled made. It ends with a redo, so its part is
    // still in the provider when the second pass clears the history, and even then only "base" may
    // remain.
    for (const char* start : {"enabled", "cleared"}) {
        SCOPED_TRACE(start);
        if (std::string(start) == "cleared")
            history->clearHistory();
        EXPECT_EQ(std::vector<std::string>{"base"}, history->getWaypointNames());
        EXPECT_EQ("no undo", canUndo(history));
        auto part = make<PartInstance>("Part", provider.get());
        history->setWaypoint("Insert");
        EXPECT_EQ((std::vector<std::string>{"base", "Insert"}), history->getWaypointNames());
        EXPECT_EQ("undo Insert", canUndo(history));
        history->undo();
        EXPECT_EQ(part->getParent(), nullptr);
        // The single step is already undone, so a second undo has nowhere to go. The refusal must
        // leave the position alone, since the redo that follows still has to bring the part back.
        EXPECT_EQ("Attempt to unplay before the change history", errorOf(&ChangeHistoryService::undo, history));
        history->redo();
        EXPECT_EQ(part->getParent(), provider.get());
    }
    // The records hold their parents: switching off lets the provider go,
    // and leaves no base behind.
    Security::Impersonator trusted(4);
    history->setEnabled(false);
    EXPECT_TRUE(history->getWaypointNames().empty());
}

TEST(ChangeHistoryService, ElevenWaypointsFoldTheOldestEditIntoTheBase) {
    HistoryGame game;
    auto part = make<PartInstance>("Part", game.workspace());
    // Takes the part's insertion into the base, so that each of the eleven steps below holds one
    // rename and nothing else.
    game.history->resetToBase();
    for (int i = 1; i <= 11; ++i) {
        part->setName("Edit" + std::to_string(i));
        game.history->setWaypoint("Edit" + std::to_string(i));
    }
    // Eleven edits and the base would be twelve names. The limit of ten undo steps leaves the base
    // with Edit2 to Edit11, which is eleven.
    std::vector<std::string> names = game.history->getWaypointNames();
    ASSERT_EQ(11u, names.size());
    EXPECT_EQ("base", names.front());
    EXPECT_EQ("Edit2", names[1]) << "Edit1 was folded into the base";
    int undone = 0;
    // Only the exception ends this loop. The counter goes up after undo returns, so the refused
    // call is not counted: ten undos lead from Edit11 back to Edit1.
    while (true) {
        try {
            game.history->undo();
            ++undone;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("Attempt to unplay before the change history", e.what());
            break;
        }
    }
    EXPECT_EQ(10, undone);
    EXPECT_EQ("Edit1", part->getName()) << "the base holds the folded edit";
}

TEST(ChangeHistoryService, UndoDetachesAnInsertedModelAndRedoPutsItBack) {
    HistoryGame game;
    // The model is filled while it is still outside the game, so all three instances enter the
    // workspace with the one setParent on the model. Undo nevertheless clears the parent of each
    // instance, parts inside the model included, and redo has to rebuild both levels.
    auto model = make<ModelInstance>("Model");
    auto p1 = make<PartInstance>("P1", model.get());
    auto p2 = make<PartInstance>("P2", model.get());
    model->setParent(game.workspace());
    game.history->setWaypoint("Insert");

    game.history->undo();
    EXPECT_EQ(nullptr, model->getParent());
    EXPECT_EQ(nullptr, p1->getParent()) << "each part has its own added change";
    EXPECT_EQ(nullptr, p2->getParent());
    game.history->redo();
    EXPECT_EQ(game.workspace(), model->getParent());
    EXPECT_EQ(model.get(), p1->getParent());
    EXPECT_EQ(model.get(), p2->getParent());
}

TEST(ChangeHistoryService, UndoingADeletionRestoresEveryDescendantWithItsLaterChanges) {
    HistoryGame game;
    auto model = make<ModelInstance>("Model", game.workspace());
    auto part = make<PartInstance>("Part", model.get());
    game.history->setWaypoint("Insert");
    part->setName("Renamed");
    part->setAnchored(true);
    game.history->setWaypoint("Edit");
    model->setParent(nullptr);
    game.history->setWaypoint("Delete");
    // Gives up the test's own strong reference to the part, so the weak pointer shows whether
    // something else still holds it after the deletion.
    std::weak_ptr<Instance> kept = part;
    part.reset();
    ASSERT_FALSE(kept.expired()) << "the history keeps deleted instances alive";

    // Takes back "Delete" alone. The state to return to is the one after "Edit", so the new name
    // and the anchoring must be there again, not the values the part was inserted with.
    game.history->undo();
    auto restored = kept.lock();
    EXPECT_EQ(game.workspace(), model->getParent());
    EXPECT_EQ(model.get(), restored->getParent());
    EXPECT_EQ("Renamed", restored->getName());
    EXPECT_TRUE(static_cast<PartInstance*>(restored.get())->getAnchored());
}

TEST(ChangeHistoryService, ReportsWhatItCanUndoAndRefusesWithItsOwnTexts) {
    HistoryGame game;
    // The tuple's length depends on the answer: a lone false when there is nothing to undo,
    // otherwise true followed by the name of the step, here "Move".
    Reflection::Tuple can = game.history->getCanUndo();
    ASSERT_EQ(1u, can.values.size());
    EXPECT_FALSE(can.values[0].read<bool>());
    auto part = make<PartInstance>("Part", game.workspace());
    game.history->setWaypoint("Insert");
    part->setName("Moved");
    game.history->setWaypoint("Move");
    can = game.history->getCanUndo();
    ASSERT_EQ(2u, can.values.size());
    EXPECT_TRUE(can.values[0].read<bool>());
    EXPECT_EQ("Move", can.values[1].read<std::string>());
    EXPECT_EQ("undo Move", canUndo(game.history));
    EXPECT_EQ("Attempt to play beyond change history", errorOf(&ChangeHistoryService::redo, game.history));

    // A handler that runs during a replay may not start another.
    std::string nested;
    // Calls undo from inside a property event. The exception is caught within the handler, so it
    // cannot break off the outer undo, which must still finish and give the part its old name.
    class Reenter : public Listener<Instance, PropertyChanged> {
    public:
        Reenter(ChangeHistoryService* h, std::string& out) : history(h), out(out) {}
        void onEvent(Instance*, const PropertyChanged&) override {
            try {
                history->undo();
            } catch (const std::runtime_error& e) {
                out = e.what();
            }
        }
        ChangeHistoryService* history;
        std::string& out;
    } reenter(game.history, nested);
    // Attached only after both waypoints are set, so the event it hears is the one the replay
    // raises when it changes "Moved" back to "Part".
    part->addListener(&reenter);
    game.history->undo();
    // The listener lives on the stack, so it has to be detached before the test ends and the part
    // outlives it.
    part->removeListener(&reenter);
    EXPECT_EQ("ChangeHistoryService is currently playing", nested);
    EXPECT_EQ("Part", part->getName());

    Security::Impersonator trusted(4);
    game.history->setEnabled(false);
    EXPECT_EQ("ChangeHistoryService is disabled", errorOf(&ChangeHistoryService::undo, game.history));
    EXPECT_EQ("ChangeHistoryService is disabled", errorOf(&ChangeHistoryService::redo, game.history));
    // The query does not throw while the history is off, unlike undo and redo; it answers with the
    // single value.
    EXPECT_EQ(1u, game.history->getCanRedo().values.size());
}

TEST(ChangeHistoryService, SwitchingNeedsLevelOneAndChangesNothingWithout) {
    EditingGame game;
    auto* history = ServiceProvider::create<ChangeHistoryService>(game.get());
    // Identity 2 is refused here while 1 is accepted below, so a higher number does not mean more
    // rights.
    for (int identity : {0, 2}) {
        Security::Impersonator game_script(identity);
        EXPECT_THROW(history->setEnabled(true), std::runtime_error) << identity;
        // The history is already off, so this shows that the identity is checked before the new
        // value is compared with the old one.
        EXPECT_THROW(history->setEnabled(false), std::runtime_error) << "also when nothing would change";
        EXPECT_FALSE(history->isEnabled());
    }
    Security::Impersonator command_line(1);
    history->setEnabled(true);
    EXPECT_TRUE(history->isEnabled());
    // The reflected functions ask for level 1 too.
    const auto& functions = ChangeHistoryService::classDescriptor().functions;
    // Scripts reach the service through these descriptors, so each must carry the level itself.
    // The lookup is asserted first because the end iterator must not be dereferenced.
    for (const char* name : {"SetEnabled", "SetWaypoint", "Redo", "Undo", "GetCanUndo", "GetCanRedo"}) {
        auto it = functions.findDescriptor(name);
        ASSERT_NE(functions.end(), it) << name;
        EXPECT_EQ(1, (*it)->security) << name;
    }
}

// The lighting service exists before the first waypoint, but its brightness is first changed in
// the second step. The history must therefore know the value from before that change, although no
// earlier step recorded one.
TEST(ChangeHistoryService, UndoRestoresAServicePropertyChangedForTheFirstTime) {
    HistoryGame game;
    auto* lighting = ServiceProvider::create<Lighting>(game.get());
    auto part = make<PartInstance>("Part", game.workspace());
    game.history->setWaypoint("Insert");
    const Reflection::PropertyDescriptor* brightness =
        *Lighting::classDescriptor().properties.findDescriptor("Brightness");
    Reflection::Value before;
    brightness->getValue(lighting, before);
    // Adding to the value just read makes sure the step changes something, whatever the default
    // brightness is.
    brightness->setValue(lighting, Reflection::Value(before.read<double>() + 1.0));
    game.history->setWaypoint("Brighter");
    game.history->undo();
    Reflection::Value after;
    brightness->getValue(lighting, after);
    EXPECT_EQ(before.read<double>(), after.read<double>()) << "the step had an effect";
}

const char sFragile[] = "Fragile";
// An instance whose "Value" setter can be made to refuse.
class Fragile : public DescribedCreatable<Fragile, Instance, sFragile> {
public:
    // The initializer of a local static runs once, so repeated calls register the property a
    // single time. Call this before setValue changes anything, because the change event looks the
    // "Value" descriptor up by name.
    static void registerClass() {
        static bool done = [] {
            classDescriptor();
            Reflection::property<Fragile>("Value", "Data", &Fragile::getValue, &Fragile::setValue,
                                          Reflection::PropertyFlags::Standard);
            return true;
        }();
        (void)done;
    }
    std::int32_t getValue() const { return value; }
    // Refuses before it touches the value, so a failed call leaves the instance as it was. An
    // equal value raises no event, and the event comes after the store so that listeners read the
    // new value.
    void setValue(std::int32_t v) {
        if (refuse)
            throw std::runtime_error("refused");
        if (v == value)
            return;
        value = v;
        raisePropertyChanged(*classDescriptor().properties.findDescriptor("Value"));
    }
    // Shared by all instances of the class; a test that sets it has to put it back.
    static bool refuse;
    std::int32_t value = 0;
};
bool Fragile::refuse = false;

TEST(ChangeHistoryService, ASetterThatThrowsTakesBackWhatTheStepApplied) {
    Fragile::registerClass();
    HistoryGame game;
    // Made first, so replayed first.
    auto a = make<PartInstance>("A", game.workspace());
    // Made second, so its setter is reached after A has already been renamed back. The failure
    // then strikes in the middle of the step, with something to take back.
    auto fragile = make<Fragile>("Fragile", game.workspace());
    game.history->setWaypoint("Insert");
    a->setName("A2");
    fragile->setValue(5);
    game.history->setWaypoint("Edit");
    // The waypoints are base, Insert and Edit. Counted from 0, position 2 is the step to undo
    // next, and play position 3 lies just past the end.
    ASSERT_EQ(2u, game.history->getUnplayPosition());

    Fragile::refuse = true;
    EXPECT_THROW(game.history->undo(), std::runtime_error);
    // Switched off before the checks, so that the second undo below can go through.
    Fragile::refuse = false;
    EXPECT_EQ("A2", a->getName()) << "the rename undone before the failure was taken back";
    EXPECT_EQ(5, fragile->getValue());
    EXPECT_EQ(2u, game.history->getUnplayPosition()) << "the positions stay";
    EXPECT_EQ(3u, game.history->getPlayPosition());
    // The same step can be undone in full after the failure: A2 becomes A and 5 becomes 0.
    game.history->undo();
    EXPECT_EQ("A", a->getName());
    EXPECT_EQ(0, fragile->getValue());
}

TEST(ChangeHistoryService, RequestWaypointFindsAnExistingHistoryOnly) {
    EditingGame game;
    auto part = make<PartInstance>("Part", game.workspace());
    // The part only leads the static call to its game. Looking with find afterwards matters, since
    // ServiceProvider::create would make the missing service itself.
    ChangeHistoryService::requestWaypoint("Nothing", part.get());
    EXPECT_EQ(nullptr, game.get()->find<ChangeHistoryService>()) << "never creates one";
}

}  // namespace

namespace {

// A step whose properties end as they were is no step: a part moved and
// put back, renamed and named back, changes nothing to undo; a value that
// differs at the end still makes one.
TEST(ChangeHistoryService, PropertiesThatEndAsTheyWereMakeNoWaypoint) {
    HistoryGame game;
    auto part = make<PartInstance>("Part", game.workspace());
    game.history->setWaypoint("Insert");
    const V3D::CoordinateFrame start = part->getCoordinateFrame();
    V3D::CoordinateFrame moved = start;
    moved.translation.x += 4.0f;
    part->setCoordinateFrame(moved);
    part->setCoordinateFrame(start);
    part->setName("Other");
    part->setName("Part");
    // The frame went 4 studs along x and back, and the name to "Other" and back. Only the first
    // and last values of the step count, so "Insert" stays the latest step.
    game.history->setWaypoint("PartDragTool");
    EXPECT_EQ(canUndo(game.history), "undo Insert");
    part->setCoordinateFrame(moved);
    part->setName("Moved");
    part->setName("Part");
    // The name is back at "Part", but the frame still differs by 4 studs, and one lasting
    // difference is enough for a step.
    game.history->setWaypoint("PartDragTool");
    EXPECT_EQ(canUndo(game.history), "undo PartDragTool");
    game.history->undo();
    EXPECT_EQ(part->getCoordinateFrame().translation, start.translation);
    EXPECT_EQ(part->getName(), "Part");
}

// The camera is no part of an edit's step: undo and redo leave the view
// where the user put it, and a camera's moves alone are no step; a camera
// command's own step does move it back.
TEST(ChangeHistoryService, UndoAndRedoLeaveTheCameraUnlessTheStepIsTheCamerasOwn) {
    HistoryGame game;
    auto camera = make<Camera>("Camera", game.workspace());
    auto part = make<PartInstance>("Part", game.workspace());
    game.history->setWaypoint("Insert");
    const V3D::CoordinateFrame first(V3D::Vector3(0.0f, 5.0f, 5.0f));
    const V3D::CoordinateFrame zoomed(V3D::Vector3(0.0f, 9.0f, 9.0f));
    camera->setCoordinateFrame(first);
    game.workspace()->setCurrentCamera(camera.get());
    // Both the camera's new frame and the workspace's choice of current camera were changed, and
    // still no step results.
    game.history->setWaypoint("CameraZoomOut");
    EXPECT_EQ(canUndo(game.history), "undo Insert");
    // Mixes a camera move with a real edit in one step. Undo and redo then switch the name, while
    // the camera stays at the zoomed frame both times.
    camera->setCoordinateFrame(zoomed);
    part->setName("Renamed");
    game.history->setWaypoint("Rename");
    game.history->undo();
    EXPECT_EQ(part->getName(), "Part");
    EXPECT_EQ(camera->getCoordinateFrame().translation, zoomed.translation);
    game.history->redo();
    EXPECT_EQ(part->getName(), "Renamed");
    EXPECT_EQ(camera->getCoordinateFrame().translation, zoomed.translation);

    // Picks whichever of the two types is not set now, so the step holds a real change whatever
    // the camera started with.
    camera->setCameraType(Camera::Fixed == camera->getCameraType() ? Camera::Watch : Camera::Fixed);
    const Camera::CameraType chosen = camera->getCameraType();
    // Unlike setWaypoint, this call makes a step out of a change to the camera alone, and undoing
    // that step does restore the camera type.
    game.history->setCameraWaypoint("FixedCamera");
    EXPECT_EQ(canUndo(game.history), "undo FixedCamera");
    game.history->undo();
    EXPECT_NE(camera->getCameraType(), chosen);
    EXPECT_EQ(part->getName(), "Renamed");
}

}  // namespace

namespace {

// Statistics items the program makes as it draws are no edit of the place:
// a step with nothing else is no step, and Undo never takes them away.
TEST(ChangeHistoryService, TheGamesStatisticsAreNoPartOfAStep) {
    HistoryGame game;
    auto* stats = ServiceProvider::create<Stats::StatsService>(game.get());
    ASSERT_NE(stats, nullptr);
    // Closes off whatever making the service recorded, so the next step can contain the new item
    // only.
    game.history->setWaypoint("Stats made");
    // A plain model serves as the item; its place below the statistics service is what keeps it
    // out of the step.
    auto item = make<ModelInstance>("FPS", stats);
    game.history->setWaypoint("PartDragTool");
    EXPECT_EQ(canUndo(game.history), "no undo");
    auto part = make<PartInstance>("Part", game.workspace());
    game.history->setWaypoint("Insert");
    game.history->undo();
    EXPECT_EQ(item->getParent(), stats);
    EXPECT_EQ(part->getParent(), nullptr);
}

}  // namespace
