/*
 * Checks the two mesh operations, adjacency and vertex welding, on meshes small enough to count by
 * hand. The Adjacency and Weld helpers run the operation in their constructors and keep its output
 * arrays, so a test only builds one and inspects it. Face and vertex records refer to edge e as e
 * when they follow its vertex order and as ~e when they run against it, and the checks decode this
 * before indexing. In the edge list, interior edges must come before boundary edges.
 */
#include "V3D/MeshAlg.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace {

using V3D::Array;
using V3D::MeshAlg;
using V3D::Vector3;

// T is deduced from the braced list, so all its values must have one type.
template <class T>
Array<T> arrayOf(std::initializer_list<T> values) {
    Array<T> a;
    for (const T& v : values)
        a.append(v);
    return a;
}

// Runs computeAdjacency and counts its edges by kind. The constructor also checks the edge order,
// so each test that builds one covers that rule.
struct Adjacency {
    Array<MeshAlg::Face> faces;
    Array<MeshAlg::Edge> edges;
    Array<MeshAlg::Vertex> vertices;
    int interior = 0;
    int boundary = 0;

    Adjacency(const Array<Vector3>& geometry, const Array<int>& indices) {
        MeshAlg::computeAdjacency(geometry, indices, faces, edges, vertices);
        for (int e = 0; e < edges.size(); ++e) {
            // Either slot may be the empty one: a lone face that runs against the edge's vertex
            // order sits in slot 1 and leaves slot 0 as NONE.
            const bool isBoundary = edges[e].faceIndex[0] == MeshAlg::NONE || edges[e].faceIndex[1] == MeshAlg::NONE;
            if (isBoundary)
                ++boundary;
            else {
                // A boundary count above zero here means an interior edge was listed too late.
                EXPECT_EQ(boundary, 0) << "interior edge " << e << " after a boundary edge";
                ++interior;
            }
        }
    }

    // Finds an edge by its vertices in either order, relying on edges being stored with the
    // smaller vertex first. The && chain reaches skip-- only when both vertices match, so skip
    // counts matching edges alone: with skip 1 the second edge between a and b is returned. The
    // result is -1 when there is none.
    int edgeBetween(int a, int b, int skip = 0) const {
        for (int e = 0; e < edges.size(); ++e)
            if (edges[e].vertexIndex[0] == std::min(a, b) && edges[e].vertexIndex[1] == std::max(a, b) && skip-- == 0)
                return e;
        return -1;
    }
};

// Every face's edge slots agree with its vertices: the edge of each slot
// joins two of its vertices, and the slots run around the face head to tail.
void expectFacesConsistent(const Adjacency& adj) {
    for (int t = 0; t < adj.faces.size(); ++t) {
        const MeshAlg::Face& f = adj.faces[t];
        int start[3], end[3];
        for (int k = 0; k < 3; ++k) {
            // Complement is used rather than minus because edge 0 needs a reversed form too: ~0 is
            // -1, while -0 would still be 0.
            const int r = f.edgeIndex[k];
            // Stops before NONE could be decoded as an edge number. ASSERT leaves only this
            // helper, and the calling test goes on.
            ASSERT_NE(r, MeshAlg::NONE) << "face " << t << " slot " << k;
            const MeshAlg::Edge& e = adj.edges[r >= 0 ? r : ~r];
            start[k] = r >= 0 ? e.vertexIndex[0] : e.vertexIndex[1];
            end[k] = r >= 0 ? e.vertexIndex[1] : e.vertexIndex[0];
            // Slot 0 belongs to the face that runs along the edge's vertex order and slot 1 to the
            // face that runs against it.
            EXPECT_EQ(e.faceIndex[r >= 0 ? 0 : 1], t) << "face " << t << " slot " << k;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(end[k], start[(k + 1) % 3]) << "face " << t << " slot " << k;
    }
}

// Unit square, counter-clockwise seen from +Z. The tests split it along the diagonal 0-2.
const Array<Vector3> kSquare = arrayOf({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)});

