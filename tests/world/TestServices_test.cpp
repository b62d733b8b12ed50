// The stand-in services' registration (no tests of their own).
#include "world/TestServices.h"

#include "core/reflection/PropertyDescriptor.h"

#include <mutex>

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
const char sTestTool[] = "Tool";
const char sTestHopperBin[] = "HopperBin";

namespace {

// A controller whose answers are settled when it is made: it is active, reads 0 for any input, and
// reports the type and the user flag it was given.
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

}  // namespace

// Tests may call this as often as they like. The static flag lets the body run once per process,
// and a caller on another thread waits until that run is done.
void registerTestServices() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace Reflection;
        // The returned values are dropped; the calls are made for their effect, and they come
        // before the properties are declared on the classes.
        TestControllerService::creator();
        TestCamera::creator();
        TestPlayers::creator();
        TestScriptContext::creator();
        TestHumanoid::creator();
        TestSelection::creator();
        TestNetworkClient::creator();
        TestStarterPack::creator();
        TestChangeHistory::creator();
        TestSpawnLocation::creator();
        TestPlayer::creator();
        TestToolInstance::creator();
        TestHopperBin::creator();
        property<TestSpawnLocation>("TeamColor", "Teams", &TestSpawnLocation::teamColor, PropertyFlags::Standard);
        property<TestSpawnLocation>("Neutral", "Teams", &TestSpawnLocation::neutral, PropertyFlags::Standard);
        property<TestPlayer>("TeamColor", "Team", &TestPlayer::teamColor, PropertyFlags::Standard);
        property<TestPlayer>("Neutral", "Team", &TestPlayer::neutral, PropertyFlags::Standard);
        // The getter hands out a raw pointer, while the setter turns the raw pointer back into a
        // shared one, so the player shares ownership of its character.
        property<TestPlayer>(
            "Character", "Data", [](const TestPlayer* p) { return p->character.get(); },
            [](TestPlayer* p, Instance* c) { p->character = shared_from(c); }, PropertyFlags::Standard);
    });
}

// Controllers are made on first request and kept per type, so asking twice for one type gives the
// same object. The instance argument is ignored.
std::shared_ptr<Controller> TestControllerService::getController(Controller::ControllerType type, Instance*) {
    // This must be a reference: the assignment below then fills the stored slot, not a local copy.
    auto& c = controllers[type];
    // The two keyboard halves and Player count as user input; the remaining types report false.
    if (!c)
        c = std::make_shared<FixedController>(
            type, type == Controller::KeyboardLeft || type == Controller::KeyboardRight || type == Controller::Player);
    return c;
}

}  // namespace test
}  // namespace VNT
