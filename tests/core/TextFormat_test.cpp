/*
 * Checks the texts made for memory sizes and time spans with tables of input and expected output,
 * chosen mostly at the edges where the unit changes.
 */
#include "core/TextFormat.h"

#include <gtest/gtest.h>

TEST(TextFormat, MemorySizesInUnitsOfAThousand) {
    struct Case {
        std::uint32_t bytes;
        const char* text;
    };
    // Sizes are cut, not rounded: 999999 / 1000 gives 999KB, and 1MB starts at exactly 1000000.
    // The last row is the largest 32-bit value.
    const Case cases[] = {{0, "0B"},           {999, "999B"},    {1000, "1KB"},        {1023, "1KB"},
                          {999999, "999KB"},   {1000000, "1MB"}, {999999999, "999MB"}, {1000000000, "1GB"},
                          {4294967295u, "4GB"}};
    for (const Case& c : cases)
        EXPECT_EQ(VNT::formatMemorySize(c.bytes), c.text) << c.bytes;
}

TEST(TextFormat, LargeMemorySizesKeepTheirGigabytes) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {{0, "0B"},
                          {999, "999B"},
                          {1500000, "1MB"},
                          {1000000000, "1GB"},
                          {4294967296ull, "4GB"},
                          {8589934592ull, "8GB"},
                          {18446744073709551615ull, "18446744073GB"}};
    for (const Case& c : cases) {
        EXPECT_EQ(VNT::formatMemorySize64(c.bytes), c.text) << c.bytes;
        // Where a size fits 32 bits both functions must agree; 4294967296 is the first row left
        // out.
        if (c.bytes <= 4294967295u) {
            EXPECT_EQ(VNT::formatMemorySize(static_cast<std::uint32_t>(c.bytes)), c.text) << c.bytes;
        }
    }
}

TEST(TextFormat, TimeSpansInSecondsOrMilliseconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Three significant digits are kept. Milliseconds serve positive spans below 0.1, so 0.0999
    // gives 99.9ms while 0.1, zero and negative spans stay in seconds.
    const Case cases[] = {{0, "0s"},     {0.05, "50ms"}, {0.0001234, "0.123ms"}, {0.0999, "99.9ms"},
                          {0.1, "0.1s"}, {2.5, "2.5s"},  {1234.5, "1.23e+03s"},  {-0.05, "-0.05s"}};
    for (const Case& c : cases)
        EXPECT_EQ(VNT::formatTimeSpan(c.seconds), c.text) << c.seconds;
}
