/*
 * Checks how a list of 2D items becomes one vertex buffer and a list of draw batches. The buffer
 * is sized from the items first, the writer then fills it in list order, and neighbouring items
 * share a batch while texture and primitive stay the same.
 */
#include "Rendering/scenegraph/TwoDBatch.h"

#include <gtest/gtest.h>

namespace {

using namespace Ogre;

TwoDItem filled(std::uint32_t texture = 0) {
    return TwoDItem{10, 20, 30, 40, 0.1f, 0.2f, 0.3f, 0.4f, 0xFF0000FFu, texture, 4, false};
}

// An outline and a line have the same 2 and differ in the last flag: false gives four edges of the
// box, true a single segment.
TwoDItem outline() { return TwoDItem{10, 20, 30, 40, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 2, false}; }

TwoDItem line() { return TwoDItem{1, 2, 3, 4, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 2, true}; }

std::vector<TwoDBatchRun> run(const std::list<TwoDItem>& items, std::vector<TwoDVertex>* out = nullptr) {
    // Must be sized before the write, since the writer receives only a bare pointer and cannot
    // grow it.
    std::vector<TwoDVertex> vertices(twoDBufferVertices(items));
    std::vector<TwoDBatchRun> batches = writeTwoDVertices(items, vertices.data());
    if (out)
        *out = vertices;
    return batches;
}

TEST(TwoDBatch, BatchesBreakAtTextureOrPrimitiveChanges) {
    const struct {
        const char* what;
        std::list<TwoDItem> items;
        std::vector<std::uint32_t> counts;
    } cases[] = {
        {"three filled and an outline", {filled(), filled(), filled(), outline()}, {18, 8}},
        {"two glyphs with a line between", {filled(7), line(), filled(7)}, {6, 2, 6}},
        {"glyphs of two textures", {filled(7), filled(8)}, {6, 6}},
        {"an outline and a line share the line list", {outline(), line()}, {10}},
    };
    for (const auto& c : cases) {
        const std::vector<TwoDBatchRun> batches = run(c.items);
        ASSERT_EQ(batches.size(), c.counts.size()) << c.what;
        for (size_t i = 0; i < batches.size(); ++i)
            EXPECT_EQ(batches[i].vertexCount, c.counts[i]) << c.what << " batch " << i;
    }
}

TEST(TwoDBatch, BufferSizeIsAtLeast120) {
    std::list<TwoDItem> items(20, filled());
    // 20 x 6 is exactly the minimum of 120; one more item gives 126.
    EXPECT_EQ(twoDBufferVertices(items), 120u);
    items.push_back(filled());
    EXPECT_EQ(twoDBufferVertices(items), 126u);
    EXPECT_EQ(twoDBufferVertices({}), 120u);
}

TEST(TwoDBatch, VertexLayoutOfEachItemKind) {
    std::vector<TwoDVertex> v;
    run({filled(), outline(), line()}, &v);
    // Filled: (x0,y1) (x1,y0) (x0,y0); (x0,y1) (x1,y0) (x1,y1), with their
    // texture coordinates.
    const float fx[6] = {10, 30, 10, 10, 30, 30}, fy[6] = {40, 20, 20, 40, 20, 40};
    const float fs[6] = {0.1f, 0.3f, 0.1f, 0.1f, 0.3f, 0.3f}, ft[6] = {0.4f, 0.2f, 0.2f, 0.4f, 0.2f, 0.4f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, fx[i]) << i;
        EXPECT_EQ(v[i].y, fy[i]) << i;
        EXPECT_EQ(v[i].s, fs[i]) << i;
        EXPECT_EQ(v[i].t, ft[i]) << i;
        EXPECT_EQ(v[i].z, -1.0f);
        EXPECT_EQ(v[i].colour, 0xFF0000FFu);
    }
    // Outline: four edges around the rectangle.
    const float ox[8] = {10, 30, 30, 30, 30, 10, 10, 10}, oy[8] = {20, 20, 20, 40, 40, 40, 40, 20};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(v[6 + i].x, ox[i]) << i;
        EXPECT_EQ(v[6 + i].y, oy[i]) << i;
    }
    // The line follows 6 filled and 8 outline vertices, so it takes 14 and 15.
    EXPECT_EQ(v[14].x, 1.0f);
    EXPECT_EQ(v[15].y, 4.0f);
}

}  // namespace
