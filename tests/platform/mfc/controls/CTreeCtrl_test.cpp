// CTreeCtrl over the tree view: items made, read and navigated by the
// framework's calls, and a stale item that every call refuses.
#include "ControlParent.h"

#include "platform/mfc/controls/CTreeCtrl.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

using namespace win;

TEST(CTreeCtrl, ItemsAreMadeReadAndNavigatedAndStaleOnesRefused) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 200, 200}, &parent, 9));
    HTREEITEM root = tree.InsertItem("root");
    HTREEITEM b = tree.InsertItem("b", root);
    HTREEITEM a = tree.InsertItem("a", root, TVI_FIRST);
    ASSERT_TRUE(tree.SetItemData(b, 42));
    EXPECT_EQ(tree.GetItemData(b), 42u);
    EXPECT_EQ(tree.GetChildItem(root), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetParentItem(b), root);
    EXPECT_TRUE(tree.EnsureVisible(b));
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(tree.SelectItem(b));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_TRUE(tree.SetItemText(a, "renamed"));
    EXPECT_STREQ(tree.GetItemText(a).GetString(), "renamed");
    RECT r{};
    ASSERT_TRUE(tree.GetItemRect(a, &r, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(r.left + 2, r.top + 2), &flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);

    ASSERT_TRUE(tree.DeleteItem(a));
    EXPECT_FALSE(tree.DeleteItem(a));
    EXPECT_FALSE(tree.SetItemText(a, "x"));
    EXPECT_FALSE(tree.Expand(a, TVE_EXPAND));
    EXPECT_EQ(tree.GetNextSiblingItem(a), nullptr);
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    parent.DestroyWindow();
}
