/*
 * Drives command bars as a user and a program would and checks tips, hook keys, idle updates, menu
 * loading, customising, selection, tracking and context help. Many cases build a ToolFrame, a site
 * window with a laid-out bar of three buttons, and then call the bar or send it messages; the
 * drags play a script of mouse and key steps. The mouse manager is shared by the whole process, so
 * tracking must end before a bar and its site go, or one case would leak into the next.
 */
#include "toolkit/commandbars/bars/CommandBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Menus.h"
#include "platform/window/Painting.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/tips/ToolInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace win;
using namespace VNT;

TEST(CommandBarTips, AControlIsAToolWhoseTipOpensBelowItsRectangle) {
    uitest::Screen screen;
    CSTKCommandBar bar;
    ASSERT_TRUE(bar.CreateBar(nullptr, RECT{0, 0, 200, 30}));
    CSTKControl* save = bar.GetControls()->Add(stkControlButton, 100);
    save->SetCaption("&Save");
    save->SetDescription("Saves the document");
    CSTKControl* open = bar.GetControls()->Add(stkControlButton, 101);
    open->SetCaption("Open");
    open->SetTooltip("Open a file");
    save->SetRect(RECT{2, 2, 40, 24});
    open->SetRect(RECT{40, 2, 80, 24});

    struct Case {
        POINT at;
        INT_PTR id;
        const char* text;
        RECT control;
    };
    // Save has no tooltip, so its caption without the ampersand is the tip, and its description is
    // not used. Open has both, and the tooltip wins over the caption.
    const Case cases[] = {
        {{10, 10}, 100, "Save", {2, 2, 40, 24}},
        {{50, 10}, 101, "Open a file", {40, 2, 80, 24}},
    };
    for (const Case& c : cases) {
        STKToolInfoExtra extra;
        STKToolInfo info;
        // The larger size goes with the extra block, through which the bar returns the control's
        // rectangle; the last probe below passes the plain size and no block.
        info.cbSize = STK_TOOLINFO_EX_SIZE;
        info.extra = &extra;
        EXPECT_EQ(bar.OnToolHitTest(CPoint(c.at.x, c.at.y), &info), c.id);
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_STREQ(info.lpszText, c.text);
        EXPECT_EQ(info.hwnd, bar.GetSafeHwnd());
        EXPECT_EQ(extra.rcControl.top, c.control.top);
        EXPECT_EQ(extra.rcControl.bottom, c.control.bottom);
        EXPECT_EQ(extra.rcControl.left, c.control.left);
        // The text is allocated for the caller, who has to free it.
        std::free(info.lpszText);
    }
    STKToolInfo none;
    none.cbSize = STK_TOOLINFO_SIZE;
    // The controls end at x 80, so 150 is on the bar but over no tool, which is answered with -1.
    EXPECT_EQ(bar.OnToolHitTest(CPoint(150, 10), &none), -1);
    bar.DestroyWindow();
    CSTKPaintManager::Done();
}

namespace {

using namespace bartest;

constexpr LONG_PTR kLayoutRtl = 0x00400000;

// A frame with a horizontal tool bar of three buttons (ids 100 to 102).
struct ToolFrame {
    // With bars given, the site is set and the bar comes from AddToolBar, so the bars own it.
    // Without them the frame makes the bar and has to release it. Bars passed in must outlive the
    // frame, so the cases declare them first.
    explicit ToolFrame(CSTKCommandBars* bars = nullptr, bool rtl = false) {
        site.make(RECT{0, 0, 600, 400});
        if (bars)
            bars->SetSite(&site);
        bar = bars ? static_cast<CSTKToolBar*>(bars->AddToolBar()) : new CSTKToolBar;
        owned = bars == nullptr;
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 30});
        // The style bit goes in before the controls are laid out, so the committed layout already
        // knows the direction.
        if (rtl)
            SetWindowLongPtr(bar->GetSafeHwnd(), GWL_EXSTYLE,
                             GetWindowLongPtr(bar->GetSafeHwnd(), GWL_EXSTYLE) | kLayoutRtl);
        for (int id = 100; id <= 102; ++id)
            bar->GetControls()->Add(stkControlButton, id)->SetCaption(("B" + std::to_string(id)).c_str());
        // The controls get their rectangles here; the cases that aim at a control's centre or edge
        // depend on it.
        bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    }
    // Tracking ends before the bar is released, and the site window, the bar's parent, goes last.
    ~ToolFrame() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        if (owned)
            bar->InternalRelease();
        site.DestroyWindow();
    }
    Site site;
    CSTKToolBar* bar = nullptr;
    // True when the frame holds the bar's only counted reference of its own and not one lent by
    // the bars.
    bool owned = false;
};

