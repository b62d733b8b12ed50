/*
 * Checks tool bars through loading and resetting, docked, floating and stand-alone layout, the
 * customise list, keyboard focus, preview mode and moves between dock sides. Most tests take a
 * fixture that builds a screen, a site, command bars and one bar, then commit a layout or build a
 * popup and read back ids, rectangles and window states. Bars made by AddToolBar are left to their
 * command bars, while popups from CreatePopupBar are released by the test. The resource tests
 * share one module, which has to be registered before a bar is loaded from it.
 */
#include "toolkit/commandbars/bars/ToolBar.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/res/ResourceTable.h"
#include "platform/res/Resources.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tool_bar_test {

using namespace win;
using namespace VNT;

namespace {

// Tool bar resources: version 1, bitmap width and height, the ids.
const unsigned char kBar16[] = {1, 0, 16, 0, 15, 0, 4, 0, 100, 0, 0, 0, 101, 0, 102, 0};
const unsigned char kBar24[] = {1, 0, 24, 0, 22, 0, 2, 0, 100, 0, 101, 0};
const unsigned char kBarShort[] = {1, 0, 16, 0, 15, 0, 9, 0, 100, 0, 101, 0};

// The statics make the first call register the module and later calls return the same handle. They
// also keep the entry table alive, so the module can go on referring to it.
HINSTANCE toolBarModule() {
    static const ResourceEntry entries[] = {
        {241, nullptr, 5001, nullptr, 1033, kBar16, sizeof kBar16},
        {241, nullptr, 5002, nullptr, 1033, kBar24, sizeof kBar24},
        {241, nullptr, 5003, nullptr, 1033, kBarShort, sizeof kBarShort},
    };
    static HINSTANCE module = registerResourceModule("toolbar-tests", true, entries, 3);
    return module;
}

// Gives the loading test access to m_szIcons. It stays {0, 0} when a load sets no size of its own.
class OwnSizes : public CSTKToolBar {
public:
    SIZE ownIconSize() const { return m_szIcons; }
};

// Leaves out temporary controls, so the expected lists name just the buttons that a test added or
// loaded.
std::vector<int> idsOf(const CSTKCommandBar* bar) {
    std::vector<int> ids;
    for (int i = 0; i < bar->GetControlCount(); ++i)
        if (!bar->GetControl(i)->IsTemporary())
            ids.push_back(bar->GetControl(i)->GetID());
    return ids;
}

}  // namespace

