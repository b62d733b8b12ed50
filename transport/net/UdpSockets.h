// The UDP socket calls of the transport, each a thin layer over the socket
// layer. No state.
#pragma once

#include "platform/net/Winsock.h"

#include <cstdint>
#include <string>

namespace VNT {

class DatagramHandler;

class UdpSockets {
public:
    // The largest datagram the transport reads.
    static constexpr int maximumDatagramBytes = 1492;
    static constexpr int receiveBufferBytes = 262144;
    static constexpr int sendBufferBytes = 16384;
    // A send that the system keeps answering with 0 bytes is given up after
    // this many tries, so that the update thread cannot spin for ever.
    static constexpr int maximumZeroByteSends = 16;

    // An IPv4 datagram socket with address reuse, the transport's buffer
    // sizes, non-blocking mode and broadcast, bound to the port and the host
    // text's address (any address for null or empty); INVALID_SOCKET when it
    // cannot be created or bound.
    static win::SOCKET CreateBoundSocket(std::uint16_t port, const char* hostAddress);

    // Reads one datagram and hands it to the handler. 1 when one was handed
    // on; 0 with error code 0 when there was nothing to hand on (nothing
    // waiting, a failed read, or a datagram of 0 bytes, which anyone may
    // send and which must not stop the peer); -1 with error code -1 for an
    // invalid socket.
    static int ReceiveOne(win::SOCKET s, DatagramHandler& handler, int* errorCode, std::uint32_t socketIndex);

    // 0 on success, the Winsock error code on failure, -1 for an invalid
    // socket.
    static int SendTo(win::SOCKET s, const std::uint8_t* data, int length, std::uint32_t binaryAddress,
                      std::uint16_t port);
    // The host is a dotted address; any other text is refused (WSAEINVAL)
    // rather than sent as a broadcast.
    static int SendToHost(win::SOCKET s, const std::uint8_t* data, int length, const char* host, std::uint16_t port);
    // Sends with an IP time-to-live of 1, then puts the socket's own back.
    static int SendWithTtl1(win::SOCKET s, const std::uint8_t* data, int length, const char* host, std::uint16_t port);

    // The dotted form of the first address of the name; empty when the
    // lookup fails.
    static std::string ResolveHostName(const char* name);

    // The dotted forms of up to 10 addresses of this machine, in order;
    // entries the caller cleared stay empty.
    static void GetLocalAddresses(char (&table)[10][16]);

    // The port the socket is bound to; 0 when the system cannot tell.
    static std::uint16_t GetBoundPort(win::SOCKET s);
};

}  // namespace VNT
