/*
 * Runs whole transport peers against each other over loopback and, where a regular peer would not
 * misbehave as needed, against raw sockets that send datagrams built by hand. A typical test sets
 * limits and a password, starts the peers on ports the system picks, calls Connect and then polls
 * Receive until the expected message id turns up. Packets from Receive belong to the test until it
 * gives them back with ReleasePacket. The peers work on their own threads, so results are awaited
 * within a long bound. Further tests cover plug-ins, routers, remote calls and the limits on what
 * one connection or address may take.
 */
#include "transport/peer/TransportPeer.h"

#include "transport/peer/PeerRouter.h"

#include "platform/net/Winsock.h"
#include "transport/BitStream.h"
#include "transport/net/TransportClock.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "transport/plugins/PluginInterface.h"
#include "transport/reliability/DatagramLink.h"
#include "transport/reliability/DatagramSink.h"
#include "transport/reliability/HandMadeDatagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace VNT {
namespace {

// Tolerances hold on a loaded two-core machine: waits are generous upper
// bounds, and the timing test checks the lower bound the protocol sets.
constexpr std::uint32_t waitMs = 60000;
// The first byte of a message tells its kind. The tests use 100 for their own messages, and 101
// where they must tell two kinds or two directions apart.
constexpr std::uint8_t userMessage = 100;

PeerAddress loopback(std::uint16_t port) { return PeerAddress(win::inet_addr("127.0.0.1"), port); }

// Binds one socket to a port the system picks, which portOf reads afterwards. It does not set an
// incoming limit, so a test that wants its peer to accept connections calls SetIncomingLimit
// itself.
bool startPeer(TransportPeer& peer, std::uint16_t maximumConnections = 4) {
    SocketBinding binding(0, "127.0.0.1");
    return peer.Startup(maximumConnections, 1, &binding, 1);
}

// Gives a useful port only after Startup, since the socket was bound to port 0 and got its real
// number there.
std::uint16_t portOf(const TransportPeer& peer) { return peer.GetLocalAddress(UnassignedAddress).port; }

// Receives until a packet with the id arrives (true) or the time is up.
// Every other packet is kept in `others`.
bool waitForId(TransportPeer& peer, std::uint8_t id, std::uint32_t timeoutMs = waitMs, Packet** out = nullptr,
               std::vector<int>* others = nullptr) {
    // The unsigned difference stays right even when the 32-bit millisecond count wraps around to 0
    // during the wait.
    const std::uint32_t start = ClockMs();
    while (ClockMs() - start < timeoutMs) {
        while (Packet* p = peer.Receive()) {
            // The length is checked first because an empty packet has no id to read; such a packet
            // is noted as -1 below.
            if (p->lengthBytes > 0 && p->data[0] == id) {
                // With `out` the packet passes to the caller, who must release it. Without it the
                // packet is released here and only the result is left.
                if (out)
                    *out = p;
                else
                    peer.ReleasePacket(p);
                return true;
            }
            // Only the first byte is noted; the packet itself is released. Whatever comes before
            // the wanted id can therefore not be waited for afterwards, so tests ask for ids in
            // the order in which they arrive.
            if (others)
                others->push_back(p->lengthBytes ? p->data[0] : -1);
            peer.ReleasePacket(p);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The ids of the packets the peer holds now, received and released.
std::vector<int> heldIds(TransportPeer& peer) {
    // Takes only what is there now and does not wait. An id missing from the result proves
    // something only after another step has shown that the peer is done, such as its slot count
    // falling to 0.
    std::vector<int> ids;
    while (Packet* p = peer.Receive()) {
        ids.push_back(p->lengthBytes ? p->data[0] : -1);
        peer.ReleasePacket(p);
    }
    return ids;
}

bool contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool waitUntil(const std::function<bool()>& condition, std::uint32_t timeoutMs = waitMs) {
    const std::uint32_t start = ClockMs();
    while (ClockMs() - start < timeoutMs) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return condition();
}

// A UDP socket on 127.0.0.1 that plays a peer by hand.
struct RawSocket {
    win::SOCKET s = win::socketUdp();
    std::uint16_t port = 0;
    RawSocket() {
        // The system picks the port, and getsockname reads it back. Tests need it to address the
        // socket and to ask a server about the slot that belongs to it.
        win::bind(s, win::inet_addr("127.0.0.1"), 0);
        std::uint32_t a = 0;
        win::getsockname(s, &a, &port);
    }
    ~RawSocket() { win::closesocket(s); }
    void send(const std::vector<std::uint8_t>& bytes, std::uint16_t to) {
        win::sendto(s, bytes.data(), int(bytes.size()), win::inet_addr("127.0.0.1"), to);
    }
    // The next datagram within the time; empty when none came.
    std::vector<std::uint8_t> receive(std::uint32_t timeoutMs) {
        // More than the largest MTU a peer accepts, 1492 bytes, so a datagram from a peer fits
        // whole.
        std::uint8_t buffer[1500];
        // The time is passed on in microseconds: the usual wait of 60000 ms becomes 60,000,000,
        // which fits an int. Waits above 2,147,483 ms would not.
        if (win::selectReadable(s, int(timeoutMs) * 1000) != 1)
            return {};
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        const int n = win::recvfrom(s, buffer, sizeof buffer, &from, &fromPort);
        // A failed read and a datagram without bytes both come out as an empty vector, so
        // receiveId gives -1 for either.
        return n > 0 ? std::vector<std::uint8_t>(buffer, buffer + n) : std::vector<std::uint8_t>();
    }
    // The first byte of the next datagram within the time, -1 when none came.
    int receiveId(std::uint32_t timeoutMs) {
        const std::vector<std::uint8_t> datagram = receive(timeoutMs);
        return datagram.empty() ? -1 : datagram[0];
    }
    // Reads datagrams until one begins with the id (true) or the time is up.
    bool waitFor(int id, std::uint32_t timeoutMs = waitMs) {
        // Datagrams with another id are read and dropped. The time left is worked out anew after
        // each one, so a stream of them cannot stretch the wait; it is set to 0 once used up,
        // because the unsigned subtraction would otherwise give a huge number.
        const std::uint32_t start = ClockMs();
        for (std::uint32_t left = timeoutMs; left > 0;) {
            if (receiveId(left) == id)
                return true;
            const std::uint32_t spent = ClockMs() - start;
            left = spent < timeoutMs ? timeoutMs - spent : 0;
        }
        return false;
    }
};

// A server with a password and a client connected to it.
struct ConnectedPair : ::testing::Test {
    TransportPeer server, client;
    PeerAddress serverAddress, clientAddress;

    // The server's password is fixed, while the client's is a parameter; a password other than the
    // default makes the wait for acceptance below fail. The return type is void because the ASSERT
    // macros return from the function they stand in.
    void connect(const char* password = "secret") {
        server.SetIncomingLimit(4);
        server.SetConnectionPassword("secret", 6);
        ASSERT_TRUE(startPeer(server));
        ASSERT_TRUE(startPeer(client));
        serverAddress = loopback(portOf(server));
        clientAddress = loopback(portOf(client));
        ASSERT_TRUE(client.Connect("127.0.0.1", serverAddress.port, password, int(std::strlen(password))));
        // Takes the notice of the new connection out of both queues, so that a test starts with
        // these ids already consumed. Once both have arrived, each side has reported the
        // connection to its owner.
        ASSERT_TRUE(waitForId(client, ID_CONNECTION_REQUEST_ACCEPTED));
        ASSERT_TRUE(waitForId(server, ID_NEW_INCOMING_CONNECTION));
    }
};

TEST_F(ConnectedPair, ConnectsWithTheRightPasswordAndExchangesMessages) {
    connect();
    EXPECT_TRUE(client.IsConnected(serverAddress));
    EXPECT_EQ(server.GetConnectMode(clientAddress), TransportPeer::Connected);
    // The client learns its own address from the server. Nothing translates addresses on loopback,
    // so it equals the address the client is bound to.
    EXPECT_EQ(client.GetPublicAddress(serverAddress), clientAddress) << "the address the server saw";

    const std::uint8_t hello[] = {userMessage, 'h', 'i'};
    ASSERT_TRUE(client.Send(hello, 3, HighPriority, ReliableOrdered, 0, serverAddress, false));
    Packet* p = nullptr;
    ASSERT_TRUE(waitForId(server, userMessage, waitMs, &p));
    EXPECT_EQ(p->lengthBytes, 3u);
    EXPECT_EQ(std::memcmp(p->data, hello, 3), 0);
    EXPECT_EQ(p->sender, clientAddress);
    // The packet carries the number of the sender's slot, the same number that GetIndexOf finds
    // and GetAddressAt turns back into an address.
    EXPECT_EQ(int(p->systemIndex), server.GetIndexOf(clientAddress));
    server.ReleasePacket(p);

    // A broadcast to the unassigned address reaches every connection; a
    // plain send to it is refused.
    const std::uint8_t back[] = {userMessage + 1};
    EXPECT_FALSE(server.Send(back, 1, HighPriority, Reliable, 0, UnassignedAddress, false));
    EXPECT_TRUE(server.Send(back, 1, HighPriority, Reliable, 0, UnassignedAddress, true));
    EXPECT_TRUE(waitForId(client, userMessage + 1));

    PeerAddress list[4];
    // Goes in as the room in the list and comes back as the number of connections written, here 1
    // of 4.
    std::uint16_t count = 4;
    ASSERT_TRUE(server.ListConnections(list, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], clientAddress);
    EXPECT_EQ(server.GetAddressAt(server.GetIndexOf(clientAddress)), clientAddress);
}

TEST_F(ConnectedPair, WrongPasswordIsRefused) {
    server.SetIncomingLimit(4);
    server.SetConnectionPassword("secret", 6);
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    serverAddress = loopback(portOf(server));
    // connect() is not used, as it waits for an acceptance that must not come here. The client's
    // Connect still returns true: the password is judged by the server, and the refusal arrives
    // later as a message.
    ASSERT_TRUE(client.Connect("127.0.0.1", serverAddress.port, "wrong", 5));
    std::vector<int> others;
    EXPECT_TRUE(waitForId(client, ID_INVALID_PASSWORD, waitMs, nullptr, &others));
    EXPECT_FALSE(contains(others, ID_CONNECTION_REQUEST_ACCEPTED));
    // Once the refused slot is gone, the server has told its owner all it
    // ever will of it.
    EXPECT_TRUE(waitUntil([&] { return server.CountActiveSlots() == 0; }));
    EXPECT_FALSE(contains(heldIds(server), ID_NEW_INCOMING_CONNECTION));
}

TEST_F(ConnectedPair, LongPasswordIsCutTo255Bytes) {
    // Both sides are given the same 300 characters and cut them to the same 255, so the passwords
    // still match and the connection is accepted.
    const std::string longPassword(300, 'p');
    server.SetIncomingLimit(4);
    server.SetConnectionPassword(longPassword.c_str(), 300);
    int stored = 0;
    // With a null buffer the call only reports the length.
    server.GetConnectionPassword(nullptr, &stored);
    EXPECT_EQ(stored, 255);
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    ASSERT_TRUE(client.Connect("127.0.0.1", portOf(server), longPassword.c_str(), 300));
    EXPECT_TRUE(waitForId(client, ID_CONNECTION_REQUEST_ACCEPTED));
}

TEST(TransportPeerTest, ConnectToAnUnusedPortFailsAfterSixAttempts) {
    // This peer is started just to obtain a port number and then stopped, which leaves a port on
    // which nothing answers.
    TransportPeer silent, client;
    ASSERT_TRUE(startPeer(silent));
    const std::uint16_t port = portOf(silent);
    silent.Shutdown(0);  // the port is free again and nobody answers
    ASSERT_TRUE(startPeer(client));
    const std::uint32_t start = ClockMs();
    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0));
    Packet* p = nullptr;
    ASSERT_TRUE(waitForId(client, ID_CONNECTION_ATTEMPT_FAILED, waitMs, &p));
    // With requests at 0, 1000 and so on up to 5000 ms, the failure is due at about 6000 ms. The
    // check allows 100 ms less, and no upper limit is tested because a loaded machine may be late.
    const std::uint32_t elapsed = ClockMs() - start;
    // Six requests 1000 ms apart, then the failure 1000 ms after the last.
    EXPECT_GE(elapsed, 5900u);
    EXPECT_EQ(p->sender, loopback(port));
    // 0xFFFF stands for no slot, as the attempt never became a connection.
    EXPECT_EQ(p->systemIndex, 0xFFFF);
    client.ReleasePacket(p);
}

// A peer whose every slot is taken hears at once that its attempt failed
// when the other side answers; its connection stays.
TEST(TransportPeerTest, ConnectWithEverySlotTakenFailsWhenAnswered) {
    TransportPeer first, second, client;
    first.SetIncomingLimit(1);
    second.SetIncomingLimit(1);
    ASSERT_TRUE(startPeer(first));
    ASSERT_TRUE(startPeer(second));
    // The client has a single slot, which the connection to `first` will fill.
    ASSERT_TRUE(startPeer(client, 1));
    ASSERT_TRUE(client.Connect("127.0.0.1", portOf(first), nullptr, 0));
    ASSERT_TRUE(waitForId(client, ID_CONNECTION_REQUEST_ACCEPTED));
    const std::uint32_t start = ClockMs();
    // Returns true although no slot is free: the lack shows only when `second` answers. The
    // failure then arrives as a message, well before the six seconds that unanswered attempts
    // would take.
    ASSERT_TRUE(client.Connect("127.0.0.1", portOf(second), nullptr, 0));
    Packet* p = nullptr;
    ASSERT_TRUE(waitForId(client, ID_CONNECTION_ATTEMPT_FAILED, waitMs, &p));
    EXPECT_LT(ClockMs() - start, 5000u) << "not after the six attempts";
    EXPECT_EQ(p->sender, loopback(portOf(second)));
    client.ReleasePacket(p);
    EXPECT_TRUE(client.IsConnected(loopback(portOf(first))));
}

TEST(TransportPeerTest, ConnectRefusesItselfAndAnExistingSlot) {
    TransportPeer peer;
    EXPECT_FALSE(peer.Connect("127.0.0.1", 1, nullptr, 0)) << "stopped";
    ASSERT_TRUE(startPeer(peer));
    // A peer's own address and port are refused at once by the return value, with no message to
    // wait for.
    EXPECT_FALSE(peer.Connect("127.0.0.1", portOf(peer), nullptr, 0));
    EXPECT_FALSE(peer.Connect(nullptr, 1, nullptr, 0));
    // The last argument picks the socket to send from. startPeer binds just one, with index 0, so
    // index 1 does not exist.
    EXPECT_FALSE(peer.Connect("127.0.0.1", 1, nullptr, 0, 1)) << "no second socket";
}

TEST(TransportPeerTest, BannedAddressIsRefusedAndWildcardsMatch) {
    TransportPeer server, client;
    server.SetIncomingLimit(4);
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    server.Ban("127.0.*", 0);
    EXPECT_TRUE(server.IsBanned("127.0.0.1"));
    ASSERT_TRUE(client.Connect("127.0.0.1", portOf(server), nullptr, 0));
    EXPECT_TRUE(waitForId(client, ID_CONNECTION_BANNED));
    // A banned sender is answered without getting a slot, so it uses up no room in the table.
    EXPECT_EQ(server.CountActiveSlots(), 0);

    server.Unban("127.0.*");
    EXPECT_FALSE(server.IsBanned("127.0.0.1"));
    // The answered ping shows that the lifted ban no longer affects traffic from this address. The
    // last argument, false, asks for an answer whether or not connections are free.
    client.Ping("127.0.0.1", portOf(server), false);
    EXPECT_TRUE(waitForId(client, ID_PONG));
}

TEST(TransportPeerTest, FullServerRefusesConnectionsButAnswersPlainPings) {
    TransportPeer server, client;
    // A limit of 0 makes the server full from the start, without other clients having to fill it.
    server.SetIncomingLimit(0);
    const std::uint8_t response[] = {'w', 'o', 'r', 'l', 'd'};
    server.SetPingResponse(response, 5);
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    const std::uint16_t port = portOf(server);

    // A ping for open connections, then a plain one, each with its own
    // stamp: the server answers in order, so the first answer is the
    // plain ping's.
    RawSocket raw;
    raw.send({ID_PING_OPEN_CONNECTIONS, 1, 0, 0, 0}, port);
    raw.send({ID_PING, 2, 0, 0, 0}, port);
    const std::vector<std::uint8_t> first = raw.receive(waitMs);
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(first[0], ID_PONG);
    EXPECT_EQ(first[1], 2) << "no answer to a ping for open connections";
    client.Ping("127.0.0.1", port, false);
    Packet* pong = nullptr;
    ASSERT_TRUE(waitForId(client, ID_PONG, waitMs, &pong));
    // 1 byte of id, 4 bytes of the ping's stamp and the 5 bytes of the response "world", which
    // therefore starts at offset 5.
    ASSERT_EQ(pong->lengthBytes, 10u);
    EXPECT_EQ(std::memcmp(pong->data + 5, response, 5), 0);
    client.ReleasePacket(pong);

    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0));
    EXPECT_TRUE(waitForId(client, ID_NO_FREE_INCOMING_CONNECTIONS));
}

