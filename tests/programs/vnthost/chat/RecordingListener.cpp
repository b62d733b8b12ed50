// An HTTP listener on 127.0.0.1 for the two-process runs: prints
// "listening PORT", then each request as it arrives (its method and target,
// its body, and "end of request"), answers 200, and at the end
// "requests N". It ends on SIGTERM or SIGINT, or after the seconds given.
//
//     recording_listener SECONDS
#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    std::mutex output;
    testing_support::LoopbackHttpServer server([&](const testing_support::HttpRequest& request, int) {
        std::lock_guard<std::mutex> lock(output);
        std::printf("%s %s\n%s\nend of request\n", request.method.c_str(), request.target.c_str(),
                    request.body.c_str());
        std::fflush(stdout);
        return testing_support::HttpResponse();
    });
    {
        std::lock_guard<std::mutex> lock(output);
        std::printf("listening %d\n", server.port);
        std::fflush(stdout);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(output);
    std::printf("requests %zu\n", server.requestCount());
    return 0;
}
