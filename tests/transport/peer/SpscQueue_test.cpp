/*
 * Checks a queue between one producer and one consumer: it grows as needed, hands values out in
 * the order they were pushed, and Pop returns false when nothing is there.
 */
#include "transport/peer/SpscQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace VNT {
namespace {

TEST(SpscQueueTest, GrowsInsteadOfBlockingAndKeepsOrder) {
    SpscQueue<int> queue;
    for (int i = 0; i < 100; ++i)  // far more than the first 8 nodes
        queue.Push(i);
    int value = -1;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.Pop(value));
        EXPECT_EQ(value, i);
    }
    EXPECT_FALSE(queue.Pop(value));
}

TEST(SpscQueueTest, OneProducerAndOneConsumerThread) {
    SpscQueue<int> queue;
    constexpr int count = 200000;
    std::thread producer([&] {
        for (int i = 0; i < count; ++i)
            queue.Push(i);
    });
    int expected = 0;
    // Pop does not wait, so a false here only means that the producer is behind.
    while (expected < count) {
        int value;
        if (queue.Pop(value)) {
            ASSERT_EQ(value, expected);
            ++expected;
        }
    }
    producer.join();
    int value;
    EXPECT_FALSE(queue.Pop(value));
}

}  // namespace
}  // namespace VNT
