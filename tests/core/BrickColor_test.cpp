/*
 * Pins BrickColor's numbers, names, bytes and palette order to two tables written out here, so a
 * change in the class shows up as a mismatch with a separate copy. The larger table drives the
 * tests for lookup by number, by exact name and by nearest colour; the smaller gives the 32
 * palette positions. Nearest-colour results are also compared with a plain search over the larger
 * table, and palette indices with the distances to all 32 palette entries. The random test seeds
 * the runtime's generator itself, because its expected colours hold only for a known seed.
 */
#include "core/BrickColor.h"

#include "platform/win/CRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

namespace {

using VNT::BrickColor;
using V3D::Color3;
using V3D::Color3uint8;

// The channels are int rather than bytes, so they feed integer differences, float divisions and
// the Color3uint8 constructor alike.
struct Listed {
    int number;
    const char* name;
    int red, green, blue;
};

// The whole colour table as files, scripts and peers know it, in columns.
// clang-format off
const Listed listedColours[] = {
    {  1, "White",                     242, 243, 242},
    {  2, "Grey",                      161, 165, 162},
    {  3, "Light yellow",              249, 233, 153},
    {  5, "Brick yellow",              215, 197, 153},
    {  6, "Light green (Mint)",        194, 218, 184},
    {  9, "Light reddish violet",      232, 186, 199},
    { 11, "Pastel Blue",               128, 187, 219},
    { 12, "Light orange brown",        203, 132,  66},
    { 18, "Nougat",                    204, 142, 104},
    { 21, "Bright red",                196,  40,  27},
    { 22, "Med. reddish violet",       196, 112, 160},
    { 23, "Bright blue",                13, 105, 171},
    { 24, "Bright yellow",             245, 205,  47},
    { 25, "Earth orange",               98,  71,  50},
    { 26, "Black",                      27,  42,  52},
    { 27, "Dark grey",                 109, 110, 108},
    { 28, "Dark green",                 40, 127,  70},
    { 29, "Medium green",              161, 196, 139},
    { 36, "Lig. Yellowich orange",     243, 207, 155},
    { 37, "Bright green",               75, 151,  74},
    { 38, "Dark orange",               160,  95,  52},
    { 39, "Light bluish violet",       193, 202, 222},
    { 40, "Transparent",               236, 236, 236},
    { 41, "Tr. Red",                   205,  84,  75},
    { 42, "Tr. Lg blue",               193, 223, 240},
    { 43, "Tr. Blue",                  123, 182, 232},
    { 44, "Tr. Yellow",                247, 241, 141},
    { 45, "Light blue",                180, 210, 227},
    { 47, "Tr. Flu. Reddish orange",   217, 133, 108},
    { 48, "Tr. Green",                 132, 182, 141},
    { 49, "Tr. Flu. Green",            248, 241, 132},
    { 50, "Phosph. White",             236, 232, 222},
    {100, "Light red",                 238, 196, 182},
    {101, "Medium red",                218, 134, 121},
    {102, "Medium blue",               110, 153, 201},
    {103, "Light grey",                199, 193, 183},
    {104, "Bright violet",             107,  50, 123},
    {105, "Br. yellowish orange",      226, 155,  63},
    {106, "Bright orange",             218, 133,  64},
    {107, "Bright bluish green",         0, 143, 155},
    {108, "Earth yellow",              104,  92,  67},
    {110, "Bright bluish violet",       67,  84, 147},
    {111, "Tr. Brown",                 191, 183, 177},
    {112, "Medium bluish violet",      104, 116, 172},
    {113, "Tr. Medi. reddish violet",  228, 173, 200},
    {115, "Med. yellowish green",      199, 210,  60},
    {116, "Med. bluish green",          85, 165, 175},
    {118, "Light bluish green",        183, 215, 213},
    {119, "Br. yellowish green",       164, 189,  70},
    {120, "Lig. yellowish green",      217, 228, 167},
    {121, "Med. yellowish orange",     231, 172,  88},
    {123, "Br. reddish orange",        211, 111,  76},
    {124, "Bright reddish violet",     146,  57, 120},
    {125, "Light orange",              234, 184, 145},
    {126, "Tr. Bright bluish violet",  165, 165, 203},
    {127, "Gold",                      220, 188, 129},
    {128, "Dark nougat",               174, 122,  89},
    {131, "Silver",                    156, 163, 168},
    {133, "Neon orange",               213, 115,  61},
    {134, "Neon green",                216, 221,  86},
    {135, "Sand blue",                 116, 134, 156},
    {136, "Sand violet",               135, 124, 144},
    {137, "Medium orange",             224, 152, 100},
    {138, "Sand yellow",               149, 138, 115},
    {140, "Earth blue",                 32,  58,  86},
    {141, "Earth green",                39,  70,  44},
    {143, "Tr. Flu. Blue",             207, 226, 247},
    {145, "Sand blue metallic",        121, 136, 161},
    {146, "Sand violet metallic",      149, 142, 163},
    {147, "Sand yellow metallic",      147, 135, 103},
    {148, "Dark grey metallic",         87,  88,  87},
    {149, "Black metallic",             22,  29,  50},
    {150, "Light grey metallic",       171, 173, 172},
    {151, "Sand green",                120, 144, 129},
    {153, "Sand red",                  149, 121, 118},
    {154, "Dark red",                  123,  46,  47},
    {157, "Tr. Flu. Yellow",           255, 246, 123},
    {158, "Tr. Flu. Red",              225, 164, 194},
    {168, "Gun metallic",              117, 108,  98},
    {176, "Red flip/flop",             151, 105,  91},
    {178, "Yellow flip/flop",          180, 132,  85},
    {179, "Silver flip/flop",          137, 135, 136},
    {180, "Curry",                     215, 169,  75},
    {190, "Fire Yellow",               249, 214,  46},
    {191, "Flame yellowish orange",    232, 171,  45},
    {192, "Reddish brown",             105,  64,  39},
    {193, "Flame reddish orange",      207,  96,  36},
    {194, "Medium stone grey",         163, 162, 164},
    {195, "Royal blue",                 70, 103, 164},
    {196, "Dark Royal blue",            35,  71, 139},
    {198, "Bright reddish lilac",      142,  66, 133},
    {199, "Dark stone grey",            99,  95,  97},
    {200, "Lemon metalic",             130, 138,  93},
    {208, "Light stone grey",          229, 228, 222},
    {209, "Dark Curry",                176, 142,  68},
    {210, "Faded green",               112, 149, 120},
    {211, "Turquoise",                 121, 181, 181},
    {212, "Light Royal blue",          159, 195, 233},
    {213, "Medium Royal blue",         108, 129, 183},
    {216, "Rust",                      143,  76,  42},
    {217, "Brown",                     124,  92,  69},
    {218, "Reddish lilac",             150, 112, 159},
    {219, "Lilac",                     107,  98, 155},
    {220, "Light lilac",               167, 169, 206},
    {221, "Bright purple",             205,  98, 152},
    {222, "Light purple",              228, 173, 200},
    {223, "Light pink",                220, 144, 149},
    {224, "Light brick yellow",        240, 213, 160},
    {225, "Warm yellowish orange",     235, 184, 127},
    {226, "Cool yellow",               253, 234, 140},
    {232, "Dove blue",                 125, 187, 221},
    {268, "Medium lilac",               52,  43, 117},
};

// The position is written out so that a failure names the palette slot, and so that the check does
// not depend on the order of the rows.
struct PaletteEntry {
    int position;
    int number;
    const char* name;
};

// Display order is unrelated to number order: position 1 holds 208 and position 9 holds 107. Each
// number and name pair repeats a row of listedColours.
const PaletteEntry listedPalette[] = {
    { 0,   1, "White"},
    { 1, 208, "Light stone grey"},
    { 2, 194, "Medium stone grey"},
    { 3, 199, "Dark stone grey"},
    { 4,  26, "Black"},
    { 5,  21, "Bright red"},
    { 6,  24, "Bright yellow"},
    { 7, 226, "Cool yellow"},
    { 8,  23, "Bright blue"},
    { 9, 107, "Bright bluish green"},
    {10, 102, "Medium blue"},
    {11,  11, "Pastel Blue"},
    {12,  45, "Light blue"},
    {13, 135, "Sand blue"},
    {14, 106, "Bright orange"},
    {15, 105, "Br. yellowish orange"},
    {16, 141, "Earth green"},
    {17,  28, "Dark green"},
    {18,  37, "Bright green"},
    {19, 119, "Br. yellowish green"},
    {20,  29, "Medium green"},
    {21, 151, "Sand green"},
    {22,  38, "Dark orange"},
    {23, 192, "Reddish brown"},
    {24, 104, "Bright violet"},
    {25,   9, "Light reddish violet"},
    {26, 101, "Medium red"},
    {27,   5, "Brick yellow"},
    {28, 153, "Sand red"},
    {29, 217, "Brown"},
    {30,  18, "Nougat"},
    {31, 125, "Light orange"},
};
// clang-format on

std::string describe(const Color3& c) {
    // Gives failure messages readable channels; std::to_string writes six decimals, so 0.5 appears
    // as 0.500000.
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Goes from number to name, bytes and floats, then back from name to number. The way back also
// proves the names distinct, as two rows sharing a name could not both parse to their own number.
TEST(BrickColor, EveryListedColourHasItsNameAndBytes) {
    // Guards the test's own table against a lost or added row. A number that only the class knows
    // is caught by the next test instead, if it lies in the range scanned there.
    ASSERT_EQ(std::size(listedColours), 112u);
    for (const Listed& l : listedColours) {
        const BrickColor c(l.number);
        EXPECT_EQ(c.number(), l.number);
        EXPECT_EQ(c.name(), l.name) << l.number;
        EXPECT_EQ(c.color3uint8(), Color3uint8(l.red, l.green, l.blue)) << l.number;
        // The expected floats are each byte divided by 255.0f, so the red of 21 is 196 / 255.0f,
        // about 0.769. There is no tolerance, so color3() has to round the same way.
        EXPECT_EQ(c.color3(), Color3(l.red / 255.0f, l.green / 255.0f, l.blue / 255.0f)) << l.number;
        EXPECT_EQ(BrickColor::parse(l.name).number(), l.number) << l.name;
    }
}

TEST(BrickColor, NumbersOutsideTheTableBecomeMediumStoneGrey) {
    std::set<int> listed;
    for (const Listed& l : listedColours)
        listed.insert(l.number);
    // Runs from below zero to well past 268, the highest listed number, and so covers the gaps
    // inside the table as well as both sides of it. Listed numbers are skipped because the first
    // test has them.
    for (int n = -300; n <= 1000; ++n) {
        if (!listed.count(n)) {
            EXPECT_EQ(BrickColor(n).number(), 194) << n;
        }
    }
    // The int extremes would expose a lookup that indexes or does arithmetic with the number
    // before checking its range.
    for (int n : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 4})
        EXPECT_EQ(BrickColor(n).number(), 194) << n;

    // A default colour and one made from an unlisted number end up as the same value. The replaced
    // number leaves no trace, which is why BrickColor(4) compares equal here.
    const BrickColor byDefault;
    EXPECT_EQ(byDefault.number(), 194);
    EXPECT_EQ(byDefault.name(), "Medium stone grey");
    EXPECT_EQ(byDefault, BrickColor(4));
    EXPECT_NE(byDefault, BrickColor(21));
}

TEST(BrickColor, ParseNeedsTheExactName) {
    struct Case {
        const char* text;
        int expected;
    };
    // Differences in case and stray spaces at either end make a name unknown, and digits are not
    // read as a number: "21" gives 194, not Bright red. The fallback is itself a real colour, so a
    // caller cannot tell a failed parse from "Medium stone grey" by the result.
    const Case cases[] = {
        {"Bright red", 21},    {"bright red", 194},  {"BRIGHT RED", 194},
        {"Bright red ", 194},  {" Bright red", 194}, {"", 194},
        {"21", 194},           {"Transparent", 40},  {"Tr. Medi. reddish violet", 113},
        {"Light purple", 222},  // same bytes as 113, its own name
        {"Medium lilac", 268},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrickColor::parse(c.text).number(), c.expected) << '"' << c.text << '"';
}

// The first colour, in number order, with the smallest sum of absolute
// channel differences.
int nearestByBytes(int r, int g, int b) {
    // A best of -1 means no row has been taken yet, so the first row is accepted whatever its
    // distance and bestDistance needs no large starting value.
    int best = -1, bestDistance = 0;
    for (const Listed& l : listedColours) {
        const int d = std::abs(r - l.red) + std::abs(g - l.green) + std::abs(b - l.blue);
        // The strict comparison keeps the earlier row on a tie. For (228, 173, 200) row 113 is at
        // distance 0; row 222 is also at 0, which is not less, so 113 stays.
        if (best < 0 || d < bestDistance) {
            best = l.number;
            bestDistance = d;
        }
    }
    return best;
}

TEST(BrickColor, ClosestToBytes) {
    struct Case {
        Color3uint8 c;
        int expected;
    };
    const Case cases[] = {
        {{196, 40, 27}, 21},    {{0, 0, 0}, 149},  // "Black metallic" at 101 beats "Black" at 121
        {{228, 173, 200}, 113},                    // shared with 222: the lower number wins
        {{27, 42, 52}, 26},     {{255, 255, 255}, 1}, {{52, 43, 117}, 268},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrickColor::closest(c.c).number(), c.expected)
            << int(c.c.r) << ", " << int(c.c.g) << ", " << int(c.c.b);

    // Steps of 15 reach both 0 and 255, giving 18 values per channel and 5832 colours in all.
    // ASSERT stops at the first mismatch rather than printing thousands of them.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                ASSERT_EQ(BrickColor::closest(Color3uint8(r, g, b)).number(), nearestByBytes(r, g, b))
                    << r << ", " << g << ", " << b;
}

TEST(BrickColor, ClosestToFloatColour) {
    // Comparisons with NaN are false, so a distance containing it is never less than the best so
    // far and no colour gets chosen.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Color3 c;
        int expected;
    };
    // Channels may lie outside 0 to 1. For (-5, 0.5, 2) the differences to 107 add up to 5 + 0.061
    // + 1.392 = 6.453, just under the 6.469 of 23, "Bright blue". When no colour qualifies, the
    // result is 194, as it is for an unknown number or name.
    const Case cases[] = {
        {Color3(196 / 255.0f, 40 / 255.0f, 27 / 255.0f), 21},
        {Color3(0, 0, 0), 149},
        {BrickColor(222).color3(), 113},
        {Color3(1, 1, 1), 1},
        {Color3(-5, 0.5f, 2), 107},
        {Color3(10000, 10000, 10000), 194},  // nothing within the start distance
        {Color3(nan, 0, 0), 194},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrickColor::closest(c.c).number(), c.expected) << describe(c.c);

