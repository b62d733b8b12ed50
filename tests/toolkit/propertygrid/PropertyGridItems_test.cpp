// Items and their kinds: captions with help text, typed values parsed from
// text, constraints, refusals, multi-line rows, the glyph column, the view's
// divider, tips and scrolling, and the drop-down list's size.
#include "toolkit/propertygrid/GridFixture.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/base/CException.h"
#include "platform/window/Input.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VNT;
using gridtest::Scene;

namespace {

// The text before the newline becomes the caption and the rest the description. No grid is
// involved, so the test holds the item itself and has to release it.
TEST(PropertyGridItem, CaptionSplitsAtTheNewline) {
    CSTKPropertyGridItem* item = new CSTKPropertyGridItem("Name\nThe part's name", "Part");
    EXPECT_EQ(item->GetCaption().str(), "Name");
    EXPECT_EQ(item->GetDescription().str(), "The part's name");
    item->InternalRelease();
}

// Only the word "true", in any mix of cases, reads as TRUE. Everything else is FALSE, including
// "yes", "1" and the empty text.
TEST(PropertyGridItemKinds, BooleanText) {
    struct Case {
        const char* text;
        win::BOOL value;
    };
    for (const Case& c :
         {Case{"TRUE", win::TRUE}, Case{"true", win::TRUE}, Case{"True", win::TRUE}, Case{"tRuE", win::TRUE},
          Case{"", win::FALSE}, Case{"False", win::FALSE}, Case{"yes", win::FALSE}, Case{"1", win::FALSE}}) {
        // Starts as neither TRUE nor FALSE, so whichever of them is found here later was written
        // by the item.
        win::BOOL bound = 2;
        auto* item = new CSTKPropertyGridItemBool("Visible", win::TRUE, &bound);
        item->SetValue(c.text);
        EXPECT_EQ(item->GetBool(), c.value) << c.text;
        EXPECT_EQ(bound, c.value) << c.text;
        // The text is rebuilt from the value, so "tRuE" reads back as "True" and "yes" as "False".
        EXPECT_EQ(item->GetValue().str(), c.value ? "True" : "False");
        item->InternalRelease();
    }
}

// The text holds red, green and blue split by semicolons, with blanks allowed. A part without
// digits counts as 0, as in "x;255;254", and a number too long for an int still ends up at 255.
TEST(PropertyGridItemKinds, ColorText) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    const Case cases[] = {
        {"300;-1;12", 255, 0, 12},  // parts outside 0..255 clamp (a negative part is 0)
        {"1;2", 1, 2, 0},           // a missing part is 0
        {"10; 20; 30", 10, 20, 30}, {"x;255;254", 0, 255, 254}, {"", 0, 0, 0}, {"99999999999999999999;5;5", 255, 5, 5},
    };
    for (const Case& c : cases) {
        auto* item = new CSTKPropertyGridItemColor("Color");
        item->SetValue(c.text);
        EXPECT_EQ(item->GetColor(), win::RGB(c.r, c.g, c.b)) << c.text;
        // What is read back comes from the stored colour, not from the text given: "1;2" returns
        // as "1; 2; 0".
        EXPECT_EQ(item->GetValue().str(),
                  std::to_string(c.r) + "; " + std::to_string(c.g) + "; " + std::to_string(c.b));
        item->InternalRelease();
    }
}

