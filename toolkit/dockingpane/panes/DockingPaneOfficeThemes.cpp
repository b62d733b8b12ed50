/*
 * Paints the captions, floating frames and tabs of a family of docking pane looks, and works out
 * the colours they use. A painter's constructor fixes its structure, such as tab appearances and
 * caption options, while RefreshMetrics recalculates its colours: the inherited version runs first
 * and later assignments override it. When drawing, a caption or frame method decides whether the
 * node is active, paints the background and then has DrawCaptionPart put buttons and title on top.
 * The tab palettes near the end follow the same refresh order and are installed on the tab
 * painters by the theme constructors.
 */
#include "toolkit/dockingpane/panes/DockingPaneOfficeThemes.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/tabs/TabManager.h"

#include <cstring>

namespace VNT {

namespace {

// Takes a position and a size, not two corners. Callers rely on a zero or negative size drawing
// nothing: the gripper lines pass the space left after the title, which drops below zero when the
// title uses up the caption.
void officeFill(win::CDC* dc, int x, int y, int cx, int cy, win::COLORREF color) {
    if (cx <= 0 || cy <= 0)
        return;
    const win::RECT rc{x, y, x + cx, y + cy};
    dc->FillSolidRect(&rc, color);
}

// Moves all four edges outwards by n, or inwards when n is negative: -1 turns {0, 0, 10, 10} into
// {1, 1, 9, 9}. There is no check for a rectangle that turns inside out.
void officeInflate(win::RECT& rc, int n) {
    rc.left -= n;
    rc.top -= n;
    rc.right += n;
    rc.bottom += n;
}

// Takes the four corner pixels out of the clip region, so whatever is painted next leaves them as
// they were. Right and bottom are exclusive, hence the -1: {0, 0, 10, 5} loses (0,0), (9,0), (0,4)
// and (9,4). The clip stays changed in the device context, so callers put SaveDC before this and
// RestoreDC after the painting.
void officeExcludeCorners(win::CDC* dc, const win::RECT& rc) {
    for (const win::POINT p : {win::POINT{rc.left, rc.top}, win::POINT{rc.right - 1, rc.top},
                               win::POINT{rc.left, rc.bottom - 1}, win::POINT{rc.right - 1, rc.bottom - 1}})
        win::ExcludeClipRect(dc->m_hDC, p.x, p.y, p.x + 1, p.y + 1);
}

// The split gradient across rc: left to right when `acrossX`, else top to
// bottom.
void officeGradient(win::CDC* dc, const win::RECT& rc, const CSTKPaintManagerColorGradient& gradient, bool acrossX) {
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    CSTKDrawHelpers::Instance().GradientFillSplit(dc, &rc, gradient, acrossX ? win::TRUE : win::FALSE);
}

// Asks the shared colour manager and not the painter. Painters and tab palettes that switch on
// this value therefore take matching branches during a refresh.
int officeStyle() { return CSTKColorManager::Instance().GetCurrentSystemTheme(); }

win::COLORREF officeSys(int index) { return CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(index)); }

// The fixed palettes the Office 2003 family installs while a style's
// colours apply: caption gradient, background and thirteen table entries.
struct OfficeLuna {
    // The two ends of the inactive caption gradient. RefreshMetrics hands them to
    // m_clrNormalCaption together with factor, while background becomes the splitter colour.
    win::COLORREF normalLight, normalDark;
    float factor;
    win::COLORREF background;
    // The number in each name is the colour table index the value is stored under. The order is
    // not numeric and the palettes below are initialised by position, so moving a field here means
    // moving the value in all three of them.
    win::COLORREF e38, e39, e40, e41, e43, e31, e32, e33, e36, e30;
};

// Also serves the styles in the Office 2003 range that are neither olive nor silver, and is the
// base that the Office 2007 theme starts from. The three palettes share the values of e31, e33 and
// e36; the others differ between them.
const OfficeLuna kOfficeBlue = {win::RGB(221, 236, 254), win::RGB(129, 169, 226), 0.75f,
                                win::RGB(216, 231, 252), win::RGB(39, 65, 118),   win::RGB(106, 140, 203),
                                win::RGB(109, 150, 208), win::RGB(246, 246, 246), win::RGB(0, 45, 150),
                                win::RGB(255, 238, 194), win::RGB(0, 0, 128),     win::RGB(254, 128, 62),
                                win::RGB(255, 192, 111), win::RGB(158, 190, 245)};
const OfficeLuna kOfficeOlive = {win::RGB(244, 247, 222), win::RGB(183, 198, 145), 0.3f,
                                 win::RGB(226, 231, 191), win::RGB(81, 94, 51),    win::RGB(96, 128, 88),
                                 win::RGB(159, 174, 122), win::RGB(244, 244, 238), win::RGB(117, 141, 94),
                                 win::RGB(255, 238, 194), win::RGB(63, 93, 56),    win::RGB(254, 128, 62),
                                 win::RGB(255, 192, 111), win::RGB(217, 217, 167)};
const OfficeLuna kOfficeSilver = {win::RGB(249, 249, 255), win::RGB(156, 155, 183), 0.75f,
                                  win::RGB(223, 223, 234), win::RGB(84, 84, 117),   win::RGB(110, 109, 143),
                                  win::RGB(168, 167, 190), win::RGB(253, 250, 255), win::RGB(124, 124, 148),
                                  win::RGB(255, 238, 194), win::RGB(75, 75, 111),   win::RGB(254, 128, 62),
                                  win::RGB(255, 192, 111), win::RGB(215, 215, 229)};

void officeApplyTable(CSTKDockingPanePaintManager* painter, const OfficeLuna& luna) {
    // Runs parallel to the colours below, so an index and its colour must keep the same position,
    // and both array sizes must match the count given to SetColors. Ten palette values fill
    // thirteen entries: e32 goes to 32, 37 and 50, and entry 47 is black in every palette.
    static const int kIndices[13] = {38, 39, 40, 41, 43, 31, 32, 37, 50, 33, 36, 30, 47};
    const win::COLORREF colors[13] = {luna.e38, luna.e39, luna.e40, luna.e41, luna.e43, luna.e31,         luna.e32,
                                      luna.e32, luna.e32, luna.e33, luna.e36, luna.e30, win::RGB(0, 0, 0)};
    painter->SetColors(13, kIndices, colors);
}

// The caption title of a group: its selected pane's, empty without one.
win::CString officeTitle(const CSTKDockingPaneTabbedContainer* pane) {
    return pane->GetSelected() ? pane->GetSelected()->GetTitle() : win::CString();
}

// A one-pixel line in the colour along the tab's client-side edge, inside
// rc.
void officeClientSideLine(win::CDC* dc, const win::RECT& rc, int position, win::COLORREF color) {
    // The client side is the bottom edge for position 0, the right edge for 1, the top edge for 2
    // and the left edge otherwise. Right and bottom are exclusive, so only the first two cases
    // step back one pixel to stay inside rc.
    switch (position) {
    case 0: CSTKTabPaintManager::DrawHorizontalLine(dc, rc.left, rc.bottom - 1, rc.right - rc.left, color); break;
    case 1: CSTKTabPaintManager::DrawVerticalLine(dc, rc.right - 1, rc.top, rc.bottom - rc.top, color); break;
    case 2: CSTKTabPaintManager::DrawHorizontalLine(dc, rc.left, rc.top, rc.right - rc.left, color); break;
    default: CSTKTabPaintManager::DrawVerticalLine(dc, rc.left, rc.top, rc.bottom - rc.top, color); break;
    }
}

// Walks back from the end of the strip, and the first visible tab it meets decides the answer.
// With tabs A, B and C where C is hidden, B counts as last. If no tab is visible the result is
// true, so the caller draws no separator.
bool officeLastVisibleTab(CSTKTabManagerItem* item) {
    CSTKTabManager* strip = item->GetTabManager();
    for (int i = strip->GetItemCount() - 1; i >= 0; --i) {
        CSTKTabManagerItem* other = strip->GetItem(i);
        if (other && other->IsVisible())
            return other == item;
    }
    return true;
}

}  // namespace

