/*
 * Opens, reads and writes non-blocking UDP sockets whose handles the caller holds. A received
 * datagram goes straight from a stack buffer to the handler, while the sends funnel into one
 * routine that turns socket results into 0, an error code or -1. Binding and sending take host
 * texts as dotted addresses; names are looked up only by the calls made for that.
 */
#include "transport/net/UdpSockets.h"

#include "transport/net/DatagramHandler.h"

#include <cstring>
#include <vector>

namespace VNT {

win::SOCKET UdpSockets::CreateBoundSocket(std::uint16_t port, const char* hostAddress) {
    win::SOCKET s = win::socketUdp();
    if (s == win::INVALID_SOCKET)
        return win::INVALID_SOCKET;
    // No address sharing: a port another socket holds (a second server on
    // this machine's port) is refused, rather than both taking each
    // other's datagrams.
    win::setsockopt(s, win::SocketOption::ReceiveBuffer, receiveBufferBytes);
    win::setsockopt(s, win::SocketOption::SendBuffer, sendBufferBytes);
    // Without this a read with nothing waiting would block in recvfrom instead of returning.
    win::ioctlsocketNonBlocking(s, true);
    win::setsockopt(s, win::SocketOption::Broadcast, 1);
    std::uint32_t address = 0;  // any address
    if (hostAddress && hostAddress[0] != '\0')
        address = win::inet_addr(hostAddress);
    if (win::bind(s, address, port) == win::SOCKET_ERROR) {
        // The caller gets no handle on this path, so the socket must be closed here.
        win::closesocket(s);
        return win::INVALID_SOCKET;
    }
    return s;
}

int UdpSockets::ReceiveOne(win::SOCKET s, DatagramHandler& handler, int* errorCode, std::uint32_t socketIndex) {
    if (s == win::INVALID_SOCKET) {
        *errorCode = -1;
        return -1;
    }
    std::uint8_t buffer[maximumDatagramBytes];
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    const int length = win::recvfrom(s, buffer, sizeof buffer, &from, &fromPort);
    *errorCode = 0;
    if (length <= 0)
        return 0;
    handler.HandleDatagram(buffer, std::uint32_t(length), from, fromPort, socketIndex);
    return 1;
}

int UdpSockets::SendTo(win::SOCKET s, const std::uint8_t* data, int length, std::uint32_t binaryAddress,
                       std::uint16_t port) {
    if (s == win::INVALID_SOCKET)
        return -1;
    if (!data || length < 1)
        return win::WSAEINVAL;
    // Only a result of 0 is tried again; an error ends the loop at once, and after 16 zeros the
    // caller gets WSAENOBUFS.
    for (int attempt = 0; attempt < maximumZeroByteSends; ++attempt) {
        const int sent = win::sendto(s, data, length, binaryAddress, port);
        if (sent == win::SOCKET_ERROR)
            return win::WSAGetLastError();
        if (sent > 0)
            return 0;
    }
    return win::WSAENOBUFS;
}

int UdpSockets::SendToHost(win::SOCKET s, const std::uint8_t* data, int length, const char* host, std::uint16_t port) {
    // A text that is not a dotted address would read as 255.255.255.255 and
    // go out as a broadcast; only that text itself means broadcast.
    const std::uint32_t address = win::inet_addr(host);
    // An invalid socket still takes precedence over a bad host, as it does over bad data in
    // SendTo, so -1 means the same from both.
    if (address == win::INADDR_NONE && (!host || std::strcmp(host, "255.255.255.255") != 0))
        return s == win::INVALID_SOCKET ? -1 : win::WSAEINVAL;
    return SendTo(s, data, length, address, port);
}

int UdpSockets::SendWithTtl1(win::SOCKET s, const std::uint8_t* data, int length, const char* host,
                             std::uint16_t port) {
    if (s == win::INVALID_SOCKET)
        return -1;
    int oldTtl = 0;
    // The time-to-live belongs to the socket, not to one datagram, so later sends would keep the 1
    // if it were not put back. Only a value really read is restored; otherwise the 0 above would
    // be set.
    const bool haveOld = win::getsockopt(s, win::SocketOption::TimeToLive, &oldTtl) == 0;
    win::setsockopt(s, win::SocketOption::TimeToLive, 1);
    const int result = SendToHost(s, data, length, host, port);
    if (haveOld)
        win::setsockopt(s, win::SocketOption::TimeToLive, oldTtl);
    return result;
}

std::string UdpSockets::ResolveHostName(const char* name) {
    std::vector<std::uint32_t> addresses;
    // A lookup that succeeds with no addresses counts as failed too, which keeps the index below
    // valid.
    if (!win::gethostbyname(name, addresses) || addresses.empty())
        return std::string();
    return win::inet_ntoa(addresses[0]);
}

void UdpSockets::GetLocalAddresses(char (&table)[10][16]) {
    char hostName[81];
    if (win::gethostname(hostName, sizeof hostName) == win::SOCKET_ERROR)
        return;
    std::vector<std::uint32_t> addresses;
    if (!win::gethostbyname(hostName, addresses))
        return;
    for (std::size_t i = 0; i < addresses.size() && i < 10; ++i) {
        const std::string text = win::inet_ntoa(addresses[i]);
        std::strncpy(table[i], text.c_str(), 15);
        table[i][15] = '\0';
    }
}

std::uint16_t UdpSockets::GetBoundPort(win::SOCKET s) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // After binding to port 0, this tells which port the system chose.
    if (s == win::INVALID_SOCKET || win::getsockname(s, &address, &port) == win::SOCKET_ERROR)
        return 0;
    return port;
}

}  // namespace VNT