TEST(ToolBarResource, LoadsButtonsGroupsAndTheIconSize) {
    uitest::Screen screen;
    ASSERT_NE(toolBarModule(), nullptr);
    struct Case {
        UINT id;
        BOOL loaded;
        std::vector<int> ids;
        SIZE icons;
    };
    const Case cases[] = {
        {5001, TRUE, {100, 101, 102}, {0, 0}},
        {5002, TRUE, {100, 101}, {24, 22}},
        {5003, FALSE, {}, {0, 0}},  // fewer ids than its count
        {5004, FALSE, {}, {0, 0}},  // absent
        {0, FALSE, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        OwnSizes bar;
        // Control 7 is there to be replaced. It is gone after a failed load too, which leaves the
        // bar empty, and the bar takes the requested id whether or not the load worked.
        bar.GetControls()->Add(stkControlButton, 7);
        EXPECT_EQ(bar.LoadToolBar(c.id, FALSE), c.loaded) << c.id;
        EXPECT_EQ(idsOf(&bar), c.ids) << c.id;
        EXPECT_EQ(bar.ownIconSize().cx, c.icons.cx) << c.id;
        EXPECT_EQ(bar.ownIconSize().cy, c.icons.cy) << c.id;
        EXPECT_EQ(bar.GetBarID(), static_cast<int>(c.id));
        // The group break lies between 100 and 101, so it is the second control that begins a
        // group.
        if (c.id == 5001) {
            EXPECT_TRUE(bar.GetControl(1)->GetBeginGroup());
        }
    }
}

// The bar first loses button 100, so that a reset has something to bring back. Cancel must leave
// 101 and 102 alone, OK must restore all three.
TEST(ToolBarReset, AsksWithTheTitleAndCancelKeepsTheControls) {
    uitest::Screen screen;
    ASSERT_NE(toolBarModule(), nullptr);
    bartest::Site site;
    ASSERT_TRUE(site.make(RECT{0, 0, 400, 300}));
    CSTKCommandBars bars;
    bars.SetSite(&site);
    bars.EnableDocking();
    CSTKToolBar* bar = bars.AddToolBar("Standard", 0);
    ASSERT_NE(bar, nullptr);
    bar->SetBuiltIn(TRUE);
    ASSERT_TRUE(bar->LoadToolBar(5001, FALSE));
    // The title has to be filled in where the text had its placeholder, so no "%s" may be left
    // over.
    const std::string question = bar->GetResetQuestion().GetString();
    EXPECT_NE(question.find("'Standard'"), std::string::npos) << question;
    EXPECT_EQ(question.find("%s"), std::string::npos);

    bar->GetControls()->Remove(bar->GetControl(0));
    ASSERT_EQ(idsOf(bar), (std::vector<int>{101, 102}));
    // The message box opens inside ResetToolBar, so its answer has to be set before the call.
    screen.answerNextMessageBox(IDCANCEL);
    EXPECT_FALSE(bar->ResetToolBar(TRUE));
    EXPECT_EQ(idsOf(bar), (std::vector<int>{101, 102}));
    screen.answerNextMessageBox(IDOK);
    EXPECT_TRUE(bar->ResetToolBar(TRUE));
    EXPECT_EQ(idsOf(bar), (std::vector<int>{100, 101, 102}));
    // A bar that is not built in is never reset.
    bar->GetControls()->Remove(bar->GetControl(0));
    bar->SetBuiltIn(FALSE);
    // FALSE asks nothing, so no answer is prepared and the refusal can only come from the bar not
    // being built in.
    EXPECT_FALSE(bar->ResetToolBar(FALSE));
    EXPECT_EQ(idsOf(bar), (std::vector<int>{101, 102}));
}

namespace {

// The screen is declared first and therefore destroyed last, after the bars and their site.
struct Bars {
    uitest::Screen screen;
    bartest::Site site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;
    // The buttons get the ids 200, 201 and so on with the captions B0, B1 and so on. Six of them
    // end at 205.
    Bars(int buttons) {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        // Has to come before AddToolBar, so that the new bar finds the top dock bar and starts out
        // in it.
        bars.EnableDocking();
        bar = bars.AddToolBar("Tools", 50);
        for (int i = 0; i < buttons; ++i)
            bar->GetControls()->Add(stkControlButton, 200 + i)->SetCaption(("B" + std::to_string(i)).c_str());
    }
};

// LM_COMMIT stores the rectangles and the list of hidden controls; without it a layout only
// measures. kLayoutHideWrap hides what does not fit instead of starting another row.
constexpr DWORD kDockedCommit = LM_HORZ | LM_HORZDOCK | LM_COMMIT | kLayoutHideWrap;

}  // namespace

// Lays the bar out at full length and then at half of it. Controls are dropped from the end, so
// 205, the last of the six, is the last one in the hidden list.
TEST(ToolBarLayout, AShortDockedBarShowsTheExpandButtonWithTheControlsThatDidNotFit) {
    Bars b(6);
    // With the option off, no room is kept for the expand button while everything fits.
    b.bars.GetOptions().bShowExpandButtonAlways = FALSE;
    const SIZE full = b.bar->CalcDockingLayout(32767, kDockedCommit);
    EXPECT_TRUE(b.bar->GetHiddenControls().empty());
    const SIZE cut = b.bar->CalcDockingLayout(full.cx / 2, kDockedCommit);
    EXPECT_LE(cut.cx, full.cx / 2);
    const std::vector<CSTKControl*> hidden = b.bar->GetHiddenControls();
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(hidden.back()->GetID(), 205);
    CSTKControl* expand = b.bar->GetControls()->FindControl(kIdExpandButton);
    ASSERT_NE(expand, nullptr);
    EXPECT_TRUE(expand->IsVisible());
    const RECT er = expand->GetRect();
    EXPECT_EQ(er.right - er.left, kExpandButtonLength);
    // The button ends two pixels before the end of the bar.
    EXPECT_EQ(er.right, cut.cx - 2);
    EXPECT_TRUE(static_cast<CSTKToolBar::CControlButtonExpand*>(expand)->HasHiddenControls());
    // Every visible control ends before the expand button.
    for (int i = 0; i < b.bar->GetControlCount(); ++i) {
        CSTKControl* c = b.bar->GetControl(i);
        if (c != expand && c->IsVisible()) {
            EXPECT_LE(c->GetRect().right, er.left) << c->GetID();
        }
    }
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&b.bars);
    // The popup must offer exactly the controls that were cut, in the order they had on the bar.
    b.bar->FillExpandPopup(popup);
    ASSERT_EQ(popup->GetControlCount(), static_cast<int>(hidden.size()));
    for (std::size_t i = 0; i < hidden.size(); ++i)
        EXPECT_EQ(popup->GetControl(static_cast<int>(i))->GetID(), hidden[i]->GetID());
    popup->InternalRelease();
}