// Theme 1.

CSTKDockingPaneOfficeTheme::CSTKDockingPaneOfficeTheme() {
    // The appearance is set before the colour set because that palette's RefreshMetrics changes
    // the text colours only while the painter reports appearance 6. Constructors of derived themes
    // run after this one and replace what they need, as Office 2003 does with the bold caption
    // font.
    m_pAutoHideTabPaintManager->SetAppearance(6);
    m_pAutoHideTabPaintManager->SetColorSet(new CSTKDockingPaneOfficePanelColors);
    m_pPaneTabPaintManager->SetAppearance(5);
    m_bUseBoldCaptionFont = win::FALSE;
}

void CSTKDockingPaneOfficeTheme::RefreshMetrics() {
    // The inherited refresh comes first so that the assignments below have the last word. Derived
    // themes stack their own values on top of this method in the same way.
    CSTKDockingPaneGripperedTheme::RefreshMetrics();
    m_clrActiveCaption.SetStandardValue(GetColor(2), GetColor(27), 0.5f);
    // The far end comes straight from the system and not from GetColor, so table entries replaced
    // through SetColors do not affect it.
    m_clrNormalCaption.SetStandardValue(GetColor(3), win::GetSysColor(win::COLOR_GRADIENTINACTIVECAPTION), 0.5f);
    m_clrNormalCaptionText.SetStandardValue(GetColor(18));
    m_clrActiveCaptionText.SetStandardValue(GetColor(9));
}

// Paints one of three backgrounds: a gradient, a flat fill for an active caption, or just an
// outline for an inactive one. The returned colour is for the buttons; DrawCaptionPart takes the
// title colour from the caption text members instead.
win::COLORREF CSTKDockingPaneOfficeTheme::DrawCaptionBackground(win::CDC* dc, CSTKDockingPaneBase*, win::RECT rc,
                                                                win::BOOL active, win::BOOL) {
    if (m_bGradientCaptions) {
        officeGradient(dc, rc, active ? m_clrActiveCaption : m_clrNormalCaption, true);
    } else if (active) {
        dc->FillSolidRect(&rc, m_clrActiveCaption.clrLight);
    } else {
        // The outline leaves its four corner pixels out.
        const int w = rc.right - rc.left;
        const int h = rc.bottom - rc.top;
        const win::COLORREF c = GetColor(52);
        // The horizontal lines start one pixel in and are two shorter than the caption, and the
        // vertical ones likewise. For {0, 0, 100, 20} the top line covers x 1 to 98 and the right
        // line covers y 1 to 18 at x 99.
        officeFill(dc, rc.left + 1, rc.top, w - 2, 1, c);
        officeFill(dc, rc.left, rc.top + 1, 1, h - 2, c);
        officeFill(dc, rc.left + 1, rc.bottom - 1, w - 2, 1, c);
        officeFill(dc, rc.right - 1, rc.top + 1, 1, h - 2, c);
    }
    return GetColor(active ? 9 : 18);
}

void CSTKDockingPaneOfficeTheme::DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc,
                                                 const win::CString& title, win::BOOL active, win::BOOL vertical) {
    // The background has to come first, since buttons, icon and title are painted over it. It also
    // yields the button colour used below.
    const win::COLORREF buttons = DrawCaptionBackground(dc, node, rc, active, vertical);
    const win::COLORREF text = active ? m_clrActiveCaptionText : m_clrNormalCaptionText;
    STKShortenDockingCaption(rc, 2, vertical);
    DrawCaptionButtons(dc, node->m_captionButtons, rc, buttons, 14, 2, vertical);
    // A disabled caption only changes the colour of its title; the buttons have already been drawn
    // in the colour the background returned.
    dc->SetTextColor(STKIsDockingCaptionEnabled(node) ? text : GetColor(17));
    dc->SetBkMode(win::TRANSPARENT);
    STKIndentDockingCaption(rc, 4, vertical);
    DrawCaptionIcon(dc, node, rc, vertical);
    STKDrawDockingCaptionText(dc, this, title, rc, vertical, win::FALSE);
}

// Theme 5.

CSTKDockingPaneVisioTheme::CSTKDockingPaneVisioTheme() {
    m_pAutoHideTabPaintManager->SetAppearance(6);
    m_pPaneTabPaintManager->SetAppearance(8);
    // Position 0 is the one whose client side is the bottom edge of the tab, so the pane tabs of
    // this theme stand above the content.
    m_pPaneTabPaintManager->SetPosition(0);
    m_nCaptionHeightExtra = 2;
    m_nCaptionButtonStyle = 2;
}

void CSTKDockingPaneVisioTheme::RefreshMetrics() {
    // Only the base metrics: nothing of this theme reads the caption
    // gradients.
    CSTKDockingPanePaintManager::RefreshMetrics();
}

// Reduces the rectangle left by the base class to the client area, with a three-pixel border. The
// side that meets a visible caption gets no border: the top for a horizontal caption, the left for
// a vertical one. Without a title all four sides move, so {0, 0, 100, 80} becomes {3, 3, 97, 77}.
void CSTKDockingPaneVisioTheme::AdjustCaptionRect(const CSTKDockingPaneTabbedContainer* pane, win::RECT& rc) {
    CSTKDockingPanePaintManager::AdjustCaptionRect(pane, rc);
    const bool titled = pane->IsTitleVisible() != 0;
    if (titled && pane->IsCaptionVertical())
        rc.top += 3;
    else
        rc.left += 3;
    rc.right -= 3;
    rc.bottom -= 3;
    if (!titled)
        rc.top += 3;
    // One more pixel makes room for the frame that DrawPane draws when there are no tabs. DrawPane
    // tests the same condition to expand the rectangle again, so the two must change together.
    if (!pane->IsTabsVisible() && m_pPaneTabPaintManager->m_clientFrame != 2)
        officeInflate(rc, -1);
}

void CSTKDockingPaneVisioTheme::DrawPane(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    const win::BOOL active = m_bHighlightActiveCaption && pane->IsActive();
    dc->FillSolidRect(&rc, GetColor(active ? 31 : 30));
    dc->SetBkMode(win::TRANSPARENT);
    // The row for the upper corner pixels. With a visible title the first row holds a
    // splitter-coloured line, so the corners move down by one.
    int top = rc.top;
    if (pane->IsTitleVisible()) {
        officeFill(dc, rc.left, rc.top, rc.right - rc.left, 1, m_clrSplitter);
        DrawCaption(dc, pane, rc);
        ++top;
    }
    win::RECT client = rc;
    AdjustCaptionRect(pane, client);
    if (pane->IsTabsVisible()) {
        m_pPaneTabPaintManager->DrawTabControl(pane, dc, client);
    } else if (m_pPaneTabPaintManager->m_clientFrame != 2) {
        // Undoes the last step of AdjustCaptionRect, which puts the one-pixel frame just outside
        // the client area and not on top of it.
        officeInflate(client, 1);
        win::CBrush frame(m_pPaneTabPaintManager->GetColorSet()->m_clrFrameBorder.GetColor());
        dc->FrameRect(&client, &frame);
    }
    // The corner pixels are set last because the fill, the caption and the tabs could otherwise
    // paint over them.
    const win::COLORREF corner = GetColor(51);
    dc->SetPixel(rc.left, top, corner);
    dc->SetPixel(rc.right - 1, top, corner);
    dc->SetPixel(rc.left, rc.bottom - 1, corner);
    dc->SetPixel(rc.right - 1, rc.bottom - 1, corner);
}

