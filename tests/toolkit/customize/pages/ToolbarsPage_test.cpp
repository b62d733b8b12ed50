/*
 * Checks how custom toolbars get their names and ids, and how the Toolbars page lists, hides,
 * creates and deletes bars. The naming tests call the static functions of the new-toolbar dialog
 * directly on a set of bars. The page tests run the sheet through the screen's script and either
 * collect snapshots of the list, compared as a whole at the end, or count the pixels the list has
 * drawn.
 */
#include "toolkit/customize/pages/ToolbarsPage.h"

#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/customize/pages/NewToolbarDlg.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

class ToolbarsTestApp : public CWinApp {
public:
    ToolbarsTestApp() : CWinApp("ToolbarsTests") {}
};

// Command bars of a plain window holding bars with the titles, each with
// the id it is given (0: the next free one from 100).
struct NamedBars {
    uitest::Screen screen;
    ToolbarsTestApp app;
    bartest::Site site;
    CSTKCommandBars bars;
    NamedBars() {
        site.make(RECT{0, 0, 800, 600});
        bars.SetSite(&site);
        bars.SetCustomizable(TRUE);
        bars.EnableDocking();
    }
    // Tracking is dropped while the bars still exist, since the members are destroyed after this
    // body.
    ~NamedBars() { CSTKMouseManager::Instance().SendTrackLostAll(); }
    CSTKToolBar* add(const char* title, int id) {
        auto* bar = static_cast<CSTKToolBar*>(bars.AddToolBar());
        bar->SetTitle(title);
        bar->SetBarID(id);
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 300, 30});
        bar->SetVisible(TRUE);
        return bar;
    }
    // Gives one string per row, the title followed by "+" when the row is checked and "-" when it
    // is not, so text and check are compared together.
    std::vector<std::string> listed(CSTKCustomizeToolbarsPage& page) {
        std::vector<std::string> names;
        CCheckListBox& list = page.GetList();
        for (int i = 0; i < list.GetCount(); ++i) {
            char text[300] = {};
            list.GetText(i, text);
            names.push_back(std::string(text) + (list.GetCheck(i) ? "+" : "-"));
        }
        return names;
    }
};

}  // namespace

TEST(ToolbarNaming, ProposalTakesTheSmallestFreeNumber) {
    struct Case {
        std::vector<const char*> titles;
        const char* proposal;
    };
    // With "Standard" and "Custom 2" present, number 1 is still free and is taken, not the one
    // after the highest. The last row shows that the comparison minds case: "custom 1" does not
    // block "Custom 1".
    const Case cases[] = {
        {{}, "Custom 1"},
        {{"Standard", "Custom 2"}, "Custom 1"},
        {{"Custom 1", "Custom 2"}, "Custom 3"},
        // Out of order: the scan starts again after each clash.
        {{"Custom 3", "Custom 2", "Custom 1"}, "Custom 4"},
        {{"custom 1"}, "Custom 1"},
    };
    for (const Case& c : cases) {
        NamedBars f;
        int id = 100;
        for (const char* title : c.titles)
            f.add(title, id++);
        EXPECT_EQ(std::string(CSTKNewToolbarDlg::ProposeName(&f.bars).GetString()), c.proposal) << c.titles.size();
    }
}

