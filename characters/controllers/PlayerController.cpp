/*
 * Turns the held navigation keys and the camera's direction into calls on the humanoid once per
 * Heartbeat. Nothing here goes through getValue, which stays 0 for this controller. The step ends
 * early unless the service, its input, the controlled instance, its humanoid and the camera are
 * all present.
 */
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
    // A player controller can be made for other instances too; without the local character test
    // these keys would walk them as well.
    if (!input || !self || IPlayers::findLocalCharacter(self.get()) != self.get())
        return;
    Humanoid* humanoid = Humanoid::modelIsCharacter(self.get());
    Workspace* workspace = ServiceProvider::find<Workspace>(self.get());
    auto* camera = workspace ? dynamic_cast<Camera*>(workspace->getCamera()) : nullptr;
    if (!humanoid || !camera)
        return;

    bool keys[IUserInput::NAV_KEY_COUNT];
    input->getNavigationKeys(keys);

    // The drawn view's direction along the ground, read after any pan.
    auto groundLook = [camera] {
        // Unitizing after y is dropped keeps the walk direction at full length when the camera
        // looks up or down.
        V3D::Vector3 d = camera->getCoordinateFrame().lookVector();
        d.y = 0.0f;
        d.unitize(0.000001f);
        return d;
    };

    // Arrows take precedence over the letter keys. The pan comes before groundLook, so the walk
    // follows the view as just turned.
    if (keys[IUserInput::NAV_UP] || keys[IUserInput::NAV_DOWN] || keys[IUserInput::NAV_LEFT] ||
        keys[IUserInput::NAV_RIGHT]) {
        if (keys[IUserInput::NAV_LEFT] || keys[IUserInput::NAV_RIGHT])
            camera->pan((keys[IUserInput::NAV_LEFT] ? 1.0f : -1.0f) * step * panRate);
        const float forward = keys[IUserInput::NAV_UP] ? 1.0f : keys[IUserInput::NAV_DOWN] ? -1.0f : 0.0f;
        humanoid->setWalkDirection(groundLook() * forward);
    } else if (keys[IUserInput::NAV_W] || keys[IUserInput::NAV_S] || keys[IUserInput::NAV_A] ||
               keys[IUserInput::NAV_D]) {
        const V3D::Vector3 d = groundLook();
        const float f = keys[IUserInput::NAV_W] ? 1.0f : keys[IUserInput::NAV_S] ? -1.0f : 0.0f;
        const float s = keys[IUserInput::NAV_A] ? 1.0f : keys[IUserInput::NAV_D] ? -1.0f : 0.0f;
        // Adds the view direction turned a quarter left, scaled by s. Looking along (0, 0, -1), A
        // alone gives (-1, 0, 0); W with A gives (-1, 0, -1), which is shortened to length 1 so
        // diagonals are no faster.
        V3D::Vector3 w(d.x * f + d.z * s, 0.0f, d.z * f - d.x * s);
        if (w.squaredLength() > 1.0f)
            w = w.direction();
        humanoid->setWalkDirection(w);
        // Set in this branch alone, so arrows or released keys leave the last strafe setting.
        humanoid->setStrafe(camera->isFirstPerson());
    } else {
        humanoid->setWalkDirection(V3D::Vector3::zero());
    }
    if (keys[IUserInput::NAV_SPACE]) {
        // Independent of the branches above, so space works while walking.
        humanoid->setSit(false);
        humanoid->setJump(true);
    }
}

}  // namespace VNT
