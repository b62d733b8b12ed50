// A tipped-over character lies for three seconds before it gets up.
#pragma once

#include "characters/states/HumanoidState.h"

namespace VNT {
namespace HUMAN {

class FallingDownState : public HumanoidState {
public:
    explicit FallingDownState(Humanoid* humanoid);
    ~FallingDownState() override;
    const char* getName() const override { return "FallingDown"; }
    StateType getStateType() const override { return FallingDown; }
};

}  // namespace HUMAN
}  // namespace VNT
