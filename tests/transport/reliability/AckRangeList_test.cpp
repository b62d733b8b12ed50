/*
 * Checks that numbers inserted one at a time are kept as sorted, merged, inclusive ranges, and
 * that ranges can be dropped from the low end.
 */
#include "transport/reliability/AckRangeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string ranges(const VNT::AckRangeList& l) {
    std::string s;
    for (std::size_t i = 0; i < l.Size(); ++i)
        s += "[" + std::to_string(l[i].first) + "," + std::to_string(l[i].last) + "]";
    return s;
}

}  // namespace

TEST(AckRangeList, KeepsSortedMergedRanges) {
    struct Case {
        std::vector<std::uint32_t> inserts;
        const char* expected;
    };
    // In the nine-number case, 7 joins [4,6] to [8,9], then 3 joins [1,2] to [4,9]. The last case
    // shows that ranges do not merge across the 32-bit wrap.
    const Case cases[] = {
        {{5}, "[5,5]"},
        {{5, 5}, "[5,5]"},
        {{5, 6, 4}, "[4,6]"},
        {{1, 3, 2}, "[1,3]"},
        {{10, 1, 5}, "[1,1][5,5][10,10]"},
        {{1, 2, 8, 9, 5, 4, 6, 7, 3}, "[1,9]"},
        {{0xFFFFFFFFu, 0, 0xFFFFFFFEu}, "[0,0][4294967294,4294967295]"},
    };
    for (const Case& c : cases) {
        VNT::AckRangeList l;
        for (std::uint32_t n : c.inserts)
            l.Insert(n);
        EXPECT_EQ(ranges(l), c.expected);
    }
}

TEST(AckRangeList, RemoveFront) {
    VNT::AckRangeList l;
    for (std::uint32_t n : {1u, 3u, 5u})
        l.Insert(n);
    // The argument is a count, not a limit on the numbers: a limit of 2 would leave 3 in place.
    l.RemoveFront(2);
    EXPECT_EQ(ranges(l), "[5,5]");
    l.RemoveFront(10);
    EXPECT_TRUE(l.Empty());
}
