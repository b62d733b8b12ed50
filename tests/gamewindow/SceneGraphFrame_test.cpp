#include "gamewindow/SceneGraphFrame.h"

#include "platform/window/WinTypes.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

// A paint is partial when its rectangle, counting both edges, is narrower or
// shorter than the render window; the all-zero rectangle is not.
TEST(SceneGraphFrame, PartialPaints) {
    const struct {
        win::RECT paint;
        bool partial;
    } cases[] = {
        {{0, 0, 0, 0}, false},    {{0, 0, 320, 240}, false}, {{0, 0, 319, 239}, false},   {{0, 0, 318, 239}, true},
        {{0, 0, 319, 238}, true}, {{10, 10, 20, 20}, true},  {{-5, -5, 400, 300}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.partial, isPartialPaint(c.paint, 320, 240))
            << c.paint.left << "," << c.paint.top << "," << c.paint.right << "," << c.paint.bottom;
}

// The full repaint a partial paint asks for is taken by one paint only.
TEST(SceneGraphFrame, FullRepaintIsTakenOnce) {
    EXPECT_FALSE(takeFullRepaintPending());
    setFullRepaintPending();
    EXPECT_TRUE(takeFullRepaintPending());
    EXPECT_FALSE(takeFullRepaintPending());
}

}  // namespace
}  // namespace VNT