// The two layouts differ only in SetShowExpandButton, so the difference in length is the room kept
// for the button. It shows in cx for a row and in cy for a column.
TEST(ToolBarLayout, ShowExpandButtonAlwaysReservesItsRoom) {
    Bars b(3);
    b.bars.GetOptions().bShowExpandButtonAlways = TRUE;
    const SIZE with = b.bar->CalcDockingLayout(32767, kDockedCommit);
    b.bar->SetShowExpandButton(FALSE);
    const SIZE without = b.bar->CalcDockingLayout(32767, kDockedCommit);
    EXPECT_EQ(with.cx - without.cx, kExpandButtonLength);
    // Vertical rows reserve it at the bottom.
    b.bar->SetShowExpandButton(TRUE);
    const SIZE tall = b.bar->CalcDockingLayout(32767, LM_VERTDOCK | LM_COMMIT);
    b.bar->SetShowExpandButton(FALSE);
    const SIZE shorter = b.bar->CalcDockingLayout(32767, LM_VERTDOCK | LM_COMMIT);
    EXPECT_EQ(tall.cy - shorter.cy, kExpandButtonLength);
}

TEST(ToolBarLayout, AFloatingBarHasItsCloseAndExpandButtonsInTheCaption) {
    Bars b(4);
    b.bar->SetPosition(stkBarFloating);
    // With LM_MRUWIDTH the bar is laid out at its most recently used width rather than at a given
    // length.
    const SIZE size = b.bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    CSTKControl* close = b.bar->GetControls()->FindControl(kIdCloseButton);
    CSTKControl* expand = b.bar->GetControls()->FindControl(kIdExpandButton);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(expand, nullptr);
    const RECT c = close->GetRect();
    const int h = c.bottom - c.top;
    ASSERT_GT(h, 0);
    const int w = size.cx;
    // The buttons are squares as high as the caption. For a width of 200 and a height of 14, the
    // close button spans 183 to 197 across and 3 to 17 down, and the expand button 169 to 183.
    EXPECT_EQ(c.left, w - 3 - h);
    EXPECT_EQ(c.top, 3);
    EXPECT_EQ(c.right, w - 3);
    EXPECT_EQ(c.bottom, h + 3);
    const RECT e = expand->GetRect();
    EXPECT_EQ(e.right, c.left);
    EXPECT_EQ(e.left, c.left - h);
    EXPECT_EQ(e.top, 3);
    // The controls lie below the caption.
    EXPECT_GE(b.bar->GetControl(0)->GetRect().top, h + 3);
    // Its button hides the bar.
    close->OnExecute();
    EXPECT_FALSE(b.bar->IsVisible());
}

// Without a close button the expand button moves into its place and ends 3 pixels from the right
// edge.
TEST(ToolBarLayout, ABarThatCannotCloseHasNoCloseButton) {
    Bars b(4);
    b.bar->SetPosition(stkBarFloating);
    b.bar->SetCloseable(FALSE);
    const SIZE size = b.bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    EXPECT_EQ(b.bar->GetControls()->FindControl(kIdCloseButton), nullptr);
    CSTKControl* expand = b.bar->GetControls()->FindControl(kIdExpandButton);
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(expand->GetRect().right, size.cx - 3);
}

// The children are created in the order first, skipped, bar, last, which is also their tab order.
// Shift+Tab from the bar has to pass over the field without WS_TABSTOP to reach the first one.
TEST(ToolBarStandAlone, TabMovesTheFocusToTheNextDialogControl) {
    uitest::Screen screen;
    bartest::Site dialog;
    ASSERT_TRUE(dialog.make(RECT{0, 0, 400, 300}));
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    auto child = [&](int y, DWORD extra) {
        auto* w = new CWnd;
        w->CreateEx(0, cls, "field", WS_CHILD | WS_VISIBLE | extra, 10, y, 100, 20, dialog.GetSafeHwnd(), nullptr);
        return w;
    };
    CWnd* first = child(10, WS_TABSTOP);
    CWnd* skipped = child(40, 0);
    CSTKToolBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, &dialog, 0xE801));
    EXPECT_TRUE(bar.IsStandAlone());
    EXPECT_EQ(bar.GetFlags() & 0x3F, 0u);
    bar.GetControls()->Add(stkControlButton, 100);
    CWnd* last = child(70, WS_TABSTOP);
    struct Case {
        bool shift;
        CWnd* focus;
    };
    const Case cases[] = {{false, last}, {true, first}};
    for (const Case& c : cases) {
        // The direction comes from the keyboard state, where 0x80 marks a key as held down. Each
        // case sets the whole table, so nothing carries over from the one before.
        BYTE keys[256] = {};
        if (c.shift)
            keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        // Tab must also end the tracking started here, or the bar would go on taking keys after
        // the focus has left it.
        ASSERT_TRUE(bar.SetTrackingMode(1));
        EXPECT_EQ(bar.OnHookKeyDown(VK_TAB, 0), 1);
        EXPECT_EQ(GetFocus(), c.focus->GetSafeHwnd()) << c.shift;
        EXPECT_EQ(bar.GetTrackingMode(), 0);
    }
    // Lets go of Shift again, so that later tests do not find it held down.
    BYTE none[256] = {};
    SetKeyboardState(none);
    bar.DestroyBar();
    for (CWnd* w : {first, skipped, last}) {
        // The fields were made with new and do not delete themselves, so each window is destroyed
        // first and its object deleted after.
        w->DestroyWindow();
        delete w;
    }
}

