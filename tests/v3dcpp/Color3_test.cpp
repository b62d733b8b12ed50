/*
 * Checks the float colour type: its named constants, arithmetic, conversions from bytes and packed
 * integers, and random picks from a fixed wheel of eight colours. Exact comparisons are used where
 * the way a value is computed matters, and tolerances where just the value does. The wheel tests
 * share the runtime's random sequence, so they seed it before drawing and set the seed back to 1
 * when they finish.
 */
#include "V3D/Color3.h"

#include "platform/win/CRuntime.h"
#include "V3D/Color3uint8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace color3_test {

namespace {

using V3D::Color3;

const float inf = std::numeric_limits<float>::infinity();

std::string str(const Color3& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST(Color3, NamedColours) {
    struct Case {
        const char* name;
        const Color3& c;
        Color3 expected;
    };
    const Case cases[] = {
        {"red", Color3::red(), Color3(1, 0, 0)},       {"green", Color3::green(), Color3(0, 1, 0)},
        {"blue", Color3::blue(), Color3(0, 0, 1)},     {"purple", Color3::purple(), Color3(0.7f, 0, 1)},
        {"yellow", Color3::yellow(), Color3(1, 1, 0)}, {"orange", Color3::orange(), Color3(1, 0.5f, 0)},
        {"black", Color3::black(), Color3(0, 0, 0)},   {"gray", Color3::gray(), Color3(0.7f, 0.7f, 0.7f)},
        {"white", Color3::white(), Color3(1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.c, c.expected) << c.name;
}

// Plain float division would give NaN for a zero channel and minus infinity for a negative one.
// Dividing by zero is expected to give plus infinity in each channel instead, for both the
// operator and its in-place form.
TEST(Color3, DivisionByZeroGivesInfiniteChannelsNeverNaN) {
    const Color3 cases[] = {Color3(0, 0, 0), Color3(1, 0.5f, 0), Color3(-1, 2, 0)};
    for (const Color3& c : cases) {
        EXPECT_EQ(c / 0.0f, Color3(inf, inf, inf)) << str(c);
        Color3 d = c;
        d /= 0.0f;
        EXPECT_EQ(d, Color3(inf, inf, inf)) << str(c) << " in place";
    }
    // Division multiplies by the reciprocal. This can differ from 5 / 3 in the last bit, so the
    // expected value is built the same way.
    EXPECT_EQ(Color3(5, 1, 0) / 3.0f, Color3(5.0f * (1.0f / 3.0f), 1.0f / 3.0f, 0));
}

TEST(Color3, Arithmetic) {
    const Color3 a(0.25f, 0.5f, 1), b(0.5f, 0.25f, 0.5f);
    EXPECT_EQ(a + b, Color3(0.75f, 0.75f, 1.5f));
    EXPECT_EQ(a - b, Color3(-0.25f, 0.25f, 0.5f));
    EXPECT_EQ(a * b, Color3(0.125f, 0.125f, 0.5f));
    EXPECT_EQ(a * 2.0f, Color3(0.5f, 1, 2));
    EXPECT_EQ(2.0f * a, Color3(0.5f, 1, 2));
}

TEST(Color3, FromBytesMultipliesByTheConstantOneOver255) {
    const Color3 c(V3D::Color3uint8(255, 0, 51));
    // The exact comparison fixes the multiplication by the rounded constant; the two tolerant
    // checks after it confirm that the result is close to 1 and 0.2.
    EXPECT_EQ(c, Color3(255 * 0.003921569f, 0, 51 * 0.003921569f));
    EXPECT_NEAR(c.r, 1.0f, 1e-6f);
    EXPECT_NEAR(c.b, 0.2f, 1e-6f);
}

// The first two inputs differ just in the top byte and must give the same colour: 0x33 is 51, and
// 51 / 255 = 0.2.
TEST(Color3, FromARGBIgnoresTheTopByte) {
    struct Case {
        std::uint32_t argb;
        Color3 expected;
    };
    const Case cases[] = {
        {0xFF336699u, Color3(0.2f, 0.4f, 0.6f)},
        {0x00336699u, Color3(0.2f, 0.4f, 0.6f)},
        {0x12FF0000u, Color3(1, 0, 0)},
        {0xAB0000FFu, Color3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        const Color3 got = Color3::fromARGB(c.argb);
        EXPECT_NEAR(got.r, c.expected.r, 1e-7f) << std::hex << c.argb;
        EXPECT_NEAR(got.g, c.expected.g, 1e-7f) << std::hex << c.argb;
        EXPECT_NEAR(got.b, c.expected.b, 1e-7f) << std::hex << c.argb;
    }
    EXPECT_EQ(Color3::fromARGB(0xFF336699u).g, 102.0f / 255.0f) << "divided by 255";
}

// First rand() of a seed, from the runtime's sequence: these seeds start with
// 0 and with 32767.
const unsigned seedFirstDrawZero = 2708534849u;
const unsigned seedFirstDrawMax = 4028364353u;

// The index is the draw times 8 divided by 32767, rounded down. For the draw 18467 that is 147736
// / 32767, about 4.5, so index 4.
TEST(Color3, RandomFromWheelMapsDrawsToWheelIndices) {
    struct Case {
        unsigned seed;
        Color3 expected;
    };
    const Case cases[] = {
        // Seed 1 draws 41 (index 0).
        {1, Color3(0, 0, 1)},
        {seedFirstDrawZero, Color3(0, 0, 1)},
        // 32767 * 8 / 32767 = 8 is clamped to the last colour.
        {seedFirstDrawMax, Color3(0.5f, 0.5f, 0)},
    };
    for (const Case& c : cases) {
        win::crt_srand(c.seed);
        EXPECT_EQ(Color3::randomFromWheel(), c.expected) << "seed " << c.seed;
    }
    // Seed 1 continues with 18467 (index 4) and 6334 (index 1).
    win::crt_srand(1);
    // Uses up the first draw, 41, which the table above has covered. The next two checks depend on
    // their order, since each takes one further draw.
    Color3::randomFromWheel();
    EXPECT_EQ(Color3::randomFromWheel(), Color3(1, 1, 0));
    EXPECT_EQ(Color3::randomFromWheel(), Color3(1, 0, 0));
    // Seed 1 is the state of a runtime that was never seeded, so later tests start from the usual
    // sequence.
    win::crt_srand(1);
}

TEST(Color3, RandomFromWheelOnlyReturnsWheelColours) {
    const Color3 wheel[] = {
        Color3(0, 0, 1), Color3(1, 0, 0),    Color3(0, 1, 0),    Color3(1, 0.5f, 0),
        Color3(1, 1, 0), Color3(0, 0.7f, 1), Color3(0.7f, 0, 1), Color3(0.5f, 0.5f, 0),
    };
    // Collects the distinct indices, so its size tells how many of the eight colours came up.
    std::set<int> seen;
    win::crt_srand(7);
    for (int i = 0; i < 2000; ++i) {
        const Color3 c = Color3::randomFromWheel();
        // Stays -1 when no wheel colour matches exactly, and the assertion below then stops the
        // test.
        int index = -1;
        for (int k = 0; k < 8; ++k)
            if (c == wheel[k])
                index = k;
        ASSERT_GE(index, 0) << "not a wheel colour: " << str(c);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 8u) << "every colour of the wheel comes up";
    win::crt_srand(1);
}

}  // namespace

}  // namespace color3_test
