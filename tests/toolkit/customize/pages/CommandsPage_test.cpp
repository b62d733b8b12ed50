/*
 * Checks how the Commands page builds its categories from a menu, and what a drag from its list or
 * off a bar leaves on the bars. The drag tests put DoModal on the screen's script as one step. A
 * second step, which runs while the modal loop waits, reads the window rects and queues the mouse
 * input. Results go into locals, a last queued step cancels the sheet, and the expectations are
 * checked once screen.run() has returned.
 */
#include "toolkit/customize/pages/CommandsPage.h"

#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Menus.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

class CommandsTestApp : public CWinApp {
public:
    CommandsTestApp() : CWinApp("CommandsTests") {}
};

// A menu with "&File" (New 100, Open 101, a separator), "&Edit\tAlt+E" (Cut
// 200) and a second "File" (Save 102).
HMENU commandsTestMenu() {
    // The popups hang below the menu that is returned, so one DestroyMenu by the caller frees them
    // too.
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&New");
    AppendMenu(file, MF_STRING, 101, "&Open");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, 200, "Cu&t");
    HMENU file2 = CreatePopupMenu();
    AppendMenu(file2, MF_STRING, 102, "&Save");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    // The category test expects the plain name "Edit", so both the ampersand and the text after
    // the tab must be dropped from a category's name.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit\tAlt+E");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file2), "File");
    return menu;
}

// Collects the ids in bar order and skips temporary controls, so the expected lists hold just what
// a test or a drop has put there.
std::vector<int> idsOf(const CSTKControls* controls) {
    std::vector<int> ids;
    for (int i = 0; i < controls->GetCount(); ++i)
        if (!controls->GetAt(i)->IsTemporary())
            ids.push_back(controls->GetAt(i)->GetID());
    return ids;
}

// Two customizable bars below each other: "Standard" with button 300 at y 0 to 30 and "Second"
// with 400 and 401 at y 40 to 70. Members are destroyed in reverse order, so the bars go before
// the site window they were created on, and the screen goes last.
struct Commands {
    uitest::Screen screen;
    CommandsTestApp app;
    bartest::Site site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;
    CSTKToolBar* second = nullptr;
    Commands() {
        site.make(RECT{0, 0, 900, 700});
        bars.SetSite(&site);
        bars.SetCustomizable(TRUE);
        bar = place("Standard", 100, 0, {300});
        second = place("Second", 101, 40, {400, 401});
    }
    // Runs before the members are destroyed, so the shared mouse manager drops its tracking while
    // the bars still exist.
    ~Commands() { CSTKMouseManager::Instance().SendTrackLostAll(); }
    CSTKToolBar* place(const char* title, int id, int top, std::vector<int> buttons) {
        auto* b = static_cast<CSTKToolBar*>(bars.AddToolBar());
        b->SetTitle(title);
        b->SetBarID(id);
        b->SetPosition(stkBarTop);
        b->CreateBar(&site, RECT{0, top, 600, top + 30});
        for (int button : buttons)
            b->GetControls()->Add(stkControlButton, button)->SetCaption(("B" + std::to_string(button)).c_str());
        // The tests aim the mouse by the controls' rects, so the layout for a 600-pixel row is
        // committed before anything reads them.
        b->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
        return b;
    }
};

}  // namespace

TEST(CommandsPage, CategoriesFromMenusShareNamesAndCombine) {
    Commands f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKCustomizeCommandsPage& page = *sheet.GetCommandsPage();
    HMENU menu = commandsTestMenu();
    ASSERT_TRUE(page.AddMenuCategories(menu));
    // Added after the menu's categories, because it combines those already present. Its ids follow
    // category order, not menu order: 102 comes before 200, as the second "File" has joined the
    // first one ahead of "Edit".
    page.InsertCombinedCategory(9169);
    ASSERT_TRUE(page.InsertMenuBarCategory(menu, 9174));
    page.InsertEmptyMenuCategory(9162);
    // The menu is destroyed before the checks, so the categories must hold controls of their own
    // and not depend on the menu handle.
    DestroyMenu(menu);
    struct Expect {
        const char* name;
        std::vector<int> ids;
    };
    // The separator in the first "File" adds no id. "Built-in Menus" has three entries of id 0,
    // one for each popup of the menu, so here the two "File" menus are not merged.
    const Expect expected[] = {
        {"File", {100, 101, 102}},     {"Edit", {200}},   {"All Commands", {100, 101, 102, 200}},
        {"Built-in Menus", {0, 0, 0}}, {"New Menu", {0}},
    };
    ASSERT_EQ(page.GetCategoryCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::string(page.GetCategory(i)->name.GetString()), expected[i].name);
        EXPECT_EQ(idsOf(page.GetCategory(i)->controls), expected[i].ids) << expected[i].name;
    }
    const CSTKControl* newMenu = page.GetCategory(4)->controls->GetAt(0);
    EXPECT_EQ(newMenu->GetType(), stkControlPopup);
    EXPECT_EQ(std::string(newMenu->GetCaption().GetString()), "New Menu");
    // A second set-up with a name in another case makes its own category.
    EXPECT_NE(page.FindOrAddCategory("file"), page.GetCategory(0)->controls);
    EXPECT_EQ(page.FindOrAddCategory("File"), page.GetCategory(0)->controls);
    // A null menu is refused with FALSE.
    EXPECT_FALSE(page.AddMenuCategories(static_cast<HMENU>(nullptr)));
}

