// Dialog templates read back as the description wrote them; truncated
// templates and counts beyond the bytes are refused.
#include "ResourceTest.h"

#include "platform/res/layouts/DialogTemplate.h"

using namespace win;

namespace {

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