    // Every colour finds itself, or the first colour with the same bytes.
    for (const Listed& l : listedColours) {
        // 222 has the same bytes as 113, so the search cannot reach it and the lower number comes
        // back. Another pair of equal rows would fail here.
        const int expected = l.number == 222 ? 113 : l.number;
        EXPECT_EQ(BrickColor::closest(BrickColor(l.number).color3()).number(), expected) << l.number;
        EXPECT_EQ(BrickColor::closest(BrickColor(l.number).color3uint8()).number(), expected) << l.number;
    }
}

TEST(BrickColor, PaletteInDisplayOrder) {
    const std::vector<BrickColor>& palette = BrickColor::colorPalette();
    // Has to be an ASSERT, because the loop below indexes the palette without any check of its
    // own.
    ASSERT_EQ(palette.size(), 32u);
    for (const PaletteEntry& p : listedPalette) {
        EXPECT_EQ(palette[p.position].number(), p.number) << p.position;
        EXPECT_EQ(palette[p.position].name(), p.name) << p.position;
        // A palette colour is at distance 0 from itself, so it must report its own position; this
        // also shows that no earlier entry has the same colour.
        EXPECT_EQ(palette[p.position].paletteIndex(), p.position) << p.name;
    }
    EXPECT_EQ(BrickColor(21).paletteIndex(), 5);
    EXPECT_EQ(BrickColor(1).paletteIndex(), 0);
}

