// A picture printed on the character's torso: sets the texture of the
// torso's first decal.
#pragma once

#include "characters/appearance/CharacterAppearance.h"
#include "core/content/ContentId.h"

namespace VNT {

extern const char sShirtGraphic[];

class ShirtGraphic : public DescribedCreatable<ShirtGraphic, CharacterAppearance, sShirtGraphic> {
public:
    static void registerClass();

    ShirtGraphic();

    const TextureId& getGraphic() const { return graphic; }
    void applyTo(Humanoid* humanoid) override;

private:
    TextureId graphic;
};

}  // namespace VNT