void CSTKDockingPaneVisioTheme::DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    const win::BOOL vertical = pane->IsCaptionVertical();
    const win::BOOL active = m_bHighlightActiveCaption && pane->IsActive();
    const win::CString title = officeTitle(pane);
    // The pane's extent beyond the caption, measured across it. For a horizontal caption with rc
    // {0, 0, 200, 100} and a caption height of 17, g is 100 - 17 - 3 = 80 and the band becomes {0,
    // 2, 199, 20}, which is 18 pixels high.
    const int g = (vertical ? rc.right - rc.left : rc.bottom - rc.top) - m_nCaptionHeight - 3;
    win::RECT band = vertical ? win::RECT{rc.left + 2, rc.top, rc.right - g, rc.bottom - 1}
                              : win::RECT{rc.left, rc.top + 2, rc.right - 1, rc.bottom - g};
    DrawCaptionButtons(dc, pane->m_captionButtons, band, win::RGB(0, 0, 0), 16, 0, vertical);
    STKIndentDockingCaption(band, 4, vertical);
    STKShortenDockingCaption(band, 2, vertical);
    // With an empty title the gripper starts at the fixed coordinate 4.
    int s = 4;
    if (!title.IsEmpty()) {
        dc->SetTextColor(STKIsDockingCaptionEnabled(pane) ? GetColor(18) : GetColor(17));
        dc->SetBkMode(win::TRANSPARENT);
        // The result is used as the length of the title along the caption. The gripper lines start
        // 10 pixels after it, so they never run through the text.
        const int w = STKDrawDockingCaptionText(dc, this, title, band, vertical, win::TRUE);
        s = (vertical ? band.top : band.left) + w + 10;
    }
    const win::COLORREF lines = GetColor(active ? 18 : 38);
    if (vertical) {
        // Four one-pixel lines at odd distances from the middle leave one-pixel gaps between them.
        // In the horizontal case below, a band from 2 to 20 has its middle at 11 and gets lines at
        // 8, 10, 12 and 14. When the title reaches past the band the length is negative and
        // officeFill draws nothing.
        const int c = (band.left + band.right) / 2;
        for (const int d : {-3, -1, 1, 3})
            officeFill(dc, c + d, s, 1, band.bottom - s, lines);
    } else {
        const int c = (band.top + band.bottom) / 2;
        for (const int d : {-3, -1, 1, 3})
            officeFill(dc, s, c + d, band.right - s, 1, lines);
    }
}

namespace {

// The floating frame's title: its window text.
win::CString officeFrameTitle(CSTKDockingPaneMiniWnd* frame) {
    // Starts out zeroed, so a missing window or a failed read gives an empty title. GetWindowText
    // counts the terminator in the size, which cuts longer titles to 255 characters.
    char text[256] = {};
    if (frame->m_hWnd)
        win::GetWindowText(frame->m_hWnd, text, sizeof(text));
    return win::CString(text);
}

}  // namespace

// Gathers what has to come from the live frame, its title and active state, and leaves the
// painting to DrawFloatingFrameLook, which needs only the node. The active state is passed on as
// it is; the look method combines it with the highlight setting. A null device context or frame
// draws nothing.
void CSTKDockingPaneVisioTheme::DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) {
    if (dc && frame)
        DrawFloatingFrameLook(dc, frame, rc, officeFrameTitle(frame), frame->IsActive());
}

void CSTKDockingPaneOffice2003Theme::DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) {
    if (dc && frame)
        DrawFloatingFrameLook(dc, frame, rc, officeFrameTitle(frame), frame->IsActive());
}

void CSTKDockingPaneVisioTheme::DrawFloatingFrameLook(win::CDC* dc, CSTKDockingPaneBase* frame, win::RECT rc,
                                                      const win::CString& title, win::BOOL active) {
    const win::BOOL lit = m_bHighlightActiveCaption && active;
    const win::COLORREF c = GetColor(lit ? 31 : 30);
    win::RECT r = rc;
    // Three one-pixel frames are nested from the outside in, with r shrinking by one after each of
    // the first two. The caption strip then starts on the third frame, which has the same colour,
    // so no seam shows between them.
    CSTKTabPaintManager::Draw3dFrame(dc, r, c, win::RGB(0, 0, 0));
    officeInflate(r, -1);
    CSTKTabPaintManager::Draw3dFrame(dc, r, GetColor(20), GetColor(16));
    officeInflate(r, -1);
    CSTKTabPaintManager::Draw3dFrame(dc, r, c, c);
    win::RECT strip{r.left, r.top, r.right, r.top + m_nCaptionHeight + 3};
    dc->FillSolidRect(&strip, c);
    strip.right -= 2;
    DrawCaptionButtons(dc, frame->m_captionButtons, strip, GetColor(18), 16, 0, win::FALSE);
    int s = 4;
    if (!title.IsEmpty()) {
        dc->SetBkMode(win::TRANSPARENT);
        dc->SetTextColor(GetColor(18));
        // The caption font has to stay selected for both DrawText calls below, because the second
        // one measures the title and its width must match what was drawn. The previous font is put
        // back afterwards.
        win::CFont* old = dc->SelectObject(&m_fntCaption);
        win::RECT text{strip.left + 4, strip.top + 1, strip.right - 2, strip.bottom};
        dc->DrawText(title, title.GetLength(), &text,
                     win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
        // DT_CALCRECT only measures and draws nothing. It returns the full width even if the title
        // was drawn with an ellipsis, so a title that is too long pushes s past the strip and the
        // check below skips the gripper. The 14 is the 4-pixel text margin plus a gap of 10.
        win::RECT calc{0, 0, 0, 0};
        dc->DrawText(title, title.GetLength(), &calc, win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_CALCRECT);
        if (old)
            dc->SelectObject(old);
        s = strip.left + (calc.right - calc.left) + 14;
    }
    // The lines end 4 pixels before the edge of the strip, so 5 is the smallest distance that
    // still gives a line one pixel long.
    if (strip.right - s < 5)
        return;
    const int middle = (strip.top + strip.bottom) / 2;
    for (const int d : {-3, -1, 1, 3})
        officeFill(dc, s, middle + d, strip.right - 4 - s, 1, GetColor(lit ? 18 : 38));
}

// Theme 3.

CSTKDockingPaneNativeXPTheme::CSTKDockingPaneNativeXPTheme() {
    for (CSTKTabPaintManager* tabs : {m_pPaneTabPaintManager, m_pAutoHideTabPaintManager}) {
        tabs->SetAppearance(0);
        tabs->SetColor(8);
        tabs->m_bHotTracking = win::TRUE;
    }
    // Matters only while no visual style is open: DrawCaptionPart then goes to the Office theme,
    // whose background reads this flag. With a style open, the style's own caption part is the
    // background.
    m_bGradientCaptions = win::TRUE;
    m_nCaptionHeightExtra = 7;
    m_nCaptionButtonStyle = 3;
}

namespace {

// Part numbers for DrawThemeBackground in the window theme. The methods below combine them with
// state 1 for an active caption or frame and state 2 for an inactive one.
constexpr int kSmallCaption = 2, kSmallFrameLeft = 10, kSmallFrameRight = 11, kSmallFrameBottom = 12;

}  // namespace

// The caption is the style's small caption from the container's origin,
// one pixel more than the caption height across.
void CSTKDockingPaneNativeXPTheme::DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    // The same test opens all three drawing methods of this theme, so the caption, the frame and
    // their contents fall back together when no visual style is available.
    if (!m_themeWindow.IsThemeOpen()) {
        CSTKDockingPaneGripperedTheme::DrawCaption(dc, pane, rc);
        return;
    }
    const win::BOOL vertical = pane->IsCaptionVertical();
    const win::RECT caption =
        vertical ? win::RECT{0, 0, m_nCaptionHeight + 1, rc.bottom} : win::RECT{0, 0, rc.right, m_nCaptionHeight + 1};
    const win::BOOL active = m_bHighlightActiveCaption && pane->IsActive();
    m_themeWindow.DrawThemeBackground(dc->GetSafeHdc(), kSmallCaption, active ? 1 : 2, &caption, nullptr);
    DrawCaptionPart(dc, pane, caption, pane->GetTitle(), active, vertical);
}

