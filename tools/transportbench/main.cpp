// transportbench - reliable-ordered messages between two datagram links over
// loopback UDP, to compare with a reference harness of another reliable-UDP
// library on the same machine (same options, same result keys).
//
// A server link and a client link, each on its own thread with its own UDP
// socket bound to 127.0.0.1 (port 0: the system picks). For each
// configuration MxS the client sends a header message, then M reliable
// ordered messages of S bytes on channel 0, each carrying its sequence number
// (messages longer than one datagram are split). The server counts them,
// checks order and size and answers "done". Time runs on the client from the
// first data message to the arrival of "done". The client keeps at most
// --queue-bytes of data handed to its link but not yet acknowledged.
//
// Every session starts with fresh links, so it includes the links' start from
// their initial send rate. --loss=F drops the fraction F of the datagrams
// each side receives (acknowledgements too). One line per configuration gives
// the median of --repeat runs:
//   transportbench mode=threads msgs=... size=... total_s=... msgs_per_s=... mb_s=...
//     received=... order_ok=1 server_s=... total_s_min=... total_s_max=... repeat=5
//     loss=0 queue_bytes=... status=ok
// --mode=roundtrip times single messages there and back instead
// (RoundTrip.h).
#include "BenchHost.h"
#include "End.h"
#include "RoundTrip.h"
#include "platform/win/HelpAndVersion.h"
#include "transport/net/TransportClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* usage = "usage: transportbench [--mode=threads|roundtrip] [--configs=100000x64,2000x8000]\n"
                    "                      [--queue-bytes=1048576] [--loss=0] [--timeout=120] [--repeat=5]\n"
                    "                      [--warmup=0] [--peer=PATH]\n"
                    "       transportbench --help | --version\n"
                    "  --peer=PATH: also runs the reference harness at PATH with the same options,\n"
                    "  one run of it after each run of ours, and prints per configuration\n"
                    "    transportbench mode=peer msgs=... size=... ours_s=... peer_s=... ratio=...\n"
                    "  (medians; ratio = our time / the peer's time, below 1: we are faster)\n"
                    "  --warmup=S: before timing, keep the link busy with filler messages for up to\n"
                    "  S seconds, until its send rate has risen to 100,000 datagrams/s\n"
                    "  --mode=roundtrip: per configuration NxS, N round trips of one S-byte message\n"
                    "  to the server and back on one connection after the warm-up (default\n"
                    "  --configs=1000x64 --warmup=1), each timed; one line per run:\n"
                    "    transportbench mode=roundtrip side=ours size=... round_trips=... p50_ms=...\n"
                    "      p99_ms=... max_ms=... mean_ms=... over_2ms=... status=ok\n"
                    "  with --peer the harness's N connections of one S-byte message each follow\n"
                    "  every run (side=peer), then the medians of the runs and their ratios:\n"
                    "    transportbench mode=peer-roundtrip size=... ours_p99_ms=... peer_p99_ms=...\n"
                    "      ratio_p50=... ratio_p99=...\n"
                    "  everything stays on 127.0.0.1\n";

using bench::Clock;
using bench::End;
using bench::getU32;
using bench::mtu;
using bench::putU32;
using bench::secondsSince;

// ---- options

struct Options {
    std::string mode = "threads";
    std::string configs;  // empty: the mode's default
    std::string peer;     // the reference harness run beside ours (empty: none)
    double queueBytes = 1 << 20, loss = 0, timeout = 120, repeat = 5;
    double warmup = -1;  // negative: the mode's default
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0)
            return false;
        a = a.substr(2);
        std::string value;
        const std::size_t eq = a.find('=');
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
        } else if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
            value = argv[++i];
        } else {
            value = "1";
        }
        if (a == "mode")
            o.mode = value;
        else if (a == "configs")
            o.configs = value;
        else if (a == "queue-bytes")
            o.queueBytes = std::strtod(value.c_str(), nullptr);
        else if (a == "loss")
            o.loss = std::strtod(value.c_str(), nullptr);
        else if (a == "timeout")
            o.timeout = std::strtod(value.c_str(), nullptr);
        else if (a == "repeat")
            o.repeat = std::strtod(value.c_str(), nullptr);
        else if (a == "warmup")
            o.warmup = std::strtod(value.c_str(), nullptr);
        else if (a == "peer")
            o.peer = value;
        else
            return false;
    }
    const bool roundTrips = o.mode == "roundtrip";
    if (o.configs.empty())
        o.configs = roundTrips ? "1000x64" : "100000x64,2000x8000";
    if (o.warmup < 0)
        o.warmup = roundTrips ? 1 : 0;
    return roundTrips || o.mode == "threads";
}

