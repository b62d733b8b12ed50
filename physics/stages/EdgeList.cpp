#include "physics/stages/EdgeList.h"

#include "physics/stages/Edge.h"

namespace VNT {

std::int32_t& EdgeList::indexIn(Edge* e) const { return e->primitive0 == owner ? e->index0 : e->index1; }

void EdgeList::insert(Edge* e) {
    if (edges.size() == edges.capacity())
        edges.reserve(edges.size() + edges.size() / 2 + 4);
    indexIn(e) = static_cast<std::int32_t>(edges.size());
    edges.push_back(e);
}

void EdgeList::remove(Edge* e) {
    std::int32_t& index = indexIn(e);
    Edge* moved = edges.back();
    edges[index] = moved;
    indexIn(moved) = index;
    edges.pop_back();
    index = -1;
}

Edge* EdgeList::find(const Primitive* other) const {
    for (Edge* e : edges)
        if (e->otherPrimitive(owner) == other)
            return e;
    return nullptr;
}

}  // namespace VNT
