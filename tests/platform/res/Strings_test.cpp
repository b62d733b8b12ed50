// String resources: exact texts, short buffers, the search order and the
// raw block layout.
#include "ResourceTest.h"

#include "platform/res/Strings.h"
#include "platform/res/layouts/StringBlock.h"

#include <cstring>

using namespace win;

namespace {

const char kReset[] = "Are you sure you want to reset the changes made to the '%s' toolbar?";

class Strings : public rt::ResourceTest {};

TEST_F(Strings, LoadStringGivesTheExactTextAndCutsToTheBuffer) {
    char buffer[256];
    EXPECT_EQ(LoadString(toolkit, 9173, buffer, sizeof buffer), int(sizeof kReset - 1));
    EXPECT_STREQ(buffer, kReset);

    char small[10];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(LoadString(toolkit, 9173, small, sizeof small), 9);
    EXPECT_EQ(std::string(small), std::string(kReset, 9));

    buffer[0] = 'x';
    EXPECT_EQ(LoadString(toolkit, 9172, buffer, sizeof buffer), 0) << "9172 is not defined";
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(LoadString(toolkit, 9173, nullptr, 10), 0);
    EXPECT_EQ(LoadString(toolkit, 9173, buffer, 0), 0);
}

TEST_F(Strings, TheNamedModuleIsSearchedBeforeTheApplications) {
    struct Case {
        HINSTANCE module;
        UINT id;
        const char* expected;  // null: absent
    } cases[] = {
        {test, 128, "restest's title"},  // both have 128: the named module wins
        {toolkit, 128, "Vantor"},        // the toolkit lacks it: the application's
        {nullptr, 128, "Vantor"},        // null is the application
        {studio, 9173, nullptr},         // the application does not search the toolkit
        {test, 57600, "Create a new document\nNew"},
        {toolkit, 70000, nullptr},  // beyond 16 bits
    };
    for (const Case& c : cases) {
        std::string text;
        const bool found = loadStringText(c.module, c.id, &text);
        EXPECT_EQ(found, c.expected != nullptr) << c.id;
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << c.id;
        }
    }
}

TEST_F(Strings, TextsTheirUsersSplitOrFormatKeepTheirParts) {
    // Labels and tooltips are split at the newline, document templates at
    // every newline, filters at each bar; formats keep their conversions.
    struct Case {
        HINSTANCE module;
        UINT id;
        const char* expected;
    } cases[] = {
        {toolkit, 9947, "No Fill\nNo Fill"},
        {toolkit, 9948, "Automatic Color\nAutomatic Color"},
        {toolkit, 9179, "(System default)"},
        {toolkit, 9184, "None"},
        {studio, 129, "VANTOR\nPlace\nPlace\nPlaces (*.vntl)\n.vntl\nVantor.Level\nVantor.Level"},
        {studio, 207, "Script\n\n\n\n\n\n"},
        {studio, 130, "&Undo %s\tCtrl+Z"},
        {studio, 133, "Failed to insert object of type \"%s\"."},
        {studio, 181, "%s \"%s\" - %d items"},
        {studio, 184, "Models (*.vntm)|*.vntm|All Files (*.*)|*.*||"},
        {studio, 197, "%1 - Printed on %2"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_TRUE(loadStringText(c.module, c.id, &text)) << c.id;
        EXPECT_EQ(text, c.expected) << c.id;
    }
}

TEST_F(Strings, TheBlockOf9177IsBlock574AndItsEntry9Holds9177) {
    EXPECT_EQ(stringBlockOf(9177), 574u);
    EXPECT_EQ(stringIndexOf(9177), 9u);
    const std::string raw = bytes(toolkit, MAKEINTRESOURCE(574), RT_STRING);
    std::array<std::string, 16> entries;
    ASSERT_TRUE(readStringBlock(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &entries));
    EXPECT_EQ(entries[9],
              "Due to a software update the toolbar '%s' has changed. Would you like to reset your customized "
              "toolbar and load the new one?");
    EXPECT_EQ(entries[5], kReset) << "9173 shares the block";
    // The counted strings fill the block exactly: 16 counts plus the units.
    std::size_t units = 0;
    for (const std::string& e : entries)
        units += e.size();  // ASCII texts: one unit per byte
    EXPECT_EQ(raw.size(), 32 + 2 * units);
    for (std::size_t cut = 0; cut < raw.size(); ++cut)
        EXPECT_FALSE(readStringBlock(reinterpret_cast<const BYTE*>(raw.data()), DWORD(cut), &entries)) << cut;
}

}  // namespace
