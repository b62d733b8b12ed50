// The local player's controller on a real character: the arrows walk along
// the drawn view and pan the camera, W, A, S and D walk relative to it and
// strafe in first person, space stands up and jumps; without anything it
// needs it does nothing.
#include "characters/controllers/PlayerController.h"

#include "characters/controllers/ControllerTestSupport.h"
#include "characters/StandInPlayers.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Service.h"
#include "world/camera/Camera.h"
#include "world/interfaces/IPlayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// The names of the properties that an instance announces as changed.
class ChangeRecorder : public Listener<Instance, PropertyChanged> {
public:
    // The recorder listens from its construction to its destruction. It keeps a plain pointer to
    // the instance, which therefore has to outlive it.
    explicit ChangeRecorder(Instance* instance) : instance(instance) { instance->addListener(this); }
    ~ChangeRecorder() { instance->removeListener(this); }
    void onEvent(Instance*, const PropertyChanged& event) override {
        names.push_back(event.descriptor->getName().toString());
        // `then` is empty unless a test sets it, and calling an empty std::function would throw.
        if (then)
            then(names.back());
    }

    Instance* instance;
    std::vector<std::string> names;
    // Runs after each recorded change.
    std::function<void(const std::string&)> then;
};

// The length of one heartbeat in seconds, from which the expected pan of the camera is worked out.
const float dt = 1.0f / 30.0f;
// Each ground component of a unit vector at 45 degrees, 1 / sqrt(2).
const float diagonal = 0.70710677f;

// The character, which is the local one, driven by its player controller
// under a camera that looks along -Z.
class PlayerScene : public CharacterScene {
public:
    // What the controller reads, namely the local character, the keys and the current camera, is
    // in place before the character is given its type. The controller is fetched last, because it
    // comes from the service made here.
    PlayerScene() {
        players = make<StandInPlayers>();
        players->setParent(dataModel.get());
        players->localCharacter = character.get();
        service = ServiceProvider::create<ControllerService>(dataModel.get());
        service->setUserInput(&input);
        camera = make<Camera>();
        camera->setParent(workspace());
        workspace()->setCurrentCamera(camera.get());
        lookFrom(V3D::Vector3(0, 5, 10));
        character->setControllerType(Controller::Player);
        controller = character->getController();
    }

    // Puts the camera there, looking at the head, which is its focus.
    void lookFrom(const V3D::Vector3& eye) {
        camera->setFocus(V3D::CoordinateFrame(head->getPosition()));
        V3D::CoordinateFrame frame(eye);
        frame.lookAt(head->getPosition(), V3D::Vector3::unitY());
        camera->setCoordinateFrame(frame);
    }
    void heartbeat() { dataModel->getRunService()->heartbeat(dt); }
    // The turn about the Y axis in radians: 0 when looking along -Z and growing to the left, so a
    // look along -X gives pi / 2. It reads the goal frame because a pan shows there within the
    // same heartbeat.
    float heading() const {
        const V3D::Vector3 l = camera->getGoalFrame().lookVector();
        return std::atan2(-l.x, -l.z);
    }
    const V3D::Vector3& walk() const { return humanoid->getStoredWalkDirection(); }

    FakeUserInput input;
    std::shared_ptr<StandInPlayers> players;
    ControllerService* service = nullptr;
    std::shared_ptr<Camera> camera;
    Controller* controller = nullptr;
};

void expectNear(const V3D::Vector3& expected, const V3D::Vector3& actual, const std::string& at) {
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << at;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << at;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << at;
}

std::string named(const std::vector<int>& keys) {
    std::string text;
    // Codes below 128 are written as their character and higher ones as a number, so {'w', 'a'}
    // becomes "w a ".
    for (int k : keys)
        text += (k < 128 ? std::string(1, static_cast<char>(k)) : std::to_string(k)) + " ";
    return text;
}

TEST(PlayerController, IsTheCharactersUserDrivenController) {
    PlayerScene s;
    ASSERT_NE(nullptr, dynamic_cast<PlayerController*>(s.controller));
    EXPECT_EQ(Controller::Player, s.controller->getControllerType());
    EXPECT_TRUE(s.controller->isActive());
    EXPECT_TRUE(s.controller->isUserInput());
    // This controller acts on the humanoid directly, so a caller asking for a constant value gets
    // zero.
    EXPECT_EQ(0.0f, s.controller->getValue(Controller::Constant));
}

