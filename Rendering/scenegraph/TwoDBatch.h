// One frame of 2D drawing as the overlay writes it: the items in call
// order, turned into vertices (x, y, -1, colour, s, t) and into batches of
// consecutive items that share a texture and a primitive type.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

namespace Ogre {

struct TwoDItem {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
    std::uint32_t colour;
    std::uint32_t texture;   // resource handle, 0 for none
    std::int32_t operation;  // 4 triangle list (filled), 2 line list
    bool single;             // operation 2: one line from (x0, y0) to (x1, y1)
};
static_assert(sizeof(TwoDItem) == 48, "an item is 48 bytes");

#pragma pack(push, 1)
struct TwoDVertex {
    float x, y, z;
    std::uint32_t colour;
    float s, t;
};
#pragma pack(pop)
static_assert(sizeof(TwoDVertex) == 24, "a vertex is 24 bytes");

struct TwoDBatchRun {
    std::uint32_t texture;
    std::int32_t operation;
    bool single;
    std::uint32_t vertexCount;
};

// The overlay's vertex buffer never holds fewer vertices than this.
constexpr std::uint32_t twoDMinimumVertices = 120;

// Vertices of an item: 6 filled, 2 single line, 8 outline.
std::uint32_t twoDVertexCount(const TwoDItem& item);
// The buffer size a frame needs: the items' vertices, at least 120.
std::uint32_t twoDBufferVertices(const std::list<TwoDItem>& items);
// Writes the items' vertices to `out` (room for all of them) and returns
// the batches in drawing order.
std::vector<TwoDBatchRun> writeTwoDVertices(const std::list<TwoDItem>& items, TwoDVertex* out);

}  // namespace Ogre
