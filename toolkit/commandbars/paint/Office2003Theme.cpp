/*
 * Paints bars, buttons, grippers, separators and status panes with two-colour gradients in place
 * of flat fills. RefreshMetrics must run before drawing: it derives colours from the colour table,
 * overwrites them with a fixed scheme when a known system style is active, and builds the expand
 * circle's pixels. The drawing methods then only read that state, and m_bSchemeColors tells them
 * whether to use the gradient button states or fall back to the base look. Cases without a look of
 * their own, such as popup separators, go to CSTKOfficeTheme. CSTKWhidbeyTheme reuses all the
 * drawing and only replaces colours after the inherited refresh.
 */
#include "toolkit/commandbars/paint/Office2003Theme.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/DialogBar.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/paint/ThemeDrawing.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"

#include <algorithm>

namespace VNT::STKPaintThemes {

namespace {

using win::RGB;

// The three arguments of a gradient's SetStandardValue, kept as plain data so that the scheme
// table can be constant.
struct GradientValue {
    win::COLORREF light;
    win::COLORREF dark;
    float factor;
};

// One column of the colour schemes that follow the system's visual style.
struct SchemeColumn {
    // The table below fills these members by position, so their order is part of the data: moving,
    // adding or removing one means changing all three columns in the same way.
    GradientValue dockBar, toolBar;
    win::COLORREF bottomLine, caption;
    GradientValue popuped, expandButton, iconColumn, expandCircle;
    win::COLORREF statusPane, tearOff;
    // Goes into m_grcBar, despite the different name.
    GradientValue disabledIcons;
    // The colour-table entries the scheme sets.
    win::COLORREF c12, c51, c52, c53, c56, c30, c31, c32, c33, c36, c38, c39, c40, c41, c43, c47;
};

// RefreshMetrics picks the column by number: 1 for olive, 2 for silver, 0 for every other style it
// accepts. The order of the three entries must therefore stay as it is.
const SchemeColumn kGradientSchemes[3] = {
    // Blue (also the Royale and Aero styles).
    {{RGB(158, 190, 245), RGB(196, 218, 250), 0.5f},
     {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f},
     RGB(59, 97, 156),
     RGB(42, 102, 201),
     {RGB(227, 239, 255), RGB(147, 181, 231), 0.5f},
     {RGB(117, 166, 241), RGB(0, 53, 145), 0.75f},
     {RGB(203, 221, 246), RGB(121, 161, 220), 0.5f},
     {RGB(227, 239, 254), RGB(129, 169, 226), 0.5f},
     RGB(211, 211, 211),
     RGB(169, 199, 240),
     {RGB(233, 236, 242), RGB(97, 122, 172), 0.5f},
     RGB(144, 153, 174),
     RGB(216, 231, 252),
     RGB(158, 190, 245),
     RGB(203, 225, 252),
     RGB(189, 211, 247),
     RGB(196, 219, 249),
     RGB(255, 238, 194),
     RGB(0, 0, 128),
     RGB(254, 128, 62),
     RGB(255, 192, 111),
     RGB(39, 65, 118),
     RGB(106, 140, 203),
     RGB(109, 150, 208),
     RGB(246, 246, 246),
     RGB(0, 45, 150),
     RGB(0, 0, 0)},
    // Olive green.
    {{RGB(217, 217, 167), RGB(242, 241, 228), 0.5f},
     {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f},
     RGB(96, 128, 88),
     RGB(116, 134, 94),
     {RGB(236, 240, 213), RGB(194, 206, 159), 0.5f},
     {RGB(176, 194, 140), RGB(96, 119, 107), 0.3f},
     {RGB(230, 230, 209), RGB(164, 180, 120), 0.3f},
     {RGB(236, 240, 213), RGB(184, 198, 147), 0.5f},
     RGB(211, 211, 211),
     RGB(197, 212, 159),
     {RGB(243, 244, 240), RGB(131, 144, 113), 0.5f},
     RGB(151, 160, 123),
     RGB(226, 231, 191),
     RGB(171, 192, 138),
     RGB(216, 227, 182),
     RGB(222, 227, 189),
     RGB(209, 222, 173),
     RGB(255, 238, 194),
     RGB(63, 93, 56),
     RGB(254, 128, 62),
     RGB(255, 192, 111),
     RGB(81, 94, 51),
     RGB(96, 128, 88),
     RGB(159, 174, 122),
     RGB(244, 244, 238),
     RGB(117, 141, 94),
     RGB(0, 0, 0)},
    // Silver.
    {{RGB(215, 215, 229), RGB(243, 243, 247), 0.5f},
     {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f},
     RGB(124, 124, 148),
     RGB(122, 121, 153),
     {RGB(233, 231, 241), RGB(186, 185, 205), 0.5f},
     {RGB(179, 178, 200), RGB(118, 116, 146), 0.75f},
     {RGB(215, 215, 226), RGB(133, 131, 162), 0.5f},
     {RGB(232, 232, 241), RGB(176, 174, 197), 0.5f},
     RGB(236, 234, 218),
     RGB(192, 192, 211),
     {RGB(247, 245, 249), RGB(122, 121, 153), 0.5f},
     RGB(155, 154, 179),
     RGB(223, 223, 234),
     RGB(177, 176, 195),
     RGB(214, 211, 231),
     RGB(214, 215, 231),
     RGB(219, 218, 228),
     RGB(255, 238, 194),
     RGB(75, 75, 111),
     RGB(254, 128, 62),
     RGB(255, 192, 111),
     RGB(84, 84, 117),
     RGB(110, 109, 143),
     RGB(168, 167, 190),
     RGB(253, 250, 255),
     RGB(124, 124, 148),
     RGB(0, 0, 0)},
};

// The shade of each pixel of the expand circle, one line per column from
// left to right, values from top to bottom; 255 is transparent.
const unsigned char kExpandCircleShades[16][16] = {
    {255, 255, 255, 255, 252, 234, 198, 180, 180, 180, 198, 252, 255, 255, 255, 255},
    {255, 255, 255, 234, 234, 234, 234, 198, 180, 144, 126, 126, 198, 255, 255, 255},
    {255, 255, 234, 252, 252, 234, 234, 198, 180, 144, 126, 108, 90, 144, 255, 255},
    {255, 234, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 90, 54, 126, 255},
    {234, 252, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 90, 54, 36, 234},
    {234, 252, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 72, 54, 36, 90},
    {234, 234, 234, 234, 234, 234, 198, 180, 144, 144, 126, 108, 72, 36, 18, 36},
    {198, 234, 234, 234, 198, 198, 198, 180, 144, 126, 126, 72, 54, 36, 18, 18},
    {198, 198, 198, 198, 198, 180, 180, 144, 126, 126, 108, 72, 54, 18, 18, 0},
    {198, 180, 180, 180, 180, 180, 144, 126, 126, 108, 90, 54, 36, 18, 0, 0},
    {198, 144, 144, 144, 144, 144, 126, 126, 108, 108, 72, 54, 36, 18, 0, 54},
    {252, 144, 126, 126, 126, 126, 108, 108, 90, 90, 54, 36, 18, 0, 0, 180},
    {255, 198, 108, 108, 108, 108, 90, 90, 90, 72, 54, 36, 18, 0, 72, 255},
    {255, 255, 180, 108, 90, 90, 90, 72, 72, 54, 36, 18, 0, 54, 255, 255},
    {255, 255, 255, 198, 90, 72, 72, 72, 54, 36, 36, 18, 108, 255, 255, 255},
    {255, 255, 255, 255, 252, 180, 108, 72, 54, 90, 126, 234, 255, 255, 255, 255},
};

void setGradient(CSTKPaintManagerColorGradient& g, const GradientValue& v) {
    g.SetStandardValue(v.light, v.dark, v.factor);
}

// The last argument is not confined to 0 to 100, whatever its name suggests: RefreshMetrics passes
// 205 for the light end of the tool-bar gradient.
win::COLORREF blendPercent(win::COLORREF a, win::COLORREF b, int percent) {
    return CSTKColorManager::BlendColors(a, b, percent);
}

// Only the left and right docks count as vertical. Floating and popup positions give false, so
// callers that treat popups as vertical test for them separately.
bool verticalDock(int position) { return position == stkBarLeft || position == stkBarRight; }

// The last visible control's far edge along the bar's rows (bottom for
// horizontal bars, right for vertical ones); -1 without one.
int lastVisibleEdge(CSTKCommandBar* bar, bool vertical) {
    // Starting at -1 lets callers tell a bar with no visible control from one whose controls end
    // at 0.
    int edge = -1;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        CSTKControl* control = bar->GetControl(i);
        if (!control || !control->IsVisible())
            continue;
        const win::RECT r = control->GetRect();
        edge = std::max<int>(edge, vertical ? r.right : r.bottom);
    }
    return edge;
}

// Removes the four corner pixels from the clip region, so whatever was painted there before stays
// visible and the shape looks rounded. Right and bottom are exclusive in a RECT, hence the - 1.
// The exclusion stays in the device context until the caller restores it.
void excludeCorners(win::HDC hdc, const win::RECT& r) {
    for (win::POINT p : {win::POINT{r.left, r.top}, win::POINT{r.right - 1, r.top}, win::POINT{r.left, r.bottom - 1},
                         win::POINT{r.right - 1, r.bottom - 1}})
        win::ExcludeClipRect(hdc, p.x, p.y, p.x + 1, p.y + 1);
}

// A dialog bar is active while the focus is in it (as its last idle update
// saw it).
bool barHasFocus(CSTKCommandBar* bar) {
    if (const auto* dialogBar = dynamic_cast<const CSTKDialogBar*>(bar))
        return dialogBar->IsActive() != 0;
    // Other bars ask the system at the moment of painting. Focus in a child window, such as an
    // edit box inside the bar, counts too; a bar without a window is never active.
    const win::HWND focus = win::GetFocus();
    const win::HWND own = bar->GetSafeHwnd();
    return own && focus && (focus == own || win::IsChild(own, focus));
}

}  // namespace

