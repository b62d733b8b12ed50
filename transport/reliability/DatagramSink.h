// Where a datagram link sends its datagrams when it is not to use its
// socket: the in-memory channels of tests and tools.
#pragma once

#include "transport/net/PeerAddress.h"

#include <cstdint>

namespace VNT {

class DatagramSink {
public:
    virtual ~DatagramSink() = default;
    virtual void SendDatagram(const std::uint8_t* data, std::uint32_t length, PeerAddress to) = 0;
};

}  // namespace VNT
