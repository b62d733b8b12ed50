#include "world/DebugSwitches.h"

namespace VNT {
namespace DebugSwitches {

// The defaults of the diagnostics settings, until those carry the switches.
bool showModelCoords() { return false; }
bool showWorldCoords() { return false; }
bool showPartCoords() { return false; }
bool showAnchors() { return false; }
bool showUnalignedParts() { return false; }
bool fpsThrottle() { return true; }
bool distributedPhysics() { return false; }

}  // namespace DebugSwitches
}  // namespace VNT
