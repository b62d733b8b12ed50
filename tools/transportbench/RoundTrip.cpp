#include "RoundTrip.h"

#include "End.h"
#include "transport/net/UdpSockets.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace bench {

namespace {

constexpr std::uint8_t pingMark = 'P';

// The server side: answers filler with one byte and sends every ping back
// as it came, at once. Ready is set once the thread runs.
void echo(End& server, const std::atomic<bool>& finished, std::atomic<bool>& ready, double timeout) {
    const Clock::time_point start = Clock::now();
    settleThread();
    ready = true;
    std::unique_ptr<std::uint8_t[]> data;
    while (!finished && secondsSince(start) < timeout) {
        server.wait();
        server.receive();
        while (const std::uint32_t bits = server.link.Receive(data)) {
            const std::uint32_t bytes = (bits + 7) / 8;
            if (data[0] == fillerMark) {
                server.send(&fillerAnswer, 1);
            } else if (data[0] == pingMark) {
                server.send(data.get(), bytes);
            }
        }
        server.update();
    }
}

// Sends ping number i and waits for it to come back; false when the run's
// time is up or the link died first (the status says which).
bool roundTrip(End& client, std::vector<std::uint8_t>& ping, std::uint32_t i, Clock::time_point start, double timeout,
               RoundTripRun& run, double* ms) {
    ping[0] = pingMark;
    putU32(ping.data() + 1, i);
    const Clock::time_point sent = Clock::now();
    client.send(ping.data(), std::uint32_t(ping.size()));
    client.update();
    std::unique_ptr<std::uint8_t[]> data;
    for (;;) {
        if (secondsSince(start) > timeout) {
            run.status = "timeout";
            return false;
        }
        if (client.link.IsDead()) {
            run.status = "disconnected";
            return false;
        }
        client.wait();
        client.receive();
        bool back = false;
        while (const std::uint32_t bits = client.link.Receive(data))
            back = back || ((bits + 7) / 8 == ping.size() && data[0] == pingMark && getU32(data.get() + 1) == i);
        if (back) {
            *ms = secondsSince(sent) * 1000;
            client.update();  // the acknowledgement of the answer
            return true;
        }
        client.update();
    }
}

// The result line of the reference harness's client for one connection:
// the seconds from its message to the answer, or a negative number when
// the line reports a failure. Its total_s has four decimals; with one
// message msgs_per_s is the reciprocal to five or more digits.
double peerSeconds(const char* line) {
    const char* status = std::strstr(line, " status=");
    if (!status || std::strncmp(status + 8, "ok", 2) != 0)
        return -1;
    const char* rate = std::strstr(line, " msgs_per_s=");
    const double perSecond = rate ? std::strtod(rate + 12, nullptr) : 0;
    if (perSecond > 0)
        return 1 / perSecond;
    const char* total = std::strstr(line, " total_s=");
    return total ? std::strtod(total + 9, nullptr) : -1;
}

}  // namespace

RoundTripFigures roundTripFigures(std::vector<double> ms) {
    RoundTripFigures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    const auto rank = [&](double q) {
        const std::size_t r = std::size_t(std::ceil(q * double(ms.size())));
        return ms[std::min(ms.size(), std::max<std::size_t>(r, 1)) - 1];
    };
    f.p50 = rank(0.5);
    f.p99 = rank(0.99);
    f.max = ms.back();
    double sum = 0;
    for (double v : ms) {
        sum += v;
        f.over2ms += v > 2 ? 1 : 0;
    }
    f.mean = sum / double(ms.size());
    return f;
}

RoundTripRun runRoundTrips(const RoundTripOptions& o) {
    RoundTripRun run;
    End server(o.loss, 1), client(o.loss, 2);
    if (!server.ok() || !client.ok()) {
        run.status = "socket_failed";
        return run;
    }
    client.setPeer(VNT::PeerAddress(win::inet_addr("127.0.0.1"), server.port()));
    client.update();
    std::atomic<bool> finished{false}, ready{false};
    std::thread serverThread([&] { echo(server, finished, ready, o.timeout + o.warmup + 20); });
    // The first message finds the server waiting for it, as the harness's
    // finds its server connected: the start of a thread is not the link's.
    while (!ready)
        std::this_thread::yield();

    warmUp(client, o.warmup);
    std::vector<std::uint8_t> ping(std::max<std::uint32_t>(o.size, 5));
    const Clock::time_point start = Clock::now();
    // The first round trip after the warm-up counts too: it would show
    // what the warm-up left queued.
    for (std::uint32_t i = 0; i < o.count; ++i) {
        double ms = 0;
        if (!roundTrip(client, ping, i, start, o.timeout, run, &ms))
            break;
        run.ms.push_back(ms);
    }
    const VNT::PeerStatistics end = client.link.GetStatistics();
    run.resent = end.messagesResent;
    run.intervalUs = end.sendIntervalUs;
    // Let the last acknowledgements go out.
    const Clock::time_point tail = Clock::now();
    while (secondsSince(tail) < 0.05)
        client.pump();
    finished = true;
    serverThread.join();
    run.serverResent = server.link.GetStatistics().messagesResent;
    return run;
}

