/*
 * Paints docking pane captions for two themes and creates the painter that belongs to a theme
 * number. DrawCaption fills the caption strip and cuts out a band, then hands that band to the
 * virtual DrawCaptionPart, so the explorer theme inherits the strip and replaces only what is
 * drawn on it. The free helpers take a vertical flag and work along or across the caption, which
 * lets one drawing sequence serve both directions. DrawCaptionPart trims its own copy of the band
 * step by step, so the order of those steps decides where buttons, icon and title land.
 */
#include "toolkit/dockingpane/panes/DockingPaneThemes.h"

#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneOfficeThemes.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

namespace VNT {

namespace {

void themesFill(win::CDC* dc, int x, int y, int cx, int cy, win::COLORREF color) {
    const win::RECT rc{x, y, x + cx, y + cy};
    dc->FillSolidRect(&rc, color);
}

// A 3D rectangle: topLeft along the top and left, bottomRight along the
// bottom and right.
void themesRaisedBar(win::CDC* dc, int x, int y, int cx, int cy, win::COLORREF topLeft, win::COLORREF bottomRight) {
    // The top and left lines stop one pixel short, so the top right and bottom left corners belong
    // to bottomRight. The inside is not filled: a bar 3 pixels thick keeps the background in its
    // middle row.
    themesFill(dc, x, y, cx - 1, 1, topLeft);
    themesFill(dc, x, y, 1, cy - 1, topLeft);
    themesFill(dc, x + cx - 1, y, 1, cy, bottomRight);
    themesFill(dc, x, y + cy - 1, cx, 1, bottomRight);
}

}  // namespace

win::BOOL STKIsDockingCaptionEnabled(CSTKDockingPaneBase* node) {
    const CSTKDockingPane* pane = STKDockingCaptionPane(node);
    // Only the stkPaneEnableClient bit counts; other bits in GetEnabled do not make the caption
    // look enabled.
    return !pane || (pane->GetEnabled() & stkPaneEnableClient) != 0 ? win::TRUE : win::FALSE;
}

void STKShortenDockingCaption(win::RECT& rc, int n, win::BOOL vertical) {
    if (vertical)
        rc.bottom -= n;
    else
        rc.right -= n;
}

void STKIndentDockingCaption(win::RECT& rc, int along, win::BOOL vertical) {
    if (vertical) {
        rc.left += 1;
        rc.top += along;
    } else {
        rc.left += along;
        rc.top += 1;
    }
}

int STKDrawDockingCaptionText(win::CDC* dc, CSTKDockingPanePaintManager* painter, const win::CString& title,
                              win::RECT rc, win::BOOL vertical, win::BOOL measure) {
    if (title.IsEmpty())
        return 0;
    // The font must be selected before any measuring, as both the extent and the ellipsis depend
    // on it.
    win::CFont* old = dc->SelectObject(vertical ? &painter->m_fntCaptionVertical : &painter->m_fntCaption);
    int result = 0;
    if (vertical) {
        // The full length of the title is measured even when it will be cut, so the result can
        // exceed the band. Callers have to compare it with the space they have.
        const win::SIZE extent = dc->GetTextExtent(title, title.GetLength());
        if (rc.top < rc.bottom) {
            // The turned text hangs leftwards from text.left, which is therefore the right edge of
            // a centred column: a band 20 wide with text 14 high starts 3 pixels in from the
            // right. The rectangle's width is the band's height, because DrawText places the
            // ellipsis by width. The glyphs fall outside this rectangle, hence DT_NOCLIP.
            win::RECT text{rc.right - ((rc.right - rc.left) - extent.cy) / 2, rc.top, 0, rc.bottom};
            text.right = text.left + (rc.bottom - rc.top);
            dc->DrawText(title, title.GetLength(), &text,
                         win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_NOCLIP | win::DT_END_ELLIPSIS);
        }
        result = extent.cx;
    } else {
        dc->DrawText(title, title.GetLength(), &rc,
                     win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
        if (measure) {
            // A separate rectangle is needed because DT_CALCRECT overwrites the one it is given.
            win::RECT calc{0, 0, 0, 0};
            dc->DrawText(title, title.GetLength(), &calc, win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_CALCRECT);
            result = calc.right - calc.left;
        }
    }
    if (old)
        dc->SelectObject(old);
    return result;
}

// Theme 4.

CSTKDockingPaneGripperedTheme::CSTKDockingPaneGripperedTheme() { m_nCaptionButtonStyle = 1; }

void CSTKDockingPaneGripperedTheme::DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    const win::BOOL vertical = pane->IsCaptionVertical();
    // g is what remains of the strip beyond the caption height plus one. Taking it off the far
    // side puts the band's end at start + m_nCaptionHeight + 1: with a height of 16 the band ends
    // at 17 and the fill, two pixels more, at 19.
    const int g = (vertical ? rc.right - rc.left : rc.bottom - rc.top) - m_nCaptionHeight - 1;
    win::RECT band = rc;
    if (vertical) {
        band.left = rc.left + m_rcCaptionMargin.top;
        band.right = rc.right - g;
        themesFill(dc, rc.left, rc.top, band.right + 2 - rc.left, rc.bottom - rc.top, m_clrSplitter);
    } else {
        band.top = rc.top + m_rcCaptionMargin.top;
        band.bottom = rc.bottom - g;
        themesFill(dc, rc.left, rc.top, rc.right - rc.left, band.bottom + 2 - rc.top, m_clrSplitter);
    }
    const win::BOOL active = m_bHighlightActiveCaption && pane->IsActive();
    DrawCaptionPart(dc, pane, band, pane->GetTitle(), active, vertical);
}

void CSTKDockingPaneGripperedTheme::DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc,
                                                    const win::CString& title, win::BOOL, win::BOOL vertical) {
    STKShortenDockingCaption(rc, 2, vertical);
    // The buttons are drawn before the indent, while the band still has its full thickness.
    DrawCaptionButtons(dc, node->m_captionButtons, rc, GetColor(18), 14, 2, vertical);
    STKIndentDockingCaption(rc, 4, vertical);
    STKShortenDockingCaption(rc, 2, vertical);
    // With an empty title the bars start at the fixed coordinate 4.
    int g = 4;
    if (!title.IsEmpty()) {
        dc->SetTextColor(STKIsDockingCaptionEnabled(node) ? GetColor(18) : GetColor(17));
        dc->SetBkMode(win::TRANSPARENT);
        DrawCaptionIcon(dc, node, rc, vertical);
        const int w = STKDrawDockingCaptionText(dc, this, title, rc, vertical, win::TRUE);
        // The bars begin 4 pixels after the title: text starting at 30 and 60 wide gives 94.
        g = (vertical ? rc.top : rc.left) + w + 4;
    }
    if (vertical) {
        // A long title leaves no room for the gripper; going on would pass a zero or negative
        // length to the bars.
        if (g >= rc.bottom)
            return;
        const int m = (rc.left + rc.right) / 2;
        themesRaisedBar(dc, m - 3, g, 3, rc.bottom - g, GetColor(20), GetColor(16));
        themesRaisedBar(dc, m + 1, g, 3, rc.bottom - g, GetColor(20), GetColor(16));
    } else {
        if (g >= rc.right)
            return;
        // The two bars lie either side of the middle row with one free row between them: for a
        // band from 10 to 30, m is 20 and the bars cover 17 to 19 and 21 to 23.
        const int m = (rc.top + rc.bottom) / 2;
        themesRaisedBar(dc, g, m - 3, rc.right - g, 3, GetColor(20), GetColor(16));
        themesRaisedBar(dc, g, m + 1, rc.right - g, 3, GetColor(20), GetColor(16));
    }
}

