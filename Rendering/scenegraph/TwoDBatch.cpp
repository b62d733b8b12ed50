/*
 * Lays a list of 2D items out as one run of vertices and groups neighbouring items into batches
 * for drawing. The buffer size and the batch counts both come from twoDVertexCount, so its numbers
 * must match what the writer puts out for each kind of item.
 */
#include "Rendering/scenegraph/TwoDBatch.h"

namespace Ogre {

std::uint32_t twoDVertexCount(const TwoDItem& item) {
    if (item.operation == 4)
        return 6;
    return item.single ? 2 : 8;
}

std::uint32_t twoDBufferVertices(const std::list<TwoDItem>& items) {
    std::uint32_t n = 0;
    for (const TwoDItem& item : items)
        n += twoDVertexCount(item);
    return n < twoDMinimumVertices ? twoDMinimumVertices : n;
}

std::vector<TwoDBatchRun> writeTwoDVertices(const std::list<TwoDItem>& items, TwoDVertex* out) {
    std::vector<TwoDBatchRun> batches;
    for (const TwoDItem& it : items) {
        // Captures `out` by reference, so the items lie back to back in list order and a batch
        // needs only a count.
        auto put = [&](float x, float y, float s, float t) { *out++ = TwoDVertex{x, y, -1.0f, it.colour, s, t}; };
        if (it.operation == 4) {
            put(it.x0, it.y1, it.s0, it.t1);
            put(it.x1, it.y0, it.s1, it.t0);
            put(it.x0, it.y0, it.s0, it.t0);
            put(it.x0, it.y1, it.s0, it.t1);
            put(it.x1, it.y0, it.s1, it.t0);
            put(it.x1, it.y1, it.s1, it.t1);
        } else if (it.single) {
            put(it.x0, it.y0, it.s0, it.t0);
            put(it.x1, it.y1, it.s0, it.t0);
        } else {
            put(it.x0, it.y0, it.s0, it.t0);
            put(it.x1, it.y0, it.s0, it.t0);
            put(it.x1, it.y0, it.s0, it.t0);
            put(it.x1, it.y1, it.s0, it.t0);
            put(it.x1, it.y1, it.s0, it.t0);
            put(it.x0, it.y1, it.s0, it.t0);
            put(it.x0, it.y1, it.s0, it.t0);
            put(it.x0, it.y0, it.s0, it.t0);
        }
        const std::uint32_t n = twoDVertexCount(it);
        // Only the last batch is compared, which keeps the drawing order: filled items with
        // textures A, A, B, A give runs of 12, 6 and 6 vertices.
        if (!batches.empty() && batches.back().texture == it.texture && batches.back().operation == it.operation)
            batches.back().vertexCount += n;
        else
            batches.push_back(TwoDBatchRun{it.texture, it.operation, it.single, n});
    }
    return batches;
}

}  // namespace Ogre