// These three gradients for button states are set once here; the RefreshMetrics methods below do
// not touch them, so they are the same for each scheme.
CSTKOffice2003Theme::CSTKOffice2003Theme() {
    m_grcChecked.SetStandardValue(RGB(255, 213, 140), RGB(255, 173, 85));
    m_grcPushed.SetStandardValue(RGB(254, 142, 75), RGB(255, 207, 139));
    m_grcHot.SetStandardValue(RGB(255, 242, 200), RGB(255, 212, 151));
    m_bEnableFadedIcons = win::FALSE;
    m_bEnableIconsWithShadow = win::FALSE;
}

// The rectangle sets how far the colours are spread, and the clip sets which part is wanted.
// Callers that pass both hand in a rectangle larger than the window and its client area as the
// clip.
void CSTKOffice2003Theme::FillGradient(win::CDC* dc, const win::RECT& rect,
                                       const CSTKPaintManagerColorGradient& gradient, win::BOOL horizontal,
                                       const win::RECT* clip) {
    CSTKDrawHelpers::Instance().GradientFillSplit(dc, &rect, gradient, horizontal, clip);
}

// Works in layers, each overwriting the one before: base metrics, colours blended from the table,
// the low-resolution or scheme values, and last the circle image, which reads the finished
// gradient. Local copies of entries 5, 15 and 16 are taken after the base call so that they are up
// to date.
void CSTKOffice2003Theme::RefreshMetrics() {
    CSTKOfficeTheme::RefreshMetrics();
    const win::COLORREF c5 = GetColor(5), c15 = GetColor(15), c16 = GetColor(16);
    m_grcIconColumn.SetStandardValue(blendPercent(c5, GetColor(42), 55), GetColor(42));
    m_grcToolBar.SetStandardValue(blendPercent(c15, c5, 205), c15);
    m_grcDockBar.SetStandardValue(c15, blendPercent(c15, c5, 205));
    m_clrTearOff.SetStandardValue(GetColor(30));
    m_clrToolBarBottomLine.SetStandardValue(GetColor(30));
    // This int holds either a small colour-table index, as here, or a complete RGB value, as the
    // schemes store further down.
    m_clrFloatingCaption = 16;
    m_grcPopuped.SetStandardValue(GetColor(41), blendPercent(c5, c15, 55));
    m_grcExpandCircle.SetStandardValue(GetColor(41), blendPercent(c5, c15, 55));
    m_grcExpandButton.SetStandardValue(blendPercent(GetColor(51), c16, 51), c16);
    // Cleared on each refresh, so that a change from a scheme to a plain style does not leave the
    // gradient button drawing switched on.
    m_bSchemeColors = win::FALSE;
    m_clrStatusPaneBorder.SetStandardValue(blendPercent(c15, c5, 70));
    m_arrColor[55].SetStandardValue(CSTKColorManager::Instance().m_grcGradients[1].clrDark.GetColor());
    const bool lowResolution = CSTKColorManager::Instance().IsLowResolution() != 0;
    // Giving both ends the same colour turns these four gradients into flat fills, so the drawing
    // code needs no special case for such displays.
    if (lowResolution) {
        for (CSTKPaintManagerColorGradient* g : {&m_grcToolBar, &m_grcDockBar, &m_grcPopuped, &m_grcExpandButton})
            g->SetStandardColor(c15);
    }
    // A display of 256 colours or fewer keeps the plain face: a scheme's
    // gradients would only dither there.
    const int scheme = GetCurrentSystemTheme();
    // The range test relies on the style constants being consecutive from Blue to Aero. Anything
    // outside that range keeps the blended colours set above.
    if (!lowResolution && scheme >= stkSystemThemeBlue && scheme <= stkSystemThemeAero) {
        const SchemeColumn& s = kGradientSchemes[scheme == stkSystemThemeOlive    ? 1
                                                 : scheme == stkSystemThemeSilver ? 2
                                                                                  : 0];
        setGradient(m_grcDockBar, s.dockBar);
        setGradient(m_grcToolBar, s.toolBar);
        m_clrToolBarBottomLine.SetStandardValue(s.bottomLine);
        m_clrFloatingCaption = static_cast<int>(s.caption);
        setGradient(m_grcPopuped, s.popuped);
        setGradient(m_grcExpandButton, s.expandButton);
        setGradient(m_grcIconColumn, s.iconColumn);
        setGradient(m_grcExpandCircle, s.expandCircle);
        m_clrStatusPaneBorder.SetStandardValue(s.statusPane);
        m_clrTearOff.SetStandardValue(s.tearOff);
        setGradient(m_grcBar, s.disabledIcons);
        // Most scheme colours fill one entry, but c32 fills 32, 37 and 50. DrawRectangle frames
        // its hot, checked and pushed buttons with exactly these three, so they share one frame
        // colour, for example RGB(0, 0, 128) in the blue column.
        const std::pair<int, win::COLORREF> entries[] = {
            {12, s.c12}, {51, s.c51}, {52, s.c52}, {53, s.c53}, {56, s.c56}, {30, s.c30},
            {31, s.c31}, {32, s.c32}, {37, s.c32}, {50, s.c32}, {33, s.c33}, {36, s.c36},
            {38, s.c38}, {39, s.c39}, {40, s.c40}, {41, s.c41}, {43, s.c43}, {47, s.c47}};
        for (const auto& [index, value] : entries)
            m_arrColor[index].SetStandardValue(value);
        m_bSchemeColors = win::TRUE;
    }
    // Must follow the scheme block, because entry 61 is taken from the caption colour that block
    // stores. FillCommandBar draws the border of floating bars with entry 61, and entry 58 frames
    // a checked but disabled button.
    if (m_bSchemeColors) {
        for (int index : {35, 58, 60})
            m_arrColor[index].SetStandardValue(RGB(141, 141, 141));
        m_arrColor[61].SetStandardValue(GetColor(m_clrFloatingCaption));
    }
    createExpandCircleImage();
}

