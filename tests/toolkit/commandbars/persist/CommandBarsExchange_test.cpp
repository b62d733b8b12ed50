/*
 * Saves the command bars of one test frame and loads them into another, then compares ids,
 * properties and whole snapshots. The layout travels as an XML node in memory, as archive bytes or
 * as a settings file, depending on the test. Successful loads are checked for how saved user
 * changes combine with what the loading program built itself, while failed loads must leave the
 * frame's snapshot as it was. Where snapshots are compared before and after a load, layout() runs
 * before each of them, so both describe arranged bars.
 */
#include "toolkit/commandbars/persist/CommandBarsExchange.h"

#include "support/LayoutFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/controls/ControlCustom.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace command_bars_exchange_test {

using namespace win;
using namespace VNT;
using namespace layouttest;
// The fixture's helper, not a neighbour source's own idsOf.
using layouttest::idsOf;

namespace {

// Lines from the layout log land here while logInto is installed as the handler. A test clears the
// list before each case, so it can count the lines of that case alone.
std::vector<std::string> g_logged;
void logInto(const char* line) { g_logged.push_back(line); }

}  // namespace

TEST(CommandBarsExchange, PopupsWithoutAnIdAreNumberedFrom16777216) {
    uitest::Screen screen;
    Frame f;
    CSTKToolBar* user = f.bars.AddToolBar("Mine", 40);
    CSTKPopupBar* popups[3];
    const int given[3] = {0, 0x1000005, 77};
    // The three ids cover the three outcomes. 0 means no id and becomes 16777216; 0x1000005 is
    // 16777221, above the limit of 16777215, and becomes 16777217; 77 is in range and stays.
    for (int i = 0; i < 3; ++i) {
        // The last popup is of the derived toolbar class, so the check after the load can tell
        // whether the class was kept.
        popups[i] = i == 2 ? new CSTKPopupToolBar : new CSTKPopupBar;
        popups[i]->SetBarID(given[i]);
        popups[i]->GetControls()->Add(stkControlButton, 500 + i);
        auto* opener = static_cast<CSTKControlPopup*>(user->GetControls()->Add(stkControlPopup, 400 + i));
        opener->SetCommandBar(popups[i]);
    }
    std::vector<CSTKCommandBar*> list;
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    STKGenerateCommandBarList(&f.bars, list, options);
    // The changed built-in bars are left out: the user's bar and its popups.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], user);
    EXPECT_EQ(list[1]->GetBarID(), 16777216);
    EXPECT_EQ(list[2]->GetBarID(), 16777217);  // above 0xFFFFFF: renumbered
    EXPECT_EQ(list[3]->GetBarID(), 77);
    STKReleaseCommandBarList(list);

    // Saved and loaded elsewhere, each popup control opens its own bar again.
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    ASSERT_TRUE(out.PrepareExchange());
    options.bSerializeControls = TRUE;
    ASSERT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &out, &options));
    // The second frame knows nothing of the popups, so whatever its controls open must have been
    // built from the document.
    Frame g;
    CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
    ASSERT_TRUE(STKCommandBarsDoPropExchange(&g.bars, &in, &options));
    CSTKToolBar* loaded = g.bar(40);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(idsOf(loaded->GetControls()), (std::vector<int>{400, 401, 402}));
    for (int i = 0; i < 3; ++i) {
        CSTKCommandBar* popup = loaded->GetControls()->GetAt(i)->GetCommandBar();
        ASSERT_NE(popup, nullptr) << i;
        EXPECT_EQ(idsOf(popup->GetControls()), std::vector<int>{500 + i}) << i;
        // Only the control at index 2 may open a popup toolbar; the other two must open plain
        // popups.
        EXPECT_EQ(dynamic_cast<CSTKPopupToolBar*>(popup) != nullptr, i == 2) << i;
    }
}

