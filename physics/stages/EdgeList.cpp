/*
 * Keeps a primitive's edges in an unordered array, with each edge storing its own position for
 * that end, so removal needs no search.
 */
#include "physics/stages/EdgeList.h"

#include "physics/stages/Edge.h"

namespace VNT {

void EdgeList::insert(Edge* e, const Primitive* owner) {
    if (edges.size() == edges.capacity())
        edges.reserve(edges.empty() ? 1 : edges.size() + edges.size() / 4 + 4);
    e->indexIn(owner) = static_cast<std::int32_t>(edges.size());
    edges.push_back(e);
}

// The edge must be in the list. The last edge fills the gap, so removing B from A, B, C leaves A,
// C.
void EdgeList::remove(Edge* e, const Primitive* owner) {
    std::int32_t& index = e->indexIn(owner);
    Edge* moved = edges.back();
    edges[index] = moved;
    moved->indexIn(owner) = index;
    edges.pop_back();
    // Comes last because the edge may itself be the one moved.
    index = -1;
}

Edge* EdgeList::find(const Primitive* other, const Primitive* owner) const {
    for (Edge* e : edges)
        if (e->otherPrimitive(owner) == other)
            return e;
    return nullptr;
}

}  // namespace VNT