TEST(PropertyGridItemKinds, EnumerationBeforeItsConstraints) {
    // The number may be set before any constraint carries it. The text is looked up when asked
    // for, so it stays empty until "Wedge" arrives with number 3; "Ball" with number 0 does not
    // help.
    auto* item = new CSTKPropertyGridItemEnum("Shape", 3);
    EXPECT_EQ(item->GetValue().str(), "");
    item->GetConstraints()->AddConstraint("Ball", 0);
    EXPECT_EQ(item->GetValue().str(), "");
    item->GetConstraints()->AddConstraint("Wedge", 3);
    EXPECT_EQ(item->GetValue().str(), "Wedge");
    // The default value resolves just as late, from the number given to the constructor.
    EXPECT_EQ(item->GetDefaultValue().str(), "Wedge");
    // Text that matches no constraint leaves the number as it was. Matching ignores case, and
    // afterwards the constraint's own spelling is shown, so "BALL" gives "Ball".
    item->SetValue("no such shape");
    EXPECT_EQ(item->GetEnum(), 3);
    item->SetValue("BALL");
    EXPECT_EQ(item->GetEnum(), 0);
    EXPECT_EQ(item->GetValue().str(), "Ball");
    item->SetEnum(42);  // no constraint: empty, never out-of-range text
    EXPECT_EQ(item->GetValue().str(), "");
    bool raised = false;
    try {
        // Two constraints exist, so index 2 is one past the end. This accessor raises there, while
        // GetAt below answers the same index with an empty text.
        item->GetConstraints()->GetConstraintAt(2);
    } catch (win::CException* e) {
        raised = true;
        // MFC exceptions are thrown as pointers, and whoever catches one has to delete it this
        // way.
        e->Delete();
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(item->GetConstraints()->GetAt(2).str(), "");
    item->InternalRelease();
}

// Reading skips leading blanks, takes a sign and digits and stops at the first other character, so
// "  -12abc" is -12. Text without a number gives 0.
TEST(PropertyGridItemKinds, NumbersReadTheirText) {
    auto* number = new CSTKPropertyGridItemNumber("Count", 5);
    number->SetValue("  -12abc");
    EXPECT_EQ(number->GetNumber(), -12);
    number->SetValue("text");
    EXPECT_EQ(number->GetValue().str(), "0");
    auto* fraction = new CSTKPropertyGridItemDouble("Mass", 1.5);
    EXPECT_EQ(fraction->GetValue().str(), "1.5");
    // C's own number parsing accepts "inf" as infinity. The item must not: it falls back to 0.
    fraction->SetValue("inf");
    EXPECT_EQ(fraction->GetDouble(), 0.0);
    number->InternalRelease();
    fraction->InternalRelease();
}

// An item may not become a child of itself or of one of its descendants. The three attempts cover
// the item itself, a grandparent and a direct parent.
TEST(PropertyGridItem, ChildCyclesAreRefused) {
    Scene s;
    CSTKPropertyGridItem* category = s.grid.AddCategory("A");
    CSTKPropertyGridItem* child = category->AddChildItem(new CSTKPropertyGridItem("B", ""));
    CSTKPropertyGridItem* grandchild = child->AddChildItem(new CSTKPropertyGridItem("C", ""));
    // AddChildItem returns the item it was given even when it refuses it, so the return value does
    // not tell success. The child counts below do.
    EXPECT_EQ(category->AddChildItem(category), category);
    EXPECT_EQ(grandchild->AddChildItem(category), category);
    EXPECT_EQ(grandchild->AddChildItem(child), child);
    EXPECT_EQ(category->GetChilds()->GetCount(), 1);
    EXPECT_EQ(grandchild->GetChilds()->GetCount(), 0);
    // An item without a view takes no children.
    auto* loose = new CSTKPropertyGridItem("Loose", "");
    auto* inner = new CSTKPropertyGridItem("Inner", "");
    loose->AddChildItem(inner);
    EXPECT_EQ(loose->GetChilds()->GetCount(), 0);
    // The refused child was never taken over, so the test still holds both items and releases each
    // one.
    inner->InternalRelease();
    loose->InternalRelease();
}

TEST(PropertyGridItem, PasswordAndMultiLineRows) {
    Scene s;
    // The scene's own grid makes room for a second one on the same owner, because the setting
    // below has to be made before the window exists.
    s.grid.DestroyWindow();
    CSTKPropertyGrid grid;
    // A list box gets its fixed or variable row style when it is created, so this comes before
    // Create.
    grid.SetVariableItemsHeight(win::TRUE);
    ASSERT_TRUE(grid.Create(win::RECT{0, 0, 300, 300}, &s.owner, 6));
    CSTKPropertyGridItem* category = grid.AddCategory("Text");
    auto* secret = new CSTKPropertyGridItem("Secret", "abcd");
    secret->SetPasswordMask('#');
    auto* notes = new CSTKPropertyGridItem("Notes", "long");
    notes->SetMultiLinesCount(3);
    category->AddChildItem(secret);
    category->AddChildItem(notes);
    category->Expand();
    // The mask stands in for each character, so the length still shows: "abcd" becomes four marks.
    EXPECT_EQ(secret->GetViewValue().str(), "####");
    const int normal = grid.GetGridView().GetDefaultRowHeight();
    // A row is its text lines plus 4 pixels of margin, and the margin is counted once. If a normal
    // row were 17 high, three lines would need 3 * 13 + 4 = 43.
    EXPECT_EQ(grid.GetGridView().GetItemHeight(notes->GetIndex()), 3 * (normal - 4) + 4);
    EXPECT_EQ(grid.GetGridView().GetItemHeight(secret->GetIndex()), normal);
}

// A click toggles an item when x lies in the glyph column at the row's left. For the category, 14
// is the last x that toggles and 15 is already outside. Name is hit up to 14 too, and 16 does
// nothing.
TEST(PropertyGridItem, GlyphColumnToggles) {
    struct Case {
        const char* item;
        int x;
        bool toggles;
    };
    const Case cases[] = {{"Appearance", 0, true}, {"Appearance", 14, true}, {"Appearance", 15, false},
                          {"Name", 0, true},       {"Name", 14, true},       {"Name", 16, false}};
    for (const Case& c : cases) {
        Scene s;
        gridtest::fillDemo(s.grid);
        CSTKPropertyGridItem* name = s.grid.FindItem("Name");
        // Name needs a child of its own, or it would have nothing to expand.
        name->AddChildItem(new CSTKPropertyGridItem("First", "x"));
        CSTKPropertyGridItem* item = s.grid.FindItem(c.item);
        // The state is compared with the one before the click, so the same check works for rows
        // that start expanded and rows that start collapsed.
        const bool before = item->IsExpanded() != win::FALSE;
        const win::RECT row = item->GetItemRect();
        item->OnLButtonDown(0, win::POINT{c.x, (row.top + row.bottom) / 2});
        EXPECT_EQ(item->IsExpanded() != win::FALSE, c.toggles ? !before : before) << c.item << " " << c.x;
    }
}

TEST(PropertyGridItem, DoubleClickStepsThroughConstraintsWithWrap) {
    Scene s;
    gridtest::fillDemo(s.grid);
    auto* shape = static_cast<CSTKPropertyGridItemEnum*>(s.grid.FindItem("Shape"));
    shape->SetFlags(STK_GRID_FLAG_COMBO);  // no edit box
    const win::RECT value = shape->GetValueRect();
    std::string seen;
    // Four double clicks on three constraints: from Ball they reach Block and Cylinder, wrap to
    // Ball and go on to Block.
    for (int i = 0; i < 4; ++i) {
        shape->OnLButtonDblClk(0, win::POINT{value.left + 2, (value.top + value.bottom) / 2});
        seen += shape->GetValue().str() + " ";
    }
    EXPECT_EQ(seen, "Block Cylinder Ball Block ");
}

// The divider stays between 10 and 85 percent of the view's width, so a 300 pixel view would keep
// it between 30 and 255. A position within these limits is taken as it is.
TEST(PropertyGridView, DividerLimits) {
    struct Case {
        int x;
        int expected;
    };
    Scene s;
    gridtest::fillDemo(s.grid);
    win::RECT client{};
    win::GetClientRect(s.viewHwnd(), &client);
    const int width = client.right;
    for (const Case& c : {Case{0, static_cast<int>(0.1 * width)}, Case{width, static_cast<int>(0.85 * width)},
                          Case{width / 2, width / 2}}) {
        s.view().SetDividerPos(c.x);
        // The position is kept as a proportion of the width, so turning it back into pixels may be
        // off by one.
        EXPECT_NEAR(s.view().GetDividerPos(), c.expected, 1) << c.x;
    }
    // A view without width puts the proportional divider in the middle.
    CSTKPropertyGridView loose;
    // Set before the window exists, so there is no width to take a proportion of. The 40 is lost,
    // and once the view has a size the divider stands at half of it.
    loose.SetDividerPos(40);
    ASSERT_TRUE(loose.CreateEx(0, "LISTBOX", nullptr, win::WS_CHILD | win::LBS_OWNERDRAWFIXED, 0, 0, 200, 100,
                               s.owner.GetSafeHwnd(), nullptr));
    win::GetClientRect(loose.GetSafeHwnd(), &client);
    EXPECT_EQ(loose.GetDividerPos(), client.right / 2);
    loose.DestroyWindow();
}

// An empty grid has no divider to grab, even at its exact position. With rows, the grip reaches at
// least 4 pixels to the left and exactly 2 to the right.
TEST(PropertyGridView, DividerHitNeedsRows) {
    Scene s;
    const int divider = s.view().GetDividerPos();
    EXPECT_FALSE(s.view().IsDividerHit(divider));
    gridtest::fillDemo(s.grid);
    EXPECT_TRUE(s.view().IsDividerHit(divider - 4));
    EXPECT_TRUE(s.view().IsDividerHit(divider + 2));
    EXPECT_FALSE(s.view().IsDividerHit(divider + 3));
}

TEST(PropertyGridView, TipOnlyOverCutCaptions) {
    Scene s;
    gridtest::fillDemo(s.grid);
    CSTKPropertyGridItem* look = s.grid.FindItem("Appearance");
    auto* wide = look->AddChildItem(new CSTKPropertyGridItem("A caption far too long for its column to hold", "v"));
    s.pump();
    const int divider = s.view().GetDividerPos();
    const win::RECT narrowRow = s.grid.FindItem("Name")->GetItemRect();
    // A caption that fits is tried first, to show that hovering alone brings up no tip.
    s.screen.script().move(s.viewHwnd(), win::POINT{divider / 2, (narrowRow.top + narrowRow.bottom) / 2});
    s.pump();
    EXPECT_EQ(s.view().GetTipWindow(), nullptr);
    const win::RECT row = wide->GetItemRect();
    s.screen.script().move(s.viewHwnd(), win::POINT{divider / 2, (row.top + row.bottom) / 2});
    s.pump();
    ASSERT_NE(s.view().GetTipWindow(), nullptr);
    EXPECT_EQ(s.view().GetTipText().str(), wide->GetCaption().str());
    win::RECT tip{};
    win::GetWindowRect(s.view().GetTipWindow(), &tip);
    // The tip covers the cut caption in place: it starts one pixel left of the indented caption
    // cell and one pixel above the row, and is one pixel taller than the row. Its window is
    // measured on the screen, so this point is converted too.
    win::POINT origin{row.left + wide->GetIndent() * STK_GRID_INDENT - 1, row.top - 1};
    win::ClientToScreen(s.viewHwnd(), &origin);
    EXPECT_EQ(tip.left, origin.x);
    EXPECT_EQ(tip.top, origin.y);
    EXPECT_EQ(tip.bottom - tip.top, row.bottom - row.top + 1);
    // A key takes it away.
    s.view().SendMessage(win::WM_KEYDOWN, win::VK_SHIFT, 0);
    // Shift moves no selection, so the tip goes because of the key itself and not because the row
    // changed.
    EXPECT_EQ(s.view().GetTipWindow(), nullptr);
}

TEST(PropertyGridView, WheelMovesTheOpenEditWithItsRow) {
    // The view is kept low so that 30 rows cannot fit and the wheel has something to scroll.
    Scene s(win::RECT{0, 0, 300, 160});
    s.grid.ShowHelp(win::FALSE);
    CSTKPropertyGridItem* category = s.grid.AddCategory("Many");
    for (int i = 0; i < 30; ++i)
        category->AddChildItem(new CSTKPropertyGridItem(("Item " + std::to_string(i)).c_str(), "v"));
    category->Expand();
    s.pump();
    CSTKPropertyGridItem* item = s.grid.FindItem("Item 5");
    item->Select();
    CSTKPropertyGridInplaceEdit& edit = s.grid.GetInplaceEdit();
    ASSERT_TRUE(edit.GetSafeHwnd() && edit.IsWindowVisible());
    // Gives the edit's top in view coordinates, the same ones the row's rectangle uses, so the two
    // movements can be compared directly.
    auto editTop = [&] {
        win::RECT r{};
        win::GetWindowRect(edit.GetSafeHwnd(), &r);
        win::POINT p{r.left, r.top};
        win::ScreenToClient(s.viewHwnd(), &p);
        return p.y;
    };
    const int before = editTop();
    const int rowBefore = item->GetItemRect().top;
    // The high word holds the wheel's distance. One notch of -120 scrolls down, so the rows move
    // up and the difference is negative. The open edit has to move by the same amount, or it would
    // sit over another row.
    s.view().SendMessage(win::WM_MOUSEWHEEL, static_cast<win::WPARAM>(-120) << 16, 0);
    const int moved = item->GetItemRect().top - rowBefore;
    EXPECT_LT(moved, 0);
    EXPECT_EQ(editTop() - before, moved);
}

TEST(PropertyGridInplace, LongListShowsTenRowsAndOpensUpNearTheBottom) {
    for (int gridTop : {0, 640}) {
        // For the low case the grid starts at 640 - 20 = 620 inside the owner, which is 640 on the
        // screen. The other case starts at the owner's top.
        Scene s(win::RECT{0, gridTop - 20 < 0 ? 0 : gridTop - 20, 300, gridTop + 100});
        // The owner sits at y 20: a grid placed low comes near the screen's bottom.
        s.grid.ShowHelp(win::FALSE);
        CSTKPropertyGridItem* category = s.grid.AddCategory("Many");
        auto* item = new CSTKPropertyGridItemEnum("Pick", 0);
        category->AddChildItem(item);
        for (int i = 0; i < 25; ++i)
            item->GetConstraints()->AddConstraint(("Choice " + std::to_string(i)).c_str(), i);
        category->Expand();
        s.pump();
        item->Select();
        item->OnInplaceButtonDown(item->GetInplaceButtons()->Find(STK_GRID_BUTTON_COMBO));
        CSTKPropertyGridInplaceList& list = s.grid.GetInplaceList();
        ASSERT_TRUE(list.GetSafeHwnd() && list.IsWindowVisible()) << gridTop;
        win::RECT client{};
        list.GetClientRect(&client);
        // All 25 choices would be too tall, so the list shows ten whole rows and leaves the rest
        // to its scroll bar.
        EXPECT_EQ(client.bottom / list.GetItemHeight(0), 10);
        EXPECT_TRUE(list.GetStyle() & win::WS_VSCROLL);
        win::RECT listRect{};
        list.GetWindowRect(&listRect);
        win::RECT row = item->GetItemRect();
        win::MapWindowPoints(s.viewHwnd(), nullptr, reinterpret_cast<win::POINT*>(&row), 2);
        // Normally the list hangs from the row's bottom edge. Where the room below is too small,
        // it opens upwards and ends one pixel above the row.
        if (gridTop == 0)
            EXPECT_EQ(listRect.top, row.bottom);
        else
            EXPECT_EQ(listRect.bottom, row.top - 1);
        list.Cancel();
    }
}

}  // namespace

