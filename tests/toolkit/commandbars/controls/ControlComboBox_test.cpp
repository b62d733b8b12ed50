/*
 * Exercises the combo box control with its edit field, its drop-down list, auto-completion, the
 * wheel, hints, painting and input-method handling. ComboOnBar puts a box on a real tool bar, and
 * input reaches it as scripted events or as direct calls to its hooks, the latter returning
 * whether the key or wheel turn was taken. Focus usually has to come first, because the box leaves
 * the wheel alone without it. Results are read from the selected index, the edit's text, the
 * notification codes and the commands logged by the site. The mouse manager and the image manager
 * are shared by the tests, so each test must leave them as it found them.
 */
#include "toolkit/commandbars/controls/ControlComboBox.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/shell/AutoCompleteSource.h"
#include "platform/window/Ime.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/SystemTables.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/controls/AutoCompleteWnd.h"
#include "toolkit/commandbars/controls/ComboBoxList.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIconImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace bartest;

namespace {

// A site that logs the combo-box notification codes.
class ComboSite : public Site {
public:
    // Control notifications are logged and answered with 0 here, without going on to the base
    // site; other messages keep the base handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_CONTROLNOTIFY) {
            codes.push_back(reinterpret_cast<const STKNMHDR_CONTROL*>(lParam)->code);
            return 0;
        }
        return Site::WindowProc(message, wParam, lParam);
    }
    bool heard(UINT code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    // Kept in order of arrival, so back() is the latest notification, which the closing checks
    // rely on.
    std::vector<UINT> codes;
};

// Letters typed on the keyboard: the bars' hook sees each key go down.
void type(uitest::Screen& screen, const std::string& text) {
    for (const char c : text) {
        // Virtual-key codes of letters are their capitals, so 'a' and 'A' both become the key 'A'
        // and Shift alone tells them apart. The cast keeps a negative char out of toupper, where
        // it would be undefined.
        const int vk = std::toupper(static_cast<unsigned char>(c));
        if (std::isupper(static_cast<unsigned char>(c)))
            screen.script().keyDown(VK_SHIFT).key(vk).keyUp(VK_SHIFT);
        else
            screen.script().key(vk);
    }
    screen.run();
}

// A tool bar across the site's top holding one combo box (id 700) with
// the given number of items: "Apple", "Apricot", "Banana", then "Item 3"
// and on.
struct ComboOnBar {
    explicit ComboOnBar(int items = 3) {
        // The site's window comes first because the bar is created on it; the layout comes last,
        // when the width and the items are already set.
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bar->SetCommandBars(&bars);
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 30});
        combo = static_cast<CSTKControlComboBox*>(bar->GetControls()->Add(stkControlComboBox, 700));
        combo->SetWidth(160);
        const char* first[] = {"Apple", "Apricot", "Banana"};
        for (int i = 0; i < items; ++i)
            combo->AddString(i < 3 ? CString(first[i]) : CString(("Item " + std::to_string(i)).c_str()));
        bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    }
    ~ComboOnBar() {
        // Tracking is ended while the bar and its box still exist. The bar is then released here
        // in the body, before the members bars and site are destroyed.
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->InternalRelease();
    }
    HWND edit() const { return combo->GetEditCtrl() ? combo->GetEditCtrl()->GetSafeHwnd() : nullptr; }
    // Reads the raw window text, which includes a hint or a completed tail, whereas GetEditText()
    // gives what counts as the user's text.
    std::string shown() const {
        char text[256] = {};
        GetWindowText(edit(), text, sizeof text);
        return text;
    }
    // Needs a box with an edit field, so it is not for boxes after SetDropDown(FALSE). Start and
    // end are character positions, end exclusive.
    std::pair<int, int> selection() const {
        int start = 0, end = 0;
        combo->GetEditCtrl()->GetSel(start, end);
        return {start, end};
    }

    ComboSite site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = new CSTKToolBar;
    CSTKControlComboBox* combo = nullptr;
};

