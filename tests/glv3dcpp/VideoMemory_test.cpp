#include "GLV3D/VideoMemory.h"

#include "core/settings/GraphicsOverrides.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The override the diagnostics settings keep is the figure every reader gets; the
// probe is never asked while it is set.
TEST(VideoMemory, TheDiagnosticsOverrideWins) {
    const struct {
        int set;
        std::int64_t bytes;
    } cases[] = {
        {0, 0},
        {15999999, 15999999},
        {400000000, 400000000},
        {INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        VNT::GraphicsOverrides::setVideoMemory(c.set);
        EXPECT_EQ(c.bytes, VNT::queryVideoMemory()) << c.set;
        EXPECT_EQ(VNT::VideoMemorySource::Override, VNT::videoMemorySource()) << c.set;
    }
    // Set here, seen by the diagnostics settings' store, saturated for
    // 32-bit readers.
    VNT::setVideoMemoryOverride(5000000000LL);
    EXPECT_EQ(5000000000LL, VNT::GraphicsOverrides::videoMemory());
    EXPECT_EQ(5000000000LL, VNT::queryVideoMemory());
    EXPECT_EQ(INT_MAX, VNT::queryVideoMemory32());
    VNT::setVideoMemoryOverride(-1);
    EXPECT_EQ(-1, VNT::GraphicsOverrides::videoMemory());
}

}  // namespace