namespace {

TEST(PropertyGridPaint, CaptionAndValueImagesShiftTheirText) {
    Scene s;
    gridtest::fillDemo(s.grid);
    // A 16 x 16 red picture as image 77 of the grid's image manager.
    win::HDC screenDc = win::GetDC(nullptr);
    win::HDC dc = win::CreateCompatibleDC(screenDc);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(screenDc, 16, 16);
    win::ReleaseDC(nullptr, screenDc);
    win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    win::RECT all{0, 0, 16, 16};
    win::HBRUSH red = win::CreateSolidBrush(win::RGB(255, 0, 0));
    win::FillRect(dc, &all, red);
    win::DeleteObject(red);
    // The bitmap has to leave the drawing context before the context is deleted and the image
    // manager gets to use it.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    const win::UINT id = 77;
    s.grid.GetImageManager()->SetMaskColor(win::RGB(255, 0, 255));  // no red pixel is transparent
    ASSERT_TRUE(s.grid.GetImageManager()->SetIcons(bitmap, &id, 1, win::SIZE{16, 16}, 0, win::FALSE));
    win::DeleteObject(bitmap);
    CSTKPropertyGridItem* name = s.grid.FindItem("Name");
    // Taken before the images are set, so that the shift can be measured against it.
    const win::RECT valueBefore = name->GetValueRect();
    name->GetMetrics(win::FALSE)->m_nImage = 77;
    name->GetMetrics(win::TRUE)->m_nImage = 77;
    win::RECT caption{0, 0, 100, 20};
    s.grid.GetPaintManager()->AdjustItemCaptionRect(name, caption);
    // The text moves right by the image's width and a gap of 5, so a rectangle starting at 0 now
    // starts at 21. The value's rectangle moves by the same amount.
    EXPECT_EQ(caption.left, 16 + 5);
    EXPECT_EQ(name->GetValueRect().left, valueBefore.left + 16 + 5);
    s.grid.RedrawControl();
    s.pump();
    const win::PixelBuffer pixels = uitest::Screen::snapshot(s.viewHwnd());
    const win::RECT row = name->GetItemRect();
    const int y = (row.top + row.bottom) / 2;
    // The caption's image starts at its text's x - 2 (indent 1: 14 + 3 - 2).
    EXPECT_EQ(pixels.pixel(15 + 8, y), 0xFF0000u);
    // With 16 pixels from x 15 on, the image covers 15 to 30. The probe at 23 falls inside it, and
    // the one at 13 just before it.
    EXPECT_NE(pixels.pixel(15 - 2, y), 0xFF0000u);
}

}  // namespace

