// Moves groups of parts through a world as the studio places them: snapped
// to the grid by the first part, moved by an offset, then lifted clear of
// other parts (the lift rule) or dropped onto what lies below (the drop
// rule). The world root remembers the group while it moves and takes the
// top centre of the moved parts as its next insertion point.
#pragma once

#include "V3D/Vector3.h"

#include <memory>
#include <vector>

namespace VNT {

class ContactManager;
class PartInstance;
class Primitive;
class RootInstance;

// The lift rule on primitives: moves them by move when it is not zero, then
// raises them in steps of 1.2 while any of them overlaps another primitive
// by more than 0.01 or reaches below y = -0.01. Answers the whole
// displacement. Without a contact manager only the ground counts.
V3D::Vector3 liftClear(const std::vector<Primitive*>& primitives, const V3D::Vector3& move,
                       ContactManager* contactManager);

// Whether any of the primitives overlaps a primitive outside the group by
// more than 0.01 on every axis.
bool groupOverlaps(const std::vector<Primitive*>& primitives, ContactManager* contactManager);

class GroupMover {
public:
    enum Rule { LIFT, DROP };

    // Starts the move: the group's parts that wait to enter the world enter
    // it, and the root's moving list holds the group.
    GroupMover(const std::vector<std::shared_ptr<PartInstance>>& parts, RootInstance* root);
    // Finishes the move if that has not happened yet.
    ~GroupMover();
    GroupMover(const GroupMover&) = delete;
    GroupMover& operator=(const GroupMover&) = delete;

    // Turns and shifts the group so that its first part is aligned to the
    // grid.
    void alignToGrid();
    void moveBy(const V3D::Vector3& offset, Rule rule);
    // Empties the root's moving list and, for a group of parts, sets the
    // root's insertion point to the top centre of the moved parts.
    void finish();

private:
    void shift(const V3D::Vector3& delta);
    bool overlaps() const;
    bool belowGround() const;

    std::vector<std::shared_ptr<PartInstance>> parts;
    std::vector<Primitive*> primitives;
    RootInstance* root;
    ContactManager* contactManager;
    bool finished = false;
};

}  // namespace VNT
