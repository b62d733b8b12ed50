// The controller settings of one face: the input that drives it and two
// parameters.
#pragma once

#include "world/Controller.h"

namespace VNT {

struct SurfaceData {
    Controller::InputType input = Controller::NoInput;
    float paramA = -0.5f;
    float paramB = 0.5f;

    bool isDefault() const { return input == Controller::NoInput && paramA == -0.5f && paramB == 0.5f; }

    // The record of every face that has none of its own.
    static const SurfaceData& defaultData() {
        static const SurfaceData data;
        return data;
    }
};

}  // namespace VNT