TEST(PlayerController, ArrowsWalkAlongTheDrawnViewAndPanTheCamera) {
    using K = IUserInput;
    // `pan` is the direction of the turn, 1 for left, and `forward` the sign along the view. With
    // all four arrows down, up wins over down and left over right.
    const struct {
        std::vector<int> held;
        float pan, forward;
    } rows[] = {
        {{K::KEY_UP_ARROW}, 0, 1},
        {{K::KEY_DOWN_ARROW}, 0, -1},
        {{K::KEY_LEFT_ARROW}, 1, 0},
        {{K::KEY_RIGHT_ARROW}, -1, 0},
        {{K::KEY_UP_ARROW, K::KEY_LEFT_ARROW}, 1, 1},
        {{K::KEY_DOWN_ARROW, K::KEY_RIGHT_ARROW}, -1, -1},
        {{K::KEY_UP_ARROW, K::KEY_DOWN_ARROW, K::KEY_LEFT_ARROW, K::KEY_RIGHT_ARROW}, 1, 1},
        // The arrows win over W, A, S, D.
        {{K::KEY_UP_ARROW, 'a', 's'}, 0, 1},
    };
    PlayerScene s;
    // From behind and to the right, above: along the ground the view runs
    // diagonally forward-left.
    s.lookFrom(s.head->getPosition() + V3D::Vector3(6, 3, 6));
    // The look runs from the eye to the head, (-6, -3, -6). Without its height and scaled to
    // length 1 that is (-0.707, 0, -0.707).
    const V3D::Vector3 d(-diagonal, 0, -diagonal);
    for (const auto& row : rows) {
        s.input.hold(row.held);
        // None of the rows expects this direction, so a row that leaves the walk untouched fails,
        // including those that expect it to become zero.
        s.humanoid->setWalkDirection(V3D::Vector3(0, 0, 1));
        // The pans add up from row to row, so only the change within one heartbeat can be
        // compared.
        const float before = s.heading();
        s.heartbeat();
        // One heartbeat of the left arrow turns the goal by 1.8 / 30 = 0.06 radians.
        EXPECT_NEAR(row.pan * 1.8f * dt, s.heading() - before, 1e-5f) << named(row.held);
        // `d` stays the same for all rows although the goal turns. The row with all four arrows
        // leaves it 0.06 radians to the left, and the next one still expects exactly `d`, since
        // the walk follows the drawn frame.
        expectNear(d * row.forward, s.walk(), named(row.held));
        EXPECT_FALSE(s.humanoid->getStrafe()) << named(row.held);
    }
}

TEST(PlayerController, WASDWalksRelativeToTheView) {
    const struct {
        std::vector<int> held;
        V3D::Vector3 walk;
    } rows[] = {
        {{'w'}, V3D::Vector3(0, 0, -1)},
        {{'s'}, V3D::Vector3(0, 0, 1)},
        {{'a'}, V3D::Vector3(-1, 0, 0)},
        {{'d'}, V3D::Vector3(1, 0, 0)},
        {{'w', 'a'}, V3D::Vector3(-diagonal, 0, -diagonal)},
        {{'s', 'd'}, V3D::Vector3(diagonal, 0, diagonal)},
        // W wins over S, A over D.
        {{'w', 's', 'a', 'd'}, V3D::Vector3(-diagonal, 0, -diagonal)},
    };
    PlayerScene s;
    for (const auto& row : rows) {
        s.input.hold(row.held);
        // Starts each row from a standstill, so the direction found afterwards was set by this
        // row's keys.
        s.humanoid->setWalkDirection(V3D::Vector3::zero());
        s.heartbeat();
        expectNear(row.walk, s.walk(), named(row.held));
    }
    // W with A walks at exactly full length; with the view turned it
    // walks along the view's left diagonal.
    s.input.hold({'w', 'a'});
    s.heartbeat();
    EXPECT_EQ(1.0f, s.walk().length());
    s.lookFrom(s.head->getPosition() + V3D::Vector3(6, 3, 6));
    s.heartbeat();
    // Forward is (-0.707, 0, -0.707) in this view and left is (-0.707, 0, 0.707). Their z parts
    // cancel, and the sum scaled to length 1 is (-1, 0, 0).
    expectNear(V3D::Vector3(-1, 0, 0), s.walk(), "turned view");
    EXPECT_EQ(1.0f, s.walk().length());
}