// The style's small frame on three sides, its small caption along the top
// (drawn in place, so the buttons keep window coordinates).
void CSTKDockingPaneNativeXPTheme::DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) {
    if (!m_themeWindow.IsThemeOpen()) {
        CSTKDockingPaneGripperedTheme::DrawFloatingFrame(dc, frame, rc);
        return;
    }
    if (!dc || !frame)
        return;
    const win::BOOL active = m_bHighlightActiveCaption && frame->IsActive();
    const int state = active ? 1 : 2;
    const win::HDC hdc = dc->GetSafeHdc();
    // The side pieces are 3 pixels wide and run the full height. The caption strip is drawn after
    // them and covers their upper ends, so it must stay the last of the four parts.
    const win::RECT left{rc.left, rc.top, rc.left + 3, rc.bottom};
    const win::RECT right{rc.right - 3, rc.top, rc.right, rc.bottom};
    const win::RECT bottom{rc.left, rc.bottom - 3, rc.right, rc.bottom};
    m_themeWindow.DrawThemeBackground(hdc, kSmallFrameLeft, state, &left, nullptr);
    m_themeWindow.DrawThemeBackground(hdc, kSmallFrameRight, state, &right, nullptr);
    m_themeWindow.DrawThemeBackground(hdc, kSmallFrameBottom, state, &bottom, nullptr);
    const win::RECT strip{rc.left, rc.top, rc.right, rc.top + m_nCaptionHeight + 5};
    dc->SetBkMode(win::TRANSPARENT);
    m_themeWindow.DrawThemeBackground(hdc, kSmallCaption, state, &strip, nullptr);
    win::CString title;
    if (frame->m_hWnd) {
        char text[256] = {};
        win::GetWindowText(frame->m_hWnd, text, sizeof(text));
        title = text;
    }
    // The strip is moved in by 3 pixels on the left and right, the width of the frame pieces, so
    // that the buttons and title stay clear of the frame.
    DrawCaptionPart(dc, frame, win::RECT{strip.left + 3, strip.top, strip.right - 3, strip.bottom}, title, active,
                    win::FALSE);
}

// Over the style's caption nothing fills the band: buttons and title in the
// caption text colours.
void CSTKDockingPaneNativeXPTheme::DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc,
                                                   const win::CString& title, win::BOOL active, win::BOOL vertical) {
    if (!m_themeWindow.IsThemeOpen()) {
        CSTKDockingPaneOfficeTheme::DrawCaptionPart(dc, node, rc, title, active, vertical);
        return;
    }
    const win::COLORREF color = GetColor(active ? 9 : 19);
    STKShortenDockingCaption(rc, 2, vertical);
    DrawCaptionButtons(dc, node->m_captionButtons, rc, color, 16, 3, vertical);
    dc->SetTextColor(STKIsDockingCaptionEnabled(node) ? color : GetColor(17));
    dc->SetBkMode(win::TRANSPARENT);
    drawCaptionTitle(dc, node, rc, title, vertical);
}

// Theme 2.

CSTKDockingPaneOffice2003Theme::CSTKDockingPaneOffice2003Theme() {
    // Runs after the Office constructor and overrides it: the caption font becomes bold again, and
    // both tab painters get the same appearance in place of two different ones.
    m_nCaptionHeightExtra = 7;
    m_bUseBoldCaptionFont = win::TRUE;
    m_nCaptionButtonStyle = 2;
    for (CSTKTabPaintManager* tabs : {m_pPaneTabPaintManager, m_pAutoHideTabPaintManager}) {
        tabs->SetAppearance(2);
        tabs->SetColor(4);
        tabs->m_bHotTracking = win::TRUE;
    }
}

// Builds the colours in layers, each replacing parts of the one before: the Office values, blends
// of system colours, single colours for a low-resolution display, and finally a fixed palette if
// the current style has one.
void CSTKDockingPaneOffice2003Theme::RefreshMetrics() {
    CSTKDockingPaneOfficeTheme::RefreshMetrics();
    m_clrNormalCaption.SetStandardValue(CSTKColorManager::BlendColors(GetColor(15), GetColor(5), 205), GetColor(15),
                                        0.5f);
    m_clrNormalCaptionText.SetStandardValue(GetColor(18));
    m_clrActiveCaption.SetStandardColor(GetColor(36));
    m_clrActiveCaptionText.SetStandardValue(GetColor(18));
    win::BOOL luna = win::FALSE;
    if (CSTKColorManager::Instance().IsLowResolution()) {
        m_clrNormalCaption.SetStandardColor(GetColor(15));
        m_clrActiveCaption.SetStandardColor(GetColor(13));
        m_clrActiveCaptionText.SetStandardValue(GetColor(14));
    }
    const int style = GetCurrentSystemTheme();
    // Within this range only olive and silver have a palette of their own; every other style in it
    // uses the blue one. Outside the range the system-derived colours set above stay in force.
    if (style >= stkSystemThemeBlue && style <= stkSystemThemeAero) {
        const OfficeLuna& palette = style == stkSystemThemeOlive    ? kOfficeOlive
                                    : style == stkSystemThemeSilver ? kOfficeSilver
                                                                    : kOfficeBlue;
        m_clrNormalCaption.SetStandardValue(palette.normalLight, palette.normalDark, palette.factor);
        m_clrSplitter.SetStandardValue(palette.background);
        m_clrSplitterGripper.SetStandardValue(GetColor(38));
        officeApplyTable(this, palette);
        luna = win::TRUE;
    }
    if (luna) {
        // The fixed palettes carry no active caption gradient, so all of them share this orange
        // one, which replaces the single colour taken from entry 36 above.
        m_clrActiveCaption.SetStandardValue(win::RGB(255, 213, 140), win::RGB(255, 166, 76), 0.5f);
        m_clrSplitterGradient.CopyStandardValue(CSTKColorManager::Instance().m_grcGradients[1]);
    }
    // Assigned on every refresh, so leaving a fixed style also clears it. The shortcut bar theme
    // reads it right after calling this method.
    m_bStyleGradients = luna;
}

// The part of the pane the caption occupies, m_nCaptionHeight + 3 thick. For rc {0, 0, 200, 100}
// and a caption height of 20 it is {0, 0, 200, 23}, or {0, 0, 23, 100} when the caption is
// vertical. The Office 2007 caption uses it too.
win::RECT CSTKDockingPaneOffice2003Theme::captionStrip(const CSTKDockingPaneTabbedContainer* pane, win::RECT rc) const {
    if (pane->IsCaptionVertical())
        return win::RECT{rc.left, rc.top, rc.left + m_nCaptionHeight + 3, rc.bottom};
    return win::RECT{rc.left, rc.top, rc.right, rc.top + m_nCaptionHeight + 3};
}

// A fixed area at the container's origin, the same for every pane. Its width of 10 covers the dots
// of a horizontal caption that starts at x 0, which DrawCaptionPart places at x 5 to 7.
win::RECT CSTKDockingPaneOffice2003Theme::GetCaptionGripperRect(const CSTKDockingPaneTabbedContainer*) {
    return win::RECT{0, 0, 10, m_nCaptionHeight};
}

