/*
 * Checks how each property value type is written by convertToString and read by convertToValue,
 * down to what a refused text does to its target. Most tests are tables of text, verdict and
 * value, where the target starts from a value that a refused text must leave in place. Numbers are
 * checked a second way: fullRule works out verdict and value through lexical_cast,
 * expectSameAsFullRule compares them with the converter bit for bit, and written texts are held
 * against snprintf. The tests share only constants and helper functions, so they may run in any
 * order.
 */
#include "core/reflection/StringConverter.h"

#include "core/BrickColor.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"
#include "V3D/Vector3.h"

#include "core/RealTexts.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <type_traits>
#include <cstring>
#include <limits>
#include <string>

namespace {

using VNT::BrickColor;
using VNT::StringConverter;
using V3D::Color3;
using V3D::CoordinateFrame;
using V3D::Matrix3;
using V3D::Vector2int16;
using V3D::Vector3;

const float finf = std::numeric_limits<float>::infinity();
// A NaN is unequal to everything, itself included, so rows with this constant compare the written
// text, and tests that read a NaN use isnan.
const float fnan = std::numeric_limits<float>::quiet_NaN();
const double dinf = std::numeric_limits<double>::infinity();

// Compares the stored bytes instead of using ==, which would take 0 and -0 for equal and a NaN for
// different from itself. T has to be a type without padding, as the four number types used here
// are.
template <class T>
bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Serves failure messages only. std::to_string prints six decimals, so two vectors that differ by
// less look alike in the message even though the comparison failed.
std::string describe(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

std::string describe(const Color3& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST(StringConverter, NumberTexts) {
    struct FloatCase {
        float v;
        const char* text;
    };
    // A literal is rounded to the nearest float before the converter sees it, so 123456789.0f
    // arrives as 123456792. The sign survives on zero and infinity but not on NaN: fnan and -fnan
    // both give NAN.
    const FloatCase floats[] = {
        {0.1f, "0.100000001"},
        {1.5f, "1.5"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {-2.25f, "-2.25"},
        {123456789.0f, "123456792"},
        {1e20f, "1.00000002e+20"},
        {std::numeric_limits<float>::max(), "3.40282347e+38"},
        {std::numeric_limits<float>::denorm_min(), "1.40129846e-45"},
        {finf, "INF"},
        {-finf, "-INF"},
        {fnan, "NAN"},
        {-fnan, "NAN"},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(StringConverter<float>::convertToString(c.v), c.text);

    struct DoubleCase {
        double v;
        const char* text;
    };
    // Twenty significant digits show the binary value behind a literal: 0.1 comes out as
    // 0.10000000000000000555, not as the shortest text that reads back. Trailing zeros are
    // dropped, so 1.5 stays 1.5.
    const DoubleCase doubles[] = {
        {0.1, "0.10000000000000000555"},
        {1.5, "1.5"},
        {1e300, "1.0000000000000000525e+300"},
        {dinf, "INF"},
        {-dinf, "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(StringConverter<double>::convertToString(c.v), c.text);

    EXPECT_EQ(StringConverter<int>::convertToString(-12), "-12");
    // The smallest int has no positive counterpart, so a writer that negates first and then prints
    // digits would overflow here.
    EXPECT_EQ(StringConverter<int>::convertToString(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(StringConverter<unsigned int>::convertToString(4294967295u), "4294967295");
    EXPECT_EQ(StringConverter<bool>::convertToString(true), "true");
    EXPECT_EQ(StringConverter<bool>::convertToString(false), "false");
}

TEST(StringConverter, IntegersMustBeTheWholeText) {
    // No accepted row has this value, so a converter that stores something before refusing the
    // text is caught.
    const int untouched = -777;
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // One sign and leading zeros are fine, and 012 is twelve, not octal. Spaces, fractions,
    // exponents and trailing letters refuse the whole text, as does a number one past either
    // limit. The minimum is spelled as a subtraction because 2147483648 by itself does not fit an
    // int.
    const Case cases[] = {
        {"12", true, 12},
        {"+12", true, 12},
        {"-12", true, -12},
        {"012", true, 12},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"--1", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
    };
    for (const Case& c : cases) {
        // Set anew for each row, so a value left by an accepted text cannot hide a write by a
        // refused one.
        int v = untouched;
        EXPECT_EQ(StringConverter<int>::convertToValue(c.text, v), c.ok) << '"' << c.text << '"';
        // For a refused text the value column is ignored and the starting value is expected
        // instead.
        EXPECT_EQ(v, c.ok ? c.value : untouched) << '"' << c.text << '"';
    }
}

TEST(StringConverter, UnsignedIntegers) {
    const unsigned untouched = 777;
    struct Case {
        const char* text;
        bool ok;
        unsigned value;
    };
    // The minus sign wraps modulo 2^32, so -1 gives 4294967296 - 1 = 4294967295. A magnitude that
    // is too large does not wrap: 4294967296 is refused, not read as 0.
    const Case cases[] = {
        {"12", true, 12},
        {"+7", true, 7},
        {"4294967295", true, 4294967295u},
        {"-1", true, 4294967295u},  // a minus sign wraps, as stream extraction does
        {"4294967296", false, 0},
        {" 7", false, 0},
        {"7 ", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        unsigned v = untouched;
        EXPECT_EQ(StringConverter<unsigned int>::convertToValue(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : untouched) << '"' << c.text << '"';
    }
}

// The three special texts count in any mix of cases; other spellings of
// infinity and not-a-number do not.
TEST(StringConverter, FloatsAcceptOnlyTheirOwnSpecialTexts) {
    const float untouched = -777.0f;
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // A plus sign is allowed on a number but not on INF, and NAN takes no sign at all. A number
    // past the float range is refused and does not become infinity: 1e40 fails here, since the
    // largest float is about 3.4e38, and is accepted as a double further down.
    const Case cases[] = {
        {"0.1", true, 0.1f}, {"1.5", true, 1.5f},   {"+1.5", true, 1.5f},   {"-2.5", true, -2.5f},
        {".5", true, 0.5f},  {"5.", true, 5.0f},    {"1e3", true, 1000.0f}, {"1E-2", true, 0.01f},
        {"12", true, 12.0f}, {"INF", true, finf},   {"-INF", true, -finf},  {"inf", true, finf},
        {"Inf", true, finf}, {"-iNf", true, -finf}, {"+INF", false, 0},     {"Infinity", false, 0},
        {"-NAN", false, 0},  {"INF ", false, 0},    {"", false, 0},         {" 1", false, 0},
        {"1 ", false, 0},    {"1.5f", false, 0},    {"1e", false, 0},       {"1,5", false, 0},
        {"0x10", false, 0},  {"1e40", false, 0},  // beyond float
    };
    for (const Case& c : cases) {
        float v = untouched;
        EXPECT_EQ(StringConverter<float>::convertToValue(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : untouched) << '"' << c.text << '"';
    }

    // These texts cannot sit in the table above, because its EXPECT_EQ would fail on a correctly
    // read NaN.
    for (const char* text : {"NAN", "nan", "NaN"}) {
        float v = 0;
        ASSERT_TRUE(StringConverter<float>::convertToValue(text, v)) << text;
        EXPECT_TRUE(std::isnan(v)) << text;
    }

    double d = 0;
    EXPECT_TRUE(StringConverter<double>::convertToValue("1e40", d));
    EXPECT_EQ(d, 1e40);
    EXPECT_TRUE(StringConverter<double>::convertToValue("0.1", d));
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(StringConverter<double>::convertToValue("-INF", d));
    EXPECT_EQ(d, -dinf);
    EXPECT_TRUE(StringConverter<double>::convertToValue("inf", d));
    EXPECT_EQ(d, dinf);
    for (const char* bad : {"", "infinity", "-nan", " 1", "1 ", "abc"}) {
        // Reset before each text, so a write by one refused text cannot go unnoticed behind
        // another.
        d = 3.0;
        EXPECT_FALSE(StringConverter<double>::convertToValue(bad, d)) << '"' << bad << '"';
        EXPECT_EQ(d, 3.0);
    }
}

// Nine significant digits are enough to tell any two floats apart and seventeen any two doubles,
// so what is written must read back exactly, subnormals and the sign of zero included. NaN is left
// out because its text carries neither sign nor payload.
TEST(StringConverter, RealTextsReadBackToTheSameBits) {
    // 16777217 is 2^24 + 1, which a float cannot hold; the literal is already 16777216 when the
    // test starts, and that is the value that has to come back.
    const float floats[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            16777217.0f,
                            1e-38f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            finf,
                            -finf};
    for (float f : floats) {
        float back = 0;
        const std::string text = StringConverter<float>::convertToString(f);
        ASSERT_TRUE(StringConverter<float>::convertToValue(text, back)) << text;
        EXPECT_TRUE(sameBits(back, f)) << text;
    }
    const double doubles[] = {0.1, -0.0, 1.0 / 3.0, 1e-310, std::numeric_limits<double>::max()};
    for (double x : doubles) {
        double back = 0;
        const std::string text = StringConverter<double>::convertToString(x);
        ASSERT_TRUE(StringConverter<double>::convertToValue(text, back)) << text;
        EXPECT_TRUE(sameBits(back, x)) << text;
    }
}

// The full number rule the readers follow: the whole text as one
// lexical_cast number, and for reals only finite values besides the three
// special texts in any case.
template <class T>
bool fullRule(const std::string& text, T& value) {
    if (text.empty())
        return false;
    // Only the floating-point versions know the special texts. For int and unsigned this block is
    // compiled away and INF goes to lexical_cast, which refuses it.
    if constexpr (std::is_floating_point<T>::value) {
        std::string upper = text;
        // toupper accepts only values of unsigned char or EOF, so a negative char has to be
        // converted first.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The match is on the whole text, so +INF, -NAN and INFINITY fall through to the cast,
        // where either the exception or the isfinite check refuses them.
        if (upper == "INF" || upper == "-INF" || upper == "NAN") {
            value = upper == "NAN" ? std::numeric_limits<T>::quiet_NaN()
                                   : (upper == "INF" ? 1 : -1) * std::numeric_limits<T>::infinity();
            return true;
        }
    }
    try {
        const T v = boost::lexical_cast<T>(text);
        // lexical_cast can itself accept spellings such as infinity or -nan, so a non-finite
        // result is turned down here, before value is written.
        if constexpr (std::is_floating_point<T>::value)
            if (!std::isfinite(v))
                return false;
        // Assigned only once every check has passed, so on each false return the caller's value is
        // as it was.
        value = v;
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

// Both targets start at 7, so one comparison covers both outcomes: after a refusal both must still
// be 7, and after a success both must hold the same bits. Comparing bits also tells a lost minus
// sign on zero, as with -0 or -1e-400.
template <class T>
void expectSameAsFullRule(const std::string& text) {
    T expected = T(7), got = T(7);
    const bool expectedOk = fullRule(text, expected);
    EXPECT_EQ(StringConverter<T>::convertToValue(text, got), expectedOk) << '"' << text << '"';
    EXPECT_TRUE(sameBits(got, expected)) << '"' << text << '"';
}

// Edge texts where a fast number reader and the full rule could part:
// signs, underflow and overflow at each type's limits, texts halfway
// between two floats, subnormals, leading zeros, partial numbers.
TEST(StringConverter, NumbersReadExactlyAsTheFullRule) {
    // No expected values are listed, since fullRule supplies them. 1.000000059604644775390625 is 1
    // + 2^-24, exactly halfway between 1 and the next float; the two texts after it lie just above
    // and just below, so they round to different floats. 16777217 (2^24 + 1) and 9007199254740993
    // (2^53 + 1) are halfway cases for float and double.
    const char* texts[] = {
        "0",
        "-0",
        "+0",
        "00012",
        "+1",
        "-1",
        "1.",
        ".5",
        "-.5",
        "+.5",
        ".",
        "-",
        "+",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1e",
        "e5",
        "1e+",
        "0x10",
        "0X1p3",
        "-nan",
        "infinity",
        "1e39",
        "-1e39",
        "3.4028235e38",
        "3.40282357e38",
        "3.4028236e38",
        "1.17549435e-38",
        "1.17549421e-38",
        "1.4e-45",
        "7e-46",
        "7.1e-46",
        "1e-46",
        "1e-400",
        "-1e-400",
        "1e400",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "4.9406564584124654e-324",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "1.000000059604644775390625",
        "1.0000000596046447753906251",
        "1.0000000596046447753906249",
        "0.1",
        "-8.74227766e-08",
        "1.29999995",
        "16777217",
        "9007199254740993",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "4294967295",
        "4294967296",
        "-4294967295",
        "99999999999999999999",
        " 1",
        "1 ",
        "1..2",
        "1,5",
        "1.5f",
        "--1",
        "+-1",
        "0.0000000000000000000000000000000000000000000001",
        "123456789012345678901234567890",
        "1_000",
    };
    // Each text goes through all four types because the verdict depends on the type: 1e39 is too
    // large for float but not for double, and 4294967295 too large for int but not for unsigned.
    for (const char* text : texts) {
        expectSameAsFullRule<float>(text);
        expectSameAsFullRule<double>(text);
        expectSameAsFullRule<int>(text);
        expectSameAsFullRule<unsigned int>(text);
    }
}

// Random bit patterns written at every precision read back exactly as the
// full rule reads them.
TEST(StringConverter, RandomRealTextsReadExactlyAsTheFullRule) {
    // A fixed seed makes the generator yield the same numbers in each run, so a failing text can
    // be met again.
    std::mt19937 random(20261212);
    // Room enough for the longest text: a sign, twenty digits, a point and an exponent such as
    // e-308 come to 27 characters.
    char text[64];
    for (int i = 0; i < 20000; ++i) {
        expectSameAsFullRule<float>(VNT::test::floatText(random(), 1 + i % 12));
        // The first draw is widened before the shift, as a 32-bit value cannot be shifted by 32
        // places; the second fills the low half.
        const std::uint64_t wide = static_cast<std::uint64_t>(random()) << 32 | random();
        double d;
        // Copying the bytes turns the pattern into a double without reading an integer through a
        // pointer of another type.
        std::memcpy(&d, &wide, sizeof d);
        // The precision runs from 1 at i = 0 to 20 at i = 19 and then starts over, so texts too
        // short to identify the double occur as well as longer ones. Patterns that are infinite or
        // NaN print as inf or nan, perhaps with a sign, and so try the special texts too.
        std::snprintf(text, sizeof text, "%.*g", 1 + i % 20, d);
        expectSameAsFullRule<double>(text);
    }
}

// The written texts are those of printf's "%.9g" (float), "%.20g" (double),
// "%d" and "%u": stored files keep their bytes.
TEST(StringConverter, NumberTextsAreThoseOfPrintf) {
    // The format has to fit the type of v, because the argument passes through a variadic call
    // that converts nothing to match it.
    auto printed = [](const char* format, auto v) {
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return std::string(text);
    };
    // With %.9g the exponent form starts at 10^9 and below 10^-4: 999999936 is written as plain
    // digits, 1e9f as 1e+09. The float nearest to 10^-4 lies just under it and gives
    // 9.99999975e-05, while the next float up gives 0.000100000005.
    const float floats[] = {0.0f, -0.0f, 0.1f, 0.5f, 1.2f, 100000.0f, 1e9f, 123456789.0f, 1e-5f, 1.5e-5f,
                            -8.74227766e-08f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), 16777217.0f,
                            // Whole numbers on both sides of 10^9, where the text of the digits alone ends.
                            -1.0f, 512.0f, -123456792.0f, 999999936.0f, -999999936.0f, -1e9f, 1.00000006e9f,
                            4294967296.0f, -2147483648.0f,
                            // Fractions worked out in integers: near 10^-4, at carries, next to 2^23.
                            1e-4f, 1.00000005e-4f, 9.99999975e-5f, -0.3f, 1.3f, -247.5f, 9.99999905f, 0.999999940f,
                            1.00000012f, 99999.9922f, 4194304.5f, 8388607.5f, -8388607.5f, 0.125f, 1234567.38f};
    for (float f : floats)
        EXPECT_EQ(StringConverter<float>::convertToString(f), printed("%.9g", static_cast<double>(f)));
    // The same switch comes at 10^20 for %.20g: 1e21 is written as 1e+21, while
    // 123456789012345678.0 keeps its plain digits.
    const double doubles[] = {
        0.0, -0.0, 0.1, 1e21, 1e-7, 123456789012345678.0, 4.9406564584124654e-324, std::numeric_limits<double>::max()};
    for (double d : doubles)
        EXPECT_EQ(StringConverter<double>::convertToString(d), printed("%.20g", d));
    for (int n : {0, -1, 7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(StringConverter<int>::convertToString(n), printed("%d", n));
    for (unsigned n : {0u, 1u, 4294967295u})
        EXPECT_EQ(StringConverter<unsigned int>::convertToString(n), printed("%u", n));

    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Infinities and NaNs are passed over because the converter writes INF and NAN where
        // printf writes inf and nan.
        if (std::isfinite(f)) {
            // ASSERT stops at the first difference, where EXPECT could report thousands of them.
            ASSERT_EQ(StringConverter<float>::convertToString(f), printed("%.9g", static_cast<double>(f)));
        }
        const std::uint64_t wide = static_cast<std::uint64_t>(random()) << 32 | random();
        double d;
        std::memcpy(&d, &wide, sizeof d);
        if (std::isfinite(d)) {
            ASSERT_EQ(StringConverter<double>::convertToString(d), printed("%.20g", d));
        }
    }
}

TEST(StringConverter, BoolTexts) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // Just three spellings of each word count: all small, first letter capital, all capitals.
    // Other mixes such as tRUE are refused, unlike the special float texts, which take any mix.
    const Case cases[] = {
        {"true", true, true},    {"True", true, true},    {"TRUE", true, true},   {"false", true, false},
        {"False", true, false},  {"FALSE", true, false},  {"tRUE", false, false}, {"tRue", false, false},
        {"yes", false, false},   {"1", false, false},     {"0", false, false},    {"", false, false},
        {" true", false, false}, {"true ", false, false},
    };
    for (const Case& c : cases) {
        // A bool has no spare value to mark an untouched target, so each text runs from both.
        // Starting from false alone, a refused text that stored false would go unseen.
        for (bool start : {false, true}) {
            bool v = start;
            EXPECT_EQ(StringConverter<bool>::convertToValue(c.text, v), c.ok) << '"' << c.text << '"';
            EXPECT_EQ(v, c.ok ? c.value : start) << '"' << c.text << '"';
        }
    }
}

TEST(StringConverter, Vector3Texts) {
    EXPECT_EQ(StringConverter<Vector3>::convertToString(Vector3(1, 2, 3)), "1, 2, 3");
    // Components are written by the float rule, INF included, but the table below shows that INF
    // is read back as 0, so an infinite component does not survive the trip.
    EXPECT_EQ(StringConverter<Vector3>::convertToString(Vector3(0.1f, -1.5f, finf)), "0.100000001, -1.5, INF");

    const Vector3 untouched(7, 7, 7);
    struct Case {
        const char* text;
        bool ok;
        Vector3 value;
    };
    // The text is split at the first two commas or semicolons, and fewer than two refuse it. Each
    // piece gives the number it starts with after any spaces, or 0 if there is none: 4x is 4, 1e
    // is 1, and 0x10 is 0 because the number ends at the x.
    const Case cases[] = {
        {"1, 2, 3", true, {1, 2, 3}},
        {"1;2;3", true, {1, 2, 3}},
        {"1,2;3", true, {1, 2, 3}},
        {"a,b,c", true, {0, 0, 0}},
        {",,", true, {0, 0, 0}},
        {"1,2,3,4", true, {1, 2, 3}},  // the rest belongs to z
        {" 1.5 , -2e1;4x", true, {1.5f, -20, 4}},
        {"+.5,-.25,1e", true, {0.5f, -0.25f, 1}},
        {"0.100000001, -1.5, 3", true, {0.1f, -1.5f, 3}},
        {"INF, 1, 2", true, {0, 1, 2}},  // only decimal numbers count
        {"0x10, nan, 1", true, {0, 0, 1}},
        {"1, 2", false, {}},
        {"1 2 3", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Vector3 v = untouched;
        EXPECT_EQ(StringConverter<Vector3>::convertToValue(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : untouched) << '"' << c.text << "\" gave " << describe(v);
    }
}

TEST(StringConverter, Vector2int16Texts) {
    EXPECT_EQ(StringConverter<Vector2int16>::convertToString(Vector2int16(3, -4)), "3, -4");
    EXPECT_EQ(StringConverter<Vector2int16>::convertToString(Vector2int16(-32768, 32767)), "-32768, 32767");

    const Vector2int16 untouched(9, 9);
    struct Case {
        const char* text;
        bool ok;
        Vector2int16 value;
    };
    // One separator is required, and each piece counts as far as it is a whole number, so 1.9
    // gives 1. Values beyond 16 bits wrap: 70000 - 65536 = 4464, and -70000 + 65536 = -4464.
    const Case cases[] = {
        {"3,4", true, {3, 4}},
        {"3, 4", true, {3, 4}},
        {"3;4", true, {3, 4}},
        {" -3 , +4x", true, {-3, 4}},
        {"3,4,5", true, {3, 4}},
        {"a,b", true, {0, 0}},
        {"1.9,2.9", true, {1, 2}},
        {",", true, {0, 0}},
        {"70000,-70000", true, {4464, -4464}},  // kept to 16 bits
        {"3", false, {}},
        {"3 4", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Vector2int16 v = untouched;
        EXPECT_EQ(StringConverter<Vector2int16>::convertToValue(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : untouched) << '"' << c.text << "\" gave " << v.x << ", " << v.y;
    }
}

TEST(StringConverter, CoordinateFrameIsWrittenButNeverRead) {
    const CoordinateFrame frame(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 0.5f), Vector3(-1, 0.1f, 10));
    const std::string text = StringConverter<CoordinateFrame>::convertToString(frame);
    // The position comes first, then the nine matrix entries in the order the Matrix3 constructor
    // takes them. A default frame therefore shows three zeros followed by the identity matrix.
    EXPECT_EQ(text, "-1, 0.100000001, 10, 1, 2, 3, 4, 5, 6, 7, 8, 0.5");
    EXPECT_EQ(StringConverter<CoordinateFrame>::convertToString(CoordinateFrame()),
              "0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1");

    // Even the text that the converter has just written is refused, so a frame stored this way
    // cannot be restored through it.
    for (const std::string& input : {text, std::string(), std::string("0, 0, 0")}) {
        CoordinateFrame v = frame;
        EXPECT_FALSE(StringConverter<CoordinateFrame>::convertToValue(input, v)) << input;
        EXPECT_EQ(v, frame);
    }
}

TEST(StringConverter, BrickColorTextIsItsName) {
    EXPECT_EQ(StringConverter<BrickColor>::convertToString(BrickColor(21)), "Bright red");
    EXPECT_EQ(StringConverter<BrickColor>::convertToString(BrickColor()), "Medium stone grey");

    struct Case {
        const char* text;
        int number;
    };
    // Reading succeeds for each of these texts. One that is not a colour's exact name gives 194:
    // bright red fails on its small b, and 21 is looked up as a name, not taken as a number.
    const Case cases[] = {
        {"Bright red", 21}, {"Medium lilac", 268}, {"bright red", 194}, {"21", 194}, {"", 194},
    };
    for (const Case& c : cases) {
        // Starts at a number that no row expects, so a call that returned true without storing
        // anything would fail.
        BrickColor v(1);
        EXPECT_TRUE(StringConverter<BrickColor>::convertToValue(c.text, v)) << '"' << c.text << '"';
        EXPECT_EQ(v.number(), c.number) << '"' << c.text << '"';
    }
}

TEST(StringConverter, Color3Texts) {
    EXPECT_EQ(StringConverter<Color3>::convertToString(Color3(1, 0.5f, 0)), "1, 0.5, 0");
    // Colours are written with six significant digits, not the nine used for Vector3: 0.1f gives
    // 0.1 here and 0.100000001 there. The text of one third, 0.333333, does not read back to the
    // same float.
    EXPECT_EQ(StringConverter<Color3>::convertToString(Color3(0.1f, 1e-5f, 1.0f / 3.0f)), "0.1, 1e-05, 0.333333");

    // One step of an 8-bit channel, so the hexadecimal pair 80 stands for 128 * k, about 0.50196.
    const float k = 1.0f / 255.0f;
    const Color3 untouched(7, 7, 7);
    struct Case {
        const char* text;
        bool ok;
        Color3 value;
    };
    // After # or 0x there must be exactly six characters, read as three pairs; in #0G1F2z they
    // give 0, 31 and 2. Any other text follows the rule of three separated numbers, which are not
    // scaled, so 255 stays 255. That is also how 0X1, 2, 3 is read, its first number ending at the
    // X.
    const Case cases[] = {
        {"#FF8000", true, {1, 128 * k, 0}},
        {"#ff8000", true, {1, 128 * k, 0}},
        {"0xff8000", true, {1, 128 * k, 0}},
        {"0xFF8000", true, {1, 128 * k, 0}},
        {"#000000", true, {0, 0, 0}},
        {"#GG0000", true, {0, 0, 0}},  // an invalid digit ends the pair
        {"#0G1F2z", true, {0, 31 * k, 2 * k}},
        {"1, 0.5, 0", true, {1, 0.5f, 0}},
        {"255;128;0", true, {255, 128, 0}},  // numbers are taken as they are
        {"0X1, 2, 3", true, {0, 2, 3}},      // only a lower-case prefix is hexadecimal
        {"#FF80", false, {}},
        {"#FF800000", false, {}},
        {"#", false, {}},
        {"0xff80", false, {}},
        {"0xff800000", false, {}},
        {"1, 0.5", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Color3 v = untouched;
        EXPECT_EQ(StringConverter<Color3>::convertToValue(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : untouched) << '"' << c.text << "\" gave " << describe(v);
    }

    Color3 orange;
    ASSERT_TRUE(StringConverter<Color3>::convertToValue("#FF8000", orange));
    EXPECT_EQ(orange.r, 1.0f);
    // Checked against a written-out decimal, so that a mistake in k could not cancel out on both
    // sides.
    EXPECT_NEAR(orange.g, 0.50196f, 0.00001f);
}

}  // namespace
