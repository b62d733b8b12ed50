// The editing tools' picks under the pointer: the unlocked pick that a
// locked part blocks, the picks that know the local character, and the
// object a click on a part acts on.
#pragma once

#include "physics/collision/HitTestFilter.h"
#include "V3D/Vector3.h"

#include <memory>

namespace VNT {

class Instance;
class MouseCommand;
class PartInstance;
struct UserInputEvent;

// Accepts unlocked parts; a locked part stops the pick and is never its
// result.
class Unlocked : public HitTestFilter {
public:
    Result filterResult(const Primitive* p) const override;
};

// The part's Locked is false.
bool isUnlocked(const Primitive* p);

PartInstance* getUnlockedPart(const MouseCommand& command, const UserInputEvent& event, V3D::Vector3& hitPoint);
PartInstance* getPartByLocalCharacter(const MouseCommand& command, const UserInputEvent& event, V3D::Vector3& hitPoint);
PartInstance* getUnlockedPartByLocalCharacter(const MouseCommand& command, const UserInputEvent& event,
                                              V3D::Vector3& hitPoint);

// The first decal child of the part under the pointer that lies on the face
// the pointer's ray enters, or null.
std::shared_ptr<Instance> getDecalUnderMouse(const MouseCommand& command, const UserInputEvent& event);

// The outermost model among the ancestors of the part below the
// workspace, or the part itself when there is none.
Instance* topSelectable(PartInstance* part);

// The head of the local player's character in the game above the context,
// or null.
PartInstance* localHead(const Instance* context);

}  // namespace VNT
