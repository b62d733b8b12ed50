// The grid window: notification sequences along user paths, sorting and
// its toolbar, the help splitter, themes, refills inside an update context
// and verbs.
#include "toolkit/propertygrid/GridFixture.h"

#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/base/CException.h"
#include "platform/window/Input.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"

#include <gtest/gtest.h>

using namespace VNT;
using gridtest::Scene;

namespace {

// Looks the caption up anew on each call, so it also finds the new items after a refill, where a
// kept pointer would not.
CSTKPropertyGridItem* find(Scene& s, const char* caption) { return s.grid.FindItem(caption); }

win::POINT centre(const win::RECT& r) { return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Each path starts with Shape at Ball, selected, and the focus in the view. Afterwards the codes
// sent, the closed list, the text and the number behind the text all have to agree.
TEST(PropertyGridNotify, UserPathsSendTheirCodesInOrder) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> act;
        const char* codes;
        const char* shape;
    };
    // The codes follow the life of an edit: 5 for the button, 11 to ask for the edit, 4 for
    // changed text, then 12 after the edit and 3 for the new value, or 13 when it is cancelled.
    // F4, Down and Enter thus give "5 11 12 3", while Escape ends with 13 and sends neither 12 nor
    // 3.
    const Case cases[] = {
        {"F4 Down Enter picks the next constraint",
         [](Scene& s) { s.screen.script().key(win::VK_F4).key(win::VK_DOWN).key(win::VK_RETURN); }, "5 11 12 3",
         "Block"},
        {"Escape in the list changes nothing",
         [](Scene& s) { s.screen.script().key(win::VK_F4).key(win::VK_DOWN).key(win::VK_ESCAPE); }, "5 11 13", "Ball"},
        {"an owner answering 1 to the button keeps the list shut",
         [](Scene& s) {
             // Answering the button means that the owner handles it alone, so not even the edit
             // request follows.
             s.owner.answers[STK_GRID_BUTTON_DOWN] = 1;
             s.screen.script().key(win::VK_F4);
         },
         "5", "Ball"},
        {"an owner refusing the edit keeps the list shut",
         [](Scene& s) {
             // This refusal comes one step later: the request is sent and turned down, and the
             // sequence ends there.
             s.owner.refuse[STK_GRID_REQUEST_EDIT] = true;
             s.screen.script().key(win::VK_F4);
         },
         "5 11", "Ball"},
        {"an owner rejecting the new text keeps the value",
         [](Scene& s) {
             // The list opens and Enter offers "Block", but the refused after-edit stops the
             // change. Code 3 is never sent and Ball stays.
             s.owner.refuse[STK_GRID_AFTER_EDIT] = true;
             s.screen.script().key(win::VK_F4).key(win::VK_DOWN).key(win::VK_RETURN);
         },
         "5 11 12", "Ball"},
        {"a typed first letter jumps and commits on leaving",
         [](Scene& s) {
             s.screen.script().chars("c");
             // The focus change is scripted as well, so that it comes after the letter has been
             // handled. Leaving the edit is what commits the text here, without Enter.
             s.screen.script().call([&s] { win::SetFocus(s.viewHwnd()); });
         },
         "11 4 12 3", "Cylinder"},
    };
    for (const Case& c : cases) {
        Scene s;
        ASSERT_TRUE(s.made);
        gridtest::fillDemo(s.grid);
        s.pump();
        win::SetFocus(s.viewHwnd());
        CSTKPropertyGridItem* shape = find(s, "Shape");
        // Drops whatever filling the grid has sent, so that the selection can be checked on its
        // own: it sends 2 and nothing else.
        s.owner.take();
        shape->Select();
        EXPECT_EQ(s.owner.take(), "2") << c.name;
        c.act(s);
        s.pump();
        EXPECT_EQ(s.owner.take(), c.codes) << c.name;
        EXPECT_FALSE(s.grid.GetInplaceList().GetSafeHwnd() && s.grid.GetInplaceList().IsWindowVisible()) << c.name;
        EXPECT_EQ(shape->GetValue().str(), c.shape) << c.name;
        // The number has to follow the text: Ball is 0, Block 1 and Cylinder 2.
        EXPECT_EQ(static_cast<CSTKPropertyGridItemEnum*>(shape)->GetEnum(), std::string(c.shape) == "Block"      ? 1
                                                                            : std::string(c.shape) == "Cylinder" ? 2
                                                                                                                 : 0)
            << c.name;
    }
}

