// Clothing templates for the character's limbs: "Outfit1" holds the pants
// template and "Outfit2" the shirt template. When clothing is put under a
// model or changes, the limbs are told to rebuild their outfit texture.
#pragma once

#include "characters/appearance/CharacterAppearance.h"
#include "core/content/ContentId.h"

namespace VNT {

namespace Reflection {
template <class T>
class TypedPropertyDescriptor;
}

extern const char sClothing[];

class Clothing : public DescribedCreatable<Clothing, CharacterAppearance, sClothing> {
public:
    static void registerClass();

    Clothing();

    const TextureId& getOutfit1() const { return outfit1; }
    const TextureId& getOutfit2() const { return outfit2; }
    // Writes through the descriptors, with their change handling.
    void setOutfit1(const TextureId& value);
    void setOutfit2(const TextureId& value);

    void applyTo(Humanoid* humanoid) override;

protected:
    explicit Clothing(const char* name);
    void onMovedTo(Instance* newParent) override;

private:
    TextureId outfit1;
    TextureId outfit2;
};

}  // namespace VNT
