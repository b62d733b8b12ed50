/*
 * Exercises the win socket wrapper over UDP on the local machine: address text conversion, receive
 * and close errors, host lookup and port assignment. Calls report failure through their return
 * value, and the reason is then read with WSAGetLastError, so nothing else may touch a socket
 * between the two. The datagram test sends to itself: it binds to port 0, learns the assigned port
 * from getsockname and uses that as the destination.
 */
#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <vector>
#include <thread>

TEST(Winsock, DottedAddressesInNetworkOrder) {
    const std::uint32_t a = win::inet_addr("1.2.3.4");
    const auto* b = reinterpret_cast<const unsigned char*>(&a);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(win::inet_ntoa(a), "1.2.3.4");
    EXPECT_EQ(win::inet_addr("not.an.address"), win::INADDR_NONE);
    EXPECT_EQ(win::inet_addr("1.2.3.256"), win::INADDR_NONE);
    EXPECT_EQ(win::inet_addr(nullptr), win::INADDR_NONE);
}

TEST(Winsock, LoopbackDatagramWithErrorCodes) {
    win::SOCKET s = win::socketUdp();
    ASSERT_NE(s, win::INVALID_SOCKET);
    ASSERT_EQ(win::setsockopt(s, win::SocketOption::ReuseAddress, 1), 0);
    // Non-blocking mode makes the receive on an empty queue below answer WSAEWOULDBLOCK instead of
    // waiting.
    ASSERT_EQ(win::ioctlsocketNonBlocking(s, true), 0);
    ASSERT_EQ(win::bind(s, win::inet_addr("127.0.0.1"), 0), 0);
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    ASSERT_EQ(win::getsockname(s, &address, &port), 0);
    EXPECT_EQ(win::inet_ntoa(address), "127.0.0.1");
    EXPECT_NE(port, 0);
    int ttl = 0;
    EXPECT_EQ(win::getsockopt(s, win::SocketOption::TimeToLive, &ttl), 0);
    EXPECT_GT(ttl, 0);

    // Eight bytes, so the ten-byte datagram sent below cannot fit.
    char buffer[8];
    std::uint32_t from;
    std::uint16_t fromPort;
    EXPECT_EQ(win::recvfrom(s, buffer, sizeof buffer, &from, &fromPort), win::SOCKET_ERROR);
    EXPECT_EQ(win::WSAGetLastError(), win::WSAEWOULDBLOCK);

    EXPECT_EQ(win::selectReadable(s, 1000), 0);
    ASSERT_EQ(win::sendto(s, "0123456789", 10, address, port), 10);
    EXPECT_EQ(win::selectReadable(s, 60000000), 1);
    int got = win::SOCKET_ERROR;
    // Retries only while the queue is empty. Any other result leaves the loop at once, so
    // WSAGetLastError still belongs to the last receive when it is checked below.
    for (int i = 0; i < 1000 && got == win::SOCKET_ERROR; ++i) {
        got = win::recvfrom(s, buffer, sizeof buffer, &from, &fromPort);
        if (got == win::SOCKET_ERROR && win::WSAGetLastError() == win::WSAEWOULDBLOCK)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            break;
    }
    // Longer than the buffer: consumed and reported as too long.
    EXPECT_EQ(got, win::SOCKET_ERROR);
    EXPECT_EQ(win::WSAGetLastError(), win::WSAEMSGSIZE);
    EXPECT_EQ(win::closesocket(s), 0);
    EXPECT_EQ(win::closesocket(s), win::SOCKET_ERROR);
    EXPECT_EQ(win::WSAGetLastError(), win::WSAEBADF);
}

TEST(Winsock, HostNames) {
    char name[81];
    ASSERT_EQ(win::gethostname(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    std::vector<std::uint32_t> addresses;
    // An assertion that stops the test, because addresses[0] is read next.
    ASSERT_TRUE(win::gethostbyname("localhost", addresses));
    EXPECT_EQ(win::inet_ntoa(addresses[0]), "127.0.0.1");
    EXPECT_FALSE(win::gethostbyname(nullptr, addresses));
}

// A socket that may share its address, bound to port 0, still gets a port
// of its own: two programs each asking for "any port" never receive each
// other's datagrams. (This system's sockets may share a port only where a
// port is named.) A port named explicitly can still be shared.
TEST(Winsock, AnyPortIsNeverOneInUseEvenWhenAddressesMayBeShared) {
    const std::uint32_t loopback = win::inet_addr("127.0.0.1");
    std::vector<win::SOCKET> sockets;
    std::set<std::uint16_t> ports;
    // The sockets stay open until the end of the test, so a port seen twice would belong to two
    // live sockets; insert then reports false.
    for (int i = 0; i < 1500; ++i) {
        win::SOCKET s = win::socketUdp();
        ASSERT_NE(s, win::INVALID_SOCKET);
        sockets.push_back(s);
        ASSERT_EQ(win::setsockopt(s, win::SocketOption::ReuseAddress, 1), 0);
        ASSERT_EQ(win::bind(s, loopback, 0), 0);
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        ASSERT_EQ(win::getsockname(s, &address, &port), 0);
        EXPECT_TRUE(ports.insert(port).second) << "port " << port << " handed out twice";
        int reuse = 0;
        ASSERT_EQ(win::getsockopt(s, win::SocketOption::ReuseAddress, &reuse), 0);
        EXPECT_NE(reuse, 0) << "the socket keeps the option it was given";
    }
    std::uint32_t address = 0;
    std::uint16_t named = 0;
    // The first socket is still bound, with address reuse set, so binding to its port by number
    // tests deliberate sharing.
    ASSERT_EQ(win::getsockname(sockets.front(), &address, &named), 0);
    win::SOCKET second = win::socketUdp();
    ASSERT_EQ(win::setsockopt(second, win::SocketOption::ReuseAddress, 1), 0);
    EXPECT_EQ(win::bind(second, loopback, named), 0) << "a named port is shared as asked";
    sockets.push_back(second);
    for (win::SOCKET s : sockets)
        win::closesocket(s);
}