TEST_F(ConnectedPair, OrderlyDisconnectTellsTheOtherSide) {
    connect();
    // The true asks for the other side to be told. Compare Shutdown(0) in the next test, after
    // which the server has to find out by itself.
    client.CloseConnection(serverAddress, true);
    EXPECT_TRUE(waitForId(server, ID_DISCONNECTION_NOTIFICATION));
    EXPECT_TRUE(waitUntil([&] { return server.CountActiveSlots() == 0; }));
    // Both tables must become empty: closing frees the slot on the side that closed as well as on
    // the side that was told.
    EXPECT_TRUE(waitUntil([&] { return client.CountActiveSlots() == 0; }));
}

TEST_F(ConnectedPair, LostConnectionIsDetected) {
    connect();
    // Shortens the timeout for this one connection to 1000 ms, so the test does not have to sit
    // through the default.
    server.SetConnectionTimeout(1000, clientAddress);
    client.Shutdown(0);  // gone without a word
    const std::uint8_t message[] = {userMessage};
    // Send still returns true, since the server does not know yet that the client is gone. The
    // message is reliable and can no longer be acknowledged.
    ASSERT_TRUE(server.Send(message, 1, HighPriority, Reliable, 0, clientAddress, false));
    Packet* p = nullptr;
    ASSERT_TRUE(waitForId(server, ID_CONNECTION_LOST, waitMs, &p));
    EXPECT_EQ(p->sender, clientAddress);
    server.ReleasePacket(p);
    EXPECT_FALSE(server.IsConnected(clientAddress));
}

