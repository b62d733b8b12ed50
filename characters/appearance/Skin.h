// One colour for every body part of the character; it wins over body
// colours.
#pragma once

#include "characters/appearance/CharacterAppearance.h"
#include "core/BrickColor.h"

namespace VNT {

extern const char sSkin[];

class Skin : public DescribedCreatable<Skin, CharacterAppearance, sSkin> {
public:
    static void registerClass();

    Skin();

    BrickColor getSkinColor() const { return skinColor; }
    void applyTo(Humanoid* humanoid) override;

private:
    BrickColor skinColor;
};

}  // namespace VNT
