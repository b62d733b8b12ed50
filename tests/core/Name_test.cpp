/*
 * Checks the table that turns a text into one shared object, so that two names can be compared by
 * address. declare finds the object of a text or makes it, while lookup only finds it, and both
 * answer an empty or null text with the one null name. The table outlives each test, so the tests
 * use texts of their own, and a text expected to be absent must not have been declared earlier in
 * the process. The later tests cover the order that compare gives and the use of the table from
 * several threads.
 */
#include "core/Name.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using VNT::Name;

TEST(Name, DeclaringATextTwiceGivesTheSameName) {
    const Name& a = Name::declare("NameTestAlpha");
    EXPECT_EQ(&a, &Name::declare("NameTestAlpha"));
    EXPECT_NE(&a, &Name::declare("NameTestBeta"));
    EXPECT_EQ(a.toString(), "NameTestAlpha");
    EXPECT_STREQ(a.c_str(), "NameTestAlpha");
    // A name declared without an index reports -1, which differs from the 0 of the null name.
    EXPECT_EQ(a.getDictionaryIndex(), -1);
}

TEST(Name, EmptyAndNullTextsGiveTheNullName) {
    const Name& null = Name::getNullName();
    EXPECT_EQ(&Name::declare(nullptr), &null);
    EXPECT_EQ(&Name::declare(""), &null);
    EXPECT_EQ(&Name::lookup(""), &null);
    EXPECT_EQ(&Name::lookup(static_cast<const char*>(nullptr)), &null);
    EXPECT_EQ(null.toString(), "");
    EXPECT_EQ(null.getDictionaryIndex(), 0);
    EXPECT_TRUE(null.isNull());
}

TEST(Name, LookupNeverCreates) {
    EXPECT_TRUE(Name::lookup("NameTestNeverDeclaredBefore").isNull());
    // The repeated miss matters: had the first lookup left an entry behind, this one would find
    // it.
    EXPECT_TRUE(Name::lookup(std::string("NameTestNeverDeclaredBefore")).isNull());
    const Name& made = Name::declare("NameTestNeverDeclaredBefore");
    EXPECT_FALSE(made.isNull());
    EXPECT_EQ(&Name::lookup("NameTestNeverDeclaredBefore"), &made);
}

TEST(Name, AFixedIndexIsKeptUntilReplacedByAnother) {
    const Name& x = Name::declare("NameTestX", 5);
    EXPECT_EQ(x.getDictionaryIndex(), 5);
    // Passing -1 means that no index is given, so the 5 stays. A real index such as 7 replaces it
    // in the existing object, which is why x sees it.
    Name::declare("NameTestX", -1);
    EXPECT_EQ(x.getDictionaryIndex(), 5);
    Name::declare("NameTestX", 7);
    EXPECT_EQ(x.getDictionaryIndex(), 7);
}

TEST(Name, WellKnownNamesCarryTheirIndices) {
    struct Case {
        const char* text;
        int index;
    };
    // The text "null" is an ordinary name with index 1 and is not the null name, whose index is 0.
    const Case cases[] = {{"null", 1},        {"nil", 2},
                          {"xsi:nil", 3},     {"referent", 7},
                          {"vantor", 9},      {"token", 13},
                          {"Refs", 21},       {"X", 23},
                          {"R22", 34},        {"B", 37},
                          {"Properties", 40}, {"hash", 45},
                          {"mimeType", 48},   {"xsi:noNamespaceSchemaLocation", 49},
                          {"Part", 1000},     {"Position", 1002},
                          {"Model", 2000},    {"Parent", 3001}};
    for (const Case& c : cases) {
        // With declare, a missing entry would be created on the spot and the isNull check could
        // not fail.
        const Name& name = Name::lookup(c.text);
        EXPECT_FALSE(name.isNull()) << c.text;
        EXPECT_EQ(name.getDictionaryIndex(), c.index) << c.text;
    }
}

TEST(Name, CompareTreatsMissingNamesAsEmpty) {
    const Name* null = &Name::getNullName();
    const Name* a = &Name::declare("A");
    const Name* b = &Name::declare("B");
    const Name* lowerA = &Name::declare("a");
    struct Case {
        const Name* x;
        const Name* y;
        int expected;
    };
    // A null pointer and the null name both count as "", which sorts before "A". Case matters and
    // the order is that of the character codes: "B" (66) comes before "a" (97), hence -1.
    const Case cases[] = {
        {null, a, -1}, {a, nullptr, 1}, {nullptr, null, 0}, {a, a, 0}, {b, lowerA, -1}, {lowerA, b, 1}, {a, b, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name::compare(c.x, c.y), c.expected)
            << (c.x ? c.x->toString() : "(null)") << " vs " << (c.y ? c.y->toString() : "(null)");
}

TEST(Name, ThreadsDeclaringTheSameTextMeetTheSameName) {
    std::vector<const Name*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] {
            for (int k = 0; k < 200; ++k)
                Name::declare(("NameTestThread" + std::to_string(k)).c_str());
            // Each thread writes its own element of a vector that is already full size, so no lock
            // is needed, and the joins come before the reads.
            seen[i] = &Name::declare("NameTestShared");
        });
    for (auto& t : threads)
        t.join();
    for (const Name* n : seen)
        EXPECT_EQ(n, seen[0]);
}

// A thread that looked a text up before it was declared (elsewhere) finds
// the name afterwards, and a fixed index set after the text was cached
// still reaches the one name.
TEST(Name, MissesAreNotRememberedAndIndicesStillReachTheName) {
    std::thread([] { EXPECT_TRUE(Name::lookup("NameTestLaterElsewhere").isNull()); }).join();
    EXPECT_TRUE(Name::lookup("NameTestLaterElsewhere").isNull());
    const Name* made = nullptr;
    std::thread([&] { made = &Name::declare("NameTestLaterElsewhere"); }).join();
    EXPECT_EQ(&Name::lookup("NameTestLaterElsewhere"), made);
    EXPECT_EQ(&Name::lookup(std::string("NameTestLaterElsewhere")), made);
    EXPECT_EQ(&Name::declare("NameTestLaterElsewhere"), made);
    // This thread has already looked the text up, so the index must land in the shared object and
    // not in a separate entry; made shows 77 without being fetched again.
    EXPECT_EQ(&Name::declare("NameTestLaterElsewhere", 77), made);
    EXPECT_EQ(made->getDictionaryIndex(), 77);
}
