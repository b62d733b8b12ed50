// The camera of a workspace: the render camera that is drawn, a goal frame
// that each step recomputes from the camera's type and subject, and a focus
// that the camera looks at. Every step moves the drawn frame 90 percent of
// the way to the goal. Studio commands, the view's mouse, keyboard flight,
// character loading and scripts drive it; it tells its owner (the nearest
// ancestor that is an ICameraOwner) about every change that matters to
// drawing.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/GCamera.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"
#include "world/interfaces/ICamera.h"
#include "world/interfaces/ICameraOwner.h"

#include <memory>

namespace VNT {

class ICameraSubject;

extern const char sCamera[];

class Camera : public DescribedCreatable<Camera, Instance, sCamera>, public ICamera {
public:
    // Values as stored and written to files.
    enum CameraType { Fixed = 0, Attach = 1, Watch = 2, Track = 3, Follow = 4, Custom = 5 };

    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Camera();
    ~Camera() override;

    // Reflected state.
    CameraType getCameraType() const { return cameraType; }
    void setCameraType(CameraType type);
    V3D::CoordinateFrame getCoordinateFrame() const { return renderCamera.getCoordinateFrame(); }
    void setCoordinateFrame(const V3D::CoordinateFrame& frame);
    const V3D::CoordinateFrame& getFocus() const { return focus; }
    void setFocus(const V3D::CoordinateFrame& frame);
    Instance* getCameraSubject() const { return cameraSubject.get(); }
    // Ignores the current subject and anything that is no camera subject
    // (null included).
    void setCameraSubject(Instance* instance);

    const V3D::GCamera& getRenderCamera() const { return renderCamera; }
    const V3D::CoordinateFrame& getGoalFrame() const { return goalFrame; }
    bool isFirstPerson() const;
    bool getNotifyOnMoveOnly() const { return notifyOnMoveOnly; }
    void setNotifyAlways() { notifyOnMoveOnly = false; }
    void setNotifyOnMoveOnly();
    ICameraOwner* getCameraOwner() const;

    // The goal frame becomes what is drawn (when it is a sane frame).
    void commitGoalFrame();

    // Per frame: the goal from the type and the subject, then the glide of
    // the drawn frame toward it.
    void stepGoal();
    void step() override;

    // Motions.
    bool zoom(float amount);
    bool canZoom(int direction) const;
    bool tilt(float radians);
    bool tiltStep(int steps);
    bool canTilt(int direction) const;
    void pan(float radians);
    void panStep(int steps);
    void dragRotate(const V3D::Vector2& delta);
    bool setDistance(float distance);
    void setFocusPoint(const V3D::Vector3& point);
    void keyboardMove(const bool keys[9], int heldSteps);
    void zoomExtents(const CameraExtentsRequest& request);
    bool zoomToExtents(const V3D::Rect2D& viewport);
    void viewModel(const V3D::CoordinateFrame& frame, const V3D::Rect2D& viewport);

    // The zoom distance rule: a positive amount zooms in (never nearer than
    // 0.5), a negative one out (never farther than 1000).
    static float zoomDistance(float distance, float amount);
    // v when -pi <= v < pi, otherwise v moved by whole turns into that range.
    static float wrapAngle(float v);
    // Every rotation entry strictly inside (-1.2, 1.2) and every translation
    // component strictly inside (-1e6, 1e6): only such frames are drawn.
    static bool isSaneFrame(const V3D::CoordinateFrame& frame);

    // What the workspace asks of its camera.
    V3D::CoordinateFrame getCameraFrame() override { return getCoordinateFrame(); }
    void lookAtFocus(const V3D::Vector3& point) override { setFocusPoint(point); }
    void zoomExtents(const V3D::AABox& box, const V3D::Rect2D& viewport) override;
    void setNotifyOnlyOnMovement(bool value) override;
    void navigate(const bool keys[9], int heldFrames) override { keyboardMove(keys, heldFrames); }
    void turnByMouse(float dx, float dy) override { dragRotate(V3D::Vector2(dx, dy)); }
    void modelView(const V3D::CoordinateFrame& location, const V3D::Rect2D& viewport) override {
        viewModel(location, viewport);
    }

    bool askSetParent(const Instance* parent) const override;

private:
    void tellOwner();
    float distance() const;
    void getHeadingElevationDistance(float& heading, float& elevation, float& dist) const;
    void setHeadingElevationDistance(float heading, float elevation, float dist);
    void takeSubjectLocation();
    ICameraSubject* subject() const;
    bool zoomFollow(float amount);
    bool zoomPlain(float amount);
    void zoomExtentsSearch(float lo, float probe, float limit, const V3D::Vector3& low, const V3D::Vector3& high,
                           const V3D::Rect2D& viewport);

    V3D::GCamera renderCamera;
    V3D::CoordinateFrame goalFrame;
    V3D::CoordinateFrame focus;
    CameraType cameraType = Fixed;
    bool notifyOnMoveOnly = true;
    std::shared_ptr<Instance> cameraSubject;
    bool externallyMoved = false;
};

}  // namespace VNT

#include "core/reflection/EnumDescriptor.h"

namespace VNT {
namespace Reflection {

template <>
EnumDesc<Camera::CameraType>::EnumDesc();

}  // namespace Reflection
}  // namespace VNT
