// Random integers drawn from the Windows runtime's rand() sequence, so that
// a seeded run picks the same values as the original program.
#pragma once

namespace V3D {

// min(high, floor(rand() * (high - low + 1) / 32767 + low)): a roughly
// uniform integer in low..high, high itself only when rand() is 32767.
int iRandom(int low, int high);

}  // namespace V3D