// Colours the shade table with the current expand-circle gradient and keeps the result for
// DrawSpecialControl. It has to run again whenever m_grcExpandCircle changes, which is why both
// RefreshMetrics methods end with it.
void CSTKOffice2003Theme::createExpandCircleImage() {
    const win::COLORREF light = m_grcExpandCircle.clrLight, dark = m_grcExpandCircle.clrDark;
    // Mixes one 8-bit channel: shade 0 gives the dark colour and higher shades move towards the
    // light one. With the blue scheme's red channel, dark 129 and light 227, shade 180 gives 129 -
    // (129 - 227) * 180 / 255 = 129 + 69 = 198. The shift puts the result back in its place, so
    // the three channels can be joined with a bitwise or.
    auto channel = [](win::COLORREF d, win::COLORREF l, int shift, int s) {
        const int dv = static_cast<int>((d >> shift) & 0xFF), lv = static_cast<int>((l >> shift) & 0xFF);
        return static_cast<win::COLORREF>(dv - (dv - lv) * s / 255) << shift;
    };
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            const int s = kExpandCircleShades[x][y];
            // The shade table is indexed by column first, while the image is stored row by row,
            // hence the swapped order. Shade 255 becomes a mask value that the drawing loop skips,
            // not a colour.
            m_expandCircle[y * 16 + x] =
                s == 255 ? ExpandCircleMask
                         : channel(dark, light, 0, s) | channel(dark, light, 8, s) | channel(dark, light, 16, s);
        }
    }
}

// True for a bar that is not flat and has at least one of its lowest four flag bits set. The
// position is not tested here, so the caller checks for floating itself.
win::BOOL CSTKOffice2003Theme::IsGradientFloatingBar(CSTKCommandBar* bar) {
    return !IsFlatToolBar(bar) && (bar->GetFlags() & 0xF) != 0;
}

// Also accepts windows that are not a CSTKDockBar; for those the alignment style decides whether
// this is the right side. A right dock gets one flat colour, and fillAlignedDockGradient makes the
// same choice, so that bars there blend in with it.
void CSTKOffice2003Theme::FillDockBar(win::CDC* dc, win::CWnd* window) {
    win::RECT client{0, 0, 0, 0};
    window->GetClientRect(&client);
    auto* dockBar = dynamic_cast<CSTKDockBar*>(window);
    const bool right =
        dockBar ? dockBar->GetPosition() == stkBarRight : (window->GetStyle() & win::CBRS_ALIGN_RIGHT) != 0;
    if (right) {
        dc->FillSolidRect(&client, m_grcDockBar.clrDark);
        return;
    }
    // The gradient keeps at least half the screen's width, so that the
    // colours do not squeeze on a narrow window.
    const int width = std::max<int>(client.right - client.left, win::GetSystemMetrics(win::SM_CXFULLSCREEN) / 2);
    // With a full-screen width of 1920, a window 300 pixels wide spreads the colours over 960
    // pixels and shows only the first 300 of them.
    const win::RECT wide{client.left, client.top, client.left + width, client.bottom};
    FillGradient(dc, wide, m_grcDockBar, win::TRUE, &client);
}

