/*
 * Wraps the base transport's update pass in a profiler scope, which closes once the pass returns.
 */
#include "network/peers/ProfiledTransportPeer.h"

#include "core/profiling/Profiler.h"

namespace VNT {
namespace Network {

bool ProfiledTransportPeer::RunUpdate() {
    Profiling::CodeProfilerScope scope(*profiler);
    return TransportPeer::RunUpdate();
}

}  // namespace Network
}  // namespace VNT
