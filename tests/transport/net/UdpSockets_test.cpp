#include "transport/net/UdpSockets.h"

#include "transport/net/DatagramHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using VNT::UdpSockets;

namespace {

// Keeps its own copy of each datagram, so a test can look at the bytes after ReceiveOne has
// returned. The port and index are those of the latest datagram only.
struct Collected : VNT::DatagramHandler {
    std::vector<std::vector<std::uint8_t>> datagrams;
    std::uint16_t fromPort = 0;
    std::uint32_t socketIndex = 0;
    void HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t, std::uint16_t port,
                        std::uint32_t index) override {
        datagrams.emplace_back(data, data + length);
        fromPort = port;
        socketIndex = index;
    }
};

// Reads until one datagram was handed on; only a hang reaches the bound.
int receiveWithin(win::SOCKET s, Collected& c, std::uint32_t index) {
    int error = 0;
    for (int i = 0; i < 60000; ++i) {
        // A 0 only means try again, so both success (1) and failure (-1) end the loop. With a
        // sleep of 1 ms a round, the 60000 rounds last at least a minute.
        const int r = UdpSockets::ReceiveOne(s, c, &error, index);
        if (r != 0)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

struct LoopbackPair : ::testing::Test {
    win::SOCKET a = win::INVALID_SOCKET, b = win::INVALID_SOCKET;
    std::uint16_t portA = 0, portB = 0;
    void SetUp() override {
        // Port 0 lets the system choose a free port, so the tests need no fixed port that
        // something else might hold. GetBoundPort then tells which one it was.
        a = UdpSockets::CreateBoundSocket(0, "127.0.0.1");
        b = UdpSockets::CreateBoundSocket(0, "127.0.0.1");
        ASSERT_NE(a, win::INVALID_SOCKET);
        ASSERT_NE(b, win::INVALID_SOCKET);
        portA = UdpSockets::GetBoundPort(a);
        portB = UdpSockets::GetBoundPort(b);
    }
    void TearDown() override {
        win::closesocket(a);
        win::closesocket(b);
    }
};

}  // namespace

TEST_F(LoopbackPair, EphemeralPortsAndOneDatagramEachWay) {
    EXPECT_NE(portA, 0);
    EXPECT_NE(portB, 0);
    const std::uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(UdpSockets::SendToHost(a, hello, 5, "127.0.0.1", portB), 0);
    Collected got;
    // The index 3 has no meaning to the socket; it must reach the handler unchanged, which the
    // check of socketIndex below shows.
    ASSERT_EQ(receiveWithin(b, got, 3), 1);
    ASSERT_EQ(got.datagrams.size(), 1u);
    EXPECT_EQ(std::string(got.datagrams[0].begin(), got.datagrams[0].end()), "hello");
    EXPECT_EQ(got.fromPort, portA);
    EXPECT_EQ(got.socketIndex, 3u);
    EXPECT_EQ(UdpSockets::SendWithTtl1(b, hello, 2, "127.0.0.1", portA), 0);
    ASSERT_EQ(receiveWithin(a, got, 0), 1);
    // Entry 1, because the same handler already holds the "hello" of the first direction as entry
    // 0. Only 2 of the 5 bytes were sent this time.
    EXPECT_EQ(got.datagrams[1].size(), 2u);
}

TEST_F(LoopbackPair, HostTextThatIsNotAnAddressIsNotABroadcast) {
    const std::uint8_t byte = 1;
    EXPECT_EQ(UdpSockets::SendToHost(a, &byte, 1, "no-such-host", portB), win::WSAEINVAL);
    EXPECT_EQ(UdpSockets::SendWithTtl1(a, &byte, 1, nullptr, portB), win::WSAEINVAL);
}

TEST_F(LoopbackPair, NothingWaitingIsNotAFailure) {
    Collected got;
    // Starts at a value that is no result, so the 0 checked below must have been written by
    // ReceiveOne.
    int error = 77;
    EXPECT_EQ(UdpSockets::ReceiveOne(a, got, &error, 0), 0);
    EXPECT_EQ(error, 0);
}

// Anyone may send an empty datagram; it must not look like a dead socket.
TEST_F(LoopbackPair, ZeroLengthDatagramIsNothingToDo) {
    // Goes to the socket layer directly, because UdpSockets::SendTo refuses a length of 0.
    ASSERT_EQ(win::sendto(a, "", 0, win::inet_addr("127.0.0.1"), portB), 0);
    const std::uint8_t one = 1;
    ASSERT_EQ(UdpSockets::SendTo(a, &one, 1, win::inet_addr("127.0.0.1"), portB), 0);
    Collected got;
    int error = 0, results[2] = {0, 0}, handed = 0;
    for (int i = 0; i < 60000 && handed == 0; ++i) {
        const int r = UdpSockets::ReceiveOne(b, got, &error, 0);
        // Must come before the next line as well: r is used there as an index into two counters,
        // and -1 would be outside them.
        ASSERT_NE(r, -1) << "an empty datagram was reported as a socket failure";
        results[r] += 1;
        handed += r;
        if (r == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got.datagrams.size(), 1u);
    EXPECT_EQ(got.datagrams[0][0], 1);
}

TEST_F(LoopbackPair, OverlongDatagramIsDroppedAndTheNextOneRead) {
    // One byte over the limit goes first, then a datagram of exactly the limit. A single entry of
    // the full size shows that the first was dropped whole, not cut, and did not stop the reading.
    std::vector<std::uint8_t> big(UdpSockets::maximumDatagramBytes + 1, 0xEE);
    ASSERT_EQ(UdpSockets::SendTo(a, big.data(), int(big.size()), win::inet_addr("127.0.0.1"), portB), 0);
    big.resize(UdpSockets::maximumDatagramBytes);
    ASSERT_EQ(UdpSockets::SendTo(a, big.data(), int(big.size()), win::inet_addr("127.0.0.1"), portB), 0);
    Collected got;
    ASSERT_EQ(receiveWithin(b, got, 0), 1);
    ASSERT_EQ(got.datagrams.size(), 1u);
    EXPECT_EQ(got.datagrams[0].size(), std::size_t(UdpSockets::maximumDatagramBytes));
}

TEST(UdpSockets, InvalidSocketAndEmptySendAreRefused) {
    VNT::DatagramHandler* none = nullptr;
    struct Ignore : VNT::DatagramHandler {
        void HandleDatagram(std::uint8_t*, std::uint32_t, std::uint32_t, std::uint16_t, std::uint32_t) override {}
    } ignore;
    (void)none;
    int error = 0;
    EXPECT_EQ(UdpSockets::ReceiveOne(win::INVALID_SOCKET, ignore, &error, 0), -1);
    EXPECT_EQ(error, -1);
    const std::uint8_t byte = 0;
    // A bad socket gives -1 here, while a bad length on a good socket gives WSAEINVAL further
    // down.
    EXPECT_EQ(UdpSockets::SendTo(win::INVALID_SOCKET, &byte, 1, 0, 1), -1);
    win::SOCKET s = UdpSockets::CreateBoundSocket(0, "127.0.0.1");
    // A length of 0 would be "0 bytes sent" for ever: refused at once.
    EXPECT_EQ(UdpSockets::SendTo(s, &byte, 0, win::inet_addr("127.0.0.1"), 9), win::WSAEINVAL);
    win::closesocket(s);
}

// A second socket asking for a port that one holds is refused (two servers
// on one port would take each other's players' datagrams); once the first
// is closed the port is free again.
TEST(UdpSockets, APortOneSocketHoldsIsRefusedToASecond) {
    const win::SOCKET first = UdpSockets::CreateBoundSocket(0, nullptr);
    ASSERT_NE(first, win::INVALID_SOCKET);
    const std::uint16_t port = UdpSockets::GetBoundPort(first);
    for (const char* host : {static_cast<const char*>(nullptr), "127.0.0.1"})
        EXPECT_EQ(UdpSockets::CreateBoundSocket(port, host), win::INVALID_SOCKET) << (host ? host : "any address");
    win::closesocket(first);
    const win::SOCKET again = UdpSockets::CreateBoundSocket(port, nullptr);
    EXPECT_NE(again, win::INVALID_SOCKET);
    win::closesocket(again);
}

TEST(UdpSockets, BindingToAForeignAddressFails) {
    // The address is from a range reserved for documentation, so no interface of the machine
    // should carry it and the bind fails.
    EXPECT_EQ(UdpSockets::CreateBoundSocket(0, "203.0.113.9"), win::INVALID_SOCKET);
}

// Only names the machine knows itself: tests send nothing beyond 127.0.0.1,
// name servers included.
TEST(UdpSockets, NameLookups) {
    EXPECT_EQ(UdpSockets::ResolveHostName("localhost"), "127.0.0.1");
    EXPECT_EQ(UdpSockets::ResolveHostName(nullptr), "");
}