void CSTKDockingPaneOffice2003Theme::DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    const win::BOOL vertical = pane->IsCaptionVertical();
    const win::RECT strip = captionStrip(pane, rc);
    win::RECT band = strip;
    // Saved because the rounded caption cuts its corners out of the clip region. The restore has
    // to come before DrawCaptionPart, or buttons and text would be clipped as well.
    const int saved = dc->SaveDC();
    if (m_bRoundedCaption) {
        if (vertical)
            band.top += 1;
        else
            band.left += 1;
        // The splitter colour must cover the whole strip before the corners are excluded. The
        // gradient then misses these pixels, and the splitter colour left in them makes the
        // caption look rounded.
        dc->FillSolidRect(&strip, m_clrSplitter);
        officeExcludeCorners(dc, band);
    }
    const win::BOOL active = m_bHighlightActiveCaption && pane->IsActive();
    // The gradient runs across the thickness of the caption: top to bottom for a horizontal one,
    // left to right for a vertical one.
    officeGradient(dc, band, active ? m_clrActiveCaption : m_clrNormalCaption, vertical != 0);
    dc->RestoreDC(saved);
    if (!m_bRoundedCaption) {
        // The square caption gets an edge on the left, top and right; the bottom stays open.
        const win::COLORREF edge = GetColor(54);
        officeFill(dc, strip.left, strip.top, 1, strip.bottom - strip.top, edge);
        officeFill(dc, strip.left, strip.top, strip.right - strip.left, 1, edge);
        officeFill(dc, strip.right - 1, strip.top, 1, strip.bottom - strip.top, edge);
    }
    DrawCaptionPart(dc, pane, strip, officeTitle(pane), active, vertical);
}

void CSTKDockingPaneOffice2003Theme::DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc,
                                                     const win::CString& title, win::BOOL active, win::BOOL vertical) {
    const win::COLORREF c = active ? m_clrActiveCaptionText : m_clrNormalCaptionText;
    STKShortenDockingCaption(rc, 4, vertical);
    DrawCaptionButtons(dc, node->m_captionButtons, rc, c, 16, 0, vertical);
    if (m_bCaptionGripper) {
        // The dots sit at fixed coordinates of the device context across
        // the caption; only a caption more than 7 pixels long gets them.
        if (!vertical && rc.right > rc.left + 7) {
            // A strip 23 pixels high gives y = 5, 9, 13 and 17. In each dot the square in entry 5
            // comes first, one pixel down and to the right. The square in entry 38 then covers the
            // pixel they share, so only three pixels of the first remain visible. Swapping the two
            // fills would change the look of the dot.
            for (int y = 5; y < rc.bottom - rc.top - 3; y += 4) {
                officeFill(dc, rc.left + 6, y + 1, 2, 2, GetColor(5));
                officeFill(dc, rc.left + 5, y, 2, 2, GetColor(38));
            }
            // The dots reach up to 7 pixels from the start of the caption, so moving it by 8 keeps
            // the icon and title clear of them. Captions without a gripper skip this shift.
            rc.left += 8;
        } else if (vertical && rc.bottom > rc.top + 7) {
            for (int x = 4; x - 1 < rc.right - rc.left - 5; x += 4) {
                officeFill(dc, x + 1, rc.top + 6, 2, 2, GetColor(5));
                officeFill(dc, x, rc.top + 5, 2, 2, GetColor(38));
            }
            rc.top += 8;
        }
    }
    dc->SetTextColor(STKIsDockingCaptionEnabled(node) ? c : GetColor(17));
    dc->SetBkMode(win::TRANSPARENT);
    STKIndentDockingCaption(rc, 6, vertical);
    STKShortenDockingCaption(rc, 2, vertical);
    DrawCaptionIcon(dc, node, rc, vertical);
    STKDrawDockingCaptionText(dc, this, title, rc, vertical, win::FALSE);
}

void CSTKDockingPaneOffice2003Theme::DrawFloatingFrameLook(win::CDC* dc, CSTKDockingPaneBase* frame, win::RECT rc,
                                                           const win::CString& title, win::BOOL active) {
    win::CBrush ring(GetColor(43));
    win::RECT r = rc;
    // Three one-pixel rings in entry 43, one inside the other, which leaves r three pixels inside
    // rc. The step back by one below returns to the third ring.
    for (int i = 0; i < 3; ++i) {
        dc->FrameRect(&r, &ring);
        officeInflate(r, -1);
    }
    officeInflate(r, 1);
    const int saved = dc->SaveDC();
    // The inner frame repaints the third ring in the dark end of the inactive gradient but skips
    // its corners, which keep the ring colour. The clip is restored before the caption is drawn.
    officeExcludeCorners(dc, r);
    win::CBrush inner(m_clrNormalCaption.clrDark.GetColor());
    dc->FrameRect(&r, &inner);
    dc->RestoreDC(saved);
    const win::RECT strip{r.left, r.top, r.right, r.top + m_nCaptionHeight + 3};
    dc->SetBkMode(win::TRANSPARENT);
    const win::BOOL lit = m_bHighlightActiveCaption && active;
    officeGradient(dc, strip, lit ? m_clrActiveCaption : m_clrNormalCaption, false);
    const win::RECT band{strip.left + 1, strip.top, strip.right - 1, strip.bottom};
    DrawCaptionPart(dc, frame, band, title, lit, win::FALSE);
}

// Theme 7.

CSTKDockingPaneShortcutBar2003Theme::CSTKDockingPaneShortcutBar2003Theme() {
    // With both options off, the inherited drawing takes its square branch with the three edge
    // lines, and DrawCaptionPart draws no dots and leaves the title 8 pixels further towards the
    // start.
    m_bCaptionGripper = win::FALSE;
    m_bRoundedCaption = win::FALSE;
    m_nCaptionHeightExtra = 3;
}

