// Clothing holding the pants template, which dresses the torso and legs.
#pragma once

#include "characters/appearance/Clothing.h"

namespace VNT {

extern const char sPants[];

class Pants : public DescribedCreatable<Pants, Clothing, sPants> {
public:
    static void registerClass();

    Pants();

    const TextureId& getPantsTemplate() const { return getOutfit1(); }
    void setPantsTemplate(const TextureId& value) { setOutfit1(value); }
};

}  // namespace VNT
