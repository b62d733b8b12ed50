// The pick filter of the camera's occlusion rays: non-colliding and nearly
// transparent parts (more than 0.95) do not hide the character; everything
// else does.
#pragma once

#include "physics/collision/HitTestFilter.h"

namespace VNT {

class FilterCharacterOcclusion : public HitTestFilter {
public:
    Result filterResult(const Primitive* p) const override;
};

}  // namespace VNT