TEST_F(ConnectedPair, ShutdownWithBlockDurationNotifiesAndWaits) {
    connect();
    // The duration gives the peer up to 3000 ms to get its notice out before it stops. Shutdown
    // returns with the peer inactive, and the server receives the same notice as after an orderly
    // close.
    client.Shutdown(3000);
    EXPECT_FALSE(client.IsActive());
    EXPECT_TRUE(waitForId(server, ID_DISCONNECTION_NOTIFICATION));
}

TEST(TransportPeerTest, ZeroLengthDatagramLeavesAListeningPeerWorking) {
    TransportPeer server, client;
    server.SetIncomingLimit(4);
    ASSERT_TRUE(startPeer(server));
    const std::uint16_t port = portOf(server);
    const win::SOCKET raw = win::socketUdp();
    ASSERT_NE(raw, win::INVALID_SOCKET);
    ASSERT_EQ(win::bind(raw, win::inet_addr("127.0.0.1"), 0), 0);
    // C++ has no arrays of size 0, so one byte stands here; the length passed to sendto is what
    // makes the datagram empty.
    const std::uint8_t nothing[1] = {0};
    EXPECT_EQ(win::sendto(raw, nothing, 0, win::inet_addr("127.0.0.1"), port), 0);
    win::closesocket(raw);

    // Loopback delivers in order: the server reads the empty datagram
    // before the connection request that follows it.
    ASSERT_TRUE(startPeer(client));
    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0));
    EXPECT_TRUE(waitForId(client, ID_CONNECTION_REQUEST_ACCEPTED));
    // The accepted connection already shows that reading went on after the empty datagram; this
    // adds that the peer did not stop itself.
    EXPECT_TRUE(server.IsActive());
}

TEST(TransportPeerTest, StartupRefusesASecondStartAndBadArguments) {
    TransportPeer peer;
    SocketBinding binding(0, "127.0.0.1");
    // Refused for having room for no connection at all; the next call is refused for its missing
    // bindings.
    EXPECT_FALSE(peer.Startup(0, 1, &binding, 1));
    EXPECT_FALSE(peer.Startup(4, 1, nullptr, 1));
    // The first binding would work and the second cannot, since its address is from a range
    // reserved for documentation. Startup must fail as a whole: the peer is inactive afterwards
    // and can be started again at once.
    SocketBinding foreign[2] = {SocketBinding(0, "127.0.0.1"), SocketBinding(0, "192.0.2.77")};
    EXPECT_FALSE(peer.Startup(4, 1, foreign, 2)) << "an address not of this machine";
    EXPECT_FALSE(peer.IsActive());
    ASSERT_TRUE(peer.Startup(4, 1, &binding, 1));
    const std::uint16_t port = portOf(peer);
    // The refused second start must leave the running peer as it is, which the unchanged port
    // below confirms.
    EXPECT_FALSE(peer.Startup(4, 1, &binding, 1));
    EXPECT_EQ(portOf(peer), port);
    EXPECT_EQ(peer.GetSlotCount(), 4);
    peer.Shutdown(0);
    EXPECT_FALSE(peer.IsActive());
    EXPECT_TRUE(peer.Startup(2, 1, &binding, 1)) << "a stopped peer starts again";
    // The table has the size given to the latest start, 2, and not the 4 slots of the run before.
    EXPECT_EQ(peer.GetSlotCount(), 2);
}

TEST(TransportPeerTest, MtuIsClampedAndOnlySetWhileStopped) {
    TransportPeer peer;
    struct Case {
        int size;
        int expected;
    } cases[] = {{100, 512}, {2000, 1492}, {1000, 1000}};
    // Sizes out of range are accepted but moved to the nearest bound: 100 becomes 512 and 2000
    // becomes 1492, while 1000 stays.
    for (const Case& c : cases) {
        EXPECT_TRUE(peer.SetMtu(c.size));
        EXPECT_EQ(peer.GetMtu(UnassignedAddress), c.expected) << c.size;
    }
    ASSERT_TRUE(startPeer(peer));
    // 800 is within the range, so the refusal is due only to the peer running.
    EXPECT_FALSE(peer.SetMtu(800));
}

// Counts the calls it gets and notes the first byte of each packet. The answer can be set by a
// test, which thereby decides what happens to the packet after this plug-in; by default it is
// passed on.
struct RecordingPlugin : PluginInterface {
    int answer = PassOn;
    std::vector<std::uint8_t> seen;
    int attached = 0, detached = 0, started = 0, stopped = 0;
    void OnAttach(TransportPeerInterface*) override { ++attached; }
    void OnDetach(TransportPeerInterface*) override { ++detached; }
    void OnStartup(TransportPeerInterface*) override { ++started; }
    void OnShutdown(TransportPeerInterface*) override { ++stopped; }
    int OnReceive(TransportPeerInterface*, Packet* p) override {
        // Reads a byte without asking for the length, so the packets that reach this plug-in must
        // not be empty.
        seen.push_back(p->data[0]);
        return answer;
    }
};

TEST(TransportPeerTest, DetachingTheFirstOfThreePluginsMovesTheLastIntoItsPlace) {
    TransportPeer peer;
    RecordingPlugin a, b, c;
    peer.AttachPlugin(&a);
    peer.AttachPlugin(&b);
    peer.AttachPlugin(&c);
    // Attaching a plug-in a second time changes nothing. A second entry for it would also upset
    // the order that the rest of the test depends on.
    peer.AttachPlugin(&a);
    EXPECT_EQ(a.attached, 1) << "attached once";
    peer.DetachPlugin(&a);
    EXPECT_EQ(a.detached, 1);
    // The order is now c, b: a packet queued for the owner reaches c first.
    c.answer = PluginInterface::KeepAndStop;
    ASSERT_TRUE(startPeer(peer));
    EXPECT_EQ(c.started, 1);
    // NewPacket and QueuePacket put a packet straight into the receive queue, so the plug-ins can
    // be tested without a second peer or a network.
    Packet* p = peer.NewPacket(1);
    p->data[0] = userMessage;
    peer.QueuePacket(p, false);
    // The packet was there, but c kept it, so the owner gets nothing.
    EXPECT_EQ(peer.Receive(), nullptr);
    EXPECT_EQ(c.seen.size(), 1u);
    EXPECT_TRUE(b.seen.empty()) << "a kept packet goes no further";
    peer.ReleasePacket(p);  // the plug-in kept it; here the test owns it
    peer.Shutdown(0);
    EXPECT_EQ(b.stopped, 1);
    // The plug-ins are declared after the peer and so are destroyed before it. They are detached
    // first, so that the peer does not hold pointers to objects that are gone.
    peer.DetachPlugin(&b);
    peer.DetachPlugin(&c);
}

TEST(TransportPeerTest, PluginAnswersDecideWhatReceiveReturns) {
    TransportPeer peer;
    RecordingPlugin first, second;
    peer.AttachPlugin(&first);
    peer.AttachPlugin(&second);
    ASSERT_TRUE(startPeer(peer));
    // PassOn lets the packet travel on to the second plug-in and the owner; ReleaseAndStop ends
    // its way at the first, so the second sees 0 packets and Receive returns null.
    struct Case {
        int firstAnswer;
        bool returned;
        std::size_t secondSees;
    } cases[] = {{PluginInterface::PassOn, true, 1}, {PluginInterface::ReleaseAndStop, false, 0}};
    for (const Case& c : cases) {
        first.answer = c.firstAnswer;
        second.seen.clear();
        Packet* p = peer.NewPacket(1);
        p->data[0] = userMessage;
        peer.QueuePacket(p, true);
        Packet* got = peer.Receive();
        EXPECT_EQ(got != nullptr, c.returned) << c.firstAnswer;
        EXPECT_EQ(second.seen.size(), c.secondSees) << c.firstAnswer;
        // In the second case `got` is null, so the call must also accept a null packet.
        peer.ReleasePacket(got);
    }
    peer.DetachPlugin(&first);
    peer.DetachPlugin(&second);
}

// A plug-in may attach others from inside its receive handler (a network
// peer makes a replicator when a connection arrives): the walk over the
// plug-ins goes on safely and the new ones hear later packets.
TEST(TransportPeerTest, APluginAttachingOthersWhileReceivingIsSafe) {
    TransportPeer peer;
    std::vector<std::unique_ptr<RecordingPlugin>> added;
    // Attaches 40 plug-ins each time a packet reaches it, that is, while the peer is walking over
    // its list of plug-ins.
    struct Attacher : RecordingPlugin {
        TransportPeer* owner = nullptr;
        std::vector<std::unique_ptr<RecordingPlugin>>* made = nullptr;
        int OnReceive(TransportPeerInterface* peerInterface, Packet* p) override {
            for (int i = 0; i < 40; ++i) {  // enough to make the list move in memory
                // The vector holds pointers, so the plug-ins themselves stay where they are when
                // it grows and the addresses given to AttachPlugin remain valid.
                made->push_back(std::make_unique<RecordingPlugin>());
                owner->AttachPlugin(made->back().get());
            }
            return RecordingPlugin::OnReceive(peerInterface, p);
        }
    } attacher;
    attacher.owner = &peer;
    attacher.made = &added;
    peer.AttachPlugin(&attacher);
    ASSERT_TRUE(startPeer(peer));
    for (int round = 0; round < 2; ++round) {
        Packet* p = peer.NewPacket(1);
        p->data[0] = userMessage;
        peer.QueuePacket(p, true);
        peer.ReleasePacket(peer.Receive());
    }
    // Two rounds of 40 attachments each.
    ASSERT_EQ(added.size(), 80u);
    EXPECT_EQ(added.front()->seen.size(), 2u) << "attached during the first packet, it hears both";
    // The last one was attached while the second packet was handled and still hears that packet:
    // the walk reaches plug-ins that are added during it.
    EXPECT_EQ(added.back()->seen.size(), 1u);
    peer.Shutdown(0);
    // All are detached while they still exist: `added` and `attacher` are declared after the peer
    // and would be destroyed before it.
    peer.DetachPlugin(&attacher);
    for (auto& plugin : added)
        peer.DetachPlugin(plugin.get());
}

