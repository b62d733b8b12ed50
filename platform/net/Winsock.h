// The Winsock 2 calls the transport makes on IPv4 datagram sockets, in the
// shape the transport expects: handles, SOCKET_ERROR results and a per-thread
// last error with the Winsock codes. Addresses are binary IPv4 addresses in
// network byte order; ports are in host byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win {

using SOCKET = std::intptr_t;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
// inet_addr's answer for a text that is not a dotted address.
constexpr std::uint32_t INADDR_NONE = 0xFFFFFFFFu;

// Winsock error codes that callers tell apart.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAEHOSTUNREACH = 10065;

// The socket options the transport sets and reads.
enum class SocketOption {
    ReuseAddress,   // SOL_SOCKET SO_REUSEADDR
    ReceiveBuffer,  // SOL_SOCKET SO_RCVBUF, bytes
    SendBuffer,     // SOL_SOCKET SO_SNDBUF, bytes
    Broadcast,      // SOL_SOCKET SO_BROADCAST
    TimeToLive,     // IPPROTO_IP IP_TTL
};

// The last Winsock error of the calling thread.
int WSAGetLastError();
void WSASetLastError(int code);

// An IPv4 datagram socket, or INVALID_SOCKET.
SOCKET socketUdp();
int closesocket(SOCKET s);
int setsockopt(SOCKET s, SocketOption option, int value);
int getsockopt(SOCKET s, SocketOption option, int* value);
// FIONBIO: non-blocking mode on or off.
int ioctlsocketNonBlocking(SOCKET s, bool nonBlocking);
int bind(SOCKET s, std::uint32_t binaryAddress, std::uint16_t port);
int getsockname(SOCKET s, std::uint32_t* binaryAddress, std::uint16_t* port);

// Bytes sent, or SOCKET_ERROR.
int sendto(SOCKET s, const void* data, int length, std::uint32_t binaryAddress, std::uint16_t port);

// Reads one datagram into the buffer. Returns its length, or SOCKET_ERROR;
// a datagram longer than the buffer is consumed and fails with WSAEMSGSIZE,
// as Winsock reports it. A datagram of 0 bytes returns 0.
int recvfrom(SOCKET s, void* buffer, int capacity, std::uint32_t* fromAddress, std::uint16_t* fromPort);

// select() on one socket for reading: 1 when a datagram waits, 0 when the
// timeout passed first, SOCKET_ERROR on failure.
int selectReadable(SOCKET s, int timeoutMicroseconds);

// The dotted-decimal parser: INADDR_NONE for anything else.
std::uint32_t inet_addr(const char* text);
// The dotted form a.b.c.d of a binary address.
std::string inet_ntoa(std::uint32_t binaryAddress);

// The machine's host name; SOCKET_ERROR when it does not fit the buffer.
int gethostname(char* name, int capacity);
// The IPv4 addresses the name resolves to, in the system's order; false when
// the lookup fails.
bool gethostbyname(const char* name, std::vector<std::uint32_t>& addresses);

}  // namespace win
