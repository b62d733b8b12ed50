// The geometry of one render chunk, independent of the back end that draws
// it. Every mesh keeps its vertices in one process-wide vertex pool and
// refers to them by index; a mesh holds one or more detail levels, finest
// first, each a list of pool indices with a primitive type.
//
// The pool is shared by every document of the process, and meshes are built
// and released on the threads that run them, so every change of the pool
// (adding, referencing, releasing vertices, merging) happens under one
// recursive lock. A caller that reads pool vertices while other threads may
// add some (a draw walking a level, a builder reading back what it made)
// holds lockPool() for the whole walk: getVertex answers a reference into
// storage that an addVertex may move.
#pragma once

#include "Rendering/mesh/SceneGeometry.h"

#include "V3D/Array.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/MeshAlg.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"
#include "V3D/Vector4.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace VNT::RenderBase {

class MeshDevice;

// What a mesh is, for the render scene's specular, shininess, blending and
// shadow casting.
enum MeshKind : std::int32_t { MeshPlain = 0, MeshBrick = 1, MeshSphere = 2, MeshCylinder = 3, MeshDecal = 4 };

class Mesh {
public:
    // The render device's primitive codes of a level.
    static constexpr int kTriangles = 2;
    static constexpr int kQuads = 5;

    class Level {
    public:
        explicit Level(int primitive);
        // Releases one pool reference for every index.
        virtual ~Level();
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

        // Pool indices; each entry holds one reference on its vertex.
        std::vector<std::int32_t> indices;
        std::int32_t primitive;
        // The scene-graph back end's state: geometry still to be made, and
        // the level's sub-mesh inside the shared vertex buffer (-1 none).
        bool needsBuild = true;
        std::int32_t subMeshIndex = -1;
        // The back end's geometry of the level, released with the level.
        std::unique_ptr<SceneGeometry> sceneGeometry;

        // Drops the back end's geometry; the level needs building again.
        void releaseSceneGeometry() {
            sceneGeometry.reset();
            needsBuild = true;
        }
    };
    using LevelRef = std::shared_ptr<Level>;

    // The welded adjacency of one level, from which shadow volumes are built.
    struct ShadowGeometry {
        V3D::Array<V3D::MeshAlg::Edge> edges;
        V3D::Array<V3D::Vector3> faceNormals;
        V3D::Array<V3D::MeshAlg::Face> faces;
        V3D::Array<V3D::Vector3> vertices;
        LevelRef level;
    };

    // One chunk given to merge: its mesh (may be null) and its world frame.
    struct MergeChunk {
        std::shared_ptr<const Mesh> mesh;
        V3D::CoordinateFrame frame;
    };

    Mesh();
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Finest first.
    std::vector<LevelRef> levels;
    ShadowGeometry shadow;
    // Half the diagonal of the bounding box; set by merge.
    float radius = 0.0f;
    // The shadow box: a triangle list of 16-bit indices into its corners.
    std::vector<std::uint16_t> shadowIndices;
    std::vector<V3D::Vector3> shadowVertices;
    std::int32_t kind = MeshPlain;
    // The scene-graph back end's geometry of the shadow box.
    std::unique_ptr<SceneGeometry> shadowSceneGeometry;

    // levels[clamp(trunc(count * detail), 0, count - 1)]; null when the mesh
    // has no level.
    LevelRef getLevel(float detail) const;

    // One new mesh of all chunks' meshes in a frame of their own (identity
    // rotation, centred on their bounds): one quad level copied from each
    // mesh's level at detail 0.3 and the concatenated shadow geometries.
    // Chunks without a mesh or without a level are skipped; with none left
    // the frame is the identity and the radius 0.
    static std::shared_ptr<Mesh> merge(const std::vector<MergeChunk>& chunks, V3D::CoordinateFrame& frameOut,
                                       float& radiusOut);

    // Fills the shadow geometry from a level: its triangles (quads split as
    // quadsToTriangles does) over the pool positions, welded within 0.00001
    // (triangles the weld collapses are left out), with their edge
    // adjacency and face normals.
    void computeShadowGeometry(const LevelRef& level);

    // The shadow volume of the shadow geometry for one light (a homogeneous
    // point or direction in world space), appended to the outputs in world
    // space. The caller has put the light's point as vertex 0 of
    // verticesOut; withCaps adds the faces that face the light, and every
    // edge that bounds them (a silhouette edge, or an open edge of a mesh
    // that is not closed) becomes a triangle to the light point, so that
    // the volume with caps is closed for any mesh.
    void buildShadowVolume(const V3D::CoordinateFrame& meshFrame, const V3D::Vector4& light,
                           std::vector<int>& indicesOut, std::vector<V3D::Vector3>& verticesOut, bool withCaps) const;

    // The six triangle indices of each quad (i0, i1, i2, i3): i0, i1, i3,
    // i3, i1, i2. A trailing partial quad is dropped.
    static void quadsToTriangles(const std::vector<std::int32_t>& quads, std::vector<std::int32_t>& triangles);

    // The vertex pool.
    static std::unique_lock<std::recursive_mutex> lockPool();
    // A new vertex holding one reference (the auxiliary vector zero); a
    // freed index is reused before the pool grows. The fourth argument is
    // not used.
    static int addVertex(const V3D::Vector3& position, const V3D::Vector3& normal, const V3D::Vector2& texCoord,
                         bool flag = false);
    // Adds n references (n may be negative; a count that drops to 0 frees
    // the vertex). Throws std::out_of_range for an index outside the pool.
    static int addVertexRef(int index, int n);
    // Drops one reference; the last one frees the vertex. Releasing a free
    // vertex, vertex 0 past its own reference or an index outside the pool
    // does nothing, so a stray release can never hand one slot to two
    // meshes.
    static void releaseVertex(int index);
    // Throw std::out_of_range "VNT Mesh::getVertex() index out of range"
    // (getNormal likewise) outside 0 .. size - 1.
    static V3D::Vector3& getVertex(int index);
    static V3D::Vector3& getNormal(int index);
    static V3D::Vector2& getTexCoord(int index);
    // Slots in the pool (used and free) and the references on one slot.
    static int poolSize();
    static int referenceCount(int index);
    // Set by every addVertex and by a device change; cleared by an upload.
    static bool arraysDirty();
    static void setArraysDirty();

    // Drawing through a render device. uploadVertexArrays copies the whole
    // pool when a vertex was added since the last upload (an area of
    // 44 bytes a vertex and 1024 more). beginDraw uploads if needed and
    // opens indexed drawing, answering false (and drawing nothing until the
    // next frame) while the pool could not be uploaded; drawLevel sends a
    // level's indices, nothing for a null or empty level or while vertices
    // added since the upload are not in the device; endDraw closes what
    // beginDraw opened.
    static void uploadVertexArrays(MeshDevice& device);
    static bool beginDraw(MeshDevice& device, bool useTexCoords, bool useAuxiliary);
    static void drawLevel(const LevelRef& level, MeshDevice& device);
    static void endDraw(MeshDevice& device);
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace VNT::RenderBase