TEST(ToolBarLayout, MeasuringLeavesTheCommittedLayout) {
    Bars b(8);
    b.bars.GetOptions().bShowExpandButtonAlways = FALSE;
    b.bar->CalcDockingLayout(32767, kDockedCommit);
    std::vector<RECT> before;
    for (int i = 0; i < b.bar->GetControlCount(); ++i)
        before.push_back(b.bar->GetControl(i)->GetRect());
    // A length of 1 has no room for any button, so a committed layout would hide them all.
    // Measuring must leave both the hidden list and the stored rectangles as they were.
    for (int length : {1, 60, 32767}) {
        b.bar->CalcDockingLayout(length, LM_HORZ | LM_HORZDOCK | kLayoutHideWrap);
        EXPECT_TRUE(b.bar->GetHiddenControls().empty()) << length;
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(b.bar->GetControl(static_cast<int>(i))->GetRect().left, before[i].left) << length;
            EXPECT_EQ(b.bar->GetControl(static_cast<int>(i))->GetRect().top, before[i].top) << length;
        }
    }
}

namespace {

// A built-in bar loaded from resource 5001 (100, group, 101, 102) in
// customisable command bars.
struct LoadedBar {
    uitest::Screen screen;
    bartest::Site site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;
    // The resource module is registered before the load asks for 5001. Actions are switched on
    // before it too, so with `actions` set the loaded controls have theirs.
    explicit LoadedBar(bool actions = false) {
        toolBarModule();
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bars.EnableDocking();
        bars.EnableActions(actions ? TRUE : FALSE);
        bars.SetCustomizable(TRUE);
        bar = bars.AddToolBar("Standard", 0);
        bar->SetBuiltIn(TRUE);
        bar->LoadToolBar(5001, FALSE);
    }
};

// The parts of a list entry that the tests compare: `checked` tells whether the button shows on
// the bar, and `enabled` is 1 only for controls that come from the bar's resource and for the
// reset entry.
struct Entry {
    int id;
    int checked;
    int enabled;
    bool operator==(const Entry& o) const { return id == o.id && checked == o.checked && enabled == o.enabled; }
};

std::vector<Entry> entriesOf(const CSTKPopupBar* popup) {
    std::vector<Entry> out;
    for (int i = 0; i < popup->GetControlCount(); ++i) {
        const CSTKControl* c = popup->GetControl(i);
        out.push_back(Entry{c->GetID(), c->GetChecked(), c->GetEnabled()});
    }
    return out;
}

}  // namespace

// In the second case the bar holds 100, 102, 101, 300. The list must put 101 back between 100 and
// 102, unchecked because it is hidden, and show 300 after the originals, disabled because the
// resource does not have it.
TEST(ToolBarCustomizeList, ListsRemovedButtonsAtTheirResourcePlacesAndLaterOnesDisabled) {
    struct Case {
        const char* name;
        std::function<void(CSTKToolBar*)> change;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"unchanged", [](CSTKToolBar*) {}, {{100, 1, 1}, {101, 1, 1}, {102, 1, 1}, {kIdResetToolBar, 0, 1}}},
        {"101 hidden by the user and moved last, 300 added",
         [](CSTKToolBar* bar) {
             CSTKControl* moved = bar->GetControls()->FindControl(101);
             moved->SetHideFlag(stkHideCustomize, TRUE);
             // The clone goes to the end of the bar. It is made before the original is removed,
             // since it is copied from it.
             bar->GetControls()->AddClone(moved);
             bar->GetControls()->Remove(moved);
             bar->GetControls()->Add(stkControlButton, 300);
         },
         {{100, 1, 1}, {101, 0, 1}, {102, 1, 1}, {300, 1, 0}, {kIdResetToolBar, 0, 1}}},
        {"100 removed from the bar",
         [](CSTKToolBar* bar) { bar->GetControls()->Remove(bar->GetControls()->FindControl(100)); },
         {{100, 0, 1}, {101, 1, 1}, {102, 1, 1}, {kIdResetToolBar, 0, 1}}},
    };
    for (const Case& c : cases) {
        LoadedBar b;
        c.change(b.bar);
        CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&b.bars);
        // This changes the bar as well as the popup: controls missing from the bar come back to it
        // hidden, and the originals return to their resource order.
        b.bar->BuildCustomizePopup(popup);
        EXPECT_EQ(entriesOf(popup), c.entries) << c.name;
        // The bar holds every listed control in the list's order.
        std::vector<int> ids;
        for (const Entry& e : c.entries)
            if (e.id != kIdResetToolBar)
                ids.push_back(e.id);
        EXPECT_EQ(idsOf(b.bar), ids) << c.name;
        // The reset entry comes last and is set apart from the buttons by a group break.
        EXPECT_TRUE(popup->GetControl(popup->GetControlCount() - 1)->GetBeginGroup()) << c.name;
        popup->InternalRelease();
    }
}

