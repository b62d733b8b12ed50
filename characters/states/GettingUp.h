// A strong balance torque that rights a fallen character quickly.
#pragma once

#include "characters/states/Balancing.h"

namespace VNT {
namespace HUMAN {

class GettingUpState : public Balancing {
public:
    explicit GettingUpState(Humanoid* humanoid);
    ~GettingUpState() override;
    const char* getName() const override { return "GettingUp"; }
    StateType getStateType() const override { return GettingUp; }
    bool armsCollide() const override { return false; }
    bool legsCollide() const override { return false; }
};

}  // namespace HUMAN
}  // namespace VNT
