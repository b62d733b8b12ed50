// CListCtrl over the list view: columns, items and sub-items made and read
// by the framework's calls, the selection walked by positions, check
// boxes, sorting, the header object, and calls out of range refused.
#include "ControlParent.h"

#include "platform/mfc/controls/CListCtrl.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;

namespace {

// SortItems hands the comparator the data values of two items, not their indexes or texts. The
// test stores the first letter of each name as data, so comparing the numbers orders the rows by
// name.
int cListCompareData(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

TEST(CListCtrl, ItemsColumnsSelectionAndSorting) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, &parent, 9));
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 100), 0);
    EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
    const char* names[] = {"c", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(list.InsertItem(i, names[i]), i);
        ASSERT_TRUE(list.SetItemText(i, 1, "size"));
        // The data are character codes: 99 for "c", 97 for "a" and 98 for "b", so an ascending
        // sort must give a, b, c.
        ASSERT_TRUE(list.SetItemData(i, static_cast<ULONG_PTR>(names[i][0])));
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_STREQ(list.GetItemText(1, 0).GetString(), "a");
    EXPECT_STREQ(list.GetItemText(1, 1).GetString(), "size");
    EXPECT_EQ(list.GetColumnWidth(1), 60);

    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), 2);
    EXPECT_EQ(list.GetHeaderCtrl(), header);

    // Sorting renumbers the rows: "a" becomes 0, "b" 1 and "c" 2. All the indexes used from here
    // on are the new ones.
    ASSERT_TRUE(list.SortItems(cListCompareData, 0));
    EXPECT_STREQ(list.GetItemText(0, 0).GetString(), "a");
    EXPECT_STREQ(list.GetItemText(2, 0).GetString(), "c");

    ASSERT_TRUE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
    ASSERT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    std::vector<int> walked;
    // The loop needs no step of its own: GetNextSelectedItem returns the index at p and moves p
    // on, leaving it null after the last selected row.
    for (POSITION p = list.GetFirstSelectedItemPosition(); p;)
        walked.push_back(list.GetNextSelectedItem(p));
    EXPECT_EQ(walked, (std::vector<int>{0, 2}));

    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(list.GetCheck(1));
    ASSERT_TRUE(list.SetCheck(1));
    EXPECT_TRUE(list.GetCheck(1));

    LVFINDINFO fi;
    fi.flags = LVFI_STRING;
    fi.psz = "b";
    EXPECT_EQ(list.FindItem(&fi), 1);
    RECT r{};
    ASSERT_TRUE(list.GetItemRect(1, &r, LVIR_BOUNDS));
    UINT flags = 0;
    // The point is 40 pixels in, past the check box but within the first column's 100, and 2
    // pixels below the top of row 1.
    EXPECT_EQ(list.HitTest(CPoint(r.left + 40, r.top + 2), &flags), 1);

    // Out of range.
    EXPECT_FALSE(list.DeleteColumn(5));
    EXPECT_FALSE(list.SetColumnWidth(5, 20));
    EXPECT_EQ(list.GetColumnWidth(5), 0);
    // Only rows 0 to 2 exist. A read past them gives an empty text or 0, so a caller can't tell it
    // from a row holding those values.
    EXPECT_FALSE(list.SetItemText(7, 0, "x"));
    EXPECT_STREQ(list.GetItemText(7, 0).GetString(), "");
    EXPECT_EQ(list.GetItemData(7), 0u);

    ASSERT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 2);
    ASSERT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    list.DestroyWindow();
    parent.DestroyWindow();
}
