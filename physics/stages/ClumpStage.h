#pragma once

#include "physics/CreationSerial.h"
#include "physics/stages/IStage.h"

#include <cstdint>
#include <memory>
#include <set>

namespace VNT {

class Joint;
class Primitive;

// Gives every primitive its ground joint (anchor or free) and steps the
// joints that act at user-interface rate.
class ClumpStage : public IWorldStage {
public:
    ClumpStage(IStage* upstream, World* world);
    ~ClumpStage() override;

    std::int32_t getStageType() const override { return CLUMP_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void onPrimitiveAdded(Primitive* p);
    void onPrimitiveRemoving(Primitive* p);
    void anchorPrimitive(Primitive* p);
    void unanchorPrimitive(Primitive* p);
    void onPrimitiveCanSleepChanged(Primitive* p);
    void assemblyStep();
    void uiStep(std::int32_t envStepId);

private:
    void swapGroundJoint(Primitive* p, bool anchor);
    static std::unique_ptr<Joint> makeGroundJoint(Primitive* p, bool anchor);

    std::set<Edge*, SerialOrder> uiSteppedJoints;
};

}  // namespace VNT