namespace {

// Takes over the string: it is freed here, so the caller's pointer must not be used again until
// another call has filled it. Null gives an empty text, and freeing null does nothing.
std::string accessText(win::BSTR text) {
    std::string out = text ? win::Utf8FromBstr(text) : std::string();
    win::SysFreeString(text);
    return out;
}

TEST(PropertyGridAccess, RowsAnswerForTheirItems) {
    Scene s;
    gridtest::fillDemo(s.grid);
    CSTKPropertyGridItem* name = s.grid.FindItem("Name");
    name->SetReadOnly(win::TRUE);
    win::VARIANT self{};
    self.vt = win::VT_I4;
    // CHILDID_SELF asks about the object itself. A row has no numbered children, so id 3 below is
    // refused as an invalid argument.
    self.lVal = CHILDID_SELF;
    IAccessible* access = name->GetAccessibleFace();
    win::BSTR text = nullptr;
    ASSERT_EQ(access->get_accName(self, &text), win::S_OK);
    EXPECT_EQ(accessText(text), "Name");
    access->get_accValue(self, &text);
    EXPECT_EQ(accessText(text), "Part");
    access->get_accDescription(self, &text);
    EXPECT_EQ(accessText(text), "The part's name");
    win::VARIANT state{};
    access->get_accState(self, &state);
    EXPECT_EQ(state.lVal, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | 0x40);
    win::VARIANT other = self;
    other.lVal = 3;
    EXPECT_EQ(access->get_accName(other, &text), win::E_INVALIDARG);
    // The default action selects the row.
    access->accDoDefaultAction(self);
    EXPECT_EQ(s.grid.GetSelectedItem(), name);
    // Hit tests in screen coordinates.
    long left = 0, top = 0, width = 0, height = 0;
    access->accLocation(&left, &top, &width, &height, self);
    win::VARIANT hit{};
    EXPECT_EQ(access->accHitTest(left + 1, top + 1, &hit), win::S_OK);
    // One pixel below the row's last line is outside, which a hit test reports with S_FALSE and
    // not with an error.
    EXPECT_EQ(access->accHitTest(left + 1, top + height + 1, &hit), win::S_FALSE);
    // The view: one child per row, child 1 the first row.
    IAccessible* table = s.view().GetAccessibleFace();
    long count = 0;
    table->get_accChildCount(&count);
    EXPECT_EQ(count, s.view().GetCount());
    win::VARIANT first = self;
    // Child ids count from 1, because 0 means the object itself. Child 1 is therefore row 0, the
    // Appearance category.
    first.lVal = 1;
    win::IUnknown* row = nullptr;
    ASSERT_EQ(table->get_accChild(first, &row), win::S_OK);
    EXPECT_EQ(row, static_cast<win::IUnknown*>(s.grid.FindItem("Appearance")->GetAccessibleFace()));
    // The child was handed out with a reference of its own, which the caller gives back.
    row->Release();
    table->get_accName(self, &text);
    EXPECT_EQ(accessText(text), "Properties Window");
}

}  // namespace

