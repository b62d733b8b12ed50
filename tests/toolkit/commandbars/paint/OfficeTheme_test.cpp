// Pixels of the flat look.
#include "toolkit/commandbars/paint/OfficeTheme.h"

#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;
using STKPaintThemes::CSTKOfficeTheme;

namespace {

// A pixel that still has this value was not drawn on. Its red byte is 0x56, or 86, which is no
// multiple of 3, so it can't equal an entry from the loop in SetUp, where red is i * 3.
constexpr COLORREF kOfficePaper = 0x00123456;

// Each test starts with a 200 x 60 bitmap full of paper colour selected into dc and a theme whose
// table holds known colours. A test draws with pm, then compares at() with color(index), so the
// expectations name table entries and not RGB values.
class OfficeTheme : public ::testing::Test {
protected:
    void SetUp() override {
        // The metrics are refreshed first, so the SetColor calls below have the last word on the
        // entries they set. The largest index, 62, gives RGB(186, 131, 248), so no channel passes
        // 255.
        pm.RefreshMetrics();
        // Distinct values for the entries the look uses, so that a wrong
        // index shows.
        for (int i = 30; i <= 62; ++i)
            pm.SetColor(i, RGB(i * 3, 255 - i * 2, i * 4));
        pm.SetColor(15, RGB(212, 208, 200));
        CDC* screenDC = CDC::FromHandle(GetDC(nullptr));
        dc.CreateCompatibleDC(screenDC);
        // The bitmap is made compatible with the screen and not with dc. A new memory DC holds a
        // monochrome bitmap, and one made to match it could not keep the colours the tests read
        // back.
        bitmap.CreateCompatibleBitmap(screenDC, 200, 60);
        ReleaseDC(nullptr, screenDC->GetSafeHdc());
        old = dc.SelectObject(&bitmap);
        clear();
    }
    // Puts the first bitmap back before the members are destroyed. They go in reverse order, so
    // bitmap goes before dc, and GDI doesn't delete a bitmap that is still selected into a DC.
    void TearDown() override { dc.SelectObject(old); }
    void clear() {
        const RECT all{0, 0, 200, 60};
        dc.FillSolidRect(&all, kOfficePaper);
    }
    COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
    COLORREF color(int index) const { return pm.GetColor(index); }
    uitest::Screen screen;
    CSTKOfficeTheme pm;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

}  // namespace

// Draws one 20 x 20 rectangle per row and samples two opposite corners for the frame and the
// middle for the fill.
TEST_F(OfficeTheme, RectanglesTakeTheirFrameAndFillFromTheTable) {
    struct Case {
        const char* name;
        BOOL selected, pressed;
        int enabled, checked;
        BOOL popuped;
        int position;
        int frame, fill;  // -1: untouched paper
    };
    // The state values carry their source: 1 is the mouse and 2 the keyboard, while checked 2 is
    // indeterminate. Mouse hot or mouse pressed alone gives 32 and 31, and both together give 50
    // and 33. When disabled, mouse hot leaves the paper, yet keyboard selection still draws 32 and
    // 31.
    const Case cases[] = {
        {"popuped", 0, 0, 1, 0, 1, stkBarTop, 43, 30},
        {"checked", 0, 0, 1, 1, 0, stkBarTop, 37, 36},
        {"indeterminate", 0, 0, 1, 2, 0, stkBarTop, 37, 51},
        {"checked and hot", 1, 0, 1, 1, 0, stkBarTop, 50, 33},
        {"pressed by the keyboard", 0, 2, 1, 0, 0, stkBarTop, 50, 33},
        {"hot and pressed", 1, 1, 1, 0, 0, stkBarTop, 50, 33},
        {"hot", 1, 0, 1, 0, 0, stkBarTop, 32, 31},
        {"pressed by the mouse", 0, 1, 1, 0, 0, stkBarTop, 32, 31},
        {"idle", 0, 0, 1, 0, 0, stkBarTop, -1, -1},
        {"disabled, keyboard selected", 2, 0, 0, 0, 0, stkBarTop, 32, 31},
        {"disabled, keyboard selected, checked", 3, 0, 0, 1, 0, stkBarTop, 32, 33},
        {"disabled, keyboard selected in a popup", 2, 0, 0, 0, 0, stkBarPopup, 32, 41},
        {"disabled, mouse hot", 1, 0, 0, 0, 0, stkBarTop, -1, -1},
        {"disabled, checked", 0, 0, 0, 1, 0, stkBarTop, 58, 36},
        {"disabled, checked in a popup", 0, 0, 0, 1, 0, stkBarPopup, 58, -1},
    };
    // Right and bottom are exclusive, so the last frame pixel is at (19, 19).
    const RECT r{0, 0, 20, 20};
    for (const Case& c : cases) {
        // Without this a row that expects -1 would read the pixels of the row before it.
        clear();
        pm.DrawRectangle(&dc, r, c.selected, c.pressed, c.enabled, c.checked, c.popuped, stkBarTypeNormal, c.position);
        EXPECT_EQ(at(0, 0), c.frame < 0 ? kOfficePaper : color(c.frame)) << c.name;
        EXPECT_EQ(at(19, 19), c.frame < 0 ? kOfficePaper : color(c.frame)) << c.name;
        EXPECT_EQ(at(10, 10), c.fill < 0 ? kOfficePaper : color(c.fill)) << c.name;
    }
}

TEST_F(OfficeTheme, TextColoursFollowTheState) {
    struct Case {
        BOOL selected, pressed;
        int enabled, checked;
        BOOL popuped;
        int barType, position;
        // A table index in spite of its type: GetRectangleTextColor's result is compared with it
        // directly, not through color().
        COLORREF index;
    };
    // An enabled, idle item gets 44 when the position is popup and 46 at the top, even with the
    // same bar type. Hot or checked alone gives 45, while hot with checked or pressed, or pressed
    // by the keyboard alone, gives 47.
    const Case cases[] = {
        {0, 0, 0, 0, 0, stkBarTypePopup, stkBarPopup, 35},  {1, 0, 1, 0, 0, stkBarTypePopup, stkBarPopup, 45},
        {0, 0, 1, 0, 0, stkBarTypePopup, stkBarPopup, 44},  {1, 0, 0, 0, 0, stkBarTypeNormal, stkBarTop, 60},
        {0, 0, 1, 0, 1, stkBarTypeNormal, stkBarTop, 46},   {0, 0, 1, 1, 0, stkBarTypeNormal, stkBarTop, 45},
        {0, 2, 1, 0, 0, stkBarTypeNormal, stkBarTop, 47},   {1, 1, 1, 0, 0, stkBarTypeNormal, stkBarTop, 47},
        {1, 0, 1, 1, 0, stkBarTypeNormal, stkBarTop, 47},   {1, 0, 1, 0, 0, stkBarTypeNormal, stkBarTop, 45},
        {0, 0, 1, 0, 0, stkBarTypeNormal, stkBarPopup, 44}, {0, 0, 1, 0, 0, stkBarTypeNormal, stkBarTop, 46},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            pm.GetRectangleTextColor(c.selected, c.pressed, c.enabled, c.checked, c.popuped, c.barType, c.position),
            c.index)
            << c.selected << c.pressed << c.enabled << c.checked << c.popuped << c.barType << c.position;
}

TEST_F(OfficeTheme, FloatingDockedAndMenuBarsHaveTheirBorders) {
    // Client 200 x 60: a floating bar's border is two pixels of colour 61
    // with rounded inner corners; a docked tool bar a single colour 15
    // frame with its corner pixels in colour 15 around the bar face; the
    // menu bar is flat.
    CSTKToolBar bar;
    ASSERT_TRUE(bar.CreateBar(nullptr, RECT{0, 0, 200, 60}));
    RECT client{0, 0, 0, 0};
    bar.GetClientRect(&client);
    // The sample points below are worked out for exactly this client size, so another size stops
    // the test here.
    ASSERT_EQ(client.right, 200);
    ASSERT_EQ(client.bottom, 60);

    bar.SetPosition(stkBarFloating);
    pm.FillCommandBar(&dc, &bar);
    // The border covers columns 0 and 1, so (2, 2) would belong to the face if the corner were
    // square. Colour 61 there, with 30 beside it at (3, 2), proves the rounding.
    for (POINT p : {POINT{0, 30}, POINT{1, 30}, POINT{198, 30}, POINT{100, 59}, POINT{100, 58}, POINT{2, 2},
                    POINT{197, 2}, POINT{2, 57}, POINT{197, 57}})
        EXPECT_EQ(at(p.x, p.y), color(61)) << p.x << "," << p.y;
    EXPECT_EQ(at(3, 2), color(30));
    EXPECT_EQ(at(100, 30), color(30));

    clear();
    bar.SetPosition(stkBarTop);
    pm.FillCommandBar(&dc, &bar);
    for (POINT p :
         {POINT{0, 0}, POINT{100, 0}, POINT{199, 59}, POINT{1, 1}, POINT{198, 1}, POINT{1, 58}, POINT{198, 58}})
        EXPECT_EQ(at(p.x, p.y), color(15)) << p.x << "," << p.y;
    EXPECT_EQ(at(2, 1), color(30));
    EXPECT_EQ(at(100, 30), color(30));

    clear();
    // The position stays at the top and just the type changes. The point that tells the two looks
    // apart is (100, 30), which was 30 for the tool bar and is 15 here.
    bar.SetType(stkBarTypeMenuBar);
    pm.FillCommandBar(&dc, &bar);
    for (POINT p : {POINT{0, 0}, POINT{1, 1}, POINT{100, 30}})
        EXPECT_EQ(at(p.x, p.y), color(15));
    bar.DestroyWindow();
}

TEST_F(OfficeTheme, APopupsSharedEdgeWithItsOpenerLosesItsEndPixels) {
    struct Case {
        const char* name;
        // The popup and owner share one coordinate system, while the edge is relative to the
        // popup's top left corner.
        RECT popup, owner, edge;
    };
    const Case cases[] = {
        // A menu below a button 40 wide: the popup's top row under the
        // button, less one pixel at each end.
        {"below", {100, 121, 300, 400}, {100, 100, 140, 122}, {1, 0, 39, 1}},
        // A submenu-like popup to the right of a vertical bar's button.
        {"right", {139, 100, 300, 400}, {100, 100, 140, 122}, {0, 1, 1, 21}},
        {"apart", {100, 130, 300, 400}, {100, 100, 140, 122}, {0, 0, 0, 0}},
    };
    // In "below" the rectangles overlap in row 121, from x 100 to 140. Relative to the popup that
    // is 0 to 40 in row 0, and a pixel off each end leaves 1 to 39. Rectangles that don't overlap
    // give an empty edge at zero.
    for (const Case& c : cases) {
        const RECT e = CSTKOfficeTheme::OwnerEdgeRect(c.popup, c.owner);
        EXPECT_EQ(e.left, c.edge.left) << c.name;
        EXPECT_EQ(e.top, c.edge.top) << c.name;
        EXPECT_EQ(e.right, c.edge.right) << c.name;
        EXPECT_EQ(e.bottom, c.edge.bottom) << c.name;
    }
}

TEST_F(OfficeTheme, APopupOpenedFromAToolBarButtonSharesItsEdge) {
    CSTKToolBar bar;
    ASSERT_TRUE(bar.CreateBar(nullptr, RECT{100, 100, 300, 126}));
    CSTKControl* button = bar.GetControls()->Add(stkControlPopup, 0);
    // The rectangle is in the bar's client coordinates, 40 wide and 22 high, so it must go through
    // ClientToScreen before the popup can be placed against it.
    button->SetRect(RECT{10, 2, 50, 24});
    CSTKPopupBar popup;
    ASSERT_TRUE(popup.CreateBar(nullptr, RECT{0, 0, 150, 50}));
    popup.SetPosition(stkBarPopup);
    popup.SetControlPopup(button);
    RECT buttonScreen = button->GetRect();
    POINT tl{buttonScreen.left, buttonScreen.top};
    ClientToScreen(bar.GetSafeHwnd(), &tl);
    // The popup overlaps the button's bottom row by one pixel.
    popup.MoveWindow(tl.x, tl.y + 21, 150, 50);
    pm.FillCommandBar(&dc, &popup);
    // The shared edge runs from x 1 up to 39, exclusive. Colour 30 there is the fill of a popuped
    // button, so button and popup look joined, while x 0 and 39 keep the frame colour 43.
    EXPECT_EQ(at(0, 0), color(43));
    EXPECT_EQ(at(1, 0), color(30));
    EXPECT_EQ(at(38, 0), color(30));
    EXPECT_EQ(at(39, 0), color(43));
    EXPECT_EQ(at(60, 0), color(43));
    EXPECT_EQ(at(60, 20), color(41));
    // The popup lets go of the button while the bar that holds it still exists.
    popup.SetControlPopup(nullptr);
    popup.DestroyWindow();
    bar.DestroyWindow();
}

TEST_F(OfficeTheme, GrippersAreDottedLinesAndSeparatorsOneLine) {
    CSTKToolBar bar;
    ASSERT_TRUE(bar.CreateBar(nullptr, RECT{0, 0, 200, 26}));
    bar.SetPosition(stkBarTop);
    // With FALSE the call just measures, so it needs no DC. The gripper takes 6 pixels of width on
    // a horizontal bar and, further down, 8 of height on a bar docked at the left.
    EXPECT_EQ(pm.DrawCommandBarGripper(nullptr, &bar, FALSE).cx, 6);
    pm.DrawCommandBarGripper(&dc, &bar, TRUE);
    // Lines at y = 5, 7, ... below 21, from x 3 to 5.
    EXPECT_EQ(at(3, 5), color(38));
    EXPECT_EQ(at(5, 19), color(38));
    EXPECT_EQ(at(6, 5), kOfficePaper);
    EXPECT_EQ(at(3, 6), kOfficePaper);
    EXPECT_EQ(at(3, 21), kOfficePaper);
    bar.SetPosition(stkBarLeft);
    EXPECT_EQ(pm.DrawCommandBarGripper(nullptr, &bar, FALSE).cy, 8);

    CSTKPopupBar popup;
    EXPECT_EQ(pm.DrawCommandBarSeparator(nullptr, &popup, nullptr, FALSE).cy, 3);
    bar.SetPosition(stkBarTop);
    CSTKControl* control = bar.GetControls()->Add(stkControlButton, 0);
    // The separator stands four pixels left of the control, at x 36 for a left side of 40. Its
    // height comes from the row rectangle, 2 to 24, so the last pixel is at y 23.
    control->SetRect(RECT{40, 2, 63, 24});
    control->SetRowRect(RECT{0, 2, 200, 24});
    clear();
    pm.DrawCommandBarSeparator(&dc, &bar, control, TRUE);
    EXPECT_EQ(at(36, 2), color(39));
    EXPECT_EQ(at(36, 23), color(39));
    EXPECT_EQ(at(37, 10), kOfficePaper);
    EXPECT_EQ(at(35, 10), kOfficePaper);
    bar.DestroyWindow();
}

TEST_F(OfficeTheme, CheckGlyphsInPopupsAreBlackWhenEnabled) {
    pm.m_nTextHeight = 16;
    CSTKPopupBar popup;
    CSTKControl* item = popup.GetControls()->Add(stkControlButton, 0);
    item->SetRect(RECT{0, 0, 150, 22});
    item->SetChecked(TRUE);
    struct Case {
        int enabled;
        COLORREF glyph;
    };
    for (const Case& c : {Case{1, RGB(0, 0, 0)}, Case{0, color(40)}}) {
        clear();
        item->SetEnabled(c.enabled);
        pm.DrawPopupBarControl(&dc, item, TRUE);
        bool found = false;
        // Looks for the colour anywhere in the left 22 x 22 pixels, so the test doesn't depend on
        // the glyph's shape. No entry set in SetUp is black, as green is at least 131 in each of
        // them.
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                found = found || at(x, y) == c.glyph;
        EXPECT_TRUE(found) << c.enabled;
    }
}

TEST_F(OfficeTheme, TheFactoryMakesTheFlatLookForThemeOne) {
    CSTKPaintManager* made = CSTKPaintManager::CreateTheme(1);
    EXPECT_NE(dynamic_cast<CSTKOfficeTheme*>(made), nullptr);
    EXPECT_EQ(made->GetCurrentTheme(), 1);
    EXPECT_TRUE(made->m_bFlatMenuBar);
    EXPECT_EQ(made->m_nPopupBarShadowOptions, 3);
    // The manager is reference counted, so the reference from CreateTheme is given back and not
    // deleted.
    made->InternalRelease();
}

TEST_F(OfficeTheme, CheckBoxGlyphsTakeTheLooksColoursThroughThePainter) {
    // The calls go through the base class, so the test also shows that the look's own drawing is
    // reached from there.
    CSTKPaintManager& painter = pm;
    struct Case {
        BOOL selected, pressed, enabled;
        int frame, fill;
    };
    // Entry 5 isn't set in SetUp. The check still holds, because the expected colour is read from
    // the same table as the drawn one.
    const Case cases[] = {{0, 0, 1, 52, 5}, {1, 0, 1, 32, 31}, {1, 1, 1, 32, 33}};
    for (const Case& c : cases) {
        clear();
        EXPECT_EQ(
            painter.DrawControlCheckBoxGlyph(&dc, RECT{10, 10, 23, 23}, TRUE, c.selected, c.pressed, 0, c.enabled).cx,
            13);
        EXPECT_EQ(at(10, 10), color(c.frame)) << c.selected << c.pressed;
        EXPECT_EQ(at(16, 16), color(c.fill)) << c.selected << c.pressed;
    }
    // Checked: the tick in the button text colour crosses the box.
    clear();
    painter.DrawControlCheckBoxGlyph(&dc, RECT{10, 10, 23, 23}, TRUE, FALSE, FALSE, 1, TRUE);
    bool tick = false;
    // The search skips the one pixel frame, so a match has to come from inside the box.
    for (int y = 11; y < 22; ++y)
        for (int x = 11; x < 22; ++x)
            tick = tick || at(x, y) == pm.GetColor(18);
    EXPECT_TRUE(tick);
}