// Paints a bar's background as a cut-out of its parent's gradient, so that no seam shows between
// the bar and the dock around it. Without a parent or a window handle the gradient starts at the
// bar's own client area.
void CSTKOffice2003Theme::fillAlignedDockGradient(win::CDC* dc, CSTKCommandBar* bar, const win::RECT& client) {
    win::RECT area = client;
    win::CWnd* parent = bar->GetParent();
    auto* dockBar = dynamic_cast<CSTKDockBar*>(parent);
    if (dockBar && dockBar->GetPosition() == stkBarRight) {
        dc->FillSolidRect(&client, m_grcDockBar.clrDark);
        return;
    }
    if (parent && parent->GetSafeHwnd() && bar->GetSafeHwnd()) {
        win::RECT parentRect{0, 0, 0, 0};
        parent->GetWindowRect(&parentRect);
        // Moves the parent's left edge into the bar's client coordinates. If the parent starts at
        // screen x 100 and is 1000 wide, and the bar's client area starts at 140, the gradient
        // runs from -40 to 960. Only x matters, because the colours change from left to right.
        win::POINT origin{parentRect.left, parentRect.top};
        win::ScreenToClient(bar->GetSafeHwnd(), &origin);
        area.left = origin.x;
        area.right = origin.x + (parentRect.right - parentRect.left);
    }
    // The same minimum width as in FillDockBar. The two must agree, or the bar's colours would
    // drift away from the dock's on a narrow window.
    area.right = std::max<int>(area.right, area.left + win::GetSystemMetrics(win::SM_CXFULLSCREEN) / 2);
    FillGradient(dc, area, m_grcDockBar, win::TRUE, &client);
}

// Builds the bar in layers: the dock's background first, then the raised face on top through a
// clip, then the closing line. The background stays visible in the 3-pixel strip at the leading
// end, along the outer edges and at the face's four corners.
void CSTKOffice2003Theme::fillDockedToolBar(win::CDC* dc, CSTKCommandBar* bar, const win::RECT& client) {
    const bool vertical = verticalDock(bar->GetPosition());
    dc->FillSolidRect(&client, GetColor(15));
    fillAlignedDockGradient(dc, bar, client);
    win::HDC hdc = dc->GetSafeHdc();
    // The clip changes below apply to the whole device context, so they are saved here and undone
    // in both branches before the closing line is drawn.
    const int saved = win::SaveDC(hdc);
    win::RECT face;
    if (vertical) {
        win::ExcludeClipRect(hdc, client.left, client.top, client.right, client.top + 3);
        face = win::RECT{client.left + 1, client.top + 3, client.right - 1, client.bottom};
    } else {
        win::ExcludeClipRect(hdc, client.left, client.top, client.left + 3, client.bottom);
        face = win::RECT{client.left + 3, client.top + 1, client.right, client.bottom - 1};
    }
    excludeCorners(hdc, face);
    win::IntersectClipRect(hdc, face.left, face.top, face.right, face.bottom);
    // The gradient ends just past the last visible control, and the remainder is filled with its
    // dark end. On a horizontal bar with an edge of 24 and a face bottom of 27, rows up to 24 get
    // the gradient and rows 25 and 26 the flat colour. With no visible control the gradient takes
    // the whole face.
    const int edge = lastVisibleEdge(bar, vertical);
    if (vertical) {
        const int end = edge < 0 ? face.right : std::min<int>(edge + 1, face.right);
        FillGradient(dc, win::RECT{face.left, face.top, end, face.bottom}, m_grcToolBar, win::TRUE);
        const win::RECT rest{end, face.top, face.right, face.bottom};
        dc->FillSolidRect(&rest, m_grcToolBar.clrDark);
        win::RestoreDC(hdc, saved);
        // Drawn after RestoreDC because this column lies just outside the face and would be
        // clipped away before. The same holds for the bottom row in the other branch.
        VerticalLine(dc, client.right - 1, client.top + 5, client.bottom - 2, m_clrToolBarBottomLine);
    } else {
        const int end = edge < 0 ? face.bottom : std::min<int>(edge + 1, face.bottom);
        FillGradient(dc, win::RECT{face.left, face.top, face.right, end}, m_grcToolBar, win::FALSE);
        const win::RECT rest{face.left, end, face.right, face.bottom};
        dc->FillSolidRect(&rest, m_grcToolBar.clrDark);
        win::RestoreDC(hdc, saved);
        HorizontalLine(dc, client.left + 5, client.bottom - 1, client.right - 2, m_clrToolBarBottomLine);
    }
}

// The order of the tests matters. Popups come first, and flat bars are taken out before the docked
// test, since a docked flat bar shows only the dock's background and no face of its own. The
// comparisons with stkBarRight rely on all docked positions having the lowest values.
void CSTKOffice2003Theme::FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) {
    win::RECT client{0, 0, 0, 0};
    bar->GetClientRect(&client);
    const int W = client.right, H = client.bottom;
    const int position = bar->GetPosition();
    // Two nested one-pixel frames make a border two pixels thick, and one more pixel inside each
    // corner rounds it. For a width of 200 the inner corner pixels lie at x 2 and 197.
    auto floatingBorder = [&] {
        Draw3dRectIndexed(dc, client, 61, 61);
        Draw3dRectIndexed(dc, win::RECT{1, 1, W - 1, H - 1}, 61, 61);
        for (win::POINT p : {win::POINT{2, 2}, win::POINT{W - 3, 2}, win::POINT{2, H - 3}, win::POINT{W - 3, H - 3}})
            dc->SetPixel(p.x, p.y, GetColor(61));
    };
    if (position == stkBarPopup) {
        FillAndFrameRect(dc, client, 41, 43);
        FillPopupOwnerEdge(dc, bar, GetColor(41));
        return;
    }
    if (IsFlatToolBar(bar)) {
        if (position <= stkBarRight) {
            fillAlignedDockGradient(dc, bar, client);
        } else {
            // A flat bar that is not docked has no dock to line up with, so its gradient starts at
            // its own left edge, with the usual minimum width.
            const win::RECT wide{0, 0, std::max<int>(W, win::GetSystemMetrics(win::SM_CXFULLSCREEN) / 2), H};
            FillGradient(dc, wide, m_grcDockBar, win::TRUE, &client);
        }
        if (position == stkBarFloating)
            floatingBorder();
        return;
    }
    if (position <= stkBarRight) {
        fillDockedToolBar(dc, bar, client);
        return;
    }
    if (position == stkBarFloating && IsGradientFloatingBar(bar)) {
        dc->FillSolidRect(&client, GetColor(30));
        floatingBorder();
        // Called without a device context and with draw off, so it only measures. The qualified
        // name goes straight to the CSTKPaintManager version, past the override in this class. A
        // height of 15 gives a caption of 17, and the face then starts at y 20.
        const int caption = CSTKPaintManager::DrawCommandBarGripper(nullptr, bar, win::FALSE).cy + 2;
        const win::RECT area{2, 3 + caption, W - 2, H - 2};
        // One face gradient per row, each starting at the row's first
        // visible control.
        std::vector<int> starts;
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            CSTKControl* control = bar->GetControl(i);
            // A visible control opens a new row if it is the first one or has its wrap flag set.
            // Tops above the face are raised to its upper edge, so that no band reaches into the
            // caption.
            if (control && control->IsVisible() && (starts.empty() || control->GetWrap()))
                starts.push_back(std::max<int>(static_cast<int>(control->GetRect().top), area.top));
        }
        // Covers a bar without visible controls, which gets one band for the whole face, and a gap
        // above the first row. With the face from 20 to 70 and rows at 22 and 45, the bands are 20
        // to 22, 22 to 45 and 45 to 70.
        if (starts.empty() || starts.front() > area.top)
            starts.insert(starts.begin(), area.top);
        for (size_t i = 0; i < starts.size(); ++i) {
            const int bottom = i + 1 < starts.size() ? starts[i + 1] : area.bottom;
            // Rows whose tops were raised to the same value would give an empty band, which is
            // skipped.
            if (bottom > starts[i])
                FillGradient(dc, win::RECT{area.left, starts[i], area.right, bottom}, m_grcToolBar, win::FALSE, &area);
        }
        // The face reaches down to H - 2 and has just covered the two lower corner pixels of the
        // border, so the corners are set again.
        for (win::POINT p : {win::POINT{2, 2}, win::POINT{W - 3, 2}, win::POINT{2, H - 3}, win::POINT{W - 3, H - 3}})
            dc->SetPixel(p.x, p.y, GetColor(61));
        return;
    }
    // What remains are floating bars without the flag bits that IsGradientFloatingBar looks for,
    // and positions not handled above.
    CSTKOfficeTheme::FillCommandBar(dc, bar);
}

