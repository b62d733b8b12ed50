// Dialog templates read back as the description wrote them; truncated
// templates and counts beyond the bytes are refused.
#include "ResourceTest.h"

#include "platform/res/layouts/DialogTemplate.h"
#include "platform/window/WindowConstants.h"

#include <string>
#include <vector>

using namespace win;

namespace {

// Button styles (the low four bits of a button's style).
constexpr DWORD kDefPushButton = 1;
constexpr DWORD kAutoCheckBox = 3;

class DialogTemplates : public rt::ResourceTest {};

TEST_F(DialogTemplates, TheNewToolbarTemplateReadsBack) {
    // A resource that is missing gives an empty string, so the read below is what then stops the
    // test.
    const std::string raw = bytes(toolkit, MAKEINTRESOURCE(9120), RT_DIALOG);
    DialogTemplate d;
    ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d));
    EXPECT_EQ(d.cx, 186);
    EXPECT_EQ(d.cy, 52);
    EXPECT_EQ(d.title, "New Toolbar");
    // In a dialog template this style bit says that a point size and a face name follow the title,
    // so the two font checks below depend on it.
    EXPECT_TRUE(d.style & DS_SETFONT);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, "MS Shell Dlg");
    // This one asserts, since the lines below index up to items[3] and would run off a shorter
    // list.
    ASSERT_EQ(d.items.size(), 4u);
    EXPECT_EQ(d.items[1].classOrdinal, 0x81) << "an edit";
    EXPECT_EQ(d.items[2].id, 1);
    EXPECT_EQ(d.items[2].title, "OK");
    EXPECT_EQ(d.items[3].x, 129);
    EXPECT_EQ(d.items[3].y, 24);
}

TEST_F(DialogTemplates, TheStudioDialogsHoldTheControlsTheirClassesUse) {
    struct Case {
        HINSTANCE module;
        int id;
        int cx, cy;
        const char* face;
        const char* caption;
        std::vector<WORD> ids;  // in tab order; 65535 for a label
    };
    const Case cases[] = {
        {studio, 101, 236, 66, "MS Shell Dlg", "Find", {65535, 1152, 1040, 1041, 1042, 1072, 1056, 1057, 1, 2, 1038}},
        {studio,
         102,
         236,
         94,
         "MS Shell Dlg",
         "Replace",
         {65535, 1152, 65535, 1153, 1040, 1041, 1042, 1, 1024, 1025, 2, 1038}},
        {studio, 122, 370, 235, "MS Sans Serif", "Settings", {1, 1001, 1002}},
        {studio, 124, 320, 200, "MS Shell Dlg", "Dialog", {}},
        {toolkit, 9117, 230, 150, "MS Shell Dlg", "Tool&bars", {65535, 100, 101, 102, 103, 104}},
        {toolkit, 9118, 230, 150, "MS Shell Dlg", "&Options", {108, 100, 101, 102, 107, 103, 104, 105, 65535, 106}},
        {toolkit, 9119, 230, 150, "MS Shell Dlg", "&Commands", {65535, 65535, 100, 65535, 101}},
        {toolkit, 9120, 186, 52, "MS Shell Dlg", "New Toolbar", {65535, 100, 1, 2}},
        // Each spin button follows the edit it takes as its buddy.
        {toolkit, 9313, 147, 160, "MS Shell Dlg", "Custom", {100, 101, 102, 104, 115, 112, 105, 114, 116, 106, 113,
                                                             117, 107, 110, 119, 108, 111, 120, 109, 118, 121}},
    };
    for (const Case& c : cases) {
        const std::string raw = bytes(c.module, MAKEINTRESOURCE(c.id), RT_DIALOG);
        DialogTemplate d;
        // A failed assertion leaves the whole test, so the cases after this one are not tried; the
        // id in the message tells which one stopped it.
        ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d)) << c.id;
        EXPECT_EQ(d.cx, c.cx) << c.id;
        EXPECT_EQ(d.cy, c.cy) << c.id;
        EXPECT_EQ(d.pointSize, 8) << c.id;
        EXPECT_EQ(d.face, c.face) << c.id;
        EXPECT_EQ(d.title, c.caption) << c.id;
        EXPECT_TRUE(d.style & WS_CAPTION) << c.id;
        // The ids are gathered in template order and compared as one list, so a missing, added or
        // moved control fails the same check. An id of -1 kept in 16 bits reads as 65535, which is
        // how the labels appear. An empty list, as for 124, means that the template has no items.
        std::vector<WORD> ids;
        for (const DialogTemplateItem& item : d.items) {
            ids.push_back(item.id);
            EXPECT_TRUE(item.style & WS_CHILD) << c.id << " item " << item.id;
            EXPECT_TRUE(item.style & WS_VISIBLE) << c.id << " item " << item.id;
        }
        EXPECT_EQ(ids, c.ids) << c.id;
    }
}

