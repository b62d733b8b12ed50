// The shape of a part.
#pragma once

#include <cstdint>

namespace VNT {
namespace Part {

enum PartType : std::int32_t { BALL = 0, BLOCK = 1, CYLINDER = 2 };

}  // namespace Part
}  // namespace VNT
