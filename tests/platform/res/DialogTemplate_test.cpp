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

TEST_F(DialogTemplates, TheNewToolbarTemplateReadsBack)
{
    const std::string raw = bytes(toolkit, MAKEINTRESOURCE(9120), RT_DIALOG);
    DialogTemplate d;
    ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d));
    EXPECT_EQ(d.cx, 186);
    EXPECT_EQ(d.cy, 52);
    EXPECT_EQ(d.title, "New Toolbar");
    EXPECT_TRUE(d.style & DS_SETFONT);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, "MS Shell Dlg");
    ASSERT_EQ(d.items.size(), 4u);
    EXPECT_EQ(d.items[1].classOrdinal, 0x81) << "an edit";
    EXPECT_EQ(d.items[2].id, 1);
    EXPECT_EQ(d.items[2].title, "OK");
    EXPECT_EQ(d.items[3].x, 129);
    EXPECT_EQ(d.items[3].y, 24);
}

TEST_F(DialogTemplates, TheStudioDialogsHoldTheControlsTheirClassesUse)
{
    struct Case {
        int id;
        int cx, cy;
        const char* face;
        const char* caption;
        std::vector<WORD> ids;  // in tab order; 65535 for a label
    };
    const Case cases[] = {
        {101, 236, 66, "MS Shell Dlg", "Find", {65535, 1152, 1040, 1041, 1042, 1072, 1056, 1057, 1, 2, 1038}},
        {102, 236, 94, "MS Shell Dlg", "Replace",
         {65535, 1152, 65535, 1153, 1040, 1041, 1042, 1, 1024, 1025, 2, 1038}},
        {122, 370, 235, "MS Sans Serif", "Settings", {1, 1001, 1002}},
        {124, 320, 200, "MS Shell Dlg", "Dialog", {}},
    };
    for (const Case& c : cases) {
        const std::string raw = bytes(studio, MAKEINTRESOURCE(c.id), RT_DIALOG);
        DialogTemplate d;
        ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d)) << c.id;
        EXPECT_EQ(d.cx, c.cx) << c.id;
        EXPECT_EQ(d.cy, c.cy) << c.id;
        EXPECT_EQ(d.pointSize, 8) << c.id;
        EXPECT_EQ(d.face, c.face) << c.id;
        EXPECT_EQ(d.title, c.caption) << c.id;
        EXPECT_TRUE(d.style & WS_CAPTION) << c.id;
        std::vector<WORD> ids;
        for (const DialogTemplateItem& item : d.items) {
            ids.push_back(item.id);
            EXPECT_TRUE(item.style & WS_CHILD) << c.id << " item " << item.id;
            EXPECT_TRUE(item.style & WS_VISIBLE) << c.id << " item " << item.id;
        }
        EXPECT_EQ(ids, c.ids) << c.id;
    }
}

TEST_F(DialogTemplates, TheFindBoxesTieTheRegularExpressionToACheckBox)
{
    for (int id : {101, 102}) {
        const std::string raw = bytes(studio, MAKEINTRESOURCE(id), RT_DIALOG);
        DialogTemplate d;
        ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d));
        int found = 0;
        for (const DialogTemplateItem& item : d.items) {
            if (item.id == 1042) {
                ++found;
                EXPECT_EQ(item.classOrdinal, 0x80) << id;
                EXPECT_EQ(item.style & 0xF, kAutoCheckBox) << id;
                EXPECT_EQ(item.title, "Regular &expression") << id;
            }
            if (item.id == 1)
                EXPECT_EQ(item.style & 0xF, kDefPushButton) << id << ": Find Next is the default";
        }
        EXPECT_EQ(found, 1) << id;
    }
}

TEST_F(DialogTemplates, TruncationsAndLargeCountsAreRefused)
{
    const std::string raw = bytes(toolkit, MAKEINTRESOURCE(9120), RT_DIALOG);
    DialogTemplate d;
    for (std::size_t cut = 0; cut < raw.size(); ++cut)
        EXPECT_FALSE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(cut), &d)) << cut;
    std::string more = raw;
    more[8] = 5;  // five items claimed, four present
    EXPECT_FALSE(readDialogTemplate(reinterpret_cast<const BYTE*>(more.data()), DWORD(more.size()), &d));
    more[8] = char(0xFF);
    more[9] = char(0xFF);
    EXPECT_FALSE(readDialogTemplate(reinterpret_cast<const BYTE*>(more.data()), DWORD(more.size()), &d));
}

}  // namespace