TEST_F(ConnectedPair, StatisticsAndPingsAreReadSafelyWhileTrafficFlows) {
    connect();
    std::thread sender([&] {
        // Only the first byte is set; the other 63 are zero.
        const std::uint8_t message[64] = {userMessage};
        for (int i = 0; i < 300; ++i)
            client.Send(message, 64, HighPriority, ReliableOrdered, 0, serverAddress, false);
    });
    // The server's owner reads statistics while its update thread receives.
    std::uint32_t received = 0;
    const std::uint32_t start = ClockMs();
    // The time limit keeps a lost message from hanging the test; the count is then checked against
    // 300 after the sender has ended.
    while (received < 300 && ClockMs() - start < waitMs) {
        while (Packet* p = server.Receive()) {
            if (p->data[0] == userMessage)
                ++received;
            server.ReleasePacket(p);
        }
        // The values read in this loop do not matter, apart from the statistics being there. What
        // counts is that they are read again and again while the server's own thread is changing
        // them.
        const PeerStatistics* s = server.GetStatistics(clientAddress);
        EXPECT_NE(s, nullptr);
        server.GetAveragePing(clientAddress);
        server.GetLastPing(clientAddress);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sender.join();
    EXPECT_EQ(received, 300u);
    // The unassigned address asks for the totals and not for one connection. The check is for at
    // least 300, because other messages, such as those of the handshake, may be counted as well.
    const PeerStatistics* total = server.GetStatistics(UnassignedAddress);
    EXPECT_GE(total->messagesReceived, 300u);
    // An address without a connection has no statistics, and its average ping below is -1.
    EXPECT_EQ(server.GetStatistics(loopback(1)), nullptr);
    EXPECT_TRUE(waitUntil([&] { return client.GetAveragePing(serverAddress) >= 0; }));
    EXPECT_LT(client.GetLowestPing(serverAddress), 65535);
    EXPECT_EQ(client.GetAveragePing(loopback(1)), -1);
}

TEST_F(ConnectedPair, TimestampedPacketsArriveInTheReceiversClock) {
    connect();
    // Converting a stamp needs the difference between the two clocks, which is learned from pings.
    // The test therefore waits until the server has measured one to this client.
    ASSERT_TRUE(waitUntil([&] { return server.GetAveragePing(clientAddress) >= 0; }));
    // The stamp comes in front of the message: its id in byte 0, the sender's time in bytes 1 to
    // 4, and the message's own id only in byte 5. That is why the wait below is for ID_TIMESTAMP.
    std::uint8_t message[6] = {ID_TIMESTAMP, 0, 0, 0, 0, userMessage};
    const std::uint32_t sent = ClockMs();
    std::memcpy(message + 1, &sent, 4);  // little-endian host, as the wire
    ASSERT_TRUE(client.Send(message, 6, HighPriority, Reliable, 0, serverAddress, false));
    Packet* p = nullptr;
    ASSERT_TRUE(waitForId(server, ID_TIMESTAMP, waitMs, &p));
    std::uint32_t local = 0;
    // Copied with memcpy because the four bytes start at offset 1. The check that follows takes
    // the difference in whichever direction is not negative, so a stamp up to 1000 ms early or
    // late passes.
    std::memcpy(&local, p->data + 1, 4);
    // Both peers share this process's clock, so the differential is about 0.
    EXPECT_LE(std::int32_t(local - sent) < 0 ? sent - local : local - sent, 1000u);
    server.ReleasePacket(p);
}

TEST(TransportPeerTest, SecureHandshakeEncryptsTheConnection) {
    TransportPeer server, client;
    server.SetIncomingLimit(2);
    // Security is switched on without handing over a key, and on the server alone. The client is
    // given no setting and takes part because the server asks for it in the handshake.
    ASSERT_TRUE(server.EnableSecurity(nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    const PeerAddress serverAddress = loopback(portOf(server));
    const PeerAddress clientAddress = loopback(portOf(client));
    ASSERT_TRUE(client.Connect("127.0.0.1", serverAddress.port, nullptr, 0));
    ASSERT_TRUE(waitForId(client, ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(waitForId(server, ID_NEW_INCOMING_CONNECTION));
    const std::uint8_t message[] = {userMessage, 1, 2, 3};
    ASSERT_TRUE(client.Send(message, 4, HighPriority, Reliable, 0, serverAddress, false));
    ASSERT_TRUE(server.Send(message, 4, HighPriority, Reliable, 0, clientAddress, false));
    EXPECT_TRUE(waitForId(server, userMessage));
    EXPECT_TRUE(waitForId(client, userMessage));
    // Both ends must have added bits for encryption, which shows that neither direction was left
    // in plain form.
    EXPECT_GT(client.GetStatistics(serverAddress)->encryptionBitsAdded, 0u);
    EXPECT_GT(server.GetStatistics(clientAddress)->encryptionBitsAdded, 0u);
}

TEST(TransportPeerTest, ExpectedServerKeyMismatchIsReported) {
    TransportPeer server, client;
    server.SetIncomingLimit(2);
    ASSERT_TRUE(server.EnableSecurity(nullptr, nullptr, nullptr, nullptr));
    const std::uint32_t exponent = 65537;
    const std::uint8_t wrongModulus[32] = {1, 2, 3};
    // The client names the public key it expects, exponent and modulus. The server has a key of
    // its own that does not match, so the client ends the attempt and its owner is told why.
    ASSERT_TRUE(client.EnableSecurity(&exponent, wrongModulus, nullptr, nullptr));
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    ASSERT_TRUE(client.Connect("127.0.0.1", portOf(server), nullptr, 0));
    EXPECT_TRUE(waitForId(client, ID_RSA_PUBLIC_KEY_MISMATCH));
}

TEST(TransportPeerTest, CompressionTreesCodeWholeMessages) {
    TransportPeer server, client;
    // Lower-case letters weigh 1000 times as much as other bytes, so they get the short codes and
    // text made of them shrinks.
    std::uint32_t counts[256];
    for (int i = 0; i < 256; ++i)
        counts[i] = (i >= 'a' && i <= 'z') ? 1000u : 1u;
    // The flag picks one of a peer's two trees. What one end codes the other must decode, so the
    // client's tree for false and the server's for true are built from the same counts, and
    // likewise the other way round.
    ASSERT_TRUE(client.BuildCompressionTree(counts, false));
    ASSERT_TRUE(server.BuildCompressionTree(counts, true));
    // Handshake messages are coded too, so both directions need both trees.
    ASSERT_TRUE(client.BuildCompressionTree(counts, true));
    ASSERT_TRUE(server.BuildCompressionTree(counts, false));
    client.SetByteCounting(true);
    server.SetIncomingLimit(2);
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    // The trees cannot be changed during a run: both calls are refused once the client has
    // started.
    EXPECT_FALSE(client.BuildCompressionTree(counts, false)) << "active";
    EXPECT_FALSE(client.DropCompressionTree(false)) << "active";
    const PeerAddress serverAddress = loopback(portOf(server));
    ASSERT_TRUE(client.Connect("127.0.0.1", serverAddress.port, nullptr, 0));
    ASSERT_TRUE(waitForId(client, ID_CONNECTION_REQUEST_ACCEPTED));
    // 1 byte of id and 42 letters make 43 bytes. The id 100 is itself the code of 'd', so it gets
    // a short code too.
    const std::string text = std::string(1, char(userMessage)) + "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop";
    // Enough text that it outweighs the binary handshake and pings, which
    // the trees code as well.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(client.Send(reinterpret_cast<const std::uint8_t*>(text.data()), int(text.size()), HighPriority,
                                ReliableOrdered, 0, serverAddress, false));
    for (int i = 0; i < 50; ++i) {
        Packet* p = nullptr;
        ASSERT_TRUE(waitForId(server, userMessage, waitMs, &p)) << i;
        ASSERT_EQ(p->lengthBytes, text.size());
        EXPECT_EQ(std::memcmp(p->data, text.data(), text.size()), 0);
        server.ReleasePacket(p);
    }
    // Below 1 means that fewer bits were sent than the messages had. On the receiving side the
    // ratio is the other way round, so above 1 means that the data grew when decoded.
    EXPECT_GT(client.GetSendCompressionRatio(), 0.0f);
    EXPECT_LT(client.GetSendCompressionRatio(), 1.0f);
    EXPECT_GT(server.GetReceiveExpansionRatio(), 1.0f);
    // The counts are read after the client has stopped, so they must outlive the run.
    client.Shutdown(0);
    std::uint32_t counted[256];
    ASSERT_TRUE(client.GetByteCounts(counted));
    EXPECT_GT(counted[static_cast<unsigned char>('a')], 0u);
}

// Opens a connection to the peer by hand: the open request, then the
// connection request with the password and its completion as the first two
// reliable messages. The next message number is 2.
bool requestByHand(RawSocket& raw, TransportPeer& server, const std::string& password) {
    const std::uint16_t port = portOf(server);
    raw.send({ID_OPEN_CONNECTION_REQUEST, 0}, port);
    if (!raw.waitFor(ID_OPEN_CONNECTION_REPLY))
        return false;
    // The password follows the id directly, without a length or a closing zero. The server
    // therefore takes everything after the first byte as the password.
    handmade::Block request;
    request.number = 0;
    request.data = {ID_CONNECTION_REQUEST};
    request.data.insert(request.data.end(), password.begin(), password.end());
    raw.send(handmade::datagram({request}), port);
    return true;
}

bool connectByHand(RawSocket& raw, TransportPeer& server, const std::string& password) {
    const std::uint16_t port = portOf(server);
    if (!requestByHand(raw, server, password))
        return false;
    // Completes the handshake with message 1. It carries the server's address as four bytes and
    // the port low byte first: port 53640, which is 0xD188, goes out as 0x88, 0xD1.
    handmade::Block done;
    done.number = 1;
    done.data = {ID_NEW_INCOMING_CONNECTION, 127, 0, 0, 1, std::uint8_t(port), std::uint8_t(port >> 8)};
    raw.send(handmade::datagram({done}), port);
    // Returns only when the server regards the socket as connected, so that what the caller sends
    // next is not taken for part of the handshake.
    return waitUntil([&] { return server.GetConnectMode(loopback(raw.port)) == TransportPeer::Connected; });
}

// The datagrams a datagram link lets out, captured instead of sent.
struct CapturedDatagrams : DatagramSink {
    std::vector<std::vector<std::uint8_t>> datagrams;
    void SendDatagram(const std::uint8_t* data, std::uint32_t length, PeerAddress) override {
        datagrams.emplace_back(data, data + length);
    }
};

TEST(TransportPeerTest, UnverifiedSenderOfAnythingButAConnectionRequestIsBanned) {
    TransportPeer server;
    server.SetIncomingLimit(2);
    ASSERT_TRUE(startPeer(server));
    const std::uint16_t port = portOf(server);
    RawSocket raw;
    raw.send({ID_OPEN_CONNECTION_REQUEST, 0}, port);
    ASSERT_EQ(raw.receiveId(waitMs), ID_OPEN_CONNECTION_REPLY);
    EXPECT_EQ(server.GetConnectMode(loopback(raw.port)), TransportPeer::Unverified);

    // A well-formed reliable message that is not a connection request.
    DatagramLink link;
    CapturedDatagrams captured;
    link.SetDatagramSink(&captured);
    link.Reset(true);
    const std::uint8_t message[] = {userMessage, 1, 2};
    const std::uint64_t now = ClockUs();
    // The length is in bits: 24 for the three bytes.
    ASSERT_TRUE(link.Send(message, 24, HighPriority, Reliable, 0, 1492, now));
    // No socket is needed, because the link hands its datagram to the sink. The time is one
    // microsecond after the send.
    link.Update(win::INVALID_SOCKET, loopback(port), 1492, now + 1, 0, {});
    ASSERT_FALSE(captured.datagrams.empty());
    // Goes out from `raw`, whose slot on the server is still unverified. The same message from a
    // connected system would be delivered to the owner.
    raw.send(captured.datagrams[0], port);
    EXPECT_TRUE(waitUntil([&] { return server.CountActiveSlots() == 0; }));
    EXPECT_FALSE(contains(heldIds(server), userMessage));
    // The ban holds that port only.
    raw.send({ID_OPEN_CONNECTION_REQUEST, 0}, port);
    EXPECT_TRUE(raw.waitFor(ID_CONNECTION_BANNED));
    EXPECT_FALSE(server.IsBanned("127.0.0.1"));
    // A second socket has the same address but another port, and it is answered as any newcomer
    // would be.
    RawSocket other;
    other.send({ID_OPEN_CONNECTION_REQUEST, 0}, port);
    EXPECT_TRUE(other.waitFor(ID_OPEN_CONNECTION_REPLY));
}

// One oversized datagram from an unconnected port bans that port alone: a
// player connected from another port of the same address (behind the same
// router) keeps playing, and other ports may still connect.
TEST_F(ConnectedPair, OversizedOfflineDatagramBansOnlyItsSendersPort) {
    connect();
    RawSocket raw;
    // 600 bytes are too many for a sender without a slot. The open request behind them is well
    // formed, so the refusal it gets must come from the ban that the first datagram brought.
    raw.send(std::vector<std::uint8_t>(600, 0x55), serverAddress.port);
    raw.send({ID_OPEN_CONNECTION_REQUEST, 0}, serverAddress.port);
    ASSERT_TRUE(raw.waitFor(ID_CONNECTION_BANNED));
    EXPECT_FALSE(server.IsBanned("127.0.0.1"));
    EXPECT_TRUE(server.IsActive());

    // Sends in both directions, since the ban must stop neither what the server hears from the
    // player nor what it sends.
    const std::uint8_t hello[] = {userMessage, 1};
    ASSERT_TRUE(client.Send(hello, 2, HighPriority, ReliableOrdered, 0, serverAddress, false));
    EXPECT_TRUE(waitForId(server, userMessage)) << "the connected player is still heard";
    ASSERT_TRUE(server.Send(hello, 2, HighPriority, ReliableOrdered, 0, clientAddress, false));
    EXPECT_TRUE(waitForId(client, userMessage));
    EXPECT_EQ(server.GetConnectMode(clientAddress), TransportPeer::Connected);

    RawSocket other;
    other.send({ID_OPEN_CONNECTION_REQUEST, 0}, serverAddress.port);
    EXPECT_TRUE(other.waitFor(ID_OPEN_CONNECTION_REPLY));
}

// A reply to an open request may be lost: a repeated request from the same
// address and port is answered again, without a second slot.
TEST(TransportPeerTest, RepeatedOpenRequestIsAnsweredAgain) {
    TransportPeer server;
    server.SetIncomingLimit(2);
    ASSERT_TRUE(startPeer(server));
    RawSocket raw;
    for (int attempt = 0; attempt < 3; ++attempt) {
        raw.send({ID_OPEN_CONNECTION_REQUEST, 0}, portOf(server));
        EXPECT_EQ(raw.receiveId(waitMs), ID_OPEN_CONNECTION_REPLY) << "attempt " << attempt;
    }
    // Three requests were answered, yet they share one slot.
    EXPECT_EQ(server.CountActiveSlots(), 1);
    EXPECT_EQ(server.GetConnectMode(loopback(raw.port)), TransportPeer::Unverified);
}

// Open requests that never go on cannot lock players out: one address holds
// at most a few unconfirmed slots, and a full table gives up its oldest
// unconfirmed slot for a new request, never a connection.
TEST(TransportPeerTest, UnansweredOpenRequestsDoNotLockPlayersOut) {
    // In the first case the connection and two flooders fill all 3 slots, so the newcomer needs
    // one of theirs. In the second, 30 ports meet a table of 8, and the limit on unconfirmed slots
    // per address has to hold them back.
    struct Case {
        std::uint16_t slots;
        int flooders;
    } cases[] = {{3, 2}, {8, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots << " slots, " << c.flooders << " flooding ports");
        TransportPeer server, first, second;
        server.SetIncomingLimit(c.slots);
        ASSERT_TRUE(startPeer(server, c.slots));
        ASSERT_TRUE(startPeer(first));
        ASSERT_TRUE(startPeer(second));
        const std::uint16_t port = portOf(server);
        ASSERT_TRUE(first.Connect("127.0.0.1", port, nullptr, 0));
        ASSERT_TRUE(waitForId(first, ID_CONNECTION_REQUEST_ACCEPTED));
        ASSERT_TRUE(waitForId(server, ID_NEW_INCOMING_CONNECTION));

        std::vector<std::unique_ptr<RawSocket>> flood;
        for (int i = 0; i < c.flooders; ++i) {
            flood.push_back(std::make_unique<RawSocket>());
            flood.back()->send({ID_OPEN_CONNECTION_REQUEST, 0}, port);
            // Each flooder is answered, even when there are more of them than slots: a new request
            // takes the place of an older unconfirmed one and is not turned away.
            EXPECT_EQ(flood.back()->receiveId(waitMs), ID_OPEN_CONNECTION_REPLY) << "port " << i;
        }
        // The 1 is the connection of `first`; the rest may only be unconfirmed slots up to their
        // limit.
        EXPECT_LE(server.CountActiveSlots(), 1 + TransportPeer::maximumUnconfirmedPerAddress);

        ASSERT_TRUE(second.Connect("127.0.0.1", port, nullptr, 0));
        std::vector<int> others;
        EXPECT_TRUE(waitForId(second, ID_CONNECTION_REQUEST_ACCEPTED, waitMs, nullptr, &others));
        // The newcomer must not have been told in between that the server was full.
        for (int id : others)
            EXPECT_NE(id, ID_NO_FREE_INCOMING_CONNECTIONS);
        EXPECT_TRUE(
            waitUntil([&] { return server.GetConnectMode(loopback(portOf(second))) == TransportPeer::Connected; }));
        // The established connection must have kept its slot throughout.
        EXPECT_EQ(server.GetConnectMode(loopback(portOf(first))), TransportPeer::Connected);
    }
}

// Held-back data has a bound across all connections, below what the
// connections could hold one by one: a connection that sends fragments of a
// split message whose first fragment never comes is dropped when the sum
// reaches it, and an honest connection goes on.
TEST_F(ConnectedPair, HeldBackDataOfAllConnectionsIsBounded) {
    // 1 MiB for all connections together. At 1400 bytes a fragment, the data alone reaches it
    // after about 749 of them, far fewer than the 4000 the loop may send.
    server.SetHeldBytesLimit(1u << 20);
    connect();
    RawSocket hostile;
    ASSERT_TRUE(connectByHand(hostile, server, "secret"));
    const PeerAddress hostileAddress = loopback(hostile.port);

    bool dropped = false;
    std::vector<int> others;
    for (std::uint32_t i = 1; i <= 4000 && !dropped; ++i) {
        handmade::Block fragment;
        // Starts at 2, the first number left after the two handshake messages, and goes up by one
        // with each fragment. The split index starts at 1, so fragment 0 stays missing.
        fragment.number = 1 + i;
        fragment.split = true;
        fragment.splitId = 7;
        fragment.splitIndex = i;
        // The whole message would have 60000 fragments, far more than are sent, so it could not be
        // completed even with its first one.
        fragment.splitCount = 60000;
        fragment.data.assign(1400, 0x33);
        hostile.send(handmade::datagram({fragment}), serverAddress.port);
        // A pause after every 40 datagrams, or 56000 bytes, gives the server time to read them
        // before more arrive. Its queue is emptied at the same time to see whether the drop has
        // been reported.
        if (i % 40 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            while (Packet* p = server.Receive()) {
                // Once true it stays true. The sender is compared as well, so a loss of the other
                // connection would not be taken for the expected one.
                dropped = dropped || (p->data[0] == ID_CONNECTION_LOST && p->sender == hostileAddress);
                server.ReleasePacket(p);
            }
        }
    }
    if (!dropped)
        dropped = waitForId(server, ID_CONNECTION_LOST, waitMs);
    EXPECT_TRUE(dropped) << "the connection holding the most is dropped with ID_CONNECTION_LOST";
    // An address without a slot is reported as Idle.
    EXPECT_EQ(server.GetConnectMode(hostileAddress), TransportPeer::Idle);

    const std::uint8_t hello[] = {userMessage, 2};
    ASSERT_TRUE(client.Send(hello, 2, HighPriority, ReliableOrdered, 0, serverAddress, false));
    EXPECT_TRUE(waitForId(server, userMessage));
    ASSERT_TRUE(server.Send(hello, 2, HighPriority, ReliableOrdered, 0, clientAddress, false));
    EXPECT_TRUE(waitForId(client, userMessage));
    EXPECT_EQ(server.GetConnectMode(clientAddress), TransportPeer::Connected);
}

// One-byte fragments count toward that bound with what each costs to keep,
// not their one byte: a connection sending thousands of them (never the
// first) is dropped at a bound their bytes alone would not reach.
TEST_F(ConnectedPair, TinyFragmentsCountWhatTheyCostTowardTheBound) {
    server.SetHeldBytesLimit(1u << 20);
    connect();
    RawSocket hostile;
    ASSERT_TRUE(connectByHand(hostile, server, "secret"));
    const PeerAddress hostileAddress = loopback(hostile.port);

    bool dropped = false;
    std::uint32_t number = 2;
    // 250 rounds of 80 make 20,000 fragments, that is only 20,000 bytes of data. To reach 1 MiB
    // with them, each must be counted with more than 52 bytes.
    for (std::uint32_t index = 1; index < 20000 && !dropped; index += 80) {
        std::vector<handmade::Block> blocks;
        for (std::uint32_t i = index; i < index + 80; ++i) {
            handmade::Block fragment;
            // Message numbers run on from 2 without a gap while the index runs from 1, so the
            // fragments look like the regular traffic of one connection in which only fragment 0
            // is missing.
            fragment.number = number++;
            fragment.split = true;
            fragment.splitId = 7;
            fragment.splitIndex = i;
            fragment.splitCount = 60000;
            fragment.data = {0x33};
            blocks.push_back(fragment);
        }
        hostile.send(handmade::datagram(blocks), serverAddress.port);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        while (Packet* p = server.Receive()) {
            dropped = dropped || (p->data[0] == ID_CONNECTION_LOST && p->sender == hostileAddress);
            server.ReleasePacket(p);
        }
    }
    if (!dropped)
        dropped = waitForId(server, ID_CONNECTION_LOST, 5000);
    EXPECT_TRUE(dropped) << "20,000 fragments of one byte outgrow 1 MiB";
    EXPECT_EQ(server.GetConnectMode(hostileAddress), TransportPeer::Idle);
    EXPECT_EQ(server.GetConnectMode(clientAddress), TransportPeer::Connected);
}

// Connects players to the server at `port`, player i from the address
// `addressOf(i)` gives, until one past `accepted`: the first `accepted` get
// in and the next is refused as by a full table. The players stay connected
// in `players`.
void expectSlotsThenAFullTable(std::uint16_t port, int accepted, const std::function<std::string(int)>& addressOf,
                               std::vector<std::unique_ptr<TransportPeer>>& players) {
    // Runs up to and including `accepted`, so one player more than may get in is tried.
    for (int i = 0; i <= accepted; ++i) {
        // The vector belongs to the caller, which keeps the players connected after the return.
        // They go on holding their slots while the caller tries an address from elsewhere.
        players.push_back(std::make_unique<TransportPeer>());
        const std::string address = addressOf(i);
        SocketBinding binding(0, address.c_str());
        ASSERT_TRUE(players.back()->Startup(1, 1, &binding, 1));
        ASSERT_TRUE(players.back()->Connect("127.0.0.1", port, nullptr, 0));
        const std::uint8_t answer = i < accepted ? ID_CONNECTION_REQUEST_ACCEPTED : ID_NO_FREE_INCOMING_CONNECTIONS;
        EXPECT_TRUE(waitForId(*players.back(), answer)) << "player " << i << " from " << address;
    }
}

// A connection from `address` still gets in to the server at `port`.
void expectAConnectionFrom(const char* address, std::uint16_t port) {
    TransportPeer elsewhere;
    SocketBinding binding(0, address);
    ASSERT_TRUE(elsewhere.Startup(4, 1, &binding, 1));
    ASSERT_TRUE(elsewhere.Connect("127.0.0.1", port, nullptr, 0));
    EXPECT_TRUE(waitForId(elsewhere, ID_CONNECTION_REQUEST_ACCEPTED)) << "from " << address;
}

// One address may hold only its share of the slots: the next connection
// from it is refused as by a full table while other addresses still get in,
// and a LAN behind one address raises the limit.
TEST(TransportPeerTest, OneAddressHoldsOnlyItsShareOfTheSlots) {
    struct Case {
        std::uint16_t limit;  // 0: the default
        int accepted;
    } cases[] = {{0, TransportPeer::defaultConnectionsPerAddress}, {2, 2}, {6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit);
        TransportPeer server;
        server.SetIncomingLimit(12);
        if (c.limit != 0)
            server.SetConnectionsPerAddressLimit(c.limit);
        ASSERT_TRUE(startPeer(server, 12));
        const std::uint16_t port = portOf(server);
        std::vector<std::unique_ptr<TransportPeer>> players;
        expectSlotsThenAFullTable(
            port, c.accepted, [](int) { return std::string("127.0.0.1"); }, players);
        expectAConnectionFrom("127.0.0.2", port);
    }
}

// The addresses of one range (first three octets alike) hold only their
// share of the slots together, however many addresses they use: the next
// connection from the range is refused as by a full table while another
// range still gets in; a per-address limit above the share raises it.
TEST(TransportPeerTest, OneAddressRangeHoldsOnlyItsShareOfTheSlots) {
    // The second case raises the limit per address to two above the default share of a range. The
    // range must then admit that many as well, or one address could not use what it was granted.
    struct Case {
        std::uint16_t perAddress;  // 0: the default
        int accepted;
    } cases[] = {{0, TransportPeer::defaultConnectionsPerRange},
                 {TransportPeer::defaultConnectionsPerRange + 2, TransportPeer::defaultConnectionsPerRange + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "per address " << c.perAddress);
        TransportPeer server;
        server.SetIncomingLimit(40);
        if (c.perAddress != 0)
            server.SetConnectionsPerAddressLimit(c.perAddress);
        ASSERT_TRUE(startPeer(server, 40));
        const std::uint16_t port = portOf(server);
        std::vector<std::unique_ptr<TransportPeer>> players;
        // Two connections an address, from 127.0.1.1 on.
        expectSlotsThenAFullTable(
            port, c.accepted, [](int i) { return "127.0.1." + std::to_string(1 + i / 2); }, players);
        // Differs in the third octet, so it belongs to another range.
        expectAConnectionFrom("127.0.2.1", port);
    }
}

// Connections from one address that are still being accepted count toward
// its share: requests sent together cannot all get in before the first of
// them is connected.
TEST(TransportPeerTest, ConnectionsBeingAcceptedCountTowardTheAddressShare) {
    TransportPeer server;
    server.SetIncomingLimit(12);
    server.SetConnectionsPerAddressLimit(2);
    ASSERT_TRUE(startPeer(server, 12));
    const std::uint16_t port = portOf(server);
    // Each socket sends its connection request but not the completion that would follow. Both stay
    // in the state AcceptingRequest and take up the full share of 2 without being connected.
    RawSocket pending[2];
    for (RawSocket& raw : pending) {
        ASSERT_TRUE(requestByHand(raw, server, ""));
        ASSERT_TRUE(
            waitUntil([&] { return server.GetConnectMode(loopback(raw.port)) == TransportPeer::AcceptingRequest; }));
    }
    TransportPeer third;
    ASSERT_TRUE(startPeer(third));
    // Comes from the same address as the two pending ones. It would get in if only finished
    // connections were counted.
    ASSERT_TRUE(third.Connect("127.0.0.1", port, nullptr, 0));
    EXPECT_TRUE(waitForId(third, ID_NO_FREE_INCOMING_CONNECTIONS));
    TransportPeer elsewhere;
    SocketBinding binding(0, "127.0.0.2");
    ASSERT_TRUE(elsewhere.Startup(4, 1, &binding, 1));
    ASSERT_TRUE(elsewhere.Connect("127.0.0.1", port, nullptr, 0));
    EXPECT_TRUE(waitForId(elsewhere, ID_CONNECTION_REQUEST_ACCEPTED)) << "another address";
}

// A connection that floods the peer with valid datagrams is served only its
// share of each update pass; the other connection's messages still arrive.
TEST(TransportPeerTest, AFloodingConnectionGetsItsShareOfEachPass) {
    // Numbers the update passes, so that the plug-in below can tell which pass a message belongs
    // to. The count goes up before the pass begins, so all messages of one pass see the same
    // number.
    struct PassCountingPeer : TransportPeer {
        std::atomic<std::uint32_t> passes{0};
        bool RunUpdate() override {
            ++passes;
            return TransportPeer::RunUpdate();
        }
    };
    // Counts the messages of one sender that each pass takes in.
    struct MessagesPerPass : PluginInterface {
        const PassCountingPeer* peer = nullptr;
        PeerAddress watched;
        std::uint32_t pass = 0, inPass = 0;
        std::atomic<std::uint32_t> most{0}, total{0};
        void OnMessageRecord(const MessageRecord&, std::uint32_t, std::uint32_t address, std::uint16_t port,
                             std::uint32_t, bool isSend) override {
            // Leaves out what the server sends and what comes from anyone but the flooding socket.
            if (isSend || PeerAddress(address, port) != watched)
                return;
            // A new pass number starts the count again. `pass` and `inPass` are used only in this
            // handler; the two results are atomic because the test reads them too.
            if (peer->passes != pass) {
                pass = peer->passes;
                inPass = 0;
            }
            ++total;
            most = std::max(most.load(), ++inPass);
        }
    };
    PassCountingPeer server;
    TransportPeer honest;
    server.SetIncomingLimit(4);
    server.SetConnectionPassword("secret", 6);
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(honest));
    const std::uint16_t port = portOf(server);
    ASSERT_TRUE(honest.Connect("127.0.0.1", port, "secret", 6));
    ASSERT_TRUE(waitForId(honest, ID_CONNECTION_REQUEST_ACCEPTED));
    RawSocket hostile;
    ASSERT_TRUE(connectByHand(hostile, server, "secret"));
    MessagesPerPass counted;
    counted.peer = &server;
    counted.watched = loopback(hostile.port);
    // Attached after the handshake, so only the messages of the flood are counted for the hostile
    // socket.
    server.AttachPlugin(&counted);

    // Each datagram holds exactly one message, so the messages counted in a pass equal the
    // datagrams served in it. The numbers go on from 2, after those of the handshake.
    for (std::uint32_t i = 0; i < 3000; ++i) {
        handmade::Block block;
        block.number = 2 + i;
        block.data = {userMessage, std::uint8_t(i)};
        hostile.send(handmade::datagram({block}), port);
    }
    const std::uint8_t hello[] = {userMessage + 1, 2};
    ASSERT_TRUE(honest.Send(hello, 2, HighPriority, ReliableOrdered, 0, loopback(port), false));
    // The honest message was sent behind the flood and still has to arrive.
    EXPECT_TRUE(waitForId(server, userMessage + 1));
    // The server is stopped first, so no pass is running when the plug-in is detached and its
    // counts are read.
    server.Shutdown(0);
    server.DetachPlugin(&counted);
    // Without this the limit below would also hold if nothing had been counted at all.
    EXPECT_GT(counted.total.load(), 0u);
    EXPECT_LE(counted.most.load(), TransportPeer::datagramsPerConnectionPerPass);
}

TEST(TransportPeerTest, HandshakeThatStallsIsDroppedAfterTenSeconds) {
    TransportPeer server, client;
    server.SetIncomingLimit(2);
    ASSERT_TRUE(startPeer(server));
    ASSERT_TRUE(startPeer(client));
    // One hand-played system: it opens a slot on the server and never goes
    // on, and it answers the client's open request and then falls silent.
    RawSocket raw;
    raw.send({ID_OPEN_CONNECTION_REQUEST, 0}, portOf(server));
    ASSERT_EQ(raw.receiveId(waitMs), ID_OPEN_CONNECTION_REPLY);
    ASSERT_TRUE(client.Connect("127.0.0.1", raw.port, nullptr, 0));
    ASSERT_EQ(raw.receiveId(waitMs), ID_OPEN_CONNECTION_REQUEST);
    raw.send({ID_OPEN_CONNECTION_REPLY, 0}, portOf(client));
    ASSERT_TRUE(
        waitUntil([&] { return client.GetConnectMode(loopback(raw.port)) == TransportPeer::ConnectRequested; }));
    // The clock starts once the client is seen in ConnectRequested, which may be a little after it
    // got there. The lower bound of 9000 ms leaves a second for that.
    const std::uint32_t start = ClockMs();
    Packet* p = nullptr;
    ASSERT_TRUE(waitForId(client, ID_CONNECTION_ATTEMPT_FAILED, waitMs, &p));
    EXPECT_GE(ClockMs() - start, 9000u);
    EXPECT_EQ(p->sender, loopback(raw.port));
    client.ReleasePacket(p);
    // The socket's own slot on the server, opened at the start and never continued, must go as
    // well.
    EXPECT_TRUE(waitUntil([&] { return server.CountActiveSlots() == 0; }));
    EXPECT_TRUE(heldIds(server).empty()) << "an unverified slot is dropped silently";
}

TEST(TransportPeerTest, PeersThatConnectToEachOtherAtOnceBothConnect) {
    TransportPeer a, b;
    a.SetIncomingLimit(2);
    b.SetIncomingLimit(2);
    ASSERT_TRUE(startPeer(a));
    ASSERT_TRUE(startPeer(b));
    const PeerAddress addressA = loopback(portOf(a)), addressB = loopback(portOf(b));
    ASSERT_TRUE(a.Connect("127.0.0.1", addressB.port, nullptr, 0));
    ASSERT_TRUE(b.Connect("127.0.0.1", addressA.port, nullptr, 0));
    // Both queues are emptied at every look, since the notices do not matter here. The test ends
    // when each side holds the other as connected, whichever request came first.
    EXPECT_TRUE(waitUntil([&] {
        while (Packet* p = a.Receive())
            a.ReleasePacket(p);
        while (Packet* p = b.Receive())
            b.ReleasePacket(p);
        return a.GetConnectMode(addressB) == TransportPeer::Connected &&
               b.GetConnectMode(addressA) == TransportPeer::Connected;
    }));
}

TEST_F(ConnectedPair, ConnectedSystemGetsNoOfflinePongButAdvertisementsArrive) {
    connect();
    client.Ping("127.0.0.1", serverAddress.port, false);
    // A marker there and back: a pong, had the server sent one, would
    // come before the answer.
    const std::uint8_t marker[] = {userMessage};
    ASSERT_TRUE(client.Send(marker, 1, HighPriority, ReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(waitForId(server, userMessage));
    ASSERT_TRUE(server.Send(marker, 1, HighPriority, ReliableOrdered, 0, clientAddress, false));
    std::vector<int> before;
    ASSERT_TRUE(waitForId(client, userMessage, waitMs, nullptr, &before));
    EXPECT_FALSE(contains(before, ID_PONG));

    TransportPeer stranger;
    ASSERT_TRUE(startPeer(stranger));
    const std::uint8_t data[] = {'h', 'e', 'y'};
    // Needs no connection: the stranger's data reaches the server's owner behind one byte of id, 4
    // bytes in all. The index 0xFFFF says that the sender has no slot.
    ASSERT_TRUE(stranger.Advertise("127.0.0.1", serverAddress.port, data, 3));
    Packet* p = nullptr;
    ASSERT_TRUE(waitForId(server, ID_ADVERTISE_SYSTEM, waitMs, &p));
    ASSERT_EQ(p->lengthBytes, 4u);
    EXPECT_EQ(std::memcmp(p->data + 1, data, 3), 0);
    EXPECT_EQ(p->systemIndex, 0xFFFF);
    server.ReleasePacket(p);
}

// Raw control datagrams that a connected system's link cannot read are
// ignored when they may be late arrivals of the handshake or offline traffic
// (an offline ping, a short advertisement); anything else is reported to the
// owner as a modified packet.
TEST_F(ConnectedPair, LateRawDatagramsOfAConnectedSystemAreIgnoredOthersReported) {
    connect();
    struct Case {
        const char* name;
        std::function<void()> send;
        bool reported;
    } cases[] = {
        {"offline ping", [&] { client.Ping("127.0.0.1", serverAddress.port, false); }, false},
        {"short advertisement",
         [&] {
             const std::uint8_t data[] = {1, 2, 3};
             client.Advertise("127.0.0.1", serverAddress.port, data, 3);
         },
         false},
        {"long advertisement",
         [&] {
             // With its id this makes 451 bytes, too long to pass for the short advertisement of
             // the case before.
             const std::vector<std::uint8_t> data(450, 7);
             client.Advertise("127.0.0.1", serverAddress.port, data.data(), int(data.size()));
         },
         true},
    };
    for (const Case& c : cases) {
        c.send();
        const std::uint8_t marker[] = {userMessage};
        // The marker goes out after the raw datagram. A report, if there is one, is therefore in
        // the queue before it, and `before` holds all that has to be looked at.
        ASSERT_TRUE(client.Send(marker, 1, HighPriority, ReliableOrdered, 0, serverAddress, false));
        std::vector<int> before;
        ASSERT_TRUE(waitForId(server, userMessage, waitMs, nullptr, &before)) << c.name;
        const bool reported = std::find(before.begin(), before.end(), ID_MODIFIED_PACKET) != before.end();
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}

// ---- remote procedure calls

std::atomic<int> procedureCalls{0};
// Answers with the number it was given plus one. Input that is missing or not exactly 32 bits long
// counts as 0 and gives 1, so a wrong length would show up as a wrong result.
void addOne(ProcedureParameters* parameters) {
    ++procedureCalls;
    std::uint32_t value = 0;
    if (parameters->input && parameters->numberOfBitsOfData == 32)
        std::memcpy(&value, parameters->input, 4);
    const std::uint32_t result = value + 1;
    parameters->replyToSender->Write(result);
}

TEST_F(ConnectedPair, RemoteProcedureCallWaitsForItsReply) {
    connect();
    // The counter is shared by the whole process, so it is set back before use.
    procedureCalls = 0;
    server.RegisterProcedure("addOne", addOne);
    // A call with a reply blocks the calling thread until the reply is there. The server must
    // therefore be served by another thread meanwhile, or the call would wait for a server that
    // nobody runs.
    std::atomic<bool> stop{false};
    // The server's owner thread runs the calls it receives.
    std::thread serverOwner([&] {
        while (!stop) {
            while (Packet* p = server.Receive())
                server.ReleasePacket(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    BitStream input;
    input.Write(std::uint32_t(41));
    for (int call = 0; call < 2; ++call) {  // the second call uses the learned position
        BitStream reply;
        ASSERT_TRUE(client.CallRemote("addOne", &input, HighPriority, Reliable, 0, serverAddress, false, nullptr,
                                      UnassignedNetworkObjectId, &reply));
        // 41 went out, so 42 must come back, both times.
        std::uint32_t result = 0;
        ASSERT_TRUE(reply.Read(result)) << "call " << call;
        EXPECT_EQ(result, 42u);
    }
    EXPECT_EQ(procedureCalls.load(), 2);
    BitStream reply;
    EXPECT_FALSE(client.CallRemote("addOne", &input, HighPriority, Reliable, 0, loopback(1), false, nullptr,
                                   UnassignedNetworkObjectId, &reply))
        << "no connection and no router";
    // The thread uses `server` and `stop`, so it is ended before either goes out of scope.
    stop = true;
    serverOwner.join();
}

struct Counter {
    std::atomic<int> calls{0};
    std::uint32_t lastBits = 0;
};
// Receives the pointer that the registry found for the id. The cast is right only as long as the
// registry returns a Counter, as the one below does.
void countOnObject(void* object, ProcedureParameters* parameters) {
    auto* c = static_cast<Counter*>(object);
    c->lastBits = parameters->numberOfBitsOfData;
    ++c->calls;
}

// Knows a single object, under the local number 5, and returns null for any other.
struct OneObjectRegistry : NetworkObjectRegistry {
    Counter counter;
    void* FindObject(const NetworkObjectId& id) override { return id.localNumber == 5 ? &counter : nullptr; }
};

TEST_F(ConnectedPair, MemberProcedureIsCalledOnTheRegisteredObject) {
    connect();
    OneObjectRegistry registry;
    server.SetObjectIdRegistry(&registry);
    server.RegisterMemberProcedure("count", countOnObject);
    NetworkObjectId id;
    id.localNumber = 5;
    // The calls pass a length of 10 bits: all of 0xAB and the top two bits of 0xC0. The number
    // must reach the procedure as 10, not rounded up to 16.
    const std::uint8_t input[] = {0xAB, 0xC0};
    ASSERT_TRUE(client.CallRemote("count", input, 10, HighPriority, ReliableOrdered, 0, serverAddress, false, nullptr,
                                  id, nullptr));
    id.localNumber = 6;  // no such object: nothing is called
    // Still returns true: the object is looked up on the server, and the caller asked for no
    // reply, so it does not learn that nothing was called.
    ASSERT_TRUE(client.CallRemote("count", input, 10, HighPriority, ReliableOrdered, 0, serverAddress, false, nullptr,
                                  id, nullptr));
    // A plain call of a member procedure carries no object and fails.
    ASSERT_TRUE(client.CallRemote("count", input, 10, HighPriority, ReliableOrdered, 0, serverAddress, false, nullptr,
                                  UnassignedNetworkObjectId, nullptr));
    // Uses the same ordered channel as the calls, so its arrival means that the server has dealt
    // with all three. Only then does a count of 1 prove that two of them did nothing.
    const std::uint8_t marker[] = {userMessage};
    ASSERT_TRUE(client.Send(marker, 1, HighPriority, ReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(waitForId(server, userMessage));  // every call before it has run
    EXPECT_EQ(registry.counter.calls.load(), 1);
    EXPECT_EQ(registry.counter.lastBits, 10u);
}

// Takes every message and notes only where it should go and how long it is.
struct RecordingRouter : PeerRouter {
    std::vector<std::pair<PeerAddress, std::uint32_t>> sends;
    bool Send(const std::uint8_t*, std::uint32_t bits, SendPriority, SendReliability, std::uint8_t,
              PeerAddress address) override {
        sends.emplace_back(address, bits);
        return true;
    }
};

TEST(TransportPeerTest, RouterTakesSendsToUnconnectedSystems) {
    TransportPeer peer;
    ASSERT_TRUE(startPeer(peer));
    RecordingRouter router;
    const std::uint8_t message[] = {userMessage, 1, 2};
    EXPECT_TRUE(peer.Send(message, 3, HighPriority, Reliable, 0, loopback(1), false)) << "queued, goes nowhere";
    peer.SetRouter(&router);
    EXPECT_TRUE(peer.Send(message, 3, HighPriority, Reliable, 0, loopback(1), false));
    ASSERT_EQ(router.sends.size(), 1u);
    EXPECT_EQ(router.sends[0].first, loopback(1));
    // Send was given 3 bytes; the router is given the length in bits.
    EXPECT_EQ(router.sends[0].second, 24u);
    EXPECT_TRUE(peer.CallRemote("anything", nullptr, 0, HighPriority, Reliable, 0, loopback(2), false, nullptr,
                                UnassignedNetworkObjectId, nullptr));
    ASSERT_EQ(router.sends.size(), 2u) << "a call without a connection goes through the router";
    RecordingRouter other;
    // Removing a router that is not the stored one must have no effect, so the next send still
    // reaches `router`.
    peer.RemoveRouter(&other);
    peer.Send(message, 3, HighPriority, Reliable, 0, loopback(1), false);
    EXPECT_EQ(router.sends.size(), 3u) << "only the stored router is removed";
    peer.RemoveRouter(&router);
    peer.Send(message, 3, HighPriority, Reliable, 0, loopback(1), false);
    EXPECT_EQ(router.sends.size(), 3u);
}

TEST(TransportPeerTest, ProcedureNameIsReadFromACallMessage) {
    TransportPeer peer;
    // The order of registration gives the positions: "first" is 0 and "second" is 1.
    peer.RegisterProcedure("first", addOne);
    peer.RegisterProcedure("second", addOne);
    struct Case {
        // In the position form 0x00, 0x80 is read bit by bit: one 0, then the eight bits 00000001,
        // which is position 1. A position nobody registered and a message that ends after its id
        // both give "[UNKNOWN]".
        std::vector<std::uint8_t> message;
        const char* name;
    } cases[] = {
        {{ID_RPC, 0x00, 0x80}, "second"},     // position form: bit 0, then 8 bits of position 1
        {{ID_RPC, 0x7F, 0x80}, "[UNKNOWN]"},  // position 254
        {{ID_RPC}, "[UNKNOWN]"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(peer.GetProcedureName(c.message.data(), std::uint32_t(c.message.size() * 8), UnassignedAddress),
                     c.name);
}

}  // namespace
}  // namespace VNT