// An entry works on the button itself: the first run sets the hide flag and clears the check mark,
// the second undoes both.
TEST(ToolBarCustomizeList, AnEntryShowsOrHidesItsButtonAndTheResetEntryAsksFirst) {
    LoadedBar b;
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&b.bars);
    b.bar->BuildCustomizePopup(popup);
    CSTKControl* entry = popup->GetControl(1);
    CSTKControl* button = b.bar->GetControls()->FindControl(101);
    ASSERT_EQ(entry->GetID(), 101);
    entry->OnExecute();
    EXPECT_TRUE(button->GetHideFlags() & stkHideCustomize);
    EXPECT_EQ(entry->GetChecked(), 0);
    entry->OnExecute();
    EXPECT_FALSE(button->GetHideFlags() & stkHideCustomize);
    EXPECT_EQ(entry->GetChecked(), 1);
    // Executing an entry sends no command.
    EXPECT_TRUE(b.site.commands.empty());

    // Removed while the list already exists, so that the reset has something to restore. Cancel
    // leaves 100 and 101, and OK brings 102 back.
    b.bar->GetControls()->Remove(b.bar->GetControls()->FindControl(102));
    CSTKControl* reset = popup->GetControl(popup->GetControlCount() - 1);
    ASSERT_EQ(reset->GetID(), kIdResetToolBar);
    b.screen.answerNextMessageBox(IDCANCEL);
    reset->OnExecute();
    EXPECT_EQ(idsOf(b.bar), (std::vector<int>{100, 101}));
    b.screen.answerNextMessageBox(IDOK);
    reset->OnExecute();
    EXPECT_EQ(idsOf(b.bar), (std::vector<int>{100, 101, 102}));
    popup->InternalRelease();
}

// The bar's id 50 names no resource, so there is nothing to compare with or to reset to. The
// button that the user hid still has to stay on the bar.
TEST(ToolBarCustomizeList, ABarWithoutResourceControlsKeepsItsHiddenButtons) {
    Bars b(3);
    b.bars.SetCustomizable(TRUE);
    b.bar->GetControl(1)->SetHideFlag(stkHideCustomize, TRUE);
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&b.bars);
    b.bar->BuildCustomizePopup(popup);
    EXPECT_EQ(idsOf(b.bar), (std::vector<int>{200, 201, 202}));
    // Listed, none from a resource (so disabled), and no reset entry.
    EXPECT_EQ(entriesOf(popup), (std::vector<Entry>{{200, 1, 0}, {201, 0, 0}, {202, 1, 0}}));
    popup->InternalRelease();
}

TEST(ToolBarCustomizeList, TheExpandPopupOffersTheListOfEachBarOfTheRow) {
    LoadedBar b;
    // Everything fits at this length, so the expand button exists only because the option asks for
    // it.
    b.bars.GetOptions().bShowExpandButtonAlways = TRUE;
    b.bar->CalcDockingLayout(32767, kDockedCommit);
    auto* expand = static_cast<CSTKControlPopup*>(b.bar->GetControls()->FindControl(kIdExpandButton));
    ASSERT_NE(expand, nullptr);
    // Opens the popup without a click. The add/remove entry in it leads to a menu with one entry
    // for each bar of the row and the customise command; the bar's own entry leads to its list,
    // which holds the three buttons and the reset entry.
    expand->OnSetPopup(TRUE);
    auto* popup = expand->GetCommandBar();
    ASSERT_NE(popup, nullptr);
    CSTKControl* entry = popup->GetControls()->FindControl(kIdAddRemoveButtons);
    ASSERT_NE(entry, nullptr);
    CSTKCommandBar* lists = entry->GetCommandBar();
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->GetControlCount(), 2);
    EXPECT_EQ(std::string(lists->GetControl(0)->GetCaption().GetString()), "Standard");
    ASSERT_NE(lists->GetControl(0)->GetCommandBar(), nullptr);
    EXPECT_EQ(lists->GetControl(0)->GetCommandBar()->GetControlCount(), 4);
    EXPECT_EQ(lists->GetControl(1)->GetID(), kIdCustomize);
    expand->OnSetPopup(FALSE);
}

