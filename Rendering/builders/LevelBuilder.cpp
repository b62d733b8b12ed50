/*
 * Turns a mesh request into the quads of one level. run() locks the vertex pool and picks the
 * faces; the shape's buildShapeFace() passes its grid counts to buildFaceStrips(), which cuts the
 * face into bands and works out their texture origin and span, and buildFaceGrid() then asks
 * placeVertex() for each point. build() and buildFace() take no lock themselves. Vertices live in
 * the shared pool and the level stores only their indices, so the reference counts must follow the
 * quads.
 */
#include "Rendering/builders/LevelBuilder.h"

#include "Rendering/builders/MeshSwitches.h"

#include "V3D/Math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VNT::ViewNew {
namespace {

using RenderBase::Mesh;

// Start of a surface's band of the atlas, in texture units before halving.
float surfaceRowOffset(int type) {
    switch (type) {
    case 2: return 0.5f;
    case 3: return 1.0f;
    case 4: return 1.5f;
    default: return 0.0f;
    }
}

// The number of 4-unit bands that cover a side of half length e; at least
// one, and bounded so that an absurd part size cannot make the builder run
// away (a part that large shows nothing finer anyway).
int bandCount(float e) {
    // e is half the side, so e / 2 is the whole side over 4: a half length of 5 gives ceil(2.5) =
    // 3 bands.
    const float c = std::ceil(e * 0.5f);
    // Written as a negated test so that NaN also ends up as one band.
    if (!(c >= 1.0f))
        return 1;
    // The bound comes before the cast, because converting a float too large for int is undefined.
    return int(std::min(c, 65536.0f));
}

}  // namespace

MeshRequest MeshRequest::whole(const V3D::Vector3& size, std::uint32_t surfaceTypes) {
    MeshRequest r;
    r.size = size;
    r.surfaceTypes = surfaceTypes;
    return r;
}

MeshRequest MeshRequest::decal(const V3D::Vector3& size, NormalId face) {
    MeshRequest r;
    r.kind = Decal;
    r.size = size;
    r.face = face;
    return r;
}

MeshRequest MeshRequest::texture(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize) {
    MeshRequest r = decal(size, face);
    r.kind = Texture;
    r.tileSize = tileSize;
    return r;
}

LevelBuilder::LevelBuilder(Mesh::LevelRef level, const V3D::Vector3& size, std::uint32_t surfaceTypes)
    : halfSize(size * 0.5f), surfaceTypes(surfaceTypes), level(std::move(level)) {}

LevelBuilder::~LevelBuilder() = default;

void LevelBuilder::build(int mode) {
    // Shapes may draw a random variation per face, so changing this order changes which draw each
    // face receives.
    for (NormalId face : {FaceTop, FaceBottom, FaceLeft, FaceRight, FaceFront, FaceBack})
        buildShapeFace(face, mode);
}

void LevelBuilder::buildFace(int face, int mode) {
    if (face >= FaceRight && face <= FaceFront)
        buildShapeFace(NormalId(face), mode);
}

void LevelBuilder::addQuad(int a, int b, int c, int d) {
    for (int index : {a, b, c, d}) {
        Mesh::addVertexRef(index, 1);
        level->indices.push_back(index);
    }
}

void LevelBuilder::run(const MeshRequest& request) {
    auto lock = Mesh::lockPool();
    switch (request.kind) {
    case MeshRequest::Whole: build(kWholePart); break;
    case MeshRequest::Texture: {
        const V3D::Vector3 r = normalIdRotate(request.size, request.face);
        // The grid halves texture coordinates, hence the factor 2: a face 8 wide with tiles 2 wide
        // gets a span of 8, which becomes 4 repeats.
        texScaleU = 2.0f * r.x / request.tileSize.x;
        texScaleV = 2.0f * r.y / request.tileSize.y;
        buildFace(request.face, kSingleFace);
        break;
    }
    case MeshRequest::Decal: buildFace(request.face, kSingleFace); break;
    }
}

V3D::Vector3 LevelBuilder::faceExtents(const V3D::Vector3& h, NormalId face) {
    const V3D::Vector3 r = normalIdRotate(h, face);
    return V3D::Vector3(std::fabs(r.x), std::fabs(r.y), std::fabs(r.z));
}

int LevelBuilder::surfaceType(NormalId face) const { return int((surfaceTypes >> (3 * int(face))) & 7u); }