void CSTKDockingPaneShortcutBar2003Theme::RefreshMetrics() {
    CSTKDockingPaneOffice2003Theme::RefreshMetrics();
    if (m_bUseStandardFont) {
        // Taking the font clears useStandardFont: later refreshes (after a
        // system font change) keep this Arial caption.
        win::LOGFONT lf{};
        win::SystemParametersInfo(win::SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
        // Only the face, weight and height change; the remaining fields, such as the character
        // set, stay those of the icon title font. strncpy fills the rest of its count with zeros,
        // so the new name is terminated even if the old one was longer.
        std::strncpy(lf.lfFaceName, "Arial", sizeof(lf.lfFaceName) - 1);
        lf.lfWeight = 700;
        // A positive height asks for a character cell of that size, including internal leading; a
        // negative one would ask for the height of the characters alone.
        lf.lfHeight = 20;
        SetCaptionFontIndirect(&lf, win::FALSE);
    }
    // The inherited refresh has just set this flag. With a fixed style the caption takes the
    // manager's gradient 0 with white text. Otherwise it is blended like the Office 2003 one but
    // from entry 16 and not 15, and the text colour stays as inherited.
    if (m_bStyleGradients) {
        m_clrNormalCaption.CopyStandardValue(CSTKColorManager::Instance().m_grcGradients[0]);
        m_clrNormalCaptionText.SetStandardValue(win::RGB(255, 255, 255));
    } else {
        m_clrNormalCaption.SetStandardValue(CSTKColorManager::BlendColors(GetColor(16), GetColor(5), 205), GetColor(16),
                                            0.5f);
    }
}

// Theme 10.

CSTKDockingPaneOffice2007Theme::CSTKDockingPaneOffice2007Theme() {
    m_bRoundedCaption = win::FALSE;
    m_nSplitterStyle = stkSplitterGradientVert;
    for (CSTKTabPaintManager* tabs : {m_pPaneTabPaintManager, m_pAutoHideTabPaintManager}) {
        tabs->SetAppearance(10);
        tabs->m_bHotTracking = win::TRUE;
        tabs->m_rcButtonMargin = win::RECT{2, 1, 2, 1};
    }
}

void CSTKDockingPaneOffice2007Theme::RefreshMetrics() {
    CSTKDockingPaneOffice2003Theme::RefreshMetrics();
    // The fixed blue look first: it stays where there is no image set and
    // for every colour the set's text lacks (read as -1), so a missing key
    // never paints as an undefined colour.
    static const int kEdges[3] = {54, 51, 20};
    const win::COLORREF edges[3] = {win::RGB(101, 147, 207), win::RGB(191, 219, 255), win::RGB(255, 255, 255)};
    SetColors(3, kEdges, edges);
    m_clrNormalCaption.SetStandardValue(win::RGB(227, 239, 255), win::RGB(175, 210, 255), 0.25f);
    m_clrSplitter.SetStandardValue(win::RGB(216, 231, 252));
    m_clrSplitterGripper.SetStandardValue(GetColor(38));
    m_clrSplitterGradient.SetStandardValue(win::RGB(190, 218, 254), win::RGB(100, 143, 203), 0.5f);
    officeApplyTable(this, kOfficeBlue);
    m_clrActiveCaption.SetStandardValue(win::RGB(255, 231, 162), win::RGB(255, 166, 76), 0.5f);
    m_clrNormalCaptionText.SetStandardValue(win::RGB(8, 55, 114));
    m_clrActiveCaptionText.SetStandardValue(win::RGB(8, 55, 114));
    m_bStyleGradients = win::TRUE;
    const CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // Everything assigned so far forms a complete blue look, so stopping here leaves no colour
    // unset.
    if (!images.IsValid())
        return;
    auto read = [&](const char* section, const char* key, win::COLORREF fallback) {
        const win::COLORREF c = images.GetImageColor(section, key);
        return c == win::CLR_NONE ? fallback : c;
    };
    // Uses the current table entry as its own fallback, so a missing key simply writes the same
    // value back. The fixed values must therefore be in the table before this is called.
    auto readEntry = [&](int entry, const char* section, const char* key) {
        const win::COLORREF c = read(section, key, GetColor(entry));
        SetColors(1, &entry, &c);
    };
    auto readColor = [&](CSTKPaintManagerColor& color, const char* section, const char* key) {
        color.SetStandardValue(read(section, key, color.GetStandardColor()));
    };
    // The two ends fall back separately: a set that supplies only the light key keeps the fixed
    // dark end. The factor comes from the caller and is applied whether or not the keys are found.
    auto readGradient = [&](CSTKPaintManagerColorGradient& g, const char* light, const char* dark, float factor) {
        g.SetStandardValue(read("DockingPane", light, g.clrLight.GetStandardColor()),
                           read("DockingPane", dark, g.clrDark.GetStandardColor()), factor);
    };
    readEntry(54, "Window", "WindowFrame");
    readEntry(51, "Window", "ButtonFace");
    readEntry(20, "Window", "EdgeHighLightColor");
    readColor(m_clrSplitter, "DockingPane", "Splitter");
    // Has to follow the read of entry 54 above, so that the gripper takes the window frame colour
    // of the image set and not the fixed one.
    m_clrSplitterGripper.SetStandardValue(GetColor(54));
    readEntry(38, "Toolbar", "ToolbarGripper");
    readEntry(43, "Toolbar", "MenuPopupBorder");
    readGradient(m_clrSplitterGradient, "SplitterLight", "SplitterDark", 0.5f);
    readGradient(m_clrNormalCaption, "NormalCaptionLight", "NormalCaptionDark", 0.25f);
    readColor(m_clrNormalCaptionText, "DockingPane", "NormalCaptionText");
    // The factor changes from the 0.5 of the fixed look to 0.25, the same value the inactive
    // caption uses.
    readGradient(m_clrActiveCaption, "ActiveCaptionLight", "ActiveCaptionDark", 0.25f);
    readColor(m_clrActiveCaptionText, "DockingPane", "ActiveCaptionText");
}

void CSTKDockingPaneOffice2007Theme::DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    const win::BOOL vertical = pane->IsCaptionVertical();
    const win::RECT r = captionStrip(pane, rc);
    const win::BOOL active = m_bHighlightActiveCaption && pane->IsActive();
    officeGradient(dc, r, active ? m_clrActiveCaption : m_clrNormalCaption, vertical != 0);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // An outer line in entry 54 runs along the top, left and right, with a line in entry 20 just
    // inside the top and left. The inner top line spans the full width, so the side lines are
    // drawn after it to cover its two ends.
    officeFill(dc, r.left, r.top, w, 1, GetColor(54));
    officeFill(dc, r.left, r.top + 1, w, 1, GetColor(20));
    officeFill(dc, r.left, r.top, 1, h, GetColor(54));
    officeFill(dc, r.left + 1, r.top + 1, 1, h - 1, GetColor(20));
    officeFill(dc, r.right - 1, r.top, 1, h, GetColor(54));
    DrawCaptionPart(dc, pane, r, officeTitle(pane), active, vertical);
}

// Theme 6.

CSTKDockingPaneWhidbeyTheme::CSTKDockingPaneWhidbeyTheme() {
    m_pPaneTabPaintManager->m_bDisableThemePalettes = win::TRUE;
    m_pPaneTabPaintManager->SetAppearance(2);
    m_pPaneTabPaintManager->SetAppearanceSet(new CSTKDockingPaneFlatTabs(win::FALSE, win::FALSE, nullptr));
    // The first argument gives the selected tab the window colours. Pane tabs get this, while the
    // auto-hide tabs below pass FALSE and keep the dark shadow colour for the selected text.
    m_pPaneTabPaintManager->SetColorSet(new CSTKDockingPaneWhidbeyColors(win::TRUE, win::FALSE));
    m_pPaneTabPaintManager->m_bHotTracking = win::FALSE;
    // With the value 2 the flat tabs leave out the line along the client side of unselected tabs.
    m_pPaneTabPaintManager->m_clientFrame = 2;
    m_pAutoHideTabPaintManager->m_bDisableThemePalettes = win::TRUE;
    m_pAutoHideTabPaintManager->SetAppearance(2);
    m_pAutoHideTabPaintManager->SetAppearanceSet(new CSTKDockingPaneFlatTabs(win::FALSE, win::FALSE, nullptr));
    m_pAutoHideTabPaintManager->SetColorSet(new CSTKDockingPaneWhidbeyColors(win::FALSE, win::FALSE));
    m_pAutoHideTabPaintManager->m_bHotTracking = win::FALSE;
    m_pAutoHideTabPaintManager->SetLayout(0);
    m_rcCaptionMargin = win::RECT{0, 0, 0, 0};
    m_bGradientCaptions = win::TRUE;
    m_bUseBoldCaptionFont = win::FALSE;
    m_nSplitterStyle = stkSplitterGradient;
    m_nSystemTheme = stkSystemThemeNone;
}