// Several of these win::BOOL and int arguments carry more than two values: pressed and selected
// are compared with 2 and 3, and checked with 2. Do not reduce them to true or false on the way
// here.
void CSTKOffice2003Theme::DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed,
                                        int enabled, int checked, win::BOOL popuped, int barType, int barPosition) {
    if (popuped) {
        FillGradient(dc, rect, m_grcPopuped, win::FALSE);
        Draw3dRectIndexed(dc, rect, 43, 43);
        return;
    }
    // The gradient states need the scheme's frame colours, so without a scheme the base look is
    // used, as it is for popup bars and for positions beyond floating.
    if (!m_bSchemeColors || barType == stkBarTypePopup || barPosition > stkBarFloating) {
        CSTKOfficeTheme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType, barPosition);
        return;
    }
    // On bars docked at the sides the colours run from left to right, the same direction as the
    // face that fillDockedToolBar paints behind the button.
    const win::BOOL horizontal = verticalDock(barPosition);
    auto gradient = [&](const CSTKPaintManagerColorGradient& g, int frame) {
        FillGradient(dc, rect, g, horizontal);
        Draw3dRectIndexed(dc, rect, frame, frame);
    };
    // The first match wins. A resting checked button takes the checked gradient, or a flat fill if
    // checked is 2. Pressed 1 alone looks hot, but together with selected it looks pushed, as does
    // a checked button that is selected. A button in no state matches nothing, and the bar's
    // background stays as it is.
    if (enabled) {
        if (checked == 2 && !selected && !pressed)
            FillAndFrameRect(dc, rect, 51, 50);
        else if (checked && !selected && !pressed)
            gradient(m_grcChecked, 37);
        else if ((checked && selected && !pressed) || pressed == 2 || pressed == 3 || (selected && pressed))
            gradient(m_grcPushed, 50);
        else if (selected || pressed == 1)
            gradient(m_grcHot, 32);
        return;
    }
    // A disabled control is highlighted only for selected 2 or 3. With selected 1 it falls through
    // to the checked test, and if it is not checked nothing is drawn.
    if (selected == 2 || selected == 3)
        gradient(checked ? m_grcPushed : m_grcHot, 50);
    else if (checked)
        gradient(m_grcChecked, 58);
}

// Ordinary rows use the tool-bar gradient; only rows of rarely used commands take the icon-column
// colours.
void CSTKOffice2003Theme::FillPopupIconColumn(win::CDC* dc, int x, int y, int cx, int cy, win::BOOL rarelyUsed) {
    FillGradient(dc, win::RECT{x, y, x + cx, y + cy}, rarelyUsed ? m_grcIconColumn : m_grcToolBar, win::TRUE);
}

// The RECT carries four border widths, not coordinates. The 4 on the left keeps controls clear of
// the 3-pixel strip that fillDockedToolBar leaves outside the face. Side docks, other positions
// and a null bar use the base values.
win::RECT CSTKOffice2003Theme::GetCommandBarBorders(CSTKCommandBar* bar) {
    if (bar && (bar->GetPosition() == stkBarTop || bar->GetPosition() == stkBarBottom))
        return win::RECT{4, 2, 2, 2};
    return CSTKOfficeTheme::GetCommandBarBorders(bar);
}

// Returns the space the gripper takes along the bar whether or not it draws, so layout code can
// call it with draw off. Dialog bars have their own caption-like gripper, and bars that are not
// docked use the base one.
win::CSize CSTKOffice2003Theme::DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    if (bar->IsDialogBar())
        return DrawDialogBarGripper(dc, bar, draw);
    const int position = bar->GetPosition();
    if (position != stkBarTop && position != stkBarBottom && position != stkBarLeft && position != stkBarRight)
        return CSTKOfficeTheme::DrawCommandBarGripper(dc, bar, draw);
    win::RECT client{0, 0, 0, 0};
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    const bool vertical = verticalDock(position);
    if (draw && dc) {
        const win::COLORREF light = GetColor(5), dark = GetColor(38);
        // Each step draws one dot, and the last must start above this limit. For a horizontal bar
        // 26 pixels high the limit is 19, so v takes 8, 12, 16 and 20 and four dots appear.
        // Without a window the client area is empty and the loop does not run.
        const int limit = (vertical ? client.right : client.bottom) - 7;
        for (int v = 8; v - 3 < limit; v += 4) {
            const win::RECT l = vertical ? win::RECT{v - 2, 7, v, 9} : win::RECT{7, v - 2, 9, v};
            const win::RECT d = vertical ? win::RECT{v - 3, 6, v - 1, 8} : win::RECT{6, v - 3, 8, v - 1};
            // The light square goes first and the dark one, shifted up and left by one pixel,
            // covers part of it, leaving a highlight at the lower right. Swapping the two fills
            // would lose that effect.
            dc->FillSolidRect(&l, light);
            dc->FillSolidRect(&d, dark);
        }
    }
    return vertical ? win::CSize(0, 9) : win::CSize(6, 0);
}

