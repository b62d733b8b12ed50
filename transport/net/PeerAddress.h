// The transport address of a peer: a binary IPv4 address in network byte
// order (as the socket layer returns it) and a port in host byte order.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

struct PeerAddress {
    std::uint32_t binaryAddress = 0xFFFFFFFFu;
    std::uint16_t port = 0xFFFF;

    constexpr PeerAddress() = default;
    constexpr PeerAddress(std::uint32_t binaryAddress, std::uint16_t port) : binaryAddress(binaryAddress), port(port) {}

    bool operator==(const PeerAddress& other) const {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const PeerAddress& other) const { return !(*this == other); }
    bool operator<(const PeerAddress& other) const { return Compare(*this, other) < 0; }
    // -1, 0 or 1: by binary address (unsigned), then port.
    static int Compare(const PeerAddress& a, const PeerAddress& b);

    // a.b.c.d, with ":port" when asked. A fresh text per call, so that the
    // update thread and the game thread never share a buffer.
    std::string ToString(bool withPort = true) const;

    // Sets the address from "host", "host:port" or ":port". "localhost" gives
    // 127.0.0.1, a host name gives 255.255.255.255, an empty host keeps
    // the address and an empty port keeps the port.
    void SetFromText(const char* text);
};

// No address for lookups; every connection for broadcasts.
constexpr PeerAddress UnassignedAddress{0xFFFFFFFFu, 0xFFFF};

}  // namespace VNT