struct Config {
    std::uint32_t count, size;
};

bool parseConfigs(const std::string& text, std::vector<Config>& out) {
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t c = text.find(',', p);
        if (c == std::string::npos)
            c = text.size();
        const std::string item = text.substr(p, c - p);
        const std::size_t x = item.find('x');
        if (x == std::string::npos)
            return false;
        Config cf{std::uint32_t(std::strtoul(item.c_str(), nullptr, 10)),
                  std::uint32_t(std::strtoul(item.c_str() + x + 1, nullptr, 10))};
        if (cf.count == 0 || cf.size < 5)
            return false;
        out.push_back(cf);
        p = c + 1;
    }
    return !out.empty();
}

// ---- one session

struct Done {
    std::uint32_t received = 0, orderErrors = 0, sizeErrors = 0;
    double serverSeconds = 0;
};

struct Result {
    bool ok = false;
    const char* status = "ok";
    double totalSeconds = 0;
    Done done;
    // The sending link at the end: messages it sent again, datagrams it
    // sent, and its send interval.
    std::uint32_t resent = 0, datagrams = 0;
    std::uint64_t intervalUs = 0;
};

void serve(End& server, std::atomic<bool>& clientFinished, std::atomic<bool>& ready, double timeout) {
    bench::settleThread();
    ready = true;
    bool haveHello = false, answered = false;
    std::uint32_t count = 0, size = 0, expected = 0;
    Done done;
    Clock::time_point first;
    const Clock::time_point start = Clock::now();
    std::unique_ptr<std::uint8_t[]> data;
    while (!clientFinished && secondsSince(start) < timeout) {
        server.pump();
        while (std::uint32_t bits = server.link.Receive(data)) {
            const std::uint32_t bytes = (bits + 7) / 8;
            if (!haveHello) {
                // Filler of the warm-up is answered, so that this side's
                // send rate rises too.
                if (bytes == 64 && data[0] == bench::fillerMark)
                    server.send(&bench::fillerAnswer, 1);
                if (bytes == 9 && data[0] == 'H') {
                    haveHello = true;
                    count = getU32(data.get() + 1);
                    size = getU32(data.get() + 5);
                }
                continue;
            }
            const std::uint32_t seq = bytes >= 4 ? getU32(data.get()) : 0;
            if (bytes != size || data[bytes - 1] != std::uint8_t(seq))
                ++done.sizeErrors;
            if (seq != expected)
                ++done.orderErrors;
            expected = seq + 1;
            if (done.received++ == 0)
                first = Clock::now();
            if (done.received == count && !answered) {
                done.serverSeconds = secondsSince(first);
                std::uint8_t reply[21];
                reply[0] = 'D';
                putU32(reply + 1, done.received);
                putU32(reply + 5, done.orderErrors);
                putU32(reply + 9, done.sizeErrors);
                const std::uint64_t us = std::uint64_t(done.serverSeconds * 1e6);
                putU32(reply + 13, std::uint32_t(us));
                putU32(reply + 17, std::uint32_t(us >> 32));
                server.link.Send(reply, sizeof reply * 8, VNT::HighPriority, VNT::ReliableOrdered, 0, mtu,
                                 VNT::ClockUs());
                answered = true;
            }
        }
    }
}

