// Building a brick's levels: the six faces cut into texture cells, and the
// bevel strips that join their inset corners.
#include "Rendering/brick/BrickMesh.h"

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/builders/MeshRandom.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/shapes/ShadowHull.h"

#include "V3D/Math.h"

#include <algorithm>
#include <cmath>

namespace VNT::ViewNew {
namespace {

using RenderBase::Mesh;

// Cells of the surface strip by surface type (1 studs .. 4 glue): size in
// part units and the v of the cell's top.
struct CellKind {
    float width, height, top;
};
const CellKind kCells[5] = {
    {0, 0, 0},                   // smooth: the whole face
    {2, 4, 0.0f},                // studs
    {2, 4, 0.33333334f},         // inlets
    {2, 2, 0.6666667f},          // weld
    {2, 2, 0.8333333f},          // glue
};
constexpr float kSmoothV = 0.8888889f;

bool hasCells(int type) { return type >= 1 && type <= 4; }

int surfaceOf(std::uint32_t surfaceTypes, int face) { return int((surfaceTypes >> (3 * face)) & 7u); }

float draw() { return float(meshRand()); }

class FaceBuilder {
public:
    FaceBuilder(Mesh::Level& level, float palette) : level_(level), palette_(palette) {}

    // Builds face k; answers false when it has no cell (and so no corners).
    bool build(int k, const V3D::Vector3& h, float b, int type, BrickMesh::Tilts& tilts, bool drawTilts,
               int corners[4]) {
        const NormalId face = NormalId(k);
        const V3D::Vector3 l = normalIdRotate(h, face);
        const float ex = std::fabs(l.x) - b, ey = std::fabs(l.y) - b, d = std::fabs(l.z);
        if (drawTilts) {
            const float a = draw() * 0.1f / 32767.0f - 0.05f;
            const float c = draw() * 0.1f / 32767.0f - 0.05f;
            tilts.a[k] = a;
            tilts.c[k] = c;
            tilts.a2[k] = draw() / 32767.0f > 0.5f ? a : -a;
            tilts.c2[k] = draw() / 32767.0f > 0.5f ? c : -c;
        }
        const float a = tilts.a[k], c = tilts.c[k], a2 = tilts.a2[k], c2 = tilts.c2[k];
        const V3D::Vector2 smooth(palette_ / 32.0f + 1.0f / 64.0f, kSmoothV);

        if (!hasCells(type)) {
            // Surface types 5 to 7 are never made; they draw as smooth.
            corners[0] = vertex(face, -ex, -ey, d, a, c, smooth);
            corners[1] = vertex(face, ex, -ey, d, a2, c, smooth);
            corners[2] = vertex(face, ex, ey, d, a2, c2, smooth);
            corners[3] = vertex(face, -ex, ey, d, a, c2, smooth);
            level_.indices.insert(level_.indices.end(), corners, corners + 4);
            return true;
        }

        const CellKind& cell = kCells[type];
        const float colStart = palette_ / 32.0f;
        const float stepX = (a2 - a) / (2.0f * ex), stepY = (c2 - c) / (2.0f * ey);
        bool any = false;
        float nx = a;
        for (float x = -ex; x < ex;) {
            const float x1 = std::min(x + cell.width, ex);
            if (!(x1 > x))
                break;  // too large a face for float steps
            const float nxNext = nx + stepX;
            float ny = c;
            bool firstInColumn = true;
            for (float y = -ey; y < ey;) {
                const float y1 = std::min(y + cell.height, ey);
                if (!(y1 > y))
                    break;
                const float nyNext = ny + stepY;
                const float u0 = colStart + 1.0f / 1024.0f;
                const float u1 = colStart - 1.0f / 1024.0f + (x1 - x) / 64.0f;
                const float vLow = cell.top + (y1 - y) / 12.0f;
                const int q[4] = {
                    vertex(face, x, y, d, nx, ny, V3D::Vector2(u0, vLow)),
                    vertex(face, x1, y, d, nxNext, ny, V3D::Vector2(u1, vLow)),
                    vertex(face, x1, y1, d, nxNext, nyNext, V3D::Vector2(u1, cell.top)),
                    vertex(face, x, y1, d, nx, nyNext, V3D::Vector2(u0, cell.top)),
                };
                level_.indices.insert(level_.indices.end(), q, q + 4);
                if (!any)
                    corners[0] = q[0];
                if (firstInColumn)
                    corners[1] = q[1];  // the last column's first cell wins
                if (x == -ex)
                    corners[3] = q[3];  // the first column's last cell wins
                corners[2] = q[2];
                any = true;
                firstInColumn = false;
                ny = nyNext;
                y = y1;
            }
            nx = nxNext;
            x = x1;
        }
        return any;
    }

private:
    int vertex(NormalId face, float x, float y, float d, float nx, float ny, const V3D::Vector2& tc) {
        return Mesh::addVertex(normalIdRotate(V3D::Vector3(x, y, d), face),
                               normalIdRotate(V3D::Vector3(nx, ny, 1.0f), face), tc);
    }