TEST(CommandBarsExchange, AChangedProgramBarAsksBeforeTheUsersControlsReplaceIt) {
    uitest::Screen screen;
    STKSetLayoutLogHandler(logInto);
    // The 0 yields no control id of its own: the five entries give the four ids in newer.
    const UINT changed[] = {100, 101, 0, 102, 103};
    const std::vector<int> saved{100, 102};
    const std::vector<int> newer{100, 101, 102, 103};
    const std::vector<int> older{100, 101, 102};
    // Each row says who changed the bar and what must follow. With both sides changed, yes takes
    // the program's {100, 101, 102, 103} and no keeps the user's {100, 102}. A silent load also
    // keeps the user's controls, but writes a log line in place of the question. If just the
    // program changed, its controls win without a question.
    const struct {
        const char* name;
        bool programChanged;
        bool userChanged;  // the saved bar differs from its originals
        BOOL silent;
        int answer;  // 0: no question
        std::vector<int> controls;
        std::vector<int> originals;
        bool logged;
    } cases[] = {
        {"unchanged program", false, true, FALSE, 0, saved, older, false},
        {"answered yes", true, true, FALSE, IDYES, newer, newer, false},
        {"answered no", true, true, FALSE, IDNO, saved, newer, false},
        {"silent", true, true, TRUE, 0, saved, newer, true},
        {"not customised", true, false, FALSE, 0, newer, newer, false},
    };
    for (const auto& c : cases) {
        g_logged.clear();
        STK_COMMANDBARS_EXCHANGE_OPTIONS options;
        options.bSerializeControls = TRUE;
        options.bSerializeLayout = FALSE;
        options.bSaveOnlyCustomized = FALSE;
        options.bLoadSilent = c.silent;
        CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
        ASSERT_TRUE(out.PrepareExchange());
        {
            // The saving frame lives in its own block and is gone before the loading frame is
            // made. The written document outlives it through the node out.
            Frame f;
            if (c.userChanged)
                f.bar(11)->GetControls()->Remove(f.bar(11)->GetControls()->GetAt(1));
            ASSERT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &out, &options));
        }
        Frame g;
        if (c.programChanged) {
            // The new originals are taken right after the buttons are set, so the load sees a
            // program whose own bar differs from the one the layout was saved against.
            g.bar(11)->SetButtons(changed, 5);
            g.bar(11)->GetControls()->CreateOriginalControls();
        }
        // The box opens inside the load call, so its answer must be queued beforehand. Rows with 0
        // queue nothing, since no box is expected.
        if (c.answer)
            screen.answerNextMessageBox(c.answer);
        // The screen keeps its list of shown boxes across the cases, so the difference from this
        // count is what belongs to the current load.
        const std::size_t boxes = screen.backend().messageBoxesShown().size();
        CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
        ASSERT_TRUE(STKCommandBarsDoPropExchange(&g.bars, &in, &options)) << c.name;
        const auto& shown = screen.backend().messageBoxesShown();
        ASSERT_EQ(shown.size() - boxes, c.answer ? 1u : 0u) << c.name;
        if (c.answer) {
            EXPECT_NE(shown.back().find("the toolbar 'Standard' has changed"), std::string::npos) << shown.back();
        }
        EXPECT_EQ(idsOf(g.bar(11)->GetControls()), c.controls) << c.name;
        // Whichever controls win, the original copy is the loading program's own: {100, 101, 102}
        // where the program is unchanged and {100, 101, 102, 103} elsewhere.
        EXPECT_EQ(idsOf(g.bar(11)->GetControls()->GetOriginalControls()), c.originals) << c.name;
        ASSERT_EQ(g_logged.size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged) {
            EXPECT_NE(g_logged[0].find("'Standard'"), std::string::npos) << g_logged[0];
        }
    }
    // The handler is set for the whole process, so it is taken out again before other tests run.
    STKSetLayoutLogHandler(nullptr);
}

TEST(CommandBarsExchange, TheArchiveFormCarriesTheSameLayout) {
    uitest::Screen screen;
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    options.bSerializeControls = TRUE;
    options.bSerializeOptions = TRUE;
    std::vector<BYTE> bytes;
    std::string expected;
    {
        Frame f;
        arrange(f);
        f.bars.AddToolBar("Mine", 40)->SetButtons(kEdit, 2);
        f.bar(11)->GetControls()->Remove(f.bar(11)->GetControls()->GetAt(0));
        f.bars.GetOptions().animation = 4;
        f.bars.HideCommand(201);
        ACCEL key;
        // With FVIRTKEY the key field is a virtual key code, so this entry binds Shift+F4 to
        // command 300.
        key.fVirt = FVIRTKEY | FSHIFT;
        key.key = VK_F4;
        key.cmd = 300;
        f.bars.GetShortcutManager()->SetAccelerators(&key, 1);
        f.layout();
        bytes = storeArchive(f, options);
        expected = snapshot(f);
    }
    {
        Frame g;
        ASSERT_TRUE(loadArchive(g, bytes, options));
        g.layout();
        EXPECT_EQ(snapshot(g), expected);
        EXPECT_EQ(g.bars.GetOptions().hiddenCommands.count(201), 1u);
    }
    // Cut anywhere, the archive fails and changes nothing.
    for (std::size_t size : {std::size_t(3), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        Frame g;
        // The layout runs before the first snapshot and again before the second, so a difference
        // can come only from the failed load and not from bars that were still to be arranged.
        g.layout();
        const std::string before = snapshot(g);
        EXPECT_FALSE(loadArchive(g, std::vector<BYTE>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)), options))
            << size;
        g.layout();
        EXPECT_EQ(snapshot(g), before) << size;
    }
}

