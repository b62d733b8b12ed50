// One end of a benchmark connection: a UDP socket on 127.0.0.1, a datagram
// link to the other end, and the simulated loss of what it receives. Also
// the warm-up both cases share and the little helpers of their messages.
#pragma once

#include "platform/net/Winsock.h"
#include "transport/net/DatagramHandler.h"
#include "transport/net/PeerAddress.h"
#include "transport/reliability/DatagramLink.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace VNT {
class PluginInterface;
}

namespace bench {

constexpr int mtu = 1492;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t);
void putU32(std::uint8_t* p, std::uint32_t v);
std::uint32_t getU32(const std::uint8_t* p);
// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> v);

class End : public VNT::DatagramHandler {
public:
    End(double loss, std::uint64_t seed);
    ~End() override;
    End(const End&) = delete;
    End& operator=(const End&) = delete;

    bool ok() const { return socket != win::INVALID_SOCKET; }
    std::uint16_t port() const;
    void setPeer(VNT::PeerAddress a);

    void HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t address, std::uint16_t fromPort,
                        std::uint32_t) override;

    // Reads every datagram that arrived.
    void receive();
    // Lets the link send what is due: messages, acknowledgements, resends.
    void update();
    // Waits for a datagram to arrive, at most until the link has something
    // to send of its own (its next send turn, a resend) and at most
    // maximumUs microseconds, as an event loop over the link would; not at
    // all while received messages wait to be taken.
    void wait(int maximumUs = maximumWaitUs);
    // receive(), update(), then wait().
    void pump(int maximumUs = maximumWaitUs);

    // The longest wait: it bounds how late the loops around the ends see
    // their own deadlines.
    static constexpr int maximumWaitUs = 10000;
    // Queues one reliable ordered message on channel 0.
    void send(const std::uint8_t* data, std::uint32_t bytes);

    VNT::DatagramLink link;

private:
    bool dropThisOne();

    win::SOCKET socket = win::INVALID_SOCKET;
    VNT::PeerAddress peer;
    bool knowPeer = false;
    double loss;
    std::uint64_t rng;
};

// The filler of the warm-up: 64-byte messages starting with 'W', which the
// other end answers with one 'w' byte so that its send rate rises too.
constexpr std::uint8_t fillerMark = 'W';
constexpr std::uint8_t fillerAnswer = 'w';

// Fillers sent and not yet answered, at most.
constexpr std::uint64_t maximumUnanswered = 4000;

// Makes the calling thread's first allocation, which sets up the thread's
// own heap: a cost of the thread's start, which the harness's long-running
// server has behind it, not of the link's first message.
void settleThread();

// Keeps the link sending filler until its send interval has come down to
// 10 µs per datagram (or the time is up), then until every filler message
// is acknowledged and answered. Nothing when seconds <= 0.
void warmUp(End& client, double seconds);

}  // namespace bench
