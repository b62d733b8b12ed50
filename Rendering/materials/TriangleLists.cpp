/*
 * Writes positions within the index list, not the indices stored there: only the list's length is
 * read.
 */
#include "Rendering/materials/TriangleLists.h"

namespace VNT::RenderBase {

void toTriangleList(const std::vector<std::int32_t>& indices, IndexPrimitive primitive,
                    std::vector<std::int32_t>& out) {
    const int c = int(indices.size());
    std::vector<std::int32_t> result;
    switch (primitive) {
    case IndexPrimitive::TriangleStrip:
        for (int k = 0; k + 2 < c; ++k) {
            // Odd triangles swap their first two corners to keep the winding: five indices give
            // (0,1,2), (2,1,3), (2,3,4).
            if (k % 2 == 0)
                result.insert(result.end(), {k, k + 1, k + 2});
            else
                result.insert(result.end(), {k + 1, k, k + 2});
        }
        break;
    case IndexPrimitive::Quads:
        // One to three left-over indices make no quad and are dropped.
        for (int q = 0; q < c / 4; ++q) {
            const int b = 4 * q;
            result.insert(result.end(), {b, b + 1, b + 3, b + 1, b + 2, b + 3});
        }
        break;
    case IndexPrimitive::QuadStrip:
        // The count must be signed: an empty list gives -1 and no pass. Six indices make two
        // quads, the second being (2,3,4), (4,3,5).
        for (int q = 0; q < (c - 2) / 2; ++q) {
            const int b = 2 * q;
            result.insert(result.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
        }
        break;
    case IndexPrimitive::Other: return;
    }
    out = std::move(result);
}

}  // namespace VNT::RenderBase
