#include "physics/stages/EdgeList.h"

#include "physics/stages/Edge.h"

namespace VNT {

std::int32_t& EdgeList::indexIn(Edge* e) const { return e->primitive0 == owner ? e->index0 : e->index1; }

void EdgeList::insert(Edge* e) {
    indexIn(e) = edges.size();
    edges.append(e);
    others.append(e->otherPrimitive(owner));
}

void EdgeList::remove(Edge* e) {
    std::int32_t& index = indexIn(e);
    const int last = edges.size() - 1;
    Edge* moved = edges[last];
    edges[index] = moved;
    others[index] = others[last];
    indexIn(moved) = index;
    edges.resize(last, false);
    others.resize(last, false);
    index = -1;
}

Edge* EdgeList::find(const Primitive* other) const {
    for (int i = 0; i < others.size(); ++i)
        if (others[i] == other)
            return edges[i];
    return nullptr;
}

}  // namespace VNT
