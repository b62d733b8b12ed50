/*
 * Steers a Custom camera around a character. Each stepGoal() moves the focus to the subject frame,
 * trails the goal behind it and then casts rays to see whether the view is blocked. While it is,
 * the goal is pulled in and savedDistance remembers where to return, and zoom() edits that memory
 * instead of the goal. onCameraStep() runs after the goal is computed and derives first person and
 * the character's facing from it.
 */
#include "world/camera/ICharacterSubject.h"

#include "physics/collision/ContactManager.h"
#include "V3D/Ray.h"
#include "world/camera/Camera.h"
#include "world/camera/FilterCharacterOcclusion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VNT {

namespace {

// A horizontal direction made a unit vector; false (and unchanged) when it
// has no length, so that no NaN reaches a frame.
bool unitHorizontal(float& x, float& z) {
    const float squared = x * x + z * z;
    if (squared == 1.0f)
        return true;
    if (!(squared > 0.0f))
        return false;
    const float length = std::sqrt(squared);
    x /= length;
    z /= length;
    return true;
}

}  // namespace

V3D::CoordinateFrame ICharacterSubject::pointAtDistance(const V3D::CoordinateFrame& focus,
                                                        const V3D::CoordinateFrame& goalFrame, float distance) {
    const V3D::Vector3 toward = goalFrame.translation - focus.translation;
    const float length = toward.length();
    // Without a direction to follow, the point is the focus itself; the negated test also catches
    // NaN.
    if (!(length > 0.0f))
        return V3D::CoordinateFrame(focus.translation);
    return V3D::CoordinateFrame(focus.translation + toward * (distance / length));
}

void ICharacterSubject::frameLookingAt(V3D::CoordinateFrame& result, const V3D::CoordinateFrame& frame,
                                       const V3D::CoordinateFrame& target) {
    result.rotation = frame.rotation;
    result.translation = frame.translation;
    result.lookAtUpY(target.translation);
}

bool ICharacterSubject::occlusionTest(const V3D::CoordinateFrame& focus, const V3D::CoordinateFrame& goalFrame,
                                      float& distance) {
    ContactManager* contacts = getContactManager();
    // distance is left as the caller set it here, so callers must fill it in beforehand.
    if (!contacts)
        return false;
    std::vector<Primitive*> ignored;
    getCameraIgnorePrimitives(ignored);
    const std::vector<const Primitive*> ignore(ignored.begin(), ignored.end());

    V3D::CoordinateFrame aim;
    frameLookingAt(aim, V3D::CoordinateFrame(focus.translation), goalFrame);
    const V3D::Vector3 side = -aim.rotation.getColumn(0);
    const float full = (goalFrame.translation - focus.translation).length();
    distance = full;

    const FilterCharacterOcclusion filter;
    int hits = 0;
    // The rays start at the focus and 2 units to either side of it, and all aim at the goal.
    for (float k : {-2.0f, 0.0f, 2.0f}) {
        const V3D::Vector3 origin = focus.translation + side * k;
        const V3D::Ray ray = V3D::Ray::fromOriginAndDirection(origin, goalFrame.translation - origin);
        V3D::Vector3 hit;
        bool inside = false;
        if (contacts->getHitIgnoring(ray, ignore, &filter, hit, inside)) {
            distance = std::min(distance, (hit - origin).length());
            ++hits;
        }
    }
    // A single hit, such as a thin post, does not count as hidden, so the distance it may have
    // shortened is restored.
    if (hits < 2) {
        distance = full;
        return false;
    }
    // With the nearest hit at 6 the camera goes to 5, clear of the surface.
    distance = std::min(1000.0f, std::max(0.5f, distance - 1.0f));
    return true;
}

