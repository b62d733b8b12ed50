/*
 * Refills a count by the time passed since the last call, up to the burst, and takes one when a
 * whole one is left.
 */
#include "network/peers/CreationAllowance.h"

#include <algorithm>

namespace VNT {
namespace Network {

bool CreationAllowance::take(double now) {
    if (!started) {
        started = true;
        updated = now;
    }
    if (now > updated)
        instances = std::min(burstInstances, instances + (now - updated) * instancesPerSecond);
    // Never set back, so a clock that steps back cannot earn the same time twice.
    updated = std::max(updated, now);
    if (instances < 1.0)
        return false;
    instances -= 1.0;
    return true;
}

}  // namespace Network
}  // namespace VNT
