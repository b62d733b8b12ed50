/*
 * Steps an object up the chain of stages and searches that chain; moving up needs a current stage.
 */
#include "physics/IPipelined.h"

#include "physics/IStage.h"
#include "physics/Kernel.h"

namespace VNT {

void IPipelined::removeFromStage() { moveUp(); }

void IPipelined::moveUp() { stage = stage->getUpstream(); }

// Stage types grow downstream, so comparing them tells which way to walk; running off either end
// gives null.
IStage* IPipelined::findStage(int stageType) const {
    IStage* s = stage;
    while (s && s->getStageType() != stageType)
        s = stageType < s->getStageType() ? s->getUpstream() : s->getDownstream();
    return s;
}

Kernel* IPipelined::getKernel() const { return static_cast<Kernel*>(findStage(IStage::KERNEL_STAGE)); }

}  // namespace VNT