// Theme 8.

CSTKDockingPaneExplorerTheme::CSTKDockingPaneExplorerTheme() {
    m_bUseBoldCaptionFont = win::FALSE;
    m_rcCaptionMargin = win::RECT{0, 0, 0, 0};
    m_nCaptionHeightExtra = 9;
    // Replaces the style 1 that the gripper theme's constructor has just set.
    m_nCaptionButtonStyle = 5;
}

void CSTKDockingPaneExplorerTheme::RefreshMetrics() {
    // The base runs first so that the tab settings below have the last word.
    CSTKDockingPaneGripperedTheme::RefreshMetrics();
    // This system draws without visual styles: the flat auto-hide tabs and
    // the tool-window pane tabs, no hot tracking.
    m_pAutoHideTabPaintManager->SetAppearance(6);
    m_pAutoHideTabPaintManager->m_bHotTracking = win::FALSE;
    m_pPaneTabPaintManager->SetAppearance(5);
    m_pPaneTabPaintManager->m_bHotTracking = win::FALSE;
}

void CSTKDockingPaneExplorerTheme::DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc,
                                                   const win::CString& title, win::BOOL, win::BOOL vertical) {
    // Without visual styles the band keeps what the caption strip was
    // filled with.
    STKShortenDockingCaption(rc, 2, vertical);
    DrawCaptionButtons(dc, node->m_captionButtons, rc, GetColor(18), 16, 2, vertical);
    dc->SetTextColor(STKIsDockingCaptionEnabled(node) ? GetColor(18) : GetColor(17));
    dc->SetBkMode(win::TRANSPARENT);
    STKIndentDockingCaption(rc, 4, vertical);
    DrawCaptionIcon(dc, node, rc, vertical);
    // No check for an empty title is needed, as the helper then draws nothing. No gripper follows,
    // so the width is not asked for.
    STKDrawDockingCaptionText(dc, this, title, rc, vertical, win::FALSE);
}

// The painter comes from new and nothing here keeps it, so the caller owns it. The raw number is
// stored even when the default theme is chosen: 42 gives a default painter whose m_nThemeNumber is
// 42.
CSTKDockingPanePaintManager* STKCreateDockingTheme(int theme) {
    CSTKDockingPanePaintManager* painter = nullptr;
    switch (theme) {
    case 4: painter = new CSTKDockingPaneGripperedTheme; break;
    case 1: painter = new CSTKDockingPaneOfficeTheme; break;
    case 2: painter = new CSTKDockingPaneOffice2003Theme; break;
    case 3: painter = new CSTKDockingPaneNativeXPTheme; break;
    case 5: painter = new CSTKDockingPaneVisioTheme; break;
    case 6: painter = new CSTKDockingPaneWhidbeyTheme; break;
    case 7: painter = new CSTKDockingPaneShortcutBar2003Theme; break;
    case 8: painter = new CSTKDockingPaneExplorerTheme; break;
    case 9: painter = new CSTKDockingPaneVisualStudio2005Theme; break;
    case 10: painter = new CSTKDockingPaneOffice2007Theme; break;
    default: painter = new CSTKDockingPaneDefaultTheme; break;
    }
    painter->m_nThemeNumber = theme;
    return painter;
}

}  // namespace VNT
