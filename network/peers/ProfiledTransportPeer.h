// The transport peer of a network peer: each pass of its update thread is
// timed by the peer's "Packets Thread" profiler.
#pragma once

#include "transport/peer/TransportPeer.h"

namespace VNT {

namespace Profiling {
class CodeProfiler;
}

namespace Network {

class ProfiledTransportPeer : public TransportPeer {
public:
    // The profiler must outlive the transport peer.
    explicit ProfiledTransportPeer(Profiling::CodeProfiler* profiler) : profiler(profiler) {}

protected:
    bool RunUpdate() override;

private:
    Profiling::CodeProfiler* profiler;
};

}  // namespace Network
}  // namespace VNT