TEST(PlayerController, WASDStrafesInFirstPerson) {
    PlayerScene s;
    // Strafing is switched on beforehand, so finding it off shows that the D key in third person
    // cleared it.
    s.humanoid->setStrafe(true);
    s.input.hold({'d'});
    s.heartbeat();
    EXPECT_FALSE(s.humanoid->getStrafe()) << "third person";

    // First person takes a camera that follows the humanoid and sits close to the head. The step
    // lets the camera settle there, and D is released meanwhile so that it acts only in the
    // heartbeat after.
    s.camera->setCameraType(Camera::Custom);
    s.camera->setCameraSubject(s.humanoid.get());
    s.input.hold({});
    s.lookFrom(s.head->getPosition() + V3D::Vector3(2, 0, 0));
    s.step();
    // Stops the test here if the camera did not get there, since the strafe check below depends on
    // it.
    ASSERT_TRUE(s.camera->isFirstPerson());
    s.input.hold({'d'});
    s.heartbeat();
    EXPECT_TRUE(s.humanoid->getStrafe());
    // The arrows leave strafing alone.
    s.input.hold({IUserInput::KEY_UP_ARROW});
    // The camera returns to the place from which D cleared strafing above. Strafing has to survive
    // there under an arrow key, which shows that the arrows do not write it at all.
    s.camera->setCameraType(Camera::Fixed);
    s.lookFrom(V3D::Vector3(0, 5, 10));
    s.heartbeat();
    EXPECT_TRUE(s.humanoid->getStrafe());
}

TEST(PlayerController, SpaceStandsUpThenJumpsAndUnchangedValuesRaiseNothing) {
    PlayerScene s;
    // Sitting and walking give the single heartbeat below three things to change: stop the walk,
    // stand up and jump.
    s.humanoid->setSit(true);
    s.humanoid->setWalkDirection(V3D::Vector3(1, 0, 0));
    s.input.hold({IUserInput::KEY_SPACE});
    {
        // Created after the two setters so that their changes are not recorded. The list is
        // compared as a whole, which fixes the order of the three changes as well.
        ChangeRecorder changes(s.humanoid.get());
        s.heartbeat();
        EXPECT_EQ((std::vector<std::string>{"WalkDirection", "Sit", "Jump"}), changes.names)
            << "no movement key stops the walk";
    }
    EXPECT_FALSE(s.humanoid->getSit());
    EXPECT_TRUE(s.humanoid->getJump());
    ChangeRecorder again(s.humanoid.get());
    // Space is still down, but the character already stands still, is up and is jumping, so
    // writing the same values announces nothing.
    s.heartbeat();
    EXPECT_TRUE(again.names.empty());
    s.input.hold({'w', IUserInput::KEY_SPACE});
    s.heartbeat();
    // The second heartbeat works out the same direction again and must stay silent. Jump is
    // missing from the list because it is still set from before.
    s.heartbeat();
    EXPECT_EQ(std::vector<std::string>{"WalkDirection"}, again.names) << "a held key changes the walk once";
}

