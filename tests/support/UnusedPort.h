// A loopback port (TCP, or UDP with SOCK_DGRAM) where nothing listens: one
// the system just handed out and took back. (The low ports such as 1 do not serve here: web engines
// refuse them before any connection is tried.)
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

inline int unusedLoopbackPort(int type = SOCK_STREAM) {
    const int s = socket(AF_INET, type, 0);
    if (s < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

}  // namespace testing_support
