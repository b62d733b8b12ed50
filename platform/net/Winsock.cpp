/*
 * Puts Winsock-shaped calls on top of POSIX sockets. Most wrappers make one or two system calls,
 * and when one fails they go through fail(), which translates errno into a per-thread code and
 * returns SOCKET_ERROR. Requests rejected before any system call store their code directly.
 * Addresses pass through unchanged in network byte order, while ports are swapped on the way in
 * and out. The name and address parsing functions report failure by their return value alone and
 * leave the last error untouched.
 */
#include "platform/net/Winsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace win {

namespace {

// A successful call does not reset this, so it means something only right after a call that failed
// on the same thread.
thread_local int lastError = 0;

// An errno without a case of its own becomes 10000 plus its number, so 5 gives 10005.
int wsaCode(int e) {
    switch (e) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
#if EAGAIN != EWOULDBLOCK
    // Where the two constants are equal, a second case label with the same value would not
    // compile.
    case EAGAIN:
#endif
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENOBUFS: return WSAENOBUFS;
    // Winsock reports a port-unreachable answer to an earlier datagram as a reset, where POSIX
    // systems say refused, so both become one code.
    case ECONNREFUSED:
    case ECONNRESET: return WSAECONNRESET;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return 10000 + e;
    }
}

// Must run directly after the failing call, before anything else can overwrite errno.
int fail() {
    lastError = wsaCode(errno);
    return SOCKET_ERROR;
}

// Returns false for a value outside the enum and leaves level and name unset, so callers must not
// read them then.
bool optionLevel(SocketOption option, int& level, int& name) {
    switch (option) {
    case SocketOption::ReuseAddress: level = SOL_SOCKET, name = SO_REUSEADDR; return true;
    case SocketOption::ReceiveBuffer: level = SOL_SOCKET, name = SO_RCVBUF; return true;
    case SocketOption::SendBuffer: level = SOL_SOCKET, name = SO_SNDBUF; return true;
    case SocketOption::Broadcast: level = SOL_SOCKET, name = SO_BROADCAST; return true;
    case SocketOption::TimeToLive: level = IPPROTO_IP, name = IP_TTL; return true;
    }
    return false;
}

// Only the port is converted, since the address already arrives in network byte order.
sockaddr_in makeAddress(std::uint32_t binaryAddress, std::uint16_t port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = binaryAddress;
    a.sin_port = htons(port);
    return a;
}

}  // namespace

int WSAGetLastError() { return lastError; }
void WSASetLastError(int code) { lastError = code; }

SOCKET socketUdp() {
    // The close-on-exec flag keeps the descriptor from leaking into programs this process starts.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        fail();
        return INVALID_SOCKET;
    }
    return fd;
}

int closesocket(SOCKET s) { return ::close(int(s)) == 0 ? 0 : fail(); }

