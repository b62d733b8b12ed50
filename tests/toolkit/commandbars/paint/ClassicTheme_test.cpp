// Pixels of the classic look.
#include "toolkit/commandbars/paint/ClassicTheme.h"

#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "toolkit/common/images/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;
using STKPaintThemes::CSTKDefaultTheme;

namespace {

// Background colour that stands for "nothing was drawn here", so it must differ from the theme
// colours the tests look for. A COLORREF holds blue, green, red from high to low byte, which makes
// this red 0x56, green 0x34, blue 0x12.
constexpr COLORREF kPaper = 0x00123456;

bool same(const CSize& size, int cx, int cy) { return size.cx == cx && size.cy == cy; }

// Gives each test its own theme and a 200 by 60 off-screen bitmap filled with kPaper. Tests draw
// through dc and read single pixels back with at; those that draw several cases call clear between
// them so that old pixels cannot satisfy a later check.
class ClassicTheme : public ::testing::Test {
protected:
    void SetUp() override {
        pm.RefreshMetrics();
        CDC* screenDC = CDC::FromHandle(GetDC(nullptr));
        dc.CreateCompatibleDC(screenDC);
        // Made compatible with the screen and not with dc: a new memory DC holds a monochrome
        // bitmap, and one made to match it would lose the colours.
        bitmap.CreateCompatibleBitmap(screenDC, 200, 60);
        ReleaseDC(nullptr, screenDC->GetSafeHdc());
        old = dc.SelectObject(&bitmap);
        clear();
    }
    // Members are destroyed in reverse order, the bitmap before dc, and GDI does not delete a
    // bitmap that is still selected. Putting the old one back frees it first.
    void TearDown() override { dc.SelectObject(old); }
    void clear() {
        const RECT all{0, 0, 200, 60};
        dc.FillSolidRect(&all, kPaper);
    }
    COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
    // Declared first, so it exists before the drawing objects are made and outlives them.
    uitest::Screen screen;
    CSTKDefaultTheme pm;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

}  // namespace

// All cases are checked buttons. Only the enabled one that is neither selected nor pressed gets
// the dither, a pattern that alternates colours 20 and 15 from pixel to pixel; the others leave
// the inside unpainted.
TEST_F(ClassicTheme, CheckedButtonsShowTheDitherOnlyWhenNeitherHotNorPressed) {
    const RECT r{0, 0, 20, 20};
    struct Case {
        BOOL selected;
        BOOL pressed;
        int enabled;
        bool dither;
    };
    const Case cases[] = {
        {FALSE, FALSE, TRUE, true},
        {TRUE, FALSE, TRUE, false},
        {FALSE, 1, TRUE, false},
        {FALSE, FALSE, FALSE, false},
    };
    for (const Case& c : cases) {
        clear();
        pm.DrawRectangle(&dc, r, c.selected, c.pressed, c.enabled, 1, FALSE, stkBarTypeNormal, stkBarTop);
        // A sunken edge in every case.
        EXPECT_EQ(at(0, 0), pm.GetColor(16));
        EXPECT_EQ(at(19, 19), pm.GetColor(20));
        if (c.dither) {
            EXPECT_EQ(at(2, 2), pm.GetColor(20));
            EXPECT_EQ(at(3, 2), pm.GetColor(15));
        } else {
            // Paper inside the edge shows that the button's interior is not filled at all.
            EXPECT_EQ(at(2, 2), kPaper) << c.selected << c.pressed << c.enabled;
            EXPECT_EQ(at(3, 2), kPaper);
        }
    }
}

TEST_F(ClassicTheme, HotAndPressedButtonsAreRaisedAndSunken) {
    const RECT r{0, 0, 20, 20};
    struct Case {
        BOOL selected;
        BOOL pressed;
        int topLeft;
    };
    // Pressed value 1 looks sunken only while the pointer is also on the button; without selection
    // it stays raised. Value 2 is sunken even without selection. Colour 20 at the top left means
    // raised, 16 sunken.
    for (const Case& c : {Case{TRUE, FALSE, 20}, Case{FALSE, 1, 20}, Case{TRUE, 1, 16}, Case{FALSE, 2, 16}}) {
        clear();
        pm.DrawRectangle(&dc, r, c.selected, c.pressed, TRUE, 0, FALSE, stkBarTypeNormal, stkBarTop);
        EXPECT_EQ(at(0, 0), pm.GetColor(c.topLeft)) << c.selected << c.pressed;
    }
    // An enabled button that is neither hot, pressed nor checked draws nothing, not even an edge.
    clear();
    pm.DrawRectangle(&dc, r, FALSE, FALSE, TRUE, 0, FALSE, stkBarTypeNormal, stkBarTop);
    EXPECT_EQ(at(0, 0), kPaper);
}

TEST_F(ClassicTheme, AHotPopupItemIsASolidHighlightBlock) {
    const RECT r{0, 0, 40, 20};
    pm.DrawRectangle(&dc, r, TRUE, FALSE, TRUE, 0, FALSE, stkBarTypePopup, stkBarPopup);
    // Both outermost corners and the middle: the right and bottom of a RECT are exclusive, so (39,
    // 19) is the last pixel inside.
    for (POINT p : {POINT{0, 0}, POINT{20, 10}, POINT{39, 19}})
        EXPECT_EQ(at(p.x, p.y), pm.GetColor(COLOR_HIGHLIGHT));
    // These results are colour indexes, not colours: 14 for hot text, 17 for disabled and 18 for
    // normal.
    EXPECT_EQ(pm.GetRectangleTextColor(TRUE, FALSE, TRUE, 0, FALSE, stkBarTypePopup, stkBarPopup), 14u);
    EXPECT_EQ(pm.GetRectangleTextColor(FALSE, FALSE, FALSE, 0, FALSE, stkBarTypePopup, stkBarPopup), 17u);
    EXPECT_EQ(pm.GetRectangleTextColor(FALSE, FALSE, TRUE, 0, FALSE, stkBarTypeNormal, stkBarTop), 18u);
}

// Index 18 is expected in both states, unlike the arrows of a disabled spin button, which change
// to 17.
TEST_F(ClassicTheme, TheComboGlyphStaysButtonTextWhenDisabled) {
    for (BOOL enabled : {TRUE, FALSE}) {
        clear();
        pm.DrawControlComboBoxButton(&dc, RECT{0, 0, 17, 22}, enabled, FALSE, FALSE);
        // The glyph's centre column, just below its top.
        EXPECT_EQ(at(7, 10), pm.GetColor(18)) << enabled;
    }
}

TEST_F(ClassicTheme, ColoursAboveTheTableAreLiteralsAndTheLastEntryIsSixtyTwo) {
    // An index beyond the table comes back unchanged as the colour value, while 62 is still looked
    // up and matches the shared colour manager.
    EXPECT_EQ(pm.GetColor(100), 100u);
    EXPECT_EQ(pm.GetColor(62), CSTKColorManager::Instance().GetColor(62));
}

// Layout code can ask for these sizes with a null DC, as the functions then only measure. A
// gripper reports its extent along the bar and 0 across it: 6 by 0 on a top bar, 0 by 8 on a left
// one.
TEST_F(ClassicTheme, MeasuringSeparatorsAndGrippersNeedsNoDC) {
    CSTKToolBar bar;
    bar.SetPosition(stkBarTop);
    EXPECT_TRUE(same(pm.DrawCommandBarSeparator(nullptr, &bar, nullptr, FALSE), 6, 6));
    EXPECT_TRUE(same(pm.DrawCommandBarGripper(nullptr, &bar, FALSE), 6, 0));
    bar.SetPosition(stkBarLeft);
    EXPECT_TRUE(same(pm.DrawCommandBarGripper(nullptr, &bar, FALSE), 0, 8));
    CSTKPopupBar popup;
    EXPECT_TRUE(same(pm.DrawCommandBarSeparator(nullptr, &popup, nullptr, FALSE), 8, 8));
    const RECT borders = pm.GetCommandBarBorders(&popup);
    EXPECT_EQ(borders.left, 3);
    EXPECT_EQ(pm.GetCommandBarBorders(&bar).left, 2);
}

// With enabled value 3 only the arrow turns to the disabled colour; the command part keeps its
// raised, hot edge.
TEST_F(ClassicTheme, ASplitButtonWithEnabledThreeDrawsItsArrowDisabled) {
    CSTKToolBar bar;
    bar.SetPosition(stkBarTop);
    CSTKControl* split = bar.GetControls()->Add(stkControlSplitButtonPopup, 0);
    split->SetRect(RECT{0, 0, 40, 22});
    split->SetSelectedState(1);
    struct Case {
        int enabled;
        int arrow;
    };
    for (const Case& c : {Case{1, 18}, Case{3, 17}}) {
        clear();
        split->SetEnabled(c.enabled);
        pm.DrawSplitButtonFrame(&dc, split, split->GetRect());
        // The command part is hot (raised), the arrow's tip in its colour.
        EXPECT_EQ(at(0, 0), pm.GetColor(20)) << c.enabled;
        // x is 33, inside the arrow part, which covers 28 to 39 of the 40 pixels.
        EXPECT_EQ(at(40 - 7, 11), pm.GetColor(c.arrow)) << c.enabled;
    }
    // The command part gives up the right 12 pixels.
    const RECT command = pm.GetSplitButtonCommandRect(split);
    EXPECT_EQ(command.right, 28);
}

TEST_F(ClassicTheme, AFloatingCaptionIsFilledWithTheActiveCaptionColour) {
    CSTKToolBar bar;
    bar.SetTitle("Standard");
    bar.SetPosition(stkBarFloating);
    ASSERT_TRUE(bar.CreateBar(nullptr, RECT{0, 0, 200, 60}));
    // The caption text is drawn with the font selected in the DC, so the theme's font goes in
    // before the call.
    dc.SelectObject(&pm.GetRegularFont());
    const CSize size = pm.DrawCommandBarGripper(&dc, &bar, TRUE);
    // The caption leaves a 3 pixel border on the left and right, so 200 pixels of bar give 194.
    EXPECT_EQ(size.cx, 200 - 6);
    EXPECT_EQ(at(4, 4), pm.GetColor(COLOR_ACTIVECAPTION));
    bool text = false;
    // Glyph positions depend on the font, so the scan accepts a single pixel in the caption text
    // colour anywhere in the left part.
    for (int y = 3; y < 3 + size.cy; ++y)
        for (int x = 5; x < 100; ++x)
            text = text || at(x, y) == pm.GetColor(COLOR_CAPTIONTEXT);
    EXPECT_TRUE(text);
    bar.DestroyWindow();
}

TEST_F(ClassicTheme, ACommandListRowShowsItsSelectionBesideTheIconCell) {
    pm.m_nTextHeight = 19;
    CSTKToolBar bar;
    CSTKControl* combo = bar.GetControls()->Add(stkControlComboBox, 0);
    combo->SetCaption("Font");
    const RECT row{0, 0, 200, 20};
    const CSize cell = pm.DrawListBoxControl(&dc, combo, row, TRUE, FALSE, nullptr);
    EXPECT_TRUE(same(cell, 20, 20));
    // The fifth argument was FALSE, so the call only measured the cell and left the paper
    // untouched.
    EXPECT_EQ(at(100, 10), kPaper);
    pm.DrawListBoxControl(&dc, combo, row, TRUE, TRUE, nullptr);
    // The icon cell keeps the face; the selection starts one pixel after it.
    EXPECT_EQ(at(5, 10), pm.GetColor(15));
    EXPECT_EQ(at(21, 1), pm.GetColor(COLOR_HIGHLIGHT));
    // The combo box's field is filled with the window colour and framed
    // in the highlight, its button at the right.
    EXPECT_EQ(at(120, 10), pm.GetColor(COLOR_WINDOW));
    EXPECT_EQ(at(199, 10), pm.GetColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(at(196, 3), pm.GetColor(15));
    // Without a control only the row's face is drawn.
    clear();
    pm.DrawListBoxControl(&dc, nullptr, row, FALSE, TRUE, nullptr);
    EXPECT_EQ(at(100, 10), pm.GetColor(15));
}

// An opaque disabled icon is drawn as two silhouettes, an alpha icon as an image of its own. The
// icons go into the shared image manager and are removed again so that their ids stay free for
// other tests.
TEST_F(ClassicTheme, ADisabledIconIsEmbossedAndAnAlphaIconUsesItsDisabledImage) {
    CSTKImageManager& images = CSTKImageManager::Instance();
    HICON opaque = image_test::solidIcon(16, 16, RGB(200, 30, 30));
    images.SetIcon(opaque, 900, SIZE{16, 16});
    DestroyIcon(opaque);
    CSTKImageManagerIcon* icon = images.GetImage(900, 16);
    ASSERT_NE(icon, nullptr);
    pm.DrawImage(&dc, POINT{10, 10}, SIZE{16, 16}, icon, FALSE, FALSE, FALSE, 0, FALSE, TRUE);
    // The shadow silhouette over the highlight one, one pixel down and right.
    EXPECT_EQ(at(10, 10), pm.GetColor(16));
    EXPECT_EQ(at(25, 25), pm.GetColor(16));
    EXPECT_EQ(at(26, 26), pm.GetColor(20));
    EXPECT_EQ(at(26, 10), kPaper);
    EXPECT_EQ(at(9, 9), kPaper);
    // Enabled, the icon's own colour.
    clear();
    pm.DrawImage(&dc, POINT{10, 10}, SIZE{16, 16}, icon, FALSE, FALSE, TRUE, 0, FALSE, TRUE);
    EXPECT_EQ(at(12, 12), RGB(200, 30, 30));
    images.RemoveIcon(900);

    CSTKImageManagerIconImage alpha;
    alpha.SetBitmap(image_test::solidBitmap(16, 16, 30, 30, 200, 255));
    images.SetIcon(alpha, 901, SIZE{}, stkImageNormal);
    CSTKImageManagerIcon* alphaIcon = images.GetImage(901, 16);
    ASSERT_NE(alphaIcon, nullptr);
    clear();
    pm.DrawImage(&dc, POINT{10, 10}, SIZE{16, 16}, alphaIcon, FALSE, FALSE, FALSE, 0, FALSE, TRUE);
    // Not a silhouette: the disabled image keeps no shadow colour and no
    // highlight offset.
    EXPECT_NE(at(12, 12), pm.GetColor(16));
    EXPECT_NE(at(12, 12), kPaper);
    EXPECT_EQ(at(26, 26), kPaper);
    images.RemoveIcon(901);
}

// The strip is filled down to row 6 of its 8 rows, in the active or inactive caption colour. The
// grip's marks sit near the bottom right corner, and (30, 30) is already outside them.
TEST_F(ClassicTheme, TearOffStripsAndResizeGrips) {
    const RECT strip{0, 0, 60, 8};
    for (BOOL selected : {TRUE, FALSE}) {
        clear();
        EXPECT_TRUE(same(pm.DrawTearOffGripper(&dc, strip, selected, TRUE), 0, 8));
        EXPECT_EQ(at(30, 6), pm.GetColor(selected ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        EXPECT_EQ(at(30, 7), kPaper);
    }
    clear();
    pm.DrawPopupResizeGripper(&dc, RECT{0, 0, 40, 40}, 0);
    EXPECT_EQ(at(38, 38), pm.GetColor(5));
    EXPECT_EQ(at(36, 36), pm.GetColor(38));
    EXPECT_EQ(at(32, 36), pm.GetColor(38));
    EXPECT_EQ(at(30, 30), kPaper);
}

TEST_F(ClassicTheme, EditSpinButtonsShowWhichHalfIsPressed) {
    // Five clearly different colours, so a pixel drawn with the wrong index cannot pass because
    // two system colours happen to be equal.
    pm.SetColor(5, RGB(250, 250, 250));
    pm.SetColor(15, RGB(200, 200, 190));
    pm.SetColor(16, RGB(60, 60, 60));
    pm.SetColor(17, RGB(150, 0, 0));
    pm.SetColor(18, RGB(0, 0, 200));
    const COLORREF window = RGB(250, 250, 250), face = RGB(200, 200, 190), shadow = RGB(60, 60, 60);
    CSTKToolBar bar;
    bar.SetPosition(stkBarTop);
    // Add returns the base control type, and the spin button functions used below need the edit
    // type.
    auto* edit = dynamic_cast<CSTKControlEdit*>(bar.GetControls()->Add(stkControlEdit, 0));
    ASSERT_NE(edit, nullptr);
    edit->SetRect(RECT{0, 0, 100, 22});
    const RECT none = edit->GetSpinButtonsRect();
    EXPECT_TRUE(none.right <= none.left && none.bottom <= none.top) << "no spin buttons";
    edit->ShowSpinButtons(TRUE);
    const RECT spin = edit->GetSpinButtonsRect();
    // The buttons take 17 pixels at the right, one pixel inside the 100 by 22 edit: 99 - 17 = 82.
    EXPECT_EQ(spin.left, 82);
    EXPECT_EQ(spin.top, 1);
    EXPECT_EQ(spin.right, 99);
    EXPECT_EQ(spin.bottom, 21);
    // Upper half (83, 2)-(98, 11), lower half (83, 11)-(98, 20); the arrows'
    // middles at (90, 6) and (90, 15).
    struct Case {
        const char* name;
        int enabled, selected, pressed;
        COLORREF upCorner, upFar, downCorner, downFar, arrow;
    };
    // Pressed value 3 means the upper half and 4 the lower. A pressed half has shadow at its top
    // left and window colour at its far corner, and a raised half the reverse. With 3, the upper
    // half is therefore shadow then window, and the lower window then shadow.
    const Case cases[] = {
        {"up pressed", 1, 1, 3, shadow, window, window, shadow, RGB(0, 0, 200)},
        {"down pressed", 1, 1, 4, window, shadow, shadow, window, RGB(0, 0, 200)},
        {"hot, nothing pressed", 1, 1, 0, window, shadow, window, shadow, RGB(0, 0, 200)},
        {"not selected (one flat, framed face)", 1, 0, 0, window, window, window, window, RGB(0, 0, 200)},
        {"disabled", 0, 0, 0, kPaper, kPaper, kPaper, kPaper, RGB(150, 0, 0)},
    };
    for (const Case& c : cases) {
        clear();
        edit->SetEnabled(c.enabled);
        edit->SetSelectedState(c.selected);
        edit->SetPressed(c.pressed);
        pm.DrawControlEdit(&dc, edit, TRUE);
        EXPECT_EQ(at(83, 2), c.upCorner) << c.name;
        EXPECT_EQ(at(97, 10), c.upFar) << c.name;
        // The surrounding face pixel is checked only for a selected edit, since an unselected or
        // disabled one looks different there.
        if (c.selected) {
            EXPECT_EQ(at(82, 1), face) << c.name;
        }
        if (c.enabled) {
            EXPECT_EQ(at(85, 4), face) << c.name;
        }
        EXPECT_EQ(at(83, 11), c.downCorner) << c.name;
        EXPECT_EQ(at(97, 19), c.downFar) << c.name;
        EXPECT_EQ(at(90, 6), c.arrow) << c.name << ": up arrow";
        EXPECT_EQ(at(90, 15), c.arrow) << c.name << ": down arrow";
        EXPECT_NE(at(90, 9), c.arrow) << c.name << ": below the up arrow's base";
    }
}

// The command part is the control's width less the arrow part: 150 - 20 = 130 in the popup, 150 -
// 12 = 138 in the tool bar.
TEST_F(ClassicTheme, ASplitButtonsArrowPartIsTwentyPixelsInAPopupAndTwelveInAToolBar) {
    CSTKPopupBar popup;
    CSTKControl* split = popup.GetControls()->Add(stkControlSplitButtonPopup, 0);
    split->SetRect(RECT{0, 0, 150, 22});
    EXPECT_EQ(pm.GetSplitButtonCommandRect(split).right, 130);
    pm.DrawPopupBarControl(&dc, split, TRUE);
    // The divider between the parts, in the item's text colour.
    EXPECT_EQ(at(130, 11), pm.GetColor(18));
    // The neighbours on both sides are still paper, so the divider is one pixel wide and an item
    // that is not hot gets no background.
    EXPECT_EQ(at(131, 11), kPaper);
    EXPECT_EQ(at(129, 11), kPaper);

    CSTKToolBar bar;
    CSTKControl* toolSplit = bar.GetControls()->Add(stkControlSplitButtonPopup, 0);
    toolSplit->SetRect(RECT{0, 0, 150, 22});
    EXPECT_EQ(pm.GetSplitButtonCommandRect(toolSplit).right, 138);
}
