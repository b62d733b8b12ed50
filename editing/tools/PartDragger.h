// Where a single dragged part goes for each pointer position: it finds a
// surface under the pointer (the target), turns the part so that its axes
// run along the target's, lays one face of it flat on the target face at the
// point under the pointer, snaps it to whole studs relative to the target
// face and checks the result. A rejected result makes it try further
// targets; when none fits, the part stays where it was.
#pragma once

#include "V3D/CoordinateFrame.h"
#include "V3D/NormalId.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"

#include <memory>
#include <vector>

namespace VNT {

class PartInstance;
class Primitive;
class Workspace;

class PartDragger {
public:
    struct SurfaceHit {
        Primitive* primitive = nullptr;
        NormalId face = FaceNone;
        // The world point on the face plane under the pointer.
        V3D::Vector3 point = V3D::Vector3::inf();
        // The whole-stud offset, in the target's axes, of the part's contact
        // face from the target face at the last placement against it.
        V3D::Vector3 studOffset = V3D::Vector3::inf();
    };

    // Parts closer to the camera than this are refused.
    static constexpr float kCameraDistance = 6.0f;

    // Takes the part, its grab point (given in world space), stops it, and
    // stands a standard brick (inlet bottom, smooth sides) upright.
    void startDragging(Workspace* workspace, const std::shared_ptr<PartInstance>& part, const V3D::Vector3& grabPoint);
    // One placement step for the pointer's ray (unit direction); true when
    // the part landed on new studs.
    bool drag(const V3D::Ray& ray);

    const SurfaceHit& getTarget() const { return target; }

private:
    PartInstance* livePart() const;
    // The first of the search stages that yields a target not yet visited.
    SurfaceHit findTarget(const std::vector<Primitive*>& visited) const;
    // The part under the pointer, not the dragged or a visited one; null when
    // none or when touching is required and it does not touch the part.
    Primitive* pickUnderPointer(const std::vector<Primitive*>& visited, V3D::Vector3& hitPoint) const;
    // Lays the part on the target face; answers the moved flag.
    bool place(PartInstance* part);
    // Puts the contact point on the target point and snaps the contact
    // face to whole studs from the target face; keeps the stud offset.
    void layOnTarget(PartInstance* part, V3D::CoordinateFrame frame);
    // Whether the placement stands; tries the target's other faces first
    // when the contact face does not lie on the target face.
    bool check(PartInstance* part, bool& moved);
    bool contactFaceOnTarget(PartInstance* part) const;

    std::weak_ptr<PartInstance> part;
    std::weak_ptr<PartInstance> lastTargetPart;
    Workspace* workspace = nullptr;
    Primitive* dragged = nullptr;
    V3D::Vector3 grabPoint;
    SurfaceHit target;
    V3D::Ray ray;
    NormalId contactFace = FaceNone;
    V3D::Vector3 contactPoint;
};

// The face of an object-space box from -half to +half through which a ray
// (world space, moved into the box's space by frame) enters, skipping the
// excluded faces, and the world point where it meets that face's plane;
// FaceNone when no face qualifies.
NormalId entryFace(const V3D::CoordinateFrame& frame, const V3D::Vector3& half, const V3D::Ray& ray,
                   const std::vector<NormalId>& excluded, V3D::Vector3& point);

}  // namespace VNT