TEST(ToolbarNaming, NamesAndIdsOfNewAndRenamedBars) {
    NamedBars f;
    CSTKToolBar* standard = f.add("Standard", 100);
    // The first two custom ids are taken here, so an accepted new bar must get kCustomBarFirstId +
    // 2.
    CSTKToolBar* mine = f.add("Mine", kCustomBarFirstId);
    f.add("Other", kCustomBarFirstId + 1);
    // A null `renamed` asks for a new bar, otherwise that bar is being renamed and keeps its id.
    // Refusal 0 means accepted, 9164 an empty or too long name, and 9166 a title another bar has.
    struct Case {
        const char* name;
        const CSTKCommandBar* renamed;
        UINT refusal;
        int id;
    };
    // One character over the limit must be refused, while exactly kToolbarNameMax characters are
    // still accepted.
    const std::string longName(kToolbarNameMax + 1, 'x');
    const std::string longest(kToolbarNameMax, 'x');
    const Case cases[] = {
        {"Fresh", nullptr, 0, kCustomBarFirstId + 2},
        {"Standard", nullptr, 9166, 0},
        {"", nullptr, 9164, 0},
        {longName.c_str(), nullptr, 9164, 0},
        {longest.c_str(), nullptr, 0, kCustomBarFirstId + 2},
        {"Mine", mine, 0, kCustomBarFirstId},  // its own title
        {"Other", mine, 9166, 0},              // another bar's
        {"Standard", standard, 0, 100},
    };
    for (const Case& c : cases) {
        int id = 0;
        EXPECT_EQ(CSTKNewToolbarDlg::CheckName(&f.bars, c.name, c.renamed, &id), c.refusal) << c.name;
        // The id is compared for accepted names only, as the refused rows are judged by their
        // code.
        if (c.refusal == 0)
            EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(ToolbarNaming, EveryCustomIdTakenRefusesANewBar) {
    NamedBars f;
    // The bars are given ids and titles but no windows, which is enough to use up the whole range,
    // both ends included.
    for (int id = kCustomBarFirstId; id <= kCustomBarLastId; ++id) {
        auto* bar = static_cast<CSTKToolBar*>(f.bars.AddToolBar());
        bar->SetBarID(id);
        bar->SetTitle(("T" + std::to_string(id)).c_str());
    }
    int id = 0;
    // The name itself is acceptable, so 9165 is the refusal for having no id left.
    EXPECT_EQ(CSTKNewToolbarDlg::CheckName(&f.bars, "One more", nullptr, &id), 9165u);
    // With the last id free it is the one given.
    f.bars.GetAt(f.bars.GetCount() - 1)->SetBarID(1);
    // The last bar added held kCustomBarLastId. Moving it to id 1, outside the custom range,
    // leaves exactly that one id free.
    EXPECT_EQ(CSTKNewToolbarDlg::CheckName(&f.bars, "One more", nullptr, &id), 0u);
    EXPECT_EQ(id, kCustomBarLastId);
}

TEST(ToolbarsPage, ListChecksNewRenameAndDelete) {
    NamedBars f;
    CSTKToolBar* standard = f.add("Standard", 100);
    CSTKToolBar* fixed = f.add("Fixed", 101);
    fixed->SetCloseable(FALSE);
    CSTKToolBar* hiddenFixed = f.add("Hidden fixed", 102);
    // A bar that is hidden and cannot be closed is left out of the list, while the visible "Fixed"
    // is listed. "Unlisted" is visible but kept out by its own flag.
    hiddenFixed->SetCloseable(FALSE);
    hiddenFixed->SetVisible(FALSE);
    CSTKToolBar* unlisted = f.add("Unlisted", 103);
    unlisted->SetCustomizeDialogPresent(FALSE);
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKCustomizeToolbarsPage& page = *sheet.GetToolbarsPage();
    auto& s = f.screen.script();
    // The snapshots are taken in script order, so their position in the vector tells which action
    // a mismatch belongs to.
    std::vector<std::vector<std::string>> seen;
    s.call([&] { sheet.DoModal(); });
    s.call([&] {
        seen.push_back(f.listed(page));
        // Unchecking a bar that cannot close: the check comes back.
        page.GetList().SetCheck(1, 0);
        // Setting the check and then calling the handler does what a click on the box would cause.
        // Row 1 is "Fixed", row 0 is "Standard".
        page.OnCheckChanged(1);
        // Unchecking one that can: it hides.
        page.GetList().SetCheck(0, 0);
        page.OnCheckChanged(0);
        seen.push_back(f.listed(page));
    });
    // New through its dialog: Enter takes the proposal.
    s.call([&] { page.OnNewToolbar(); });
    s.key(VK_RETURN);
    s.call([&] { seen.push_back(f.listed(page)); });
    s.call([&] { page.OnNewToolbar(); });
    s.key(VK_RETURN);
    s.call([&] {
        seen.push_back(f.listed(page));
        // Deleting "Custom 1" frees its number for the next proposal.
        page.SelectBar(f.bars.GetAt(f.bars.GetCount() - 2));
        // New bars go to the end, so count minus 2 is "Custom 1" and count minus 1 is "Custom 2".
        // The answer is prepared first because the deletion asks for confirmation.
        f.screen.answerNextMessageBox(IDOK);
        page.OnDeleteToolbar();
        seen.push_back(f.listed(page));
        // The proposal is stored as a snapshot with one entry, so it is compared in sequence with
        // the lists.
        seen.push_back({CSTKNewToolbarDlg::ProposeName(&f.bars).GetString()});
        // A built-in bar is neither renamed nor deleted.
        page.SelectBar(standard);
        // No answer is prepared for this call. The built-in bar must still be at index 0
        // afterwards.
        page.OnDeleteToolbar();
        sheet.PressButton(PSBTN_CANCEL);
    });
    f.screen.run();
    // "Fixed" keeps its check after the attempt to uncheck it, "Standard" stays listed though
    // hidden, and "Custom 2" keeps its name when "Custom 1" is deleted.
    const std::vector<std::vector<std::string>> expected = {
        {"Standard+", "Fixed+"},
        {"Standard-", "Fixed+"},
        {"Standard-", "Fixed+", "Custom 1+"},
        {"Standard-", "Fixed+", "Custom 1+", "Custom 2+"},
        {"Standard-", "Fixed+", "Custom 2+"},
        {"Custom 1"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(standard->IsVisible());
    EXPECT_TRUE(fixed->IsVisible());
    EXPECT_EQ(f.bars.FindIndex(standard), 0);
    auto* custom2 = dynamic_cast<CSTKToolBar*>(f.bars.GetAt(f.bars.GetCount() - 1));
    ASSERT_NE(custom2, nullptr);
    EXPECT_FALSE(custom2->IsBuiltIn());
    // Deleting the bar with the first custom id does not renumber this one.
    EXPECT_EQ(custom2->GetBarID(), kCustomBarFirstId + 1);
}

// The list draws its bars when the sheet first shows, before any click:
// the list's client area holds its white background and the dark pixels
// of the bars' names.
TEST(ToolbarsPage, TheListDrawsItsBarsWhenTheSheetFirstShows) {
    NamedBars f;
    f.add("Standard", 100);
    f.add("Fixed", 101);
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKCustomizeToolbarsPage& page = *sheet.GetToolbarsPage();
    auto& s = f.screen.script();
    int white = 0, dark = 0;
    s.call([&] { sheet.DoModal(); });
    s.call([&] {
        // The picture is taken in the first step after the sheet opens, before any input could
        // cause a repaint.
        const PixelBuffer shown = f.screen.screen();
        RECT r{};
        GetWindowRect(page.GetList().GetSafeHwnd(), &r);
        // Three pixels are left out on each side, so the list's border is not counted as
        // background or text.
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x) {
                // The top byte is masked off and only the colour compared. A pixel is dark when
                // red, green and blue are each below 0x40, so 0x202020 counts and 0x202080 does
                // not.
                const std::uint32_t p = shown.pixel(x, y) & 0xFFFFFF;
                white += p == 0xFFFFFF;
                dark += (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40;
            }
        sheet.PressButton(PSBTN_CANCEL);
    });
    f.screen.run();
    // Both limits are loose lower bounds, so the test does not depend on the exact size of the
    // list or the shapes of the letters.
    EXPECT_GT(white, 1000) << "the list's background";
    EXPECT_GT(dark, 20) << "the bars' names";
}
