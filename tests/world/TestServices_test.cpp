// The stand-in services' registrations (no tests of their own).
#include "world/TestServices.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {
namespace test {

const char sTestControllerService[] = "ControllerService";
const char sTestCamera[] = "Camera";
const char sTestPlayers[] = "Players";
const char sTestScriptContext[] = "ScriptContext";
const char sTestHumanoid[] = "Humanoid";
const char sTestSelection[] = "Selection";
const char sTestNetworkClient[] = "NetworkClient";
const char sTestStarterPack[] = "StarterPack";
const char sTestChangeHistory[] = "ChangeHistoryService";
const char sTestSpawnLocation[] = "SpawnLocation";
const char sTestPlayer[] = "Player";
const char sTestLighting[] = "Lighting";
const char sTestSky[] = "Sky";
const char sTestTool[] = "Tool";
const char sTestHopperBin[] = "HopperBin";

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
const TestStarterPack::Creator starterPackCreator;
const TestChangeHistory::Creator changeHistoryCreator;
const TestSpawnLocation::Creator spawnLocationCreator;
const TestPlayer::Creator playerCreator;
const TestLighting::Creator lightingCreator;
const TestSky::Creator skyCreator;
const TestToolInstance::Creator toolCreator;
const TestHopperBin::Creator hopperBinCreator;

using namespace Reflection;
BoundProp<TestSpawnLocation, BrickColor> spawnTeamColor("TeamColor", "Teams", &TestSpawnLocation::teamColor, PropertyFlags::Standard);
BoundProp<TestSpawnLocation, bool> spawnNeutral("Neutral", "Teams", &TestSpawnLocation::neutral, PropertyFlags::Standard);
BoundProp<TestPlayer, BrickColor> playerTeamColor("TeamColor", "Team", &TestPlayer::teamColor, PropertyFlags::Standard);
BoundProp<TestPlayer, bool> playerNeutral("Neutral", "Team", &TestPlayer::neutral, PropertyFlags::Standard);
RefPropDescriptor<TestPlayer, Instance> playerCharacter(
    "Character", "Data", [](const TestPlayer* p) { return p->character.get(); },
    [](TestPlayer* p, Instance* c) { p->character = shared_from(c); }, PropertyFlags::Standard);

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
