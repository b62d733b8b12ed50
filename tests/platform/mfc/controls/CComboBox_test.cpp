// CComboBox over the control: a drop-down list made by the framework
// hears its choice through the parent's notifications.
#include "ControlParent.h"

#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/mfc/controls/CComboBox.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;

TEST(CComboBox, ADropDownListChosenByKeysTellsItsParent) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CComboBox combo;
    // CBS_SORT orders the strings whatever the order of adding: fig, kiwi, pear at 0, 1 and 2.
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_CHILD | WS_VISIBLE, RECT{10, 10, 150, 200}, &parent, 5));
    for (const char* s : {"pear", "fig", "kiwi"})
        combo.AddString(s);
    // Starting from "fig" lets the single Down key below land on "kiwi", index 1.
    combo.SetCurSel(0);
    char text[16] = {};
    combo.GetLBText(0, text);
    EXPECT_STREQ(text, "fig");
    // A start of -1 searches the whole list from its beginning.
    EXPECT_EQ(combo.FindStringExact(-1, "kiwi"), 1);
    EXPECT_TRUE(combo.SetMinVisibleItems(2));
    ::win::SetFocus(combo.GetSafeHwnd());
    // Codes from the set-up are dropped so that only those of the key sequence are compared.
    parent.codes.clear();
    // F4 opens the list, Down moves the choice while it is open, and Return accepts it and closes
    // the list.
    scr.script().key(VK_F4).key(VK_DOWN).key(VK_RETURN);
    scr.run();
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_FALSE(combo.GetDroppedState());
    const std::vector<WORD> expected{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};
    std::vector<WORD> heard;
    // Focus changes are filtered out, leaving the four notifications whose order is under test.
    for (WORD c : parent.codes)
        if (c != CBN_SETFOCUS && c != CBN_KILLFOCUS)
            heard.push_back(c);
    EXPECT_EQ(heard, expected);
    parent.DestroyWindow();
}

namespace {

// Owner-draws its field and rows through the parent's reflection.
class ColourCombo : public CComboBox {
public:
    std::vector<UINT> measured;  // itemIDs, the field's -1 first
    std::vector<UINT> fieldDrawn, rowsDrawn;
    std::vector<ULONG_PTR> deleted;

    void DrawItem(DRAWITEMSTRUCT* item) override {
        (item->itemState & ODS_COMBOBOXEDIT ? fieldDrawn : rowsDrawn).push_back(item->itemID);
    }
    void MeasureItem(MEASUREITEMSTRUCT* item) override {
        measured.push_back(item->itemID);
        item->itemHeight = 19;
    }
    void DeleteItem(DELETEITEMSTRUCT* item) override { deleted.push_back(item->itemData); }
};

}  // namespace

TEST(CComboBox, OwnerDrawRequestsReachTheControlThroughItsParent) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    ColourCombo combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, RECT{0, 0, 120, 150}, &parent, 9));
    // Both requests arrive during Create: one for the field, with id -1, and one for the rows. A
    // fixed-height list needs just one row height, so adding items asks for no more.
    EXPECT_EQ(combo.measured, (std::vector<UINT>{static_cast<UINT>(-1), 0}));
    EXPECT_EQ(combo.GetItemHeight(-1), 19);
    // Without CBS_HASSTRINGS an owner-drawn combo keeps the pointer value itself as item data, so
    // these numbers are never read as text.
    for (ULONG_PTR colour : {0x30, 0x10})
        combo.AddString(reinterpret_cast<const char*>(colour));
    combo.SetCurSel(1);
    scr.run();
    // Forces a fresh paint of the field, so its last entry is the selected item, 1.
    win::InvalidateRect(combo.m_hWnd, nullptr, TRUE);
    scr.run();
    ASSERT_FALSE(combo.fieldDrawn.empty());
    EXPECT_EQ(combo.fieldDrawn.back(), 1u);
    combo.ShowDropDown(TRUE);
    scr.run();
    // Rows are drawn only once the list is dropped, so this holds just the two from that paint.
    EXPECT_EQ(combo.rowsDrawn, (std::vector<UINT>{0, 1}));
    combo.ShowDropDown(FALSE);
    combo.DestroyWindow();
    // Destroying the window reports each remaining item's data in index order. The C++ object
    // outlives its window, so the record can still be read.
    EXPECT_EQ(combo.deleted, (std::vector<ULONG_PTR>{0x30, 0x10}));
}
