// The diagnostics switches that the world reads: display switches of the
// adornment passes and the pacing and physics switches of the run loop.
#pragma once

namespace VNT {
namespace DebugSwitches {

bool showModelCoords();
bool showWorldCoords();
bool showPartCoords();
bool showAnchors();
bool showUnalignedParts();
// "30FpsThrottle": the run loop keeps to 30 steps a second.
bool fpsThrottle();
// "DistributedPhysics": a client simulates physics too.
bool distributedPhysics();

}  // namespace DebugSwitches
}  // namespace VNT