TEST(MeshAlgAdjacency, SharedEdgeInOppositeDirectionsIsOneInteriorEdge) {
    // Two triangles have six sides. The diagonal uses two of them for one interior edge, which
    // leaves four boundary edges.
    const Adjacency adj(kSquare, arrayOf({0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(adj.interior, 1);
    EXPECT_EQ(adj.boundary, 4);
    const int e = adj.edgeBetween(0, 2);
    ASSERT_EQ(e, 0);
    EXPECT_EQ(adj.edges[e].faceIndex[0], 1) << "face 1 runs 0 -> 2";
    EXPECT_EQ(adj.edges[e].faceIndex[1], 0) << "face 0 runs 2 -> 0";
    expectFacesConsistent(adj);
    // Each vertex lists the edges that start (e) or end (~e) at it.
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < adj.vertices[v].edgeIndex.size(); ++k) {
            const int r = adj.vertices[v].edgeIndex[k];
            EXPECT_EQ(r >= 0 ? adj.edges[r].vertexIndex[0] : adj.edges[~r].vertexIndex[1], v);
        }
    // Vertex 0 is on the diagonal and so in both triangles, while vertex 1 is only in the first.
    EXPECT_EQ(adj.vertices[0].faceIndex.size(), 2);
    EXPECT_EQ(adj.vertices[1].faceIndex.size(), 1);
}

TEST(MeshAlgAdjacency, SharedEdgeInTheSameDirectionStaysTwoBoundaryEdges) {
    // Both faces run 2 -> 0.
    const Adjacency same(kSquare, arrayOf({0, 1, 2, 0, 3, 2}));
    EXPECT_EQ(same.interior, 0);
    // The last argument skips the first match, so second is the other edge stored for the same
    // vertices.
    const int first = same.edgeBetween(0, 2), second = same.edgeBetween(0, 2, 1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0) << "two boundary edges for the one pair of vertices";
    // Nothing pairs, so all 3 + 3 sides remain.
    EXPECT_EQ(same.boundary, 6);
}

TEST(MeshAlgAdjacency, ThreeFacesOnOneEdgePairTheBestAlignedTwo) {
    // Edge 0-1 along X. Face A runs 0 -> 1 in the XY plane (normal +Z) and
    // comes last, so it chooses its partner among the faces running 1 -> 0:
    // "near" lies almost in A's plane, "steep" is folded up.
    const Array<Vector3> g = arrayOf(
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0.5f, -1, 0.1f), Vector3(0.5f, -0.1f, 1)});
    // Both face orders are tried, so simply taking the first candidate would fail one of them. The
    // unscaled normals are (0, 0, 1) for A, (0, 0.1, 1) for near and (0, 1, 0.1) for steep. Once
    // scaled, their products with A's normal are about 0.995 and 0.0995, so near must win.
    for (const bool steepFirst : {false, true}) {
        const Array<int> idx = steepFirst ? arrayOf({1, 0, 4, 1, 0, 3, 0, 1, 2}) : arrayOf({1, 0, 3, 1, 0, 4, 0, 1, 2});
        const int near = steepFirst ? 1 : 0, steep = steepFirst ? 0 : 1, A = 2;
        const Adjacency adj(g, idx);
        const int shared = adj.edgeBetween(0, 1);
        ASSERT_EQ(shared, 0) << "the interior edge comes first";
        EXPECT_EQ(adj.edges[shared].faceIndex[0], A);
        EXPECT_EQ(adj.edges[shared].faceIndex[1], near) << "steep first " << steepFirst;
        const int lone = adj.edgeBetween(0, 1, 1);
        ASSERT_GE(lone, 0);
        // The steep face runs 1 -> 0, against the stored order, so it keeps slot 1 even with no
        // partner.
        EXPECT_EQ(adj.edges[lone].faceIndex[0], MeshAlg::NONE);
        EXPECT_EQ(adj.edges[lone].faceIndex[1], steep);
        EXPECT_EQ(adj.interior, 1);
    }
}

