/*
 * Checks how command state and tool tips reach a ribbon bar that has no window. The update test
 * sends a bar's controls through a small command route, then compares enabled, checked and caption
 * with a table. The hit tests lay a bar out with CalcHeight and probe points taken from the
 * resulting rectangles, so groups, captions and quick-access commands have to be added before that
 * call. Each test builds its own bar, and no state passes between them.
 */
#include "RibbonFixture.h"
#include "platform/mfc/base/CCmdUI.h"
#include "toolkit/ribbon/window/RibbonCommandUpdate.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace ribbontest;

namespace {

// A command route: 100 is disabled by its handler, 101 checked, 102
// renamed; 103 has a command handler but no update handler; the rest have
// nothing.
class RouteTarget : public win::CCmdTarget {
public:
    // Answers two questions by code. For CN_COMMAND the result only says whether a command handler
    // exists, and extra is not touched; otherwise extra is taken as the CCmdUI to change. So 103
    // gets FALSE for its update but TRUE for its command and stays enabled, while 400 gets FALSE
    // for both and ends up disabled.
    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO*) override {
        if (code == win::CN_COMMAND)
            return id >= 100 && id <= 103;
        auto* ui = static_cast<win::CCmdUI*>(extra);
        switch (id) {
        case 100: ui->Enable(win::FALSE); return win::TRUE;
        case 101: ui->SetCheck(1); return win::TRUE;
        case 102: ui->SetText("Renamed"); return win::TRUE;
        default: return win::FALSE;
        }
    }
};

TEST(RibbonCommandUpdate, HandlersReachEveryControl) {
    struct Case {
        int id;
        bool enabled;
        int checked;
        const char* caption;
    };
    const Case cases[] = {
        {100, false, 0, "Cmd0"},
        {101, true, 1, "Cmd1"},
        {102, true, 0, "Renamed"},
        {103, true, 0, "Cmd3"},
        // No handler: disabled; left out of the update: untouched.
        {400, false, 0, "Cmd0"},
        {401, true, 0, "Cmd1"},
    };
    CSTKRibbonBar bar;
    CSTKRibbonTab* home = bar.AddTab(1, "Home");
    addGroup(home, 1, 4);
    // The second tab is not shown; its controls are updated all the same.
    addGroup(bar.AddTab(2, "View"), 4, 2);
    // The route has no handler for 401 either, so without this flag it would be disabled like 400.
    bar.GetTab(1)->Groups().Items()[0]->GetControls()[1]->flags |= kRibbonFlagNoUpdate;
    // The copy is taken before the first update, while the control is still enabled, and keeps id
    // 100. Finding it disabled later shows that the update reaches quick access as well as the
    // groups.
    CSTKRibbonControl* copy = bar.AddToQuickAccess(*home->Groups().Items()[0]->GetControls()[0]);
    ASSERT_NE(copy, nullptr);
    RouteTarget target;
    bool texts = false;
    // The result reports that some control changed, and texts that a caption did; here 102's new
    // caption is what sets it.
    EXPECT_TRUE(RibbonUpdateCommandUI(bar, &target, STKRibbonCommandUpdate{}, &texts));
    EXPECT_TRUE(texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The id gives the place: 401 is group 4, control 1.
        const CSTKRibbonGroup* group = bar.FindGroup(c.id / 100);
        ASSERT_NE(group, nullptr);
        const CSTKRibbonControl& control = *group->GetControls()[static_cast<std::size_t>(c.id % 100)];
        EXPECT_EQ(control.enabled, c.enabled);
        EXPECT_EQ(control.checked, c.checked);
        EXPECT_EQ(control.caption, c.caption);
    }
    EXPECT_FALSE(copy->enabled);
    // A second update changes nothing.
    EXPECT_FALSE(RibbonUpdateCommandUI(bar, &target, STKRibbonCommandUpdate{}, &texts));
    // The variable still held true from the first call, so the second call has to write false
    // itself.
    EXPECT_FALSE(texts);
    // In customise mode every control is enabled and no handler is asked.
    STKRibbonCommandUpdate customise;
    customise.customize = true;
    // The caption result is optional and left out here. The call returns true because controls
    // disabled by the first update, such as 100 and 400, are enabled again.
    EXPECT_TRUE(RibbonUpdateCommandUI(bar, &target, customise));
    EXPECT_TRUE(copy->enabled);
    EXPECT_TRUE(bar.FindGroup(4)->GetControls()[0]->enabled);
}

