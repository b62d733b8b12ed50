// Stand-ins for the services of the subsystems above the world (characters,
// networking, scripting, editing), registered under their class names so
// that the world finds them as it finds the real ones.
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"
#include "world/interfaces/ICamera.h"
#include "world/interfaces/IChangeHistory.h"
#include "world/interfaces/IControllerService.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/IScriptContext.h"
#include "support/TestSelection.h"
#include "world/interfaces/ISelection.h"
#include "world/interfaces/IUserInput.h"
#include "world/model/MouseCommand.h"
#include "world/parts/ControllerType.h"
#include "world/parts/PartInstance.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace test {

// The class names are named arrays with external linkage because each is passed as a template
// argument to DescribedCreatable. A string literal cannot be one, and every source file must see
// the same array for the class to be the same type. These lines only declare them, so an array
// that is used needs exactly one definition in a source file.
extern const char sTestControllerService[];
extern const char sTestCamera[];
extern const char sTestPlayers[];
extern const char sTestScriptContext[];
extern const char sTestHumanoid[];
extern const char sTestSelection[];
extern const char sTestNetworkClient[];
extern const char sTestStarterPack[];
extern const char sTestChangeHistory[];
extern const char sTestSpawnLocation[];
extern const char sTestPlayer[];
extern const char sTestTool[];
extern const char sTestHopperBin[];

// Enters the stand-in services' creators and members; the world tests' main
// calls it after the world's registration.
void registerTestServices();

// Input that a test plays by hand: it sets keys before the code under test asks, and reads
// captured and cursor afterwards.
class TestUserInput : public IUserInput {
public:
    // The nine navigation keys, in the order of getNavigationKeys.
    bool isKeyDown(int code) override {
        // The code is looked up in navigationKeyCodes and its position there picks the entry of
        // keys, so a test presses a key by position and not by code. With keys[2] set, only the
        // code stored at navigationKeyCodes[2] reads as down. NAV_KEY_COUNT must not exceed the
        // nine entries of keys.
        for (int i = 0; i < NAV_KEY_COUNT; ++i)
            if (navigationKeyCodes[i] == code)
                return keys[i];
        // A code outside the table always reads as up, whatever keys holds.
        return false;
    }
    void captureMouse(bool capture) override { captured = capture; }
    void resetMousePosition() override {}
    void setCursor(const std::string& name) override { cursor = name; }
    // Shares the field with setCursor, so cursor holds the argument of whichever call came last.
    void renderCursor(Adorn*, const std::string& file) override { cursor = file; }
    void finishRender2d(Adorn*) override {}

    bool keys[9] = {};
    bool captured = false;
    std::string cursor;
};

// One controller per type, user-driven for the keyboard and player types;
// also holds the user input of the view.
class TestControllerService : public DescribedCreatable<TestControllerService, Instance, sTestControllerService>,
                              public Service,
                              public IControllerService,
                              public IUserInputHolder {
public:
    std::shared_ptr<Controller> getController(Controller::ControllerType type, Instance*) override;
    // Null until a test sets withInput, so code that asks for the input meets the case without one
    // by default. The pointer is to a member: it lasts as long as this service and must not be
    // deleted.
    IUserInput* getUserInput() override { return withInput ? &input : nullptr; }

    std::map<int, std::shared_ptr<Controller>> controllers;
    TestUserInput input;
    bool withInput = false;
};

// Records what it is told and never acts on it: no method here changes frame, so getCameraFrame
// returns what the test put there even after lookAtFocus or navigate.
class TestCamera : public DescribedCreatable<TestCamera, Instance, sTestCamera>, public ICamera {
public:
    V3D::CoordinateFrame getCameraFrame() override { return frame; }
    void step() override { ++steps; }
    void lookAtFocus(const V3D::Vector3& point) override { focus = point; }
    void zoomExtents(const V3D::AABox& box, const V3D::Rect2D&) override { zoomed = box; }
    void setNotifyOnlyOnMovement(bool value) override { notifyOnlyOnMovement = value; }
    // One entry per call, so the size of the list counts the calls. The pressed keys are dropped;
    // only the held frames can be checked.
    void navigate(const bool[9], int heldFrames) override { navigations.push_back(heldFrames); }
    void turnByMouse(float, float) override {}
    void modelView(const V3D::CoordinateFrame& location, const V3D::Rect2D&) override { viewed.push_back(location); }

    V3D::CoordinateFrame frame;
    int steps = 0;
    V3D::Vector3 focus;
    V3D::AABox zoomed;
    bool notifyOnlyOnMovement = false;
    std::vector<int> navigations;
    std::vector<V3D::CoordinateFrame> viewed;
};

