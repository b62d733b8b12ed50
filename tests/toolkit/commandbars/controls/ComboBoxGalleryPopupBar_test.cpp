// A combo box whose drop-down is a gallery: the box's list operations
// answered by the gallery, opening and closing, keys and a click choosing
// an item.
#include "toolkit/commandbars/controls/ComboBoxGalleryPopupBar.h"

#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace win;
using namespace VNT;
using namespace bartest;

namespace {

class ComboGallerySite : public Site {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_CONTROLNOTIFY) {
            codes.push_back(reinterpret_cast<const STKNMHDR_CONTROL*>(lParam)->code);
            return 0;
        }
        return Site::WindowProc(message, wParam, lParam);
    }
    bool heard(UINT code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    std::vector<UINT> codes;
};

// A tool bar with a combo box (id 700; with an edit when asked) whose
// drop-down holds a gallery (id 701) of full-row items 20 high: "Red", a
// label "More", "Green", "Blue".
struct ComboGallery {
    explicit ComboGallery(bool edit) {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bar->SetCommandBars(&bars);
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 30});
        combo = static_cast<CSTKControlComboBox*>(bar->GetControls()->Add(stkControlComboBox, 700));
        combo->SetWidth(160);
        combo->SetDropDown(edit ? TRUE : FALSE);
        popup->SetCommandBars(&bars);
        gallery = static_cast<CSTKControlGallery*>(popup->GetControls()->Add(stkControlGallery, 701));
        gallery->SetWidth(150);
        gallery->SetHeight(100);
        action->SetID(701);
        gallery->SetGalleryAction(action);
        items->SetItemSize(SIZE{0, 20});
        items->AddItem(1, "Red");
        items->AddLabel("More");
        items->AddItem(2, "Green");
        items->AddItem(3, "Blue");
        gallery->SetItems(items);
        items->InternalRelease();
        combo->SetCommandBar(popup);
        bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    }
    ~ComboGallery() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->InternalRelease();
        delete action;
    }
    ComboGallery(const ComboGallery&) = delete;
    ComboGallery& operator=(const ComboGallery&) = delete;

    int runs() const { return static_cast<int>(std::count(site.commands.begin(), site.commands.end(), 700)); }

    ComboGallerySite site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = new CSTKToolBar;
    CSTKControlComboBoxGalleryPopupBar* popup = new CSTKControlComboBoxGalleryPopupBar;
    CSTKControlAction* action = new CSTKControlAction;
    CSTKGalleryItemCollection* items = new CSTKGalleryItemCollection;
    CSTKControlComboBox* combo = nullptr;
    CSTKControlGallery* gallery = nullptr;
};

}  // namespace

TEST(ComboBoxGalleryPopupBar, AnswersTheBoxsListOperationsThroughTheGallery) {
    uitest::Screen screen;
    ComboGallery g(false);
    ASSERT_EQ(g.popup->GetGallery(), g.gallery);
    struct Find {
        int start;
        const char* text;
        BOOL exact;
        int index;
    };
    for (const Find f : {Find{-1, "gr", FALSE, 2}, Find{-1, "BLUE", TRUE, 3}, Find{-1, "Blu", TRUE, -1},
                         Find{2, "r", FALSE, 0}, Find{-1, "", FALSE, -1}, Find{-1, "Greener", FALSE, -1}}) {
        const int found = f.exact ? g.popup->FindStringExact(f.start, f.text) : g.popup->FindString(f.start, f.text);
        EXPECT_EQ(found, f.index) << f.text;
    }
    EXPECT_STREQ(g.popup->GetText(2), "Green");
    EXPECT_STREQ(g.popup->GetText(9), "");
    // The box's selection is the gallery's highlight; a label or an index
    // past the items is none.
    struct Select {
        int index;
        int selected;
        const char* text;
    };
    for (const Select s : {Select{3, 3, "Blue"}, Select{1, -1, ""}, Select{7, -1, ""}, Select{0, 0, "Red"}}) {
        g.combo->SetCurSel(s.index);
        EXPECT_EQ(g.combo->GetCurSel(), s.selected) << s.index;
        EXPECT_STREQ(g.combo->GetItemText(g.combo->GetCurSel()), s.text) << s.index;
    }
}

