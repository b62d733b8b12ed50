/*
 * Holds one process-wide mode in an atomic integer; relaxed access is enough because no other data
 * is published through it.
 */
#include "core/settings/PhysicsThrottle.h"

#include <atomic>

namespace VNT {
namespace PhysicsThrottle {

namespace {
std::atomic<int> mode{DefaultAuto};
}  // namespace

Mode getMode() { return static_cast<Mode>(mode.load(std::memory_order_relaxed)); }

void setMode(Mode value) { mode.store(value, std::memory_order_relaxed); }

}  // namespace PhysicsThrottle
}  // namespace VNT