TEST(ControlComboBox, TheOpenListIsAsManyRowsAsItemsUpToTheDropDownCount) {
    struct Case {
        int items;
        int rows;
    };
    // The height stops at 12 rows, so 30 items still give 12, and an empty list opens one row
    // high.
    for (const Case c : {Case{30, 12}, Case{12, 12}, Case{3, 3}, Case{0, 1}}) {
        uitest::Screen screen;
        ComboOnBar frame(c.items);
        ASSERT_TRUE(frame.combo->OnSetPopup(TRUE)) << c.items;
        CSTKControlComboBoxList* list = frame.combo->GetList();
        ASSERT_TRUE(list->IsVisible());
        RECT r{};
        GetWindowRect(list->GetSafeHwnd(), &r);
        const int itemHeight = static_cast<int>(SendMessage(list->GetSafeHwnd(), LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(itemHeight, 0);
        // The 4 extra pixels are the two one-pixel frame rings at the top and the bottom; the
        // width of 160 is the one the fixture gave the box.
        EXPECT_EQ(r.bottom - r.top, itemHeight * c.rows + 4) << c.items;
        EXPECT_EQ(r.right - r.left, 160) << c.items;
        // Below the box.
        POINT below{frame.combo->GetRect().left, frame.combo->GetRect().bottom};
        // The control's rectangle is in bar coordinates while GetWindowRect reports screen
        // coordinates, so the corner is converted before comparing.
        ClientToScreen(frame.bar->GetSafeHwnd(), &below);
        EXPECT_EQ(r.top, below.y);
        EXPECT_TRUE(frame.site.heard(STK_CBN_DROPDOWN));
        frame.combo->OnSetPopup(FALSE);
        EXPECT_FALSE(list->IsVisible());
        EXPECT_FALSE(frame.combo->GetDroppedState());
        // Closing without a choice counts as a cancel, and the close-up code must come after it as
        // the last one.
        EXPECT_TRUE(frame.site.heard(STK_CBN_SELENDCANCEL));
        EXPECT_EQ(frame.site.codes.back(), STK_CBN_CLOSEUP);
    }
}

TEST(ControlComboBox, TypingAPrefixCompletesFromTheListOnceUntilTheNextKey) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetAutoCompleteOn(TRUE);
    frame.combo->SetFocused(TRUE);
    screen.run();
    ASSERT_EQ(GetFocus(), frame.edit());
    type(screen, "Ap");
    EXPECT_EQ(frame.shown(), "Apple");
    // The completed "ple" at positions 2 to 5 is selected, so the next typed letter replaces it
    // and Backspace removes it in one go.
    EXPECT_EQ(frame.selection(), std::make_pair(2, 5));
    EXPECT_EQ(frame.combo->GetCurSel(), 0);
    EXPECT_TRUE(frame.site.heard(STK_CBN_EDITCHANGE));

    // Backspace takes the completed part away; nothing completes again.
    screen.script().key(VK_BACK);
    screen.run();
    EXPECT_EQ(frame.shown(), "Ap");
    // "Ap" equals no item, so the selection made by the completion has to be dropped along with
    // the tail.
    EXPECT_EQ(frame.combo->GetCurSel(), -1);
    // The next letter completes again, from the first item so begun.
    type(screen, "r");
    EXPECT_EQ(frame.shown(), "Apricot");
    // The text is now "Apr", which "Apple" does not begin with, so the match is "Apricot" with
    // "icot" selected from 3 to 7.
    EXPECT_EQ(frame.selection(), std::make_pair(3, 7));
}

TEST(ControlComboBox, WithoutAutoCompleteTheTextStaysAsTypedAndTheListFollowsExactMatches) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetFocused(TRUE);
    screen.run();
    screen.script().chars("Ap");
    screen.run();
    EXPECT_EQ(frame.shown(), "Ap");
    // Half a word selects nothing; when "ple" makes the text equal to item 0, the index follows.
    EXPECT_EQ(frame.combo->GetCurSel(), -1);
    screen.script().chars("ple");
    screen.run();
    EXPECT_EQ(frame.combo->GetCurSel(), 0);
}

