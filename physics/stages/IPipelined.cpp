/*
 * Moves an object up the chain and finds other stages from its current one.
 */
#include "physics/stages/IPipelined.h"

#include "physics/kernel/Kernel.h"
#include "physics/stages/IStage.h"

namespace VNT {

void IPipelined::removeFromStage() { moveUp(); }

void IPipelined::moveUp() { stage = stage->getUpstream(); }

// Types grow downstream, so comparing them gives the direction; the result is null without a
// stage.
IStage* IPipelined::findStage(int stageType) const {
    IStage* s = stage;
    while (s && s->getStageType() != stageType)
        s = stageType < s->getStageType() ? s->getUpstream() : s->getDownstream();
    return s;
}

Kernel* IPipelined::getKernel() const { return static_cast<Kernel*>(findStage(IStage::KERNEL_STAGE)); }

}  // namespace VNT