class TestPlayers : public DescribedCreatable<TestPlayers, Instance, sTestPlayers>, public Service, public IPlayers {
public:
    Instance* getLocalPlayer() override { return localPlayer; }
    ModelInstance* getLocalCharacter() override { return localCharacter; }
    Instance* getLocalBackpack() override { return localBackpack; }
    void fillStepRegions(StepRegions&) override {}
    void fillLocalStepRegions(StepRegions&) override {}
    void noteUserInput() override { ++inputs; }

    // These three pointers do not own their objects. The test that sets them must keep the objects
    // alive while the world may ask for them; null means there is none.
    Instance* localPlayer = nullptr;
    ModelInstance* localCharacter = nullptr;
    Instance* localBackpack = nullptr;
    int inputs = 0;
};

class TestScriptContext : public DescribedCreatable<TestScriptContext, Instance, sTestScriptContext>,
                          public Service,
                          public IScriptContext {
public:
    // Only counts. The list of started scripts is kept, so entries from before a reset stay in it.
    void reset() override { ++resets; }
    void startScript(Instance* script) override { started.push_back(script); }

    int resets = 0;
    // In the order of the calls, with a script started twice listed twice. The pointers do not
    // keep the scripts alive.
    std::vector<Instance*> started;
};

class TestHumanoid : public DescribedCreatable<TestHumanoid, Instance, sTestHumanoid> {};

class TestSelection : public DescribedCreatable<TestSelection, Instance, sTestSelection>,
                      public Service,
                      public SelectionList {};

class TestNetworkClient : public DescribedCreatable<TestNetworkClient, Instance, sTestNetworkClient>, public Service {};

class TestStarterPack : public DescribedCreatable<TestStarterPack, Instance, sTestStarterPack>, public Service {};

class TestChangeHistory : public DescribedCreatable<TestChangeHistory, Instance, sTestChangeHistory>,
                          public Service,
                          public IChangeHistory {
public:
    // Nothing here sets enabled back to true, and the other two methods do not look at it: a
    // waypoint requested after the stop is still recorded.
    void stopRecording() override { enabled = false; }
    void clearHistory() override { ++clears; }
    void requestWaypoint(const std::string& name) override { waypoints.push_back(name); }

    bool enabled = true;
    int clears = 0;
    std::vector<std::string> waypoints;
};

// A part that names a team by its colour, unless it is neutral.
class TestSpawnLocation : public DescribedCreatable<TestSpawnLocation, PartInstance, sTestSpawnLocation> {
public:
    BrickColor teamColor;
    bool neutral = true;
};

class TestPlayer : public DescribedCreatable<TestPlayer, Instance, sTestPlayer> {
public:
    BrickColor teamColor;
    bool neutral = true;
    // Owns its object, unlike the pointers in TestPlayers, so the character lives at least as long
    // as the player refers to it.
    std::shared_ptr<Instance> character;
};

// The instance registered under the tool's class name; TestTool below is a mouse command and
// unrelated to it.
class TestToolInstance : public DescribedCreatable<TestToolInstance, Instance, sTestTool> {};
class TestHopperBin : public DescribedCreatable<TestHopperBin, Instance, sTestHopperBin> {};

// Tools that record what reached them.
class TestTool : public MouseCommand {
public:
    TestTool(Workspace* workspace, std::string name, bool persistent)
        : MouseCommand(workspace), name(std::move(name)), persistent(persistent) {}
    std::string getName() const override { return name; }
    // A persistent tool gives a new one with the same name and its idles at zero; any other gives
    // null. Nothing here keeps the new object, so whoever receives it must take charge of it.
    MouseCommand* clone() const override { return persistent ? new TestTool(getWorkspace(), name, true) : nullptr; }
    MouseCommand* onMouseDown(const UserInputEvent&) override {
        capture();
        return this;
    }
    void onMouseMove(const UserInputEvent&) override { ++idles; }

    std::string name;
    bool persistent;
    int idles = 0;
};

// Only the arrow is persistent, so cloning it gives another arrow, while cloning the null or decal
// tool gives null. The names are what a test can compare to tell which tool was made.
class TestToolFactory : public MouseCommand::Factory {
public:
    MouseCommand* newArrowTool(Workspace* w) override { return new TestTool(w, "Arrow", true); }
    MouseCommand* newNullTool(Workspace* w) override { return new TestTool(w, "NullTool", false); }
    MouseCommand* newDecalTool(Workspace* w, const std::shared_ptr<Instance>&) override {
        return new TestTool(w, "DecalTool", false);
    }
};

}  // namespace test
}  // namespace VNT
