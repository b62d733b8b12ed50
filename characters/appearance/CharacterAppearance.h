// An object under a character model that changes how the character looks:
// shirt graphics, clothing, skin and body colours. Each applies itself to the
// character's humanoid when one of its properties changes, or when it is put
// under a character, on the server or in a solo game.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "world/interfaces/IModelModifier.h"

namespace VNT {

class Humanoid;

extern const char sCharacterAppearance[];

class CharacterAppearance : public DescribedNonCreatable<CharacterAppearance, Instance, sCharacterAppearance>,
                            public IModelModifier {
public:
    static void registerClass();

    // Writes this object's effect onto the character's body parts.
    virtual void applyTo(Humanoid* humanoid) = 0;

    // Only a model can hold an appearance object.
    bool askSetParent(const Instance* parent) const override;
    void onAncestorChanged(const AncestorChanged& event) override;

    // The server or a solo game: a game without a "NetworkClient" service.
    // An instance outside any game is on neither side.
    static bool backendProcessing(const Instance* context);

protected:
    explicit CharacterAppearance(const char* name);

    // The change hook of every property: on the back end, applies this
    // object to the humanoid of the character it is under.
    void onAppearanceChanged(const Reflection::PropertyDescriptor& descriptor);
    // What a move of this object under a new parent does.
    virtual void onMovedTo(Instance* newParent);
};

}  // namespace VNT
