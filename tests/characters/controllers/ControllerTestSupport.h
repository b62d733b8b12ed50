// What the controller tests share: a user input whose held keys a test
// sets, a game with its controller service, parts that a controller can
// drive, and a mind with something to chase or flee.
#pragma once

#include "characters/CharacterScene.h"
#include "characters/controllers/AIController.h"
#include "characters/controllers/ControllerService.h"
#include "core/ServiceProvider.h"
#include "world/interfaces/IUserInput.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VNT {
namespace test {

class FakeUserInput : public IUserInput {
public:
    bool isKeyDown(int code) override { return held.count(code) != 0; }
    void captureMouse(bool) override {}
    void resetMousePosition() override {}
    void setCursor(const std::string&) override {}
    void renderCursor(Adorn*, const std::string&) override {}
    void finishRender2d(Adorn*) override {}

    void hold(const std::vector<int>& keys) { held = std::set<int>(keys.begin(), keys.end()); }

    std::set<int> held;
};

// A game without a run thread and its controller service, made the way
// the game makes it: on first request by its class name.
class ControlledGame {
public:
    ControlledGame() : dataModel(DataModel::create(false)) {
        service = dynamic_cast<ControllerService*>(
            ServiceProvider::findOrCreateService(dataModel.get(), Name::lookup("ControllerService")));
    }
    ~ControlledGame() { DataModel::close(dataModel, true); }

    Workspace* workspace() const { return dataModel->getWorkspace(); }
    void heartbeat() { dataModel->getRunService()->heartbeat(1.0f / 30.0f); }
    // The service reads its keys from `input` from now on.
    FakeUserInput& useKeys() {
        service->setUserInput(&input);
        return input;
    }

    FakeUserInput input;
    std::shared_ptr<DataModel> dataModel;
    ControllerService* service = nullptr;
};

// An anchored part with a motor face that reads "Steer", so that it counts
// as controllable, under the parent and then given the controller type.
inline std::shared_ptr<PartInstance> drivenPart(Instance* parent, const V3D::Vector3& at,
                                                Controller::ControllerType type,
                                                const V3D::Matrix3& turn = V3D::Matrix3::identity()) {
    auto part = brick("Driven", V3D::Vector3(2, 1, 2), at, nullptr);
    part->setCoordinateFrame(V3D::CoordinateFrame(turn, at));
    part->setAnchored(true);
    part->getSurface(FaceRight).setSurfaceType(MOTOR);
    part->getSurface(FaceRight).setSurfaceInput(Controller::Steer);
    part->setParent(parent);
    part->setControllerType(type);
    return part;
}

// A mind of the type at (0, 1, 0) and a keyboard-driven part at `at`, in
// a game of their own.
struct Pursuit {
    Pursuit(Controller::ControllerType type, const V3D::Vector3& at)
        : self(drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), type)),
          target(drivenPart(game.workspace(), at, Controller::KeyboardRight)),
          mind(dynamic_cast<AIController*>(self->getController())) {}

    ControlledGame game;
    std::shared_ptr<PartInstance> self;
    std::shared_ptr<PartInstance> target;
    AIController* mind;
};

}  // namespace test
}  // namespace VNT
