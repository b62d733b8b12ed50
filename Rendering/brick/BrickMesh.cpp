// Building a brick's levels: the six faces cut into texture cells, and the
// bevel strips that join their inset corners.
#include "Rendering/brick/BrickMesh.h"

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/builders/MeshRandom.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/shapes/ShadowHull.h"

#include "V3D/Math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace VNT::ViewNew {
namespace {

using RenderBase::Mesh;

// Cells of the surface strip by surface type (1 studs .. 4 glue): size in
// part units and the v of the cell's top.
struct CellKind {
    float width, height, top;
};
const CellKind kCells[5] = {
    {0, 0, 0},            // smooth: the whole face
    {2, 4, 0.0f},         // studs
    {2, 4, 0.33333334f},  // inlets
    {2, 2, 0.6666667f},   // weld
    {2, 2, 0.8333333f},   // glue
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
    {3, 2, 4, 7},    {11, 10, 7, 6},   {6, 5, 15, 14},  {5, 4, 23, 22},   {10, 9, 0, 3},
    {2, 1, 20, 23},  {12, 15, 22, 21}, {14, 13, 8, 11}, {17, 16, 21, 20}, {13, 12, 16, 19},
    {9, 8, 19, 18},  {1, 0, 18, 17},   {7, 10, 3, 3},   {4, 2, 23, 23},   {5, 22, 15, 15},
    {11, 6, 14, 14}, {16, 12, 21, 21}, {13, 19, 8, 8},  {0, 9, 18, 18},   {17, 20, 1, 1},
};

// Clothing table position of each face (NormalId order).
const int kClothingSlot[6] = {3, 4, 0, 2, 5, 1};

// Gives a face's four corners the coordinates of its clothing rectangle,
// inset by 6 x scale of its size, mirrored and turned by the face's flags.
void clotheFace(int k, const BrickMesh::Clothing& clothing, const int corners[4]) {
    const int e = kClothingSlot[k];
    const std::int32_t r = clothing.rectIndexTable[e];
    if (r < 0 || std::size_t(r) >= clothing.rects.size())
        return;
    const std::array<float, 4>& rect = clothing.rects[std::size_t(r)];
    const float inset = 6.0f * clothing.scale;
    float left = rect[0] + inset * rect[2], right = rect[0] + rect[2] - inset * rect[2];
    float top = rect[1] + inset * rect[3], bottom = rect[1] + rect[3] - inset * rect[3];
    const std::int32_t flags = clothing.flagTable[e];
    if (flags & 1)
        std::swap(left, right);
    if (flags & 2)
        std::swap(top, bottom);
    V3D::Vector2 tc[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    if (flags & 4) {
        const V3D::Vector2 first = tc[0];
        for (int j = 0; j < 3; ++j)
            tc[j] = tc[j + 1];
        tc[3] = first;
    }
    for (int j = 0; j < 4; ++j)
        Mesh::getTexCoord(corners[j]) = tc[j];
}

// The bevel of a clothed brick continues the faces' images over it.
class ClothedBevel {
public:
    ClothedBevel(Mesh::Level& level, const int corners[24], float scale) : level_(level), k_(2.0f / 3.0f * scale) {
        for (int c = 0; c < 24; ++c) {
            corner_[c] = corners[c];
            tc_[c] = Mesh::getTexCoord(corners[c]);
        }
    }

    void build() {
        int v[24];
        for (int c = 0; c < 24; ++c)
            v[c] = Mesh::addVertex(Mesh::getVertex(corner_[c]), Mesh::getNormal(corner_[c]), tc_[c]);
        // Continuing the top face (corners 4..7) and the bottom face (16..19).
        static const int moves[16][3] = {
            {3, 7, 6},   {2, 4, 5},   {23, 4, 7},  {22, 5, 6},  {15, 5, 4},   {14, 6, 7},   {11, 6, 5},   {10, 7, 4},
            {1, 17, 16}, {0, 18, 19}, {9, 18, 17}, {8, 19, 16}, {13, 19, 18}, {12, 16, 17}, {21, 16, 19}, {20, 17, 18},
        };
        for (const auto& m : moves)
            Mesh::getTexCoord(v[m[0]]) = move(m[1], m[2]);

        static const int top[4][4] = {{3, 2, 4, 7}, {11, 10, 7, 6}, {6, 5, 15, 14}, {5, 4, 23, 22}};
        static const int bottom[4][4] = {{17, 16, 21, 20}, {13, 12, 16, 19}, {9, 8, 19, 18}, {1, 0, 18, 17}};
        static const int pieces[8][4] = {{7, 10, 3, 3},    {4, 2, 23, 23}, {5, 22, 15, 15}, {11, 6, 14, 14},
                                         {16, 12, 21, 21}, {13, 19, 8, 8}, {0, 9, 18, 18},  {17, 20, 1, 1}};
        for (const auto& quad : top)
            append(v, quad);
        // Each vertical edge continues the image of the face owning A and B.
        static const int sides[4][4] = {{10, 9, 0, 3}, {2, 1, 20, 23}, {22, 21, 12, 15}, {14, 13, 8, 11}};
        for (const auto& s : sides) {
            int copy[4];
            for (int j = 0; j < 4; ++j) {
                copy[j] = Mesh::addVertex(Mesh::getVertex(corner_[s[j]]), Mesh::getNormal(corner_[s[j]]), tc_[s[j]]);
                level_.indices.push_back(copy[j]);
            }
            Mesh::getTexCoord(copy[3]) = move(s[0], s[0] + 1);
            Mesh::getTexCoord(copy[2]) = move(s[1], s[1] - 1);
        }
        for (const auto& quad : bottom)
            append(v, quad);
        for (const auto& quad : pieces)
            append(v, quad);
        for (int index : v)
            Mesh::addVertexRef(index, -1);
    }

private:
    // Corner a's coordinate moved k away from corner b's.
    V3D::Vector2 move(int a, int b) const {
        V3D::Vector2 d = tc_[a] - tc_[b];
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length > 0.000001f)
            d = V3D::Vector2(d.x / length, d.y / length);
        return V3D::Vector2(tc_[a].x + k_ * d.x, tc_[a].y + k_ * d.y);
    }

    void append(const int v[24], const int quad[4]) {
        for (int j = 0; j < 4; ++j) {
            Mesh::addVertexRef(v[quad[j]], 1);
            level_.indices.push_back(v[quad[j]]);
        }
    }

    Mesh::Level& level_;
    float k_;
    int corner_[24];
    V3D::Vector2 tc_[24];
};

}  // namespace

BrickMesh::BrickMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes, const BrickColor& colour, float bevel,
                     Tilts& tilts, bool drawTilts, const Clothing* clothing) {
    kind = RenderBase::MeshBrick;
    buildBrick(size, surfaceTypes, colour, bevel, tilts, drawTilts, clothing);
    if (stencilShadowsEnabled() && !openGLPathActive())
        buildShadowHull(size * 0.5f - V3D::Vector3(bevel, bevel, bevel), shadowVertices, shadowIndices);
}

void BrickMesh::buildBrick(const V3D::Vector3& size, std::uint32_t surfaceTypes, const BrickColor& colour, float bevel,
                           Tilts& tilts, bool drawTilts, const Clothing* clothing) {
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
        if (faces.build(k, h, b, surfaceOf(surfaceTypes, k), tilts, drawTilts, corners + 4 * k) && clothing)
            clotheFace(k, *clothing, corners + 4 * k);
    if (!(b > 0.0f))
        return;
    if (clothing) {
        ClothedBevel(*level, corners, clothing->scale).build();
        return;
    }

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