TEST(ControlComboBox, EscapeRestoresTheTextAndSelectionOfFocusTime) {
    uitest::Screen screen;
    ComboOnBar frame;
    // Set before the focus arrives, because the state on gaining the focus is what Escape brings
    // back.
    frame.combo->SetCurSel(2);
    ASSERT_STREQ(frame.combo->GetEditText(), "Banana");
    frame.combo->SetFocused(TRUE);
    screen.run();
    // End puts the caret behind "Banana", so the characters are appended whatever was selected on
    // focus.
    screen.script().key(VK_END).chars("s and more");
    screen.run();
    ASSERT_STREQ(frame.combo->GetEditText(), "Bananas and more");
    // Besides restoring text and index, Escape gives up the keyboard, so the box is no longer
    // focused afterwards.
    frame.combo->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_STREQ(frame.combo->GetEditText(), "Banana");
    EXPECT_EQ(frame.combo->GetCurSel(), 2);
    EXPECT_FALSE(frame.combo->IsFocused());
    EXPECT_NE(GetFocus(), frame.edit());
    EXPECT_TRUE(frame.site.heard(STK_CBN_KILLFOCUS));
}

TEST(ControlComboBox, TheWheelOverAFocusedClosedBoxMovesOneItemPerStep) {
    struct Case {
        int start;
        std::vector<int> deltas;
        int expected;
    };
    // A negative delta moves towards the end of the list. At item 2, the last, -120 leaves the
    // index alone, yet the hook still returns TRUE, so the turn is not passed on.
    for (const Case& c : {Case{0, {-120}, 1}, Case{0, {-120, -120}, 2}, Case{2, {120}, 1}, Case{1, {120, 120}, 0},
                          Case{2, {-120}, 2}}) {
        uitest::Screen screen;
        ComboOnBar frame;
        frame.combo->SetCurSel(c.start);
        frame.combo->SetFocused(TRUE);
        for (const int delta : c.deltas)
            EXPECT_TRUE(frame.combo->OnHookMouseWheel(delta));
        EXPECT_EQ(frame.combo->GetCurSel(), c.expected) << c.start;
        EXPECT_STREQ(frame.combo->GetEditText(), frame.combo->GetItemText(c.expected)) << c.start;
    }
    // The bar hands a wheel turn to its focused box, with or without an
    // edit field.
    for (const BOOL dropDown : {TRUE, FALSE}) {
        uitest::Screen screen;
        ComboOnBar frame;
        frame.combo->SetDropDown(dropDown);
        // Laid out again so that the bar takes up the change of style before the box is used.
        frame.bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
        frame.combo->SetCurSel(0);
        frame.combo->SetFocused(TRUE);
        // The wheel distance travels in the high word of wParam. Going through WORD first turns
        // -120 into 0xFF88, so the shift gives 0xFF880000 without sign bits above it.
        WPARAM wParam = static_cast<WPARAM>(static_cast<WORD>(-120)) << 16;
        LPARAM lParam = 0;
        LRESULT result = 0;
        EXPECT_EQ(frame.bar->OnHookMessage(nullptr, WM_MOUSEWHEEL, wParam, lParam, result), 1) << dropDown;
        EXPECT_EQ(frame.combo->GetCurSel(), 1) << dropDown;
    }
    // Unfocused, or with the list open, the wheel is not the box's.
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetCurSel(0);
    EXPECT_FALSE(frame.combo->OnHookMouseWheel(-120));
    frame.combo->SetFocused(TRUE);
    ASSERT_TRUE(frame.combo->OnSetPopup(TRUE));
    EXPECT_FALSE(frame.combo->OnHookMouseWheel(-120));
    EXPECT_EQ(frame.combo->GetCurSel(), 0);
}

TEST(ControlComboBox, AHintIsGreyWhileEmptyAndNeverTheUsersText) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetEditHint("Fruit");
    EXPECT_EQ(frame.shown(), "Fruit");
    EXPECT_TRUE(frame.combo->IsShowingHint());
    // The hint sits in the edit window itself, so code that wants the user's input must ask the
    // box and not read the window text.
    EXPECT_STREQ(frame.combo->GetEditText(), "");
    frame.combo->SetFocused(TRUE);
    screen.run();
    EXPECT_EQ(frame.shown(), "");
    // The user types the hint's own words: they stay the user's.
    screen.script().chars("Fruit");
    screen.run();
    frame.combo->SetFocused(FALSE);
    screen.run();
    // Text and hint are equal here, so comparing strings cannot tell them apart; the box has to
    // remember whether it put the hint there itself.
    EXPECT_STREQ(frame.combo->GetEditText(), "Fruit");
    EXPECT_FALSE(frame.combo->IsShowingHint());
}

