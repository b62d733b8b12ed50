/*
 * Picks a part by handing the command a filter that decides how the ray treats each primitive, and
 * resolves what a picked part stands for: a decal on the struck face, the outermost model around
 * it, or the local character's head. Each filter lives on the stack for one getPart call, and
 * hitPoint is passed straight through to that call.
 */
#include "editing/Picks.h"

#include "characters/humanoid/Humanoid.h"
#include "characters/mouse/PartByLocalCharacter.h"
#include "world/interfaces/IPlayers.h"
#include "world/parts/Decal.h"
#include "world/parts/ModelInstance.h"
#include "world/model/MouseCommand.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

namespace VNT {

bool isUnlocked(const Primitive* p) {
    const PartInstance* part = PartInstance::fromPrimitive(const_cast<Primitive*>(p));
    return part && !part->getLocked();
}

// STOP_TEST, rather than a result that skips the primitive, is what lets a locked part shield the
// unlocked ones behind it. A primitive that has no part stops the pick too.
HitTestFilter::Result Unlocked::filterResult(const Primitive* p) const {
    return isUnlocked(p) ? INCLUDE_TEST : STOP_TEST;
}

PartInstance* getUnlockedPart(const MouseCommand& command, const UserInputEvent& event, V3D::Vector3& hitPoint) {
    const Unlocked filter;
    return command.getPart(event, &filter, hitPoint);
}

PartInstance* getPartByLocalCharacter(const MouseCommand& command, const UserInputEvent& event,
                                      V3D::Vector3& hitPoint) {
    const PartByLocalCharacter filter(command.getWorkspace());
    return command.getPart(event, &filter, hitPoint);
}

PartInstance* getUnlockedPartByLocalCharacter(const MouseCommand& command, const UserInputEvent& event,
                                              V3D::Vector3& hitPoint) {
    const UnlockedPartByLocalCharacter filter(command.getWorkspace());
    return command.getPart(event, &filter, hitPoint);
}

std::shared_ptr<Instance> getDecalUnderMouse(const MouseCommand& command, const UserInputEvent& event) {
    PartInstance* part = nullptr;
    NormalId face = FaceNone;
    if (!command.getMouseSurface(event, part, face) || !part)
        return nullptr;
    // Only direct children are searched, and with two decals on one face the earlier child wins.
    if (auto list = part->getChildren())
        for (const auto& child : *list)
            if (auto* decal = dynamic_cast<Decal*>(child.get()))
                if (decal->getFace() == face)
                    return child;
    return nullptr;
}

Instance* topSelectable(PartInstance* part) {
    if (!part)
        return nullptr;
    Instance* result = part;
    // The climb goes on after a model is found, so each further model replaces the last. A part in
    // model A inside model B gives B.
    for (Instance* i = part->getParent(); i && !dynamic_cast<Workspace*>(i); i = i->getParent())
        if (dynamic_cast<ModelInstance*>(i))
            result = i;
    return result;
}

PartInstance* localHead(const Instance* context) {
    ModelInstance* character = IPlayers::findLocalCharacter(context);
    return character ? Humanoid::findHead(character) : nullptr;
}

}  // namespace VNT