void CSTKDockingPaneWhidbeyTheme::RefreshMetrics() {
    CSTKDockingPaneOfficeTheme::RefreshMetrics();
    m_clrNormalCaptionText.SetStandardValue(GetColor(19));
    // The colour manager's style picks the palette; this painter's own
    // style setting is not consulted.
    switch (officeStyle()) {
    // Blue and olive share one set of colours and leave the active caption alone, so it keeps the
    // gradient derived from the system colours. Only silver replaces it as well.
    case stkSystemThemeBlue:
    case stkSystemThemeOlive:
        m_clrSplitterGradient.SetStandardValue(win::RGB(229, 229, 215), win::RGB(244, 241, 231), 0.5f);
        m_clrNormalCaption.SetStandardValue(win::RGB(216, 215, 198), win::RGB(238, 239, 229), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(win::RGB(0, 0, 0));
        break;
    case stkSystemThemeSilver:
        m_clrSplitterGradient.SetStandardValue(win::RGB(215, 215, 229), win::RGB(243, 243, 247), 0.5f);
        m_clrNormalCaption.SetStandardValue(win::RGB(224, 224, 235), win::RGB(242, 242, 246), 0.5f);
        m_clrActiveCaption.SetStandardValue(win::RGB(160, 158, 186), win::RGB(224, 225, 235), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(win::RGB(0, 0, 0));
        break;
    default: break;
    }
}

// Theme 9.

CSTKDockingPaneVisualStudio2005SecondTheme::CSTKDockingPaneVisualStudio2005SecondTheme() {
    for (CSTKTabPaintManager* tabs : {m_pPaneTabPaintManager, m_pAutoHideTabPaintManager}) {
        tabs->SetAppearance(9);
        // Each painter gets an instance of its own. The auto-hide tabs now highlight their
        // selected tab too, unlike in the Whidbey constructor.
        tabs->SetColorSet(new CSTKDockingPaneWhidbeyColors(win::TRUE, win::FALSE));
    }
}

void CSTKDockingPaneVisualStudio2005SecondTheme::RefreshMetrics() {
    CSTKDockingPaneWhidbeyTheme::RefreshMetrics();
    // System-based values that hold unless the switch below finds a style with its own colours.
    // SetStandardColor makes the caption a single colour, replacing the gradients left by the
    // Whidbey refresh.
    m_clrNormalCaption.SetStandardColor(GetColor(3));
    m_clrActiveCaption.SetStandardColor(GetColor(2));
    m_clrCaptionBorder = GetColor(16);
    const int style = officeStyle();
    switch (style) {
    case stkSystemThemeBlue:
        m_clrNormalCaption.SetStandardColor(win::RGB(204, 199, 186));
        m_clrActiveCaption.SetStandardValue(win::RGB(59, 128, 237), win::RGB(49, 106, 197), 0.5f);
        break;
    case stkSystemThemeOlive:
        m_clrNormalCaption.SetStandardColor(win::RGB(204, 199, 186));
        m_clrActiveCaption.SetStandardValue(win::RGB(182, 195, 146), win::RGB(145, 160, 117), 0.5f);
        break;
    case stkSystemThemeSilver:
        m_clrNormalCaption.SetStandardColor(win::RGB(240, 240, 245));
        m_clrActiveCaption.SetStandardValue(win::RGB(211, 212, 221), win::RGB(166, 165, 191), 0.5f);
        m_clrCaptionBorder = win::RGB(145, 155, 156);
        break;
    // Returns early so that the black inactive text below applies only to the three styles above;
    // others keep the text colour from the Whidbey refresh.
    default: return;
    }
    m_clrNormalCaptionText.SetStandardValue(win::RGB(0, 0, 0));
}

// Replaces just the background step of the Office caption. The returned colour goes to the
// buttons, and because it is the caption text colour, buttons and title match while the caption is
// enabled.
win::COLORREF CSTKDockingPaneVisualStudio2005SecondTheme::DrawCaptionBackground(win::CDC* dc, CSTKDockingPaneBase*,
                                                                                win::RECT rc, win::BOOL active,
                                                                                win::BOOL vertical) {
    officeGradient(dc, rc, active ? m_clrActiveCaption : m_clrNormalCaption, vertical != 0);
    // An outline open on the side that meets the group's client area.
    win::CPen pen(win::PS_SOLID, 1, m_clrCaptionBorder);
    win::CPen* old = dc->SelectObject(&pen);
    if (vertical) {
        dc->MoveTo(rc.right, rc.bottom - 1);
        dc->LineTo(rc.left, rc.bottom - 1);
        dc->LineTo(rc.left, rc.top);
        dc->LineTo(rc.right, rc.top);
    } else {
        dc->MoveTo(rc.left, rc.bottom);
        dc->LineTo(rc.left, rc.top);
        dc->LineTo(rc.right - 1, rc.top);
        dc->LineTo(rc.right - 1, rc.bottom - 1);
    }
    // The pen must be deselected before it goes out of scope, since GDI does not properly delete
    // an object that is still selected into a device context.
    dc->SelectObject(old);
    return active ? m_clrActiveCaptionText : m_clrNormalCaptionText;
}

CSTKDockingPaneVisualStudio2005Theme::CSTKDockingPaneVisualStudio2005Theme() {
    // One local rectangle serves both tab sets. Passing its address is enough because the
    // constructor of the flat tabs copies the values.
    const win::RECT margin{2, 2, 4, 0};
    m_pAutoHideTabPaintManager->SetAppearanceSet(new CSTKDockingPaneFlatTabs(win::FALSE, win::FALSE, &margin));
    m_pAutoHideTabPaintManager->SetColorSet(new CSTKDockingPaneVisualStudio2005Colors(win::FALSE));
    m_pAutoHideTabPaintManager->m_bRotateImageOnVerticalDraw = win::TRUE;
    // The second argument is TRUE here, so the pane strip outlines only its selected tab and puts
    // short separators between the others. The auto-hide strip outlines every tab.
    m_pPaneTabPaintManager->SetAppearanceSet(new CSTKDockingPaneFlatTabs(win::FALSE, win::TRUE, &margin));
    m_pPaneTabPaintManager->SetColorSet(new CSTKDockingPaneVisualStudio2005Colors(win::TRUE));
    m_pPaneTabPaintManager->m_clientFrame = 1;
    m_pPaneTabPaintManager->m_rcClientMargin.top = 1;
}

// The flat tabs with their two settings.

CSTKDockingPaneFlatTabs::CSTKDockingPaneFlatTabs(win::BOOL softCorners, win::BOOL selectedTabOnly,
                                                 const win::RECT* headerMargin)
    : m_bSelectedTabOnly(selectedTabOnly) {
    m_bRoundedCorners = softCorners;
    // A null margin leaves the header margin set by the base class in place.
    if (headerMargin)
        m_rcHeaderMargin = *headerMargin;
}

// Draws a tab in one of three ways. Soft corners without the selected-only setting go to the base
// class, an unselected tab of a selected-only strip gets at most a separator, and any other tab is
// filled and outlined. Icon and text come last in the two cases handled here.
void CSTKDockingPaneFlatTabs::DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) {
    if (m_bRoundedCorners && !m_bSelectedTabOnly) {
        CAppearanceSetPropertyPageFlat::DrawSingleButton(dc, item);
        return;
    }
    const int position = item->GetTabManager()->GetPosition();
    CSTKTabPaintManager::CColorSet* colors = m_pPaintManager->GetColorSet();
    const win::COLORREF border = colors->m_clrFrameBorder.GetColor();
    win::RECT r = item->GetRect();
    CSTKTabPaintManager::InflateRectByPosition(r, 0, 0, 1, 0, position);
    win::RECT corners = r;
    CSTKTabPaintManager::InflateRectByPosition(corners, 0, 0, 0, 1, position);
    const int saved = dc->SaveDC();
    officeExcludeCorners(dc, corners);
    const bool selected = item->IsSelected() != 0;
    if (m_bSelectedTabOnly && !selected) {
        // Only a short separator at the tab's end, none after the last tab.
        if (!officeLastVisibleTab(item)) {
            // Strips at positions 0 and 2 run horizontally and need a vertical separator; the
            // others need a horizontal one. It stays 3 pixels clear at both ends, so a tab 20
            // pixels high gets a line of 14.
            if (position == 0 || position == 2)
                CSTKTabPaintManager::DrawVerticalLine(dc, r.right - 1, r.top + 3, r.bottom - r.top - 6, border);
            else
                CSTKTabPaintManager::DrawHorizontalLine(dc, r.left + 3, r.bottom - 1, r.right - r.left - 6, border);
        }
    } else {
        win::RECT fill = r;
        // The fill stays one pixel inside on three sides to leave room for the outline, and
        // reaches the edge on the fourth, where the tab has no border of its own.
        CSTKTabPaintManager::DeflateRectByPosition(fill, 1, 1, 1, 0, position);
        colors->FillPropertyButton(dc, fill, item);
        // Unselected tabs are closed off towards the client area, while the selected tab stays
        // open to it and appears joined to the content.
        if (!m_bSelectedTabOnly && !selected && m_pPaintManager->m_clientFrame != 2)
            officeClientSideLine(dc, r, position, border);
        CSTKTabPaintManager::InflateRectByPosition(r, 0, 0, 0, 2, position);
        win::CPen pen(win::PS_SOLID, 1, border);
        win::CPen* oldPen = dc->SelectObject(&pen);
        // The null brush makes RoundRect draw only its border, so the fill painted above survives.
        // It is a stock object and needs no deletion.
        const win::HGDIOBJ oldBrush = win::SelectObject(dc->m_hDC, win::GetStockObject(win::NULL_BRUSH));
        win::RoundRect(dc->m_hDC, r.left, r.top, r.right, r.bottom, 6, 6);
        win::SelectObject(dc->m_hDC, oldBrush);
        dc->SelectObject(oldPen);
    }
    // Lifts the corner clip before the icon and text are drawn. They use the item's own rectangle,
    // since r has been widened along the way.
    dc->RestoreDC(saved);
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, item->GetRect(), win::TRUE);
}

