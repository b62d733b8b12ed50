// The property-page family beyond the plain page: the selected-only page,
// the slanted 2003 page, the overlapping 2005 page and the theme-image
// page, which draws the 2003 page while no theme image set is bound.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace VNT {

namespace {

using namespace win;
using Painter = CSTKTabPaintManager;

// An open polyline through absolute points, each end point left out.
void tabpagePolyline(CDC* dc, COLORREF color, std::initializer_list<POINT> points) {
    // The end point missing from one segment is drawn as the start of the next, so only the last
    // point of the whole line stays blank. The lists below therefore often run one pixel past the
    // edge.
    const POINT* prev = nullptr;
    for (const POINT& p : points) {
        if (prev)
            Painter::DrawLine(dc, color, prev->x, prev->y, p.x, p.y);
        prev = &p;
    }
}

// The outline of a tab and the two lines drawn just inside it, on either side of the shape.
struct TabpageColors {
    COLORREF border, shadow, highlight;
};

// A selected tab has white for both inner lines; other tabs take all three colours from the colour
// set.
TabpageColors tabpageColors(Painter::CColorSet* colors, bool selected) {
    if (selected)
        return {colors->m_clrSlantedSelectedBorder, RGB(255, 255, 255), RGB(255, 255, 255)};
    return {colors->m_clrSlantedBorder, colors->m_clrSlantedInnerShadow, colors->m_clrSlantedInnerHighlight};
}

}  // namespace

// A tab that is neither selected nor under the mouse gets no page shape, only its icon and text on
// the header.
void CSTKTabPaintManager::CAppearanceSetPropertyPageSelected::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    if (item->IsSelected() || item->IsHighlighted())
        CAppearanceSetPropertyPage::DrawSingleButton(dc, item);
    else
        m_pPaintManager->DrawSingleButtonIconAndText(dc, item, item->GetRect(), TRUE);
}

// ---- the slanted 2003 page ----

RECT CSTKTabPaintManager::CAppearanceSetPropertyPage2003::GetHeaderMargin() {
    // Works on a copy, so repeated calls do not widen the stored margin. The extra button height
    // leaves room for the slope of the first tab, which reaches out before its rectangle.
    RECT m = m_rcHeaderMargin;
    m.left += m_nButtonHeight;
    return m;
}

// The painted area is larger than the tab's rectangle: the slope reaches back by the tab's
// thickness and the far side gains 2 pixels. On a top strip, 100..180 by 0..20 becomes 80..182 by
// 0..20. Neighbouring tabs overlap by this much.
RECT CSTKTabPaintManager::CAppearanceSetPropertyPage2003::GetButtonDrawRect(const CSTKTabManagerItem* item) {
    const RECT& rc = item->GetRect();
    if (item->GetTabManager()->IsHorizontalPosition())
        return RECT{rc.left - (rc.bottom - rc.top), rc.top, rc.right + 2, rc.bottom};
    return RECT{rc.left, rc.top - (rc.right - rc.left), rc.right, rc.bottom + 2};
}

// Paints the header, then the client area according to m_clientFrame: 0 fills it and frames all
// four sides, 1 draws one line chosen by the strip's position, and other values leave it
// untouched.
RECT CSTKTabPaintManager::CAppearanceSetPropertyPage2003::FillTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    CColorSet* colors = m_pPaintManager->GetColorSet();
    colors->FillHeader(dc, GetHeaderRect(rc, strip), strip);
    const RECT client = GetClientRect(rc, strip);
    const COLORREF border = colors->m_clrSlantedSelectedBorder;
    if (m_pPaintManager->m_clientFrame == 0) {
        colors->FillClient(dc, client, strip);
        DrawHorizontalLine(dc, client.left, client.top, client.right - client.left, border);
        // Right and bottom are exclusive, so the last row and column inside the rectangle are at
        // minus 1.
        DrawHorizontalLine(dc, client.left, client.bottom - 1, client.right - client.left, border);
        DrawVerticalLine(dc, client.left, client.top, client.bottom - client.top, border);
        DrawVerticalLine(dc, client.right - 1, client.top, client.bottom - client.top, border);
    } else if (m_pPaintManager->m_clientFrame == 1) {
        DrawSideLine(dc, client, strip->GetPosition(), border, border);
    }
    return rc;
}

