// A deliberate data race: two threads write one plain int with nothing
// between them. The race stage runs it first and expects the sanitizer to
// report it, so a build that lost `-fsanitize=thread` (or a runner that
// swallows its reports) cannot pass the stage unnoticed.
#include <cstdio>
#include <thread>

namespace {
int shared = 0;
}

int main() {
    std::thread writer([] {
        for (int i = 0; i < 1000; ++i)
            shared = shared + 1;
    });
    for (int i = 0; i < 1000; ++i)
        shared = shared + 1;
    writer.join();
    std::printf("race canary: %d\n", shared);
    return 0;
}
