#include "physics/kernel/FlushDenormals.h"

#include "physics/FloatMode.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VNT;

namespace {

// A product computed at run time, in the thread's mode.
float product(float a, float b) {
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

const unsigned int kDefault = 0x1f80u;
const unsigned int kBoth = test::kFlushToZero | test::kDenormalsAreZero;

// The modes a caller may compute in.
const struct CallerMode {
    const char* name;
    unsigned int control;
} callers[] = {
    {"default", kDefault},
    {"flush-to-zero only", kDefault | test::kFlushToZero},
    {"denormals-are-zero only", kDefault | test::kDenormalsAreZero},
    {"both", kDefault | kBoth},
    {"round toward zero", kDefault | test::kRoundTowardZero},
    {"round toward zero, flush-to-zero", kDefault | test::kRoundTowardZero | test::kFlushToZero},
};

}  // namespace

// In the scope a product below the smallest normal float and a denormal
// input count as 0, and the rest of the caller's mode holds; an inner scope
// leaves the outer's mode; after the scope the caller's control word is
// back as it was, and the exceptions the work raised stay raised.
TEST(FlushDenormals, HoldsTheModeForItsScopeAndGivesTheCallersBack) {
    const float tiny = 1e-20f;
    const float denormal = std::numeric_limits<float>::denorm_min() * 8.0f;
    for (const CallerMode& c : callers) {
        test::FloatControlScope caller(c.control);
        if (c.control == kDefault)
            EXPECT_NE(0.0f, product(tiny, tiny)) << "the default mode keeps denormal results";
        {
            const FlushDenormals mode;
            EXPECT_TRUE(FlushDenormals::isOn()) << c.name;
            EXPECT_EQ(c.control | kBoth, test::floatControl()) << c.name;
            EXPECT_EQ(0.0f, product(tiny, tiny)) << c.name;
            EXPECT_EQ(0.0f, product(denormal, 1e30f)) << c.name;
            {
                const FlushDenormals inner;
                EXPECT_EQ(c.control | kBoth, test::floatControl()) << c.name;
            }
            EXPECT_EQ(c.control | kBoth, test::floatControl()) << c.name << ", after an inner scope";
        }
        EXPECT_EQ(c.control, test::floatControl()) << c.name;
        EXPECT_NE(0u, _mm_getcsr() & 0x10u) << c.name << ": the underflow raised in the scope";
    }
}

// A call out of the kernel's work runs in the mode the thread had before
// its outermost scope, then the kernel's again; with no scope held a pause
// changes nothing.
TEST(FlushDenormals, APauseGivesTheCallOutTheCallersMode) {
    for (const CallerMode& c : callers) {
        test::FloatControlScope caller(c.control);
        {
            const FlushDenormals::Paused pause;
            EXPECT_EQ(c.control, test::floatControl()) << c.name << ", no scope held";
        }
        {
            const FlushDenormals outer;
            const FlushDenormals inner;
            {
                const FlushDenormals::Paused pause;
                EXPECT_EQ(c.control, test::floatControl()) << c.name;
            }
            EXPECT_EQ(c.control | kBoth, test::floatControl()) << c.name << ", after the pause";
        }
        EXPECT_EQ(c.control, test::floatControl()) << c.name;
    }
}