// All four positions take the same steps: fill the body, draw the border, then the two inner lines
// over the fill. A selected tab last gets a line in its own fill colour along the client side,
// which opens it into the page, so that line has to come after the border.
void CSTKTabPaintManager::CAppearanceSetPropertyPage2003::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    const RECT& rc = item->GetRect();
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    const int W = R - L, H = B - T;
    const bool selected = item->IsSelected() != FALSE;
    const TabpageColors k = tabpageColors(m_pPaintManager->GetColorSet(), selected);
    COLORREF c = CLR_NONE;
    switch (item->GetTabManager()->GetPosition()) {
    case 1: {
        // Left strip: the slope is at the upper end and rises to the right, beyond T by nearly the
        // tab's width W.
        const POINT poly[4] = {{R - 1, B - 1}, {L + 2, B - 1}, {L + 2, T + 4}, {R - 1, T + 7 - W}};
        c = FillPolygon(dc, item, poly, 4, TRUE);
        tabpagePolyline(
            dc, k.border,
            {{R - 2, B}, {L + 2, B}, {L, B - 2}, {L, T + 7}, {L + 2, T + 2}, {R - 2, T + 6 - W}, {R - 2, T + 4 - W}});
        tabpagePolyline(dc, k.shadow, {{R - 2, B - 1}, {L + 2, B - 1}, {L, B - 3}});
        tabpagePolyline(dc, k.highlight, {{L + 1, B - 3}, {L + 1, T + 6}, {L + 4, T + 1}, {R - 1, T + 6 - W}});
        // Covers the client-side column from the foot of the slope to B, W + H - 4 pixels long.
        if (selected)
            DrawVerticalLine(dc, R - 1, T + 5 - W, W + H - 4, c);
        break;
    }
    case 2: {
        // Bottom strip: the client side is at T, so the slope starts near the lower left corner
        // and runs up and out to the left.
        const POINT poly[4] = {{R - 1, T}, {R - 1, B - 1}, {L + 4, B - 1}, {L + 7 - H, T + 1}};
        c = FillPolygon(dc, item, poly, 4, TRUE);
        tabpagePolyline(
            dc, k.border,
            {{R, T + 1}, {R, B - 2}, {R - 2, B}, {L + 7, B}, {L + 2, B - 2}, {L + 5 - H, T + 1}, {L + 3 - H, T + 1}});
        tabpagePolyline(dc, k.shadow, {{R - 1, T + 1}, {R - 1, B - 2}, {R - 3, B}});
        tabpagePolyline(dc, k.highlight, {{R - 3, B - 1}, {L + 6, B - 1}, {L + 1, B - 4}, {L + 5 - H, T}});
        if (selected)
            DrawHorizontalLine(dc, L + 4 - H, T, W + H - 3, c);
        break;
    }
    case 3: {
        // Right strip: the client side is at L, so the slope climbs to the left from the upper
        // right corner.
        const POINT poly[4] = {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T + 4}, {L + 1, T + 6 - W}};
        c = FillPolygon(dc, item, poly, 4, TRUE);
        tabpagePolyline(
            dc, k.border,
            {{L + 1, B}, {R - 2, B}, {R, B - 2}, {R, T + 7}, {R - 2, T + 2}, {L + 1, T + 5 - W}, {L + 1, T + 3 - W}});
        tabpagePolyline(dc, k.shadow, {{L + 1, B - 1}, {R - 2, B - 1}, {R, B - 3}});
        tabpagePolyline(dc, k.highlight, {{R - 1, B - 3}, {R - 1, T + 6}, {R - 4, T + 1}, {L, T + 5 - W}});
        if (selected)
            DrawVerticalLine(dc, L, T + 4 - W, W + H - 3, c);
        break;
    }
    default: {
        // Top strip, also used for any position other than 1 to 3. The slope runs at 45 degrees:
        // with L 100, T 0 and H 20 its border goes from 102, 2 to 86, 18.
        const POINT poly[4] = {{R - 1, B - 1}, {R - 1, T + 2}, {L + 4, T + 2}, {L + 8 - H, B - 2}};
        c = FillPolygon(dc, item, poly, 4, TRUE);
        tabpagePolyline(
            dc, k.border,
            {{R, B - 2}, {R, T + 2}, {R - 2, T}, {L + 7, T}, {L + 2, T + 2}, {L + 6 - H, B - 2}, {L + 4 - H, B - 2}});
        tabpagePolyline(dc, k.shadow, {{R - 1, B - 2}, {R - 1, T + 2}, {R - 3, T}});
        tabpagePolyline(dc, k.highlight, {{R - 3, T + 1}, {L + 6, T + 1}, {L + 1, T + 4}, {L + 6 - H, B - 1}});
        if (selected)
            DrawHorizontalLine(dc, L + 5 - H, B - 1, W + H - 4, c);
        break;
    }
    }
    // Icon and text use the tab's own rectangle, not the larger painted one, and come last so the
    // fill does not cover them.
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, rc, TRUE);
}

