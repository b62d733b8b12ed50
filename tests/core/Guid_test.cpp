/*
 * Pins down how identities are made, ordered and printed. A Guid joins a scope, held as a pointer
 * to a Name, with a serial number. Default construction takes the process scope and the next
 * serial, while the two-argument form sets both, which lets the ordering and text tests work on
 * fixed values.
 */
#include "core/Guid.h"

#include "core/Name.h"

#include <gtest/gtest.h>

using VNT::Guid;
using VNT::Name;

TEST(Guid, IdentitiesOfThisProcessShareOneScopeAndCount) {
    const Guid a, b;
    EXPECT_EQ(a.getScope(), &Guid::processScope());
    EXPECT_EQ(b.getScope(), a.getScope());
    EXPECT_EQ(b.getSerial(), a.getSerial() + 1);
    const std::string scope = Guid::processScope().toString();
    // The 35 characters are the prefix VNT and 32 upper-case hexadecimal digits.
    EXPECT_EQ(scope.size(), 35u);
    EXPECT_EQ(scope.substr(0, 3), "VNT");
    EXPECT_EQ(scope.find_first_not_of("0123456789ABCDEF", 3), std::string::npos) << scope;
    EXPECT_EQ(Guid::processScope().getDictionaryIndex(), -1);
}

TEST(Guid, ScopeTextsDifferPerCall) {
    const std::string a = Guid::makeScopeText(), b = Guid::makeScopeText();
    EXPECT_EQ(a.size(), 35u);
    EXPECT_NE(a, b);
}

TEST(Guid, OrderIsScopeTextThenSerial) {
    const Name* s1 = &Name::declare("VNT1111");
    const Name* s2 = &Name::declare("VNT2222");
    struct Case {
        Guid x;
        Guid y;
        int expected;
    };
    const Case cases[] = {
        {Guid(s1, 5), Guid(s1, 9), -1},
        {Guid(s1, 9), Guid(s1, 5), 1},
        {Guid(s1, 9), Guid(s2, 1), -1},  // scope decides regardless of serial
        {Guid(s2, 1), Guid(s1, 9), 1},
        {Guid(s1, 3), Guid(s1, 3), 0},
        {Guid(nullptr, 50), Guid(s1, 1), -1},  // a missing scope comes first
        {Guid(nullptr, 1), Guid(&Name::getNullName(), 1), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Guid::compare(c.x, c.y), c.expected) << c.x.toString(4) << " vs " << c.y.toString(4);
        EXPECT_EQ(c.x < c.y, c.expected < 0) << c.x.toString(4) << " < " << c.y.toString(4);
    }
}

TEST(Guid, PairsCompareWithoutRegardToOrderWithinAPair) {
    const Name* s = &Name::declare("VNT3333");
    const Guid a(s, 1), b(s, 2), c(s, 3);
    EXPECT_EQ(Guid::comparePairs(a, b, b, a), 0);
    EXPECT_EQ(Guid::comparePairs(a, b, a, b), 0);
    // For the pairs (1, 3) and (2, 3) the greater members tie at 3, so 1 against 2 decides and
    // gives -1.
    EXPECT_EQ(Guid::comparePairs(a, c, b, c), -1);  // greater members equal, lesser decide
    EXPECT_EQ(Guid::comparePairs(c, a, b, a), 1);   // greater members decide
    EXPECT_EQ(Guid::comparePairs(a, a, a, b), -1);
}

TEST(Guid, TextFormTakesADigitCount) {
    const Name* s = &Name::declare("VNT0123456789ABCDEF0123456789ABCDEF");
    struct Case {
        int digits;
        const char* expected;
    };
    // Digits are counted after the VNT prefix: 4 gives 0123, and 40 is cut to the 32 there are.
    // Zero or less drops the scope together with its underscore.
    const Case cases[] = {
        {0, "42"}, {-3, "42"}, {4, "0123_42"}, {1, "0_42"}, {40, "0123456789ABCDEF0123456789ABCDEF_42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Guid(s, 42).toString(c.digits), c.expected) << c.digits;
}

// Runs in a fresh process: nothing has made an identity there before.
TEST(GuidDeathTest, FirstIdentityOfAProcessHasSerialOne) {
    // The threadsafe style starts the test binary anew for the child, so serials used up by
    // earlier tests don't count there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const Guid first;
            std::exit(first.getSerial() == 1 ? 0 : 10 + first.getSerial());
        },
        ::testing::ExitedWithCode(0), "");
}