TEST(RibbonCommandUpdate, CustomiseModeAnswersNoCaptionHit) {
    CSTKRibbonBar bar;
    FakeFrame frame;
    bar.minimumFrameSize = 0;
    bar.AddTab(1, "Home");
    bar.SetFrameIntegration(&frame);
    bar.CalcHeight(600);
    const int x = (bar.titleRect.left + bar.titleRect.right) / 2;
    const int y = bar.captionRect.top + 8;
    EXPECT_EQ(bar.CaptionHitTest(x, y), 2);
    // The layout and the point stay the same, so the flag alone turns the answer from 2 to 0.
    bar.customizeMode = true;
    EXPECT_EQ(bar.CaptionHitTest(x, y), 0);
}

// The ribbon's layout gives the tips of its controls (the tabs' are the
// tab control's).
TEST(RibbonToolTips, ControlsGiveTheirTips) {
    CSTKRibbonBar bar;
    bar.minimumFrameSize = 0;
    CSTKRibbonTab* home = bar.AddTab(1, "&Home");
    bar.AddTab(2, "View")->tooltip = "Views of the place";
    CSTKRibbonGroup* group = addGroup(home, 1, 2);
    // With no tooltip set, the tip is built from the caption: the single ampersand is dropped and
    // the doubled one becomes one, giving "Save & Close".
    group->GetControls()[0]->caption = "&Save && Close";
    // This control also has a caption, so the case shows that a tooltip wins over it.
    group->GetControls()[1]->tooltip = "Paste from the clipboard";
    bar.CalcHeight(400);
    const auto centre = [](const win::RECT& r) { return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    struct Case {
        win::POINT at;
        const char* text;
        int id;
    };
    const Case cases[] = {
        {centre(group->GetControls()[0]->rect), "Save & Close", 100},
        {centre(group->GetControls()[1]->rect), "Paste from the clipboard", 101},
    };
    for (const Case& c : cases) {
        win::RECT rect{};
        std::string text;
        int id = 0;
        ASSERT_TRUE(bar.ToolHitTest(c.at.x, c.at.y, &rect, &text, &id)) << c.text;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(id, c.id);
        EXPECT_TRUE(RectContains(rect, c.at.x, c.at.y));
    }
    // Over a tab or the groups' empty room there is none.
    EXPECT_FALSE(bar.ToolHitTest(centre(home->rect).x, centre(home->rect).y, nullptr, nullptr, nullptr));
    // One group of two controls does not fill a 400 wide row, so 20 pixels inside its right end is
    // empty.
    EXPECT_FALSE(bar.ToolHitTest(bar.groupsRect.right - 20, centre(bar.groupsRect).y, nullptr, nullptr, nullptr));
}

TEST(RibbonToolTips, TipsUnderTheRibbonTakeTheGroupsRowForGroupControls) {
    CSTKRibbonBar bar;
    CSTKRibbonTab* home = bar.AddTab(1, "&Home");
    CSTKRibbonGroup* group = addGroup(home, 1, 2);
    CSTKRibbonControl* save = bar.AddToQuickAccess(CSTKRibbonControl(50, "Save"));
    bar.CalcHeight(400);
    const auto centre = [](const win::RECT& r) { return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    struct Case {
        const char* what;
        win::POINT at;
        bool under;
        win::RECT expected;
    };
    const win::RECT control = group->GetControls()[1]->rect;
    // The same point in the group control gives its own rectangle or the whole groups row,
    // depending on the flag. The quick-access control keeps its own rectangle even with the flag
    // set.
    const Case cases[] = {
        {"group control", centre(control), false, control},
        {"group control under", centre(control), true, bar.groupsRect},
        {"quick access under", centre(save->rect), true, save->rect},
    };
    for (const Case& c : cases) {
        win::RECT rect{};
        ASSERT_TRUE(bar.ToolHitTest(c.at.x, c.at.y, &rect, nullptr, nullptr, c.under)) << c.what;
        EXPECT_EQ(rect.left, c.expected.left) << c.what;
        EXPECT_EQ(rect.top, c.expected.top) << c.what;
        EXPECT_EQ(rect.right, c.expected.right) << c.what;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.what;
    }
}

}  // namespace
