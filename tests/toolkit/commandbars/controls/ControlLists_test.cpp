/*
 * Checks the placeholder controls that turn into lists when a menu is laid out, together with
 * their numbered captions and the grid selector. A placeholder is made from its command id; its
 * OnCalcDynamicSize removes the temporary items of the last layout and puts new ones behind
 * itself, taken from the MDI children, the recent files or the tool bars. It then hides itself if
 * it has items to show. With none, or in customise mode, the menus here show the placeholder
 * instead, except that the object verbs stay hidden outside customise mode. Each test therefore
 * sets up its source first, expands the menu, and then reads the items.
 */
#include "toolkit/commandbars/controls/ControlLists.h"

#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CWinApp.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace control_lists_test {

using namespace win;
using namespace VNT;

namespace {

// A popup menu of the command bars holding one placeholder of the id.
struct Menu {
    CSTKPopupBar* popup = new CSTKPopupBar;
    CSTKControl* placeholder;

    // The placeholder stands between two ordinary controls. The one before it means that a list is
    // not first in its menu and so starts a group; the one after it marks where the temporary
    // items end.
    Menu(CSTKCommandBars* bars, int id) {
        popup->SetCommandBars(bars);
        popup->GetControls()->Add(stkControlButton, 1);
        // Asks for a button, but Add picks the list kind from the id.
        placeholder = popup->GetControls()->Add(stkControlButton, id);
        popup->GetControls()->Add(stkControlButton, 2);
    }
    ~Menu() { popup->InternalRelease(); }
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Runs the placeholder's layout step directly, without showing the menu. Pointers from an
    // earlier items() call must not be used afterwards, because the step replaces the items.
    void expand() { placeholder->OnCalcDynamicSize(0); }
    // The temporary items after the placeholder.
    std::vector<CSTKControl*> items() const {
        std::vector<CSTKControl*> out;
        CSTKControls* controls = popup->GetControls();
        // Stops at the first control that is not temporary, which at the latest is the closing
        // button.
        for (int i = placeholder->GetIndex() + 1; i < controls->GetCount() && controls->GetAt(i)->IsTemporary(); ++i)
            out.push_back(controls->GetAt(i));
        return out;
    }
    // Looks at the generic hide reason alone; other reasons do not count.
    bool placeholderShows() const { return (placeholder->GetHideFlags() & stkHideGeneric) == 0; }
};

// An MDI frame with command bars and children titled as given.
struct MdiSet {
    CMDIFrameWnd* frame = new CMDIFrameWnd;
    CSTKCommandBars bars;
    std::vector<CMDIChildWnd*> children;

    explicit MdiSet(const std::vector<std::string>& titles) {
        frame->Create(nullptr, "Frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600});
        bars.SetSite(frame);
        for (const std::string& title : titles) {
            auto* child = new CMDIChildWnd;
            child->Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                          frame);
            children.push_back(child);
        }
    }
    // An MFC frame window deletes its own object when its window is destroyed, so the frame is
    // destroyed here and not deleted. Its children go with it.
    ~MdiSet() {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    MdiSet(const MdiSet&) = delete;
    MdiSet& operator=(const MdiSet&) = delete;
};

// A plain (not MDI) site with command bars.
struct PlainSet {
    bartest::Site site;
    CSTKCommandBars bars;

