// A seated character applies no forces; its parts may be frozen in
// throttled kernel steps like other bodies.
#pragma once

#include "characters/states/HumanoidState.h"

namespace VNT {
namespace HUMAN {

class SeatedState : public HumanoidState {
public:
    explicit SeatedState(Humanoid* humanoid);
    ~SeatedState() override;
    const char* getName() const override { return "Seated"; }
    StateType getStateType() const override { return Seated; }
    bool armsCollide() const override { return false; }
    bool legsCollide() const override { return false; }
};

}  // namespace HUMAN
}  // namespace VNT
