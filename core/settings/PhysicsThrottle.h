// The environmental physics throttle mode, held here so that the
// diagnostics settings can show and store it without depending on the
// physics kernel. The physics world reads it; its own throttle enumeration
// has the same values.
#pragma once

namespace VNT {
namespace PhysicsThrottle {

enum Mode { DefaultAuto = 0, Disabled = 1, Random = 2, Always = 3 };

// DefaultAuto until set. Plain process-wide value: a reader on another
// thread sees the old or the new mode.
Mode getMode();
void setMode(Mode mode);

}  // namespace PhysicsThrottle
}  // namespace VNT
