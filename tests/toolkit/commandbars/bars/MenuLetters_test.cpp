// A letter typed in an open menu: it goes to the items that mark it with
// "&"; a disabled one is highlighted and does nothing; two items marking
// the same letter take the highlight in turn and neither runs; an item's
// first letter counts only when no item marks that letter.
#include "toolkit/commandbars/bars/PopupBar.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Its own namespace: the test sources share unity batches.
namespace menu_letters {
namespace {

using namespace win;
using namespace VNT;
using namespace bartest;

constexpr int kPrint = 1006;

int g_beeps = 0;
void countBeep(UINT) { ++g_beeps; }

// A File menu as the studio has it with no script open: Print disabled.
struct FileMenu {
    FileMenu() {
        site.make(RECT{0, 0, 600, 500});
        bars.SetSite(&site);
        site.update = [](int id, CCmdUI* ui) { ui->Enable(id != kPrint); };
        menu = CSTKPopupBar::CreatePopupBar(&bars);
        int id = 1000;
        for (const char* caption : {"&New", "&Open...", "&Save", "Save &As...", "&Save Selection as Model...",
                                    "Publish to VANTOR...", "&Print...", "Exit", "Recent"})
            menu->GetControls()->Add(stkControlButton, id++)->SetCaption(caption);
        STKSetBeepHandler(countBeep);
        g_beeps = 0;
    }
    ~FileMenu() {
        STKSetBeepHandler(nullptr);
        CSTKMouseManager::Instance().SendTrackLostAll();
        menu->InternalRelease();
        site.DestroyWindow();
    }
    uitest::Screen screen;
    Site site;
    CSTKCommandBars bars;
    CSTKPopupBar* menu = nullptr;
};

TEST(MenuLetters, ALetterGoesToTheItemsThatMarkIt) {
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        int selected;  // -1: none
        std::vector<int> commands;
        int beeps;
    };
    const Case cases[] = {
        {"a disabled marked item is highlighted and does nothing", {'P'}, 6, {}, 0},
        {"one marked item runs", {'O'}, 1, {1001}, 0},
        {"two items marking S: the first is highlighted", {'S'}, 2, {}, 0},
        {"two items marking S: the second press moves on", {'S', 'S'}, 4, {}, 0},
        {"two items marking S: the third press comes back", {'S', 'S', 'S'}, 2, {}, 0},
        {"a first letter nobody marks runs its item", {'E'}, 7, {1007}, 0},
        {"a first letter nobody marks, once", {'R'}, 8, {1008}, 0},
        {"no item answers: a beep", {'Q'}, -1, {}, 1},
    };
    for (const Case& c : cases) {
        FileMenu f;
        ASSERT_TRUE(f.menu->PopupAt(100, 100)) << c.name;
        for (UINT key : c.keys)
            f.menu->OnHookKeyDown(key, 0);
        uitest::Screen::pump();
        EXPECT_EQ(f.site.commands, c.commands) << c.name;
        if (c.commands.empty())
            EXPECT_EQ(f.menu->GetSelected(), c.selected) << c.name;
        EXPECT_EQ(g_beeps, c.beeps) << c.name;
    }
}

}  // namespace
}  // namespace menu_letters
