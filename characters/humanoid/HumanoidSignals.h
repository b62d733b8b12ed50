// The reflected signals of a humanoid, typed, for native code to connect
// to without looking them up by name. Humanoid::registerClass() makes them;
// using one before throws.
#pragma once

#include "characters/humanoid/Humanoid.h"
#include "core/reflection/SignalDescriptor.h"

namespace VNT {
namespace HumanoidSignals {

typedef Reflection::SignalDesc<Humanoid, void(bool)> StateSignal;

const Reflection::SignalDesc<Humanoid, void()>& died();
// "Running" and "Climbing" carry the speed.
const Reflection::SignalDesc<Humanoid, void(float)>& running();
const Reflection::SignalDesc<Humanoid, void(float)>& climbing();
// The states that carry whether the humanoid entered (true) or left them.
const StateSignal& jumping();
const StateSignal& freeFalling();
const StateSignal& gettingUp();
const StateSignal& strafing();
const StateSignal& fallingDown();
const StateSignal& seated();

}  // namespace HumanoidSignals
}  // namespace VNT