void LevelBuilder::buildFaceStrips(NormalId face, int p0, int p1, int mode) {
    const V3D::Vector3 e = faceExtents(halfSize, face);
    const int t = surfaceType(face);
    const bool whole = mode == kWholePart;
    const bool joint = whole && t != 0;
    const int s = (whole && e.x < e.y) ? 0 : 1;
    const int c = (joint && !singleBand(face)) ? bandCount(e[s]) : 1;
    const int across = s == 0 ? p1 : p0;
    int counts[2];
    counts[1 - s] = across;
    // The count across a face is shared out among its bands: 12 quads over 3 bands leave 4 per
    // band, and at least one always remains.
    counts[s] = std::max(1, across / c);

    float T[2], S[2];
    if (!whole) {
        T[0] = 0.0f;
        T[1] = texScaleV;
        S[0] = texScaleU;
        S[1] = -texScaleV;
    } else if (t == 0) {
        T[0] = 0.25f;
        T[1] = 0.5f;
        S[0] = S[1] = 0.0f;
    } else {
        // T and S are indexed by grid axis here. buildFaceGrid() swaps the pair when s is 0, so
        // the surface's row offset lands in the second texture coordinate for either strip axis.
        T[s] = surfaceRowOffset(t);
        T[1 - s] = 0.0f;
        S[s] = 0.5f;
        S[1 - s] = 2.0f * e[1 - s];
        if (s == 1)
            S[0] = -S[0];
    }

    float lo[2] = {-e.x, -e.y};
    float hi[2] = {e.x, e.y};
    for (int i = 0; i < c; ++i) {
        if (i == c - 1) {
            // The last band ends exactly on the face's edge and takes a matching share of the
            // texture: a side of 10 is cut into 4, 4 and 2, and the last span is 2 * 0.5 * 0.25 =
            // 0.25 instead of 0.5.
            hi[s] = e[s];
            if (joint)
                S[s] = (e[s] - lo[s]) * S[s] * 0.25f;
        } else {
            hi[s] = lo[s] + 4.0f;
        }
        FaceBand band;
        band.x0 = std::min(lo[0], hi[0]);
        band.y0 = std::min(lo[1], hi[1]);
        band.x1 = std::max(lo[0], hi[0]);
        band.y1 = std::max(lo[1], hi[1]);
        band.depth = e.z;
        band.T[0] = T[0];
        band.T[1] = T[1];
        band.S[0] = S[0];
        band.S[1] = S[1];
        band.s = s;
        band.nu = counts[0];
        band.nv = counts[1];
        buildFaceGrid(face, e, band);
        lo[s] = hi[s];
    }
}

void LevelBuilder::buildFaceGrid(NormalId face, const V3D::Vector3& e, const FaceBand& band) {
    const int nu = band.nu, nv = band.nv;
    std::vector<int> grid(std::size_t(nu + 1) * std::size_t(nv + 1));
    const float du = (band.x1 - band.x0) / float(nu);
    const float dv = (band.y1 - band.y0) / float(nv);
    const float dS0 = band.S[0] / float(nu);
    const float dS1 = band.S[1] / float(nv);
    const bool fixedTexture = band.S[0] == 0.0f && band.S[1] == 0.0f;
    const int s = band.s;
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j) {
            V3D::Vector3 p(band.x0 + float(i) * du, band.y0 + float(j) * dv, band.depth);
            V3D::Vector3 n(0.0f, 0.0f, 1.0f);
            float tc[2];
            tc[1 - s] = band.T[0] + float(i) * dS0;
            tc[s] = band.T[1] + float(j) * dS1;
            placeVertex(face, e, i, j, p, n, tc);
            // A smooth face shows a single texel, so this overrides whatever placeVertex() did to
            // the pair and skips the axis swap.
            if (fixedTexture) {
                tc[0] = band.T[0];
                tc[1] = band.T[1];
            }
            grid[std::size_t(i * (nv + 1) + j)] = Mesh::addVertex(normalIdRotate(p, face), normalIdRotate(n, face),
                                                                  V3D::Vector2(0.5f * tc[0], 0.5f * tc[1]));
        }
    const auto v = [&](int i, int j) { return grid[std::size_t(i * (nv + 1) + j)]; };
    // The corners run counter-clockwise seen from +z in the face's frame; another order would turn
    // the quad's front side.
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            addQuad(v(i, j + 1), v(i, j), v(i + 1, j), v(i + 1, j + 1));
    // The grid lets go only after addQuad() has counted the quads' own references, otherwise a
    // vertex could be freed while still needed.
    for (int index : grid)
        Mesh::releaseVertex(index);
}

void prepareShadowGeometry(Mesh& mesh) {
    if (stencilShadowsEnabled() && openGLPathActive() && !mesh.levels.empty())
        mesh.computeShadowGeometry(mesh.levels.back());
}

}  // namespace VNT::ViewNew