TEST(CommandBarKeys, ArrowsFollowTheLayoutDirection) {
    struct Case {
        bool rtl;
        UINT key;
        int from;
        int to;
    };
    // Right to left, the next control lies on the left, so VK_LEFT goes from 0 up to 1. The
    // starting points leave room on the side moved to, so no row depends on wrapping.
    const Case cases[] = {
        {false, VK_LEFT, 1, 0},
        {false, VK_RIGHT, 1, 2},
        {true, VK_LEFT, 0, 1},
        {true, VK_RIGHT, 1, 0},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        ToolFrame frame(nullptr, c.rtl);
        frame.bar->SetTrackingMode(1, FALSE, TRUE);
        frame.bar->SetSelected(c.from, 1);
        // The hook's answer 1 says the bar has dealt with the key.
        EXPECT_EQ(frame.bar->OnHookKeyDown(c.key, 0), 1);
        EXPECT_EQ(frame.bar->GetSelected(), c.to) << c.rtl << " " << c.key;
    }
}

TEST(CommandBarKeys, UpOnAMenuBarItemWithAMenuOpensIt) {
    uitest::Screen screen;
    Site site;
    site.make(RECT{0, 0, 600, 400});
    auto* bar = new CSTKMenuBar;
    bar->SetPosition(stkBarTop);
    bar->CreateBar(&site, RECT{0, 0, 600, 24});
    CSTKControlPopup* file = addPopup(bar, "&File", makeMenu(nullptr, 3));
    bar->GetControls()->Add(stkControlButton, 150)->SetCaption("&Plain");
    bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    bar->SetTrackingMode(1, FALSE, TRUE);
    // Index 1 is the plain button: Up must neither open a menu nor run its command.
    bar->SetSelected(1, 1);
    bar->OnHookKeyDown(VK_UP, 0);
    EXPECT_EQ(bar->GetPopuped(), -1);
    EXPECT_TRUE(site.commands.empty());
    bar->SetSelected(file->GetIndex(), 1);
    EXPECT_EQ(bar->OnHookKeyDown(VK_UP, 0), 1);
    EXPECT_EQ(bar->GetPopuped(), file->GetIndex());
    EXPECT_TRUE(file->GetCommandBar()->IsVisible());
    // The menu opened by the keyboard selects its first item.
    EXPECT_EQ(file->GetCommandBar()->GetSelected(), 0);
    CSTKMouseManager::Instance().SendTrackLostAll();
    bar->InternalRelease();
    site.DestroyWindow();
}

TEST(CommandBarKeys, MnemonicsSelectWhenSharedAndExecuteWhenUnique) {
    struct Case {
        std::vector<UINT> keys;
        int selected;
        std::vector<int> commands;
    };
    // Two captions share A, so each press moves the selection: 0, then 1, then round to 0. B
    // belongs to Banana alone and runs 1002 at once. Cherry has no ampersand, so its first letter
    // serves as the mnemonic and runs 1003.
    const Case cases[] = {
        {{'A'}, 0, {}}, {{'A', 'A'}, 1, {}}, {{'A', 'A', 'A'}, 0, {}}, {{'B'}, -1, {1002}}, {{'c'}, -1, {1003}},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        Site site;
        site.make(RECT{0, 0, 600, 400});
        CSTKPopupBar* menu = CSTKPopupBar::CreatePopupBar(nullptr);
        menu->SetOwnerSite(&site);
        const char* captions[] = {"&Apple", "&Avocado", "&Banana", "Cherry"};
        for (int i = 0; i < 4; ++i)
            menu->GetControls()->Add(stkControlButton, 1000 + i)->SetCaption(captions[i]);
        ASSERT_TRUE(menu->PopupAt(100, 100));
        // The hook takes virtual key codes, which for letters are the capitals, so 'c' is sent as
        // 'C'.
        for (UINT key : c.keys)
            menu->OnHookKeyDown(key >= 'a' ? key - 'a' + 'A' : key, 0);
        EXPECT_EQ(site.commands, c.commands);
        // Running a command closes the menu, so those rows check that tracking has ended, and
        // their -1 for the selection is not compared.
        if (c.commands.empty()) {
            EXPECT_EQ(menu->GetSelected(), c.selected);
        } else {
            EXPECT_EQ(menu->GetTrackingMode(), 0);
        }
        CSTKMouseManager::Instance().SendTrackLostAll();
        menu->InternalRelease();
        site.DestroyWindow();
    }
}

