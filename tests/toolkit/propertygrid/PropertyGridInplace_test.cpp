// The in-place edit's keys over constraints, auto-completion, and the
// press loop of in-place buttons.
#include "toolkit/propertygrid/GridFixture.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/commdlg/ColorDialog.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/window/Input.h"
#include "toolkit/controls/color/ColorSelectorCtrl.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"

#include <gtest/gtest.h>

using namespace VNT;
using gridtest::Scene;

namespace {

// A text item with the three shape names as constraints, selected, its
// edit focused.
CSTKPropertyGridItem* shapesItem(Scene& s, const char* value, win::BOOL constraintEdit, win::BOOL autoComplete) {
    CSTKPropertyGridItem* category = s.grid.AddCategory("C");
    auto* item = new CSTKPropertyGridItem("Pick", value);
    category->AddChildItem(item);
    // The order counts, since the tests step through it: Ball, Block, Bl, Cylinder at indexes 0 to
    // 3. Three of them share a first letter, so letter jumps have somewhere to go and to wrap, and
    // Bl is a prefix of Block.
    for (const char* text : {"Ball", "Block", "Bl", "Cylinder"})
        item->GetConstraints()->AddConstraint(text);
    item->SetConstraintEdit(constraintEdit);
    item->SetAutoComplete(autoComplete);
    // These steps build up to a focused edit: the category is expanded so that the item has a row,
    // selecting it brings up the edit, and only then can the focus move into it, where the
    // scripted keys are to arrive.
    category->Expand();
    s.pump();
    item->Select();
    item->SetFocusToInplaceControl();
    return item;
}

// Up and Down step through the constraints from the one that equals the edit's text, and they stop
// at the ends. Two Downs from Ball go by Block to Bl. Each case gets its own scene, so no text
// carries over.
TEST(PropertyGridInplace, KeysOverConstraints) {
    struct Case {
        const char* start;
        std::vector<int> keys;
        const char* text;
    };
    const Case cases[] = {
        {"Ball", {win::VK_UP}, "Ball"},            // Up at the first stays
        {"Cylinder", {win::VK_DOWN}, "Cylinder"},  // Down at the last stays
        {"Ball", {win::VK_DOWN, win::VK_DOWN}, "Bl"},
        {"Other", {win::VK_DOWN}, "Other"},  // no constraint matches: nothing
    };
    for (const Case& c : cases) {
        Scene s;
        shapesItem(s, c.start, win::TRUE, win::FALSE);
        for (int key : c.keys)
            s.screen.script().key(key);
        // The script only queues the keys. They are played while the scene is pumped, so the text
        // must not be read before this.
        s.pump();
        EXPECT_EQ(s.grid.GetInplaceEdit().GetEditText().str(), c.text) << c.start;
    }
}

// A letter looks for the next constraint that begins with it, whatever its case, starting after
// the current one and wrapping at the end: from Bl, "b" passes Cylinder and lands on Ball. Each
// letter is a jump of its own, so "bb" goes from Ball to Block to Bl. Without a match the text
// stays.
TEST(PropertyGridInplace, FirstLetterJumpsWithWrap) {
    struct Case {
        const char* start;
        const char* typed;
        const char* text;
    };
    for (const Case& c : {Case{"Ball", "b", "Block"}, Case{"Bl", "b", "Ball"}, Case{"Ball", "c", "Cylinder"},
                          Case{"Ball", "x", "Ball"}, Case{"Ball", "bb", "Bl"}}) {
        Scene s;
        shapesItem(s, c.start, win::TRUE, win::FALSE);
        s.screen.script().chars(c.typed);
        s.pump();
        EXPECT_EQ(s.grid.GetInplaceEdit().GetEditText().str(), c.text) << c.start << " " << c.typed;
    }
}

TEST(PropertyGridInplace, AutoCompleteTakesTheFirstLongerMatch) {
    Scene s;
    // Constraint editing is off here, so letters are typed into the edit instead of jumping
    // between constraints.
    shapesItem(s, "", win::FALSE, win::TRUE);
    s.screen.script().chars("b");
    s.pump();
    CSTKPropertyGridInplaceEdit& edit = s.grid.GetInplaceEdit();
    EXPECT_EQ(edit.GetEditText().str(), "Ball");
    // EM_GETSEL packs the selection's start into the low word and its end into the high word. From
    // 1 to 4 means that the typed letter stands and the added "all" is selected, so the next key
    // replaces it.
    const win::DWORD sel = static_cast<win::DWORD>(edit.SendMessage(win::EM_GETSEL, 0, 0));
    EXPECT_EQ(win::LOWORD(sel), 1);
    EXPECT_EQ(win::HIWORD(sel), 4);
    // Backspace takes the completed tail and does not complete again.
    s.screen.script().key(win::VK_BACK);
    s.pump();
    // The capital shows that completing took over the constraint's own spelling, not just its
    // tail: "b" had become "Ball" before the tail went.
    EXPECT_EQ(edit.GetEditText().str(), "B");
    // "Bl" is no longer than the typed text: the next longer one completes.
    s.screen.script().chars("l");
    s.pump();
    EXPECT_EQ(edit.GetEditText().str(), "Block");
}

TEST(PropertyGridInplace, ButtonPressNeedsTheReleaseOverIt) {
    struct Case {
        bool moveOff;
        const char* codes;
    };
    for (const Case& c : {Case{false, "5"}, Case{true, ""}}) {
        Scene s;
        CSTKPropertyGridItem* category = s.grid.AddCategory("C");
        auto* item = new CSTKPropertyGridItem("Path", "x");
        category->AddChildItem(item);
        item->SetFlags(STK_GRID_FLAG_EDIT | STK_GRID_FLAG_EXPAND);
        category->Expand();
        s.pump();
        item->Select();
        s.pump();
        // With the answer 1 the owner takes the press over, so the grid goes no further and code
        // 5, button down, is the only one a completed press can leave.
        s.owner.answers[STK_GRID_BUTTON_DOWN] = 1;
        CSTKPropertyGridInplaceButton* button = item->GetInplaceButtons()->Find(STK_GRID_BUTTON_EXPAND);
        ASSERT_NE(button, nullptr);
        const win::RECT r = button->GetRect();
        // A button without width would make the click point meaningless, so the test stops here.
        ASSERT_GT(r.right, r.left);
        const win::POINT on{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Taking the codes also empties the record. What the selection sent must not count as part
        // of the press.
        s.owner.take();
        s.screen.script().move(s.viewHwnd(), on).down();
        // Moving off comes between press and release, so the button goes up 40 pixels lower and
        // near the view's left edge. That press must send nothing.
        if (c.moveOff)
            s.screen.script().move(s.viewHwnd(), win::POINT{5, on.y + 40});
        s.screen.script().up();
        s.pump();
        EXPECT_EQ(s.owner.take(), c.codes) << c.moveOff;
    }
}

}  // namespace

namespace {

TEST(PropertyGridInplace, ColorEditAfterTheSwatchAndOwnerStopsTheChooser) {
    Scene s;
    gridtest::fillDemo(s.grid);
    auto* color = static_cast<CSTKPropertyGridItemColor*>(s.grid.FindItem("Color"));
    color->Select();
    win::RECT edit{};
    win::GetWindowRect(s.grid.GetInplaceEdit().GetSafeHwnd(), &edit);
    win::POINT left{edit.left, edit.top};
    win::ScreenToClient(s.viewHwnd(), &left);
    // The value begins one pixel right of the divider, and the swatch takes the next 25 pixels
    // before the edit. The window's corner was turned into view coordinates first, because the
    // divider position is measured there.
    EXPECT_EQ(left.x, s.view().GetDividerPos() + 1 + 25);
    s.owner.answers[STK_GRID_BUTTON_DOWN] = 1;
    s.owner.take();
    color->OnInplaceButtonDown(color->GetInplaceButtons()->Find(STK_GRID_BUTTON_EXPAND));
    EXPECT_EQ(s.owner.take(), "5");  // no request, no dialog
}

// The verb is added to give Tab a fourth stop. Starting from the view, four steps go through edit,
// button and verb and end in the view again.
TEST(PropertyGridNavigate, TabWalksThePartsAndWraps) {
    Scene s;
    gridtest::fillDemo(s.grid);
    s.grid.GetVerbs()->Add("Reset", 1);
    s.pump();
    CSTKPropertyGridItem* shape = s.grid.FindItem("Shape");
    shape->Select();
    win::SetFocus(s.viewHwnd());
    std::vector<std::string> seen;
    for (int step = 0; step < 4; ++step) {
        s.screen.script().key(win::VK_TAB);
        s.pump();
        const win::HWND focus = win::GetFocus();
        // The focused window alone does not tell the parts apart. A focused button leaves the
        // focus on the view and a focused verb leaves it on the grid, so those two are asked which
        // part they mean.
        if (focus == s.grid.GetInplaceEdit().GetSafeHwnd())
            seen.push_back("edit");
        else if (focus == s.viewHwnd())
            seen.push_back(s.view().GetFocusedButton() ? "button" : "view");
        else if (focus == s.grid.GetSafeHwnd())
            seen.push_back(s.grid.GetFocusedVerb() >= 0 ? "verb" : "grid");
        else
            seen.push_back("other");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"edit", "button", "verb", "view"}));
}

}  // namespace