// The tab palettes.

void CSTKDockingPaneOfficePanelColors::RefreshMetrics() {
    CColorSetVisualStudio::RefreshMetrics();
    // Other appearances keep the text colours of the inherited palette. The theme constructor
    // selects appearance 6 before it installs this palette.
    if (m_pPaintManager && m_pPaintManager->GetAppearance() == 6) {
        m_clrButtonText.SetStandardValue(officeSys(win::COLOR_3DDKSHADOW));
        m_clrSelectedText.SetStandardValue(officeSys(win::COLOR_3DDKSHADOW));
    }
}

// The two settings act at different times: highlightSelected chooses the colours of the selected
// tab during a refresh, and also works with selectedOnly in FillPropertyButton to decide which
// tabs are filled.
CSTKDockingPaneWhidbeyColors::CSTKDockingPaneWhidbeyColors(win::BOOL highlightSelected, win::BOOL selectedOnly)
    : m_bSelectedOnly(selectedOnly), m_bHighlightSelected(highlightSelected) {}

void CSTKDockingPaneWhidbeyColors::RefreshMetrics() {
    CColorSet::RefreshMetrics();
    if (m_bHighlightSelected) {
        m_clrButtonSelected.SetStandardValue(officeSys(win::COLOR_WINDOW));
        m_clrSelectedText.SetStandardValue(officeSys(win::COLOR_WINDOWTEXT));
    } else {
        m_clrSelectedText.SetStandardValue(officeSys(win::COLOR_3DDKSHADOW));
    }
    const win::COLORREF face = officeSys(win::COLOR_BTNFACE);
    m_clrHeaderFace.SetStandardValue(face, CSTKColorManager::BlendColors(face, officeSys(win::COLOR_WINDOW), 205),
                                     0.5f);
    m_clrButtonText.SetStandardValue(officeSys(win::COLOR_3DDKSHADOW));
    // Both flags are cleared before the switch, so changing from a style with gradient buttons to
    // one without does not leave the old value behind.
    m_bGradientButtons = win::FALSE;
    m_bLunaColors = win::FALSE;
    switch (officeStyle()) {
    case stkSystemThemeBlue:
    case stkSystemThemeOlive:
        m_clrHeaderFace.SetStandardValue(win::RGB(229, 229, 215), win::RGB(244, 241, 231), 0.5f);
        m_bGradientButtons = win::TRUE;
        m_clrSlantedInnerHighlight.SetStandardValue(win::RGB(255, 255, 255));
        break;
    case stkSystemThemeSilver:
        m_clrButtonNormal.SetStandardValue(win::RGB(242, 242, 247));
        m_clrSlantedBorder.SetStandardValue(win::RGB(145, 155, 156));
        m_clrSlantedSelectedBorder.SetStandardValue(win::RGB(145, 155, 156));
        m_clrSlantedInnerShadow.SetStandardValue(win::RGB(190, 190, 216));
        m_clrHeaderFace.SetStandardValue(win::RGB(215, 215, 229), win::RGB(243, 243, 247), 0.5f);
        m_bGradientButtons = win::TRUE;
        m_clrSlantedInnerHighlight.SetStandardValue(win::RGB(255, 255, 255));
        break;
    default: break;
    }
    // Copies the header gradient in its final form, so this must stay after the switch; earlier it
    // would pick up the system blend and miss the style's own colours.
    m_clrAutoHideFace.SetStandardValue(m_clrHeaderFace.clrLight.GetStandardColor(),
                                       m_clrHeaderFace.clrDark.GetStandardColor(), m_clrHeaderFace.fGradientFactor);
}

void CSTKDockingPaneWhidbeyColors::FillHeader(win::CDC* dc, win::RECT rc, CSTKTabManager* strip) {
    // A slice of one left-to-right gradient across the docking site.
    auto* group = dynamic_cast<CSTKDockingPaneTabbedContainer*>(strip);
    CSTKDockingPaneManager* manager = group ? group->GetDockingPaneManager() : nullptr;
    // The shared gradient needs the strip to be a pane group with a window, a manager and a site.
    // A strip of another kind makes the cast return null and, like a group lacking one of these,
    // gets the ordinary header.
    if (!group || !group->m_hWnd || !manager || !manager->GetSite()) {
        CColorSetOffice2003::FillHeader(dc, rc, strip);
        return;
    }
    CSTKDockingPanePaintManager::DrawSplitterGradient(dc, rc, group->m_hWnd, manager->GetSite()->m_hWnd,
                                                      m_clrHeaderFace, win::TRUE);
}

win::COLORREF CSTKDockingPaneWhidbeyColors::FillPropertyButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item) {
    // With selected-only set, just a selected tab of a highlighting palette is filled. Without
    // highlighting not even the selected tab is, and CLR_NONE reports that nothing was painted.
    if (m_bSelectedOnly && !(m_bHighlightSelected && item->IsSelected()))
        return win::CLR_NONE;
    if (m_bGradientButtons)
        return CColorSetOffice2003::FillPropertyButton(dc, rc, item);
    return CColorSet::FillPropertyButton(dc, rc, item);
}

void CSTKDockingPaneVisualStudio2005Colors::RefreshMetrics() {
    CSTKDockingPaneWhidbeyColors::RefreshMetrics();
    // The inherited refresh may have switched gradient buttons on for the current style. Clearing
    // the flag again makes FillPropertyButton use the plain fill.
    m_bGradientButtons = win::FALSE;
    m_bLunaColors = win::FALSE;
    const int style = officeStyle();
    if (style >= stkSystemThemeBlue && style <= stkSystemThemeSilver) {
        m_clrButtonText.SetStandardValue(win::RGB(113, 111, 100));
        // A highlighting palette keeps the window text colour that the inherited refresh gave its
        // selected tab; only the other kind takes the grey of the unselected tabs.
        if (!m_bHighlightSelected)
            m_clrSelectedText.SetStandardValue(win::RGB(113, 111, 100));
    }
}

}  // namespace VNT