// Global because the beep handler below captures nothing and can reach only such a counter.
int g_beeps = 0;

TEST(CommandBarKeys, AKeyWithoutAMnemonicBeepsOnceButShiftAndCtrlNever) {
    struct Case {
        UINT key;
        int beeps;
    };
    STKSetBeepHandler([](UINT) { ++g_beeps; });
    // The captions all begin with B, so Z and 1 match nothing and beep. The key still counts as
    // handled: the answer is 1 in each row.
    for (const Case c : {Case{'Z', 1}, Case{VK_SHIFT, 0}, Case{VK_CONTROL, 0}, Case{'1', 1}}) {
        uitest::Screen screen;
        ToolFrame frame;
        frame.bar->SetTrackingMode(1, FALSE, TRUE);
        // Reset after tracking has started, so only the key itself is counted.
        g_beeps = 0;
        EXPECT_EQ(frame.bar->OnHookKeyDown(c.key, 0), 1);
        EXPECT_EQ(g_beeps, c.beeps) << c.key;
    }
    // The handler is process-wide and must not stay behind for other cases.
    STKSetBeepHandler(nullptr);
}

TEST(CommandBarKeys, EscapeAtKeyboardTipLevelTwoGoesBackToLevelOne) {
    uitest::Screen screen;
    CSTKCommandBars bars;
    ToolFrame frame(&bars);
    frame.bar->SetTrackingMode(1, FALSE, TRUE);
    bars.GetOptions().bShowKeyboardTips = TRUE;
    bars.ShowKeyboardTips(frame.bar, 2);
    // The first Escape only lowers the tip level and keeps the bar tracking; it takes the second
    // to end it.
    EXPECT_EQ(frame.bar->OnHookKeyDown(VK_ESCAPE, 0), 1);
    EXPECT_EQ(bars.GetKeyboardTipsLevel(frame.bar), 1);
    EXPECT_NE(frame.bar->GetTrackingMode(), 0);
    frame.bar->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(frame.bar->GetTrackingMode(), 0);
}