TEST(PropertyGridNotify, EditTypingAndEscape) {
    struct Case {
        const char* typed;
        int finalKey;
        const char* codes;
        const char* value;
    };
    const Case cases[] = {
        {"Part", win::VK_RETURN, "12", "Part"},      // the current value: after-edit, no change
        {"Wheel", win::VK_RETURN, "12 3", "Wheel"},  // a new value
        {"Wheel", win::VK_ESCAPE, "13", "Part"},     // cancelled: no after-edit
    };
    for (const Case& c : cases) {
        Scene s;
        gridtest::fillDemo(s.grid);
        s.pump();
        CSTKPropertyGridItem* name = find(s, "Name");
        name->Select();
        name->SetFocusToInplaceControl();
        s.owner.take();
        // One Backspace has to empty the edit, which works because its whole text is selected when
        // it gets the focus. Otherwise typing "Part" over "Part" would leave "ParPart" and count
        // as a new value.
        s.screen.script().key(win::VK_BACK).chars(c.typed).key(c.finalKey);
        s.pump();
        std::string codes = s.owner.take();
        // Only the edit's end matters here: leave out the text-changed codes.
        std::string ends;
        // Cuts the record at its blanks and joins the codes that matter again, so "11 4 4 12 3"
        // becomes "12 3". How often the text changed on the way makes no difference.
        for (std::size_t at = 0; at < codes.size();) {
            std::size_t next = codes.find(' ', at);
            const std::string code = codes.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (code != "4" && code != "11")
                ends += (ends.empty() ? "" : " ") + code;
            // Without another blank this was the last code, and moving to the end stops the loop.
            at = next == std::string::npos ? codes.size() : next + 1;
        }
        EXPECT_EQ(ends, c.codes) << c.typed << " " << c.finalKey;
        EXPECT_EQ(name->GetValue().str(), c.value);
    }
}

TEST(PropertyGridNotify, ResetValueAlwaysNotifies) {
    Scene s;
    gridtest::fillDemo(s.grid);
    CSTKPropertyGridItem* name = find(s, "Name");
    s.owner.take();
    // The name was not edited before, yet the reset still sends the value-changed code. An owner
    // can therefore not take code 3 as proof of a different value.
    name->ResetValue();
    EXPECT_EQ(s.owner.take(), "3");
    EXPECT_FALSE(name->IsValueChanged());
}

TEST(PropertyGridNotify, OwnerRemovingTheItemInsideItsNotificationIsSafe) {
    Scene s;
    gridtest::fillDemo(s.grid);
    // The grid is emptied while OnValueChanged is still running on one of its items, so that
    // method must get to its end although the item has left the tree.
    s.owner.onNotify = [&s](int code, win::LPARAM) {
        if (code == STK_GRID_VALUE_CHANGED)
            s.grid.ResetContent();
    };
    find(s, "Name")->OnValueChanged("Gone");
    EXPECT_EQ(s.grid.GetCategories()->GetCount(), 0);
    EXPECT_EQ(s.view().GetCount(), 0);
}

TEST(PropertyGridSort, AlphabeticalAndBack) {
    Scene s;
    s.grid.ShowToolBar(win::TRUE);
    gridtest::fillDemo(s.grid);
    // A lower-case caption sorts after every upper-case one.
    find(s, "Appearance")->AddChildItem(new CSTKPropertyGridItem("alpha", ""));
    s.pump();
    // Toolbar state bits: 4 is enabled and 1 is checked, so the active order's button reads 5 and
    // the other one 4.
    auto state = [&s](win::UINT id) {
        return static_cast<int>(s.grid.GetToolBar().SendMessage(win::TB_GETSTATE, id, 0));
    };
    EXPECT_EQ(state(STK_GRID_SORT_CATEGORIZED), 5);
    EXPECT_EQ(state(STK_GRID_SORT_ALPHABETICAL), 4);
    s.owner.take();
    // The same command that a click on the toolbar button sends.
    s.grid.SendMessage(win::WM_COMMAND, STK_GRID_SORT_ALPHABETICAL, 0);
    // Alphabetical order leaves the category rows out and lists just the items. Captions compare
    // by character code, which puts "alpha" behind "Visible".
    EXPECT_EQ(s.rows(),
              (std::vector<std::string>{"Anchored", "Color", "Name", "Shape", "Transparency", "Visible", "alpha"}));
    EXPECT_EQ(s.owner.take(), "1");
    EXPECT_EQ(state(STK_GRID_SORT_CATEGORIZED), 4);
    EXPECT_EQ(state(STK_GRID_SORT_ALPHABETICAL), 5);
    // A hidden category's items leave the alphabetical list.
    find(s, "Behaviour")->SetHidden(win::TRUE);
    // Anchored led the list until now. It belongs to the hidden category, so Color moves up to the
    // front.
    EXPECT_EQ(s.rows().front(), "Color");
    find(s, "Behaviour")->SetHidden(win::FALSE);
    s.owner.take();
    // A new category switches back to categories.
    s.grid.AddCategory("Physics");
    // 0 is the order by category. Adding a category switches to it without a command, but the
    // owner is told with the same code 1, and the toolbar follows.
    EXPECT_EQ(s.grid.GetPropertySort(), 0);
    EXPECT_EQ(s.owner.take(), "1");
    EXPECT_EQ(s.rows().front(), "Appearance");
    EXPECT_EQ(s.rows().back(), "Physics");
    EXPECT_EQ(state(STK_GRID_SORT_CATEGORIZED), 5);
}

