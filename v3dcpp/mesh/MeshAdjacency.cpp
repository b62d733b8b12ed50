// Edge adjacency of a triangle list. Directed edges are collected per
// undirected edge in a chained hash table whose iteration order fixes the
// edge numbering; each edge then pairs one face with the best-aligned face
// running the other way.
#include "V3D/MeshAlg.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace V3D {
namespace {

// Undirected edge (lower vertex first) to the faces that run along it: t
// for a face running from lower to higher, ~t for the other way. Chained
// buckets, new keys at the head of their chain, iterated bucket by bucket.
// Starts with 20 buckets and grows to 2n + 1 when a walked chain is long
// and mixed while the table is sparse.
class EdgeTable {
public:
    struct Node {
        std::uint32_t hash;
        int lo, hi;
        std::vector<int> faces;
        int next;
    };

    EdgeTable() : heads_(20, -1) {}

    std::vector<int>& entry(int lo, int hi) {
        const std::uint32_t h = std::uint32_t(hi) * 65536u + std::uint32_t(lo);
        std::size_t b = h % heads_.size();
        int walked = 0;
        bool sameHash = true;
        for (int n = heads_[b]; n != -1; n = nodes_[n].next) {
            if (nodes_[n].lo == lo && nodes_[n].hi == hi)
                return nodes_[n].faces;
            ++walked;
            sameHash = sameHash && nodes_[n].hash == h;
        }
        if (walked > 5 && !sameHash && heads_.size() < 20 * nodes_.size()) {
            rebuild(2 * heads_.size() + 1);
            b = h % heads_.size();
        }
        nodes_.push_back(Node{h, lo, hi, {}, heads_[b]});
        heads_[b] = int(nodes_.size()) - 1;
        return nodes_.back().faces;
    }

    template <class F>
    void forEach(F f) {
        for (int head : heads_)
            for (int n = head; n != -1; n = nodes_[n].next)
                f(nodes_[n]);
    }

private:
    // Moves every node, bucket by bucket and each chain from its head, to
    // the head of its new bucket.
    void rebuild(std::size_t count) {
        std::vector<int> old(count, -1);
        old.swap(heads_);
        for (int head : old)
            for (int n = head; n != -1;) {
                const int next = nodes_[n].next;
                const std::size_t b = nodes_[n].hash % count;
                nodes_[n].next = heads_[b];
                heads_[b] = n;
                n = next;
            }
    }

    std::vector<int> heads_;
    std::vector<Node> nodes_;
};

bool fuzzyZero(float d) { return std::fabs(d) <= (std::fabs(d) + 1.0f) * 0.00001f; }

// Gives the first NONE slot of the face the edge reference.
void attach(MeshAlg::Face& face, int edgeRef) {
    for (int& slot : face.edgeIndex)
        if (slot == MeshAlg::NONE) {
            slot = edgeRef;
            return;
        }
}

// The end vertex of an edge as a face runs it (r = e or ~e).
int endOf(const Array<MeshAlg::Edge>& edges, int r) {
    return r >= 0 ? edges[r].vertexIndex[1] : edges[~r].vertexIndex[0];
}
int startOf(const Array<MeshAlg::Edge>& edges, int r) {
    return r >= 0 ? edges[r].vertexIndex[0] : edges[~r].vertexIndex[1];
}

}  // namespace

Vector3 MeshAlg::directionOrZero(const Vector3& v) {
    const float length = v.length();
    if (fuzzyZero(length))
        return Vector3();
    if (std::fabs(length - 1.0f) <= (length + 1.0f) * 0.00001f)
        return v;
    return v / length;
}

