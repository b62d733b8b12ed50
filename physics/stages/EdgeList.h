// The joints or the contacts of one primitive, each with its far end.
#pragma once

#include <cstdint>
#include <vector>

namespace VNT {

class Edge;
class Primitive;

class EdgeList {
public:
    explicit EdgeList(Primitive* owner) : owner(owner) {}

    int size() const { return static_cast<int>(edges.size()); }
    Edge* getEdge(int i) const { return edges[i]; }

    void insert(Edge* e);
    void remove(Edge* e);
    // The first edge whose far end is other, or null.
    Edge* find(const Primitive* other) const;

private:
    std::int32_t& indexIn(Edge* e) const;

    Primitive* owner;
    // Grows by half, not twofold: a primitive in a pile has dozens of
    // broadphase contacts and every one of them is in two lists.
    std::vector<Edge*> edges;
};

}  // namespace VNT