TEST(PlayerController, DoesNothingWithoutWhatItNeeds) {
    // Made outside the rows because one of them captures it by reference and hands its plain
    // pointer to the players.
    std::shared_ptr<ModelInstance> other = make<ModelInstance>();
    // Each row removes a single thing from a complete scene, so every one of them is shown to be
    // needed by itself.
    const struct {
        const char* missing;
        std::function<void(PlayerScene&)> take;
    } rows[] = {
        {"user input", [](PlayerScene& s) { s.service->setUserInput(nullptr); }},
        {"local character", [](PlayerScene& s) { s.players->localCharacter = nullptr; }},
        {"being the local character", [&](PlayerScene& s) { s.players->localCharacter = other.get(); }},
        {"humanoid", [](PlayerScene& s) { s.humanoid->setParent(nullptr); }},
    };
    for (const auto& row : rows) {
        PlayerScene s;
        row.take(s);
        // With nothing missing these keys would walk, jump and pan, so each of the three checks
        // below has something to catch.
        s.input.hold({'w', IUserInput::KEY_SPACE, IUserInput::KEY_LEFT_ARROW});
        const float before = s.heading();
        s.heartbeat();
        EXPECT_EQ(V3D::Vector3::zero(), s.walk()) << row.missing;
        EXPECT_FALSE(s.humanoid->getJump()) << row.missing;
        // Compared exactly, since a camera that was not panned keeps the same frame.
        EXPECT_EQ(before, s.heading()) << row.missing;
    }
}

TEST(PlayerController, DoesNothingOnceItsServiceIsGone) {
    PlayerScene s;
    // The scene's own controller loses its keys, so a walk can come only from the controller made
    // by `lone`.
    s.service->setUserInput(nullptr);
    auto lone = make<ControllerService>();
    lone->setUserInput(&s.input);
    // Holding the controller here lets it outlive its service, the case under test.
    const std::shared_ptr<Controller> kept = lone->getController(Controller::Player, s.character.get());
    s.input.hold({'w'});
    s.heartbeat();
    // Shows that the controller works with a service outside the game before that service is taken
    // away.
    ASSERT_EQ(V3D::Vector3(0, 0, -1), s.walk());
    lone.reset();
    s.input.hold({'s', IUserInput::KEY_SPACE});
    s.heartbeat();
    // S would have turned the walk to (0, 0, 1). The old direction stays because a controller
    // without its service writes nothing, not even a stop.
    EXPECT_EQ(V3D::Vector3(0, 0, -1), s.walk());
    EXPECT_FALSE(s.humanoid->getJump());
}

TEST(PlayerController, DoesNothingOnceItsCharacterIsGone) {
    PlayerScene s;
    // Held by the test, so this controller is still there after the character has gone.
    const std::shared_ptr<Controller> kept = s.service->getController(Controller::Player, s.character.get());
    // The players hold a plain pointer to the character, so it is cleared before the character is
    // let go.
    s.players->localCharacter = nullptr;
    // The parent and the scene each hold the character, so it takes both lines to release it. The
    // scene's handle on the humanoid remains for the checks.
    s.character->setParent(nullptr);
    s.character.reset();
    s.input.hold({'w', IUserInput::KEY_SPACE});
    s.heartbeat();
    EXPECT_EQ(V3D::Vector3::zero(), s.walk());
    EXPECT_FALSE(s.humanoid->getJump());
}

TEST(PlayerController, FinishesItsStepWhenTheStepTakesItAway) {
    PlayerScene s;
    Notifier<RunService, Heartbeat>& heartbeat = *s.dataModel->getRunService();
    // Counted while the character's controller is listening, so the count taken after its removal
    // can be compared with it.
    const std::size_t listeners = heartbeat.numListeners();
    // Whoever answers the walk change takes the character's controller
    // away; the controller goes once its step is over.
    ChangeRecorder changes(s.humanoid.get());
    changes.then = [&s](const std::string& name) {
        // The callback also runs for the jump that follows, which must not take the controller
        // away a second time.
        if (name != "WalkDirection")
            return;
        s.character->setControllerType(Controller::None);
        // Asks for the new controller at once, so that the exchange happens while the old one is
        // still in the middle of its step.
        s.character->getController();
    };
    s.input.hold({'w', IUserInput::KEY_SPACE});
    s.heartbeat();
    // The jump comes after the walk change whose callback took the controller away, so its
    // presence shows that the step ran to its end.
    EXPECT_EQ((std::vector<std::string>{"WalkDirection", "Jump"}), changes.names) << "the step went on";
    // One listener fewer means that the old controller no longer hears the heartbeat and that no
    // other took its place.
    EXPECT_EQ(listeners - 1, heartbeat.numListeners());
    s.heartbeat();
    EXPECT_EQ(2u, changes.names.size()) << "nothing drives the character any more";
}

}  // namespace