void ICharacterSubject::stepGoal(V3D::CoordinateFrame& goalFrame, V3D::CoordinateFrame& focus, bool) {
    const V3D::Vector3 d = focus.translation - goalFrame.translation;
    if (d.length() < kFirstPersonDistance) {
        // First person: the camera stays at the head.
        const V3D::Vector3 before = focus.translation;
        focus = getSubjectFrame();
        goalFrame.translation = goalFrame.translation + (focus.translation - before);
    } else {
        // Distance and height must be measured before the focus moves, since the new position is
        // rebuilt from them.
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        const float dy = d.y;
        focus = getSubjectFrame();
        const V3D::Vector3 f = focus.translation;
        // The walk of one step (1/30 s at 16 studs/s) is left out, so the
        // camera does not chase the character's own walking.
        const V3D::Vector3 w = getWalkDirection() * (16.0f / 30.0f);
        const V3D::Vector3 q = focusFilter;
        motionFilter = V3D::Vector3(f.x - q.x - w.x, 0.0f, f.z - q.z - w.z);
        // Kept for the next step, which takes the character's movement as the difference from it.
        focusFilter = f;
        goalFrame.translation = goalFrame.translation + motionFilter;
        // Keep the horizontal distance and the height difference, swinging
        // round behind the character.
        float ux = f.x - goalFrame.translation.x;
        float uz = f.z - goalFrame.translation.z;
        if (!unitHorizontal(ux, uz))
            ux = uz = 0.0f;
        goalFrame.translation = V3D::Vector3(f.x - ux * horizontal, f.y - dy, f.z - uz * horizontal);
    }

    // While pulled in, the test is made at the saved distance. Testing the pulled-in position
    // would find a clear view and send the camera back and forth between the two places.
    const V3D::CoordinateFrame candidate = occluded ? pointAtDistance(focus, goalFrame, savedDistance) : goalFrame;
    float distance = (candidate.translation - focus.translation).length();
    const bool hidden = occlusionTest(focus, candidate, distance);
    if (hidden) {
        // Saved only when the view first becomes blocked; later steps would store the shortened
        // distance.
        if (!occluded)
            savedDistance = d.length();
        // This frame has no rotation of its own; the lookAt at the end of Camera::stepGoal()
        // supplies it.
        goalFrame = pointAtDistance(focus, goalFrame, distance);
    } else if (occluded) {
        goalFrame = candidate;
    }
    occluded = hidden;
    setFadeDistance(distance);
}

bool ICharacterSubject::zoom(float amount, V3D::CoordinateFrame& goalFrame, V3D::CoordinateFrame& focus) {
    // The zoom starts from the distance the user chose, not from the one forced by a wall.
    const V3D::CoordinateFrame candidate = occluded ? pointAtDistance(focus, goalFrame, savedDistance) : goalFrame;
    const float r = (candidate.translation - focus.translation).length();
    const float n = std::min(Camera::zoomDistance(r, amount), 400.0f);
    if (n == r)
        return false;
    V3D::Vector3 o = candidate.translation - focus.translation;
    // The same low trailing angle as in Camera::zoomFollow(): flat direction plus a rise of 0.03 *
    // n.
    o.y = 0.0f;
    o.unitize(0.000001f);
    const V3D::Vector3 v = V3D::Vector3(o.x, 0.03f * n, o.z).direction();
    const V3D::Vector3 p = focus.translation + v * n;
    if (occluded)
        savedDistance = (p - focus.translation).length();  // applies once the view clears
    else
        goalFrame = V3D::CoordinateFrame(candidate.rotation, p);
    return true;
}

void ICharacterSubject::onCameraStep(const V3D::CoordinateFrame& goalFrame, const V3D::CoordinateFrame& focus) {
    firstPerson = (goalFrame.translation - focus.translation).length() < kFirstPersonDistance;
    onFirstPersonChanged(firstPerson);
    if (!firstPerson) {
        setFacing(0.0f, true);
        return;
    }
    float x = focus.translation.x - goalFrame.translation.x;
    float z = focus.translation.z - goalFrame.translation.z;
    // A camera straight above or below the head gives no heading to turn to.
    if (!unitHorizontal(x, z))
        return;
    // acos covers only half a turn from +Z, so the sign of x picks the side: (1, 0) gives 1.571
    // and (-1, 0) gives 4.712. The clamp keeps rounding from turning acos into NaN.
    const float a = std::acos(std::min(1.0f, std::max(-1.0f, z)));
    setFacing(x < 0.0f ? 6.2831855f - a : a, false);
}

}  // namespace VNT
