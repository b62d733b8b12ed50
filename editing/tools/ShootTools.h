// The toy weapons of the 3D view: a click launches a copy of a projectile
// model from in front of the local character's head towards the point under
// the pointer. The slingshot fires while the button is held, every 5 moves;
// the rocket fires once per click and reloads for 90 moves (pointer moves,
// hover or captured, run the reload down).
#pragma once

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"
#include "physics/kernel/PV.h"
#include "world/model/MouseCommand.h"

#include <memory>
#include <string>

namespace VNT {

class ShootTool : public MouseCommand {
public:
    ShootTool(Workspace* workspace, bool autoFire, int reloadTime)
        : MouseCommand(workspace), autoFire(autoFire), reloadTime(reloadTime) {}

    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseDrag(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override { onMouseMove(event); }
    MouseCommand* onKeyDown(const UserInputEvent& event) override { return this; }
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    std::string getCursorName() const override;

    int getCountdown() const { return countdown; }
    bool hasProjectile() const { return projectile != nullptr; }

protected:
    // The projectile model among the assets, relative to the asset folder.
    virtual const char* projectileFile() const = 0;
    // Where the copy starts and how it moves, for a shot from the head
    // along the direction (a unit vector), at the hit point when hit.
    virtual PV launchState(const V3D::Vector3& head, const V3D::Vector3& direction, bool hit,
                           const V3D::Vector3& hitPoint) const = 0;
    virtual int shotSound() const = 0;

private:
    void fire(const UserInputEvent& event);
    void loadProjectile();

    std::shared_ptr<Instance> projectile;
    bool autoFire;
    int reloadTime;
    int countdown = 0;
};

class SlingshotTool : public ShootTool {
public:
    explicit SlingshotTool(Workspace* workspace) : ShootTool(workspace, true, 5) {}
    std::string getName() const override { return "Slingshot"; }
    MouseCommand* clone() const override { return new SlingshotTool(getWorkspace()); }

    // The pellet's launch: 3 studs out at speed 85 on the lower ballistic
    // arc through the hit point, or at 45 degrees when it cannot reach it.
    static PV slingshotLaunch(const V3D::Vector3& head, const V3D::Vector3& direction, bool hit,
                              const V3D::Vector3& hitPoint);

protected:
    const char* projectileFile() const override { return "Fonts/SlingshotPellet.vntm"; }
    PV launchState(const V3D::Vector3& head, const V3D::Vector3& direction, bool hit,
                   const V3D::Vector3& hitPoint) const override {
        return slingshotLaunch(head, direction, hit, hitPoint);
    }
    int shotSound() const override { return 6; }
};

class RocketTool : public ShootTool {
public:
    explicit RocketTool(Workspace* workspace) : ShootTool(workspace, false, 90) {}
    std::string getName() const override { return "Rocket"; }
    MouseCommand* clone() const override { return new RocketTool(getWorkspace()); }

    // 5 studs out, at rest, facing along the direction.
    static PV rocketLaunch(const V3D::Vector3& head, const V3D::Vector3& direction);

protected:
    const char* projectileFile() const override { return "Fonts/Rocket.vntm"; }
    PV launchState(const V3D::Vector3& head, const V3D::Vector3& direction, bool, const V3D::Vector3&) const override {
        return rocketLaunch(head, direction);
    }
    int shotSound() const override { return 8; }
};

}  // namespace VNT
