/*
 * Breaks the joints of the humanoid's parent once, on entry; a parent that is no ModelInstance is
 * left alone.
 */
#include "characters/states/Dead.h"

#include "characters/humanoid/Humanoid.h"
#include "world/parts/ModelInstance.h"

namespace VNT {
namespace HUMAN {

DeadState::DeadState(Humanoid* humanoid) : HumanoidState(humanoid) {
    if (auto* model = dynamic_cast<ModelInstance*>(humanoid->getParent()))
        model->breakJoints();
}

}  // namespace HUMAN
}  // namespace VNT