RoundTripRun runPeerRoundTrips(const std::string& peerPath, const RoundTripOptions& o) {
    RoundTripRun run;
    // A port the system has just handed out and taken back, for the
    // harness's server.
    const win::SOCKET probe = VNT::UdpSockets::CreateBoundSocket(0, "127.0.0.1");
    if (probe == win::INVALID_SOCKET) {
        run.status = "socket_failed";
        return run;
    }
    const unsigned port = VNT::UdpSockets::GetBoundPort(probe);
    win::closesocket(probe);

    std::string configs;
    for (std::uint32_t i = 0; i < o.count; ++i)
        configs += (i ? ",1x" : "1x") + std::to_string(o.size);
    char options[256];
    std::snprintf(options, sizeof options, "--port=%u --loss=%g --timeout=%g", port, o.loss, o.timeout);
    // The server is ended after the client, whatever became of it.
    const std::string command = "'" + peerPath + "' --role=server --sessions=" + std::to_string(o.count) + " " +
                                options + " >/dev/null 2>&1 & s=$!; sleep 0.2; '" + peerPath +
                                "' --role=client --configs=" + configs + " " + options +
                                " 2>/dev/null; kill $s 2>/dev/null; wait $s 2>/dev/null; true";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        run.status = "peer_failed";
        return run;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        if (!std::strstr(line, " msgs="))
            continue;
        const double seconds = peerSeconds(line);
        if (seconds < 0)
            run.status = "peer_failed";
        else
            run.ms.push_back(seconds * 1000);
    }
    pclose(pipe);
    return run;
}

void printRoundTrips(const char* side, const RoundTripOptions& o, const RoundTripRun& run) {
    const RoundTripFigures f = roundTripFigures(run.ms);
    const bool complete = run.ms.size() == o.count;
    const char* status = std::strcmp(run.status, "ok") == 0 && !complete ? "incomplete" : run.status;
    std::printf("transportbench mode=roundtrip side=%s size=%u round_trips=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f "
                "mean_ms=%.3f over_2ms=%zu loss=%g",
                side, o.size, run.ms.size(), f.p50, f.p99, f.max, f.mean, f.over2ms, o.loss);
    if (std::strcmp(side, "ours") == 0)
        std::printf(" warmup_s=%g resent=%u server_resent=%u interval_us=%llu", o.warmup, run.resent, run.serverResent,
                    (unsigned long long)run.intervalUs);
    std::printf(" status=%s\n", status);
    std::fflush(stdout);
}

bool printRoundTripComparison(const RoundTripOptions& o, const std::vector<RoundTripRun>& ours,
                              const std::vector<RoundTripRun>& peer) {
    struct Side {
        std::vector<double> p50, p99, max;
        bool ok = true;
    } sides[2];
    const std::vector<RoundTripRun>* runs[2] = {&ours, &peer};
    for (int s = 0; s < 2; ++s) {
        for (const RoundTripRun& r : *runs[s]) {
            const RoundTripFigures f = roundTripFigures(r.ms);
            sides[s].p50.push_back(f.p50);
            sides[s].p99.push_back(f.p99);
            sides[s].max.push_back(f.max);
            sides[s].ok = sides[s].ok && std::strcmp(r.status, "ok") == 0 && r.ms.size() == o.count;
        }
    }
    const auto worst = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    const double a50 = median(sides[0].p50), b50 = median(sides[1].p50);
    const double a99 = median(sides[0].p99), b99 = median(sides[1].p99);
    const bool ok = sides[0].ok && sides[1].ok && b50 > 0 && b99 > 0;
    std::printf("transportbench mode=peer-roundtrip size=%u round_trips=%u runs=%zu ours_p50_ms=%.3f ours_p99_ms=%.3f "
                "ours_p99_worst_ms=%.3f ours_max_ms=%.3f peer_p50_ms=%.3f peer_p99_ms=%.3f peer_p99_worst_ms=%.3f "
                "peer_max_ms=%.3f ratio_p50=%.2f ratio_p99=%.2f status=%s\n",
                o.size, o.count, ours.size(), a50, a99, worst(sides[0].p99), worst(sides[0].max), b50, b99,
                worst(sides[1].p99), worst(sides[1].max), ok ? a50 / b50 : 0.0, ok ? a99 / b99 : 0.0,
                ok ? "ok" : "failed");
    std::fflush(stdout);
    return ok;
}

}  // namespace bench
