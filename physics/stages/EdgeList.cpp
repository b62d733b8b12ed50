#include "physics/stages/EdgeList.h"

#include "physics/stages/Edge.h"

namespace VNT {

std::int32_t& EdgeList::indexIn(Edge* e) const { return e->primitive0 == owner ? e->index0 : e->index1; }

void EdgeList::insert(Edge* e) {
    if (edges.size() == edges.capacity()) {
        const std::size_t grown = edges.size() + edges.size() / 2 + 4;
        edges.reserve(grown);
        others.reserve(grown);
    }
    indexIn(e) = static_cast<std::int32_t>(edges.size());
    edges.push_back(e);
    others.push_back(e->otherPrimitive(owner));
}

void EdgeList::remove(Edge* e) {
    std::int32_t& index = indexIn(e);
    Edge* moved = edges.back();
    edges[index] = moved;
    others[index] = others.back();
    indexIn(moved) = index;
    edges.pop_back();
    others.pop_back();
    index = -1;
}

Edge* EdgeList::find(const Primitive* other) const {
    for (std::size_t i = 0; i < others.size(); ++i)
        if (others[i] == other)
            return edges[i];
    return nullptr;
}

}  // namespace VNT
