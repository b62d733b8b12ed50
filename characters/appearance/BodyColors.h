// A colour for each body part of the character. A skin on the same
// character takes precedence.
#pragma once

#include "characters/appearance/CharacterAppearance.h"
#include "core/BrickColor.h"

namespace VNT {

extern const char sBodyColors[];

class BodyColors : public DescribedCreatable<BodyColors, CharacterAppearance, sBodyColors> {
public:
    static void registerClass();

    BodyColors();

    BrickColor getHeadColor() const { return headColor; }
    BrickColor getTorsoColor() const { return torsoColor; }
    void applyTo(Humanoid* humanoid) override;

private:
    BrickColor headColor;
    BrickColor leftArmColor;
    BrickColor rightArmColor;
    BrickColor torsoColor;
    BrickColor leftLegColor;
    BrickColor rightLegColor;
};

}  // namespace VNT