TEST(PropertyGridLayout, HelpSplitterLimits) {
    struct Case {
        int height;
        int dragTo;
        int key;  // 0: release the button
        int help;
    };
    // Limit is the client bottom: y stops at 45 and at height - 20; the new
    // help height is height - y - 2.
    const Case cases[] = {
        {300, 10, 0, 300 - 45 - 2},
        {300, 299, 0, 300 - 280 - 2},
        {300, 100, win::VK_ESCAPE, 58},
        {60, 30, 0, 60 - 45 - 2},  // too low for both limits: 45 wins (the help pane had shrunk to 37)
    };
    for (const Case& c : cases) {
        Scene s(win::RECT{0, 0, 300, c.height});
        s.pump();
        // The splitter is the strip of 2 pixels above the help pane: with a height of 300 and a
        // help height of 58 it starts at y 240.
        const int start = c.height - s.grid.GetHelpHeight() - 2;
        // A press anywhere else would start no drag, and the heights below would then prove
        // nothing.
        ASSERT_EQ(s.grid.HitTest(win::POINT{100, start}), STK_GRID_HIT_HELP_SPLITTER) << c.height;
        const win::HWND hwnd = s.grid.GetSafeHwnd();
        // The drag approaches its target in two moves, so the last one is a real change of
        // position of just one pixel.
        s.screen.script().move(hwnd, win::POINT{100, start}).down().move(hwnd, win::POINT{100, c.dragTo + 1});
        s.screen.script().move(hwnd, win::POINT{100, c.dragTo});
        // Escape ends the drag and restores the old height of 58. The button is still released
        // afterwards, and that release must not apply the new position.
        if (c.key)
            s.screen.script().key(c.key).up();
        else
            s.screen.script().up();
        s.pump();
        EXPECT_EQ(s.grid.GetHelpHeight(), c.help) << c.height << " to " << c.dragTo;
    }
}

// Besides the help pane the layout needs 3 pixels, so 300 leaves 300 - 61 = 239 for the view. At
// 60 a variable help pane gives way until the view has its 20, which leaves 60 - 20 - 3 = 37. A
// fixed one keeps its 58, and the view is left with nothing.
TEST(PropertyGridLayout, VariableHelpShrinksBeforeTheView) {
    struct Case {
        int height;
        win::BOOL variable;
        int help;
        int viewHeight;
    };
    const Case cases[] = {
        {300, win::TRUE, 58, 300 - 61},
        {60, win::TRUE, 60 - 20 - 3, 20},
        {20, win::TRUE, 58, 0},   // not above the minimum: nothing shrinks
        {60, win::FALSE, 58, 0},  // a fixed help height leaves the view less room
    };
    for (const Case& c : cases) {
        Scene s(win::RECT{0, 0, 300, 300});
        s.grid.SetVariableHelpHeight(c.variable);
        // The size is passed in directly, so small heights can be tried while the window itself
        // stays at 300.
        s.grid.Reposition(300, c.height);
        win::RECT view{};
        win::GetWindowRect(s.viewHwnd(), &view);
        EXPECT_EQ(s.grid.GetHelpHeight(), c.help) << c.height;
        EXPECT_EQ(view.bottom - view.top, c.viewHeight) << c.height;
    }
}

