/*
 * Sets a mouse hook target on one thread, reads it from a second one and clears it with null, as
 * all threads share the same target.
 */
#include "toolkit/common/system/MouseHookTarget.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VNT;

TEST(MouseHookTarget, TheQueryFollowsTheTargetOnEveryThread) {
    EXPECT_FALSE(STKIsMouseHookTargetSet());
    const auto popup = reinterpret_cast<win::HWND>(0x1234);
    STKSetMouseHookTarget(popup);
    EXPECT_TRUE(STKIsMouseHookTargetSet());
    win::BOOL seen = win::FALSE;
    std::thread([&] { seen = STKIsMouseHookTargetSet(); }).join();
    EXPECT_TRUE(seen);
    STKSetMouseHookTarget(nullptr);
    EXPECT_FALSE(STKIsMouseHookTargetSet());
    EXPECT_EQ(STKGetMouseHookTarget(), nullptr);
}