    Mesh::Level& level_;
    float palette_;
};

// The bevel: quads along the twelve edges, then the eight corner pieces
// (each a triangle, its third corner repeated), by corner number 4k + j.
const int kBevelQuads[20][4] = {
    {3, 2, 4, 7},     {11, 10, 7, 6},   {6, 5, 15, 14},   {5, 4, 23, 22},   {10, 9, 0, 3},
    {2, 1, 20, 23},   {12, 15, 22, 21}, {14, 13, 8, 11},  {17, 16, 21, 20}, {13, 12, 16, 19},
    {9, 8, 19, 18},   {1, 0, 18, 17},   {7, 10, 3, 3},    {4, 2, 23, 23},   {5, 22, 15, 15},
    {11, 6, 14, 14},  {16, 12, 21, 21}, {13, 19, 8, 8},   {0, 9, 18, 18},   {17, 20, 1, 1},
};

}  // namespace

BrickMesh::BrickMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes, const BrickColor& colour, float bevel,
                     Tilts& tilts, bool drawTilts) {
    kind = RenderBase::MeshBrick;
    buildBrick(size, surfaceTypes, colour, bevel, tilts, drawTilts);
    if (stencilShadowsEnabled() && !openGLPathActive())
        buildShadowHull(size * 0.5f - V3D::Vector3(bevel, bevel, bevel), shadowVertices, shadowIndices);
}

void BrickMesh::buildBrick(const V3D::Vector3& size, std::uint32_t surfaceTypes, const BrickColor& colour,
                           float bevel, Tilts& tilts, bool drawTilts) {
    auto lock = lockPool();
    auto level = std::make_shared<Level>(kQuads);
    levels.push_back(level);
    const V3D::Vector3 h = size * 0.5f;
    const float palette = float(colour.paletteIndex());

    // A face with joint cells narrower than twice the bevel would have no
    // cell and no corners for the bevel strips to join.
    float b = bevel;
    for (int k = 0; k < 6 && b > 0.0f; ++k) {
        const V3D::Vector3 l = normalIdRotate(h, NormalId(k));
        if (hasCells(surfaceOf(surfaceTypes, k)) && !(std::fabs(l.x) - b > 0.0f && std::fabs(l.y) - b > 0.0f))
            b = 0.0f;
    }

    FaceBuilder faces(*level, palette);
    int corners[24];
    for (int k = 0; k < 6; ++k)
        faces.build(k, h, b, surfaceOf(surfaceTypes, k), tilts, drawTilts, corners + 4 * k);
    if (!(b > 0.0f))
        return;

    const V3D::Vector2 smooth(palette / 32.0f + 1.0f / 64.0f, kSmoothV);
    int strip[24];
    for (int k = 0; k < 24; ++k)
        strip[k] = addVertex(getVertex(corners[k]), getNormal(corners[k]), smooth);
    for (const auto& quad : kBevelQuads)
        for (int corner : quad) {
            addVertexRef(strip[corner], 1);
            level->indices.push_back(strip[corner]);
        }
    for (int index : strip)
        addVertexRef(index, -1);
}

}  // namespace VNT::ViewNew
