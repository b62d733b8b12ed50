/*
 * Checks the colour conversions, which need no window. One set takes hue, luminance and saturation
 * as fractions from 0 to 1, the other maps RGB to a 0 to 255 scale for the dialog, and the last
 * formats the hex text.
 */
#include "toolkit/controls/color/ColorHLS.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

TEST(ColorHLS, ConvertsWithTheChannelTruncation) {
    // Channels are cut off, not rounded, after scaling by 255. For hue 0 with saturation and
    // luminance 0.5, the high channel is 0.5 * 1.5 = 0.75, or 191.25, giving 191; the low one is
    // 0.25, or 63.75, giving 63.
    const struct {
        double hue, saturation, luminance;
        COLORREF rgb;
    } cases[] = {
        {0.7, 0, 0.5, RGB(127, 127, 127)},  // grey, hue unused, 127.5 truncated
        {0, 0, 0.25, RGB(63, 63, 63)},
        {0, 0, 1, RGB(255, 255, 255)},
        {0.3, 0.8, 0, RGB(0, 0, 0)},
        {0.5, 1, 0.5, RGB(0, 254, 255)},  // green computes just below 1
        {0.16666666666666666, 1, 0.5, RGB(254, 255, 0)},
        {0, 5.0 / 255, 1, RGB(254, 255, 255)},
        {0, 0.5, 0.5, RGB(191, 63, 63)},
        {0, 1, 0.5, RGB(255, 0, 0)},
        {0.3333333333333333, 1, 0.5, RGB(0, 255, 0)},
        {0.6666666666666666, 1, 0.5, RGB(0, 0, 255)},
        {1, 1, 0.5, RGB(255, 0, 0)},
        {0.25, 1, 0.5, RGB(127, 255, 0)},
        {0.5, 0.5, 0.25, RGB(31, 95, 95)},
        {0.5, 0.5, 0.75, RGB(159, 223, 223)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSTColorHLS(c.hue, c.saturation, c.luminance).color, c.rgb)
            << c.hue << "," << c.saturation << "," << c.luminance;
        // Starts from black so that the result has to come from SetHLS. The constructor and the
        // setter must agree.
        CSTColorHLS again(0, 0, 0);
        again.SetHLS(c.hue, c.saturation, c.luminance);
        EXPECT_EQ(static_cast<COLORREF>(again), c.rgb);
    }
}

TEST(ColorHLS, DialogConversionsRoundTripThePrimaries) {
    // Hue is a fraction of the circle times 255: blue at 240 degrees gives 170, and magenta at 300
    // degrees gives 212.5, cut to 212. A pure colour has luminance 127.5, cut to 127, while grey
    // 128 stays 128.
    const struct {
        COLORREF rgb;
        STColorHsl hsl;
    } cases[] = {
        {RGB(255, 0, 0), {0, 255, 127}},   {RGB(0, 0, 255), {170, 255, 127}}, {RGB(128, 128, 128), {0, 0, 128}},
        {RGB(255, 255, 255), {0, 0, 255}}, {RGB(0, 0, 0), {0, 0, 0}},         {RGB(255, 0, 255), {212, 255, 127}},
    };
    for (const auto& c : cases) {
        const STColorHsl hsl = STColorRgbToHsl(c.rgb);
        EXPECT_EQ(hsl.hue, c.hsl.hue) << std::hex << c.rgb;
        EXPECT_EQ(hsl.saturation, c.hsl.saturation) << std::hex << c.rgb;
        EXPECT_EQ(hsl.luminance, c.hsl.luminance) << std::hex << c.rgb;
    }
    // Exact thirds: the primaries come back whole, greys ignore the hue.
    EXPECT_EQ(STColorHslToRgb(0, 1, 0.5), RGB(255, 0, 0));
    EXPECT_EQ(STColorHslToRgb(1.0 / 3, 1, 0.5), RGB(0, 255, 0));
    EXPECT_EQ(STColorHslToRgb(2.0 / 3, 1, 0.5), RGB(0, 0, 255));
    EXPECT_EQ(STColorHslToRgb(0.4, 0, 0.5), RGB(127, 127, 127));
    // At full luminance the saturation of 0.7 no longer matters and the result is white.
    EXPECT_EQ(STColorHslToRgb(0.4, 0.7, 1), RGB(255, 255, 255));
}

TEST(ColorHLS, HexTextPadsEachComponentAndBlanksALowRed) {
    // The limit lies at 16: a red of 15 puts a blank before the digits, a red of 16 does not. Low
    // green and blue values are padded with a zero and get no blank.
    const struct {
        COLORREF rgb;
        const char* text;
    } cases[] = {
        {RGB(255, 0, 0), "Hex=FF0000"},    {RGB(0, 0, 255), "Hex= 0000FF"}, {RGB(16, 15, 1), "Hex=100F01"},
        {RGB(15, 255, 16), "Hex= 0FFF10"}, {RGB(0, 0, 0), "Hex= 000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(STColorHexText(c.rgb), c.text);
}

}  // namespace
