// A camera subject that is a character. While a camera of type Custom
// follows it, the character drives the camera: the focus sits on the head,
// the camera stays behind the character, is pulled in front of walls that
// hide the head and goes back out when they are gone, fades the character
// when it comes close, and in first person turns the character with it.
#pragma once

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"
#include "world/interfaces/ICameraSubject.h"

namespace VNT {

class ContactManager;

class ICharacterSubject : public ICameraSubject {
public:
    // Within this distance of the focus the camera is in first person.
    static constexpr float kFirstPersonDistance = 2.75f;

    // The camera's calls.
    bool zoom(float amount, V3D::CoordinateFrame& goalFrame, V3D::CoordinateFrame& focus) override;
    void stepGoal(V3D::CoordinateFrame& goalFrame, V3D::CoordinateFrame& focus, bool externallyMoved) override;
    // Once per camera step, after the goal was computed.
    void onCameraStep(const V3D::CoordinateFrame& goalFrame, const V3D::CoordinateFrame& focus);

    // Whether something hides the focus from the goal: three parallel rays
    // from beside the focus; two hits or more pull the camera to one stud
    // in front of the nearest hit (distance, kept within [0.5, 1000]).
    bool occlusionTest(const V3D::CoordinateFrame& focus, const V3D::CoordinateFrame& goalFrame, float& distance);
    // Identity rotation, at the distance from the focus toward the goal.
    static V3D::CoordinateFrame pointAtDistance(const V3D::CoordinateFrame& focus,
                                                const V3D::CoordinateFrame& goalFrame, float distance);
    // The frame, turned to look at the target's position with +Y up; the
    // position stays the frame's.
    static void frameLookingAt(V3D::CoordinateFrame& result, const V3D::CoordinateFrame& frame,
                               const V3D::CoordinateFrame& target);

    bool isFirstPerson() const { return firstPerson; }
    bool isOccluded() const { return occluded; }
    float getSavedDistance() const { return savedDistance; }

    // What the character provides.
    virtual ContactManager* getContactManager() = 0;
    // 0 hides the character (tools excepted), 0.5 half, 1 shows it.
    virtual void setFadeDistance(float distance) = 0;
    virtual V3D::Vector3 getWalkDirection() = 0;
    virtual float getTurnRate() = 0;
    // In first person the character turns toward the camera's heading.
    virtual void setFacing(float yaw, bool reset) = 0;
    // The view captures the mouse for looking around in first person.
    virtual void onFirstPersonChanged(bool firstPerson) {}

private:
    // Filters with gain 1: each answers its last input.
    V3D::Vector3 focusFilter;
    V3D::Vector3 motionFilter;
    bool firstPerson = false;
    bool occluded = false;
    float savedDistance = 0.0f;
};

}  // namespace VNT
