/*
 * Fires clones of a loaded model from the local character's head and paces the shots with a
 * countdown. The countdown is set by each attempt to fire and falls by one per onMouseMove call,
 * so the reload is measured in those calls and not in time. While the mouse is captured, a move is
 * passed on as a drag, which repeats the shot when autoFire is set. The launch functions turn head
 * position and aim into the frame and velocity the clone starts with.
 */
#include "editing/tools/ShootTools.h"

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/ServiceProvider.h"
#include "editing/Picks.h"
#include "editing/verbs/EditSteps.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace VNT {

namespace {

constexpr float kPelletSpeed = 85.0f;
constexpr float kGravity = 9.81f;

}  // namespace

MouseCommand* ShootTool::onMouseDown(const UserInputEvent& event) {
    capture();
    if (countdown == 0)
        fire(event);
    return this;
}

void ShootTool::onMouseDrag(const UserInputEvent& event) {
    if (autoFire && countdown == 0)
        fire(event);
}

void ShootTool::onMouseMove(const UserInputEvent& event) {
    // Lowered before the drag is passed on, so with a reloadTime of 5 the fifth move after a shot
    // can already fire again.
    if (countdown > 0)
        --countdown;
    if (isCaptured())
        onMouseDrag(event);
}

MouseCommand* ShootTool::onMouseUp(const UserInputEvent& event) {
    releaseCapture();
    return this;
}

std::string ShootTool::getCursorName() const {
    return countdown != 0 && reloadTime > 10 ? "GunWaitCursor" : "GunCursor";
}

void ShootTool::loadProjectile() {
    ContentProvider* content = ServiceProvider::create<ContentProvider>(getWorkspace());
    if (!content)
        return;
    Instances instances;
    try {
        content->loadInstances(ContentId::fromAssets(projectileFile()), instances);
    } catch (const std::exception&) {
        // A missing or broken model leaves the tool without a projectile;
        // the next shot tries again.
        return;
    }
    // Only the first instance is kept, as the template that later shots clone; an empty result
    // leaves projectile null, so the next shot loads again.
    if (!instances.empty())
        projectile = instances.front();
}

void ShootTool::fire(const UserInputEvent& event) {
    // Set before the checks below, so an attempt that fails also waits out the reload instead of
    // trying to load the model on every move.
    countdown = reloadTime;
    PartInstance* head = localHead(getWorkspace());
    if (!head)
        return;
    if (!projectile)
        loadProjectile();
    if (!projectile)
        return;
    const V3D::CoordinateFrame headFrame = head->getCoordinateFrame();
    V3D::Vector3 hitPoint;
    const bool hit = getPart(event, nullptr, hitPoint) != nullptr;
    // With nothing under the pointer the shot goes where the head faces, along its negative z
    // axis.
    const V3D::Vector3 direction =
        hit ? (hitPoint - headFrame.translation).direction() : -headFrame.rotation.getColumn(2);
    const PV state = launchState(headFrame.translation, direction, hit, hitPoint);
    std::shared_ptr<Instance> copy = projectile->clone();
    auto* part = dynamic_cast<PartInstance*>(copy.get());
    if (!part)
        return;
    // Placed before it gets its parent, so the clone does not enter the workspace at the
    // template's own position.
    part->setCoordinateFrame(state.coordinateFrame);
    copy->setParent(getWorkspace());
    part->setVelocity(state.velocity.linear);
    part->setRotVelocity(state.velocity.angular);
    EditSteps::playSound(getWorkspace(), shotSound());
}

PV SlingshotTool::slingshotLaunch(const V3D::Vector3& head, const V3D::Vector3& direction, bool hit,
                                  const V3D::Vector3& hitPoint) {
    const V3D::Vector3 launch = head + direction * 3.0f;
    V3D::Vector3 along = direction;
    if (hit) {
        V3D::Vector3 horizontal = hitPoint - launch;
        horizontal.y = 0.0f;
        const float x = horizontal.length();
        // A point straight above or below the launch has no horizontal direction; the zero vector
        // avoids dividing by zero.
        const V3D::Vector3 u = x > 0.000001f ? horizontal * (1.0f / x) : V3D::Vector3(0, 0, 0);
        const float y = hitPoint.y - launch.y;
        const float v2 = kPelletSpeed * kPelletSpeed;
        // The value under the root in tan(theta) = (v2 ± s) / (g * x), the launch angles that
        // carry a pellet to distance x and height y. It is negative when the point is out of range
        // at this speed, and theta then stays at 45 degrees.
        const float root = v2 * v2 - kGravity * (kGravity * x * x + 2.0f * y * v2);
        float theta = 0.78539816f;
        if (root >= 0.0f && x > 0.000001f) {
            const float s = std::sqrt(root);
            // Of the two arcs the flatter is taken: for x = 100 and y = 0, s is about 7158 and the
            // angles are about 86 and 3.9 degrees, so 3.9 is used.
            theta = std::min(std::atan((v2 + s) / (kGravity * x)), std::atan((v2 - s) / (kGravity * x)));
        }
        along = V3D::Vector3(std::cos(theta) * u.x, std::sin(theta), std::cos(theta) * u.z);
    }
    return PV(V3D::CoordinateFrame(launch), Velocity(along * kPelletSpeed, V3D::Vector3(0, 0, 0)));
}

PV RocketTool::rocketLaunch(const V3D::Vector3& head, const V3D::Vector3& direction) {
    V3D::CoordinateFrame frame(head + direction * 5.0f);
    // Turns the rocket to face its flight direction, 5 studs out from the head; no launch speed is
    // worked out here, only a default Velocity is passed on.
    frame.lookAt(frame.translation + direction, V3D::Vector3::unitY());
    return PV(frame, Velocity());
}

}  // namespace VNT