namespace {

// The same number is given to the hosted window as its child id and to the saved custom control as
// its ControlId. That match is how the loaded control finds the window.
constexpr int kHostedId = 1234;

// A program frame that made context menu 5000 itself (or not), with the
// window a saved custom control names.
struct LoadingFrame {
    Frame f;
    CSTKPopupBar* own = nullptr;
    HWND hosted = nullptr;

    explicit LoadingFrame(bool programMadeMenu) {
        if (programMadeMenu) {
            own = CSTKPopupBar::CreatePopupBar(&f.bars);
            own->SetBarID(5000);
            own->GetControls()->Add(stkControlButton, 700);
            own->GetControls()->Add(stkControlButton, 701);
            // The originals are taken with nothing changed afterwards, so this menu stands for the
            // program's untouched {700, 701}.
            own->GetControls()->CreateOriginalControls();
            f.bars.GetContextMenus()->Add(own);
        }
        const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
        // For a child window the menu parameter of CreateWindowEx carries the child id, which is
        // why kHostedId is cast to HMENU.
        hosted = CreateWindowEx(0, cls, "hosted", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, f.site.GetSafeHwnd(),
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kHostedId)), nullptr, nullptr);
    }
};

// Saves a frame whose user changed context menu 5000 (its first item
// removed) and left 5001 alone, with a user bar hosting a window.
std::string saveUserLayout(const std::string& path) {
    Frame f;
    CSTKPopupBar* menus[2];
    // The loop gives menu 5000 the ids 700 and 701, and menu 5001 the ids 710 and 711.
    for (int i = 0; i < 2; ++i) {
        menus[i] = CSTKPopupBar::CreatePopupBar(&f.bars);
        menus[i]->SetBarID(5000 + i);
        menus[i]->GetControls()->Add(stkControlButton, 700 + 10 * i);
        menus[i]->GetControls()->Add(stkControlButton, 701 + 10 * i);
        menus[i]->GetControls()->CreateOriginalControls();
        f.bars.GetContextMenus()->Add(menus[i]);
    }
    // The removal comes after the original copy was taken, so menu 5000 now holds {701} against
    // originals of {700, 701} and counts as changed.
    menus[0]->GetControls()->Remove(menus[0]->GetControls()->GetAt(0));
    CSTKToolBar* user = f.bars.AddToolBar("Mine", 40);
    auto* custom = static_cast<CSTKControlCustom*>(user->GetControls()->Add(stkControlCustom, 800));
    custom->SetBorders(RECT{1, 2, 3, 4});
    custom->SetControlSize(SIZE{80, 20});
    custom->SetVerticalOptions(stkVerticalButton);
    custom->SetControlId(kHostedId);
    user->SetContextMenuPresent(FALSE);
    user->SetCustomizeDialogPresent(FALSE);
    f.layout();
    return savedText(f, path);
}

}  // namespace

