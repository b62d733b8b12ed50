/*
 * Keeps three placements in step: the drawn frame inside renderCamera, the goal it glides toward,
 * and the focus it looks at. Motions such as zoom, tilt and pan edit the goal around the focus,
 * and step() then lets stepGoal() adapt the goal to the camera type and subject before moving the
 * drawn frame most of the way there. commitGoalFrame() skips the glide and draws the goal at once,
 * which keyboard flight, the extents search and viewModel() rely on. Setters ignore unchanged
 * values, then raise the property and tell the owner, so the stored value is new by the time
 * listeners run.
 */
#include "world/camera/Camera.h"

#include "core/reflection/PropertyDescriptor.h"
#include "physics/geometry/Extents.h"
#include "V3D/Math.h"
#include "V3D/Matrix3.h"
#include "world/camera/ICharacterSubject.h"
#include "world/interfaces/ICameraSubject.h"
#include "world/interfaces/ILocation.h"
#include "world/interfaces/IUserInput.h"
#include "world/model/Workspace.h"

#include <algorithm>
#include <cmath>

namespace VNT {

const char sCamera[] = "Camera";

namespace Reflection {

template <>
EnumDesc<Camera::CameraType>::EnumDesc() : EnumDescriptor("CameraType", typeid(Camera::CameraType)) {
    // Each pair carries its own value, so the order here need not match the enum: Attach is 1 and
    // Watch is 2 although Watch is added first.
    addPair(Camera::Fixed, "Fixed");
    addPair(Camera::Watch, "Watch");
    addPair(Camera::Attach, "Attach");
    addPair(Camera::Track, "Track");
    addPair(Camera::Follow, "Follow");
    addPair(Camera::Custom, "Custom");
}

}  // namespace Reflection

namespace {

using namespace Reflection;

const PropertyDescriptor* propCameraType = nullptr;
const PropertyDescriptor* propCoordinateFrame = nullptr;
const PropertyDescriptor* propFocus = nullptr;
const PropertyDescriptor* propCameraSubject = nullptr;

const float kMaxElevation = 1.4137167f;  // 81 degrees
const float kDegreesPerRadian = 57.295776f;
const float kTenDegrees = 0.17453294f;

// The unit vector of a horizontal direction: the vector itself when its
// squared length is exactly 1.
void unit2(float& x, float& z) {
    const float squared = x * x + z * z;
    if (squared == 1.0f)
        return;
    const float length = std::sqrt(squared);
    x /= length;
    z /= length;
}

// The temporary frame sits at the origin, so the direction itself serves as the point to look at
// and only the rotation is kept.
V3D::Matrix3 lookRotation(const V3D::Vector3& direction) {
    V3D::CoordinateFrame frame;
    frame.lookAt(direction, V3D::Vector3::unitY());
    return frame.rotation;
}

}  // namespace

// The property pointers are null until this has run, and the setters below pass them to
// raisePropertyChanged, so registration has to come before a camera is changed.
void Camera::registerClass() {
    classDescriptor();
    creator();
    propCameraType = &property<Camera>("CameraType", "Camera", &Camera::getCameraType, &Camera::setCameraType,
                                       PropertyFlags::Standard);
    propCoordinateFrame = &property<Camera>("CoordinateFrame", "Data", &Camera::getCoordinateFrame,
                                            &Camera::setCoordinateFrame, PropertyFlags::Streamed);
    propFocus = &property<Camera>("Focus", "Data", &Camera::getFocus, &Camera::setFocus, PropertyFlags::Streamed);
    propCameraSubject = &property<Camera>("CameraSubject", "Camera", &Camera::getCameraSubject,
                                          &Camera::setCameraSubject, PropertyFlags::Standard);
}

Camera::Camera() : focus(V3D::Matrix3::identity(), V3D::Vector3(0.0f, 0.0f, -5.0f)) {
    setName("Camera");
    // Radians: pi / 3, which is 60 degrees.
    renderCamera.setFieldOfView(1.0471976f);
    renderCamera.setNearPlaneZ(1.25f);
    renderCamera.setFarPlaneZ(5000.0f);
    V3D::CoordinateFrame start(V3D::Vector3(0.0f, 5.0f, 5.0f));
    start.lookAt(V3D::Vector3::zero(), V3D::Vector3::unitY());
    if (isSaneFrame(start))
        renderCamera.setCoordinateFrame(start);
}

Camera::~Camera() = default;

// A null parent also gives false, because the cast of null is null.
bool Camera::askSetParent(const Instance* parent) const { return dynamic_cast<const Workspace*>(parent) != nullptr; }

// Owner and subject.

ICameraOwner* Camera::getCameraOwner() const {
    // The search starts at the parent, so the camera itself is not considered, and the nearest
    // match wins.
    for (Instance* a = getParent(); a; a = a->getParent())
        if (auto* owner = dynamic_cast<ICameraOwner*>(a))
            return owner;
    return nullptr;
}

// Without an owner among the ancestors, as for a camera that has no parent, this does nothing.
void Camera::tellOwner() {
    if (ICameraOwner* owner = getCameraOwner())
        owner->onCameraChanged();
}

ICameraSubject* Camera::subject() const { return dynamic_cast<ICameraSubject*>(cameraSubject.get()); }

bool Camera::isFirstPerson() const {
    auto* character = dynamic_cast<ICharacterSubject*>(cameraSubject.get());
    return character && character->isFirstPerson();
}

// Overwrites the focus directly, without raising the property or telling the owner; step() does
// the telling once the frame has moved. Callers that need the old offset must measure it first. A
// subject that has a location is asked for that before its subject frame.
void Camera::takeSubjectLocation() {
    if (!cameraSubject)
        return;
    if (auto* location = dynamic_cast<ILocation*>(cameraSubject.get()))
        focus = location->getLocation();
    else if (ICameraSubject* s = subject())
        focus = s->getSubjectFrame();
}

// Reflected state.

void Camera::setCameraType(CameraType type) {
    if (type == cameraType)
        return;
    cameraType = type;
    raisePropertyChanged(propCameraType);
    tellOwner();
}

// Sets the goal as well as the drawn frame; if only the drawn frame changed, the next step would
// pull it back toward the old goal.
void Camera::setCoordinateFrame(const V3D::CoordinateFrame& frame) {
    goalFrame = frame;
    commitGoalFrame();
}

void Camera::commitGoalFrame() {
    if (goalFrame == renderCamera.getCoordinateFrame())
        return;
    // Remembered until the next stepGoal() of a Custom camera, which passes it to the subject and
    // clears it.
    externallyMoved = true;
    if (isSaneFrame(goalFrame))
        renderCamera.setCoordinateFrame(goalFrame);
    raisePropertyChanged(propCoordinateFrame);
    tellOwner();
}

void Camera::setFocus(const V3D::CoordinateFrame& frame) {
    if (frame == focus)
        return;
    focus = frame;
    raisePropertyChanged(propFocus);
    tellOwner();
}

void Camera::setCameraSubject(Instance* instance) {
    if (instance == cameraSubject.get() || !dynamic_cast<ICameraSubject*>(instance))
        return;
    // The camera shares ownership, so the subject stays alive for as long as it is held here.
    cameraSubject = shared_from(instance);
    raisePropertyChanged(propCameraSubject);
    tellOwner();
}

void Camera::setNotifyOnMoveOnly() {
    const bool was = notifyOnMoveOnly;
    notifyOnMoveOnly = true;
    // The owner hears only of the switch from off to on; repeated calls are silent.
    if (!was)
        tellOwner();
}

void Camera::setNotifyOnlyOnMovement(bool value) {
    if (value)
        setNotifyOnMoveOnly();
    else
        setNotifyAlways();
}

// Heading, elevation and distance of the goal.

float Camera::distance() const { return (focus.translation - goalFrame.translation).length(); }

// Heading 0 looks along -Z and grows toward -X: a look vector of (-1, 0, 0) gives atan2(1, 0), a
// quarter turn. The vertical cases are handled apart because rounding can push l.y past 1, where
// asin would return NaN.
void Camera::getHeadingElevationDistance(float& heading, float& elevation, float& dist) const {
    const V3D::Vector3 l = goalFrame.lookVector();
    heading = std::atan2(-l.x, -l.z);
    if (l.y >= 1.0f)
        elevation = 1.5707964f;
    else if (l.y <= -1.0f)
        elevation = -1.5707964f;
    else
        elevation = std::asin(l.y);
    dist = distance();
}

// The inverse of the getter, turning about a fixed focus: heading 0, elevation 0 and distance 10
// put the goal at the focus plus (0, 0, 10). The rotation must be set before the translation,
// which is measured back along the new look vector.
void Camera::setHeadingElevationDistance(float heading, float elevation, float dist) {
    const V3D::Vector3 direction = V3D::Vector3(-std::cos(elevation) * std::sin(heading), std::sin(elevation),
                                                -std::cos(elevation) * std::cos(heading))
                                       .direction();
    goalFrame.rotation = lookRotation(direction);
    focus.rotation = goalFrame.rotation;
    goalFrame.translation = focus.translation - goalFrame.lookVector() * dist;
    externallyMoved = true;
}

// Rules.

float Camera::zoomDistance(float d, float a) {
    // In and out are inverse steps within the limits: from 10, an amount of 1 gives 10 / 1.25 = 8,
    // and -1 from there gives 8 * 1.25 = 10. An amount of 0 returns d untouched, which callers
    // detect with an exact comparison.
    if (a > 0.0f)
        return std::max(0.5f, d / (1.0f + a / 4.0f));
    if (a < 0.0f)
        return std::min(1000.0f, d * (1.0f - a / 4.0f));
    return d;
}

float Camera::wrapAngle(float v) {
    const float pi = 3.1415927f;
    if (v >= -pi && v < pi)
        return v;
    // Counts the whole turns to remove: for v = 4, (4 + pi) / (2 pi) is about 1.14, floor gives 1,
    // and the result is about -2.28.
    return v - 6.283185f * std::floor((v + pi) * 0.15915495f);
}

bool Camera::isSaneFrame(const V3D::CoordinateFrame& frame) { return Math::isReasonableFrame(frame); }

// Motions.

bool Camera::zoom(float amount) {
    // A Custom camera leaves the rule to its subject, which may rewrite both frames; with no
    // subject nothing is zoomed.
    if (cameraType == Custom) {
        ICameraSubject* s = subject();
        return s ? s->zoom(amount, goalFrame, focus) : false;
    }
    // Types that trail a subject use the follow rule only while they have one; otherwise they zoom
    // like Fixed and Watch.
    if ((cameraType == Attach || cameraType == Track || cameraType == Follow) && subject())
        return zoomFollow(amount);
    return zoomPlain(amount);
}

bool Camera::zoomFollow(float amount) {
    V3D::Vector3 o = goalFrame.translation - focus.translation;
    const float r = o.length();
    // Trailing cameras stop at 400 rather than 1000, so zooming out at exactly 400 gives n == r
    // and reports no change.
    const float n = std::min(zoomDistance(r, amount), 400.0f);
    if (n == r)
        return false;
    // The old height is dropped and replaced by a rise that grows with the distance, so zooming in
    // also flattens the view: at n = 10 the slope is 0.3 to 1, at n = 100 it is 3 to 1.
    o.y = 0.0f;
    o.unitize(0.000001f);
    const V3D::Vector3 v = V3D::Vector3(o.x, 0.03f * n, o.z).direction();
    goalFrame.translation = focus.translation + v * n;
    return true;
}

bool Camera::zoomPlain(float amount) {
    const float d = distance();
    const float n = zoomDistance(d, amount);
    if (n == d)
        return false;
    // Equals focus + (goal - focus) * n / d, so the viewing direction is kept. With d = 10 and n =
    // 8 the factor is -0.2 and the goal moves 2 units toward the focus.
    goalFrame.translation = goalFrame.translation - (focus.translation - goalFrame.translation) * (n / d - 1.0f);
    tellOwner();
    return true;
}

// A positive direction asks about zooming in; zero counts as zooming out.
bool Camera::canZoom(int direction) const {
    const float d = distance();
    return direction > 0 ? d > 0.5f : d < 1000.0f;
}

bool Camera::tilt(float x) {
    if (x == 0.0f)
        return false;
    // Working on the angles changes the elevation alone; heading and distance are written back as
    // they were read.
    float h, e, d;
    getHeadingElevationDistance(h, e, d);
    const float tilted = std::min(kMaxElevation, std::max(-kMaxElevation, e + x));
    // The elevation read back from the goal frame carries float error, so
    // at the limit it is compared with a little slack: a tilt beyond 81
    // degrees then reports no change instead of nudging by a rounding step.
    if (std::fabs(tilted - e) < 1e-5f)
        return false;
    setHeadingElevationDistance(h, tilted, d);
    tellOwner();
    return true;
}

// Snaps to the ten-degree grid before stepping: at about 23 degrees k is 2, so n = 1 tilts to 30.
// From 80 the target of 90 is cut to 81 by tilt().
bool Camera::tiltStep(int n) {
    float h, e, d;
    getHeadingElevationDistance(h, e, d);
    // Ties go to the even step, as the default rounding mode does.
    const float k = std::nearbyint(e * kDegreesPerRadian * 0.1f);
    return tilt((k + static_cast<float>(n)) * kTenDegrees - e);
}

bool Camera::canTilt(int direction) const {
    float h, e, d;
    getHeadingElevationDistance(h, e, d);
    return direction < 0 ? e >= -1.5707964f : e <= 1.5707964f;
}

void Camera::pan(float x) {
    if (x == 0.0f)
        return;
    float h, e, d;
    getHeadingElevationDistance(h, e, d);
    // Wrapping keeps the heading from growing without bound over many turns.
    setHeadingElevationDistance(wrapAngle(h + x), e, d);
    tellOwner();
}

void Camera::panStep(int n) {
    const V3D::Vector3 b = goalFrame.rotation.getColumn(2);
    const float alpha = std::atan2(b.z, b.x);
    const float k = std::nearbyint(alpha * 1.2732395f + static_cast<float>(n));
    pan(alpha - k * 0.7853982f);
}

// The factors are 0.3 and 0.4 degrees per unit of movement: a delta of (100, 100) tilts by -30
// degrees, as far as the limit allows, and pans by -40.
void Camera::dragRotate(const V3D::Vector2& delta) {
    tilt(delta.y * -0.0052359882f);
    pan(delta.x * -0.0069813174f);
}

// False only when the camera already sits on a limit and is asked to go past it; other requests
// are clamped to [0.5, 1000] and applied.
bool Camera::setDistance(float x) {
    const float d = distance();
    if (x < 0.5f && d == 0.5f)
        return false;
    if (x > 1000.0f && d == 1000.0f)
        return false;
    x = std::min(1000.0f, std::max(0.5f, x));
    goalFrame.translation = focus.translation - (focus.translation - goalFrame.translation) * (x / d);
    tellOwner();
    return true;
}

// Only turns the goal; its position stays, and the drawn frame follows in later steps.
void Camera::setFocusPoint(const V3D::Vector3& point) {
    focus.translation = point;
    goalFrame.lookAt(point, V3D::Vector3::unitY());
}

void Camera::keyboardMove(const bool keys[9], int heldSteps) {
    bool any = false;
    for (int i = 0; i < IUserInput::NAV_KEY_COUNT; ++i)
        any = any || keys[i];
    // With no key down the camera type and focus must stay as they are, so this returns before the
    // switch to Fixed.
    if (!any)
        return;
    // Speeds up while keys are held: 2 units per call up to step 60, 4 up to step 120, then 8.
    const float speed = heldSteps <= 60 ? 2.0f : (heldSteps <= 120 ? 4.0f : 8.0f);
    // Starts from the drawn frame, not the goal, so flight continues from what is on screen.
    const V3D::CoordinateFrame frame = renderCamera.getCoordinateFrame();
    const V3D::Vector3 l = frame.lookVector();
    const V3D::Vector3 r = frame.rotation.getColumn(0);
    V3D::Vector3 move = V3D::Vector3::zero();
    // An arrow key and its letter count once when held together, and opposite keys cancel out.
    if (keys[IUserInput::NAV_UP] || keys[IUserInput::NAV_W])
        move = move + l * speed;
    if (keys[IUserInput::NAV_DOWN] || keys[IUserInput::NAV_S])
        move = move - l * speed;
    if (keys[IUserInput::NAV_RIGHT] || keys[IUserInput::NAV_D])
        move = move + r * speed;
    if (keys[IUserInput::NAV_LEFT] || keys[IUserInput::NAV_A])
        move = move - r * speed;
    // Any type that trails a subject would move the goal again in the next step.
    if (cameraType != Fixed)
        setCameraType(Fixed);
    goalFrame = V3D::CoordinateFrame(frame.rotation, frame.translation + move);
    commitGoalFrame();
    // The focus goes 20 units straight ahead of the new position, so the lookAt that ends
    // stepGoal() keeps the current view direction.
    setFocus(V3D::CoordinateFrame(V3D::Matrix3::identity(), goalFrame.translation + l * 20.0f));
}

// Per frame.

void Camera::stepGoal() {
    switch (cameraType) {
    case Watch: takeSubjectLocation(); break;
    case Attach: {
        // The offset has to be taken before the focus is overwritten. An offset of (3, 2, 4) gives
        // r = 5 and height 2; for a subject looking along -Z the camera lands at the focus plus
        // (0, 2, 5), directly behind it.
        const V3D::Vector3 o = goalFrame.translation - focus.translation;
        const float r = std::sqrt(o.x * o.x + o.z * o.z);
        takeSubjectLocation();
        const V3D::Vector3 look = focus.lookVector();
        float ux = look.x, uz = look.z;
        unit2(ux, uz);
        goalFrame.translation =
            V3D::Vector3(focus.translation.x - ux * r, focus.translation.y + o.y, focus.translation.z - uz * r);
        break;
    }
    case Track: {
        // Only the subject's movement is carried over, so the camera does not swing when the
        // subject turns.
        const V3D::Vector3 before = focus.translation;
        takeSubjectLocation();
        goalFrame.translation = goalFrame.translation + (focus.translation - before);
        break;
    }
    case Follow: {
        // Distance and height come from the old focus, direction from the new one, so the camera
        // is towed: a goal at z = 10 with the focus going from z = 0 to -5 ends at z = 5.
        const V3D::Vector3 o = focus.translation - goalFrame.translation;
        const float r = std::sqrt(o.x * o.x + o.z * o.z);
        takeSubjectLocation();
        float ux = focus.translation.x - goalFrame.translation.x;
        float uz = focus.translation.z - goalFrame.translation.z;
        unit2(ux, uz);
        goalFrame.translation =
            V3D::Vector3(focus.translation.x - ux * r, focus.translation.y - o.y, focus.translation.z - uz * r);
        break;
    }
    case Custom:
        if (ICameraSubject* s = subject())
            s->stepGoal(goalFrame, focus, externallyMoved);
        // Cleared after one hand-over, so the subject sees each outside move in a single step.
        externallyMoved = false;
        break;
    default: break;
    }
    // Runs for all types and sets the final rotation, so a Custom subject effectively decides the
    // position alone.
    goalFrame.lookAt(focus.translation, V3D::Vector3::unitY());
}

void Camera::step() {
    stepGoal();
    // The copy fixes the target of the glide, whatever the subject's callbacks do to the camera.
    const V3D::CoordinateFrame goal = goalFrame;
    if (auto* character = dynamic_cast<ICharacterSubject*>(cameraSubject.get()))
        character->onCameraStep(goalFrame, focus);
    const V3D::CoordinateFrame current = renderCamera.getCoordinateFrame();
    // A gap of 10 units shrinks to 1 after one step and to 0.1 after two.
    const V3D::CoordinateFrame next = current.lerp(goal, 0.9f);
    if (isSaneFrame(next))
        renderCamera.setCoordinateFrame(next);
    // In this mode a camera that has practically come to rest no longer wakes its owner.
    if (notifyOnMoveOnly && Math::fuzzyEq(next, current, 0.01f, 0.01f))
        return;
    tellOwner();
}

// Zooming to extents.

void Camera::zoomExtents(const CameraExtentsRequest& request) {
    // The search tries out distances on the real render camera, so the drawn frame is saved here
    // and put back below; the result stays in the goal and is reached by gliding.
    const V3D::CoordinateFrame saved = renderCamera.getCoordinateFrame();
    const V3D::Vector3 grow(0.1f, 0.1f, 0.1f);
    const V3D::Vector3 low = request.low - grow;
    const V3D::Vector3 high = request.high + grow;
    // Goal and focus shift together, which centres the box without changing the view direction.
    // Other types keep their own focus.
    if (cameraType == Fixed) {
        const V3D::Vector3 centre = (low + high) * 0.5f;
        const V3D::Vector3 shift = centre - focus.translation;
        focus.translation = centre;
        goalFrame.translation = goalFrame.translation + shift;
    }
    const float probe = distance();
    // Mode 0 may move closer than the current distance; other modes only search outward from it.
    const float lo = request.mode == 0 ? 0.5f : probe;
    // A NaN bound would never satisfy the loop's end condition.
    if (std::isfinite(lo) && std::isfinite(probe))
        zoomExtentsSearch(lo, probe, 1000.0f, low, high, request.viewport);
    goalFrame = renderCamera.getCoordinateFrame();
    if (isSaneFrame(saved))
        renderCamera.setCoordinateFrame(saved);
    tellOwner();
}

// lo is the near bound, moved up to distances where the box did not fit; limit is the far bound,
// moved down to ones where it did. From lo = 0.5 and probe = 20, a fit continues at 10.25 and a
// miss at 510.
void Camera::zoomExtentsSearch(float lo, float probe, float limit, const V3D::Vector3& low, const V3D::Vector3& high,
                               const V3D::Rect2D& viewport) {
    // Bisection: each round halves the interval, so the loop ends.
    while (!(limit - lo < 0.1f)) {
        // The order matters: set the distance, let the camera type adjust and aim the goal, then
        // commit it, because the frustum is read from the render camera.
        setDistance(probe);
        stepGoal();
        commitGoalFrame();
        V3D::GCamera::Frustum frustum;
        renderCamera.getFrustum(viewport, frustum);
        if (Math::boxInFrustum(Extents(low, high), frustum)) {
            limit = probe;
            probe = (lo + probe) * 0.5f;
        } else {
            lo = probe;
            probe = (probe + limit) * 0.5f;
        }
    }
}

void Camera::zoomExtents(const V3D::AABox& box, const V3D::Rect2D& viewport) {
    CameraExtentsRequest request;
    request.low = box.low();
    request.high = box.high();
    request.viewport = viewport;
    zoomExtents(request);
}

bool Camera::zoomToExtents(const V3D::Rect2D& viewport) {
    ICameraOwner* owner = getCameraOwner();
    if (!owner)
        return false;
    CameraExtentsRequest request;
    request.viewport = viewport;
    owner->getCameraExtents(request);
    zoomExtents(request);
    return true;
}

void Camera::viewModel(const V3D::CoordinateFrame& frame, const V3D::Rect2D& viewport) {
    const V3D::Vector3 l = frame.lookVector();
    // A nearly vertical look vector has too little horizontal part to give a heading, so -Z stands
    // in.
    const V3D::Vector3 dir =
        std::fabs(l.y) > 0.95f ? V3D::Vector3(0.0f, 0.0f, -1.0f) : V3D::Vector3(l.x, 0.0f, l.z).direction();
    // Rolls by 45 degrees and pitches by 35, which moves the viewpoint off the axis: with
    // right-handed rotations and dir = -Z, the offset is about (-4.1, 4.1, -8.2), in front of the
    // model, raised and to one side.
    const V3D::Matrix3 r = lookRotation(dir) * V3D::Matrix3::fromAxisAngle(V3D::Vector3(0.0f, 0.0f, 1.0f), 0.7853982f) *
                           V3D::Matrix3::fromAxisAngle(V3D::Vector3::unitX(), 0.6108652f);
    const V3D::Vector3 w = -r.getColumn(2);
    const V3D::Vector3 position = frame.translation + w * 10.0f;
    // Fixed lets zoomExtents() centre on the box and keeps a subject from pulling the view away.
    if (cameraType != Fixed)
        setCameraType(Fixed);
    setFocus(V3D::CoordinateFrame(V3D::Matrix3::identity(), frame.translation));
    goalFrame = V3D::CoordinateFrame(position);
    goalFrame.lookAt(frame.translation, V3D::Vector3::unitY());
    commitGoalFrame();
    if (ICameraOwner* owner = getCameraOwner()) {
        CameraExtentsRequest request;
        request.viewport = viewport;
        owner->getCameraExtents(request);
        zoomExtents(request);
    }
    // zoomExtents() put the old drawn frame back, so this shows the result at once instead of
    // gliding. Without an owner the frames are already equal and nothing happens.
    commitGoalFrame();
}

}  // namespace VNT