// The counterpart of nearestByBytes on the 0 to 1 channels. Its results are compared without a
// tolerance, so even a reordering of the additions could round differently and upset a close case.
float floatDistance(const Color3& a, const Color3& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

TEST(BrickColor, PaletteIndexIsTheFirstNearestPaletteColour) {
    struct Case {
        int number, position;
    };
    // In byte terms, Grey (161, 165, 162) is 2 + 3 + 2 = 7 from 194. Transparent is 6 + 7 + 6 = 19
    // from White but 7 + 8 + 14 = 29 from "Light stone grey", so it lands at 0 rather than 1.
    const Case cases[] = {
        {2, 2},                        // "Grey" is nearest "Medium stone grey"
        {194, 2},  {26, 4}, {149, 4},  // "Black metallic" to "Black"
        {268, 24},                     // "Medium lilac" to "Bright violet"
        {40, 0},                       // "Transparent" to "White"
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrickColor(c.number).paletteIndex(), c.position) << c.number;

    const std::vector<BrickColor>& palette = BrickColor::colorPalette();
    for (const Listed& l : listedColours) {
        const BrickColor c(l.number);
        const int index = c.paletteIndex();
        // Both bounds are asserted before the index is used on the palette just below.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 32);
        const float chosen = floatDistance(c.color3(), palette[index].color3());
        for (int i = 0; i < 32; ++i) {
            const float d = floatDistance(c.color3(), palette[i].color3());
            // Earlier positions must be strictly farther, while later ones may tie. Together the
            // two branches allow just one answer: the first position with the smallest distance.
            if (i < index) {
                EXPECT_GT(d, chosen) << l.number << " prefers earlier position " << i;
            } else {
                EXPECT_GE(d, chosen) << l.number << " has a nearer position " << i;
            }
        }
    }
}

TEST(BrickColor, RandomDrawsPaletteColoursFromTheRuntimeSequence) {
    // Seed 1 gives rand() 41, 18467, 6334, 26500, 19169: palette positions
    // 0, 18, 6, 25 and 18.
    win::crt_srand(1);
    // The expected positions are the draws divided by 1024, rounded down: 18467 / 1024 gives 18
    // and 26500 / 1024 gives 25. A remainder would differ, as 41 % 32 is 9, not 0. Each call uses
    // up one draw, so nothing else may draw between the seeding and this loop.
    for (int expected : {1, 37, 24, 9, 37})
        EXPECT_EQ(BrickColor::random().number(), expected);

    std::set<int> palette, seen;
    for (const BrickColor& c : BrickColor::colorPalette())
        palette.insert(c.number());
    // The fixed seed makes the outcome repeatable. With 4000 draws over 32 colours, about 125
    // each, a colour that never turns up points to a fault in the scaling rather than bad luck.
    win::crt_srand(12345);
    for (int i = 0; i < 4000; ++i) {
        const int n = BrickColor::random().number();
        ASSERT_TRUE(palette.count(n)) << n;
        seen.insert(n);
    }
    // Membership was asserted on each draw, so what this adds is that no palette colour is out of
    // reach, including those at the first and last positions.
    EXPECT_EQ(seen, palette);
}

}  // namespace