TEST(CommandBarsExchange, ChangedContextMenusAndHostedWindowsComeBackFromTheFile) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    const std::string text = saveUserLayout(path);
    EXPECT_NE(text.find("BarID=\"5000\""), std::string::npos);
    // An unchanged context menu is not written.
    EXPECT_EQ(text.find("BarID=\"5001\""), std::string::npos);

    // The same file is loaded twice: once where the program already has menu 5000 and the load
    // must merge into it, and once where the load must create the menu.
    for (bool programMade : {true, false}) {
        LoadingFrame g(programMade);
        ASSERT_TRUE(STKLoadLayoutFile(&g.f.bars, path.c_str())) << programMade;
        CSTKCommandBarsContextMenus* menus = g.f.bars.GetContextMenus();
        // One menu in both rounds: a saved menu with a known id must not be added beside the
        // program's own.
        ASSERT_EQ(menus->GetCount(), 1) << programMade;
        CSTKPopupBar* menu = menus->FindCommandBar(5000);
        ASSERT_NE(menu, nullptr) << programMade;
        EXPECT_TRUE(menu->IsContextMenu());
        EXPECT_EQ(idsOf(menu->GetControls()), std::vector<int>{701}) << programMade;
        // The program's menu keeps its own original copy; a menu the
        // program never made takes the loaded one as its original.
        ASSERT_NE(menu->GetControls()->GetOriginalControls(), nullptr);
        EXPECT_EQ(idsOf(menu->GetControls()->GetOriginalControls()), (std::vector<int>{700, 701})) << programMade;
        if (programMade) {
            // The load fills the existing object instead of replacing it, so the pointer the
            // program holds to its menu stays good.
            EXPECT_EQ(menu, g.own);
        }

        CSTKToolBar* user = g.f.bar(40);
        ASSERT_NE(user, nullptr);
        EXPECT_FALSE(user->IsContextMenuPresent());
        EXPECT_FALSE(user->IsCustomizeDialogPresent());
        auto* custom = dynamic_cast<CSTKControlCustom*>(user->GetControls()->FindControl(800));
        ASSERT_NE(custom, nullptr);
        const RECT b = custom->GetBorders();
        EXPECT_EQ((std::vector<LONG>{b.left, b.top, b.right, b.bottom}), (std::vector<LONG>{1, 2, 3, 4}));
        EXPECT_EQ(custom->GetControlSize().cx, 80);
        EXPECT_EQ(custom->GetControlSize().cy, 20);
        EXPECT_EQ(custom->GetVerticalOptions(), stkVerticalButton);
        EXPECT_EQ(custom->GetControlId(), kHostedId);
        // The control holds the window LoadingFrame made before the load; the file stores its id
        // and not the handle.
        EXPECT_EQ(custom->GetControlWindow(), g.hosted);
    }
}

TEST(CommandBarsExchange, BadContextMenuAndHostedWindowKeysFailTheWholeLoad) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    const std::string good = saveUserLayout(path);
    // Each row turns one valid key of the saved text into one the load must refuse. For instance,
    // 70000 exceeds 65535, the largest 16-bit id, and the vertical option 7 replaces the stored 2.
    const struct {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"no such vertical option", "VerticalOptions=\"2\"", "VerticalOptions=\"7\""},
        {"negative hosted id", "ControlId=\"1234\"", "ControlId=\"-1\""},
        {"hosted id beyond a dialog id", "ControlId=\"1234\"", "ControlId=\"70000\""},
        {"negative border", "Borders=\"1, 2, 3, 4\"", "Borders=\"-1, 2, 3, 4\""},
        {"huge hosted size", "ControlSize=\"80, 20\"", "ControlSize=\"80, 2000000\""},
        {"two context menus with one id", "BarID=\"5000\"", "BarID=\"5000\" ContextMenu=\"1\""},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        // Doubling a menu needs a whole element copied, which a single replacement of text cannot
        // do, so this row is picked out by name.
        if (std::string(c.name) == "two context menus with one id") {
            // A second copy of the saved menu.
            const std::size_t at = bad.find("<CommandBar Class=\"CSTKPopupBar\"");
            ASSERT_NE(at, std::string::npos);
            const std::size_t end = bad.find("</CommandBar>", at);
            ASSERT_NE(end, std::string::npos);
            // 13 is the length of the closing tag "</CommandBar>", so the copy ends just behind it
            // and is inserted at that same place.
            const std::string item = bad.substr(at, end + 13 - at);
            bad.insert(end + 13, item);
        } else {
            // A key that is not found stops the test here; otherwise the unchanged file would be
            // loaded and the case would say nothing about the bad value.
            ASSERT_TRUE(replaceOnce(bad, c.from, c.to)) << c.name;
        }
        writeFile(path, bad);
        // The frame has its own menu 5000, so a load that failed halfway could be seen in its
        // controls as well as in the snapshot.
        LoadingFrame g(true);
        g.f.layout();
        const std::string before = snapshot(g.f);
        EXPECT_FALSE(STKLoadLayoutFile(&g.f.bars, path.c_str())) << c.name;
        g.f.layout();
        EXPECT_EQ(snapshot(g.f), before) << c.name;
        EXPECT_EQ(idsOf(g.own->GetControls()), (std::vector<int>{700, 701})) << c.name;
    }
}

