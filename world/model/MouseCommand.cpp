/*
 * Turns a pointer event into a ray through the camera's image and the ray into the part it meets.
 * The event's view size, or the viewport in its place, and the camera give a ray with a unit
 * direction; pick stretches it to its reach, asks the contact manager and maps the primitive back
 * to a part. The workspace may be null: the view is then a default camera and a pick finds
 * nothing. The tool factory is one pointer shared by the whole process.
 */
#include "world/model/MouseCommand.h"

#include "physics/collision/ContactManager.h"
#include "physics/collision/HitTestFilter.h"
#include "physics/World.h"
#include "V3D/GCamera.h"
#include "V3D/Ray.h"
#include "V3D/Rect2D.h"
#include "world/camera/Camera.h"
#include "world/interfaces/ICameraSubject.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <atomic>
#include <vector>

namespace VNT {

namespace {
// Only the pointer is held and nothing here deletes it, so the installer keeps the factory alive
// while it is installed.
std::atomic<MouseCommand::Factory*> installedFactory{nullptr};

// Lets the ray stop at the nearest primitive that the wrapped filter
// accepts or stops; the pick then refuses a stopped one. So a stopping
// primitive blocks what lies behind it even when the two lie in different
// cells of the broadphase, which compares them only within one cell.
class StopIsNearest : public HitTestFilter {
public:
    // Borrows the filter; pick makes the wrapper on its stack for a single cast.
    explicit StopIsNearest(const HitTestFilter* filter) : filter(filter) {}
    Result filterResult(const Primitive* p) const override {
        const Result r = filter->filterResult(p);
        return r == STOP_TEST ? INCLUDE_TEST : r;
    }

private:
    const HitTestFilter* filter;
};
}  // namespace

ContentId MouseCommand::getCursor() const { return ContentId::fromAssets("Textures\\" + getCursorName() + ".png"); }

MouseCommand::Factory* MouseCommand::getFactory() { return installedFactory.load(); }

void MouseCommand::setFactory(Factory* factory) { installedFactory.store(factory); }

V3D::GCamera MouseCommand::getViewCamera() const {
    Instance* cameraInstance = workspace ? workspace->getCamera() : nullptr;
    // An ICamera that is not a Camera supplies only its frame, so the other view values stay at
    // the GCamera defaults.
    V3D::GCamera view;
    if (auto* camera = dynamic_cast<Camera*>(cameraInstance))
        view = camera->getRenderCamera();
    else if (auto* camera = dynamic_cast<ICamera*>(cameraInstance))
        view.setCoordinateFrame(camera->getCameraFrame());
    return view;
}

V3D::Ray MouseCommand::getPointerRay(int x, int y, int width, int height) const {
    const V3D::GCamera view = getViewCamera();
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
    // Set before the early return, so a miss has an end point too: from the origin along (0, 0,
    // -1) it is (0, 0, -10000).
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
    const StopIsNearest nearest(filter);
    // The length of the direction carries the reach, which is why the incoming one must have
    // length 1. The wrapper is passed only with a filter, since it would call through a null one.
    Primitive* hit = world->getContactManager()->getHitIgnoring(
        V3D::Ray::fromOriginAndDirection(ray.origin, ray.direction * kPickReach), ignore, filter ? &nearest : nullptr,
        point, inside);
    // The wrapper reported a stopping primitive as a plain hit, so the caller's own filter is
    // asked again. A refused hit leaves hitPoint at the miss distance.
    if (hit && filter && filter->filterResult(hit) == HitTestFilter::STOP_TEST)
        hit = nullptr;
    PartInstance* part = hit ? PartInstance::fromPrimitive(hit) : nullptr;
    if (part)
        hitPoint = point;
    return part;
}

void MouseCommand::getViewSize(const UserInputEvent& event, int& width, int& height) const {
    width = event.viewWidth;
    height = event.viewHeight;
    // One missing dimension replaces both: an event of 800 by 0 takes width and height from the
    // viewport. Without a workspace the bad size stays, and getPointerRay answers it with the line
    // of sight.
    if ((width <= 0 || height <= 0) && workspace) {
        const V3D::Rect2D& view = workspace->getViewport();
        width = static_cast<int>(view.x1 - view.x0);
        height = static_cast<int>(view.y1 - view.y0);
    }
}

V3D::Ray MouseCommand::getUnitMouseRay(const UserInputEvent& event) const {
    int width = 0;
    int height = 0;
    getViewSize(event, width, height);
    return getPointerRay(event.x, event.y, width, height);
}

V3D::Ray MouseCommand::getSearchRay(const UserInputEvent& event) const {
    const V3D::Ray ray = getUnitMouseRay(event);
    return V3D::Ray::fromOriginAndDirection(ray.origin, ray.direction * kPickReach);
}

PartInstance* MouseCommand::getPart(const UserInputEvent& event, const HitTestFilter* filter,
                                    V3D::Vector3& hitPoint) const {
    return pick(getUnitMouseRay(event), filter, hitPoint);
}

Surface* MouseCommand::getMouseSurface(const UserInputEvent& event, PartInstance*& part, NormalId& face) const {
    face = FaceNone;
    V3D::Vector3 point;
    part = getPart(event, nullptr, point);
    if (!part)
        return nullptr;
    Surface* surface = part->surfaceHit(getUnitMouseRay(event), face);
    // Only the face is reset here; part keeps the part that was picked.
    if (!surface)
        face = FaceNone;
    return surface;
}

}  // namespace VNT
