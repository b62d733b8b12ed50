/*
 * Checks how a line of input text becomes a sequence of raw input events. Each accepted text is
 * parsed into a vector whose order, keys, buttons and points are compared with what a user's hand
 * would produce; refused texts must return false and give a reason. Nothing is injected, so no
 * window or screen is needed.
 */
#include "platform/diagnostics/InputText.h"

#include "platform/window/WindowConstants.h"

#include <gtest/gtest.h>

namespace {

using Kind = win::RawInput::Kind;

TEST(InputText, KeysPressModifiersFirstAndReleaseThemLast) {
    std::vector<win::RawInput> in;
    std::string error;
    ASSERT_TRUE(diag::parseInput("key ctrl+shift+Z", &in, &error)) << error;
    const std::pair<Kind, int> expected[] = {
        {Kind::KeyDown, win::VK_CONTROL}, {Kind::KeyDown, win::VK_SHIFT}, {Kind::KeyDown, 'Z'}, {Kind::KeyUp, 'Z'},
        {Kind::KeyUp, win::VK_SHIFT},     {Kind::KeyUp, win::VK_CONTROL}};
    ASSERT_EQ(in.size(), 6u);
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i].kind, expected[i].first);
        EXPECT_EQ(in[i].vk, expected[i].second);
    }
    // The same vector is used again. Its first item was Ctrl and must now be F10, so a parse
    // replaces what was there and does not append to it.
    ASSERT_TRUE(diag::parseInput("key f10", &in, &error));
    EXPECT_EQ(in[0].vk, win::VK_F1 + 9);
    ASSERT_TRUE(diag::parseInput("key slash", &in, &error));
    EXPECT_EQ(in[0].vk, 0xBF);
}

TEST(InputText, DragMovesInStepsBetweenPressAndRelease) {
    std::vector<win::RawInput> in;
    std::string error;
    ASSERT_TRUE(diag::parseInput("drag 10,20 50,60", &in, &error)) << error;
    // The number of moves between press and release is left open; only the two ends are pinned.
    // The press is the second item and the release the last.
    ASSERT_GE(in.size(), 4u);
    EXPECT_EQ(in[1].kind, Kind::ButtonDown);
    EXPECT_EQ(in[1].point.x, 10);
    EXPECT_EQ(in.back().kind, Kind::ButtonUp);
    EXPECT_EQ(in.back().point.x, 50);
    EXPECT_EQ(in.back().point.y, 60);
}

TEST(InputText, MoveIsOneMoveWithoutButtons) {
    std::vector<win::RawInput> in;
    std::string error;
    ASSERT_TRUE(diag::parseInput("move 300,250", &in, &error)) << error;
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].kind, Kind::MouseMove);
    EXPECT_EQ(in[0].point.x, 300);
    EXPECT_EQ(in[0].point.y, 250);
}

TEST(InputText, DoubleClickIsTwoPressesAtOnePoint) {
    std::vector<win::RawInput> in;
    std::string error;
    ASSERT_TRUE(diag::parseInput("dclick 12,34", &in, &error)) << error;
    // One move comes first, and none between the two presses, so both land on the same point.
    const std::vector<Kind> kinds{Kind::MouseMove, Kind::ButtonDown, Kind::ButtonUp, Kind::ButtonDown, Kind::ButtonUp};
    ASSERT_EQ(in.size(), kinds.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i].kind, kinds[i]) << i;
        EXPECT_EQ(in[i].button, 0) << i;
        EXPECT_EQ(in[i].point.x, 12) << i;
        EXPECT_EQ(in[i].point.y, 34) << i;
    }
}

TEST(InputText, BadTextIsRefusedWithAReason) {
    // Covers missing parts, a second plain key, an unknown modifier or verb, negative or too large
    // coordinates, and text left over after a complete command.
    const char* bad[] = {"",         "key",      "key ctrl+",     "key ctrl+a+b", "key hyper+a",   "click -1,5",
                         "click 5",  "click 5,", "click 1,2 3,4", "drag 1,2",     "click 99999,1", "click 1x,2",
                         "wave 1,2", "move",     "move 1,2 3,4",  "move -4,2",    "dclick",        "dclick 1,2 3,4"};
    for (const char* text : bad) {
        // Fresh for each text, so that a reason left by an earlier one cannot satisfy the check.
        std::vector<win::RawInput> in;
        std::string error;
        EXPECT_FALSE(diag::parseInput(text, &in, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
