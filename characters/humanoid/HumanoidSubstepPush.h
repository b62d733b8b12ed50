// The push a Humanoid gives its character in every physics substep: the
// Humanoid, as a real-time connector, is registered with the kernel of the
// world it is in, and each substep runs its current state's kernel step.
#pragma once

namespace VNT {

class Humanoid;
class World;

class HumanoidSubstepPush {
public:
    explicit HumanoidSubstepPush(Humanoid& owner) : owner(owner) {}
    ~HumanoidSubstepPush() { moveTo(nullptr); }
    HumanoidSubstepPush(const HumanoidSubstepPush&) = delete;
    HumanoidSubstepPush& operator=(const HumanoidSubstepPush&) = delete;

    // Leaves the kernel of the current world and joins that of the new one
    // (none for null).
    void moveTo(World* world);
    World* getWorld() const { return world; }

    // One substep of dt seconds: the state's forces, while in a world.
    void computeForce(float dt);

private:
    Humanoid& owner;
    World* world = nullptr;
};

}  // namespace VNT