namespace {

TEST(PropertyGridView, OwnTooltipsNameTheirItem) {
    Scene s;
    gridtest::fillDemo(s.grid, true);
    CSTKPropertyGridItem* name = s.grid.FindItem("Name");
    name->SetTooltip("What scripts call the part");
    const win::RECT named = name->GetItemRect();
    const win::RECT plain = s.grid.FindItem("Visible")->GetItemRect();
    auto at = [](int y) {
        win::CPoint p;
        p.x = 5;
        p.y = y;
        return p;
    };
    STKToolInfo info;
    // The structure's size is filled in by the caller before the view is asked.
    info.cbSize = STK_TOOLINFO_SIZE;
    // Over an item with a tooltip the view answers with the item's id, its text and its row's
    // rectangle. Over one without, it answers -1, which means no tool is there.
    EXPECT_EQ(s.view().OnToolHitTest(at((named.top + named.bottom) / 2), &info),
              static_cast<win::INT_PTR>(name->GetID()));
    EXPECT_EQ(info.rect.top, named.top);
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "What scripts call the part");
    std::free(info.lpszText);  // the tip's text is the caller's
    STKToolInfo none;
    none.cbSize = STK_TOOLINFO_SIZE;
    EXPECT_EQ(s.view().OnToolHitTest(at((plain.top + plain.bottom) / 2), &none), -1);
}

}  // namespace
