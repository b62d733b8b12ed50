/*
 * Checks how a drop of files becomes a queue of names: small drops go in unasked, larger ones need
 * a yes, and the queue never grows past its bound. The table drives take() with a recording
 * question callback, then empties the queue through next() to compare its size and order.
 */
#include "studio/frame/DroppedFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

std::vector<std::string> names(std::size_t count, const std::string& stem = "f") {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(stem + std::to_string(i));
    return out;
}

std::vector<std::string> drain(DroppedFiles& files) {
    std::vector<std::string> out;
    while (!files.empty())
        out.push_back(files.next());
    return out;
}

// How many names a drop queues, and what it asks, by the drop's size, the
// room left and the answer.
TEST(DroppedFiles, ABigDropAsksAndTheQueueKeepsItsBound) {
    // The bounds can be read from the question texts: asking starts at 9 files, and 32 may wait.
    // With 30 waiting, a drop of 5 fits under the asking limit, so 2 names are queued and 3 are
    // left out silently.
    const struct {
        std::size_t waiting, dropped;
        bool answer;
        const char* question;  // null: nothing asked
        std::size_t queued;
    } cases[] = {
        {0, 1, false, nullptr, 1},
        {0, DroppedFiles::kAskAbove, false, nullptr, DroppedFiles::kAskAbove},
        {0, DroppedFiles::kAskAbove + 1, false, "Open the 9 files dropped?", 0},
        {0, DroppedFiles::kAskAbove + 1, true, "Open the 9 files dropped?", DroppedFiles::kAskAbove + 1},
        {0, 10000, true, "10000 files were dropped. Open the first 32 of them?", DroppedFiles::kMostWaiting},
        {30, 5, false, nullptr, 2},
        {DroppedFiles::kMostWaiting, 1, true, nullptr, 0},
    };
    for (const auto& c : cases) {
        DroppedFiles files;
        // Filling the queue with 30 or 32 names is itself a big drop, so this callback has to say
        // yes.
        ASSERT_TRUE(c.waiting == 0 || files.take(names(c.waiting, "w"), [](const std::string&) { return true; }));
        std::vector<std::string> asked;
        const bool took = files.take(names(c.dropped), [&](const std::string& q) {
            asked.push_back(q);
            return c.answer;
        });
        // The result tells whether anything was queued, so a refusal and a full queue both give
        // false.
        EXPECT_EQ(took, c.queued > 0) << c.dropped;
        EXPECT_EQ(asked, c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{}) << c.dropped;
        const std::vector<std::string> all = drain(files);
        ASSERT_EQ(all.size(), c.waiting + c.queued) << c.dropped;
        // The new names follow the waiting ones, in the drop's order.
        for (std::size_t i = 0; i < c.queued; ++i)
            EXPECT_EQ(all[c.waiting + i], "f" + std::to_string(i));
    }
}

TEST(DroppedFiles, NextOfAnEmptyQueueIsEmpty) {
    DroppedFiles files;
    EXPECT_EQ(files.next(), "");
    // A null callback works here because neither drop is big enough to ask.
    EXPECT_FALSE(files.take({}, nullptr));
    EXPECT_TRUE(files.take({"a"}, nullptr));
    files.clear();
    EXPECT_TRUE(files.empty());
}

}  // namespace
}  // namespace VNT
