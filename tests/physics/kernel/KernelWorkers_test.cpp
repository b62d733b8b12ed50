#include "physics/kernel/KernelWorkers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;

// Every index is visited exactly once, by parts that do not overlap, for
// more parts than items, fewer and equal; runs follow each other on the same
// threads.
TEST(KernelWorkers, EveryIndexOnceInEveryRun) {
    struct Case {
        int threads;
        int n;
    } cases[] = {{1, 0}, {1, 5}, {3, 0}, {3, 2}, {3, 3}, {4, 1000}, {8, 7}, {8, 4099}};
    for (const Case& c : cases) {
        KernelWorkers workers(c.threads);
        EXPECT_EQ(c.threads, workers.getThreadCount());
        for (int run = 0; run < 50; ++run) {
            std::vector<int> visits(static_cast<std::size_t>(c.n), 0);
            workers.run(c.n, [&visits](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    ++visits[static_cast<std::size_t>(i)];
            });
            for (int i = 0; i < c.n; ++i)
                ASSERT_EQ(1, visits[static_cast<std::size_t>(i)])
                    << c.threads << " threads, " << c.n << " items, run " << run << ", index " << i;
        }
    }
}