TEST(ToolBarReset, ResetControlsRestoresWithoutAskingAndNeverEmptiesABar) {
    {
        LoadedBar b;
        b.bar->GetControls()->Remove(b.bar->GetControl(0));
        // Asks nothing, so unlike ResetToolBar(TRUE) it needs no answer prepared.
        EXPECT_TRUE(b.bar->ResetControls());
        EXPECT_EQ(idsOf(b.bar), (std::vector<int>{100, 101, 102}));
    }
    // Without original controls: a bar id naming no resource, or none at
    // all, leaves the controls as they are.
    for (const int id : {50, 0}) {
        Bars plain(2);
        plain.bar->SetBarID(id);
        // Marked as built in, so that the refusals below come from the missing originals and not
        // from this flag.
        plain.bar->SetBuiltIn(TRUE);
        EXPECT_FALSE(plain.bar->ResetControls()) << id;
        EXPECT_FALSE(plain.bar->ResetToolBar(FALSE)) << id;
        EXPECT_EQ(idsOf(plain.bar), (std::vector<int>{200, 201})) << id;
        EXPECT_EQ(plain.bar->GetBarID(), id);
    }
}

// The first layout makes the expand button on an empty bar, so the buttons added afterwards would
// come behind it. The next layout has to move it back to the end.
TEST(ToolBarLayout, TheExpandButtonStaysAfterButtonsAddedLater) {
    Bars b(0);
    b.bar->CalcDockingLayout(32767, kDockedCommit);
    ASSERT_NE(b.bar->GetControls()->FindControl(kIdExpandButton), nullptr);
    for (int i = 0; i < 3; ++i)
        b.bar->GetControls()->Add(stkControlButton, 400 + i);
    b.bar->CalcDockingLayout(32767, kDockedCommit);
    const int last = b.bar->GetControlCount() - 1;
    EXPECT_EQ(b.bar->GetControl(last)->GetID(), kIdExpandButton);
    EXPECT_EQ(b.bar->GetControl(0)->GetID(), 400);
    // Keyboard order meets the buttons first.
    EXPECT_EQ(b.bar->GetControls()->GetNext(-1, +1), 0);
}

namespace {

// A stand-alone bar in a dialog-like window.
struct StandAlone {
    uitest::Screen screen;
    bartest::Site dialog;
    CSTKToolBar bar;
    bool made = false;
    // The ASSERT macros cannot be used in a constructor, so the result is kept in `made` for the
    // tests to check. The bar is created only if the dialog window was.
    StandAlone() { made = dialog.make(RECT{0, 0, 400, 300}) && bar.Create(WS_CHILD | WS_VISIBLE, &dialog, 0xE801); }
    // Destroys the bar's window while the dialog that contains it still exists.
    ~StandAlone() { bar.DestroyBar(); }
};

}  // namespace

// The bar claims its strip, records one move and shrinks the rectangle left for others. With a
// height of 26 it would span 20 to 46, the free rectangle would then start at 46, and the total
// height would be 26.
TEST(ToolBarStandAlone, TakesItsHeightFromTheTopOfTheFreeRectangle) {
    StandAlone s;
    ASSERT_TRUE(s.made);
    CSTKToolBar& bar = s.bar;
    for (int i = 0; i < 3; ++i)
        bar.GetControls()->Add(stkControlButton, 100 + i)->SetCaption("B");
    // This is the structure that MFC passes from bar to bar with WM_SIZEPARENT when a frame
    // arranges its control bars.
    AFX_SIZEPARENTPARAMS params;
    params.rect = RECT{10, 20, 310, 220};
    params.sizeTotal = SIZE{0, 0};
    bar.SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&params));
    ASSERT_EQ(params.moveCount, 1);
    const RECT placed = params.moves[0].rect;
    const int height = placed.bottom - placed.top;
    EXPECT_GT(height, 0);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_LE(placed.right, 310);
    EXPECT_EQ(params.rect.top, 20 + height);
    EXPECT_EQ(params.rect.bottom, 220);
    EXPECT_EQ(params.sizeTotal.cy, height);
    EXPECT_EQ(params.sizeTotal.cx, placed.right - placed.left);
    // A hidden bar takes nothing.
    bar.ShowWindow(SW_HIDE);
    // Starts from fresh parameters, so that the move recorded above is not counted again.
    AFX_SIZEPARENTPARAMS hidden;
    hidden.rect = RECT{10, 20, 310, 220};
    bar.SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&hidden));
    EXPECT_EQ(hidden.moveCount, 0);
    EXPECT_EQ(hidden.rect.top, 20);
}

