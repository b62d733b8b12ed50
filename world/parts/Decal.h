// An image stuck on one face of a part, with a specular and a shiny value
// for its lighting.
#pragma once

#include "core/content/ContentId.h"
#include "world/parts/FaceInstance.h"

namespace VNT {

extern const char sDecal[];

class Decal : public DescribedCreatable<Decal, FaceInstance, sDecal> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Decal();

    const TextureId& getTexture() const { return texture; }
    // Stores an address of another text (the mime type comes along) and
    // announces it.
    void setTexture(const TextureId& value);
    float getSpecular() const { return specular; }
    // Only values of 0 and more.
    void setSpecular(float value);
    float getShiny() const { return shiny; }
    // Only values above 0.
    void setShiny(float value);

private:
    TextureId texture;
    float specular = 0.0f;
    float shiny = 20.0f;
};

}  // namespace VNT