TEST(ControlComboBox, AClickOnAnItemOfTheOpenListSelectsAndRunsIt) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetFocused(TRUE);
    ASSERT_TRUE(frame.combo->OnSetPopup(TRUE));
    CSTKControlComboBoxList* list = frame.combo->GetList();
    RECT item{};
    // The rectangle is relative to the list window, the same window the scripted click is aimed
    // at, so it needs no conversion.
    SendMessage(list->GetSafeHwnd(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    screen.script().click(list->GetSafeHwnd(), POINT{item.left + 5, (item.top + item.bottom) / 2});
    screen.run();
    EXPECT_EQ(frame.combo->GetCurSel(), 1);
    EXPECT_STREQ(frame.combo->GetEditText(), "Apricot");
    EXPECT_TRUE(frame.site.heard(STK_CBN_SELENDOK));
    // Exactly one command: selecting the item and closing the list must not each run it.
    EXPECT_EQ(std::count(frame.site.commands.begin(), frame.site.commands.end(), 700), 1);
}

TEST(ControlComboBox, KeysOpenTheListMoveThroughItAndEnterRunsTheItem) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetFocused(TRUE);
    screen.run();
    EXPECT_EQ(frame.combo->OnHookKeyDown(VK_F4, 0), 1);
    ASSERT_TRUE(frame.combo->GetDroppedState());
    EXPECT_TRUE(frame.combo->GetList()->IsVisible());
    // Down goes to the list: the first item, shown in the edit.
    EXPECT_EQ(frame.combo->OnHookKeyDown(VK_DOWN, 0), 1);
    EXPECT_EQ(frame.combo->GetCurSel(), 0);
    EXPECT_EQ(frame.shown(), "Apple");
    EXPECT_EQ(frame.combo->OnHookKeyDown(VK_DOWN, 0), 1);
    EXPECT_EQ(frame.shown(), "Apricot");
    // Enter reaches the open list first.
    EXPECT_EQ(frame.combo->GetList()->OnHookKeyDown(VK_RETURN, 0), 1);
    EXPECT_TRUE(frame.site.heard(STK_CBN_SELENDOK));
    // The two Down keys changed index and text without running anything; the single command comes
    // from Enter.
    EXPECT_EQ(std::count(frame.site.commands.begin(), frame.site.commands.end(), 700), 1);
    EXPECT_STREQ(frame.combo->GetEditText(), "Apricot");
    EXPECT_FALSE(frame.combo->GetDroppedState());
    EXPECT_FALSE(frame.combo->GetList()->IsVisible());
    // F4 on an open list of a focused box closes it.
    frame.combo->SetFocused(TRUE);
    ASSERT_EQ(frame.combo->OnHookKeyDown(VK_F4, 0), 1);
    ASSERT_TRUE(frame.combo->GetDroppedState());
    frame.combo->OnHookKeyDown(VK_F4, 0);
    EXPECT_FALSE(frame.combo->GetDroppedState());
    EXPECT_FALSE(frame.combo->GetList()->IsVisible());
}

TEST(ControlComboBox, ItemsAndTextsLongerThanTheLimitAreCut) {
    uitest::Screen screen;
    ComboOnBar frame(0);
    const std::string longText(kComboMaxTextLength + 10, 'x');
    // Ten characters over the limit are not an error: the item is still added, at index 0, in its
    // shortened form.
    ASSERT_EQ(frame.combo->AddString(longText.c_str()), 0);
    EXPECT_EQ(frame.combo->GetItemText(0).GetLength(), kComboMaxTextLength);
    frame.combo->SetEditText(longText.c_str());
    EXPECT_EQ(frame.combo->GetEditText().GetLength(), kComboMaxTextLength);
}