namespace {

TEST(PropertyGridInplace, AnyOtherChooserOpensTheSystemColourDialog) {
    Scene s;
    gridtest::fillDemo(s.grid);
    auto* color = static_cast<CSTKPropertyGridItemColor*>(s.grid.FindItem("Color"));
    color->SetChooser(1);
    color->Select();
    s.pump();
    s.owner.take();
    // The system dialog's red swatch, then OK.
    std::string caption;
    // This has to be queued before the button is pressed: the dialog is modal, so the call that
    // opens it returns only after the script has closed it. While it runs, the active window is
    // the dialog.
    s.screen.script().call([&] {
        char text[64] = {};
        win::GetWindowText(win::GetActiveWindow(), text, sizeof text);
        caption = text;
        win::SendDlgItemMessage(win::GetActiveWindow(), win::kColorBasicFirst + 8, win::BM_CLICK, 0, 0);
        win::SendDlgItemMessage(win::GetActiveWindow(), win::IDOK, win::BM_CLICK, 0, 0);
    });
    color->OnInplaceButtonDown(color->GetInplaceButtons()->Find(STK_GRID_BUTTON_EXPAND));
    s.pump();
    EXPECT_EQ(caption, "Color");
    EXPECT_EQ(color->GetColor(), win::RGB(255, 0, 0));
    // The full sequence of an accepted choice: button down, edit request, after-edit, value
    // changed.
    EXPECT_EQ(s.owner.take(), "5 11 12 3");
}

TEST(PropertyGridInplace, ColorPopupChoiceReachesTheItem) {
    Scene s;
    gridtest::fillDemo(s.grid);
    auto* color = static_cast<CSTKPropertyGridItemColor*>(s.grid.FindItem("Color"));
    color->SetChooser(STKColorChooserPopup);
    color->Select();
    s.pump();
    s.owner.take();
    color->OnInplaceButtonDown(color->GetInplaceButtons()->Find(STK_GRID_BUTTON_EXPAND));
    // Unlike the system dialog, the popup is still open when the button call returns, and it holds
    // the focus. FromHandlePermanent finds only windows that already have an object, and the cast
    // gives null for any other kind.
    auto* popup = dynamic_cast<CSTColorPopup*>(win::CWnd::FromHandlePermanent(win::GetFocus()));
    ASSERT_NE(popup, nullptr);
    win::RECT popupRect{};
    popup->GetWindowRect(&popupRect);
    win::RECT row = color->GetItemRect();
    // A rectangle is mapped as two points. The row must be in screen coordinates like the popup,
    // which opens directly below it.
    win::MapWindowPoints(s.viewHwnd(), nullptr, reinterpret_cast<win::POINT*>(&row), 2);
    EXPECT_EQ(popupRect.top, row.bottom);
    int cell = -1;
    const auto& cells = popup->GetCells();
    // Takes the first swatch whose colour differs from the item's. Choosing the present colour
    // could not show that the choice got through.
    for (std::size_t i = 0; i < cells.size() && cell < 0; ++i)
        if (cells[i].kind == STColorCellSwatch && cells[i].color != color->GetColor())
            cell = static_cast<int>(i);
    ASSERT_GE(cell, 0);
    // The colour is copied out first, since the cells belong to the popup and EndSelection
    // finishes it.
    const win::COLORREF chosen = cells[static_cast<std::size_t>(cell)].color;
    popup->EndSelection(cell);
    s.pump();
    EXPECT_EQ(color->GetColor(), chosen);
    EXPECT_EQ(s.owner.take(), "5 11 12 3");
}

}  // namespace

