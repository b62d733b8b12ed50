// The base of the minds that drive a model or part on their own: every one
// to three seconds they choose the nearest other controllable object of the
// world as their target, and on every Heartbeat they set their tread,
// steer and throttle values from where that target lies.
#pragma once

#include "characters/controllers/SteppingController.h"
#include "V3D/Vector3.h"

#include <memory>

namespace VNT {

class AIController : public SteppingController {
public:
    explicit AIController(Instance* controlled);

    // The value of the input; "Constant" is 1 and any unknown input 0.
    float getValue(InputType input) const override;
    bool isActive() const override { return true; }
    bool isUserInput() const override { return false; }

    // One step of the mind at the game time.
    virtual void aiStep(float time) = 0;

    PVInstance* getTarget() const { return target.lock().get(); }
    float getNextThinkTime() const { return nextThinkTime; }

protected:
    // When the next choice is due: chooses the nearest controllable child
    // of the top instance (other than the controlled instance) whose
    // controller type is not this one's. Without a candidate the target
    // stays.
    void think(float time);
    // Sets the treads, steer and throttle to head toward the direction v,
    // given in the controlled instance's own frame; a direction that is not
    // finite changes nothing.
    void steer(const V3D::Vector3& v);
    void setValue(InputType input, float value) { values[input] = value; }

    std::weak_ptr<PVInstance> target;

private:
    void onHeartbeat(float time, float step) override { aiStep(time); }

    static constexpr int valueCount = Sin + 1;

    float nextThinkTime = 0.0f;
    float values[valueCount] = {};
};

}  // namespace VNT
