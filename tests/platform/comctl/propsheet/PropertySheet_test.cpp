// Property sheets: the notification orders for switching pages, OK, Apply
// and Cancel (with pages refusing), pages made only when first shown, the
// buttons PSH_NOAPPLYNOW and PSH_HASHELP choose, PSM_GETTABCONTROL with
// TCM_GETITEMRECT, a page whose template is unreadable left out, removing
// the shown page, and a modeless sheet destroyed by its page.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/comctl/tab/TabMessages.h"

#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// One notification as a page received it. The page number is the one given in the descriptor's
// lParam, which counts from 1 in these tests, while tab positions count from 0.
struct PageHeard {
    int page;
    UINT code;
    LPARAM param;
    bool operator==(const PageHeard& o) const { return page == o.page && code == o.code && param == o.param; }
};

// What every page heard, and how pages answer.
struct SheetPages {
    std::vector<PageHeard> heard;
    // Page numbers in the order their WM_INITDIALOG arrived, which shows when each page window was
    // really created.
    std::vector<int> made;
    // Left empty, every notification is answered with 0, which lets the action go on.
    std::function<LRESULT(int page, UINT code)> answer;
};
// Dialog procedures carry no pointer to the fixture, so they reach its record through this. It
// must be set whenever a page can receive WM_INITDIALOG or WM_NOTIFY.
SheetPages* g_sheetPages = nullptr;

// Keeps the page number in DWLP_USER at initialisation and reads it back for each notification. As
// in dialog procedures generally, returning TRUE only says the message was handled; the actual
// answer to the sheet travels in DWLP_MSGRESULT.
INT_PTR sheetPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* desc = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
        SetWindowLongPtr(page, DWLP_USER, desc->lParam);
        g_sheetPages->made.push_back(static_cast<int>(desc->lParam));
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
        const int index = static_cast<int>(GetWindowLongPtr(page, DWLP_USER));
        // Recorded before the answer is computed, so a notification whose answer destroys the
        // sheet still shows up.
        g_sheetPages->heard.push_back(PageHeard{index, n->hdr.code, n->lParam});
        const LRESULT a = g_sheetPages->answer ? g_sheetPages->answer(index, n->hdr.code) : 0;
        // The answer callback may have destroyed the sheet and this page with it.
        if (IsWindow(page))
            SetWindowLongPtr(page, DWLP_MSGRESULT, a);
        return TRUE;
    }
    return FALSE;
}

class Sheets : public ctltest::ControlTest {
public:
    using ctltest::ControlTest::scr;  // the cases' actions script the screen

protected:
    Sheets() {
        // The body runs after the members are constructed, so the record and both template writers
        // are ready here.
        g_sheetPages = &pages;
        page1.control("EDIT", "", 100, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 7, 7, 60, 12);
        page2.control("BUTTON", "&Check", 200, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 7, 60, 10);
    }
    ~Sheets() override { g_sheetPages = nullptr; }

    // The descriptor points into the writer's bytes and at the title without owning either. The
    // writer must stay alive and unchanged for as long as a page can still be made from it.
    PROPSHEETPAGE page(const DialogTemplateWriter& t, int index, const char* title) {
        PROPSHEETPAGE p;
        p.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        p.pResource = t.bytes().data();
        p.dwTemplateSize = t.size();
        p.pszTitle = title;
        p.pfnDlgProc = &sheetPageProc;
        p.lParam = index;
        return p;
    }

