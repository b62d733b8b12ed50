#include "characters/controllers/PlayerController.h"

#include "characters/controllers/ControllerService.h"
#include "characters/humanoid/Humanoid.h"
#include "core/ServiceProvider.h"
#include "world/camera/Camera.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/IUserInput.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

namespace VNT {

PlayerController::PlayerController(Instance* controlled, const std::shared_ptr<ControllerService>& service)
    : SteppingController(controlled), service(service) {}

void PlayerController::onHeartbeat(float, float step) {
    const std::shared_ptr<ControllerService> owner = service.lock();
    IUserInput* input = owner ? owner->getUserInput() : nullptr;
    const std::shared_ptr<PVInstance> self = getControlled();
    if (!input || !self || IPlayers::findLocalCharacter(self.get()) != self.get())
        return;
    Humanoid* humanoid = Humanoid::modelIsCharacter(self.get());
    Workspace* workspace = ServiceProvider::find<Workspace>(self.get());
    auto* camera = workspace ? dynamic_cast<Camera*>(workspace->getCamera()) : nullptr;
    if (!humanoid || !camera)
        return;

    enum { Up, Down, Left, Right, W, S, A, D, Space };
    bool keys[9];
    input->getNavigationKeys(keys);

    // The drawn view's direction along the ground, read after any pan.
    auto groundLook = [camera] {
        V3D::Vector3 d = camera->getCoordinateFrame().lookVector();
        d.y = 0.0f;
        d.unitize(0.000001f);
        return d;
    };

    if (keys[Up] || keys[Down] || keys[Left] || keys[Right]) {
        if (keys[Left] || keys[Right])
            camera->pan((keys[Left] ? 1.0f : -1.0f) * step * panRate);
        const float forward = keys[Up] ? 1.0f : keys[Down] ? -1.0f : 0.0f;
        humanoid->setWalkDirection(groundLook() * forward);
    } else if (keys[W] || keys[S] || keys[A] || keys[D]) {
        const V3D::Vector3 d = groundLook();
        const float f = keys[W] ? 1.0f : keys[S] ? -1.0f : 0.0f;
        const float s = keys[A] ? 1.0f : keys[D] ? -1.0f : 0.0f;
        V3D::Vector3 w(d.x * f + d.z * s, 0.0f, d.z * f - d.x * s);
        if (w.squaredLength() > 1.0f)
            w = w.direction();
        humanoid->setWalkDirection(w);
        humanoid->setStrafe(camera->isFirstPerson());
    } else {
        humanoid->setWalkDirection(V3D::Vector3::zero());
    }
    if (keys[Space]) {
        humanoid->setSit(false);
        humanoid->setJump(true);
    }
}

}  // namespace VNT
