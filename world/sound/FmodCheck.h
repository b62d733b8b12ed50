// The two checks of sound-system results and the vector conversion that
// every sound class uses.
#pragma once

#include "platform/sound/FmodTypes.h"
#include "V3D/Vector3.h"

namespace VNT {
namespace Soundscape {

// 0 passes; any other result prints "The sound system reported error %d:
// %s" (the number and the library's text) as a warning and throws
// std::runtime_error with it.
void checkFmod(FMOD_RESULT result);
// A non-zero result prints the same text as a warning, only while the
// diagnostics setting "SoundWarnings" is on; never throws.
void warnFmod(FMOD_RESULT result);
// Denormal components become 0; false when a component is then not finite;
// otherwise each component is clamped to [-5000, 5000].
bool toFmodVector(const V3D::Vector3& v, FMOD_VECTOR& out);

}  // namespace Soundscape
}  // namespace VNT
