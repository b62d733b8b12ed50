// The joints or the contacts of one primitive, each with its far end.
#pragma once

#include <cstdint>
#include <vector>

namespace VNT {

class Edge;
class Primitive;

class EdgeList {
public:
    int size() const { return static_cast<int>(edges.size()); }
    Edge* getEdge(int i) const { return edges[i]; }

    // The list's primitive is given by the caller (it holds the list).
    void insert(Edge* e, const Primitive* owner);
    void remove(Edge* e, const Primitive* owner);
    // The first edge whose far end is other, or null.
    Edge* find(const Primitive* other, const Primitive* owner) const;

private:
    // Grows by a quarter, not twofold: a primitive in a pile has dozens of
    // broadphase contacts and every one of them is in two lists. The first
    // room is for one edge: most primitives have one joint (to the ground).
    std::vector<Edge*> edges;
};

}  // namespace VNT
