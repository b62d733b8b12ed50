// The position a scroll bar's request asks for: a line or a page either
// way, the thumb, either end, always within the window's range; no position
// for the requests that ask for none.
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

using namespace win;

namespace {

// One request and the position it should lead to; the steps describe the window before the
// request.
struct Case {
    const char* what;
    WORD code;
    // Counts only for SB_THUMBTRACK and SB_THUMBPOSITION; the other rows pass 0 and still expect a
    // result worked out from pos.
    int thumb;
    ScrollSteps steps;  // pos, line, page, first, last
    // Empty means that the request asks for no position, which is not the same as asking for the
    // current one.
    std::optional<int> to;
};

TEST(ScrollTarget, EachRequestAsksForAPositionWithinTheRange) {
    // Results are held between first and last: a page down from 37 gives 45 and stops at 40, a
    // page up from 3 gives -5 and stops at 0. Where last lies below first, as with 0 and -6, first
    // wins. The rows at INT_MAX and INT_MIN need a sum that does not overflow int, since INT_MAX -
    // 2 + 8 does not fit. SB_LINERIGHT has the same value as SB_LINEDOWN, so one rule serves both
    // directions.
    const std::vector<Case> cases = {
        {"a line up", SB_LINEUP, 0, {10, 1, 8, 0, 40}, 9},
        {"a line down", SB_LINEDOWN, 0, {10, 1, 8, 0, 40}, 11},
        {"a line of 16 pixels", SB_LINERIGHT, 0, {10, 16, 200, 0, 400}, 26},
        {"a page up", SB_PAGEUP, 0, {10, 1, 8, 0, 40}, 2},
        {"a page down", SB_PAGEDOWN, 0, {10, 1, 8, 0, 40}, 18},
        {"a line up at the top stays there", SB_LINEUP, 0, {0, 1, 8, 0, 40}, 0},
        {"a line down at the bottom stays there", SB_LINEDOWN, 0, {40, 1, 8, 0, 40}, 40},
        {"a page up near the top stops at the top", SB_PAGEUP, 0, {3, 1, 8, 0, 40}, 0},
        {"a page down near the bottom stops at the bottom", SB_PAGEDOWN, 0, {37, 1, 8, 0, 40}, 40},
        {"the top", SB_TOP, 0, {10, 1, 8, 0, 40}, 0},
        {"the bottom", SB_BOTTOM, 0, {10, 1, 8, 0, 40}, 40},
        {"the top of a range that starts above zero", SB_TOP, 0, {10, 1, 8, 5, 40}, 5},
        {"a page up stops at a first position above zero", SB_PAGEUP, 0, {10, 1, 8, 5, 40}, 5},
        {"the thumb while dragged", SB_THUMBTRACK, 23, {10, 1, 8, 0, 40}, 23},
        {"the thumb where it was let go", SB_THUMBPOSITION, 31, {10, 1, 8, 0, 40}, 31},
        {"a thumb past the end", SB_THUMBTRACK, 65535, {10, 1, 8, 0, 40}, 40},
        {"a thumb before the start", SB_THUMBPOSITION, -3, {10, 1, 8, 0, 40}, 0},
        {"a range with no room: the bottom is the top", SB_BOTTOM, 0, {0, 1, 8, 0, -6}, 0},
        {"a range with no room: a page down stays at the top", SB_PAGEDOWN, 0, {0, 1, 8, 0, -6}, 0},
        {"a step past the largest position", SB_PAGEDOWN, 0, {INT_MAX - 2, 1, 8, 0, INT_MAX}, INT_MAX},
        {"a step below the smallest position", SB_PAGEUP, 0, {INT_MIN + 2, 1, 8, INT_MIN, 0}, INT_MIN},
        {"the end of a scroll asks for nothing", SB_ENDSCROLL, 0, {10, 1, 8, 0, 40}, std::nullopt},
        {"a code no bar sends asks for nothing", 9, 0, {10, 1, 8, 0, 40}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrollTarget(c.code, c.thumb, c.steps), c.to) << c.what;
}

}  // namespace