// ---- the overlapping 2005 page ----

RECT CSTKTabPaintManager::CAppearanceSetVisualStudio2005::GetHeaderMargin() {
    // The slope of this page reaches out by only about half the tab's height, so half the height
    // is enough room before the first tab.
    RECT m = m_rcHeaderMargin;
    m.left += m_nButtonHeight / 2;
    return m;
}

RECT CSTKTabPaintManager::CAppearanceSetVisualStudio2005::GetButtonDrawRect(const CSTKTabManagerItem* item) {
    return SlantedButtonRect(item);
}

// Unlike the 2003 page, both ends slope outwards past the tab's rectangle, so neighbours overlap
// on both sides and the order in which tabs are drawn decides which one lies on top.
void CSTKTabPaintManager::CAppearanceSetVisualStudio2005::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    const RECT& rc = item->GetRect();
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    // How far the slopes reach out, less 4 pixels: t along a top or bottom strip, w along a side
    // strip. For H 20, t is 10 and the foot of a top tab runs from L - 6 to R + 6.
    const int t = (B - T) / 2, w = (R - L) / 2;
    const TabpageColors k = tabpageColors(m_pPaintManager->GetColorSet(), item->IsSelected() != FALSE);
    // Fills the closed polygon but draws the border as an open line. The lists begin and end on
    // the client side, so the edge joining last point to first gets no border and the tab stays
    // open to the page.
    auto shape = [&](const std::vector<POINT>& poly) {
        FillPolygon(dc, item, poly.data(), static_cast<int>(poly.size()), TRUE);
        for (size_t i = 1; i < poly.size(); ++i)
            DrawLine(dc, k.border, poly[i - 1].x, poly[i - 1].y, poly[i].x, poly[i].y);
    };
    switch (item->GetTabManager()->GetPosition()) {
    case 1:
        shape({{R - 1, B + w - 4},
               {L + 5, B - 1},
               {L + 1, B - 5},
               {L, B - 8},
               {L, T + 8},
               {L + 1, T + 5},
               {L + 4, T + 2},
               {R, T - w + 4}});
        // The inner lines follow the border one pixel further in; they are drawn after shape,
        // whose fill would otherwise cover them.
        tabpagePolyline(dc, k.shadow, {{R - 1, B + w - 5}, {L + 5, B - 2}, {L + 2, B - 5}, {L + 1, B - 8}});
        tabpagePolyline(dc, k.highlight,
                        {{L + 1, B - 8}, {L + 1, T + 8}, {L + 2, T + 5}, {L + 4, T + 3}, {R, T - w + 5}});
        break;
    case 2:
        shape({{R + t - 4, T + 1},
               {R - 1, B - 5},
               {R - 5, B - 1},
               {R - 7, B},
               {L + 7, B},
               {L + 5, B - 1},
               {L + 2, B - 4},
               {L - t + 4, T}});
        tabpagePolyline(dc, k.shadow, {{R + t - 5, T + 1}, {R - 2, B - 5}, {R - 5, B - 2}, {R - 7, B - 1}});
        tabpagePolyline(dc, k.highlight, {{L + 7, B - 1}, {L + 5, B - 2}, {L + 3, B - 4}, {L - t + 5, T}});
        break;
    case 3:
        shape({{L, B + w - 4},
               {R - 5, B - 1},
               {R - 1, B - 5},
               {R, B - 8},
               {R, T + 8},
               {R - 1, T + 5},
               {R - 4, T + 2},
               {L, T - w + 4}});
        tabpagePolyline(dc, k.shadow, {{L, B + w - 5}, {R - 5, B - 2}, {R - 2, B - 5}, {R - 1, B - 8}, {R - 1, T + 6}});
        tabpagePolyline(dc, k.highlight, {{R - 2, T + 5}, {R - 4, T + 3}, {L, T - w + 5}});
        break;
    default:
        // The right slope drops two pixels for each one across: with T 0 and H 20 it goes from R -
        // 1, 5 to R + 6, 19.
        shape({{R + t - 4, B - 1},
               {R - 1, T + 5},
               {R - 5, T + 1},
               {R - 8, T},
               {L + 8, T},
               {L + 5, T + 1},
               {L + 2, T + 4},
               {L - t + 4, B}});
        tabpagePolyline(dc, k.shadow, {{R + t - 5, B - 1}, {R - 2, T + 5}, {R - 5, T + 2}, {R - 8, T + 1}});
        tabpagePolyline(dc, k.highlight,
                        {{R - 7, T + 1}, {L + 8, T + 1}, {L + 5, T + 2}, {L + 3, T + 4}, {L - t + 5, B}});
        break;
    }
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, rc, TRUE);
}

