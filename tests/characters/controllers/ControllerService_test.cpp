// The game's controller service: made on first request, the controller it
// hands out for each type (shared or new), the user input it holds, and
// the keyboard controllers that outlive it.
#include "characters/controllers/ControllerService.h"

#include "characters/controllers/AIController.h"
#include "characters/controllers/ControllerTestSupport.h"
#include "characters/controllers/SteppingController.h"

#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace VNT;
using namespace VNT::test;

namespace {

TEST(ControllerService, TheGameMakesOneOnFirstRequest) {
    ControlledGame game;
    ASSERT_NE(nullptr, game.service);
    EXPECT_EQ(game.dataModel.get(), game.service->getParent());
    EXPECT_EQ("ControllerService", game.service->getName());
    // The constructor of ControlledGame has already asked once by this name, so a second request
    // must find that same service and not make another.
    EXPECT_EQ(game.service,
              ServiceProvider::findOrCreateService(game.dataModel.get(), Name::lookup("ControllerService")));
}

// Two parts ask for each type in turn. A shared type answers both with one object, any other type
// gives each part its own.
TEST(ControllerService, HandsOutSharedAndNewControllersByType) {
    ControlledGame game;
    auto a = drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), Controller::None);
    auto b = drivenPart(game.workspace(), V3D::Vector3(9, 1, 0), Controller::None);
    // `answers` is the type that the returned controller reports. It differs from the requested
    // one for the joypads, which are answered with the None controller.
    const struct {
        Controller::ControllerType type, answers;
        bool shared, active, user;
    } rows[] = {
        {Controller::Player, Controller::Player, false, true, true},
        {Controller::KeyboardRight, Controller::KeyboardRight, true, true, true},
        {Controller::KeyboardLeft, Controller::KeyboardLeft, true, true, true},
        {Controller::Joypad1, Controller::None, true, false, false},
        {Controller::Joypad2, Controller::None, true, false, false},
        {Controller::Chase, Controller::Chase, false, true, false},
        {Controller::Flee, Controller::Flee, false, true, false},
        {Controller::None, Controller::None, true, false, false},
    };
    // The reference for the pointer comparison below, asked for without any instance, since this
    // controller drives nobody.
    const std::shared_ptr<Controller> null = game.service->getController(Controller::None, nullptr);
    for (const auto& row : rows) {
        const std::shared_ptr<Controller> first = game.service->getController(row.type, a.get());
        const std::shared_ptr<Controller> second = game.service->getController(row.type, b.get());
        // Even types that drive nothing must yield an object, because the checks below dereference
        // it without asking.
        ASSERT_TRUE(first && second) << row.type;
        EXPECT_EQ(row.answers, first->getControllerType()) << row.type;
        EXPECT_EQ(row.shared, first == second) << row.type;
        EXPECT_EQ(row.active, first->isActive()) << row.type;
        EXPECT_EQ(row.user, first->isUserInput()) << row.type;
        // This holds in both directions: the None and joypad rows must return this very object,
        // and the other rows must not.
        EXPECT_EQ(row.answers == Controller::None, first == null) << row.type << ": one null controller";
        // Types whose controller is no SteppingController skip this check. `a` asked first, so
        // `first` must drive `a` although `b` has asked since.
        if (auto* stepping = dynamic_cast<SteppingController*>(first.get())) {
            EXPECT_EQ(a, stepping->getControlled()) << row.type << ": drives the instance that asked";
        }
    }
}

TEST(ControllerService, APartDrivenByAMindFollowsItsModelsMind) {
    ControlledGame game;
    auto model = make<ModelInstance>();
    model->setParent(game.workspace());
    // The part starts with a keyboard type of its own, so that the last check shows the model's
    // mind taking precedence over it.
    auto part = drivenPart(model.get(), V3D::Vector3(0, 1, 0), Controller::KeyboardLeft);
    model->setControllerType(Controller::Chase);
    auto* mind = dynamic_cast<AIController*>(model->getController());
    ASSERT_NE(nullptr, mind);
    // The mind is bound to the model, not to the part inside it, even though the part hands out
    // the same mind.
    EXPECT_EQ(model.get(), mind->getControlled().get());
    EXPECT_EQ(mind, part->getController()) << "the model's own chaser, not a second one";
}

