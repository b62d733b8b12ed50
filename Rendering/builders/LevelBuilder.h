// The framework every generated shape is built with. A builder fills one
// quad level of a mesh: each of the box's six faces is built in its own
// face-local frame (the face at depth Ez facing +z, spanning
// [-Ex, Ex] x [-Ey, Ey]), cut into bands 4 units wide along its shorter side,
// each band laid with a regular grid whose points the shape's vertex rule
// places; positions and normals are then rotated into the part's frame.
#pragma once

#include "Rendering/mesh/Mesh.h"

#include "V3D/NormalId.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::ViewNew {

// How a generated mesh is asked for: the whole part with the surface of
// each face, or one face alone for a decal or for a texture tiled at a
// given size.
struct MeshRequest {
    enum Kind { Whole, Decal, Texture };
    Kind kind = Whole;
    V3D::Vector3 size;
    std::uint32_t surfaceTypes = 0;
    NormalId face = FaceNone;
    V3D::Vector2 tileSize;

    static MeshRequest whole(const V3D::Vector3& size, std::uint32_t surfaceTypes);
    static MeshRequest decal(const V3D::Vector3& size, NormalId face);
    static MeshRequest texture(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize);
};

// One band of a face as the grid receives it.
struct FaceBand {
    float x0, y0, x1, y1;  // x0 <= x1, y0 <= y1
    float depth;
    float T[2];  // texture origin
    float S[2];  // texture span
    int s;       // strip axis: 0 bands cut along local x, 1 along local y
    int nu, nv;  // quads along local x and y
};

class LevelBuilder {
public:
    // Mode of a face build: the whole part, or one face alone.
    static constexpr int kWholePart = 0;
    static constexpr int kSingleFace = 1;

    LevelBuilder(RenderBase::Mesh::LevelRef level, const V3D::Vector3& size, std::uint32_t surfaceTypes);
    virtual ~LevelBuilder();
    LevelBuilder(const LevelBuilder&) = delete;
    LevelBuilder& operator=(const LevelBuilder&) = delete;

    // All six faces: top, bottom, left, right, front, back.
    void build(int mode);
    // One face; a value outside 0..5 builds nothing.
    void buildFace(int face, int mode);
    // Appends the quad and gives each of its vertices one reference.
    void addQuad(int a, int b, int c, int d);

    // Fills the mesh's one level as the request asks: the whole part, or
    // the requested face alone (for a texture, first scaling the texture
    // span to the tile size). The pool stays locked throughout.
    void run(const MeshRequest& request);

    // The local half extents (Ex, Ey, Ez) of a face of a box of half size h.
    static V3D::Vector3 faceExtents(const V3D::Vector3& h, NormalId face);
    // Bits 3k..3k+2 of the surface types: 0 smooth, 1 studs, 2 inlets,
    // 3 weld, 4 glue.
    int surfaceType(NormalId face) const;

    V3D::Vector3 halfSize;
    std::uint32_t surfaceTypes;
    RenderBase::Mesh::LevelRef level;
    // Texture span across a face in single-face mode.
    float texScaleU = 2.0f;
    float texScaleV = 2.0f;

protected:
    // Builds one face of the shape (draws its variation, passes its grid
    // counts to buildFaceStrips).
    virtual void buildShapeFace(NormalId face, int mode) = 0;
    // The shape's vertex rule: places grid point (i, j) of a band of the
    // face with local extents e. p arrives on the face (depth Ez), n as
    // (0, 0, 1) and tc as the texture pair before halving.
    virtual void placeVertex(NormalId face, const V3D::Vector3& e, int i, int j, V3D::Vector3& p, V3D::Vector3& n,
                             float tc[2]) = 0;
    // Whether the face is built as one band whatever its surface.
    virtual bool singleBand(NormalId face) const { return false; }

    // Cuts the face into bands with grid counts (p0, p1) (only the count
    // across the bands is used) and builds each band's grid.
    void buildFaceStrips(NormalId face, int p0, int p1, int mode);

private:
    void buildFaceGrid(NormalId face, const V3D::Vector3& e, const FaceBand& band);
};

// When stencil shadows are on and drawn through the OpenGL view, fills the
// mesh's shadow geometry from its coarsest level (the shadow volumes are
// built from it); otherwise leaves it empty.
void prepareShadowGeometry(RenderBase::Mesh& mesh);

// Moves c toward 0 by d: c - d when c > 0, c + d otherwise.
inline float towardCentre(float c, float d) { return c > 0.0f ? c - d : c + d; }

}  // namespace VNT::ViewNew
