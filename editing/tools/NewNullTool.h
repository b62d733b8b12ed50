// The default tool of a running game with a local player: a click fires a
// click detector in reach, or makes the character walk to the point clicked
// when it lies near (under 60 studs from the head) and the view is not
// first person. The cursor tells which of the two a click would do.
#pragma once

#include "V3D/Vector3.h"
#include "world/model/MouseCommand.h"

namespace VNT {

class PartInstance;

class NewNullTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;

    // Clicks further than this from the head do not walk.
    static constexpr float kWalkReach = 60.0f;

    std::string getName() const override { return "NewNullTool"; }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    MouseCommand* clone() const override;
    std::string getCursorName() const override { return cursorName; }

    bool shouldRender3dAdorn() override { return true; }
    void render3dAdorn(Adorn* adorn) override;

    bool getCanWalk() const { return canWalk; }
    const V3D::Vector3& getHitPoint() const { return hitPoint; }

    // From the local character's head to the point; 0 without a head.
    float distanceToCharacter(const V3D::Vector3& point) const;
    bool isNearCharacter(const V3D::Vector3& point) const;
    // The head has faded out completely (the camera sits in it).
    bool isFirstPerson() const;

private:
    PartInstance* head() const;
    // Picks and chooses the cursor; answers whether walking would be offered.
    bool follow(const UserInputEvent& event);

    std::string cursorName = "ArrowCursor";
    bool canWalk = false;
    V3D::Vector3 hitPoint;
};

}  // namespace VNT
