/*
 * Decodes Win32 dialog templates byte by byte and compares them with expected layouts. Small
 * readers turn offsets into numbers and texts; readPromptDialog walks a finished template with
 * them and hands back its items, whose styles, positions and ids the prompt test then checks. The
 * remaining tests cover how the buffer reserves space and the two text conversions.
 */
#include "V3D/DialogTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V3D::_internal::DialogTemplate;
namespace Style = V3D::_internal::DialogStyle;

// The low byte comes first, so the bytes 0x18 0x01 read as 0x0118, which is 280.
std::uint16_t u16(const DialogTemplate& t, int at) { return t.data()[at] | (t.data()[at + 1] << 8); }
std::uint32_t u32(const DialogTemplate& t, int at) {
    return u16(t, at) | (static_cast<std::uint32_t>(u16(t, at + 2)) << 16);
}
// Reads a terminated UTF-16 text at `at` and moves past it.
std::vector<std::uint16_t> text16(const DialogTemplate& t, int& at) {
    std::vector<std::uint16_t> out;
    while (std::uint16_t c = u16(t, at)) {
        out.push_back(c);
        at += 2;
    }
    // The loop stops on the zero unit without passing it, so this step skips the terminator. An
    // empty text therefore takes two bytes.
    at += 2;
    return out;
}
std::vector<std::uint16_t> ascii(const std::string& s) { return std::vector<std::uint16_t>(s.begin(), s.end()); }

struct Item {
    std::uint32_t style, extendedStyle;
    int x, y, width, height, id, classOrdinal;
    std::vector<std::uint16_t> text;
};

// Walks the header of the prompt dialog and returns its items.
std::vector<Item> readPromptDialog(const DialogTemplate& t, const std::string& title) {
    EXPECT_EQ(u32(t, 0), Style::caption | Style::sysMenu | Style::center | Style::setFont);
    EXPECT_EQ(u32(t, 4), 0u);
    EXPECT_EQ(u16(t, 10), 10);
    EXPECT_EQ(u16(t, 12), 10);
    EXPECT_EQ(u16(t, 14), 280);
    EXPECT_EQ(u16(t, 16), 128);
    EXPECT_EQ(u16(t, 18), 0);  // menu
    EXPECT_EQ(u16(t, 20), 0);  // class
    // The header takes 18 bytes and the empty menu and class two each, so the title starts at 22.
    // The font size and face name follow it because setFont is in the style.
    int at = 22;
    EXPECT_EQ(text16(t, at), ascii(title));
    EXPECT_EQ(u16(t, at), 8);
    at += 2;
    EXPECT_EQ(text16(t, at), ascii("Tahoma"));
    std::vector<Item> items;
    for (int i = 0; i < t.itemCount(); ++i) {
        // Items start on four-byte boundaries. With the title "Assertion Failure" the font name
        // ends at 74, and (74 + 3) / 4 * 4 gives 76 for the first item.
        at = (at + 3) / 4 * 4;
        Item item;
        item.style = u32(t, at);
        item.extendedStyle = u32(t, at + 4);
        item.x = static_cast<std::int16_t>(u16(t, at + 8));
        item.y = u16(t, at + 10);
        item.width = u16(t, at + 12);
        item.height = u16(t, at + 14);
        item.id = u16(t, at + 16);
        EXPECT_EQ(u16(t, at + 18), 0xFFFF);
        item.classOrdinal = u16(t, at + 20);
        at += 22;
        item.text = text16(t, at);
        EXPECT_EQ(u16(t, at), 0);  // no creation data
        at += 2;
        items.push_back(item);
    }
    // The walk has to end exactly at the buffer's size, so padding after the last item would fail
    // here.
    EXPECT_EQ(at, t.size());
    return items;
}

TEST(DialogTemplate, PromptDialogLaysOutEditAndButtonRow) {
    struct Case {
        std::vector<std::string> choices;
        int width;
        std::vector<int> xs;
    };
    // The expected widths share 276 units less a gap of 2 between neighbours, rounded down: four
    // buttons get (276 - 6) / 4 = 67 and start 69 apart.
    const Case cases[] = {
        {{"Debug", "Ignore", "Ignore Always", "Exit"}, 67, {2, 71, 140, 209}},
        {{"Ok"}, 276, {2}},
        {{"Yes", "No"}, 137, {2, 141}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices.size());
        const auto dialog = V3D::_internal::buildPromptDialog("Assertion Failure", c.choices);
        const std::vector<Item> items = readPromptDialog(*dialog, "Assertion Failure");
        ASSERT_EQ(items.size(), c.choices.size() + 1);

        const Item& edit = items[0];
        EXPECT_EQ(edit.classOrdinal, Style::editClass);
        EXPECT_EQ(edit.text, ascii("Edit"));
        EXPECT_EQ(edit.style, Style::visible | Style::tabStop | Style::readOnly | Style::oemConvert | Style::multiLine);
        EXPECT_EQ(edit.extendedStyle, Style::staticEdge);
        EXPECT_EQ(edit.x, 2);
        EXPECT_EQ(edit.y, 2);
        EXPECT_EQ(edit.width, 276);
        EXPECT_EQ(edit.height, 108);
        EXPECT_EQ(edit.id, 1000);

        for (std::size_t i = 0; i < c.choices.size(); ++i) {
            const Item& button = items[i + 1];
            EXPECT_EQ(button.classOrdinal, Style::buttonClass);
            EXPECT_EQ(button.text, ascii(c.choices[i]));
            EXPECT_EQ(button.style, Style::visible | Style::tabStop);
            EXPECT_EQ(button.extendedStyle, 0u);
            EXPECT_EQ(button.x, c.xs[i]);
            EXPECT_EQ(button.y, 113);
            EXPECT_EQ(button.width, c.width);
            EXPECT_EQ(button.height, 13);
            EXPECT_EQ(button.id, 2000 + static_cast<int>(i));
        }
    }
}

TEST(DialogTemplate, StartsWithEighteenBytesAndGrowsByTwiceTheAppend) {
    DialogTemplate t("", 0, 0, 0, 0, 0, 0);
    // Header (18), menu and class (4), empty title (2): the first append past
    // the 18 reserved bytes grows the reservation by 4, then by 4 again.
    EXPECT_EQ(t.size(), 24);
    // Appends of two bytes take the size from 18 to 20 (reservation 22), 22 (fits) and 24
    // (reservation 26).
    EXPECT_EQ(t.reserved(), 26);
    EXPECT_EQ(t.itemCount(), 0);
    EXPECT_EQ(u32(t, 0) & Style::setFont, 0u);  // no font, no DS_SETFONT
}

TEST(DialogTemplate, TextsAreConvertedFromCodePage1252) {
    const std::string text = std::string("A\x80\x93\xE9\x81", 5);
    // 0x80 and 0x93 move to other code points, 0xE9 keeps its value, and 0x81, which the code page
    // leaves undefined, passes through unchanged.
    EXPECT_EQ(V3D::_internal::ansiToUtf16(text), (std::vector<std::uint16_t>{0x41, 0x20AC, 0x201C, 0xE9, 0x81}));
}

TEST(DialogTemplate, PromptTextGetsCarriageReturnsBeforeBareLineFeeds) {
    // A line feed at the very start stays bare, so in "\n\n" only the second one gets a carriage
    // return.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\nb\r\nc", "a\r\nb\r\nc"},
        {"\nfirst", "\nfirst"},
        {"\n\n", "\n\r\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V3D::_internal::dialogPromptText(c.in), c.out) << c.in;
}

}  // namespace
