// The round-trip case: one message at a time from the client to the server
// and back, on one connection warmed by a burst of filler, each round trip
// timed on its own; and the same from the reference harness, whose rounds
// each open a connection and time one message of the given size and the
// server's answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct RoundTripOptions {
    std::uint32_t count = 1000;  // timed round trips
    std::uint32_t size = 64;     // bytes of each message
    double warmup = 1;           // seconds of filler before the first round trip
    double timeout = 120;        // for the whole run
    double loss = 0;             // fraction of the datagrams each end drops
};

struct RoundTripRun {
    const char* status = "ok";
    std::vector<double> ms;  // every timed round trip, in order
    // The client link at the end: messages sent again, and its send
    // interval; the server link's messages sent again.
    std::uint32_t resent = 0, serverResent = 0;
    std::uint64_t intervalUs = 0;
};

// Nearest-rank statistics of a run's round trips.
struct RoundTripFigures {
    double p50 = 0, p99 = 0, max = 0, mean = 0;
    std::size_t over2ms = 0;  // round trips longer than 2 ms
};
RoundTripFigures roundTripFigures(std::vector<double> ms);

RoundTripRun runRoundTrips(const RoundTripOptions& o);
// The reference harness at peerPath, as a server and a client process on a
// free port of 127.0.0.1: count connections of one message each.
RoundTripRun runPeerRoundTrips(const std::string& peerPath, const RoundTripOptions& o);

// "transportbench mode=roundtrip side=ours|peer size=... round_trips=...
// p50_ms=... p99_ms=... max_ms=... mean_ms=... over_2ms=... status=..."
void printRoundTrips(const char* side, const RoundTripOptions& o, const RoundTripRun& run);
// The medians over the runs of each side, and their ratios (ours / peer).
// False when a run failed.
bool printRoundTripComparison(const RoundTripOptions& o, const std::vector<RoundTripRun>& ours,
                              const std::vector<RoundTripRun>& peer);

}  // namespace bench