TEST_F(DialogTemplates, TheButtonEditorsPlaceholdersAreHidden) {
    // The tool bars and the palette take the places of 102, 103 and 104.
    const std::string raw = bytes(toolkit, MAKEINTRESOURCE(9115), RT_DIALOG);
    DialogTemplate d;
    ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d));
    int hidden = 0;
    for (const DialogTemplateItem& item : d.items) {
        const bool placeholder = item.id >= 102 && item.id <= 104;
        // The equality works both ways: items 102 to 104 must lack WS_VISIBLE, and the others must
        // have it.
        EXPECT_EQ((item.style & WS_VISIBLE) == 0, placeholder) << item.id;
        hidden += placeholder;
    }
    // The loop alone would pass if the placeholders were gone from the template, so their number
    // is checked too.
    EXPECT_EQ(hidden, 3);
}

TEST_F(DialogTemplates, TheFindBoxesTieTheRegularExpressionToACheckBox) {
    for (int id : {101, 102}) {
        const std::string raw = bytes(studio, MAKEINTRESOURCE(id), RT_DIALOG);
        DialogTemplate d;
        ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d));
        // Counts the matches, because the checks inside the loop are silently skipped when no item
        // has the id 1042.
        int found = 0;
        for (const DialogTemplateItem& item : d.items) {
            if (item.id == 1042) {
                ++found;
                EXPECT_EQ(item.classOrdinal, 0x80) << id;
                // The low four bits of a button's style are a number for its kind, not flags, so
                // they are masked out and compared whole; the window styles sit in higher bits.
                EXPECT_EQ(item.style & 0xF, kAutoCheckBox) << id;
                EXPECT_EQ(item.title, "Regular &expression") << id;
            }
            if (item.id == 1)
                EXPECT_EQ(item.style & 0xF, kDefPushButton) << id << ": Find Next is the default";
        }
        EXPECT_EQ(found, 1) << id;
    }
}

TEST_F(DialogTemplates, TruncationsAndLargeCountsAreRefused) {
    const std::string raw = bytes(toolkit, MAKEINTRESOURCE(9120), RT_DIALOG);
    DialogTemplate d;
    // Each proper prefix is tried, from no bytes up to one short of the full size. The pointer
    // still leads to the full buffer, so only the size passed in tells the reader where to stop.
    for (std::size_t cut = 0; cut < raw.size(); ++cut)
        EXPECT_FALSE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(cut), &d)) << cut;
    std::string more = raw;
    // The item count is a little-endian word at offset 8, after the two four-byte style fields.
    // Only its low byte changes here, from 4 to 5.
    more[8] = 5;  // five items claimed, four present
    EXPECT_FALSE(readDialogTemplate(reinterpret_cast<const BYTE*>(more.data()), DWORD(more.size()), &d));
    more[8] = char(0xFF);
    // Both bytes of the count are now 0xFF, which claims 65535 items.
    more[9] = char(0xFF);
    EXPECT_FALSE(readDialogTemplate(reinterpret_cast<const BYTE*>(more.data()), DWORD(more.size()), &d));
}

}  // namespace