TEST(ControlComboBox, DeleteItemIgnoresIndexesOutsideTheList) {
    uitest::Screen screen;
    ComboOnBar frame;
    // With three items the valid indexes are 0 to 2, so 3 is the first one past the end.
    for (const int index : {-1, 3, 100})
        frame.combo->DeleteItem(index);
    EXPECT_EQ(frame.combo->GetCount(), 3);
    frame.combo->DeleteItem(0);
    EXPECT_EQ(frame.combo->GetCount(), 2);
    // The later items move up by one, so "Apricot" goes from index 1 to 0.
    EXPECT_STREQ(frame.combo->GetItemText(0), "Apricot");
}

TEST(ControlComboBox, ADropDownListHasNoEditAndShowsTheSelectedItem) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetDropDown(FALSE);
    frame.bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    EXPECT_EQ(frame.combo->GetEditCtrl(), nullptr);
    frame.combo->SetCurSel(1);
    // Without an edit field the text comes from the selected item, so callers can use
    // GetEditText() for both styles.
    EXPECT_STREQ(frame.combo->GetEditText(), "Apricot");
    frame.combo->SetFocused(TRUE);
    // Keys go to the list: Down moves to the next item.
    EXPECT_EQ(frame.combo->OnHookKeyDown(VK_DOWN, 0), 1);
    EXPECT_EQ(frame.combo->GetCurSel(), 2);
}

}  // namespace

// Without an edit field a letter jumps to the next item starting with it,
// and again to the one after.
TEST(ControlComboBox, ALetterJumpsThroughADropDownList) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetDropDown(FALSE);
    frame.bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    // Starting on the last item makes 'A' wrap round to 0. The search begins after the current
    // item, which is why a second 'A' reaches 1 and does not stay on 0.
    frame.combo->SetCurSel(2);
    frame.combo->SetFocused(TRUE);
    EXPECT_EQ(frame.combo->OnHookKeyDown('A', 0), 1);
    EXPECT_EQ(frame.combo->GetCurSel(), 0);
    EXPECT_STREQ(frame.combo->GetEditText(), "Apple");
    frame.combo->OnHookKeyDown('A', 0);
    EXPECT_EQ(frame.combo->GetCurSel(), 1);
    frame.combo->OnHookKeyDown('B', 0);
    EXPECT_STREQ(frame.combo->GetEditText(), "Banana");
    frame.combo->OnHookKeyDown('Z', 0);
    EXPECT_EQ(frame.combo->GetCurSel(), 2) << "no item starts with Z";
}

// The focused box and its open list each hold one count of the mouse
// manager's lock, given back when they close, lose the focus or go away;
// while the list is open a release outside it (the end of the press that
// opened it) leaves it open.
TEST(ControlComboBox, TheFocusAndTheOpenListHoldTheMouseLockOnce) {
    uitest::Screen screen;
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    // The manager is one shared instance, so the counts are compared with the value found at the
    // start and not with zero.
    const int base = mouse.m_nLock;
    {
        ComboOnBar frame;
        frame.combo->SetFocused(TRUE);
        frame.combo->SetFocused(TRUE);
        EXPECT_EQ(mouse.m_nLock, base + 1) << "focused twice";
        ASSERT_TRUE(frame.combo->OnSetPopup(TRUE));
        EXPECT_EQ(mouse.m_nLock, base + 2) << "focused with the list open";
        // Inside the site's window, but below the 30-pixel bar and to the right of the 160-pixel
        // list.
        POINT outside{300, 200};
        ClientToScreen(frame.site.GetSafeHwnd(), &outside);
        screen.script().moveTo(outside).up();
        screen.run();
        EXPECT_TRUE(frame.combo->GetList()->IsVisible()) << "a release outside closed the list";
        frame.combo->OnSetPopup(FALSE);
        EXPECT_EQ(mouse.m_nLock, base + 1) << "list closed";
        frame.combo->SetFocused(FALSE);
        EXPECT_EQ(mouse.m_nLock, base) << "focus lost";
    }
    {
        ComboOnBar frame;
        frame.combo->SetFocused(TRUE);
        ASSERT_TRUE(frame.combo->OnSetPopup(TRUE));
        // The box is neither closed nor unfocused first, so both of its counts are still held when
        // it is removed. The lock is read after the frame has gone too.
        frame.bar->GetControls()->Remove(frame.combo);
    }
    EXPECT_EQ(mouse.m_nLock, base) << "a box removed while focused with its list open";
}