// Each row gives where the drag starts, where it goes, how it ends, and the ids that must then be
// on both bars. In the rows 2 is a plain drop, 1 a copy with Ctrl, 0 a release over the sheet and
// 5 a cancelled drag.
TEST(CommandsPage, DragResultsByModifierAndTarget) {
    enum Source { fromList, fromBar };
    enum Target { onBar, onSecond, overSheet };
    enum Ending { release, ctrlRelease, escape, rightButton };
    struct Case {
        const char* name;
        Source source;
        Target target;
        Ending ending;
        int result;
        std::vector<int> bar, second;  // the ids on the bars after it
    };
    const Case cases[] = {
        {"list to bar", fromList, onBar, release, 2, {300, 100}, {400, 401}},
        {"list to bar, Ctrl", fromList, onBar, ctrlRelease, 1, {300, 100}, {400, 401}},
        {"list, Escape", fromList, onBar, escape, 5, {300}, {400, 401}},
        {"list, right button", fromList, onBar, rightButton, 5, {300}, {400, 401}},
        {"list over the sheet", fromList, overSheet, release, 0, {300}, {400, 401}},
        {"bar to bar moves", fromBar, onSecond, release, 2, {}, {400, 401, 300}},
        {"bar to bar, Ctrl copies", fromBar, onSecond, ctrlRelease, 1, {300}, {400, 401, 300}},
        {"bar, Escape", fromBar, onSecond, escape, 5, {300}, {400, 401}},
    };
    for (const Case& c : cases) {
        // A drop changes the bars, so each case builds its own fixture and sheet.
        Commands f;
        CSTKCustomizeSheet sheet(&f.bars);
        CSTKCustomizeCommandsPage& page = *sheet.GetCommandsPage();
        HMENU menu = commandsTestMenu();
        page.AddMenuCategories(menu);
        DestroyMenu(menu);
        auto& s = f.screen.script();
        // No row expects -1, so a script that ends before the drag result is read shows up in the
        // list cases.
        int result = -1;
        s.call([&] { sheet.DoModal(); });
        // Everything after the sheet opens is queued once its windows exist.
        s.call([&] {
            // Page 1 is the Commands page. It is made active first because the list's window and
            // item rects are needed to aim the drag.
            sheet.SetActivePage(1);
            const HWND list = page.GetCommandsList().GetSafeHwnd();
            auto& q = f.screen.script();
            const RECT& last = f.bar->GetControl(0)->GetRect();
            const RECT& end = f.second->GetControl(1)->GetRect();
            // A point 20 pixels right of button 300, beyond the last control, so the drop goes to
            // the end: {300} becomes {300, 100}.
            const POINT onBarEnd{last.right + 20, (last.top + last.bottom) / 2};
            // Two pixels inside the right edge of 401, so the drop goes behind it: {400, 401}
            // becomes {400, 401, 300}.
            const POINT onSecondEnd{end.right - 2, (end.top + end.bottom) / 2};
            if (c.source == fromList) {
                RECT item{};
                // Item 0 is the first command of the first category, "New" with id 100, the id the
                // list rows expect on the bar.
                page.GetCommandsList().GetItemRect(0, &item);
                q.move(list, POINT{item.left + 5, (item.top + item.bottom) / 2}).down();
            } else {
                const RECT& r = f.bar->GetControl(0)->GetRect();
                q.move(f.bar->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}).down();
            }
            if (c.target == overSheet) {
                RECT sr{};
                GetWindowRect(sheet.GetSafeHwnd(), &sr);
                // Every target is reached in two moves a few pixels apart, so the pointer also
                // moves within the target before the drag ends.
                q.moveTo(POINT{(sr.left + sr.right) / 2, sr.top + 10})
                    .moveTo(POINT{(sr.left + sr.right) / 2, sr.top + 12});
            } else if (c.target == onBar) {
                q.move(f.bar->GetSafeHwnd(), POINT{onBarEnd.x - 1, onBarEnd.y}).move(f.bar->GetSafeHwnd(), onBarEnd);
            } else {
                q.move(f.second->GetSafeHwnd(), POINT{onSecondEnd.x - 3, onSecondEnd.y})
                    .move(f.second->GetSafeHwnd(), onSecondEnd);
            }
            switch (c.ending) {
            case release: q.up(); break;
            // Ctrl goes down only when the drag is already over its target and is still held at
            // the release, so the choice between move and copy must follow the key's state at the
            // end of the drag.
            case ctrlRelease: q.keyDown(VK_CONTROL).up().keyUp(VK_CONTROL); break;
            // Escape comes while the button is held. The release after it must not drop anything.
            case escape: q.key(VK_ESCAPE).up(); break;
            // Pressing the right button during a left-button drag cancels it like Escape. The left
            // button is released last.
            case rightButton: q.down(1).up(1).up(); break;
            }
            // Queued behind the mouse input, so the drag is over when the result is read.
            // Cancelling the sheet then lets DoModal return.
            q.call([&] {
                result = page.GetCommandsList().GetLastDragResult();
                sheet.PressButton(PSBTN_CANCEL);
            });
        });
        f.screen.run();
        // The result is kept by the commands list, so it is compared for drags that began there.
        // Drags from a bar are judged by the ids on the two bars.
        if (c.source == fromList)
            EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(idsOf(f.bar->GetControls()), c.bar) << c.name;
        EXPECT_EQ(idsOf(f.second->GetControls()), c.second) << c.name;
    }
}