TEST(PropertyGridTheme, NumbersInstallTheirManagersAndKeepMetrics) {
    Scene s;
    // The item metrics outlive the paint manager they come from. A new theme gets the same object,
    // so a colour set by the program survives the change and this pointer stays valid.
    CSTKPropertyGridItemMetrics* metrics = s.grid.GetPaintManager()->GetItemMetrics();
    metrics->m_clrFore.SetCustomValue(win::RGB(1, 2, 3));
    s.grid.SetTheme(2);
    EXPECT_NE(dynamic_cast<STKPropertyGridPaintThemes::CSTKPropertyGridOffice2003Theme*>(s.grid.GetPaintManager()),
              nullptr);
    EXPECT_EQ(s.grid.GetPaintManager()->GetItemMetrics(), metrics);
    EXPECT_EQ(metrics->m_clrFore.GetColor(), win::RGB(1, 2, 3));
    s.grid.SetTheme(0);
    EXPECT_EQ(metrics->m_clrLine.GetColor(), win::GetSysColor(win::COLOR_SCROLLBAR));
    // Number 9 has no manager of its own: the present one stays installed, though the grid still
    // reports 9 as its theme.
    CSTKPropertyGridPaintManager* before = s.grid.GetPaintManager();
    s.grid.SetTheme(9);
    EXPECT_EQ(s.grid.GetPaintManager(), before);
    EXPECT_EQ(s.grid.GetCurrentTheme(), 9);
    s.grid.SetTheme(8);
    // Without the image set the built-in colours hold.
    EXPECT_EQ(s.grid.GetPaintManager()->m_clrHighlight.GetColor(), win::RGB(179, 200, 232));
    EXPECT_EQ(metrics->m_clrBack.GetColor(), win::RGB(255, 255, 255));
}

TEST(PropertyGridTheme, DialogBackgroundShowsInTheSplitterStrip) {
    for (bool coloured : {false, true}) {
        Scene s;
        win::HBRUSH green = win::CreateSolidBrush(win::RGB(0, 128, 0));
        if (coloured)
            s.owner.backBrush = green;
        gridtest::fillDemo(s.grid);
        s.grid.RedrawControl();
        s.pump();
        const win::PixelBuffer pixels = uitest::Screen::snapshot(s.grid.GetSafeHwnd());
        // The scene is 300 high, and the first line of the splitter strip lies 2 pixels above the
        // help pane. Nothing covers the background there.
        const int strip = 300 - s.grid.GetHelpHeight() - 2;
        // A system colour has its red and blue bytes the other way round from a snapshot pixel, so
        // it is converted. The green needs no conversion, as its red and blue are both 0.
        const std::uint32_t expected = coloured ? 0x008000u : win::pixelFromColor(win::GetSysColor(win::COLOR_BTNFACE));
        EXPECT_EQ(pixels.pixel(150, strip), expected) << coloured;
        // The window goes first, because painting may still ask the owner for the brush until
        // then.
        s.grid.DestroyWindow();
        win::DeleteObject(green);
    }
}

TEST(PropertyGridTheme, TheSortToolBarShowsTheDialogBackgroundBesideItsButtons) {
    // The toolbar draws its buttons transparently: the band around them
    // is the owner's brush or the button face, also with no rows at all.
    for (bool coloured : {false, true}) {
        for (bool rows : {false, true}) {
            // Names the combination in the message of a failing check, since the four rounds share
            // the same lines.
            SCOPED_TRACE(std::string(coloured ? "owner brush" : "button face") + (rows ? ", rows" : ", empty"));
            Scene s;
            win::HBRUSH green = win::CreateSolidBrush(win::RGB(0, 128, 0));
            if (coloured)
                s.owner.backBrush = green;
            s.grid.SetTheme(6);
            s.grid.ShowToolBar(win::TRUE);
            if (rows)
                gridtest::fillDemo(s.grid);
            s.grid.RedrawControl();
            s.pump();
            const win::HWND bar = s.grid.GetToolBar().GetSafeHwnd();
            win::RECT client{};
            win::GetClientRect(bar, &client);
            // The probe at x 80 has to lie inside the bar and well right of the buttons, so a
            // narrower bar stops the test.
            ASSERT_GT(client.right, 100);
            const win::PixelBuffer pixels = uitest::Screen::snapshot(bar);
            const std::uint32_t expected =
                coloured ? 0x008000u : win::pixelFromColor(win::GetSysColor(win::COLOR_BTNFACE));
            // Right of the two buttons, along the top and bottom lines.
            for (const win::POINT p : {win::POINT{client.right - 5, client.bottom / 2}, win::POINT{80, 0},
                                       win::POINT{client.right / 2, client.bottom - 1}})
                EXPECT_EQ(pixels.pixel(p.x, p.y), expected) << p.x << "," << p.y;
            // The buttons' images are still drawn over it.
            int drawn = 0;
            // Counts the pixels in the leftmost 46 columns, where the buttons are, that differ
            // from the background. More than 20 of them show that the images did not vanish with
            // the button faces.
            for (int y = 0; y < client.bottom; ++y)
                for (int x = 0; x < 46; ++x)
                    drawn += pixels.pixel(x, y) != expected;
            EXPECT_GT(drawn, 20);
            s.grid.DestroyWindow();
            win::DeleteObject(green);
        }
    }
}