namespace {

TEST(PropertyGridInplace, ClicksOpenTheListOnlyWhenMeant) {
    struct Case {
        const char* name;
        win::UINT flags;
        bool selectFirst;
        bool onButton;
        bool opens;
    };
    const Case cases[] = {
        {"first click on an unselected row's button only selects", STK_GRID_FLAG_EDIT | STK_GRID_FLAG_COMBO, false,
         true, false},
        {"a click on the selected row's button opens", STK_GRID_FLAG_EDIT | STK_GRID_FLAG_COMBO, true, true, true},
        {"a click on a combo-only value opens at once", STK_GRID_FLAG_COMBO, false, false, true},
        {"a click on an editable value does not open", STK_GRID_FLAG_EDIT | STK_GRID_FLAG_COMBO, true, false, false},
    };
    for (const Case& c : cases) {
        Scene s;
        gridtest::fillDemo(s.grid);
        auto* shape = s.grid.FindItem("Shape");
        shape->SetFlags(c.flags);
        // Another row is selected first, so Shape is unselected unless the case asks for it.
        s.grid.FindItem("Name")->Select();
        if (c.selectFirst)
            shape->Select();
        s.pump();
        const win::RECT row = shape->GetItemRect();
        const int y = (row.top + row.bottom) / 2;
        // Three pixels in from the right edge is on the button, and 20 pixels past the divider is
        // on the value text.
        const int x = c.onButton ? row.right - 3 : s.view().GetDividerPos() + 20;
        s.screen.script().click(s.viewHwnd(), win::POINT{x, y});
        s.pump();
        CSTKPropertyGridInplaceList& list = s.grid.GetInplaceList();
        // The list may have no window yet if it was never opened, so its handle is checked before
        // its visibility.
        EXPECT_EQ(list.GetSafeHwnd() != nullptr && list.IsWindowVisible(), c.opens) << c.name;
        EXPECT_EQ(s.grid.GetSelectedItem(), shape) << c.name;
        if (list.GetSafeHwnd())
            list.Cancel();
    }
}

TEST(PropertyGridView, DoubleClickOnARowThatGoesSendsNothing) {
    Scene s;
    gridtest::fillDemo(s.grid);
    CSTKPropertyGridItem* look = s.grid.FindItem("Appearance");
    const win::RECT row = look->GetItemRect();
    const win::POINT at{100, (row.top + row.bottom) / 2};
    s.pump();
    // The owner refills the grid when the category collapses: the row is gone.
    s.owner.onNotify = [&s](int code, win::LPARAM) {
        // The count check keeps the owner from resetting a grid that is already empty.
        if (code == STK_GRID_EXPAND_CHANGED && s.grid.GetCategories()->GetCount() > 0)
            s.grid.ResetContent();
    };
    s.owner.take();
    // The message carries y in the high word and x in the low word. The double click collapses the
    // category, the owner then empties the grid, and code 8, the double click itself, must not
    // follow for a row that has gone.
    s.view().SendMessage(win::WM_LBUTTONDBLCLK, 0, static_cast<win::LPARAM>((at.y << 16) | at.x));
    EXPECT_EQ(s.owner.take().find("8"), std::string::npos);
    EXPECT_EQ(s.grid.GetCategories()->GetCount(), 0);
}

}  // namespace