win::CSize CSTKOffice2003Theme::DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    // The height is the text height plus 6 but at least 25. The two cases meet at 19, which gives
    // 25, and a text height of 20 gives 26.
    const int h = m_nTextHeight >= 19 ? m_nTextHeight + 6 : 25;
    if (!draw || !dc || !bar)
        return win::CSize(8, h);
    win::RECT client{0, 0, 0, 0};
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    // The bottom is limited to the client area, so a bar lower than its caption does not paint
    // over its own border.
    const win::RECT strip{client.left + 3, client.top + 3, client.right - 3,
                          std::min<int>(client.top + 3 + h, client.bottom - 3)};
    // The active bar's caption takes the checked colours.
    if (!barHasFocus(bar))
        FillGradient(dc, strip, m_grcToolBar, win::FALSE);
    else if (m_bSchemeColors)
        FillGradient(dc, strip, m_grcChecked, win::FALSE);
    else
        dc->FillSolidRect(&strip, GetColor(36));
    // With the full 25-pixel strip starting at y 3, the dots start at 7, 11, 15 and 19.
    for (int y = strip.top + 4; y < strip.bottom - 5; y += 4) {
        const win::RECT l{6, y + 1, 8, y + 3}, d{5, y, 7, y + 2};
        dc->FillSolidRect(&l, GetColor(5));
        dc->FillSolidRect(&d, GetColor(38));
    }
    return win::CSize(8, h);
}

// Reports the gap a separator takes and, when asked to draw, puts the line into the gap before the
// given control. The size is returned even without a device context or control, so it also serves
// for measuring.
win::CSize CSTKOffice2003Theme::DrawCommandBarSeparator(win::CDC* dc, CSTKCommandBar* bar, CSTKControl* control,
                                                        win::BOOL draw) {
    const int position = bar ? bar->GetPosition() : stkBarTop;
    const bool popup = bar && bar->GetType() == stkBarTypePopup;
    if (popup)
        return CSTKOfficeTheme::DrawCommandBarSeparator(dc, bar, control, draw);
    const win::CSize size = position == stkBarFloating ? win::CSize(6, 0) : win::CSize(6, 6);
    if (!draw || !dc || !control)
        return size;
    const win::RECT R = control->GetRect();
    const win::RECT W = control->GetRowRect();
    const bool wrap = control->GetWrap() != 0;
    const win::COLORREF dark = GetColor(39), light = GetColor(20);
    if (verticalDock(position)) {
        // On a side dock a wrapping control starts a new column, marked by a vertical pair beyond
        // the row's right edge. Otherwise the line runs across the row above the control.
        if (wrap) {
            VerticalLine(dc, W.right + 2, W.top + 4, W.bottom, dark);
            VerticalLine(dc, W.right + 3, W.top + 5, W.bottom, light);
        } else {
            HorizontalLine(dc, W.left + 4, R.top - 4, W.right - 4, dark);
            if (!m_bFlatSeparators)
                HorizontalLine(dc, W.left + 5, R.top - 3, W.right - 3, light);
        }
    } else if (!wrap) {
        // The dark line lies 4 pixels before the control and the light one 3 before it, both
        // inside the 6-pixel gap reported above. Flat separators leave out the light line.
        VerticalLine(dc, R.left - 4, W.top + 4, W.bottom - 4, dark);
        if (!m_bFlatSeparators)
            VerticalLine(dc, R.left - 3, W.top + 5, W.bottom - 3, light);
    } else if (position != stkBarFloating) {
        // A row break keeps its highlight even with flat separators.
        HorizontalLine(dc, W.left + 4, W.top - 4, W.right, dark);
        HorizontalLine(dc, W.left + 5, W.top - 3, W.right, light);
    }
    return size;
}

