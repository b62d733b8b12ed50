#include "studio/frame/CommandHistory.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

TEST(CommandHistory, KeepsTenDistinctCommandsMostRecentFirst) {
    CommandHistory history;
    for (int i = 1; i <= 10; ++i)
        history.add("print(" + std::to_string(i) + ")");
    ASSERT_EQ(history.entries().size(), 10u);
    EXPECT_EQ(history.entries().front(), "print(10)");
    EXPECT_EQ(history.entries().back(), "print(1)");

    // A listed command again leaves the list as it was.
    const std::vector<std::string> before = history.entries();
    history.add("print(3)");
    EXPECT_EQ(history.entries(), before);

    // The eleventh distinct command drops the oldest.
    history.add("print(11)");
    ASSERT_EQ(history.entries().size(), 10u);
    EXPECT_EQ(history.entries().front(), "print(11)");
    EXPECT_EQ(history.entries().back(), "print(2)");
}

}  // namespace
}  // namespace VNT