// ---- the theme-image page ----

namespace {

// The tab picture when a theme image set is bound and has one; the shape
// draws from images only then.
CSTKOffice2007Image* tabpageRibbonTab() {
    // Null stands for both no bound set and no such picture. Each method of the page below asks
    // this first, so margins, rectangles and drawing change over to the 2003 page together.
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    return images.IsValid() ? images.LoadImage("RibbonTab") : nullptr;
}

// The pixel (x, y from the top) of a bottom-up 32-bit DIB of width w and
// height h.
std::uint32_t& tabpagePixel(BYTE* bits, int w, int h, int x, int y) {
    // Row 0 of a bottom-up bitmap is its lowest, so with h 20 the top line y 0 is row 19. Rows of
    // 32-bit pixels need no padding, so w is also the stride. Coordinates are not checked.
    return reinterpret_cast<std::uint32_t*>(bits)[static_cast<size_t>(h - 1 - y) * w + x];
}

// Draws part `src` of the tab picture into the tab's rectangle: directly
// on a top strip; for the other strips as a top tab into a bitmap of the
// turned size on the header's face, then turned so that the tab's outer
// edge lies on the strip's outer side.
void tabpageDrawTurned(CDC* dc, CSTKOffice2007Image* image, const RECT& src, const RECT& rc, int position,
                       COLORREF face) {
    const RECT margins{5, 5, 5, 5};
    const COLORREF key = RGB(255, 0, 255);
    // Any position other than 1 to 3 counts as top, as with the default labels above.
    if (position != 1 && position != 2 && position != 3) {
        image->DrawImageState(dc, rc, src, margins, key);
        return;
    }
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return;
    const bool sideways = position != 2;
    // On the side strips the top tab is as long as the real one is high: a tab 22 wide and 90 high
    // is first drawn 90 by 22.
    const int tw = sideways ? h : w, th = sideways ? w : h;
    BYTE* topBits = nullptr;
    BYTE* outBits = nullptr;
    HBITMAP top = STKCreateDIBSection32(*dc, tw, th, &topBits);
    HBITMAP out = STKCreateDIBSection32(*dc, w, h, &outBits);
    // The memory DC is made only when both bitmaps exist. If anything fails, the picture is left
    // out and whatever was created is still deleted below.
    HDC memory = top && out && topBits && outBits ? CreateCompatibleDC(*dc) : nullptr;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, top);
        const RECT whole{0, 0, tw, th};
        // The final copy is opaque, so parts the picture leaves unpainted must already hold the
        // header's colour.
        CDC::FromHandle(memory)->FillSolidRect(&whole, face);
        image->DrawImageState(CDC::FromHandle(memory), whole, src, margins, key);
        // Walks the target and fetches the source pixel for each place, so no pixel is left unset.
        // For a 22 by 90 tab, the picture's top line sy 0 comes from x 0 on the left, x 21 on the
        // right and y 89 at the bottom. The picture's left end stays at the top on side strips and
        // at the left on bottom ones.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sx = x, sy = h - 1 - y;  // bottom: upside down
                if (position == 1) {
                    sx = y;  // left: the top edge along the left
                    sy = x;
                } else if (position == 3) {
                    sx = y;  // right: the top edge along the right
                    sy = w - 1 - x;
                }
                tabpagePixel(outBits, w, h, x, y) = tabpagePixel(topBits, tw, th, sx, sy);
            }
        }
        SelectObject(memory, out);
        BitBlt(*dc, rc.left, rc.top, w, h, memory, 0, 0, SRCCOPY);
        // Both bitmaps must be out of the DC before they are deleted, since GDI does not delete a
        // selected bitmap.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (top)
        DeleteObject(top);
    if (out)
        DeleteObject(out);
}

}  // namespace

