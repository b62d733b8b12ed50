// Takes over the sends of a transport peer to systems it has no connection
// with (a relay through another peer, for instance).
#pragma once

#include "transport/net/PeerAddress.h"
#include "transport/reliability/SendTypes.h"

#include <cstdint>

namespace VNT {

class PeerRouter {
public:
    virtual ~PeerRouter() = default;
    // Sends lengthBits bits of data towards the address; the result is the
    // result of the peer's send.
    virtual bool Send(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                      SendReliability reliability, std::uint8_t orderingChannel, PeerAddress address) = 0;
};

}  // namespace VNT