TEST(ComboBoxGalleryPopupBar, OpensOnTheGalleryAndKeysChooseAnItem) {
    // A box without an edit keeps its selection across openings; one with
    // an edit highlights the item its text names.
    struct Case {
        bool edit;
        int highlighted;
    };
    for (const Case c : {Case{false, 2}, Case{true, 3}}) {
        uitest::Screen screen;
        ComboGallery g(c.edit);
        if (c.edit)
            g.combo->SetEditText("blue");
        else
            g.combo->SetCurSel(2);
        g.combo->SetFocused(TRUE);
        screen.run();
        ASSERT_TRUE(g.bar->SetPopuped(g.combo->GetIndex())) << c.edit;
        EXPECT_TRUE(g.site.heard(STK_CBN_DROPDOWN));
        EXPECT_EQ(g.popup->GetSelected(), 0);
        EXPECT_EQ(g.gallery->GetSelectedItem(), c.highlighted) << c.edit;
        // Up moves in the gallery's column, past the label, and the box
        // follows.
        EXPECT_EQ(g.popup->OnHookKeyDown(VK_UP, 0), 1);
        const int moved = c.highlighted == 3 ? 2 : 0;
        EXPECT_EQ(g.gallery->GetSelectedItem(), moved) << c.edit;
        EXPECT_STREQ(g.combo->GetEditText(), moved == 2 ? "Green" : "Red");
        // Tab is left to the bar; Enter on the gallery runs the box.
        EXPECT_EQ(g.popup->OnHookKeyDown(VK_TAB, 0), 0);
        EXPECT_EQ(g.popup->OnHookKeyDown(VK_RETURN, 0), 1);
        EXPECT_EQ(g.runs(), 1);
        EXPECT_FALSE(g.combo->GetDroppedState());
        EXPECT_TRUE(g.site.heard(STK_CBN_SELENDOK));
        EXPECT_FALSE(g.site.heard(STK_CBN_SELENDCANCEL));
        // The gallery closes before the box's command runs.
        const auto closed = std::find(g.site.codes.begin(), g.site.codes.end(), STK_CBN_CLOSEUP);
        EXPECT_LT(closed - g.site.codes.begin(),
                  std::find(g.site.codes.begin(), g.site.codes.end(), STKN_EXECUTE) - g.site.codes.begin());
        EXPECT_EQ(g.combo->GetCurSel(), moved);
    }
}

TEST(ComboBoxGalleryPopupBar, AReleaseOverAnItemChoosesItAndOneOverALabelNothing) {
    struct Case {
        int row;  // 0 Red, 1 the label, 2 Green
        int runs;
        const char* text;
    };
    for (const Case c : {Case{2, 1, "Green"}, Case{1, 0, "Red"}}) {
        uitest::Screen screen;
        ComboGallery g(true);
        g.combo->SetEditText("Red");
        ASSERT_TRUE(g.bar->SetPopuped(g.combo->GetIndex()));
        const RECT r = g.gallery->GetRect();
        const POINT at{r.left + 10, r.top + c.row * 20 + 10};
        const LPARAM where = MAKELPARAM(at.x, at.y);
        SendMessage(g.popup->GetSafeHwnd(), WM_MOUSEMOVE, 0, where);
        SendMessage(g.popup->GetSafeHwnd(), WM_LBUTTONUP, 0, where);
        EXPECT_EQ(g.runs(), c.runs) << c.row;
        EXPECT_STREQ(g.combo->GetEditText(), c.text) << c.row;
        EXPECT_EQ(g.combo->GetDroppedState(), c.runs == 0 ? TRUE : FALSE) << c.row;
        g.bar->SetPopuped(-1);
    }
}