TEST(CommandBarIdle, RedrawsUnderTheLockBecomeOneRedrawAtTheNextIdleUpdate) {
    uitest::Screen screen;
    ToolFrame frame;
    const HWND hwnd = frame.bar->GetSafeHwnd();
    // The first paint has to be over, or its update region would hide whether Redraw adds one.
    screen.run();
    RECT update{0, 0, 0, 0};
    ASSERT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    frame.bar->LockRedraw();
    frame.bar->Redraw();
    frame.bar->Redraw();
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_TRUE(frame.bar->GetState() & kBarRedrawPending);
    // FALSE lifts the lock without redrawing, so the pending flag is all that remembers the two
    // calls until the idle message turns them into one update.
    frame.bar->UnlockRedraw(FALSE);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    SendMessage(hwnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_FALSE(frame.bar->GetState() & kBarRedrawPending);
    // Clearing the region lets the second idle message show that nothing was left pending.
    ValidateRect(hwnd, nullptr);
    SendMessage(hwnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
}

TEST(CommandBarIdle, TheCommandUiDisablesAndUnchecksExceptWhereItMayNot) {
    struct Case {
        bool noNotify;
        bool setCheck;
        bool manual;
        int enabled;
        int checked;
    };
    // The handler disables in each row. Where it sets no check, the update also unchecks, so the
    // first row ends 0 and 0. The manual flag and noNotify each keep the control's enabled and
    // checked state as it was.
    const Case cases[] = {
        {false, false, false, 0, 0},
        {false, true, false, 0, 1},
        {false, false, true, 1, 1},
        {true, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        ToolFrame frame;
        frame.site.update = [&](int, CCmdUI* ui) {
            ui->Enable(FALSE);
            if (c.setCheck)
                ui->SetCheck(1);
        };
        CSTKControl* control = frame.bar->GetControl(0);
        // Starts checked, so that an unchecking by the update can be seen.
        control->SetChecked(1);
        if (c.manual)
            control->SetFlags(control->GetFlags() | 0x08);
        // The middle argument is the one under test: it turns the command update off for the whole
        // bar.
        frame.bar->SetTrackFlags(FALSE, c.noNotify ? TRUE : FALSE, FALSE);
        SendMessage(frame.bar->GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
        EXPECT_EQ(control->GetEnabled(), c.enabled) << c.noNotify << c.setCheck << c.manual;
        EXPECT_EQ(control->GetChecked(), c.checked) << c.noNotify << c.setCheck << c.manual;
    }
}

TEST(CommandBarMenu, AMenuEndingInASeparatorMakesNoControlAndNoDanglingGroup) {
    uitest::Screen screen;
    ToolFrame frame;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 200, "One");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 201, "Two");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    // Four entries give two controls: a separator becomes no control but the group start of the
    // next item, so the last one has nothing to mark.
    ASSERT_TRUE(frame.bar->LoadMenu(menu));
    ASSERT_EQ(frame.bar->GetControlCount(), 2);
    EXPECT_FALSE(frame.bar->GetControl(0)->GetBeginGroup());
    EXPECT_TRUE(frame.bar->GetControl(1)->GetBeginGroup());
    // Appending another menu starts no group from the old trailing separator.
    HMENU more = CreatePopupMenu();
    AppendMenu(more, MF_STRING, 202, "Three");
    // FALSE appends where the first call replaced: the count goes from 2 to 3.
    ASSERT_TRUE(frame.bar->LoadMenu(more, FALSE));
    ASSERT_EQ(frame.bar->GetControlCount(), 3);
    EXPECT_FALSE(frame.bar->GetControl(2)->GetBeginGroup());
    EXPECT_FALSE(frame.bar->LoadMenu(nullptr));
    // Loading copies the entries into controls, and the menus remain the case's to destroy.
    DestroyMenu(menu);
    DestroyMenu(more);
}

TEST(CommandBarCustomize, DropsOnTheDraggedControlItselfMoveItsGroupStart) {
    struct Case {
        bool farHalf;
        int moved;
        BOOL groupBefore;
        BOOL groupAfter;
        int effect;
    };
    // The shift must be at least 5 to count: 5 acts and 4 does not. On the far half it starts a
    // group at the control, on the near half it ends one. The effect is 5 when the group changed
    // and 1 when nothing did.
    const Case cases[] = {
        {true, 10, FALSE, TRUE, 5}, {true, 5, FALSE, TRUE, 5}, {false, 10, TRUE, FALSE, 5},
        {true, 4, FALSE, FALSE, 1}, {false, 3, TRUE, TRUE, 1},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        CSTKCommandBars bars;
        bars.SetCustomizeMode(TRUE);
        ToolFrame frame(&bars);
        CSTKControl* dragged = frame.bar->GetControl(1);
        dragged->SetBeginGroup(c.groupBefore);
        const RECT& r = dragged->GetRect();
        const POINT drop{c.farHalf ? r.right - 2 : r.left + 2, (r.top + r.bottom) / 2};
        // The start is left of the drop in each row, so the half that is hit decides, not the
        // direction of the drag.
        const POINT start{drop.x - c.moved, drop.y};
        EXPECT_EQ(frame.bar->OnCustomizeDrop(dragged, 1, drop, start), c.effect);
        EXPECT_EQ(frame.bar->GetControlCount(), 3);
        EXPECT_EQ(dragged->GetBeginGroup(), c.groupAfter) << c.farHalf << " " << c.moved;
    }
}

TEST(CommandBarCustomize, ADropBeforeAGroupStartMovesTheGroupStartToTheCopy) {
    uitest::Screen screen;
    CSTKCommandBars bars;
    bars.SetCustomizeMode(TRUE);
    ToolFrame frame(&bars);
    CSTKControl* dragged = frame.bar->GetControl(0);
    CSTKControl* target = frame.bar->GetControl(2);
    target->SetBeginGroup(TRUE);
    // Copied, not referenced, because the drop moves the target.
    const RECT r = target->GetRect();
    // Effect 1 copies. The near half of index 2 puts the copy there and pushes the target to index
    // 3, which makes the copy the first of the group and the place for its start.
    frame.bar->OnCustomizeDrop(dragged, 1, POINT{r.left + 2, (r.top + r.bottom) / 2}, POINT{0, 0});
    ASSERT_EQ(frame.bar->GetControlCount(), 4);
    CSTKControl* copy = frame.bar->GetControl(2);
    EXPECT_EQ(copy->GetID(), 100);
    EXPECT_TRUE(copy->GetBeginGroup());
    EXPECT_FALSE(target->GetBeginGroup());
    EXPECT_EQ(bars.GetDragControl(), copy);
    // On the far half the copy follows without a group start.
    const RECT last = frame.bar->GetControl(3)->GetRect();
    frame.bar->OnCustomizeDrop(dragged, 1, POINT{last.right - 2, (last.top + last.bottom) / 2}, POINT{0, 0});
    // The drop on the far half of index 3 appends the second copy as index 4.
    ASSERT_EQ(frame.bar->GetControlCount(), 5);
    EXPECT_FALSE(frame.bar->GetControl(4)->GetBeginGroup());
}

TEST(CommandBarSelection, ASelectionTellsTheSiteSetsTheStatusTextAndTheHelpId) {
    uitest::Screen screen;
    CSTKCommandBars bars;
    ToolFrame frame(&bars);
    CSTKControl* save = frame.bar->GetControl(0);
    save->SetDescription("Saves the document");
    frame.bar->GetControl(1)->SetHelpId(555);
    frame.bar->SetSelected(0, 0);
    // The whole list is compared, so a second notification for the same selection would fail too.
    EXPECT_EQ(frame.site.selections, std::vector<CSTKControl*>{save});
    EXPECT_EQ(frame.site.status, std::vector<std::string>{"Saves the document"});
    // A control without a help id of its own answers with its command id, 100; the next one has
    // 555 set and answers that.
    EXPECT_EQ(bars.GetHelpId(), 100);
    frame.bar->SetSelected(1, 0);
    EXPECT_EQ(bars.GetHelpId(), 555);
    frame.bar->SetSelected(-1);
    EXPECT_EQ(frame.site.status.back(), "<idle>");
    // Clearing the selection must clear the help id too, or help would open for a control no
    // longer hot.
    EXPECT_EQ(bars.GetHelpId(), 0);
    // The control whose press just ended keeps the status text.
    const std::size_t before = frame.site.status.size();
    // Marks control 0 as pressed, so selecting it again must add no status text: the count stays
    // the same.
    frame.bar->SetPressedIndex(0);
    frame.bar->SetSelected(0, 0);
    EXPECT_EQ(frame.site.status.size(), before);
    // Without the option nothing is set.
    bars.GetOptions().bShowStatusText = FALSE;
    frame.bar->SetSelected(2, 0);
    EXPECT_EQ(frame.site.status.size(), before);
}

TEST(CommandBarSelection, HelpHitTestsAnswerTheControlsHelpIdsOverTheCommandBase) {
    uitest::Screen screen;
    ToolFrame frame;
    frame.bar->GetControl(1)->SetHelpId(555);
    struct Case {
        POINT at;
        LRESULT id;
    };
    // The answer is 0x10000 plus the help id, and the command id 100 stands in where none is set.
    // The point at x 590 is past the last button and gives 0.
    const Case cases[] = {
        {centreOf(frame.bar->GetControl(0)), 0x10000 + 100},
        {centreOf(frame.bar->GetControl(1)), 0x10000 + 555},
        {POINT{590, 10}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(frame.bar->GetSafeHwnd(), 0x0366, 0, MAKELPARAM(c.at.x, c.at.y)), c.id);
}

TEST(CommandBarSelection, DestroyingABarEndsItsTrackingAndLeavesTheHooks) {
    uitest::Screen screen;
    ToolFrame frame;
    frame.bar->SetTrackingMode(1, FALSE, TRUE);
    frame.bar->SetSelected(0, 0);
    ASSERT_TRUE(CSTKMouseManager::Instance().IsTracked(frame.bar));
    // Only the window and the controls go. The object lives on through the frame's reference, so
    // it can still be asked below.
    frame.bar->DestroyBar();
    EXPECT_FALSE(CSTKMouseManager::Instance().IsTracked(frame.bar));
    EXPECT_EQ(CSTKMouseManager::Instance().GetHotBar(), nullptr);
    EXPECT_EQ(frame.bar->GetControlCount(), 0);
    EXPECT_FALSE(frame.bar->GetSafeHwnd());
}

TEST(CommandBarCustomize, TheDropIndicatorShowsWhereTheDropGoesAndDrawingItTwiceErasesIt) {
    uitest::Screen screen;
    CSTKCommandBars bars;
    bars.SetCustomizeMode(TRUE);
    ToolFrame frame(&bars);
    CSTKControl* dragged = frame.bar->GetControl(0);
    const RECT target = frame.bar->GetControl(2)->GetRect();
    // Near the left edge of index 2 the drop would go before it, so the marker starts at that
    // edge.
    frame.bar->OnCustomizeDragOver(dragged, POINT{target.left + 2, (target.top + target.bottom) / 2}, 1);
    const RECT marker = frame.bar->GetDropIndicator();
    EXPECT_EQ(marker.left, target.left);
    EXPECT_EQ(marker.right - marker.left, 6);
    // Over the dragged control itself there is no indicator.
    frame.bar->OnCustomizeDragOver(dragged, centreOf(dragged), 1);
    EXPECT_EQ(frame.bar->GetDropIndicator().right, frame.bar->GetDropIndicator().left);
    frame.bar->OnCustomizeDragOver(dragged, POINT{target.left + 2, (target.top + target.bottom) / 2}, 1);

    HDC screenDC = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screenDC);
    // The bitmap has the bar's size, so the marker's client coordinates can be used in it
    // unchanged.
    HBITMAP bitmap = CreateCompatibleBitmap(screenDC, 600, 30);
    ReleaseDC(nullptr, screenDC);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, 600, 30};
    // A known white ground, on which an inverted pixel is sure to differ.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    CDC dc;
    dc.Attach(memory);
    // Reads the marker's rectangle alone, so a drawing outside it would not be noticed.
    const auto pixels = [&] {
        std::vector<COLORREF> out;
        for (int y = marker.top; y < marker.bottom; ++y)
            for (int x = marker.left; x < marker.right; ++x)
                out.push_back(GetPixel(memory, x, y));
        return out;
    };
    const std::vector<COLORREF> before = pixels();
    frame.bar->DrawDropIndicator(&dc);
    const std::vector<COLORREF> once = pixels();
    // Inverting twice restores each pixel, so the bar can erase the marker without a repaint as
    // long as the drawings stay paired.
    frame.bar->DrawDropIndicator(&dc);
    EXPECT_NE(once, before);
    EXPECT_EQ(pixels(), before);
    // The stem's middle is inverted, the strip's corner between the pairs is not.
    const int midY = (marker.top + marker.bottom) / 2;
    // A third, odd drawing makes the marker visible again for the two pixels tested next.
    frame.bar->DrawDropIndicator(&dc);
    EXPECT_NE(GetPixel(memory, marker.left + 2, midY), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(memory, marker.left, midY), RGB(255, 255, 255));
    // Without this the CDC would delete the device context in its destructor, after the case has
    // already done so.
    dc.Detach();
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

// A child window of the parent with the styles, along the bottom.
HWND childWindow(CWnd& parent, DWORD style) {
    // The case below relies on the windows' creation order as their tab order.
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 300, 50, 20, parent.GetSafeHwnd(), nullptr,
                          nullptr, nullptr);
}

TEST(CommandBarTracking, EndingTheTrackingOfAFocusedBarMovesTheFocusToTheNextTabItem) {
    // After and Before are tab stops made after and before the bar; Unchanged is the window that
    // had the focus.
    enum class Expect { After, Before, Unchanged };
    struct Case {
        bool stopAfter;
        bool barFocused;
        Expect focus;
    };
    const Case cases[] = {
        {true, true, Expect::After},
        // Past the last tab stop the search wraps to the first.
        {false, true, Expect::Before},
        {true, false, Expect::Unchanged},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        Site site;
        site.make(RECT{0, 0, 600, 400});
        const HWND before = childWindow(site, WS_TABSTOP);
        CSTKCommandBar bar;
        ASSERT_TRUE(bar.CreateBar(&site, RECT{0, 0, 600, 30}));
        // Next in order after the bar but no tab stop, so the search has to pass it, and then the
        // disabled one behind it.
        const HWND plain = childWindow(site, 0);
        childWindow(site, WS_TABSTOP | WS_DISABLED);
        const HWND after = c.stopAfter ? childWindow(site, WS_TABSTOP) : nullptr;
        // Tracking starts before the focus is placed, so the focus set next is the one in force
        // when tracking ends.
        bar.SetTrackingMode(1, FALSE, TRUE);
        SetFocus(c.barFocused ? bar.GetSafeHwnd() : plain);
        bar.SetTrackingMode(0);
        const HWND expected = c.focus == Expect::After ? after : c.focus == Expect::Before ? before : plain;
        EXPECT_EQ(GetFocus(), expected) << c.stopAfter << " " << c.barFocused;
        bar.DestroyWindow();
        site.DestroyWindow();
    }
}

TEST(CommandBarHelpMode, InContextHelpTheBarAnswersAsItsClientAndMenuTitlesAsMenus) {
    uitest::Screen screen;
    // On the heap, since an MFC frame deletes itself when its window is destroyed; the case
    // therefore never deletes it.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400}));
    CSTKCommandBar bar;
    bar.SetPosition(stkBarTop);
    ASSERT_TRUE(bar.CreateBar(frame, RECT{0, 0, 600, 30}));
    CSTKControlPopup* file = addPopup(&bar, "File", makeMenu(nullptr, 2));
    CSTKControl* button = bar.GetControls()->Add(stkControlButton, 100);
    button->SetCaption("Button");
    CSTKControlPopup* tools = addPopup(&bar, "Tools", makeMenu(nullptr, 2));
    tools->SetID(200);
    bar.CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    EXPECT_EQ(bar.GetSiteFrame(), frame);
    struct Case {
        BOOL helpMode;
        CSTKControl* control;
        LRESULT hit;
    };
    // File and Tools are both pop-ups, but Tools was given the id 200 and so answers as a command,
    // not as a menu title. Outside help mode File is ordinary client area too.
    const Case cases[] = {
        {TRUE, file, HTMENU},
        {TRUE, button, HTCLIENT},
        {TRUE, tools, HTCLIENT},
        {FALSE, file, HTCLIENT},
    };
    // Hit tests and non-client presses carry screen coordinates, while the control's centre is in
    // the bar's client area.
    const auto screenPoint = [&](const CSTKControl* control) {
        POINT p = centreOf(control);
        ClientToScreen(bar.GetSafeHwnd(), &p);
        return MAKELPARAM(p.x, p.y);
    };
    for (const Case& c : cases) {
        frame->m_bHelpMode = c.helpMode;
        EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, screenPoint(c.control)), c.hit)
            << c.helpMode << " " << c.control->GetCaption();
    }
    // A non-client press in help mode is a press on the control.
    frame->m_bHelpMode = FALSE;
    bar.SendMessage(WM_NCLBUTTONDOWN, HTCLIENT, screenPoint(file));
    EXPECT_FALSE(file->GetPopuped());
    frame->m_bHelpMode = TRUE;
    bar.SendMessage(WM_NCLBUTTONDOWN, HTCLIENT, screenPoint(file));
    EXPECT_TRUE(file->GetPopuped());
    // Keys go to the frame while it picks a help topic.
    EXPECT_EQ(bar.OnHookKeyDown(VK_RIGHT, 0), 2);
    EXPECT_EQ(bar.GetSelected(), file->GetIndex());
    frame->m_bHelpMode = FALSE;
    CSTKMouseManager::Instance().SendTrackLostAll();
    frame->DestroyWindow();
}