TEST(MeshAlgAdjacency, DegenerateFaceHasZeroNormalAndStillPairs) {
    EXPECT_EQ(MeshAlg::directionOrZero(Vector3(0, 0, 0)), Vector3(0, 0, 0));
    EXPECT_EQ(MeshAlg::directionOrZero(Vector3(0, 0, 4)), Vector3(0, 0, 1));
    EXPECT_EQ(MeshAlg::directionOrZero(Vector3(0, 0.999995f, 0)), Vector3(0, 0.999995f, 0)) << "fuzzily unit";
    // Triangle 1 is a sliver on one line; it runs 1 -> 0 against face 0.
    const Array<Vector3> g = arrayOf({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(2, 0, 0)});
    // The sliver has no direction to compare with face 0, but it is the only face running 1 -> 0,
    // so the pair must still form.
    const Adjacency adj(g, arrayOf({0, 1, 2, 1, 0, 3}));
    EXPECT_EQ(adj.interior, 1);
    EXPECT_EQ(adj.edges[0].faceIndex[0], 0);
    EXPECT_EQ(adj.edges[0].faceIndex[1], 1);
}

TEST(MeshAlgAdjacency, ClosedTetrahedronHasOnlyInteriorEdges) {
    const Array<Vector3> g = arrayOf({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)});
    // The 12 triangle sides cover the 6 vertex pairs once in each direction, so no side is left
    // over.
    const Adjacency adj(g, arrayOf({0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}));
    EXPECT_EQ(adj.interior, 6);
    EXPECT_EQ(adj.boundary, 0);
    expectFacesConsistent(adj);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(adj.vertices[v].edgeIndex.size(), 3) << "vertex " << v;
        EXPECT_EQ(adj.vertices[v].faceIndex.size(), 3) << "vertex " << v;
    }
}

TEST(MeshAlgAdjacency, ManyEdgesSurviveTheTableGrowing) {
    // A strip of 400 quads: enough edges to grow the table many times.
    Array<Vector3> g;
    Array<int> idx;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        g.append(Vector3(float(i), 0, 0));
        g.append(Vector3(float(i), 1, 0));
    }
    for (int i = 0; i < n; ++i) {
        const int a = 2 * i, b = 2 * i + 1, c = 2 * i + 2, d = 2 * i + 3;
        for (int k : {a, c, d, a, d, b})
            idx.append(k);
    }
    const Adjacency adj(g, idx);
    // One diagonal in each quad and one upright between neighbouring quads: 400 + 399 = 799.
    EXPECT_EQ(adj.interior, n + (n - 1));
    // The two long sides give n edges each and the two ends add one each, 802 in all. As a check,
    // 2*799 + 802 = 2400, the sides of 800 triangles.
    EXPECT_EQ(adj.boundary, 2 * n + 2);
    expectFacesConsistent(adj);
}

TEST(MeshAlgAdjacency, IndexOutsideTheGeometryIsRejected) {
    Array<MeshAlg::Face> f;
    Array<MeshAlg::Edge> e;
    Array<MeshAlg::Vertex> v;
    // The square has four vertices, so 4 is the first index past the end.
    for (int bad : {-1, 4, 1 << 30})
        EXPECT_THROW(MeshAlg::computeAdjacency(kSquare, arrayOf({0, 1, bad}), f, e, v), std::out_of_range) << bad;
}

// Holds the result of one weld. toNew gives an output index for each input, and toOld gives one
// input index for each output.
struct Weld {
    Array<Vector3> output;
    Array<int> toNew, toOld;
    Weld(const Array<Vector3>& input, double radius) { MeshAlg::weld(input, output, toNew, toOld, radius); }
};

