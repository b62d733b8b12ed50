/*
 * Drives one end of a message link over a loopback UDP socket, with optional simulated loss, for
 * the transport benchmarks. The caller's thread does all the work through pump(): datagrams that
 * arrived go into the link, the link sends what is due, and then the thread sleeps until something
 * can happen. Messages are queued with send() and taken out of the link by the caller between
 * pumps. warmUp() uses the same loop to bring a connection up to speed before timing starts.
 */
#include "End.h"

#include "transport/net/TransportClock.h"
#include "transport/net/UdpSockets.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace bench {

namespace {
const std::vector<VNT::PluginInterface*> noPlugins;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Stores the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
// getU32 reads the same order back.
void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same seed repeats the same pattern of losses. Port 0 lets the system pick a free port, which
// port() reads back.
End::End(double loss, std::uint64_t seed) : loss(loss), rng(0x9E3779B97F4A7C15ull ^ (seed * 0x2545F4914F6CDD1Dull)) {
    socket = VNT::UdpSockets::CreateBoundSocket(0, "127.0.0.1");
}

End::~End() {
    if (socket != win::INVALID_SOCKET)
        win::closesocket(socket);
}

std::uint16_t End::port() const { return VNT::UdpSockets::GetBoundPort(socket); }

void End::setPeer(VNT::PeerAddress a) {
    peer = a;
    knowPeer = true;
}

void End::HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t address, std::uint16_t fromPort,
                         std::uint32_t) {
    // Loss is applied to arriving datagrams, before the sender is looked at, so a dropped one
    // cannot set the peer.
    if (loss > 0 && dropThisOne())
        return;
    const VNT::PeerAddress from(address, fromPort);
    // Without a peer set beforehand, the first sender to get through becomes the peer; datagrams
    // from other addresses are ignored from then on.
    if (!knowPeer)
        setPeer(from);
    if (from == peer)
        link.HandleDatagram(data, length, from, noPlugins, VNT::ClockUs());
}

void End::receive() {
    int error = 0;
    // ReceiveOne hands each datagram to HandleDatagram of this object; the loop ends when a call
    // no longer delivers one.
    while (VNT::UdpSockets::ReceiveOne(socket, *this, &error, 0) == 1) {
    }
}

void End::update() {
    if (knowPeer)
        link.Update(socket, peer, mtu, VNT::ClockUs(), 0, noPlugins);
}

void End::wait(int maximumUs) {
    std::uint64_t us = std::uint64_t(std::max(maximumUs, 0));
    // Messages already received are for the caller to take first.
    if (link.GetStatistics().outputQueueMessages != 0)
        us = 0;
    // Sleeps no longer than the link's next due time: with a limit of 1000 us and an update due in
    // 300 us it waits 300, and with one overdue it only polls. Before a peer is known there is
    // nothing to send, so the full limit applies.
    if (knowPeer && us != 0) {
        const std::uint64_t due = link.NextUpdateTime(), now = VNT::ClockUs();
        us = std::min(us, due > now ? due - now : 0);
    }
    win::selectReadable(socket, int(us));
}

void End::pump(int maximumUs) {
    receive();
    update();
    wait(maximumUs);
}

void End::send(const std::uint8_t* data, std::uint32_t bytes) {
    // The link counts in bits, so 64 bytes are passed as 512.
    link.Send(data, bytes * 8, VNT::HighPriority, VNT::ReliableOrdered, 0, mtu, VNT::ClockUs());
}

bool End::dropThisOne() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    // The top 53 bits divided by 2 to the 53rd give a value from 0 up to but not including 1, so a
    // loss of 0.05 drops about one datagram in twenty and 1 drops all.
    return double(rng >> 11) / 9007199254740992.0 < loss;
}

void settleThread() {
    // Makes the thread's first allocation here, so that any setup the allocator does for a new
    // thread is not timed later. The volatile pointer keeps the unused allocation from being
    // optimised away.
    void* volatile first = std::malloc(64);
    std::free(first);
}

void warmUp(End& client, double seconds) {
    if (seconds <= 0)
        return;
    std::uint8_t filler[64] = {fillerMark};
    std::uint64_t sent = 0, answered = 0;
    std::unique_ptr<std::uint8_t[]> data;
    const auto readAnswers = [&] {
        // Receive gives the length in bits and 0 when nothing is left. Only a one-byte message
        // holding fillerAnswer counts; others are taken out and dropped.
        while (const std::uint32_t bits = client.link.Receive(data))
            answered += bits == 8 && data[0] == fillerAnswer ? 1 : 0;
    };
    const Clock::time_point start = Clock::now();
    Clock::time_point fast = Clock::now();
    bool reached = false;
    // Ends half a second after the send interval first falls to 10 or less, or when the given time
    // is up, whichever comes first.
    while (secondsSince(start) < seconds && (!reached || secondsSince(fast) < 0.5)) {
        if (!reached && client.link.GetSendInterval() <= 10) {
            reached = true;
            fast = Clock::now();
        }
        // At most maximumUnanswered fillers wait for their answers, so that
        // the other end never holds a backlog of answers that a timed
        // message would queue behind.
        const VNT::PeerStatistics s = client.link.GetStatistics();
        for (std::uint32_t queued = s.messagesWaiting[VNT::HighPriority];
             queued < 2000 && sent - answered < maximumUnanswered; ++queued, ++sent)
            client.send(filler, sizeof filler);
        client.pump();
        readAnswers();
    }
    // Every filler answered and acknowledged: nothing of the warm-up is
    // left on either side.
    while (secondsSince(start) < seconds + 10 && (answered < sent || client.link.HasPendingOutput())) {
        client.pump();
        readAnswers();
    }
}

}  // namespace bench
