// The random source of the mesh builders (normal tilts, face variations,
// brick variation slots). Any source whose values spread evenly over
// 0..32767 serves; the program uses the Windows runtime's rand() sequence,
// tests install a source of their own to pin the draws.
#pragma once

#include <functional>

namespace VNT::ViewNew {

// Answers a value in 0..32767.
using MeshRandomSource = std::function<int()>;

// The next value of the installed source.
int meshRand();
// Installs a source; an empty one restores the runtime's sequence. Install
// it before any builder runs: the source is not guarded against a builder
// drawing from it on another thread meanwhile.
void setMeshRandomSource(MeshRandomSource source);
// An integer in low..high from one draw, spread as the math library's
// iRandom spreads rand(): high itself only for the largest draw.
int meshRandomInRange(int low, int high);

}  // namespace VNT::ViewNew
