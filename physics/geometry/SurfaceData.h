// The controller settings of one face: which input drives it and two
// parameters.
#pragma once

#include "physics/Controller.h"

namespace VNT {

struct SurfaceData {
    Controller::InputType input = Controller::NoInput;
    float paramA = -0.5f;
    float paramB = 0.5f;

    SurfaceData() = default;
    SurfaceData(Controller::InputType input, float paramA, float paramB)
        : input(input), paramA(paramA), paramB(paramB) {}

    // The shared default record {NoInput, -0.5, 0.5}.
    static const SurfaceData& defaultData() {
        static const SurfaceData data;
        return data;
    }
    // All three fields exactly equal.
    bool operator==(const SurfaceData& o) const { return input == o.input && paramA == o.paramA && paramB == o.paramB; }
    bool operator!=(const SurfaceData& o) const { return !(*this == o); }
    bool isDefault() const { return *this == defaultData(); }
};

}  // namespace VNT
