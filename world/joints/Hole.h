// The bearing side of a velocity motor; its frame points into its part.
#pragma once

#include "core/DescribedCreatable.h"
#include "world/joints/Feature.h"

namespace VNT {

extern const char sHole[];

class Hole : public DescribedCreatable<Hole, Feature, sHole> {
public:
    static void registerClass();

    Hole();
    bool facesOutward() const override { return false; }
    // Drawn as a short black ring.
    void render3dAdorn(Adorn* adorn) override;
};

}  // namespace VNT
