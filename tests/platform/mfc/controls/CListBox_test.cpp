/*
 * Checks that an owner-drawn, sorted list box gets its measure, draw, compare and delete requests
 * back through its parent. The list overrides the four handlers and records what it is asked, and
 * the test compares those records after adding, painting, deleting and destroying.
 */
#include "ControlParent.h"

#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/controls/CListBox.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;

namespace {

// Owner-draws through the parent's reflection and sorts its data itself.
class ColourList : public CListBox {
public:
    std::vector<UINT> drawn;
    std::vector<ULONG_PTR> deleted;
    int measured = 0;

    void DrawItem(DRAWITEMSTRUCT* item) override { drawn.push_back(item->itemID); }
    void MeasureItem(MEASUREITEMSTRUCT* item) override {
        ++measured;
        item->itemHeight = 18;
    }
    int CompareItem(COMPAREITEMSTRUCT* item) override {
        // Compares instead of subtracting, because the data is unsigned and a negative difference
        // would wrap.
        return item->itemData1 < item->itemData2 ? -1 : (item->itemData1 > item->itemData2 ? 1 : 0);
    }
    void DeleteItem(DELETEITEMSTRUCT* item) override { deleted.push_back(item->itemData); }
};

TEST(CListBox, OwnerDrawRequestsReachTheControlThroughItsParent) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    ColourList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOINTEGRALHEIGHT, RECT{0, 0, 100, 100},
                            &parent, 9));
    // With a fixed item height the list asks once, during Create, and uses 18 for every row.
    EXPECT_EQ(list.measured, 1);
    EXPECT_EQ(list.GetItemHeight(0), 18);
    // Without LBS_HASSTRINGS the pointer value itself is the item data. CompareItem sorts these
    // values, giving 0x10, 0x20, 0x30.
    for (ULONG_PTR colour : {0x30, 0x10, 0x20})
        list.AddString(reinterpret_cast<const char*>(colour));
    EXPECT_EQ(list.GetItemData(0), 0x10u);
    EXPECT_EQ(list.GetItemData(2), 0x30u);
    scr.run();
    EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1, 2}));
    // Index 1 is 0x20 after sorting, and DeleteItem hears of it at once.
    list.DeleteString(1);
    EXPECT_EQ(list.deleted, (std::vector<ULONG_PTR>{0x20}));
    list.DestroyWindow();
    // Destroying the window reports the two items left, in index order, after the earlier entry.
    EXPECT_EQ(list.deleted, (std::vector<ULONG_PTR>{0x20, 0x10, 0x30}));
}

}  // namespace
