// CComboBox over the control: a drop-down list made by the framework
// hears its choice through the parent's notifications.
#include "ControlParent.h"

#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/mfc/controls/CComboBox.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;

TEST(CComboBox, ADropDownListChosenByKeysTellsItsParent) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_CHILD | WS_VISIBLE, RECT{10, 10, 150, 200}, &parent, 5));
    for (const char* s : {"pear", "fig", "kiwi"})
        combo.AddString(s);
    combo.SetCurSel(0);
    char text[16] = {};
    combo.GetLBText(0, text);
    EXPECT_STREQ(text, "fig");
    EXPECT_EQ(combo.FindStringExact(-1, "kiwi"), 1);
    EXPECT_TRUE(combo.SetMinVisibleItems(2));
    ::win::SetFocus(combo.GetSafeHwnd());
    parent.codes.clear();
    scr.script().key(VK_F4).key(VK_DOWN).key(VK_RETURN);
    scr.run();
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_FALSE(combo.GetDroppedState());
    const std::vector<WORD> expected{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};
    std::vector<WORD> heard;
    for (WORD c : parent.codes)
        if (c != CBN_SETFOCUS && c != CBN_KILLFOCUS)
            heard.push_back(c);
    EXPECT_EQ(heard, expected);
    parent.DestroyWindow();
}
