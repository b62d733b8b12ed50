// The description of one socket for a peer to open: a port (0 lets the
// system choose) and a host address text (empty: all local interfaces).
#pragma once

#include <cstdint>
#include <cstring>

namespace VNT {

struct SocketBinding {
    static constexpr std::size_t maximumHostChars = 32;

    std::uint16_t port = 0;
    char hostAddress[maximumHostChars + 1] = "";

    SocketBinding() = default;
    SocketBinding(std::uint16_t port, const char* host) : port(port) {
        if (host) {
            std::strncpy(hostAddress, host, maximumHostChars);
            hostAddress[maximumHostChars] = '\0';
        }
    }
};

}  // namespace VNT