    explicit PlainSet(RECT rect = RECT{0, 0, 400, 300}) {
        // The site needs its window before the command bars are attached to it.
        site.make(rect);
        bars.SetSite(&site);
    }
};

}  // namespace

TEST(ControlLists, NumberedCaptionsShowAmpersandsAndMnemonicsUpToTen) {
    // The digit carries the mnemonic up to 9, and for 10 the mnemonic is the 0. From 11 on there
    // is none, and a number of 0 leaves out the prefix. Each ampersand of the text is doubled, so
    // "&&" becomes "&&&&".
    const struct {
        const char* text;
        int number;
        const char* caption;
    } cases[] = {
        {"Notes", 1, "&1 Notes"},  {"Notes", 9, "&9 Notes"}, {"Notes", 10, "1&0 Notes"},
        {"Notes", 11, "11 Notes"}, {"Notes", 0, "Notes"},    {"R&D && more", 2, "&2 R&&D &&&& more"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(STKNumberedCaption(c.text, c.number), c.caption) << c.text << " " << c.number;
}

TEST(ControlLists, PlaceholderIdsMakeTheirListKinds) {
    uitest::Screen screen;
    CSTKControls controls;
    // The type asked for is a plain button each time; the id alone decides which class is made.
    EXPECT_NE(dynamic_cast<CSTKControlWindowList*>(controls.Add(stkControlButton, kIdWindowList)), nullptr);
    EXPECT_NE(dynamic_cast<CSTKControlWorkspaceActions*>(controls.Add(stkControlButton, kIdWorkspaceActions)), nullptr);
    EXPECT_NE(dynamic_cast<CSTKControlRecentFileList*>(controls.Add(stkControlButton, kIdRecentFileFirst)), nullptr);
    EXPECT_NE(dynamic_cast<CSTKControlToolbars*>(controls.Add(stkControlButton, kIdToolBarsList)), nullptr);
    // The object verbs only from the menu item that stands for them.
    CSTKControl* verbs = STKCreateListControl(kIdOleVerbs, "<<OLE VERBS GO HERE>>");
    EXPECT_NE(dynamic_cast<CSTKControlOleItems*>(verbs), nullptr);
    // The function hands its caller a reference, and this control never joins a list that would
    // release it.
    verbs->InternalRelease();
    EXPECT_EQ(STKCreateListControl(kIdOleVerbs, "Edit"), nullptr);
    EXPECT_EQ(STKCreateListControl(101, ""), nullptr);
}

TEST(ControlLists, TheWindowListShowsTheFirstNineChildrenNumberedWithTheActiveChecked) {
    uitest::Screen screen;
    std::vector<std::string> titles;
    for (int i = 1; i <= 12; ++i)
        titles.push_back(i == 3 ? "R&D plan" : "Doc" + std::to_string(i));
    // Twelve children, three more than the list has room for once one is hidden.
    MdiSet set(titles);
    set.frame->MDIActivate(set.children[4]);
    // A hidden child takes no number.
    set.children[1]->ShowWindow(SW_HIDE);
    Menu menu(&set.bars, kIdWindowList);
    menu.expand();
    // Without the removal of the earlier items there would be eighteen.
    menu.expand();  // again: the items of the last time go first

    const std::vector<CSTKControl*> items = menu.items();
    ASSERT_EQ(items.size(), 9u);
    EXPECT_FALSE(menu.placeholderShows());
    // Ids follow a child's place among all children, numbers only the visible ones. The hidden
    // second child therefore leaves a gap at first + 1, while "R&D plan" has id first + 2 and
    // number 2. The nine places end with Doc10, so Doc11 and Doc12 are left out.
    const int first = AFX_IDM_FIRST_MDICHILD;
    const std::vector<int> ids{first,     first + 2, first + 3, first + 4, first + 5,
                               first + 6, first + 7, first + 8, first + 9};
    const std::vector<std::string> captions{"&1 Doc1", "&2 R&&D plan", "&3 Doc4", "&4 Doc5", "&5 Doc6",
                                            "&6 Doc7", "&7 Doc8",      "&8 Doc9", "&9 Doc10"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->GetID(), ids[i]) << i;
        EXPECT_EQ(std::string(items[i]->GetCaption()), captions[i]) << i;
        // The active child is children[4], whose id is first + 4.
        EXPECT_EQ(items[i]->GetChecked(), items[i]->GetID() == first + 4 ? 1 : 0) << i;
        EXPECT_EQ(items[i]->GetHelpId(), kIdActivateWindow);
        EXPECT_TRUE(items[i]->GetFlags() & stkFlagManualUpdate);
        EXPECT_EQ(items[i]->GetBeginGroup(), i == 0);
    }
    EXPECT_EQ(std::string(items[0]->GetDescription()), "Activate this window");

    // Choosing an item activates its child.
    items[2]->OnExecute();
    ASSERT_NE(set.frame->MDIGetActive(), nullptr);
    EXPECT_EQ(set.frame->MDIGetActive()->GetSafeHwnd(), set.children[3]->GetSafeHwnd());

    // In customise mode the placeholder shows itself instead.
    set.bars.SetCustomizeMode(TRUE);
    menu.expand();
    EXPECT_TRUE(menu.items().empty());
    EXPECT_TRUE(menu.placeholderShows());
}

TEST(ControlLists, TheWindowListOfAFrameWithoutChildrenShowsItsPlaceholder) {
    uitest::Screen screen;
    // The site is not an MDI frame, so there are no children to list.
    PlainSet set;
    Menu menu(&set.bars, kIdWindowList);
    menu.expand();
    EXPECT_TRUE(menu.items().empty());
    EXPECT_TRUE(menu.placeholderShows());
}

TEST(ControlLists, TheRecentFileListGreysItsPlaceholderWhileEmpty) {
    uitest::Screen screen;
    CWinApp app("Probe");
    // The placeholder is not handed the list; it reaches it through the application object, which
    // therefore has to exist before the menu is expanded.
    app.m_pRecentFileList = std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
    PlainSet set;
    Menu menu(&set.bars, kIdRecentFileFirst);
    menu.expand();
    EXPECT_TRUE(menu.items().empty());
    EXPECT_TRUE(menu.placeholderShows());
    EXPECT_EQ(menu.placeholder->GetEnabled(), 0);

    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    app.m_pRecentFileList->Add("/elsewhere/older.txt");
    // Added last, so listed first. The file lies under the current folder and is shown relative to
    // it as sub/A&B.txt, while the other keeps its full path.
    app.m_pRecentFileList->Add((std::string(folder) + "/sub/A&B.txt").c_str());
    menu.expand();
    const std::vector<CSTKControl*> items = menu.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(menu.placeholderShows());
    EXPECT_EQ(items[0]->GetID(), kIdRecentFileFirst);
    EXPECT_EQ(std::string(items[0]->GetCaption()), "&1 sub/A&&B.txt");
    EXPECT_EQ(items[1]->GetID(), kIdRecentFileFirst + 1);
    EXPECT_EQ(std::string(items[1]->GetCaption()), "&2 /elsewhere/older.txt");
    // Not the first control of its menu: the list starts a group.
    EXPECT_TRUE(items[0]->GetBeginGroup());
    EXPECT_FALSE(items[1]->GetBeginGroup());
}

TEST(ControlLists, TheToolBarsListTogglesTheBarsThatMayClose) {
    uitest::Screen screen;
    PlainSet set(RECT{0, 0, 800, 600});
    set.bars.EnableDocking();
    CSTKToolBar* standard = set.bars.AddToolBar("&Standard", 11);
    CSTKToolBar* fixed = set.bars.AddToolBar("Fixed", 12);
    // A bar that may not be closed is left out of the list, whereas the hidden one below is listed
    // without a check mark.
    fixed->SetCloseable(FALSE);
    CSTKToolBar* view = set.bars.AddToolBar("View", 13);
    view->SetVisible(FALSE);
    Menu menu(&set.bars, kIdToolBarsList);
    // The first item takes over the group start of the placeholder it replaces.
    menu.placeholder->SetBeginGroup(TRUE);
    menu.expand();
    menu.expand();
    std::vector<CSTKControl*> items = menu.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(menu.placeholderShows());
    // The ampersand of the bar's title is shown as text and not used as a mnemonic.
    EXPECT_EQ(std::string(items[0]->GetCaption()), "&&Standard");
    EXPECT_EQ(items[0]->GetChecked(), 1);
    EXPECT_TRUE(items[0]->GetBeginGroup());
    EXPECT_EQ(std::string(items[1]->GetCaption()), "View");
    EXPECT_EQ(items[1]->GetChecked(), 0);
    EXPECT_FALSE(items[1]->GetBeginGroup());

    // Executing an item flips the visibility of its bar: the hidden one appears and the visible
    // one goes. The item pointers are still good because no layout has run since they were read.
    items[1]->OnExecute();
    EXPECT_TRUE(view->IsVisible());
    items[0]->OnExecute();
    EXPECT_FALSE(standard->IsVisible());

    // The tool-bars popup of the command bars ends with the customise
    // entry when the bars may be customised.
    for (BOOL customizable : {FALSE, TRUE}) {
        set.bars.SetCustomizable(customizable);
        CSTKPopupBar* popup = new CSTKPopupBar;
        popup->SetCommandBars(&set.bars);
        // Fills a popup directly, with no placeholder. The two closeable bars come first, and the
        // customise entry makes a third; it starts a group and is a lasting control, so a later
        // refill would not count it among the list's items.
        CSTKControlToolbars::FillToolBarsList(popup, 0, kIdToolBarsList, TRUE, FALSE);
        CSTKControls* controls = popup->GetControls();
        ASSERT_EQ(controls->GetCount(), customizable ? 3 : 2);
        EXPECT_FALSE(controls->GetAt(0)->GetBeginGroup());
        if (customizable) {
            EXPECT_EQ(controls->GetAt(2)->GetID(), 35001);  // customise
            EXPECT_FALSE(controls->GetAt(2)->IsTemporary());
            EXPECT_TRUE(controls->GetAt(2)->GetBeginGroup());
        }
        popup->InternalRelease();
    }

    set.bars.SetCustomizeMode(TRUE);
    menu.expand();
    EXPECT_TRUE(menu.items().empty());
    EXPECT_TRUE(menu.placeholderShows());
}

TEST(ControlLists, VerbsAndWorkspacePlaceholdersWithoutDocumentsOrTabs) {
    uitest::Screen screen;
    MdiSet set({"Doc1"});
    {
        Menu menu(&set.bars, kIdWorkspaceActions);
        menu.expand();
        EXPECT_TRUE(menu.items().empty());
        EXPECT_TRUE(menu.placeholderShows());
    }
    Menu menu(&set.bars, 1);
    auto* verbs = STKCreateListControl(kIdOleVerbs, "<<OLE VERBS GO HERE>>");
    // Puts the verbs control into the popup, which looks after it from here, so the test does not
    // release it.
    menu.popup->GetControls()->SetupControl(verbs, kIdOleVerbs, CString(), 1, FALSE);
    verbs->OnCalcDynamicSize(0);
    // With no document there are no verbs, and this placeholder hides itself, unlike the workspace
    // one above. Customise mode brings it back so that it can be seen and moved.
    EXPECT_TRUE(verbs->GetHideFlags() & stkHideGeneric);
    set.bars.SetCustomizeMode(TRUE);
    verbs->OnCalcDynamicSize(0);
    EXPECT_FALSE(verbs->GetHideFlags() & stkHideGeneric);
}

TEST(ControlLists, TheSelectorGrowsItsSelectionWithThePointer) {
    uitest::Screen screen;
    PlainSet set;
    Menu menu(&set.bars, 1);
    auto* selector = new CSTKControlSelector;
    menu.popup->GetControls()->InsertAt(selector, -1);
    // Five by four cells of 20 by 10 pixels give the 100 by 40 size checked below.
    selector->SetItems(SIZE{5, 4}, SIZE{12, 12}, SIZE{20, 10});
    selector->SetID(700);
    selector->SetRect(RECT{10, 10, 110, 50});
    EXPECT_EQ(selector->GetSize(nullptr).cx, 100);
    EXPECT_EQ(selector->GetSize(nullptr).cy, 40);

    // The selection runs from the top-left cell to the one under the pointer. At (55, 25) the
    // offsets are 45 and 15: 45 / 20 = 2 and 15 / 10 = 1, and one more on each axis gives 3
    // columns and 2 rows. A point outside the rectangle selects nothing.
    const struct {
        POINT at;
        int columns;
        int rows;
    } moves[] = {{{11, 11}, 1, 1}, {{55, 25}, 3, 2}, {{109, 49}, 5, 4}, {{5, 5}, 0, 0}};
    for (const auto& m : moves) {
        selector->OnMouseMove(m.at);
        EXPECT_EQ(selector->GetSelection().cx, m.columns) << m.at.x;
        EXPECT_EQ(selector->GetSelection().cy, m.rows) << m.at.x;
    }
    // A release without a selection executes nothing.
    selector->OnLButtonUp(POINT{5, 5});
    EXPECT_EQ(selector->GetLastExecuted().cx, 0);
    selector->OnMouseMove(POINT{55, 25});
    // The release takes the selection the pointer has made and records it as the last one
    // executed.
    selector->OnLButtonUp(POINT{55, 25});
    EXPECT_EQ(selector->GetLastExecuted().cx, 3);
    EXPECT_EQ(selector->GetLastExecuted().cy, 2);

    // Each layout starts again from nothing selected.
    selector->OnCalcDynamicSize(0);
    EXPECT_EQ(selector->GetSelection().cx, 0);
    EXPECT_EQ(selector->GetShownCount().cx, 5);
}

}  // namespace control_lists_test
