// A decal whose image repeats in tiles of a given size in studs.
#pragma once

#include "world/parts/Decal.h"

namespace VNT {

extern const char sTexture[];

class Texture : public DescribedCreatable<Texture, Decal, sTexture> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Texture();

    float getStudsPerTileU() const { return studsPerTileU; }
    // Only values above 0.
    void setStudsPerTileU(float value);
    float getStudsPerTileV() const { return studsPerTileV; }
    void setStudsPerTileV(float value);

private:
    float studsPerTileU = 2.0f;
    float studsPerTileV = 2.0f;
};

}  // namespace VNT