// Index of the picture, 0 to 5, among the six states. For a selected tab focus outranks hover; for
// others pressed outranks hover. A selected tab under the mouse gives 5 with focus and 4 without.
// DrawSingleButton never asks for 0, as it draws no picture for an idle tab.
int CSTKTabPaintManager::CAppearanceSetPropertyPage2007::GetTabImagePart(const CSTKTabManagerItem* item) {
    const CSTKTabManager* strip = item->GetTabManager();
    const bool hot = item->IsHighlighted() != FALSE;
    if (item->IsSelected())
        return strip->HasFocus() ? 5 : hot ? 4 : 3;
    if (strip->GetPressedItem() == item)
        return 2;
    return hot ? 1 : 0;
}

RECT CSTKTabPaintManager::CAppearanceSetPropertyPage2007::GetHeaderMargin() {
    if (!tabpageRibbonTab())
        return CAppearanceSetPropertyPage2003::GetHeaderMargin();
    // The picture has no slope, so the first tab needs no room of a button height before it.
    return RECT{4, 1, 0, 0};
}

RECT CSTKTabPaintManager::CAppearanceSetPropertyPage2007::GetButtonDrawRect(const CSTKTabManagerItem* item) {
    if (!tabpageRibbonTab())
        return CAppearanceSetPropertyPage2003::GetButtonDrawRect(item);
    // Goes past the 2003 page to the base class, because the picture is drawn inside the tab's own
    // rectangle.
    return CAppearanceSet::GetButtonDrawRect(item);
}

RECT CSTKTabPaintManager::CAppearanceSetPropertyPage2007::FillTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    if (!tabpageRibbonTab())
        return CAppearanceSetPropertyPage2003::FillTabControl(strip, dc, rc);
    CColorSet* colors = m_pPaintManager->GetColorSet();
    const RECT header = GetHeaderRect(rc, strip);
    const COLORREF face = colors->m_clrHeaderFace.clrLight;
    // CLR_NONE means the header has no face colour and what is already there stays visible.
    if (face != CLR_NONE && header.right > header.left && header.bottom > header.top)
        dc->FillSolidRect(&header, face);
    const RECT client = GetClientRect(rc, strip);
    if (m_pPaintManager->m_clientFrame == 0) {
        // Without this picture the client area is left unpainted.
        if (CSTKOffice2007Image* page = CSTKOffice2007Images::Instance().LoadImage("RibbonGroups"))
            page->DrawImage(dc, client, page->GetSource(0, 1), RECT{8, 8, 8, 8});
    } else if (m_pPaintManager->m_clientFrame == 1) {
        const COLORREF shadow = colors->m_csPropertyPage[1];
        DrawSideLine(dc, client, strip->GetPosition(), shadow, shadow);
    }
    return rc;
}

// The picture is fetched once and passed on; without it the whole tab, text included, is left to
// the 2003 page.
void CSTKTabPaintManager::CAppearanceSetPropertyPage2007::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    CSTKOffice2007Image* tab = tabpageRibbonTab();
    if (!tab) {
        CAppearanceSetPropertyPage2003::DrawSingleButton(dc, item);
        return;
    }
    // Idle tabs show only icon and text. The 6 divides the picture into the states numbered by
    // GetTabImagePart, so the two must change together.
    if (item->IsSelected() || item->IsHighlighted())
        tabpageDrawTurned(dc, tab, tab->GetSource(GetTabImagePart(item), 6), item->GetRect(),
                          item->GetTabManager()->GetPosition(),
                          m_pPaintManager->GetColorSet()->m_clrHeaderFace.clrLight);
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, item->GetRect(), TRUE);
}

}  // namespace VNT
