#pragma once
// The input events the probe's scripted sessions send to a data model.

#include "world/interfaces/UserInputEvent.h"

#include <cstdint>

namespace VNT::Probe {

// An event of the given type with the pointer at (x, y) in a view of
// width by height pixels; the callers keep the pointer in the 16-bit range.
UserInputEvent pointerEvent(std::int32_t type, int x, int y, int width, int height);

}  // namespace VNT::Probe