TEST(ToolBarWindow, BarsOfARightToLeftSiteLayOutRightToLeft) {
    for (const bool rtl : {false, true}) {
        uitest::Screen screen;
        bartest::Site site;
        ASSERT_TRUE(site.make(RECT{0, 0, 400, 300}));
        // The site gets its right-to-left style before the bars are added. Both a docked and a
        // floating bar are checked, since they have different parent windows.
        if (rtl)
            SetWindowLongPtr(site.GetSafeHwnd(), GWL_EXSTYLE,
                             GetWindowLongPtr(site.GetSafeHwnd(), GWL_EXSTYLE) | 0x00400000);
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        CSTKToolBar* docked = bars.AddToolBar("Docked", 1);
        CSTKToolBar* floating = bars.AddToolBar("Floating", 2, TRUE);
        ASSERT_NE(docked, nullptr);
        ASSERT_NE(floating, nullptr);
        EXPECT_EQ(docked->IsLayoutRTL(), rtl ? TRUE : FALSE);
        EXPECT_EQ(floating->IsLayoutRTL(), rtl ? TRUE : FALSE);
    }
}

TEST(ToolBarStandAlone, TakingTheFocusStartsKeyboardTracking) {
    StandAlone s;
    ASSERT_TRUE(s.made);
    CSTKToolBar& bar = s.bar;
    bar.GetControls()->Add(stkControlButton, 100);
    bar.GetControls()->Add(stkControlButton, 101);
    // The focus change alone has to put the bar into tracking mode and select its first control,
    // without any key or click.
    SetFocus(bar.GetSafeHwnd());
    EXPECT_EQ(bar.GetTrackingMode(), 1);
    EXPECT_EQ(bar.GetSelected(), 0);
    // Ends the tracking before the fixture destroys the bar.
    bar.SetTrackingMode(0);
}

TEST(ToolBarWindow, TheGripperOfADockedBarShowsTheMoveCursor) {
    Bars b(3);
    // Moves the docked bar to its real place on the site. The points below are taken from its
    // window rectangle.
    b.site.RepositionBars(0, 0xFFFF, 0);
    const RECT r = bartest::windowRect(b.bar);
    ASSERT_GT(r.right - r.left, 20);
    CSTKControl* first = b.bar->GetControl(0);
    POINT onControl = bartest::centreOf(first);
    // The centre of a control is given in the bar's client coordinates, while SetCursorPos wants
    // screen coordinates.
    ClientToScreen(b.bar->GetSafeHwnd(), &onControl);
    struct Case {
        const char* name;
        POINT at;
        bool sizeAll;
    };
    const Case cases[] = {
        {"gripper", POINT{r.left + 4, (r.top + r.bottom) / 2}, true},
        {"control", onControl, false},
    };
    for (const Case& c : cases) {
        // Starts each case from the arrow. Otherwise the move cursor left by the gripper case
        // would still be set in the control case and make it fail.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        SetCursorPos(c.at.x, c.at.y);
        b.bar->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(b.bar->GetSafeHwnd()), HTCLIENT);
        EXPECT_EQ(GetCursor() == LoadCursor(nullptr, IDC_SIZEALL), c.sizeAll) << c.name;
    }
}

// Covers a hidden button from the resource and one added later. Comparing pointers shows that the
// bar still holds the same objects, and not new ones with the same ids.
TEST(ToolBarCustomizeList, HiddenButtonsKeepTheirOwnSettingsAndNoneIsLost) {
    LoadedBar b;
    CSTKControl* mine = b.bar->GetControls()->FindControl(102);
    // A control freshly loaded from the resource would not have this caption, so it gives a
    // replacement away.
    mine->SetCaption("Mine");
    mine->SetHideFlag(stkHideCustomize, TRUE);
    // A button added later and then hidden by the user too.
    CSTKControl* later = b.bar->GetControls()->Add(stkControlButton, 300);
    later->SetHideFlag(stkHideCustomize, TRUE);
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&b.bars);
    b.bar->BuildCustomizePopup(popup);
    // The user's own control is back at its place, not a fresh copy.
    EXPECT_EQ(b.bar->GetControls()->FindControl(102), mine);
    EXPECT_EQ(std::string(popup->GetControl(2)->GetCaption().GetString()), "Mine");
    EXPECT_EQ(b.bar->GetControls()->FindControl(300), later);
    EXPECT_EQ(idsOf(b.bar), (std::vector<int>{100, 101, 102, 300}));
    EXPECT_EQ(entriesOf(popup),
              (std::vector<Entry>{{100, 1, 1}, {101, 1, 1}, {102, 0, 1}, {300, 0, 0}, {kIdResetToolBar, 0, 1}}));
    popup->InternalRelease();
}

