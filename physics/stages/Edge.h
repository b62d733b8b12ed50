// A joint or a contact between one or two primitives.
#pragma once

#include "physics/stages/IPipelined.h"

#include <cstdint>

namespace VNT {

class Primitive;

class Edge : public IPipelined {
public:
    Edge(Primitive* primitive0, Primitive* primitive1) : primitive0(primitive0), primitive1(primitive1) {}

    virtual bool isContact() const = 0;
    virtual void setPrimitive(std::int32_t i, Primitive* p) = 0;

    Primitive* getPrimitive(int i) const { return i == 0 ? primitive0 : primitive1; }
    // The end other than p (null for a single-primitive edge).
    Primitive* otherPrimitive(const Primitive* p) const { return p == primitive0 ? primitive1 : primitive0; }
    // Two different, non-null ends.
    bool linksTwoPrimitives() const { return primitive0 && primitive1 && primitive0 != primitive1; }
    // The edge's position in the edge list of its end p.
    std::int32_t& indexIn(const Primitive* p) { return p == primitive0 ? index0 : index1; }
    std::int32_t indexIn(const Primitive* p) const { return p == primitive0 ? index0 : index1; }

    // The small members follow the two pointers, the byte last: a contact
    // fills the rest of the word with small members of its own (a world
    // holds one contact per broadphase pair).
    Primitive* primitive0;
    Primitive* primitive1;
    std::int32_t index0 = -1;
    std::int32_t index1 = -1;
    // Position in the tree stage's list of edges waiting for its update; -1
    // when not waiting.
    std::int32_t treePendingIndex = -1;
    // The sleep stage's state of the edge (its own small enumeration).
    std::int8_t sleepState = 0;
};

}  // namespace VNT
