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
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 200, 200}, &parent, 9));
    HTREEITEM root = tree.InsertItem("root");
    HTREEITEM b = tree.InsertItem("b", root);
    // TVI_FIRST puts "a" ahead of "b" although it is inserted later, so the children read a, then
    // b.
    HTREEITEM a = tree.InsertItem("a", root, TVI_FIRST);
    ASSERT_TRUE(tree.SetItemData(b, 42));
    EXPECT_EQ(tree.GetItemData(b), 42u);
    EXPECT_EQ(tree.GetChildItem(root), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetParentItem(b), root);
    // Making a child visible expands its parent, which is why root is found expanded on the next
    // line without an Expand call.
    EXPECT_TRUE(tree.EnsureVisible(b));
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(tree.SelectItem(b));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_TRUE(tree.SetItemText(a, "renamed"));
    EXPECT_STREQ(tree.GetItemText(a).GetString(), "renamed");
    RECT r{};
    // TRUE asks for the rectangle of the text alone. A point 2 pixels inside it therefore hits the
    // label and not the button or the indent.
    ASSERT_TRUE(tree.GetItemRect(a, &r, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(r.left + 2, r.top + 2), &flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);

    // From here on `a` is a stale handle. Each call given it must fail or return null, without
    // touching the items that remain.
    ASSERT_TRUE(tree.DeleteItem(a));
    EXPECT_FALSE(tree.DeleteItem(a));
    EXPECT_FALSE(tree.SetItemText(a, "x"));
    EXPECT_FALSE(tree.Expand(a, TVE_EXPAND));
    EXPECT_EQ(tree.GetNextSiblingItem(a), nullptr);
    // Three items were made and one deleted, which leaves root and "b".
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    parent.DestroyWindow();
}

TEST(CTreeCtrl, ChecksImagesColoursAndDragImagesGoThroughTheControl) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES, RECT{0, 0, 200, 200}, &parent, 9));
    HTREEITEM a = tree.InsertItem("a");
    // Made only to be deleted, so that the test has a stale handle to pass to the check, image and
    // drag calls.
    HTREEITEM gone = tree.InsertItem("gone");
    ASSERT_TRUE(tree.DeleteItem(gone));

    EXPECT_FALSE(tree.GetCheck(a));
    ASSERT_TRUE(tree.SetCheck(a));
    EXPECT_TRUE(tree.GetCheck(a));
    // A check box is drawn from the item's state image: index 1 is unchecked and 2 is checked. The
    // macro shifts the index down out of the state bits.
    EXPECT_EQ(STATEIMAGEMASKTOINDEX(tree.GetItemState(a, TVIS_STATEIMAGEMASK)), 2u);
    ASSERT_TRUE(tree.SetCheck(a, FALSE));
    EXPECT_FALSE(tree.GetCheck(a));
    EXPECT_FALSE(tree.SetCheck(gone));
    ASSERT_NE(tree.GetImageList(TVSIL_STATE), nullptr) << "the tree's own check boxes";

    CImageList images;
    images.Attach(ImageList_Create(16, 16, ILC_COLOR32, 2, 1));
    // SetImageList returns the list it replaces, and null shows there was none.
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL)->GetSafeHandle(), images.GetSafeHandle());
    // The first number is the normal image and the second the one for the selected item.
    // GetItemImage gives them back in the same order.
    ASSERT_TRUE(tree.SetItemImage(a, 1, 0));
    int image = -1, selected = -1;
    ASSERT_TRUE(tree.GetItemImage(a, image, selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(tree.GetItemImage(gone, image, selected));

    // CLR_NONE means that no colour was set. The setters return the previous value, so the first
    // call of each returns it too.
    EXPECT_EQ(tree.GetBkColor(), CLR_NONE);
    EXPECT_EQ(tree.SetBkColor(RGB(1, 2, 3)), CLR_NONE);
    EXPECT_EQ(tree.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(tree.SetTextColor(RGB(9, 8, 7)), CLR_NONE);
    EXPECT_EQ(tree.GetTextColor(), RGB(9, 8, 7));
    EXPECT_NE(tree.GetToolTips(), nullptr);

    CImageList* drag = tree.CreateDragImage(a);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetImageCount(), 1);
    // The caller owns the list that CreateDragImage returns and has to delete it.
    delete drag;
    EXPECT_EQ(tree.CreateDragImage(gone), nullptr);
    // The tree lets go of the list while `images` still exists, since the object goes out of scope
    // at the end of the test.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
    parent.DestroyWindow();
}
