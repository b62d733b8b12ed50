// Where a new character starts when others stand where it would: beside
// them, never inside them.
#pragma once

#include "V3D/Vector3.h"

#include <vector>

namespace VNT {

class ModelInstance;
class Workspace;

// The horizontal offset from `at` to the first place of a fixed search order
// (rings of a square grid, 5 studs apart, nearest ring first) where no
// other character's torso stands within the width of a character; zero
// when `at` is clear already. The others' heights do not matter: a
// character dropped above another lands on it. The order of `others` does
// not change the answer.
V3D::Vector3 clearSpawnOffset(const V3D::Vector3& at, const std::vector<V3D::Vector3>& others);

// Moves the character, just placed in the workspace, aside to the place
// clearSpawnOffset finds among the workspace's other characters.
void standClearOfCharacters(Workspace& workspace, ModelInstance& character);

}  // namespace VNT