// Handles two kinds: 0 is the button at the end of a bar, 1 the round expand entry of a popup. The
// untyped parameter changes its meaning for kind 0: it points to a SIZE when draw is off and to a
// BOOL when draw is on. Passing the wrong one would misread memory; null is accepted in both
// cases.
win::CSize CSTKOffice2003Theme::DrawSpecialControl(win::CDC* dc, int kind, CSTKControl* control, CSTKCommandBar* bar,
                                                   win::BOOL draw, void* parameter) {
    if ((kind != 0 && kind != 1) || !control)
        return CSTKOfficeTheme::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
    const int position = bar ? bar->GetPosition() : stkBarTop;
    const bool vertical = verticalDock(position) || position == stkBarPopup;
    if (kind == 0 && !draw) {
        // The parameter is the bar's size; the button sits flush at the end.
        const win::SIZE size = parameter ? *static_cast<const win::SIZE*>(parameter) : win::SIZE{0, 0};
        // Places the control itself and so returns an empty size: the caller gets the position
        // through the control's rectangle. A bar of 300 by 26 puts a horizontal button at x 288 to
        // 300, y 1 to 26.
        control->SetRect(vertical ? win::RECT{0, size.cy - 12, size.cx, size.cy}
                                  : win::RECT{size.cx - 12, 1, size.cx, size.cy});
        return win::CSize(0, 0);
    }
    const win::RECT R = control->GetRect();
    const int s = control->GetSelected();
    if (kind == 1) {
        if (!draw)
            return win::CSize(0, 18);
        // The entry's background has to come first, since the masked pixels of the circle are left
        // out below and show it.
        DrawControlEntry(dc, control);
        const int cx = (R.left + R.right) / 2;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (m_expandCircle[y * 16 + x] != ExpandCircleMask)
                    dc->SetPixel(cx - 7 + x, R.top + 1 + y, m_expandCircle[y * 16 + x]);
        win::HDC hdc = dc->GetSafeHdc();
        win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, RGB(0, 0, 0));
        win::HGDIOBJ old = win::SelectObject(hdc, pen);
        // The offsets form two pairs, 0 and 1, then 4 and 5, so each of the two chevrons is two
        // pixels thick. Polyline does not paint its end point, so the last point is given one step
        // too far: the right arm ends at cx + 2, level with the left arm's cx - 2.
        for (int dy : {0, 1, 4, 5}) {
            const win::POINT chevron[3] = {{cx - 2, R.top + 5 + dy}, {cx, R.top + 7 + dy}, {cx + 3, R.top + 4 + dy}};
            win::Polyline(hdc, chevron, 3);
        }
        // The old pen is selected again first, because a GDI object must not be deleted while it
        // is selected into a device context.
        win::SelectObject(hdc, old);
        win::DeleteObject(pen);
        return win::CSize(0, 18);
    }
    win::HDC hdc = dc->GetSafeHdc();
    const int saved = win::SaveDC(hdc);
    // The button shares one edge with the bar and rounds its outer corners.
    if (vertical) {
        win::ExcludeClipRect(hdc, R.left, R.bottom - 1, R.left + 1, R.bottom);
        win::ExcludeClipRect(hdc, R.right - 1, R.bottom - 1, R.right, R.bottom);
        win::ExcludeClipRect(hdc, R.left, R.top, R.right, R.top + 1);
    } else {
        win::ExcludeClipRect(hdc, R.right - 1, R.top, R.right, R.top + 1);
        win::ExcludeClipRect(hdc, R.right - 1, R.bottom - 1, R.right, R.bottom);
        win::ExcludeClipRect(hdc, R.left, R.top, R.left + 1, R.bottom);
    }
    // An open button takes precedence over a hovered one. Without a scheme these two states use
    // flat table colours, while the resting state uses the expand-button gradient either way.
    if (control->GetPopuped()) {
        if (m_bSchemeColors)
            FillGradient(dc, R, m_grcPushed, vertical);
        else
            dc->FillSolidRect(&R, GetColor(36));
    } else if (!s) {
        FillGradient(dc, R, m_grcExpandButton, vertical);
    } else if (m_bSchemeColors) {
        FillGradient(dc, R, m_grcHot, vertical);
    } else {
        dc->FillSolidRect(&R, GetColor(31));
    }
    const bool hidden = parameter && *static_cast<const win::BOOL*>(parameter);
    // Draws the whole symbol, a short line with a small triangle, moved by the given offset. It is
    // called twice below, first light and one pixel down and right, then dark in place, so the
    // light copy shows only as a highlight.
    auto glyph = [&](int ox, int oy, win::COLORREF color) {
        if (vertical) {
            const int rt = R.right + ox, my = (R.top + R.bottom) / 2 + oy;
            VerticalLine(dc, rt - 10, my - 2, my + 3, color);
            CSTKDrawHelpers::Triangle(dc, win::POINT{rt - 5, my}, win::POINT{rt - 7, my - 2},
                                      win::POINT{rt - 7, my + 2}, color);
        } else {
            const int cx = (R.left + R.right) / 2 + ox, b = R.bottom + oy;
            HorizontalLine(dc, cx - 2, b - 10, cx + 3, color);
            CSTKDrawHelpers::Triangle(dc, win::POINT{cx - 2, b - 7}, win::POINT{cx + 2, b - 7}, win::POINT{cx, b - 5},
                                      color);
        }
        if (!hidden)
            return;
        // Two small chevrons at the top-left corner: commands are hidden.
        const int l = R.left + ox, t = R.top + oy;
        // The second chevron sits 4 pixels after the first. Each has three pixels and points right
        // on a horizontal bar, or down on a vertical one.
        for (int d : {0, 4}) {
            const win::POINT chevron[3] = {vertical ? win::POINT{l + 5, t + 3 + d} : win::POINT{l + 3 + d, t + 5},
                                           vertical ? win::POINT{l + 6, t + 4 + d} : win::POINT{l + 4 + d, t + 6},
                                           vertical ? win::POINT{l + 7, t + 3 + d} : win::POINT{l + 3 + d, t + 7}};
            for (const win::POINT& p : chevron)
                dc->SetPixel(p.x, p.y, color);
        }
    };
    glyph(1, 1, GetColor(20));
    glyph(0, 0, GetColor(s && !control->GetPopuped() ? 45 : 46));
    // Removes the clip set for the rounded corners; both glyph calls have to come before this.
    win::RestoreDC(hdc, saved);
    return win::CSize(0, 0);
}

win::CSize CSTKOffice2003Theme::DrawTearOffGripper(win::CDC* dc, const win::RECT& rect, win::BOOL selected,
                                                   win::BOOL draw) {
    if (!draw || !dc)
        return win::CSize(0, 9);
    // The strip starts at (1, 1); only the right edge and the height are taken from the given
    // rectangle.
    win::RECT t{1, 1, rect.right + 1, rect.bottom - rect.top + 1};
    dc->FillSolidRect(&t, GetColor(41));
    t = win::RECT{t.left + 1, t.top + 1, t.right - 1, t.bottom - 1};
    if (selected)
        FillAndFrameRect(dc, t, 31, 32);
    else
        dc->FillSolidRect(&t, m_clrTearOff);
    const int half = (t.right - t.left) / 2;
    // Half the length of the dotted line, at most 32. A strip with a half width of 30 gives 20;
    // one of 100 gives 32, which makes 16 dots at 4 pixels each. If the half width is 10 or less,
    // no dot is drawn.
    const int w = half > 42 ? 32 : half - 10;
    const int cx = (t.left + t.right) / 2;
    for (int x = cx - w + 3; x - 3 < cx + w; x += 4) {
        const win::RECT l{x - 2, 5, x, 7}, d{x - 3, 4, x - 1, 6};
        dc->FillSolidRect(&l, GetColor(20));
        dc->FillSolidRect(&d, GetColor(38));
    }
    return win::CSize(0, 9);
}

// With an active visual style the pane is left to CSTKPaintManager, called by name past the
// classes between. Otherwise it gets a flat one-pixel frame; right and bottom are exclusive, so
// those lines lie one pixel inside.
void CSTKOffice2003Theme::DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane,
                                                  win::BOOL gripperPane) {
    if (m_bThemedStatusBar && m_themeStatusBar.IsAppThemed()) {
        CSTKPaintManager::DrawStatusBarPaneBorder(dc, rect, pane, gripperPane);
        return;
    }
    const win::COLORREF border = m_clrStatusPaneBorder;
    HorizontalLine(dc, rect.left, rect.top, rect.right, border);
    HorizontalLine(dc, rect.left, rect.bottom - 1, rect.right, border);
    VerticalLine(dc, rect.left, rect.top, rect.bottom, border);
    VerticalLine(dc, rect.right - 1, rect.top, rect.bottom, border);
}

