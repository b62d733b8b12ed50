// A group of primitives held together by rigid joints (weld, snap) that the
// kernel moves as one body tree: the root member's body, with every other
// member's body below its parent member's body at a fixed frame. A clump
// attached to another through a motor is a child clump of it; the top clump
// of a hierarchy stands for a whole motorised mechanism (an assembly).
#pragma once

#include "physics/stages/IPipelined.h"
#include "V3D/Array.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class Body;
class Edge;
class Joint;
class Primitive;
class SimJob;
struct SleepRecord;

class Clump : public IPipelined {
public:
    // Traversal modes: the members of this clump, or the whole mechanism
    // (members and motor-linked child clumps).
    enum Traversal { MEMBERS = 0, MECHANISM = 1 };

    explicit Clump(Primitive* root);
    ~Clump() override;
    Clump(const Clump&) = delete;
    Clump& operator=(const Clump&) = delete;

    Primitive* getRootPrimitive() const { return root; }
    Clump* getParent() const { return parent; }
    Clump* getTop() const { return top; }
    const std::vector<Clump*>& getChildren() const { return children; }
    // The root primitive's effective anchored state.
    bool isAnchored() const;
    Body* getBody() const;

    // b joins a's clump through a rigid joint: b's body hangs below a's at the
    // frame the joint implies.
    void joinPrimitive(Primitive* a, Joint* joint, Primitive* b);
    // Only refreshes b's frame in a's body from the joint.
    void setJointFrame(Primitive* a, Joint* joint, Primitive* b);
    // b's clump becomes a motor-linked child of a's clump; b's body hangs below
    // a's through the joint's link.
    void attachClump(Primitive* a, Joint* joint, Primitive* b);
    // Takes p and every member below it out of the clump.
    void removePrimitive(Primitive* p);
    void detachPrimitive(Primitive* p);
    void setParentClump(Clump* newParent);
    // Tells the owner of every primitive of the mechanism that it moves.
    void wakeBodies();

    // Cached; recomputed on first read after a change of members or hierarchy.
    float getRadius();
    bool getAllCanSleep();
    void setAllCanSleepDirty() { allCanSleepDirty = true; }
    // The edges (joints, then contacts) from the mechanism's primitives to
    // primitives of another top clump.
    const V3D::Array<Edge*>& getExternalEdges();
    void setExternalEdgesDirty() { externalEdgesDirty = true; }

    // The top clump of the edge's end that is not in this clump.
    Clump* getOtherClump(const Edge* e) const;
    // The root's tree joint toward the ground or toward its parent body.
    Joint* getParentJoint() const;
    // Clumps of this subtree (this one included) hanging from a motor.
    std::int32_t countMotors() const;
    // The n-th such motor, depth first, this clump before its children.
    Joint* getMotor(std::int32_t n) const;

    // The traversals, depth first from the root; null after the last.
    Primitive* beginPrimitives() const { return root; }
    Primitive* endPrimitives() const { return nullptr; }
    Primitive* next(Primitive* p) const { return nextInTraversal(root, p, MECHANISM); }
    static Primitive* nextInTraversal(const Primitive* root, const Primitive* current, Traversal mode);
    // The first tree child of p at or after position `from` of p's joint
    // list; `via` receives the joint.
    static Primitive* treeChild(const Primitive* p, Traversal mode, int from, Joint** via = nullptr);

    // The sleep stage's record while the clump is in its care.
    std::unique_ptr<SleepRecord> sleepRecord;
    // The clump's job while the sim-job stage holds one.
    SimJob* simJob = nullptr;
    // Wake search of the sleep stage.
    std::int32_t wakeStamp = -1;
    std::int32_t wakeDepth = -1;

private:
    // Sets the three cache flags of this clump and of its ancestors.
    void setDirty();
    void setTopOfSubtree(Clump* newTop);
    void detachFromParent();
    bool countMotor(std::int32_t& n, Joint*& found) const;

    V3D::Array<Edge*> externalEdges;
    Primitive* root;
    Clump* parent = nullptr;
    Clump* top = this;
    std::vector<Clump*> children;
    float radius = 0.0f;
    // With the float, the flags fill the last word (a world holds a clump per part).
    bool externalEdgesDirty = true;
    bool radiusDirty = true;
    bool allCanSleep = true;
    bool allCanSleepDirty = true;
};

}  // namespace VNT
