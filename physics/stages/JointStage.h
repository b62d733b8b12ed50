#pragma once

#include "physics/stages/IStage.h"

#include <map>
#include <set>
#include <vector>

namespace VNT {

class Primitive;

// Holds joints until both of their primitives have reached the tree stage.
class JointStage : public IWorldStage {
public:
    JointStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return JOINT_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void onPrimitiveAdded(Primitive* p);
    void onPrimitiveRemoving(Primitive* p);

    bool isWaiting(Edge* e) const { return waitingJoints.count(e) != 0; }
    // The joints of p held here (their other primitive is out of the world),
    // in the order they came.
    void waitingJointsOf(Primitive* p, std::vector<Edge*>& out) const;
    int numWaitingEntries() const { return static_cast<int>(waitingByPrimitive.size()); }

private:
    void hold(Edge* e);
    void release(Edge* e);
    static bool qualifies(const Primitive* p);

    std::set<Edge*> waitingJoints;
    std::multimap<Primitive*, Edge*> waitingByPrimitive;
};

}  // namespace VNT