TEST(CommandBarCustomize, ARightPressInCustomiseModeSelectsAMovableControl) {
    struct Case {
        BOOL customize;
        bool movable;
        bool selected;
    };
    for (const Case c : {Case{TRUE, true, true}, Case{TRUE, false, false}, Case{FALSE, true, false}}) {
        uitest::Screen screen;
        CSTKCommandBars bars;
        bars.SetCustomizeMode(c.customize);
        ToolFrame frame(&bars);
        CSTKControl* control = frame.bar->GetControl(1);
        if (!c.movable)
            control->SetFlags(control->GetFlags() | stkFlagNoMovable);
        const POINT at = centreOf(control);
        // Outside customise mode the press opens the tool-bars menu, which
        // Escape closes.
        auto& s = screen.script();
        // Played from the script and not sent directly, so that the Escape behind it gets its turn
        // while the menu is open.
        s.call([&] { frame.bar->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(at.x, at.y)); });
        if (!c.customize)
            s.key(VK_ESCAPE);
        screen.run();
        EXPECT_EQ(bars.GetDragControl() == control, c.selected) << c.customize << " " << c.movable;
    }
}

TEST(CommandBarCustomize, AltDraggingAToolBarControlMovesItWithoutTheCustomiseMode) {
    // OffTheBars drops below the bar, Escape cancels in mid-drag, Small stays under the drag
    // distance, and None releases where it pressed.
    enum class Drag { ToFarEnd, CopyToFarEnd, OffTheBars, Escape, Small, None };
    struct Case {
        const char* name;
        bool alt;
        BOOL customizeMode;
        BOOL customizable;
        BOOL option;
        Drag drag;
        std::vector<int> ids;
        std::vector<int> commands;
        BOOL barCustomizable = TRUE;
    };
    // Dropping 100 on the far half of 102 gives 101, 102, 100. Where Alt starts no drag, press and
    // release are a plain click and run command 100; a drag, even a cancelled or too small one,
    // must run nothing.
    const Case cases[] = {
        {"moved", true, FALSE, TRUE, TRUE, Drag::ToFarEnd, {101, 102, 100}, {}},
        {"copied", true, FALSE, TRUE, TRUE, Drag::CopyToFarEnd, {100, 101, 102, 100}, {}},
        // A bar that takes no controls leaves the dragged one where it was.
        {"refused", false, TRUE, TRUE, TRUE, Drag::ToFarEnd, {100, 101, 102}, {}, FALSE},
        {"off the bars", true, FALSE, TRUE, TRUE, Drag::OffTheBars, {101, 102}, {}},
        {"escape", true, FALSE, TRUE, TRUE, Drag::Escape, {100, 101, 102}, {}},
        {"small", true, FALSE, TRUE, TRUE, Drag::Small, {100, 101, 102}, {}},
        {"option off", true, FALSE, TRUE, FALSE, Drag::None, {100, 101, 102}, {100}},
        {"not customizable", true, FALSE, FALSE, TRUE, Drag::None, {100, 101, 102}, {100}},
        {"no alt", false, FALSE, TRUE, TRUE, Drag::None, {100, 101, 102}, {100}},
        {"customise mode", false, TRUE, TRUE, TRUE, Drag::ToFarEnd, {101, 102, 100}, {}},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        CSTKCommandBars bars;
        bars.GetOptions().bAltDragCustomization = c.option;
        bars.SetCustomizeMode(c.customizeMode);
        ToolFrame frame(&bars);
        // Setting the site decides customizability from its routing.
        bars.SetCustomizable(c.customizable);
        // The bar's own switch, apart from that of the bars; it is off only in the refused row.
        frame.bar->SetCustomizable(c.barCustomizable);
        const HWND hwnd = frame.bar->GetSafeHwnd();
        const POINT from = centreOf(frame.bar->GetControl(0));
        const RECT last = frame.bar->GetControl(2)->GetRect();
        const POINT farEnd{last.right - 2, (last.top + last.bottom) / 2};
        // Read while the button is still down, because a mode that the drag switched on is gone
        // again after the release.
        bool modeDuring = false;
        auto& s = screen.script();
        // These calls only queue steps; nothing happens until the screen runs, so the whole order
        // is laid down first.
        s.move(hwnd, from);
        if (c.alt)
            s.keyDown(VK_MENU);
        s.down();
        switch (c.drag) {
        case Drag::ToFarEnd:
            s.move(hwnd, farEnd);
            s.call([&] { modeDuring = bars.IsCustomizeMode() != 0; });
            break;
        // Ctrl goes down before the release and up after it, so it is held when the drop chooses
        // to copy.
        case Drag::CopyToFarEnd: s.move(hwnd, farEnd).keyDown(VK_CONTROL); break;
        // The bar is 30 high, so y 200 is off it, and the drop there removes the control.
        case Drag::OffTheBars: s.move(hwnd, POINT{from.x, 200}); break;
        case Drag::Escape: s.move(hwnd, farEnd).key(VK_ESCAPE); break;
        // Three pixels are too few to begin a drag, yet the Alt press has been taken and no
        // command runs.
        case Drag::Small: s.move(hwnd, POINT{from.x + 3, from.y}); break;
        case Drag::None: break;
        }
        s.up();
        if (c.drag == Drag::CopyToFarEnd)
            s.keyUp(VK_CONTROL);
        if (c.alt)
            s.keyUp(VK_MENU);
        screen.run();
        std::vector<int> ids;
        for (int i = 0; i < frame.bar->GetControlCount(); ++i)
            ids.push_back(frame.bar->GetControl(i)->GetID());
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(frame.site.commands, c.commands) << c.name;
        if (c.drag == Drag::ToFarEnd) {
            EXPECT_TRUE(modeDuring) << c.name;
        }
        // A drag begun with Alt must leave no customise mode and no drag control behind, however
        // it ended.
        if (!c.customizeMode) {
            EXPECT_FALSE(bars.IsCustomizeMode()) << c.name;
            EXPECT_EQ(bars.GetDragControl(), nullptr) << c.name;
        }
        // A capture left over would send later mouse input to this bar.
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
    }
}

}  // namespace