int setsockopt(SOCKET s, SocketOption option, int value) {
    int level, name;
    if (!optionLevel(option, level, name)) {
        lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    // The leading :: selects the system call; without it the name would be looked up in this
    // namespace first.
    return ::setsockopt(int(s), level, name, &value, sizeof value) == 0 ? 0 : fail();
}

int getsockopt(SOCKET s, SocketOption option, int* value) {
    int level, name;
    if (!optionLevel(option, level, name)) {
        lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    // The length goes in as the room available and comes back as the size written. Linux reports
    // buffer sizes doubled, so a size set to 65536 can read back as 131072.
    socklen_t length = sizeof *value;
    return ::getsockopt(int(s), level, name, value, &length) == 0 ? 0 : fail();
}

// Reads the flags first and changes one bit, so that other status flags on the descriptor survive.
int ioctlsocketNonBlocking(SOCKET s, bool nonBlocking) {
    int flags = ::fcntl(int(s), F_GETFL, 0);
    if (flags < 0)
        return fail();
    flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(int(s), F_SETFL, flags) == 0 ? 0 : fail();
}

// Port 0 asks for a port no other socket holds. The kernel's choice of
// that port passes over ports held by sockets that allow sharing when this
// socket allows it too, so two programs asking for any port could be handed
// the same one and take each other's datagrams; the option is off for the
// choice and back on afterwards, for sockets that name this port later.
int bind(SOCKET s, std::uint32_t binaryAddress, std::uint16_t port) {
    sockaddr_in a = makeAddress(binaryAddress, port);
    const int off = 0, on = 1;
    int shared = 0;
    socklen_t length = sizeof shared;
    // True only when the port is 0, sharing was on and switching it off worked. The restore below
    // therefore never turns sharing on for a socket that did not have it.
    const bool shareOff = port == 0 && ::getsockopt(int(s), SOL_SOCKET, SO_REUSEADDR, &shared, &length) == 0 &&
                          shared != 0 && ::setsockopt(int(s), SOL_SOCKET, SO_REUSEADDR, &off, sizeof off) == 0;
    // The error is recorded here because the restoring setsockopt below may change errno.
    const int result = ::bind(int(s), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : fail();
    if (shareOff)
        ::setsockopt(int(s), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return result;
}

// After a bind to port 0 this tells which port the kernel chose. The outputs are written only on
// success.
int getsockname(SOCKET s, std::uint32_t* binaryAddress, std::uint16_t* port) {
    sockaddr_in a;
    socklen_t length = sizeof a;
    if (::getsockname(int(s), reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return fail();
    *binaryAddress = a.sin_addr.s_addr;
    *port = ntohs(a.sin_port);
    return 0;
}

int sendto(SOCKET s, const void* data, int length, std::uint32_t binaryAddress, std::uint16_t port) {
    // A negative length would turn into a huge size_t in the cast below.
    if (length < 0) {
        lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    sockaddr_in a = makeAddress(binaryAddress, port);
    ssize_t sent = ::sendto(int(s), data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return sent < 0 ? fail() : int(sent);
}

int recvfrom(SOCKET s, void* buffer, int capacity, std::uint32_t* fromAddress, std::uint16_t* fromPort) {
    if (capacity < 0) {
        lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    socklen_t length = sizeof a;
    // MSG_TRUNC makes the call answer the datagram's real length, so that an
    // over-long datagram is reported as Winsock does instead of cut short.
    ssize_t got = ::recvfrom(int(s), buffer, size_t(capacity), MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &length);
    if (got < 0)
        return fail();
    // With a capacity of 512 and a datagram of 600 bytes, got is 600 and the call fails; the
    // sender's address is not handed out.
    if (got > capacity) {
        lastError = WSAEMSGSIZE;
        return SOCKET_ERROR;
    }
    *fromAddress = a.sin_addr.s_addr;
    *fromPort = ntohs(a.sin_port);
    return int(got);
}

// A negative timeout waits without limit. A signal arriving during the wait ends it with
// SOCKET_ERROR and WSAEINTR.
int selectReadable(SOCKET s, int timeoutMicroseconds) {
    pollfd p;
    p.fd = int(s);
    p.events = POLLIN;
    p.revents = 0;
    // Splits the time into seconds and nanoseconds: 2500000 gives 2 s and 500000000 ns. ppoll is
    // used since poll counts only whole milliseconds.
    const timespec wait = {timeoutMicroseconds / 1000000, long(timeoutMicroseconds % 1000000) * 1000};
    const int r = ::ppoll(&p, 1, timeoutMicroseconds < 0 ? nullptr : &wait, nullptr);
    if (r < 0)
        return fail();
    return r > 0 && (p.revents & POLLIN) ? 1 : 0;
}

std::uint32_t inet_addr(const char* text) {
    if (!text)
        return INADDR_NONE;
    in_addr a;
    if (::inet_pton(AF_INET, text, &a) != 1)
        return INADDR_NONE;
    return a.s_addr;
}

// Network order puts the first part at the lowest address, so reading bytes in memory order works
// on any host endianness.
std::string inet_ntoa(std::uint32_t binaryAddress) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&binaryAddress);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

int gethostname(char* name, int capacity) {
    if (!name || capacity <= 0) {
        lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    if (::gethostname(name, size_t(capacity)) != 0)
        return fail();
    // POSIX does not promise a terminator when the name is cut to fit.
    name[capacity - 1] = '\0';
    return 0;
}

bool gethostbyname(const char* name, std::vector<std::uint32_t>& addresses) {
    addresses.clear();
    if (!name)
        return false;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return false;
    for (addrinfo* p = found; p; p = p->ai_next) {
        if (p->ai_family != AF_INET)
            continue;
        std::uint32_t a = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
        // Keeps the first occurrence of each address, so A, B, A becomes A, B in the resolver's
        // order.
        bool seen = false;
        for (std::uint32_t x : addresses)
            seen = seen || x == a;
        if (!seen)
            addresses.push_back(a);
    }
    ::freeaddrinfo(found);
    return !addresses.empty();
}

}  // namespace win
