// The name and health bar drawn over the head of every character but the
// local player's own, in the Humanoid's 2D pass.
#pragma once

namespace VNT {

class Adorn;
class Humanoid;

class HumanoidNameplate {
public:
    explicit HumanoidNameplate(Humanoid& owner) : owner(owner) {}
    HumanoidNameplate(const HumanoidNameplate&) = delete;
    HumanoidNameplate& operator=(const HumanoidNameplate&) = delete;

    void render2d(Adorn* adorn);

private:
    Humanoid& owner;
};

}  // namespace VNT
