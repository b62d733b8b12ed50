// Moves a set of parts as one rigid group while a tool or verb works on it:
// cuts the group's joints to the rest of the world for the time of the move,
// flags its parts as being dragged, moves them on the building lattice and
// finds positions where the group overlaps nothing. The plane y = 0 is a
// floor for every search. Parts deleted during a move are skipped.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"

#include <memory>
#include <vector>

namespace VNT {

class ContactManager;
class Instance;
class PartInstance;
class Primitive;
class Workspace;

class PartGroupMover {
public:
    // The group is every part found depth first below each instance (the
    // instances themselves included), in list order.
    PartGroupMover(const std::shared_ptr<Instance>& primary, const std::vector<Instance*>& instances,
                   Workspace* workspace);
    PartGroupMover(const std::shared_ptr<Instance>& primary, const std::vector<std::weak_ptr<PartInstance>>& parts,
                   Workspace* workspace);
    // A mover destroyed in the middle of a move rejoins its parts and clears
    // their dragging flag.
    ~PartGroupMover();
    PartGroupMover(const PartGroupMover&) = delete;
    PartGroupMover& operator=(const PartGroupMover&) = delete;

    void startDragging();
    // Cuts the joints again and sets the dragging flag; before each step.
    void continueDragging();
    void finishDragging();

    bool isIdle() const { return idle; }
    bool hasLiveParts() const;
    // The primary part when it still exists and lies in a world, else null.
    PartInstance* livePrimary() const;
    // Below the floor or overlapping a part outside the group by more than
    // 0.01.
    bool isColliding() const;

    // Moves by the offset from one brick height lower, then rises out of
    // what it hits or falls onto what lies below; answers the offset applied.
    V3D::Vector3 moveAndSettle(const V3D::Vector3& offset);
    // Moves by the offset, then rises by whole brick heights while it
    // collides; answers the offset applied.
    V3D::Vector3 moveAndLift(const V3D::Vector3& offset);
    // Goes as far towards the offset as it can without colliding, on the
    // drag grid; answers the offset reached.
    V3D::Vector3 moveCollisionFree(const V3D::Vector3& offset);
    // Turns every part by the rotation about the snapped centre of the
    // group's extents.
    void rotateGroup(const V3D::Matrix3& rotation);
    // Moves the group so that the primary part's stud reference lies on the
    // drag grid, then snaps the frames of the parts that lie on it.
    void alignToGrid();
    // The snapped point where the unit ray meets the nearest surface outside
    // the group, else the ground plane, else the origin.
    V3D::Vector3 mousePointOnSurface(const V3D::Ray& ray) const;

private:
    std::vector<PartInstance*> liveParts() const;
    std::vector<Primitive*> livePrimitives() const;
    void translate(const V3D::Vector3& delta);
    void step(const V3D::Vector3& delta, V3D::Vector3& total);
    // The vertical searches; false when the total became infinite.
    void riseBy(float amount, V3D::Vector3& total);
    void fallBy(float amount, V3D::Vector3& total);
    void cutJoints();
    void setDragging(bool value);
    void rejoin();

    std::weak_ptr<Instance> primary;
    std::vector<std::weak_ptr<PartInstance>> parts;
    bool idle = true;
    Workspace* workspace;
    ContactManager* contactManager;
};

}  // namespace VNT
