// The identifier of a networked object: the address of the system that owns
// it and a local number. A process-wide peer-to-peer flag decides whether the
// address counts in comparisons and on the wire.
#pragma once

#include "transport/net/PeerAddress.h"

#include <cstdint>

namespace VNT {

class BitStream;

struct NetworkObjectId {
    PeerAddress address = UnassignedAddress;
    std::uint16_t localNumber = 0xFFFF;

    static void SetPeerToPeer(bool on);
    static bool IsPeerToPeer();

    bool operator==(const NetworkObjectId& other) const;
    bool operator!=(const NetworkObjectId& other) const { return !(*this == other); }

    // Peer to peer: the binary address (its four bytes a.b.c.d), the 16-bit
    // port and the 16-bit local number; otherwise the local number alone.
    void Write(BitStream& out) const;
    bool Read(BitStream& in);
};

constexpr NetworkObjectId UnassignedNetworkObjectId{};

}  // namespace VNT