// The open list's border: the theme's list colour outside, the window
// colour inside.
TEST(ControlComboBox, TheOpenListIsFramedInTheThemesColourAndTheWindowColour) {
    uitest::Screen screen;
    ComboOnBar frame;
    ASSERT_TRUE(frame.combo->OnSetPopup(TRUE));
    CSTKControlComboBoxList* list = frame.combo->GetList();
    // RDW_FRAME is needed because the border lies outside the client area; invalidating alone
    // would repaint just the items.
    RedrawWindow(list->GetSafeHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The surface covers the whole window with its frame, so (0, 0) is the outer corner and not
    // the first client pixel.
    const PixelBuffer* surface = topLevelSurface(list->GetSafeHwnd());
    ASSERT_NE(surface, nullptr);
    const PixelBuffer& pixels = *surface;
    RECT r{};
    GetWindowRect(list->GetSafeHwnd(), &r);
    const std::uint32_t border = pixelFromColor(list->GetPaintManager()->GetColor(43));
    const std::uint32_t window = pixelFromColor(GetSysColor(COLOR_WINDOW));
    // If the theme made both colours equal, the checks below could not tell the outer ring from
    // the inner one.
    ASSERT_NE(border, window);
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(pixels.pixel(0, 0), border);
    EXPECT_EQ(pixels.pixel(w - 1, h / 2), border);
    EXPECT_EQ(pixels.pixel(1, 1), window);
    EXPECT_EQ(pixels.pixel(w / 2, h - 2), window);
}

namespace {

// A solid opaque 16 x 18 picture registered under the id.
void comboListIcon(UINT id, DWORD argb) {
    BYTE* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = STKCreateDIBSection32(screen, 16, 18, &bits);
    ReleaseDC(nullptr, screen);
    // One DWORD per pixel of the 32-bit bitmap; the callers set the top byte to 0xFF to make it
    // opaque.
    std::fill_n(reinterpret_cast<DWORD*>(bits), 16 * 18, argb);
    CSTKImageManagerIconImage image;
    image.SetBitmap(bitmap);
    CSTKImageManager::Instance().SetIcon(image, id, SIZE{16, 18});
}

}  // namespace

// An owner-drawn list with a list icon id: rows as high as the icon + 4,
// each item's icon (the id + its index) 2 pixels in, the selected row in
// the theme's selection and the others on the window colour.
TEST(ControlComboBox, AnOwnerDrawnListDrawsEachItemsIconAndTheSelection) {
    constexpr UINT kFirstIcon = 61700;
    comboListIcon(kFirstIcon, 0xFFFF0000u);
    comboListIcon(kFirstIcon + 1, 0xFF0000FFu);
    uitest::Screen screen;
    {
        ComboOnBar frame(0);
        CSTKControlComboBoxList* list = frame.combo->GetList();
        // Style and icon id are set before the list opens, since a list box takes its owner-draw
        // style when its window is created.
        list->SetListStyle(LBS_OWNERDRAWFIXED);
        list->SetListIconId(static_cast<int>(kFirstIcon));
        for (const char* name : {"Red", "Blue", "None"})
            frame.combo->AddString(name);
        frame.combo->SetCurSel(2);
        ASSERT_TRUE(frame.combo->OnSetPopup(TRUE));
        ASSERT_TRUE(list->IsOwnerDrawn());
        // The icon height of 18 plus 4.
        EXPECT_EQ(list->GetItemHeight(), 22);
        RedrawWindow(list->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const PixelBuffer pixels = uitest::Screen::snapshot(list->GetSafeHwnd());
        const std::uint32_t window = pixelFromColor(GetSysColor(COLOR_WINDOW));
        // Row 0 red icon, row 1 blue icon, row 2 (no icon 61702) selected.
        const auto rgb = [&](int x, int y) { return pixels.pixel(x, y) & 0xFFFFFFu; };
        // The sample points are icon centres: x = 2 + 16 / 2 = 10, and y = 11 within a row of 22,
        // so rows 1 and 2 are read at 33 and 55.
        EXPECT_EQ(rgb(2 + 8, 11), pixelFromColor(RGB(255, 0, 0)));
        EXPECT_EQ(rgb(2 + 8, 22 + 11), pixelFromColor(RGB(0, 0, 255)));
        // Both points lie in the unselected row 1, one left of the icon and one well to its right,
        // and must show plain background.
        EXPECT_EQ(pixels.pixel(1, 22 + 11), window);
        EXPECT_EQ(pixels.pixel(2 + 16 + 2 + 3 + 30, 22 + 1), window);
        EXPECT_NE(pixels.pixel(2 + 8, 44 + 11), window) << "the selected row is drawn as a selection";
    }
    // The icons live in the shared image manager and would otherwise stay registered for later
    // tests. The frame that draws them has already gone with the inner block.
    CSTKImageManager::Instance().RemoveIcon(kFirstIcon);
    CSTKImageManager::Instance().RemoveIcon(kFirstIcon + 1);
}

// Shell completion on an editable box: typing a path shows the shell's
// drop-down, which closes the box's own list; Down goes to the drop-down
// and puts its first path in the edit; losing the keyboard closes it.
TEST(ControlComboBox, ShellCompletionShowsItsDropdownInsteadOfTheList) {
    uitest::Screen screen;
    testing_support::TempFolder folder;
    // The temporary stream closes at the end of the statement, so the file exists before
    // completion looks for it. Both names begin with "no", so both match what is typed below.
    std::ofstream(folder.path + "/notes.txt") << "n";
    std::ofstream(folder.path + "/novel.md") << "n";
    ComboOnBar frame;
    frame.combo->SetAutoComplete(SHACF_FILESYSTEM);
    ASSERT_NE(frame.combo->GetShellAutoComplete(), nullptr);
    frame.combo->SetFocused(TRUE);
    screen.run();
    // The box's own list is opened first so that there is something for the shell's drop-down to
    // close.
    ASSERT_EQ(frame.combo->OnHookKeyDown(VK_F4, 0), 1);
    ASSERT_TRUE(frame.combo->GetDroppedState());

    screen.script().chars(folder.path + "/no");
    screen.run();
    // The handle is kept because GetDropdown() returns null once the drop-down has closed, and the
    // visibility checks further down still need it.
    const HWND dropdown = frame.combo->GetShellAutoComplete()->GetDropdown();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_TRUE(IsWindowVisible(dropdown));
    EXPECT_FALSE(frame.combo->GetDroppedState()) << "the box's own list closed";

    screen.script().key(VK_DOWN);
    screen.run();
    // "notes.txt" comes before "novel.md", so one Down puts it in the edit, replacing the typed
    // prefix.
    EXPECT_EQ(frame.shown(), folder.path + "/notes.txt");
    EXPECT_FALSE(frame.combo->GetDroppedState()) << "Down went to the shell's drop-down";

    frame.combo->SetFocused(FALSE);
    screen.run();
    EXPECT_FALSE(IsWindowVisible(dropdown));
    EXPECT_EQ(frame.combo->GetShellAutoComplete()->GetDropdown(), nullptr);

    // Passing 0 switches shell completion off and drops the helper object, so a pointer to it must
    // not be kept across this call.
    frame.combo->SetAutoComplete(0);
    EXPECT_EQ(frame.combo->GetShellAutoComplete(), nullptr);
    frame.combo->SetFocused(TRUE);
    screen.script().chars(folder.path + "/no");
    screen.run();
    EXPECT_FALSE(IsWindowVisible(dropdown)) << "switched off, the shell shows nothing";
}

// In a right-to-left frame the open list reads from the right with its
// scroll bar at the left, and is not mirrored itself; back in a
// left-to-right frame it loses those styles.
TEST(ControlComboBox, ARightToLeftFramesListReadsFromTheRight) {
    uitest::Screen screen;
    // Thirty items exceed the 12 visible rows, so the list has a scroll bar whose side can be
    // measured.
    ComboOnBar frame(30);
    const DWORD reading = WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        // Changed while the list is closed: the list takes its direction from the frame when it
        // opens, so each pass opens it afresh.
        SetWindowLongPtr(frame.site.GetSafeHwnd(), GWL_EXSTYLE, rtl ? LONG_PTR(WS_EX_LAYOUTRTL) : 0);
        frame.combo->SetFocused(TRUE);
        ASSERT_EQ(frame.combo->OnHookKeyDown(VK_F4, 0), 1);
        const HWND list = frame.combo->GetList()->GetSafeHwnd();
        const auto ex = static_cast<DWORD>(GetWindowLongPtr(list, GWL_EXSTYLE));
        EXPECT_EQ(ex & reading, rtl ? reading : 0u);
        // Mirroring the list as well would flip its coordinates on top of the reading styles.
        EXPECT_EQ(ex & WS_EX_LAYOUTRTL, 0u);
        RECT window{};
        GetWindowRect(list, &window);
        POINT origin{0, 0};
        ClientToScreen(list, &origin);
        const int edge = GetSystemMetrics(SM_CXEDGE);
        // The client area starts one edge width in from the window's left side, and a scroll bar
        // on the left pushes it further by the bar's own width.
        EXPECT_EQ(origin.x - window.left, edge + (rtl ? GetSystemMetrics(SM_CXVSCROLL) : 0));
        // The second F4 closes the list, so the next pass does not find it open with the old
        // direction.
        frame.combo->OnHookKeyDown(VK_F4, 0);
        frame.combo->SetFocused(FALSE);
    }
}

// An input-method composition: the edit knows it runs from its start to
// its end or the loss of the focus, the composition window follows the
// caret, and meanwhile the box passes keys on and ignores clicks.
TEST(ControlComboBox, AnInputMethodCompositionIsTrackedAndFollowsTheCaret) {
    uitest::Screen screen;
    ComboOnBar frame;
    frame.combo->SetFocused(TRUE);
    // Typed first so that the caret has moved away from the left edge; otherwise the position
    // checks could pass with a window left at 0.
    screen.script().chars("Banan");
    screen.run();
    const HWND edit = frame.edit();
    // Reads the position afresh on each call, and gives the input context back, as each
    // ImmGetContext needs its release.
    auto spot = [&] {
        COMPOSITIONFORM form;
        HIMC context = ImmGetContext(edit);
        ImmGetCompositionWindow(context, &form);
        ImmReleaseContext(edit, context);
        return form;
    };
    SendMessage(edit, WM_IME_STARTCOMPOSITION, 0, 0);
    ASSERT_TRUE(frame.combo->GetEditCtrl()->IsComposing());
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_GT(caret.x, 0);
    EXPECT_EQ(spot().dwStyle, CFS_POINT);
    EXPECT_EQ(spot().ptCurrentPos.x, caret.x);
    EXPECT_EQ(spot().ptCurrentPos.y, caret.y);

    SendMessage(edit, EM_SETSEL, 0, 0);
    // Moving the caret to the start is followed by a composition message, which is when the
    // window's position is checked again.
    SendMessage(edit, WM_IME_COMPOSITION, 0, 0);
    GetCaretPos(&caret);
    EXPECT_EQ(spot().ptCurrentPos.x, caret.x) << "the window follows the caret";
    // Guards the comparison above: the caret really went back to the left edge, so the window
    // cannot have matched by staying put.
    EXPECT_LT(caret.x, 5);

    // 2 differs from the 1 for a key the box has used: Down must neither move the selection nor be
    // swallowed during a composition.
    EXPECT_EQ(frame.combo->OnHookKeyDown(VK_DOWN, 0), 2) << "keys go on to the input method";
    frame.combo->OnClick(FALSE, POINT{0, 0});
    EXPECT_FALSE(frame.combo->GetDroppedState()) << "a click does nothing meanwhile";

    SendMessage(edit, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_FALSE(frame.combo->GetEditCtrl()->IsComposing());
    // A second composition is begun and gets no end message from the test, so that the loss of
    // focus alone has to finish it.
    SendMessage(edit, WM_IME_STARTCOMPOSITION, 0, 0);
    frame.combo->SetFocused(FALSE);
    screen.run();
    EXPECT_FALSE(frame.combo->GetEditCtrl()->IsComposing()) << "losing the focus ends it";
}
