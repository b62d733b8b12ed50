#include "editing/tools/StrikeTools.h"

#include "core/Creatable.h"
#include "editing/Picks.h"
#include "editing/verbs/EditSteps.h"
#include "world/effects/Explosion.h"
#include "world/interfaces/Adorn.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <cmath>

namespace VNT {

namespace {

constexpr int kCollideSound = 2;
constexpr int kSnapSound = 9;

void harmlessExplosion(Workspace* workspace, const V3D::Vector3& at) {
    auto explosion = Creatable<Instance>::createInstance<Explosion>();
    explosion->setPosition(at);
    explosion->setBlastPressure(0.0f);
    explosion->setParent(workspace);
}

}  // namespace

void HammerTool::onMouseMove(const UserInputEvent& event) {
    V3D::Vector3 hit;
    target = std::static_pointer_cast<PartInstance>(
        shared_from(getUnlockedPartByLocalCharacter(*this, event, hit)));
}

MouseCommand* HammerTool::onMouseDown(const UserInputEvent& event) {
    if (!target)
        return nullptr;
    const std::shared_ptr<PartInstance> smashed = target;
    target.reset();
    harmlessExplosion(getWorkspace(), smashed->getCoordinateFrame().translation);
    smashed->setParent(nullptr);
    EditSteps::playSound(getWorkspace(), kCollideSound);
    return nullptr;
}

void HammerTool::render3dAdorn(Adorn* adorn) {
    if (target)
        target->render3dSelect(adorn, 1);
}

MouseCommand* LaserTool::onMouseDown(const UserInputEvent& event) {
    PartInstance* head = localHead(getWorkspace());
    if (!head)
        return this;
    beamStart = head->getCoordinateFrame().translation;
    V3D::Vector3 hit;
    PartInstance* part = getPart(event, nullptr, hit);
    beamEnd = hit;
    if (part) {
        harmlessExplosion(getWorkspace(), hit);
        if (!part->getLocked())
            part->remove();
        EditSteps::playSound(getWorkspace(), kSnapSound);
    }
    beamFrames = 4;
    return this;
}

void LaserTool::render3dAdorn(Adorn* adorn) {
    if (beamFrames < 1)
        return;
    --beamFrames;
    // The beam as a thin red rod from the head to the hit point.
    const V3D::Vector3 along = beamEnd - beamStart;
    const float length = along.length();
    if (length <= 0.0f)
        return;
    V3D::CoordinateFrame frame((beamStart + beamEnd) * 0.5f);
    // The rod runs along the frame's x axis: turn the look direction onto it.
    const V3D::Vector3 x = along * (1.0f / length);
    const V3D::Vector3 helper = std::fabs(x.y) < 0.9f ? V3D::Vector3::unitY() : V3D::Vector3::unitX();
    const V3D::Vector3 z = x.cross(helper).direction();
    const V3D::Vector3 y = z.cross(x);
    frame.rotation = V3D::Matrix3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    adorn->setObjectToWorldMatrix(frame);
    adorn->cylinderAlongX(0.1f, length, V3D::Color4(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace VNT
