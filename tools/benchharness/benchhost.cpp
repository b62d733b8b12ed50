// Prints the host line of the benchmark programs, for the benchmark scripts.
#include "BenchHost.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: benchhost [--help | --version]\n"
    "Prints the host line of the benchmarks: the processor's model and whether flush-to-zero is on.\n";

}  // namespace

int main(int argc, char** argv) {
    // Options count only as the sole argument; "--help" with anything after it falls through to
    // the usage error.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("benchhost %s\n", VANTOR_VERSION);
        return 0;
    }
    // Usage goes to stderr with status 2, so a script capturing stdout never takes it for a host
    // line.
    if (argc != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::printf("%s\n", bench::hostLine().c_str());
    return 0;
}
