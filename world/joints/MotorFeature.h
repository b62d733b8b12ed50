// The axle side of a velocity motor; its frame points out of its face.
#pragma once

#include "core/DescribedCreatable.h"
#include "world/joints/Feature.h"

namespace VNT {

extern const char sMotorFeature[];

class MotorFeature : public DescribedCreatable<MotorFeature, Feature, sMotorFeature> {
public:
    static void registerClass();

    MotorFeature();
    bool facesOutward() const override { return true; }
    // Drawn as a yellow axle.
    void render3dAdorn(Adorn* adorn) override;
};

}  // namespace VNT