// Parts and models given their controller type before they join a game
// (as a place's parts are, whose properties are read before they are
// placed) are driven once they are in it.
TEST(ControllerService, APartTypedBeforeItJoinsTheGameIsDrivenInIt) {
    ControlledGame game;
    // The null parent keeps the part outside any game, so there is no service yet that could
    // supply a chaser.
    auto part = brick("Early", V3D::Vector3(2, 1, 2), V3D::Vector3(0, 1, 0), nullptr);
    part->setControllerType(Controller::Chase);
    EXPECT_EQ(Controller::None, part->getController()->getControllerType()) << "outside any game";
    // Joining the game is all it takes: the type set earlier takes effect without a second call to
    // setControllerType.
    part->setParent(game.workspace());
    EXPECT_EQ(Controller::Chase, part->getController()->getControllerType());
    EXPECT_EQ(part->getController(), part->getPrimitive()->getController()) << "the kernel drives it too";

    // Token 2 reads back as KeyboardLeft and token 1 as KeyboardRight. The model and its part get
    // different types so that the checks can tell whose setting each one follows; under a
    // keyboard-driven model the part keeps its own.
    const std::string text = "<vantor version=\"4\"><Item class=\"Model\" referent=\"VNT0\"><Properties>"
                             "<token name=\"Controller\">2</token></Properties>"
                             "<Item class=\"Part\" referent=\"VNT1\"><Properties><token name=\"Controller\">1</token>"
                             "</Properties></Item></Item></vantor>";
    // The parser reads from this stream's buffer, so the stream has to stay alive until parse has
    // returned.
    std::istringstream in(text);
    std::unique_ptr<XmlElement> root = TextXmlParser(in.rdbuf()).parse();
    Instances loaded;
    SerializerV2::loadInstances(*root, loaded);
    // Only the outer Item counts as a loaded instance; the part arrives as the model's child,
    // which the check on the children confirms.
    ASSERT_EQ(1u, loaded.size());
    auto model = std::dynamic_pointer_cast<ModelInstance>(loaded[0]);
    ASSERT_TRUE(model);
    // The part is never placed by itself. It joins the game along with its model and must be
    // driven from then on all the same.
    model->setParent(game.workspace());
    ASSERT_TRUE(model->getChildren() && model->getChildren()->size() == 1u);
    auto* loadedPart = dynamic_cast<PartInstance*>(model->getChildren()->front().get());
    ASSERT_NE(nullptr, loadedPart);
    EXPECT_EQ(Controller::KeyboardLeft, model->getController()->getControllerType());
    EXPECT_EQ(Controller::KeyboardRight, loadedPart->getController()->getControllerType());
    EXPECT_EQ(loadedPart->getController(), loadedPart->getPrimitive()->getController());
}

TEST(ControllerService, HoldsTheUserInputOfTheWindow) {
    ControlledGame game;
    // The lookup starts from the workspace, not from the service, and gives null as long as the
    // service holds no input.
    EXPECT_EQ(nullptr, IUserInput::find(game.workspace()));
    game.service->setUserInput(&game.input);
    EXPECT_EQ(&game.input, IUserInput::find(game.workspace()));
    // Passing null takes the input away again, after which the lookup answers as it did at the
    // start.
    game.service->setUserInput(nullptr);
    EXPECT_EQ(nullptr, IUserInput::find(game.workspace()));
}

TEST(ControllerService, KeyboardControllersAnswerZeroOnceTheirServiceIsGone) {
    // Declared outside the block so that it outlives the game. The zeros at the end then come from
    // the missing service and not from a missing input.
    FakeUserInput input;
    // Each controller gets its forward key and its lifting key: U and space for the right one, W
    // and right Shift for the left one.
    input.hold({'u', 'w', IUserInput::KEY_SPACE, IUserInput::KEY_RIGHT_SHIFT});
    std::shared_ptr<Controller> right, left;
    std::weak_ptr<Instance> service;
    {
        ControlledGame game;
        game.service->setUserInput(&input);
        right = game.service->getController(Controller::KeyboardRight, nullptr);
        left = game.service->getController(Controller::KeyboardLeft, nullptr);
        // The two ones prove that the held keys do reach the controllers while the service lives;
        // without them the later zeros would say nothing.
        EXPECT_EQ(1.0f, right->getValue(Controller::Throtle));
        EXPECT_EQ(1.0f, left->getValue(Controller::UpDown));
        // Kept as a weak pointer, so that watching the service does not keep it alive.
        service = shared_from(game.service);
    }
    // `right` and `left` are still held here, so this also shows that a controller does not own
    // its service. The zeros below mean something only if the service is really gone.
    ASSERT_TRUE(service.expired());
    for (Controller::InputType input : {Controller::Throtle, Controller::UpDown, Controller::LeftTread}) {
        EXPECT_EQ(0.0f, right->getValue(input)) << input;
        EXPECT_EQ(0.0f, left->getValue(input)) << input;
    }
}

}  // namespace
