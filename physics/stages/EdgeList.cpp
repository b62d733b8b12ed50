#include "physics/stages/EdgeList.h"

#include "physics/stages/Edge.h"

namespace VNT {

namespace {

// The edge's position in the list of its end owner.
std::int32_t& indexIn(Edge* e, const Primitive* owner) { return e->primitive0 == owner ? e->index0 : e->index1; }

}  // namespace

void EdgeList::insert(Edge* e, const Primitive* owner) {
    if (edges.size() == edges.capacity())
        edges.reserve(edges.empty() ? 1 : edges.size() + edges.size() / 4 + 4);
    indexIn(e, owner) = static_cast<std::int32_t>(edges.size());
    edges.push_back(e);
}

void EdgeList::remove(Edge* e, const Primitive* owner) {
    std::int32_t& index = indexIn(e, owner);
    Edge* moved = edges.back();
    edges[index] = moved;
    indexIn(moved, owner) = index;
    edges.pop_back();
    index = -1;
}

Edge* EdgeList::find(const Primitive* other, const Primitive* owner) const {
    for (Edge* e : edges)
        if (e->otherPrimitive(owner) == other)
            return e;
    return nullptr;
}

}  // namespace VNT
