// Clothing holding the shirt template, which dresses the torso and arms.
#pragma once

#include "characters/appearance/Clothing.h"

namespace VNT {

extern const char sShirt[];

class Shirt : public DescribedCreatable<Shirt, Clothing, sShirt> {
public:
    static void registerClass();

    Shirt();

    const TextureId& getShirtTemplate() const { return getOutfit2(); }
    void setShirtTemplate(const TextureId& value) { setOutfit2(value); }
};

}  // namespace VNT
