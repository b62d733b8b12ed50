// The stand-in services' registrations (no tests of their own).
#include "TestServices.h"

namespace VNT {
namespace test {

const char sTestControllerService[] = "ControllerService";
const char sTestCamera[] = "Camera";
const char sTestPlayers[] = "Players";
const char sTestScriptContext[] = "ScriptContext";
const char sTestHumanoid[] = "Humanoid";
const char sTestSelection[] = "Selection";
const char sTestNetworkClient[] = "NetworkClient";

namespace {

class FixedController : public Controller {
public:
    FixedController(ControllerType type, bool user) : type(type), user(user) {}
    float getValue(InputType) const override { return 0.0f; }
    ControllerType getControllerType() const override { return type; }
    bool isActive() const override { return true; }
    bool isUserInput() const override { return user; }

private:
    ControllerType type;
    bool user;
};

const TestControllerService::Creator controllerServiceCreator;
const TestCamera::Creator cameraCreator;
const TestPlayers::Creator playersCreator;
const TestScriptContext::Creator scriptContextCreator;
const TestHumanoid::Creator humanoidCreator;
const TestSelection::Creator selectionCreator;
const TestNetworkClient::Creator networkClientCreator;

}  // namespace

std::shared_ptr<Controller> TestControllerService::getController(Controller::ControllerType type, Instance*) {
    auto& c = controllers[type];
    if (!c)
        c = std::make_shared<FixedController>(
            type, type == Controller::KeyboardLeft || type == Controller::KeyboardRight || type == Controller::Player);
    return c;
}

}  // namespace test
}  // namespace VNT
