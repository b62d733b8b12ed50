/*
 * Checks the text form of a GUID and that new ones are well formed and differ.
 */
#include "platform/win/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(Guid, RegistryTextIsBracedUpperCaseHex) {
    const win::GUID guid{0x0123abcd, 0x4567, 0x89ef, {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}};
    // The last eight bytes are printed as stored, split two and six: FEDC, then BA9876543210.
    EXPECT_EQ(win::StringFromGUID(guid), "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
}

TEST(Guid, NewGuidsAreRandomVersionFourAndDistinct) {
    // The fixed 4 is the version; 8, 9, A or B begins the fourth group because its top two bits
    // are 10.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        win::GUID guid;
        ASSERT_TRUE(win::CoCreateGuid(guid));
        const std::string text = win::StringFromGUID(guid);
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}