Result runClient(End& client, std::uint32_t count, std::uint32_t size, double queueBytes, double timeout,
                 double warmup) {
    Result res;
    bench::warmUp(client, warmup);
    std::uint8_t hello[9] = {'H'};
    putU32(hello + 1, count);
    putU32(hello + 5, size);
    client.link.Send(hello, sizeof hello * 8, VNT::HighPriority, VNT::ReliableOrdered, 0, mtu, VNT::ClockUs());

    std::vector<std::uint8_t> buffer(size);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = std::uint8_t(i * 31 + 7);
    // What the link holds counts in records: whole messages, or fragments of
    // split ones.
    const std::uint32_t recordBytes = std::min<std::uint32_t>(size, mtu - 28 - 22);
    const std::uint64_t maximumPending =
        queueBytes > 0 ? std::max<std::uint64_t>(1, std::uint64_t(queueBytes) / recordBytes) : UINT64_MAX;
    std::uint32_t sent = 0;
    bool gotDone = false;
    const Clock::time_point t0 = Clock::now();
    std::unique_ptr<std::uint8_t[]> data;
    while (!gotDone) {
        if (secondsSince(t0) > timeout) {
            res.status = "timeout";
            break;
        }
        if (client.link.IsDead()) {
            res.status = "disconnected";
            break;
        }
        if (sent < count) {
            const VNT::PeerStatistics s = client.link.GetStatistics();
            std::uint64_t pending = s.messagesAwaitingAcknowledgement;
            for (std::uint32_t w : s.messagesWaiting)
                pending += w;
            const std::uint64_t now = VNT::ClockUs();
            while (sent < count && pending < maximumPending) {
                putU32(buffer.data(), sent);
                buffer[size - 1] = std::uint8_t(sent);
                client.link.Send(buffer.data(), size * 8, VNT::HighPriority, VNT::ReliableOrdered, 0, mtu, now);
                ++sent;
                pending += (size + recordBytes - 1) / recordBytes;
            }
        }
        client.pump();
        while (std::uint32_t bits = client.link.Receive(data)) {
            if ((bits + 7) / 8 == 21 && data[0] == 'D') {
                res.done.received = getU32(data.get() + 1);
                res.done.orderErrors = getU32(data.get() + 5);
                res.done.sizeErrors = getU32(data.get() + 9);
                const std::uint64_t us = std::uint64_t(getU32(data.get() + 13)) | std::uint64_t(getU32(data.get() + 17))
                                                                                      << 32;
                res.done.serverSeconds = double(us) / 1e6;
                gotDone = true;
            }
        }
    }
    res.totalSeconds = secondsSince(t0);
    const VNT::PeerStatistics end = client.link.GetStatistics();
    res.resent = end.messagesResent;
    res.datagrams = end.datagramsSent;
    res.intervalUs = end.sendIntervalUs;
    res.ok = gotDone && std::strcmp(res.status, "ok") == 0;
    // Let the acknowledgement of "done" go out.
    const Clock::time_point tail = Clock::now();
    while (secondsSince(tail) < 0.05)
        client.pump();
    return res;
}

Result oneSession(std::uint32_t count, std::uint32_t size, double queueBytes, double loss, double timeout,
                  double warmup) {
    End server(loss, 1), client(loss, 2);
    if (!server.ok() || !client.ok()) {
        Result r;
        r.status = "socket_failed";
        return r;
    }
    client.setPeer(VNT::PeerAddress(win::inet_addr("127.0.0.1"), server.port()));
    // The link is updated from the moment the connection exists, as the
    // peer's update thread does, so that it paces from then on.
    client.pump();
    std::atomic<bool> clientFinished{false}, ready{false};
    std::thread serverThread([&] { serve(server, clientFinished, ready, timeout + warmup + 20); });
    // The first message finds the server's thread running, as the harness's
    // finds its server connected: the start of a thread is not the link's.
    while (!ready)
        std::this_thread::yield();
    Result r = runClient(client, count, size, queueBytes, timeout, warmup);
    clientFinished = true;
    serverThread.join();
    return r;
}

void printResult(std::uint32_t count, std::uint32_t size, const Options& o, std::vector<Result> runs) {
    std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) {
        if (a.ok != b.ok)
            return a.ok;
        return a.totalSeconds < b.totalSeconds;
    });
    std::size_t okRuns = 0;
    for (const Result& r : runs)
        okRuns += r.ok;
    const Result& r = runs[okRuns == runs.size() ? runs.size() / 2 : runs.size() - 1];
    bool orderOk = true;
    for (const Result& x : runs)
        orderOk = orderOk && x.ok && x.done.orderErrors == 0 && x.done.sizeErrors == 0 && x.done.received == count;
    const double t = r.totalSeconds > 0 ? r.totalSeconds : 1e-9;
    std::printf("transportbench mode=%s msgs=%u size=%u total_s=%.4f msgs_per_s=%.0f mb_s=%.2f received=%u order_ok=%d "
                "server_s=%.4f total_s_min=%.4f total_s_max=%.4f repeat=%zu loss=%g queue_bytes=%llu warmup_s=%g "
                "resent=%u datagrams=%u interval_us=%llu status=%s\n",
                o.mode.c_str(), count, size, r.totalSeconds, r.ok ? count / t : 0.0,
                r.ok ? double(count) * size / t / 1e6 : 0.0, r.done.received, orderOk ? 1 : 0, r.done.serverSeconds,
                runs.front().totalSeconds, runs[okRuns ? okRuns - 1 : 0].totalSeconds, runs.size(), o.loss,
                (unsigned long long)o.queueBytes, o.warmup, r.resent, r.datagrams, (unsigned long long)r.intervalUs,
                r.ok && !orderOk ? "verify_failed" : r.status);
    std::fflush(stdout);
}

}  // namespace

