// Crowds of rods the world's cases make, and which of a scene's parts are in
// the world.
#pragma once

#include "physics/PhysicsScene.h"
#include "physics/Primitive.h"

#include <cstddef>

namespace VNT {
namespace test {

// A lattice of rods above the plate, made in one step: `perLine` rods along
// x in each of `lines` rows of cells, then as many along z in each column,
// their centres at heights `xHeight` and `zHeight`.
inline void latticeOfRods(test::Scene& s, int lines, int perLine, float xHeight, float zHeight) {
    s.plate();
    const float half = 4.0f * float(lines), length = 8.0f * float(lines) - 2.0f;
    for (int along = 0; along < 2; ++along)
        for (int line = 0; line < lines; ++line)
            for (int k = 0; k < perLine; ++k) {
                const float across = -half + 8.0f * float(line) + 4.0f + 0.01f * float(k);
                const V3D::Vector3 size = along == 0 ? V3D::Vector3(length, 1, 1) : V3D::Vector3(1, 1, length);
                const V3D::Vector3 at =
                    along == 0 ? V3D::Vector3(0, xHeight, across) : V3D::Vector3(across, zHeight, 0);
                s.add(size, at);
            }
}

// 960 rods: 10 along x in each of 48 rows of cells, then 10 along z in each
// of 48 columns, laid on them. No cell holds more than 20 entries, yet each
// rod along z meets 480 along x: the contacts made outrun a step's budget
// for two steps.
inline void crowdOfRods(test::Scene& s) { latticeOfRods(s, 48, 10, 3, 4); }

// How many of the scene's parts, from the first on, are in the world; the
// rest must all be out of it.
inline int enteredPrefix(const test::Scene& s) {
    std::size_t k = 0;
    while (k < s.parts.size() && s.parts[k]->getWorld())
        ++k;
    for (std::size_t i = k; i < s.parts.size(); ++i)
        if (s.parts[i]->getWorld())
            return -1;
    return static_cast<int>(k);
}

}  // namespace test
}  // namespace VNT