// Takes the rectangle's right and bottom as the corner and ignores its left and top. The choice
// between system style and own drawing is the same as for the pane border.
void CSTKOffice2003Theme::DrawStatusBarGripper(win::CDC* dc, const win::RECT& rect) {
    if (m_bThemedStatusBar && m_themeStatusBar.IsAppThemed()) {
        CSTKPaintManager::DrawStatusBarGripper(dc, rect);
        return;
    }
    const int W = rect.right, H = rect.bottom;
    win::HDC hdc = dc->GetSafeHdc();
    // LineTo leaves out its end point, so callers may give x1 as W, one past the last column, and
    // the line still ends at the edge.
    auto line = [&](int x0, int y0, int x1, int y1, win::COLORREF color) {
        win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, color);
        win::HGDIOBJ old = win::SelectObject(hdc, pen);
        win::MoveToEx(hdc, x0, y0, nullptr);
        win::LineTo(hdc, x1, y1);
        win::SelectObject(hdc, old);
        win::DeleteObject(pen);
    };
    // Three diagonal ridges, 5 pixels apart along the bottom edge: each has three dark lines and
    // one light line, and the fifth step stays empty as a gap.
    for (int o : {0, 5, 10}) {
        for (int k = 0; k < 3; ++k)
            line(W - o - k, H - 1, W, H - o - 1 - k, GetColor(16));
        line(W - o - 3, H - 1, W, H - o - 4, GetColor(20));
    }
}

// Flat separators make DrawCommandBarSeparator leave out the light line, except at row breaks.
CSTKWhidbeyTheme::CSTKWhidbeyTheme() {
    m_nSystemTheme = stkSystemThemeNone;
    m_bFlatSeparators = win::TRUE;
}

// The inherited refresh sets every colour first, and this method replaces only some of them.
// Whatever a branch below does not mention keeps the inherited value, so the call must stay at the
// top.
void CSTKWhidbeyTheme::RefreshMetrics() {
    CSTKOffice2003Theme::RefreshMetrics();
    const bool lowResolution = CSTKColorManager::Instance().IsLowResolution() != 0;
    if (lowResolution)
        m_grcExpandButton.SetStandardColor(GetColor(15));
    else
        m_grcExpandButton.SetStandardValue(blendPercent(GetColor(5), GetColor(15), 55), GetColor(16));
    // Asks the colour manager directly, not through this object's GetCurrentSystemTheme as the
    // inherited method does, so the two can work with different styles. Low resolution counts as
    // no style, which skips both branches and keeps the flat colours.
    const int style = lowResolution ? stkSystemThemeNone : CSTKColorManager::Instance().GetCurrentSystemTheme();
    // Blue and olive share the bar and dock colours and differ in the dark end of the expand
    // button, in m_grcBar and in a few table entries. Styles other than these and silver match no
    // branch.
    if (style == stkSystemThemeBlue || style == stkSystemThemeOlive) {
        const bool olive = style == stkSystemThemeOlive;
        m_grcToolBar.SetStandardValue(RGB(250, 249, 245), RGB(192, 192, 168), 0.75f);
        m_grcExpandButton.SetStandardValue(RGB(238, 237, 234), olive ? RGB(176, 172, 158) : RGB(152, 152, 126), 0.75f);
        m_grcDockBar.SetStandardValue(RGB(229, 229, 215), RGB(244, 241, 231));
        m_clrToolBarBottomLine.SetStandardValue(RGB(163, 163, 124));
        m_grcIconColumn.SetStandardColor(RGB(204, 199, 186));
        // Has to come after the tool-bar gradient is set, since it copies that gradient's values.
        m_grcExpandCircle.CopyStandardValue(m_grcToolBar);
        if (olive) {
            m_grcBar.SetStandardValue(RGB(236, 233, 216), RGB(172, 168, 153));
            for (int index : {31, 36})
                m_arrColor[index].SetStandardValue(RGB(182, 198, 141));
            m_arrColor[33].SetStandardValue(RGB(147, 160, 112));
            m_arrColor[47].SetStandardValue(RGB(255, 255, 255));
        } else {
            m_grcBar.SetStandardValue(RGB(247, 245, 249), RGB(122, 121, 153));
        }
    } else if (style == stkSystemThemeSilver) {
        m_grcToolBar.SetStandardValue(RGB(243, 244, 250), RGB(153, 151, 181), 0.75f);
        m_grcExpandButton.SetStandardValue(RGB(179, 178, 200), RGB(118, 116, 146), 0.75f);
        m_grcDockBar.SetStandardValue(RGB(215, 215, 229), RGB(243, 243, 247));
        m_clrToolBarBottomLine.SetStandardValue(RGB(124, 124, 148));
        m_grcIconColumn.SetStandardValue(RGB(215, 215, 226), RGB(133, 131, 162));
        m_grcExpandCircle.SetStandardValue(RGB(232, 232, 241), RGB(176, 174, 197));
        m_grcBar.SetStandardValue(RGB(247, 245, 249), RGB(122, 121, 153));
        // Entries 32, 37 and 50 get one colour here too, which keeps the frames of the button
        // states alike. Entry 61 repeats the caption colour set below; the two belong together,
        // because the inherited method copied the caption into that entry before this point, if at
        // all.
        const std::pair<int, win::COLORREF> entries[] = {
            {30, RGB(219, 218, 228)}, {31, RGB(255, 238, 194)}, {32, RGB(75, 75, 111)},   {37, RGB(75, 75, 111)},
            {50, RGB(75, 75, 111)},   {33, RGB(254, 128, 62)},  {35, RGB(141, 141, 141)}, {60, RGB(141, 141, 141)},
            {36, RGB(255, 192, 111)}, {38, RGB(84, 84, 117)},   {39, RGB(110, 109, 143)}, {47, RGB(0, 0, 0)},
            {61, RGB(122, 121, 153)}};
        for (const auto& [index, value] : entries)
            m_arrColor[index].SetStandardValue(value);
        m_clrTearOff.SetStandardValue(RGB(192, 192, 211));
        m_clrFloatingCaption = static_cast<int>(RGB(122, 121, 153));
    }
    // The inherited refresh built the image from its own gradient, so it is built again from the
    // colours chosen here.
    createExpandCircleImage();
}

}  // namespace VNT::STKPaintThemes
