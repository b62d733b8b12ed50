// What receives the datagrams that UdpSockets reads: the peer's handler of
// raw datagrams.
#pragma once

#include <cstdint>

namespace VNT {

class DatagramHandler {
public:
    virtual ~DatagramHandler() = default;
    // data is valid only during the call; the handler may modify it in place.
    virtual void HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t binaryAddress,
                                std::uint16_t port, std::uint32_t socketIndex) = 0;
};

}  // namespace VNT