void MeshAlg::computeAdjacency(const Array<Vector3>& geometry, const Array<int>& indices, Array<Face>& faces,
                               Array<Edge>& edges, Array<Vertex>& vertices) {
    faces.resize(0);
    edges.resize(0);
    vertices.resize(0);
    vertices.resize(geometry.size());
    const int triangles = indices.size() / 3;
    for (int i = 0; i < triangles * 3; ++i)
        if (indices[i] < 0 || indices[i] >= geometry.size())
            throw std::out_of_range("MeshAlg::computeAdjacency: index " + std::to_string(indices[i]) + " outside " +
                                    std::to_string(geometry.size()) + " vertices");

    EdgeTable table;
    std::vector<Vector3> normals(triangles);
    for (int t = 0; t < triangles; ++t) {
        Face face;
        for (int j = 0; j < 3; ++j) {
            face.vertexIndex[j] = indices[3 * t + j];
            face.edgeIndex[j] = NONE;
            vertices[face.vertexIndex[j]].faceIndex.append(t);
        }
        faces.append(face);
        const Vector3& p0 = geometry[face.vertexIndex[0]];
        normals[t] = directionOrZero((geometry[face.vertexIndex[1]] - p0).cross(geometry[face.vertexIndex[2]] - p0));
        for (int j = 0; j < 3; ++j) {
            const int a = face.vertexIndex[j], b = face.vertexIndex[(j + 1) % 3];
            if (a > b)
                table.entry(b, a).push_back(~t);
            else
                table.entry(a, b).push_back(t);
        }
    }

    const auto faceOf = [](int r) { return r >= 0 ? r : ~r; };
    table.forEach([&](EdgeTable::Node& node) {
        std::vector<int>& list = node.faces;
        while (!list.empty()) {
            const int f = list.back();
            list.pop_back();
            int partner = -1;
            float bestDot = 0.0f;
            for (int k = int(list.size()) - 1; k >= 0; --k) {
                if ((list[k] >= 0) == (f >= 0))
                    continue;
                const float d = normals[faceOf(list[k])].dot(normals[faceOf(f)]);
                if (partner < 0 || d > bestDot) {
                    partner = k;
                    bestDot = d;
                }
            }
            const int e = edges.size();
            Edge edge;
            edge.vertexIndex[0] = node.lo;
            edge.vertexIndex[1] = node.hi;
            edge.faceIndex[0] = edge.faceIndex[1] = NONE;
            for (int r : {f, partner < 0 ? NONE : list[partner]}) {
                if (r == NONE)
                    continue;
                if (r >= 0) {
                    edge.faceIndex[0] = r;
                    attach(faces[r], e);
                } else {
                    edge.faceIndex[1] = ~r;
                    attach(faces[~r], ~e);
                }
            }
            edges.append(edge);
            if (partner >= 0) {
                list[partner] = list.back();
                list.pop_back();
            }
        }
    });

    // Interior edges keep their order at the front; boundary edges fill the
    // back from the end, so they come out in reverse order.
    const int count = edges.size();
    std::vector<int> renumber(count);
    int front = 0, back = count - 1;
    for (int e = 0; e < count; ++e) {
        const bool boundary = edges[e].faceIndex[0] == NONE || edges[e].faceIndex[1] == NONE;
        renumber[e] = boundary ? back-- : front++;
    }
    Array<Edge> ordered;
    ordered.resize(count);
    for (int e = 0; e < count; ++e)
        ordered[renumber[e]] = edges[e];
    edges = ordered;
    for (int t = 0; t < faces.size(); ++t)
        for (int& r : faces[t].edgeIndex)
            if (r != NONE)
                r = r >= 0 ? renumber[r] : ~renumber[~r];

    // Slot 1 continues where slot 0 ends, so the slots run around the face.
    for (int t = 0; t < faces.size(); ++t) {
        int* slot = faces[t].edgeIndex;
        if (slot[0] == NONE || slot[1] == NONE)
            continue;
        if (endOf(edges, slot[0]) != startOf(edges, slot[1]))
            std::swap(slot[1], slot[2]);
    }

    for (int e = 0; e < count; ++e) {
        vertices[edges[e].vertexIndex[0]].edgeIndex.append(e);
        vertices[edges[e].vertexIndex[1]].edgeIndex.append(~e);
    }
}

}  // namespace V3D