TEST(PropertyGridUpdate, RefillKeepsExpansionTopAndSelection) {
    // The window is kept low so that the list can scroll and has a top row worth restoring.
    Scene s(win::RECT{0, 0, 300, 140});
    s.grid.ShowHelp(win::FALSE);
    gridtest::fillDemo(s.grid, true);
    auto* extra = s.grid.AddCategory("Zero");  // id 0: comes back collapsed
    extra->AddChildItem(new CSTKPropertyGridItem("Inside", "1"));
    extra->Expand();
    find(s, "Appearance")->Collapse();
    find(s, "Anchored")->Select();
    s.grid.SetTopIndex(1);
    // Read back instead of assumed, since the list itself decides how far it can scroll.
    const int top = s.view().GetTopIndex();
    CSTKPropertyGridUpdateContext context;
    // The context carries expansion, top row and selection from here to EndUpdate, so both calls
    // need the same object and the refill goes between them.
    s.grid.BeginUpdate(context);
    gridtest::fillDemo(s.grid, true);
    auto* again = s.grid.AddCategory("Zero");
    again->AddChildItem(new CSTKPropertyGridItem("Inside", "1"));
    s.grid.EndUpdate(context);
    EXPECT_FALSE(find(s, "Appearance")->IsExpanded());
    EXPECT_TRUE(find(s, "Behaviour")->IsExpanded());
    // Zero was expanded before the refill. Without an id it cannot be recognised again, so it
    // comes back in the state of a new category.
    EXPECT_FALSE(find(s, "Zero")->IsExpanded());
    ASSERT_NE(s.grid.GetSelectedItem(), nullptr);
    // The selected item is a new object after the refill, so it is recognised by its caption.
    EXPECT_EQ(s.grid.GetSelectedItem()->GetCaption().str(), "Anchored");
    EXPECT_EQ(s.view().GetTopIndex(), top);
}

TEST(PropertyGridVerbs, KeysWrapAndBadIndexRaises) {
    Scene s;
    s.grid.GetVerbs()->Add("Reset", 1);
    s.grid.GetVerbs()->Add("Help", 2);
    s.pump();
    s.grid.OnNavigate(4, win::TRUE, nullptr);
    EXPECT_EQ(s.grid.GetFocusedVerb(), 0);
    struct Step {
        int key;
        int verb;
    };
    // The steps build on each other. With two verbs each key changes to the other one: Left from 0
    // wraps to 1, Right from 1 wraps to 0, and Down and Up do the same.
    for (const Step& step : {Step{win::VK_LEFT, 1}, Step{win::VK_RIGHT, 0}, Step{win::VK_DOWN, 1},
                             Step{win::VK_DOWN, 0}, Step{win::VK_UP, 1}}) {
        s.grid.SendMessage(win::WM_KEYDOWN, static_cast<win::WPARAM>(step.key), 0);
        EXPECT_EQ(s.grid.GetFocusedVerb(), step.verb) << step.key;
    }
    s.owner.take();
    // Enter clicks the focused verb, which reaches the owner as code 10.
    s.grid.SendMessage(win::WM_KEYDOWN, win::VK_RETURN, 0);
    EXPECT_EQ(s.owner.take(), "10");
    bool raised = false;
    try {
        // Two verbs exist, so index 2 is one past the last and has to raise an invalid-argument
        // exception.
        s.grid.OnVerbClick(2, win::POINT{0, 0});
    } catch (win::CException* e) {
        // The type is looked at before Delete, since the object is gone after it.
        raised = dynamic_cast<win::CInvalidArgException*>(e) != nullptr;
        e->Delete();
    }
    EXPECT_TRUE(raised);
    // Still usable afterwards.
    s.grid.SendMessage(win::WM_KEYDOWN, win::VK_RETURN, 0);
    // The refused click must leave the focused verb alone, so Enter still works on it.
    EXPECT_EQ(s.owner.take(), "10");
}

}  // namespace