TEST(MeshAlgWeld, VerticesExactlyRadiusApartMerge) {
    struct Case {
        float gap;
        double radius;
        int outputs;
    };
    // The gaps are powers of two, so 1 + gap and the distance are exact in float. A gap of 0.5
    // with radius 0.5 compares 0.25 with 0.25, so the limit itself must count as within reach.
    const Case cases[] = {
        {0.5f, 0.5, 1},  // distance² equal to radius²
        {0.5f, 0.25, 2},
        {0.0078125f, 0.0078125, 1},
        {0.015625f, 0.0078125, 2},
    };
    for (const Case& c : cases) {
        // Spread the box so the two points lie in different cells.
        const Weld w(arrayOf({Vector3(-3, 0, 0), Vector3(1, 0, 0), Vector3(1 + c.gap, 0, 0), Vector3(5, 1, 1)}),
                     c.radius);
        // The two outer points never merge, which accounts for the 2.
        EXPECT_EQ(w.output.size(), 2 + c.outputs) << "gap " << c.gap;
        EXPECT_EQ(w.toNew[1] == w.toNew[2], c.outputs == 1) << "gap " << c.gap;
    }
}

TEST(MeshAlgWeld, TheNearestVertexWithinTheRadiusWins) {
    // C lies within the radius of both A and B, nearer to B. The far corner
    // makes the cells wider than the radius, as welding means them to be.
    const Weld w(arrayOf({Vector3(0, 0, 0), Vector3(1.5f, 0, 0), Vector3(0.9f, 0, 0), Vector3(-40, 30, 20)}), 1.0);
    // C is 0.9 from A and 0.6 from B, while A and B are 1.5 apart and stay separate. With the far
    // corner that leaves three vertices.
    ASSERT_EQ(w.output.size(), 3);
    EXPECT_EQ(w.toNew[2], w.toNew[1]);
    // B is input 1 and C is input 2, so the entry has moved on from B to C.
    EXPECT_EQ(w.toOld[w.toNew[1]], 2) << "the last input merged into it";
}

TEST(MeshAlgWeld, AllEqualInputGivesOneVertex) {
    const Vector3 p(2, -1, 7);
    // Identical points span a box with no extent, and the weld must still work there.
    const Weld w(arrayOf({p, p, p, p}), 0.00001);
    ASSERT_EQ(w.output.size(), 1);
    EXPECT_EQ(w.output[0], p);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.toNew[i], 0);
    ASSERT_EQ(w.toOld.size(), 1);
    EXPECT_EQ(w.toOld[0], 3) << "the last input of the vertex";
}

TEST(MeshAlgWeld, MapsRunBothWaysAndKeepFirstPositions) {
    // A closed box's 24 face corners weld to its 8 corners.
    Array<Vector3> in;
    for (int face = 0; face < 6; ++face)
        for (int k = 0; k < 4; ++k) {
            // Faces 0 to 2 lie on the positive side of x, y, z and faces 3 to 5 on the negative
            // side. Face 4 with k = 1 gives (-1, -1, 1), and each corner is produced by three
            // faces.
            const int axis = face % 3;
            const float side = face < 3 ? 1.0f : -1.0f;
            Vector3 p;
            p[axis] = side;
            p[(axis + 1) % 3] = (k & 1) ? 1.0f : -1.0f;
            p[(axis + 2) % 3] = (k & 2) ? 1.0f : -1.0f;
            in.append(p);
        }
    const Weld w(in, 0.00001);
    ASSERT_EQ(w.output.size(), 8);
    for (int i = 0; i < in.size(); ++i) {
        EXPECT_EQ(w.output[w.toNew[i]], in[i]) << "input " << i;
        // Three inputs share each output and toOld keeps only one, so the round trip is tested on
        // output indices and not on i itself.
        EXPECT_EQ(w.toNew[w.toOld[w.toNew[i]]], w.toNew[i]) << "input " << i;
    }
    // An empty input must give empty results rather than fail.
    const Weld empty(Array<Vector3>(), 0.1);
    EXPECT_EQ(empty.output.size(), 0);
    EXPECT_EQ(empty.toNew.size(), 0);
}

}  // namespace