namespace {

// The frame's menu bar, docked at the top.
CSTKMenuBar* addMenuBar(Frame& f) {
    auto* bar = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
    // The bar needs its command bars before addDocumentMenu runs, since that helper passes
    // bar->GetCommandBars() on to each menu.
    bar->SetCommandBars(&f.bars);
    bar->SetTitle("Menu Bar");
    EXPECT_TRUE(f.bars.DockCommandBar(bar, 0));
    f.bars.SetMenuBar(bar);
    return bar;
}

// A document menu of the bar with the ids; changed removes its last item
// after the original copy was taken.
void addDocumentMenu(CSTKMenuBar* bar, UINT id, std::vector<int> ids, bool changed) {
    // No changed flag is set here. The save has to find the change from the difference between the
    // current controls and the original copy.
    auto* info = new CSTKMenuBarMDIMenuInfo(bar->GetCommandBars(), id);
    for (int control : ids)
        info->GetControls()->Add(stkControlButton, control);
    info->GetControls()->CreateOriginalControls();
    if (changed)
        info->GetControls()->Remove(info->GetControls()->GetAt(info->GetControls()->GetCount() - 1));
    bar->GetMDIMenus()->SetAt(id, info);
}

}  // namespace

TEST(CommandBarsExchange, ChangedDocumentMenusReachTheProgramsMenuBar) {
    uitest::Screen screen;
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    options.bSerializeControls = TRUE;
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    ASSERT_TRUE(out.PrepareExchange());
    {
        Frame f;
        CSTKMenuBar* bar = addMenuBar(f);
        addDocumentMenu(bar, 130, {900, 901}, true);
        addDocumentMenu(bar, 131, {910, 911}, true);
        addDocumentMenu(bar, 132, {920, 921}, false);
        ASSERT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &out, &options));
        // Saving is over: the bar no longer stands switched for it.
        EXPECT_FALSE(bar->IsSwitchedForSave());
    }
    Frame g;
    CSTKMenuBar* bar = addMenuBar(g);
    // The program already made document menu 131: the saved one is skipped.
    addDocumentMenu(bar, 131, {950}, false);
    CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
    ASSERT_TRUE(STKCommandBarsDoPropExchange(&g.bars, &in, &options));
    CSTKMenuBarMDIMenus* menus = bar->GetMDIMenus();
    // The two are 130 from the document and the program's own 131. Menu 132 equalled its originals
    // when saved, so it does not arrive.
    EXPECT_EQ(menus->GetCount(), 2);
    ASSERT_NE(menus->Lookup(130), nullptr);
    EXPECT_EQ(idsOf(menus->Lookup(130)->GetControls()), std::vector<int>{900});
    ASSERT_NE(menus->Lookup(131), nullptr);
    EXPECT_EQ(idsOf(menus->Lookup(131)->GetControls()), std::vector<int>{950});
    EXPECT_EQ(menus->Lookup(132), nullptr);
}

TEST(CommandBarsExchange, SavingDuringAPrintPreviewEndsItAndKeepsTheBarsShown) {
    uitest::Screen screen;
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    std::vector<BYTE> bytes;
    {
        Frame f;
        // This bar is hidden before the preview starts. It must stay hidden after the load, while
        // the bars hidden by the preview must come back.
        f.bar(13)->SetVisible(FALSE);
        f.layout();
        f.bars.OnSetPreviewMode(TRUE);
        ASSERT_FALSE(f.bar(11)->IsVisible());
        bytes = storeArchive(f, options);
        EXPECT_TRUE(f.bar(11)->IsVisible());
        // A count of 0 shows that no disabling of the shortcuts is left over from the preview.
        EXPECT_EQ(f.bars.GetShortcutManager()->GetDisableCount(), 0);
    }
    Frame g;
    ASSERT_TRUE(loadArchive(g, bytes, options));
    EXPECT_TRUE(g.bar(11)->IsVisible());
    EXPECT_TRUE(g.bar(12)->IsVisible());
    EXPECT_FALSE(g.bar(13)->IsVisible());
}

}  // namespace command_bars_exchange_test
