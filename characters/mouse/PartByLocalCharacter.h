// The pick filters of the pointer that know the local player's character.
// For the editing tools a click on the own character is blocked while its
// head is seen, and passes through the character when the camera is so close
// that the head has faded; a script's Mouse always looks past the character.
// Every other part is accepted. Without a local character, or a character
// without a head, the character rule never applies.
#pragma once

#include "physics/collision/HitTestFilter.h"

#include <memory>

namespace VNT {

class Instance;
class PartInstance;

class PartByLocalCharacter : public HitTestFilter {
public:
    // What the character's own parts do to the pick.
    enum OwnParts { STOP_UNLESS_FADED, PASS_THROUGH };

    // The local character of the game that holds the context, and its head.
    explicit PartByLocalCharacter(const Instance* context, OwnParts ownParts = STOP_UNLESS_FADED);

    Result filterResult(const Primitive* p) const override;

    // The head's effective transparency, 1 - (1 - Transparency) x its local
    // opacity, is above 0.1.
    bool headIsFaded() const;

protected:
    // Sets the answer for a part of the character and returns true; false
    // when the character rule does not apply.
    bool characterRule(const PartInstance* part, Result& result) const;

private:
    std::shared_ptr<Instance> character;
    std::shared_ptr<PartInstance> head;
    OwnParts ownParts;
};

// The same rule on the character first; other parts are accepted when they
// are unlocked and stop the pick when locked.
class UnlockedPartByLocalCharacter : public PartByLocalCharacter {
public:
    explicit UnlockedPartByLocalCharacter(const Instance* context) : PartByLocalCharacter(context) {}
    Result filterResult(const Primitive* p) const override;
};

}  // namespace VNT