// Building the list puts hidden controls back in their places. The control must come through that
// with the very action it had before.
TEST(ToolBarCustomizeList, AHiddenButtonKeepsItsAction) {
    LoadedBar bound(true);
    CSTKControl* withAction = bound.bar->GetControls()->FindControl(101);
    ASSERT_NE(withAction->GetAction(), nullptr);
    CSTKControlAction* action = withAction->GetAction();
    withAction->SetHideFlag(stkHideCustomize, TRUE);
    CSTKPopupBar* list = CSTKPopupBar::CreatePopupBar(&bound.bars);
    bound.bar->BuildCustomizePopup(list);
    EXPECT_EQ(withAction->GetAction(), action);
    list->InternalRelease();
}

// Entering preview twice is the hard case: the second call finds the bar already hidden and must
// not take that for the state to go back to.
TEST(ToolBarWindow, PrintPreviewHidesTheBarAndRestoresItsVisibility) {
    struct Case {
        const char* name;
        bool visible;
        int entries;  // SetPreviewMode(TRUE) calls before leaving
    };
    const Case cases[] = {
        {"visible", true, 1},
        {"hidden", false, 1},
        {"visible, preview entered twice", true, 2},
    };
    for (const Case& c : cases) {
        Bars b(2);
        if (!c.visible)
            b.bar->SetVisible(FALSE);
        for (int i = 0; i < c.entries; ++i)
            b.bar->SetPreviewMode(TRUE);
        EXPECT_FALSE(b.bar->IsVisible()) << c.name;
        EXPECT_FALSE(IsWindowVisible(b.bar->GetSafeHwnd())) << c.name;
        b.bar->SetPreviewMode(FALSE);
        // The bar's own flag and the visibility of its window are checked separately, as they
        // could drift apart.
        EXPECT_EQ(b.bar->IsVisible() != 0, c.visible) << c.name;
        EXPECT_EQ(IsWindowVisible(b.bar->GetSafeHwnd()) != 0, c.visible) << c.name;
    }
}

// The four sides belong to the dock bars 0 to 3, and floating belongs to none. A refused position
// leaves the bar in the top dock bar where it began.
TEST(ToolBarPosition, SidesDockTheBarFourFloatsItAndOtherPositionsChangeNothing) {
    struct Case {
        int position;
        BOOL answer;
        int side;  // the dock bar that holds the bar after, -1 none
        int now;   // the position after
    };
    const Case cases[] = {
        {stkBarTop, TRUE, 0, stkBarTop},
        {stkBarBottom, TRUE, 1, stkBarBottom},
        {stkBarLeft, TRUE, 2, stkBarLeft},
        {stkBarRight, TRUE, 3, stkBarRight},
        {stkBarFloating, TRUE, -1, stkBarFloating},
        {stkBarPopup, FALSE, 0, stkBarTop},
        {stkBarNone, FALSE, 0, stkBarTop},
        {-1, FALSE, 0, stkBarTop},
        {9, FALSE, 0, stkBarTop},
    };
    for (const Case& c : cases) {
        Bars b(2);
        ASSERT_EQ(b.bar->GetDockBar(), b.bars.GetDockBar(0));
        // Cleared first, so that the check at the end sees only what SetPosition did: the layout
        // counts as changed exactly when the position was accepted.
        b.bars.GetOptions().bDirtyState = FALSE;
        EXPECT_EQ(b.bar->SetPosition(c.position), c.answer) << c.position;
        EXPECT_EQ(b.bar->GetPosition(), c.now) << c.position;
        CSTKDockBar* holder = c.side < 0 ? nullptr : b.bars.GetDockBar(c.side);
        EXPECT_EQ(b.bar->GetDockBar(), holder) << c.position;
        const HWND parent = GetParent(b.bar->GetSafeHwnd());
        if (holder) {
            EXPECT_EQ(parent, holder->GetSafeHwnd()) << c.position;
            EXPECT_GE(holder->FindBar(b.bar, -1), 0) << c.position;
        } else {
            // A floating bar is a popup window of its own and must also be gone from the dock bar
            // it came from, so FindBar answers with a negative index.
            EXPECT_NE(GetWindowLongPtr(b.bar->GetSafeHwnd(), GWL_STYLE) & WS_POPUP, 0) << c.position;
            EXPECT_LT(b.bars.GetDockBar(0)->FindBar(b.bar, -1), 0) << c.position;
        }
        EXPECT_EQ(b.bars.GetOptions().bDirtyState, c.answer) << c.position;
    }
    // A bar without command bars cannot move: it only records where it
    // will be made.
    uitest::Screen screen;
    // Made with new because it ends with InternalRelease. SetPosition answers FALSE here and yet
    // stores the side.
    auto* alone = new CSTKToolBar;
    EXPECT_FALSE(alone->SetPosition(stkBarLeft));
    EXPECT_EQ(alone->GetPosition(), stkBarLeft);
    alone->InternalRelease();
}

}  // namespace tool_bar_test
