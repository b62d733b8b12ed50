// The hammer smashes the unlocked part within reach of the own character
// under the pointer; the laser shoots from the own character's head at
// what lies under the pointer. Both need a local character.
#pragma once

#include "V3D/Vector3.h"
#include "world/model/MouseCommand.h"

#include <memory>
#include <string>

namespace VNT {

class HammerTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;
    std::string getName() const override { return "Hammer"; }
    std::string getCursorName() const override { return target ? "HammerOverCursor" : "HammerCursor"; }
    MouseCommand* clone() const override { return new HammerTool(getWorkspace()); }

    // Chooses the target, on hover moves and while the pointer rests.
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override { onMouseMove(event); }
    // Blows the target out of the world with a harmless explosion.
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void render3dAdorn(Adorn* adorn) override;

private:
    std::shared_ptr<PartInstance> target;
};

class LaserTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;
    std::string getName() const override { return "Laser"; }
    std::string getCursorName() const override { return "GunCursor"; }
    MouseCommand* clone() const override { return new LaserTool(getWorkspace()); }

    // A harmless explosion where the beam hits; the part hit leaves the
    // world unless it is locked. The beam shows for four frames.
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void render3dAdorn(Adorn* adorn) override;

    int getBeamFrames() const { return beamFrames; }

private:
    int beamFrames = 0;
    V3D::Vector3 beamStart;
    V3D::Vector3 beamEnd;
};

}  // namespace VNT
