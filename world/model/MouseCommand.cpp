#include "world/model/MouseCommand.h"

#include "physics/collision/ContactManager.h"
#include "physics/World.h"
#include "V3D/GCamera.h"
#include "V3D/Ray.h"
#include "V3D/Rect2D.h"
#include "world/camera/Camera.h"
#include "world/interfaces/ICameraSubject.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <atomic>
#include <vector>

namespace VNT {

namespace {
std::atomic<MouseCommand::Factory*> installedFactory{nullptr};
}

MouseCommand::Factory* MouseCommand::getFactory() { return installedFactory.load(); }

void MouseCommand::setFactory(Factory* factory) { installedFactory.store(factory); }

V3D::Ray MouseCommand::getPointerRay(int x, int y, int width, int height) const {
    Instance* cameraInstance = workspace ? workspace->getCamera() : nullptr;
    V3D::GCamera view;
    if (auto* camera = dynamic_cast<Camera*>(cameraInstance))
        view = camera->getRenderCamera();
    else if (auto* camera = dynamic_cast<ICamera*>(cameraInstance))
        view.setCoordinateFrame(camera->getCameraFrame());
    // Without a size the pixel lies nowhere on the image: a ray through it
    // would have no direction, so the pointer looks where the camera looks.
    if (width <= 0 || height <= 0) {
        const V3D::CoordinateFrame& frame = view.getCoordinateFrame();
        return V3D::Ray::fromOriginAndDirection(frame.translation, frame.lookVector());
    }
    return view.worldRay(static_cast<float>(x), static_cast<float>(y),
                         V3D::Rect2D(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

PartInstance* MouseCommand::pick(const V3D::Ray& ray, const HitTestFilter* filter, V3D::Vector3& hitPoint) const {
    hitPoint = ray.origin + ray.direction * kMissDistance;
    World* world = workspace ? workspace->getWorld() : nullptr;
    if (!world)
        return nullptr;
    std::vector<Primitive*> ignored;
    workspace->getPickIgnorePrimitives(ignored);
    if (auto* camera = dynamic_cast<Camera*>(workspace->getCamera()))
        if (auto* subject = dynamic_cast<ICameraSubject*>(camera->getCameraSubject()))
            subject->getCameraIgnorePrimitives(ignored);
    const std::vector<const Primitive*> ignore(ignored.begin(), ignored.end());
    V3D::Vector3 point;
    bool inside = false;
    Primitive* hit = world->getContactManager()->getHitIgnoring(
        V3D::Ray::fromOriginAndDirection(ray.origin, ray.direction * kPickReach), ignore, filter, point, inside);
    PartInstance* part = hit ? PartInstance::fromPrimitive(hit) : nullptr;
    if (part)
        hitPoint = point;
    return part;
}

}  // namespace VNT
