/*
 * Two click tools that act on the part under the pointer. The hammer works in two steps: pointer
 * moves choose and hold a target, and the click strikes whatever was chosen last. The laser picks
 * at the moment of the click and stores a beam, which drawing then uses up.
 */
#include "editing/tools/StrikeTools.h"

#include "core/Creatable.h"
#include "editing/Picks.h"
#include "editing/verbs/EditSteps.h"
#include "world/effects/Explosion.h"
#include "world/interfaces/Adorn.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

namespace {

constexpr int kCollideSound = 2;
constexpr int kSnapSound = 9;

// The pressure is zeroed before parenting, so the explosion never enters the world with its
// default pressure.
void harmlessExplosion(Workspace* workspace, const V3D::Vector3& at) {
    auto explosion = Creatable<Instance>::createInstance<Explosion>();
    explosion->setPosition(at);
    explosion->setBlastPressure(0.0f);
    explosion->setParent(workspace);
}

}  // namespace

void HammerTool::onMouseMove(const UserInputEvent& event) {
    V3D::Vector3 hit;
    target = std::static_pointer_cast<PartInstance>(shared_from(getUnlockedPartByLocalCharacter(*this, event, hit)));
}

MouseCommand* HammerTool::onMouseDown(const UserInputEvent& event) {
    if (!target)
        return nullptr;
    // The local reference keeps the part alive after the member is cleared and the world lets go
    // of it.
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
        // A locked part still gets the explosion and the sound, but stays.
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
    // Counted per draw call: from 4, four calls draw and the fifth returns early.
    --beamFrames;
    adorn->setObjectToWorldMatrix(V3D::CoordinateFrame());
    adorn->lineSegment(V3D::LineSegment::fromTwoPoints(beamStart, beamEnd), V3D::Color4(1.0f, 0.0f, 0.0f, 1.0f), 5.0f);
}

}  // namespace VNT
