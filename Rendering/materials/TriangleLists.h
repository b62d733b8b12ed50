// Turns strip and quad index lists into triangle lists.
#pragma once

#include <cstdint>
#include <vector>

namespace VNT::RenderBase {

enum class IndexPrimitive { TriangleStrip, Quads, QuadStrip, Other };

// Fills out with the triangles of the indices' positions (out is resized to
// what was written); any other primitive leaves out untouched.
void toTriangleList(const std::vector<std::int32_t>& indices, IndexPrimitive primitive, std::vector<std::int32_t>& out);

}  // namespace VNT::RenderBase
