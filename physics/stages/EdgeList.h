// The joints or the contacts of one primitive, each with its far end.
#pragma once

#include "V3D/Array.h"

#include <cstdint>

namespace VNT {

class Edge;
class Primitive;

class EdgeList {
public:
    explicit EdgeList(Primitive* owner) : owner(owner) {}

    int size() const { return edges.size(); }
    Edge* getEdge(int i) const { return edges[i]; }
    Primitive* getOther(int i) const { return others[i]; }

    void insert(Edge* e);
    void remove(Edge* e);
    // The first edge whose far end is other, or null.
    Edge* find(const Primitive* other) const;

private:
    std::int32_t& indexIn(Edge* e) const;

    Primitive* owner;
    V3D::Array<Edge*> edges;
    V3D::Array<Primitive*> others;
};

}  // namespace VNT
