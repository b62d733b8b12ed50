// Axis-aligned box given by two corners.
#pragma once

#include "V3D/Vector3.h"

namespace V3D {

class AABox {
public:
    AABox() {}
    // Stored as given: the corners are not sorted.
    AABox(const Vector3& low, const Vector3& high) : low_(low), high_(high) {}

    const Vector3& low() const { return low_; }
    const Vector3& high() const { return high_; }

private:
    Vector3 low_;
    Vector3 high_;
};

}  // namespace V3D
