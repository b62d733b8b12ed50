// Two algorithms on triangle meshes: welding vertices that lie within a
// radius of each other, and edge adjacency (every triangle's three edges and
// every edge's one or two triangles, boundary edges last). Shadow volumes
// are built from the result.
#pragma once

#include "V3D/Array.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <limits>

namespace V3D {

class MeshAlg {
public:
    // No face or edge. A negative reference ~i names edge or face i run in
    // the reverse direction.
    static constexpr int NONE = std::numeric_limits<std::int32_t>::min();

    struct Face {
        // The triangle's vertices in index-array order.
        int vertexIndex[3];
        // e when the face runs along edge e from its first to its second
        // vertex, ~e when it runs the other way.
        int edgeIndex[3];
    };

    struct Edge {
        // End vertices, lower index first.
        int vertexIndex[2];
        // [0] runs from vertexIndex[0] to vertexIndex[1], [1] the other way;
        // NONE where there is no such face.
        int faceIndex[2];
    };

    struct Vertex {
        // Edges that start (e) or end (~e) at the vertex.
        Array<int> edgeIndex;
        // Faces that use the vertex.
        Array<int> faceIndex;
    };

    // Merges input vertices closer than radius (a distance of exactly radius
    // merges). output receives the merged vertices, toNew[i] the output
    // index of input i and toOld[k] the last input vertex merged into k.
    static void weld(const Array<Vector3>& input, Array<Vector3>& output, Array<int>& toNew, Array<int>& toOld,
                     double radius);

    // Fills faces, edges and vertices from a triangle list (three indices
    // per triangle into geometry; a trailing partial triangle is ignored).
    // Interior edges come first, boundary edges (a NONE face) last. Throws
    // std::out_of_range when an index is outside the geometry.
    static void computeAdjacency(const Array<Vector3>& geometry, const Array<int>& indices, Array<Face>& faces,
                                 Array<Edge>& edges, Array<Vertex>& vertices);

    // The zero vector when |v| is (fuzzily) 0, v itself when |v| is
    // fuzzily 1, else v / |v|.
    static Vector3 directionOrZero(const Vector3& v);
};

}  // namespace V3D