    // A sheet "Demo" over `descs`; modeless unless `modal`.
    INT_PTR sheet(std::vector<PROPSHEETPAGE> descs, DWORD flags) {
        PROPSHEETHEADER h;
        h.dwFlags = PSH_PROPSHEETPAGE | flags;
        h.hwndParent = frame;
        h.pszCaption = "Demo";
        h.nPages = static_cast<UINT>(descs.size());
        // The vector is this function's own copy and ends with the call, while a modeless sheet
        // lives on after it.
        h.ppsp = descs.data();
        return PropertySheet(&h);
    }
    HWND modeless(DWORD flags = 0) {
        HWND s =
            reinterpret_cast<HWND>(sheet({page(page1, 1, "Page1"), page(page2, 2, "Page2")}, flags | PSH_MODELESS));
        scr.run();
        return s;
    }
    static HWND tabOf(HWND s) { return reinterpret_cast<HWND>(SendMessage(s, PSM_GETTABCONTROL, 0, 0)); }
    // The point is in the tab control's own coordinates, so it has to be used together with
    // tabOf(). An item from 0 to 60 across and 0 to 20 down gives (30, 10).
    static POINT tabCentre(HWND s, int index) {
        RECT r{};
        SendMessage(tabOf(s), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // The writers are members so that their bytes outlast the sheets a test opens; page 2 may be
    // created long after the sheet itself.
    DialogTemplateWriter page1{WS_CHILD | DS_CONTROL, 0, 0, 120, 60, "One"};
    DialogTemplateWriter page2{WS_CHILD | DS_CONTROL, 0, 0, 120, 60, "Two"};
    SheetPages pages;
};

TEST_F(Sheets, ButtonsTabsAndPagesMadeOnFirstShow) {
    struct Case {
        DWORD flags;
        bool apply, help;
    };
    for (const Case& c : {Case{PSH_NOAPPLYNOW, false, false}, Case{0, true, false}, Case{PSH_HASHELP, true, true}}) {
        SCOPED_TRACE(c.flags);
        HWND s = modeless(c.flags);
        ASSERT_TRUE(IsWindow(s));
        EXPECT_EQ(text(s), "Demo");
        EXPECT_NE(GetDlgItem(s, IDOK), nullptr);
        EXPECT_NE(GetDlgItem(s, IDCANCEL), nullptr);
        EXPECT_EQ(GetDlgItem(s, ID_APPLY_NOW) != nullptr, c.apply);
        EXPECT_EQ(GetDlgItem(s, IDHELP) != nullptr, c.help);
        if (HWND apply = GetDlgItem(s, ID_APPLY_NOW))
            EXPECT_FALSE(IsWindowEnabled(apply)) << "nothing changed yet";
        DestroyWindow(s);
    }
    // The sheets in the loop above each made their first page, so the record is emptied before
    // counting.
    pages.made.clear();
    HWND s = modeless();
    EXPECT_EQ(pages.made, (std::vector<int>{1}));
    HWND tab = tabOf(s);
    ASSERT_TRUE(tab);
    EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    char label[16] = {};
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = label;
    item.cchTextMax = sizeof label;
    SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(label, "Page2");
    RECT first{};
    ASSERT_TRUE(SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_GT(first.bottom - first.top, 0);
    EXPECT_GT(first.right - first.left, 0);
    // The page sits in the tab's display area, above the buttons.
    HWND shown = reinterpret_cast<HWND>(SendMessage(s, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_TRUE(shown);
    RECT p, t, ok;
    GetWindowRect(shown, &p);
    GetWindowRect(tab, &t);
    GetWindowRect(GetDlgItem(s, IDOK), &ok);
    // Both tops are screen coordinates, while first.bottom counts from the tab control's top. With
    // the control at 50 and the item ending at 20, the last row of the tabs is 69 and the page has
    // to start below it.
    EXPECT_GT(p.top, t.top + first.bottom - 1);
    EXPECT_LE(p.bottom, t.bottom);
    EXPECT_GE(ok.top, t.bottom);
    DestroyWindow(s);
}

TEST_F(Sheets, NotificationOrdersPerUserAction) {
    struct Case {
        const char* name;
        std::function<LRESULT(int, UINT)> answer;
        std::function<void(Sheets&, HWND)> act;
        std::vector<PageHeard> heard;
        int shown;  // the shown page's index afterwards, -1 for a closed sheet
    };
    // Only queues the click, which happens when the case loop runs the screen. The other actions
    // send their message directly and are finished when they return.
    auto clickTab = [](int index) {
        return [index](Sheets& t, HWND s) { t.scr.script().click(tabOf(s), tabCentre(s, index)); };
    };
    auto press = [](WPARAM button) {
        return [button](Sheets&, HWND s) { SendMessage(s, PSM_PRESSBUTTON, button, 0); };
    };
    // Page 1 gives the chosen answer to one code and 0 to the rest, so exactly one step of an
    // action is refused.
    auto keepOn = [](UINT code, LRESULT value) {
        return [code, value](int page, UINT c) -> LRESULT { return page == 1 && c == code ? value : 0; };
    };
    // Page 2 is missing from the OK, Apply and Cancel lists because it was never shown and so has
    // no window to notify. PSN_APPLY carries TRUE for OK and FALSE for Apply, and a refusal ends
    // the list at the refusing notification.
    const std::vector<Case> cases = {
        {"click page 2", nullptr, clickTab(1), {{1, PSN_KILLACTIVE, 0}, {2, PSN_SETACTIVE, 0}}, 1},
        {"page 1 refuses to go", keepOn(PSN_KILLACTIVE, TRUE), clickTab(1), {{1, PSN_KILLACTIVE, 0}}, 0},
        {"OK with only page 1 made", nullptr, press(PSBTN_OK), {{1, PSN_KILLACTIVE, 0}, {1, PSN_APPLY, TRUE}}, -1},
        {"OK refused by an invalid page",
         keepOn(PSN_APPLY, PSNRET_INVALID),
         press(PSBTN_OK),
         {{1, PSN_KILLACTIVE, 0}, {1, PSN_APPLY, TRUE}},
         0},
        {"Cancel", nullptr, press(PSBTN_CANCEL), {{1, PSN_QUERYCANCEL, 0}, {1, PSN_RESET, 0}}, -1},
        {"Cancel refused", keepOn(PSN_QUERYCANCEL, TRUE), press(PSBTN_CANCEL), {{1, PSN_QUERYCANCEL, 0}}, 0},
        {"PSM_SETCURSEL",
         nullptr,
         [](Sheets&, HWND s) { SendMessage(s, PSM_SETCURSEL, 1, 0); },
         {{1, PSN_KILLACTIVE, 0}, {2, PSN_SETACTIVE, 0}},
         1},
        {"Apply through PSM_APPLY",
         nullptr,
         [](Sheets&, HWND s) { SendMessage(s, PSM_APPLY, 0, 0); },
         {{1, PSN_KILLACTIVE, 0}, {1, PSN_APPLY, FALSE}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND s = modeless();
        // Drops what page 1 heard while the sheet opened; the refusing answer is also set only
        // now, so it cannot affect the opening.
        pages.heard.clear();
        pages.answer = c.answer;
        c.act(*this, s);
        scr.run();
        EXPECT_EQ(pages.heard, c.heard);
        if (c.shown < 0) {
            EXPECT_FALSE(IsWindow(s));
        } else {
            ASSERT_TRUE(IsWindow(s));
            EXPECT_EQ(SendMessage(tabOf(s), TCM_GETCURSEL, 0, 0), c.shown);
            HWND shown = reinterpret_cast<HWND>(SendMessage(s, PSM_GETCURRENTPAGEHWND, 0, 0));
            // Converts the tab position to the page number: tab 1 shows page 2.
            EXPECT_EQ(GetWindowLongPtr(shown, DWLP_USER), c.shown + 1);
            EXPECT_TRUE(IsWindowVisible(shown));
            DestroyWindow(s);
        }
        pages.answer = nullptr;
    }
}

TEST_F(Sheets, AModalSheetAppliesEveryMadePageOnOkAndTheApplyButtonFollowsChanges) {
    // Show page 2, mark it changed, Apply, then OK.
    HWND seen = nullptr;
    // A modal sheet blocks its caller, so the whole script is queued first and runs inside the
    // sheet() call below. The steps share the handle by reference, and the first one fills it in.
    scr.script()
        .call([&] { seen = GetActiveWindow(); }, "find the sheet")
        .call([&] { SendMessage(seen, PSM_SETCURSEL, 1, 0); })
        .call([&] {
            HWND p2 = reinterpret_cast<HWND>(SendMessage(seen, PSM_GETCURRENTPAGEHWND, 0, 0));
            SendMessage(seen, PSM_CHANGED, reinterpret_cast<WPARAM>(p2), 0);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(seen, ID_APPLY_NOW)));
            pages.heard.clear();
        })
        .call([&] { SendMessage(GetDlgItem(seen, ID_APPLY_NOW), BM_CLICK, 0, 0); })
        .call([&] {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(seen, ID_APPLY_NOW)));
            // Only the shown page is asked to give up activation, but both made pages are told to
            // apply, in page order and not starting from the shown one.
            EXPECT_EQ(pages.heard,
                      (std::vector<PageHeard>{{2, PSN_KILLACTIVE, 0}, {1, PSN_APPLY, FALSE}, {2, PSN_APPLY, FALSE}}));
            pages.heard.clear();
        })
        .key(VK_RETURN);
    // A modal sheet closed with OK returns a positive value.
    EXPECT_EQ(sheet({page(page1, 1, "Page1"), page(page2, 2, "Page2")}, 0), 1);
    EXPECT_EQ(pages.heard,
              (std::vector<PageHeard>{{2, PSN_KILLACTIVE, 0}, {1, PSN_APPLY, TRUE}, {2, PSN_APPLY, TRUE}}));
}

TEST_F(Sheets, AnUnreadablePageIsLeftOutAndRemovingTheShownPageShowsANeighbour) {
    const BYTE junk[6] = {1, 2, 3, 4, 5, 6};
    // The number 9 is used by no other page, so it would stand out in the record if this page were
    // ever created.
    PROPSHEETPAGE bad = page(page1, 9, "Bad");
    bad.pResource = junk;
    bad.dwTemplateSize = sizeof junk;
    HWND s = reinterpret_cast<HWND>(sheet({bad, page(page1, 1, "Page1"), page(page2, 2, "Page2")}, PSH_MODELESS));
    ASSERT_TRUE(IsWindow(s));
    EXPECT_EQ(SendMessage(tabOf(s), TCM_GETITEMCOUNT, 0, 0), 2);
    pages.heard.clear();
    // Position 0 is Page1, since the unreadable page took no tab.
    SendMessage(s, PSM_REMOVEPAGE, 0, 0);
    EXPECT_EQ(SendMessage(tabOf(s), TCM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(tabOf(s), TCM_GETCURSEL, 0, 0), 0);
    HWND shown = reinterpret_cast<HWND>(SendMessage(s, PSM_GETCURRENTPAGEHWND, 0, 0));
    EXPECT_EQ(GetWindowLongPtr(shown, DWLP_USER), 2);
    // The removed page is not asked whether it may go; the neighbour is simply told that it is now
    // active.
    EXPECT_EQ(pages.heard, (std::vector<PageHeard>{{2, PSN_SETACTIVE, 0}}));
    DestroyWindow(s);

    EXPECT_EQ(sheet({bad}, PSH_MODELESS), -1) << "no page can be shown";
}

TEST_F(Sheets, CtrlTabAndCtrlPageKeysMoveBetweenPagesFromInsideAPage) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // pressed with Ctrl held
        bool shift;
        int shown;
    };
    // With two pages, one step in either direction from the first lands on the second, and two
    // steps forward return to the start: 0, 1, 0.
    const std::vector<Case> cases = {
        {"ctrl+tab", {VK_TAB}, false, 1},
        {"ctrl+tab twice wraps", {VK_TAB, VK_TAB}, false, 0},
        {"ctrl+shift+tab wraps back", {VK_TAB}, true, 1},
        {"ctrl+page down", {VK_NEXT}, false, 1},
        {"ctrl+page up", {VK_PRIOR}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND s = modeless();
        HWND edit = GetDlgItem(reinterpret_cast<HWND>(SendMessage(s, PSM_GETCURRENTPAGEHWND, 0, 0)), 100);
        // Setting the focus is a script step too, so it is done before the first key and the keys
        // start from a control inside the page.
        scr.script().call([edit] { SetFocus(edit); }).keyDown(VK_CONTROL);
        if (c.shift)
            scr.script().keyDown(VK_SHIFT);
        for (int vk : c.keys)
            scr.script().key(vk);
        if (c.shift)
            scr.script().keyUp(VK_SHIFT);
        scr.script().keyUp(VK_CONTROL);
        scr.run();
        EXPECT_EQ(SendMessage(tabOf(s), TCM_GETCURSEL, 0, 0), c.shown);
        HWND shown = reinterpret_cast<HWND>(SendMessage(s, PSM_GETCURRENTPAGEHWND, 0, 0));
        EXPECT_EQ(GetWindowLongPtr(shown, DWLP_USER), c.shown + 1);
        EXPECT_TRUE(IsChild(shown, GetFocus())) << "the focus follows into the shown page";
        DestroyWindow(s);
    }
}

// OK sends PSN_KILLACTIVE first, and the page destroys the sheet there. The answer is still 0,
// meaning go on, so the sheet has to notice by itself that its window is gone before it sends
// PSN_APPLY.
TEST_F(Sheets, AModelessSheetDestroyedByItsPageIsNotTouchedAfterwards) {
    HWND s = modeless();
    pages.answer = [&](int, UINT code) -> LRESULT {
        if (code == PSN_KILLACTIVE)
            DestroyWindow(s);
        return 0;
    };
    SendMessage(s, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_FALSE(IsWindow(s));
    // The callback refers to the local handle above, so it is removed before that handle goes out
    // of scope.
    pages.answer = nullptr;
}

}  // namespace