// One run of the reference harness on one configuration: its total_s, or a
// negative number when it fails or prints no result.
double runPeer(const Options& o, const Config& c) {
    char command[1024];
    std::snprintf(command, sizeof command,
                  "'%s' --configs=%ux%u --repeat=1 --queue-bytes=%.0f --loss=%g --timeout=%g 2>/dev/null",
                  o.peer.c_str(), c.count, c.size, o.queueBytes, o.loss, o.timeout);
    FILE* pipe = popen(command, "r");
    if (!pipe)
        return -1;
    double seconds = -1;
    bool ok = false;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        const char* t = std::strstr(line, " total_s=");
        if (t && std::strstr(line, " msgs=")) {
            seconds = std::strtod(t + 9, nullptr);
            ok = std::strstr(line, "status=ok") != nullptr;
        }
    }
    const int status = pclose(pipe);
    return status == 0 && ok ? seconds : -1;
}

// The round-trip case, each run of ours followed by one of the harness's.
int roundTrips(const Options& o, const std::vector<Config>& configs, int repeat) {
    int status = 0;
    for (const Config& c : configs) {
        bench::RoundTripOptions r;
        r.count = c.count;
        r.size = c.size;
        r.warmup = o.warmup;
        r.timeout = o.timeout;
        r.loss = o.loss;
        std::vector<bench::RoundTripRun> ours, peer;
        for (int i = 0; i < repeat; ++i) {
            ours.push_back(bench::runRoundTrips(r));
            bench::printRoundTrips("ours", r, ours.back());
            if (std::strcmp(ours.back().status, "ok") != 0 || ours.back().ms.size() != r.count)
                status = 1;
            if (o.peer.empty())
                continue;
            peer.push_back(bench::runPeerRoundTrips(o.peer, r));
            bench::printRoundTrips("peer", r, peer.back());
        }
        if (!o.peer.empty() && !bench::printRoundTripComparison(r, ours, peer))
            status = 1;
    }
    return status;
}

int main(int argc, char** argv) {
    Options o;
    std::vector<Config> configs;
    const int answered = win::answerHelpOrVersion(argc, argv, "transportbench", usage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    if (!parseOptions(argc, argv, o) || !parseConfigs(o.configs, configs)) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Shell quoting of the path is by single quotes, which it must not hold.
    if (o.peer.find('\'') != std::string::npos) {
        std::fputs("transportbench: the --peer path may not contain a single quote\n", stderr);
        return 2;
    }
    std::printf("%s\n", bench::hostLine().c_str());
    const int repeat = std::max(1, int(o.repeat));
    if (o.mode == "roundtrip")
        return roundTrips(o, configs, repeat);
    int status = 0;
    for (const Config& c : configs) {
        std::vector<Result> runs;
        std::vector<double> peerSeconds;
        bool peerOk = true;
        for (int i = 0; i < repeat; ++i) {
            runs.push_back(oneSession(c.count, c.size, o.queueBytes, o.loss, o.timeout, o.warmup));
            if (!o.peer.empty()) {
                const double s = runPeer(o, c);
                peerOk = peerOk && s > 0;
                peerSeconds.push_back(s);
            }
        }
        printResult(c.count, c.size, o, runs);
        if (o.peer.empty())
            continue;
        std::vector<double> ours;
        bool oursOk = true;
        for (const Result& r : runs) {
            ours.push_back(r.totalSeconds);
            oursOk = oursOk && r.ok;
        }
        const double a = bench::median(ours), b = bench::median(peerSeconds);
        const bool ok = oursOk && peerOk && b > 0;
        std::printf("transportbench mode=peer msgs=%u size=%u ours_s=%.4f peer_s=%.4f ours_msgs_per_s=%.0f "
                    "peer_msgs_per_s=%.0f ratio=%.3f repeat=%d loss=%g status=%s\n",
                    c.count, c.size, a, b, a > 0 ? c.count / a : 0.0, b > 0 ? c.count / b : 0.0, ok ? a / b : 0.0,
                    repeat, o.loss, ok ? "ok" : "failed");
        std::fflush(stdout);
        if (!ok)
            status = 1;
    }
    return status;
}