TEST(CommandsPage, TheNewMenuEntryDropsAFreshMenuEachTime) {
    Commands f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKCustomizeCommandsPage& page = *sheet.GetCommandsPage();
    // This is the only category added, so item 0 of the list is the "New Menu" entry.
    page.InsertEmptyMenuCategory(9162);
    auto& s = f.screen.script();
    s.call([&] { sheet.DoModal(); });
    s.call([&] {
        sheet.SetActivePage(1);
        const HWND list = page.GetCommandsList().GetSafeHwnd();
        RECT item{};
        page.GetCommandsList().GetItemRect(0, &item);
        const RECT& last = f.bar->GetControl(0)->GetRect();
        const POINT onBarEnd{last.right + 20, (last.top + last.bottom) / 2};
        auto& q = f.screen.script();
        // Both drags use the same points, worked out before the first drop. The script's time is
        // moved on by 1000 after each, which keeps the two presses apart.
        for (int i = 0; i < 2; ++i)
            q.move(list, POINT{item.left + 5, (item.top + item.bottom) / 2})
                .down()
                .move(f.bar->GetSafeHwnd(), POINT{onBarEnd.x - 1, onBarEnd.y})
                .move(f.bar->GetSafeHwnd(), onBarEnd)
                .up()
                .advance(1000);
        q.call([&] { sheet.PressButton(PSBTN_CANCEL); });
    });
    f.screen.run();
    std::vector<CSTKControl*> placed;
    for (int i = 0; i < f.bar->GetControlCount(); ++i)
        if (!f.bar->GetControl(i)->IsTemporary())
            placed.push_back(f.bar->GetControl(i));
    // Button 300 and the two dropped menus. The count is asserted because the next lines index
    // into the vector.
    ASSERT_EQ(placed.size(), 3u);
    CSTKControl* first = placed[1];
    CSTKControl* second = placed[2];
    for (CSTKControl* menu : {first, second}) {
        EXPECT_EQ(menu->GetType(), stkControlPopup);
        EXPECT_EQ(std::string(menu->GetCaption().GetString()), "New Menu");
    }
    // Two drops must give two separate controls, not the same menu placed twice.
    EXPECT_NE(first, second);
    // The list's entry stays as it was, an empty menu of its own.
    const CSTKControl* entry = page.GetCategory(0)->controls->GetAt(0);
    // Without a parent the entry has not been moved onto the bar, so the drops were made from
    // copies.
    EXPECT_EQ(entry->GetParent(), nullptr);
}

TEST(CommandsPage, ABarRemovedUnderTheDragEndsItAsCancelled) {
    Commands f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKCustomizeCommandsPage& page = *sheet.GetCommandsPage();
    HMENU menu = commandsTestMenu();
    page.AddMenuCategories(menu);
    DestroyMenu(menu);
    int result = -1;
    auto& s = f.screen.script();
    s.call([&] { sheet.DoModal(); });
    s.call([&] {
        sheet.SetActivePage(1);
        const HWND list = page.GetCommandsList().GetSafeHwnd();
        RECT item{};
        page.GetCommandsList().GetItemRect(0, &item);
        const RECT& end = f.second->GetControl(1)->GetRect();
        // The target is computed as plain values now, because the bar whose control supplies the
        // rect is removed later in the script.
        const POINT onSecondEnd{end.right - 2, (end.top + end.bottom) / 2};
        auto& q = f.screen.script();
        q.move(list, POINT{item.left + 5, (item.top + item.bottom) / 2})
            .down()
            .move(f.second->GetSafeHwnd(), POINT{onSecondEnd.x - 3, onSecondEnd.y})
            .move(f.second->GetSafeHwnd(), onSecondEnd);
        // The bar goes away while the button is still held over it, so the release that follows
        // finds no target there.
        q.call([&] { f.bars.RemoveToolBar(f.second); });
        q.up();
        q.call([&] {
            result = page.GetCommandsList().GetLastDragResult();
            sheet.PressButton(PSBTN_CANCEL);
        });
    });
    f.screen.run();
    // The same result as Escape gives, and the bar that remains is unchanged.
    EXPECT_EQ(result, 5);
    EXPECT_EQ(f.bars.GetCount(), 1);
    EXPECT_EQ(idsOf(f.bar->GetControls()), (std::vector<int>{300}));
}
