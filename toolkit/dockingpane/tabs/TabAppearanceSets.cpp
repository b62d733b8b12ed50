// The tab shapes beyond the property page: flat, flat page, sheet
// (trapezoid), state buttons, the separated shape, stacked bars, the
// selected-only page, the slanted 2003 page and the overlapping 2005 page.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VNT {

namespace {

using namespace win;
using Painter = CSTKTabPaintManager;

// Inverted rectangles count as empty too, which the clipping in DrawTabControl relies on when two
// rectangles do not meet.
bool tabshapeEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

// Right and bottom are exclusive, so those lines lie one pixel inside and the frame never leaves
// rc.
void tabshapeFrame(CDC* dc, const RECT& rc, COLORREF color) {
    Painter::DrawHorizontalLine(dc, rc.left, rc.top, rc.right - rc.left, color);
    Painter::DrawHorizontalLine(dc, rc.left, rc.bottom - 1, rc.right - rc.left, color);
    Painter::DrawVerticalLine(dc, rc.left, rc.top, rc.bottom - rc.top, color);
    Painter::DrawVerticalLine(dc, rc.right - 1, rc.top, rc.bottom - rc.top, color);
}

// The pixel spans inside a polygon, row by row, by the even-odd rule with
// pixel centres: the rectangles of a clip region that holds the polygon.
std::vector<RECT> tabshapeSpans(const std::vector<POINT>& pts) {
    std::vector<RECT> spans;
    if (pts.size() < 3)
        return spans;
    LONG top = pts[0].y, bottom = pts[0].y;
    for (const POINT& p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<double> xs;
    for (LONG y = top; y < bottom; ++y) {
        // Corners have whole coordinates and rows are sampled at the half, so a row never passes
        // exactly through a corner and each crossing is counted once.
        const double cy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % pts.size()];
            // An edge with both ends on the same side of the row does not cross it. This also
            // drops horizontal edges, so the division below never has a zero divisor.
            if ((a.y <= cy) == (b.y <= cy))
                continue;
            xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A pixel belongs to the span when its centre does, with the left bound included and
            // the right one excluded. Crossings at 2.5 and 6.0 give x1 = 2 and x2 = 6, that is
            // pixels 2 to 5.
            const LONG x1 = static_cast<LONG>(std::ceil(xs[i] - 0.5));
            const LONG x2 = static_cast<LONG>(std::ceil(xs[i + 1] - 0.5));
            if (x2 > x1)
                spans.push_back(RECT{x1, y, x2, y + 1});
        }
    }
    return spans;
}

// A logical rectangle list as a device region, so that it can join the
// DC's clip region.
HRGN tabshapeRegion(CDC* dc, std::vector<RECT> rects) {
    // Clip regions are in device units while the spans are logical, so the window origin is taken
    // off: with an origin of 10, logical x 12 becomes 2. The list is passed by value and can be
    // shifted in place. The caller must delete the returned region.
    POINT origin{};
    GetWindowOrgEx(*dc, &origin);
    for (RECT& r : rects)
        r = RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    // An empty list has to give an empty region, which clips everything away, rather than no
    // region at all.
    if (rects.empty())
        return CreateRectRgn(0, 0, 0, 0);
    return CreateRectsRgn(rects.data(), static_cast<int>(rects.size()));
}

void tabshapeBlend(CDC* dc, int x, int y, int nx, int ny) {
    const COLORREF a = dc->GetPixel(x, y);
    const COLORREF b = dc->GetPixel(nx, ny);
    // GetPixel gives CLR_INVALID for a pixel outside the clip region; such a pixel is left as it
    // is. Otherwise each channel becomes the halved sum, rounded down: 255 and 100 give 177.
    if (a == CLR_INVALID || b == CLR_INVALID)
        return;
    dc->SetPixel(
        x, y,
        RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2));
}

// A point of a top-strip drawing turned to the strip's position inside
// rc: `along` from the start (or from the end when `fromEnd`), `depth`
// from the outer side.
POINT tabshapeTurn(const RECT& rc, int position, bool fromEnd, int along, int depth) {
    // Positions 1, 2 and 3 have their outer side at the left, bottom and right; all others at the
    // top. Depth 0 is the outermost pixel row itself, so the bottom and right cases subtract one.
    switch (position) {
    case 1: return POINT{rc.left + depth, fromEnd ? rc.bottom - along : rc.top + along};
    case 2: return POINT{fromEnd ? rc.right - along : rc.left + along, rc.bottom - 1 - depth};
    case 3: return POINT{rc.right - 1 - depth, fromEnd ? rc.bottom - along : rc.top + along};
    default: return POINT{fromEnd ? rc.right - along : rc.left + along, rc.top + depth};
    }
}

POINT tabshapeSwap(POINT p) { return POINT{p.y, p.x}; }

}  // namespace

// ---- shared aids ----

void CSTKTabPaintManager::DrawPolyLine(CDC* dc, COLORREF color, const POINT* steps, int count) {
    if (color == CLR_NONE || count < 2)
        return;
    // The first point is absolute and each later one is an offset from the point before: {10,5},
    // {3,0}, {0,4} draws from 10,5 to 13,5 and on to 13,9.
    POINT at = steps[0];
    for (int i = 1; i < count; ++i) {
        const POINT next{at.x + steps[i].x, at.y + steps[i].y};
        DrawLine(dc, color, at.x, at.y, next.x, next.y);
        at = next;
    }
}

// Fills a polygon by clipping to it and letting the colour set paint the bounding box, so the
// colour set needs to know only rectangles. Without absolute, points after the first are offsets.
// The colour that the fill reports is returned for callers that must match it; no points give
// CLR_NONE.
COLORREF CSTKTabPaintManager::CAppearanceSet::FillPolygon(CDC* dc, CSTKTabManagerItem* item, const POINT* points,
                                                          int count, BOOL absolute) {
    std::vector<POINT> pts;
    POINT at{};
    for (int i = 0; i < count; ++i) {
        at = absolute || i == 0 ? points[i] : POINT{at.x + points[i].x, at.y + points[i].y};
        pts.push_back(at);
    }
    if (pts.empty())
        return CLR_NONE;
    RECT box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const POINT& p : pts)
        box =
            RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
    const int saved = dc->SaveDC();
    HRGN region = tabshapeRegion(dc, tabshapeSpans(pts));
    // RGN_AND keeps the clip that is already in force. The DC takes a copy of the region, so the
    // handle can be deleted at once, and RestoreDC brings the earlier clip back.
    ExtSelectClipRgn(*dc, region, RGN_AND);
    DeleteObject(region);
    const COLORREF color = m_pPaintManager->GetColorSet()->FillPropertyButton(dc, box, item);
    dc->RestoreDC(saved);
    return color;
}

// ---- flat ----

RECT CSTKTabPaintManager::CAppearanceSetFlat::FillTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    CColorSet* colors = m_pPaintManager->GetColorSet();
    colors->FillHeader(dc, GetHeaderRect(rc, strip), strip);
    const RECT client = GetClientRect(rc, strip);
    const COLORREF border = colors->m_clrFrameBorder;
    // Frame 0 draws a full border and frame 1 only the side line by the tabs. With other values
    // the client area is not painted at all.
    if (m_pPaintManager->m_clientFrame == 0) {
        colors->FillClient(dc, client, strip);
        tabshapeFrame(dc, client, border);
    } else if (m_pPaintManager->m_clientFrame == 1) {
        colors->FillClient(dc, client, strip);
        DrawSideLine(dc, client, strip->GetPosition(), border, border);
    }
    return rc;
}

void CSTKTabPaintManager::CAppearanceSetFlat::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    const int position = item->GetTabManager()->GetPosition();
    RECT r = item->GetRect();
    // The four amounts are given as for a top strip and turned to the real position; here the tab
    // grows by one pixel at its end along the strip.
    InflateRectByPosition(r, 0, 0, 1, 0, position);
    CColorSet* colors = m_pPaintManager->GetColorSet();
    colors->FillPropertyButton(dc, r, item);
    // The growth towards the client comes after the fill, so only the selected tab's frame reaches
    // one pixel deeper. Icon and text keep to the item's own rectangle, so they do not shift with
    // selection.
    if (item->IsSelected())
        InflateRectByPosition(r, 0, 0, 0, 1, position);
    tabshapeFrame(dc, r, colors->m_clrFrameBorder);
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, item->GetRect(), TRUE);
}

// ---- flat page ----

void CSTKTabPaintManager::CAppearanceSetPropertyPageFlat::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    const int position = item->GetTabManager()->GetPosition();
    CColorSet* colors = m_pPaintManager->GetColorSet();
    RECT r = item->GetRect();
    InflateRectByPosition(r, 0, 0, 1, 0, position);
    // q includes the extra row towards the client whether or not the tab is selected. On an
    // unselected tab the two inner corners of q therefore lie outside its frame, and only the
    // outer corners are cut.
    RECT q = r;
    InflateRectByPosition(q, 0, 0, 0, 1, position);
    const int saved = dc->SaveDC();
    if (m_bRoundedCorners) {
        // The four corner pixels of the tab keep what lies under them.
        for (const POINT& p : {POINT{q.left, q.top}, POINT{q.right - 1, q.top}, POINT{q.left, q.bottom - 1},
                               POINT{q.right - 1, q.bottom - 1}})
            ExcludeClipRect(*dc, p.x, p.y, p.x + 1, p.y + 1);
    }
    RECT fill = r;
    // The fill leaves the border free on three sides but runs up to the client side, where a
    // selected tab has to join the page.
    DeflateRectByPosition(fill, 1, 1, 1, 0, position);
    colors->FillPropertyButton(dc, fill, item);
    if (item->IsSelected())
        InflateRectByPosition(r, 0, 0, 0, 1, position);
    tabshapeFrame(dc, r, colors->m_clrFrameBorder);
    // The clip must be lifted before the blending: with the corner pixels still excluded, GetPixel
    // would fail on them and the blends that read them would be skipped.
    dc->RestoreDC(saved);
    if (m_bRoundedCorners) {
        // Ten pixels at the two outer corners take the average with a
        // neighbour, one after the other: {fromEnd, along, depth} of the
        // pixel and of its neighbour.
        struct Blend {
            bool end;
            int a, d, na, nd;
        };
        // The order matters, since later entries read pixels that earlier ones have changed: the
        // fifth averages {1, 1} with {0, 1}, which the first has already mixed with the corner.
        // For a top tab at 10,5 the first entry is pixel 10,6 mixed with 10,5.
        static const Blend kBlends[10] = {
            {false, 0, 1, 0, 0}, {false, 1, 0, 0, 0}, {true, 2, 0, 1, 0},  {true, 1, 1, 1, 0}, {false, 1, 1, 0, 1},
            {true, 2, 1, 1, 1},  {false, 2, 1, 1, 1}, {false, 1, 2, 1, 1}, {true, 3, 1, 2, 1}, {true, 2, 2, 2, 1},
        };
        // Measured from the end, "along 1" is the last pixel (R - 1).
        for (const Blend& b : kBlends) {
            const POINT p = tabshapeTurn(q, position, b.end, b.a, b.d);
            const POINT n = tabshapeTurn(q, position, b.end, b.na, b.nd);
            tabshapeBlend(dc, p.x, p.y, n.x, n.y);
        }
    }
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, item->GetRect(), TRUE);
}

// ---- sheet tabs ----

RECT CSTKTabPaintManager::CAppearanceSetExcel::GetHeaderMargin() {
    // Works on a copy, so repeated calls do not add up. The slanted sides reach past the items,
    // and each end of the strip gets half a button height for them: 10 pixels for a height of 20.
    RECT m = m_rcHeaderMargin;
    m.left += m_nButtonHeight / 2;
    m.right += m_nButtonHeight / 2;
    return m;
}

RECT CSTKTabPaintManager::CAppearanceSetExcel::GetButtonDrawRect(const CSTKTabManagerItem* item) {
    return SlantedButtonRect(item);
}

// Draws a trapezoid whose slanted sides move one pixel across for every two in height. The
// geometry is worked out for a horizontal strip and mapped back point by point just before
// drawing. The fill comes first, then the inner edge lines, then the outer ones, so that the outer
// colours win where lines meet.
void CSTKTabPaintManager::CAppearanceSetExcel::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    const int position = item->GetTabManager()->GetPosition();
    CColorSet* colors = m_pPaintManager->GetColorSet();
    const bool selected = item->IsSelected() != FALSE;
    COLORREF e[6];
    for (int i = 0; i < 6; ++i)
        e[i] = selected ? colors->m_csSheetSelectedEdges[i].GetColor() : colors->m_csSheetNormalEdges[i].GetColor();
    // Side strips draw the top or bottom shape with x and y exchanged.
    const bool swap = position == 1 || position == 3;
    // Position 3 uses the bottom shape and position 1 the top shape, both with the axes exchanged.
    const bool upsideDown = position == 2 || position == 3;
    RECT r = item->GetRect();
    if (swap)
        r = RECT{r.top, r.left, r.bottom, r.right};
    if (!upsideDown)
        r.bottom -= 1;
    // Shifting by a quarter of the height centres each slant on the item's edge. With a height of
    // 20, quarter is 5 and f is 10: the left side runs from left - 5 at the base to left + 5 at
    // the far edge.
    const int quarter = (r.bottom - r.top) / 4;
    r.left -= quarter;
    r.right -= quarter;
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int f = (B - T) / 2;
    auto map = [swap](POINT p) { return swap ? tabshapeSwap(p) : p; };
    auto line = [&](COLORREF color, POINT a, POINT b) {
        a = map(a);
        b = map(b);
        DrawLine(dc, color, a.x, a.y, b.x, b.y);
    };
    COLORREF c;
    if (!upsideDown) {
        // The height is taken as 2 * f rather than B - T, which keeps the slant exact for odd
        // heights: with 21 the polygon stops one row short, and the outline covers that row.
        POINT poly[4] = {map({L, B}), map({L + f, B - 2 * f}), map({R, B - 2 * f}), map({R + f, B})};
        c = FillPolygon(dc, item, poly, 4, TRUE);
        line(e[3], {L + 1, B - 1}, {L + f + 1, T});
        line(e[3], {L + f, T + 1}, {R, T + 1});
        line(e[4], {R - 1, T}, {R + f - 1, B});
        line(e[0], {L, B - 1}, {L + f, T});
        line(e[0], {L + f, T}, {R, T});
        line(e[2], {R, T}, {R + f, B});
        // The selected tab's base is drawn over in its own fill colour, so it opens into the page.
        // It has to come last, as the slanted lines end on this row.
        if (selected)
            line(c, {L, B}, {R + f, B});
    } else {
        POINT poly[4] = {map({L, T + 1}), map({L + f, T + 1 + 2 * f}), map({R, T + 1 + 2 * f}), map({R + f, T + 1})};
        c = FillPolygon(dc, item, poly, 4, TRUE);
        line(e[3], {L + 1, T + 1}, {L + f + 1, B});
        // The long edge of a bottom strip has its own colours, 5 inside and 1 outside; a
        // right-hand strip takes 3 and 0 as the top shape does.
        line(swap ? e[3] : e[5], {L + f, B - 1}, {R, B - 1});
        line(e[4], {R - 1, B}, {R + f - 1, T});
        line(e[0], {L, T + 1}, {L + f, B});
        line(swap ? e[0] : e[1], {L + f, B}, {R, B});
        line(e[2], {R, B}, {R + f, T});
        if (selected)
            line(c, {L, T}, {R + f, T});
    }
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, item->GetRect(), TRUE);
}

// ---- state buttons ----

RECT CSTKTabPaintManager::CAppearanceSetStateButtons::FillTabControl(CSTKTabManager* strip, CDC*, RECT rc) {
    // Nothing is painted here, and the result is the header's rectangle instead of the whole
    // control that the other shapes return.
    return GetHeaderRect(rc, strip);
}

void CSTKTabPaintManager::CAppearanceSetStateButtons::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    m_pPaintManager->GetColorSet()->FillStateButton(dc, item->GetRect(), item);
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, item->GetRect(), TRUE);
}

// ---- separated tabs ----

RECT CSTKTabPaintManager::CAppearanceSetVisualStudio::FillTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    CColorSet* colors = m_pPaintManager->GetColorSet();
    colors->FillHeader(dc, GetHeaderRect(rc, strip), strip);
    const RECT client = GetClientRect(rc, strip);
    const COLORREF light = colors->m_clrButtonHighlight;
    // The dark side of the 3D frame borrows the colour set's selected text colour, so a change to
    // that colour shows in these borders too.
    const COLORREF dark = colors->m_clrSelectedText;
    if (m_pPaintManager->m_clientFrame == 0) {
        colors->FillClient(dc, client, strip);
        Draw3dFrame(dc, client, light, dark);
    } else if (m_pPaintManager->m_clientFrame == 1) {
        colors->FillClient(dc, client, strip);
        DrawSideLine(dc, client, strip->GetPosition(), light, dark);
    }
    return rc;
}

void CSTKTabPaintManager::CAppearanceSetVisualStudio::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    CSTKTabManager* strip = item->GetTabManager();
    CColorSet* colors = m_pPaintManager->GetColorSet();
    const RECT& rc = item->GetRect();
    if (item->IsSelected()) {
        colors->FillPropertyButton(dc, rc, item);
        RECT r = rc;
        // Deepens the frame by one pixel so that it reaches over the line at the client's edge; r
        // is a copy, and the item's rectangle stays as it is.
        InflateRectByPosition(r, 0, 0, 0, 1, strip->GetPosition());
        Draw3dFrame(dc, r, colors->m_clrButtonHighlight, colors->m_clrSelectedText);
    } else if (strip->IsHorizontalPosition()) {
        // Unselected tabs get no fill, only a separator just past their end, shortened by 2 pixels
        // on either side: a tab 20 high has a line of 16.
        DrawVerticalLine(dc, rc.right, rc.top + 2, rc.bottom - rc.top - 4, colors->m_clrFrameBorder);
    } else {
        DrawHorizontalLine(dc, rc.left + 2, rc.bottom, rc.right - rc.left - 4, colors->m_clrFrameBorder);
    }
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, rc, TRUE);
}

// ---- stacked bars ----

RECT CSTKTabPaintManager::CAppearanceSetVisio::GetHeaderRect(RECT, CSTKTabManager*) { return RECT{}; }

// The client is the gap between the selected bar and the bars after it. For a control from 0 to
// 200 with four bars of 20 and the second selected, it runs from 41 to 160. Without a selection
// there is no gap, and only the frame's side lines are taken off.
RECT CSTKTabPaintManager::CAppearanceSetVisio::GetClientRect(RECT rc, CSTKTabManager* strip) {
    const bool framed = m_pPaintManager->m_clientFrame != 2;
    const int n = strip->GetItemCount();
    CSTKTabManagerItem* selected = strip->GetSelectedItem();
    if (selected && n > 0) {
        const int h = GetButtonHeight(strip);
        const int i = selected->GetIndex();
        const int top = rc.top + (i + 1) * h + 1;
        // In a control that is too small the client still keeps the height of one bar, so it can
        // reach past the control.
        int bottom = std::max(rc.bottom - (n - i - 1) * h, top + h);
        // With the last bar selected nothing stands below the client, so it must leave the frame's
        // bottom line free itself.
        if (i == n - 1 && framed)
            bottom -= 1;
        rc.top = top;
        rc.bottom = bottom;
    }
    if (framed) {
        rc.left += 1;
        rc.right -= 1;
    }
    return rc;
}

// Stacks the bars from the top and pushes those after the selected one to the bottom. This has to
// agree with GetClientRect: for a control from 0 to 200 with four bars of 20 and the second
// selected, the bars start at 1, 21, 160 and 180, which leaves 41 to 160 for the client.
void CSTKTabPaintManager::CAppearanceSetVisio::RepositionTabControl(CSTKTabManager* strip, CDC*, RECT rc) {
    const RECT& cm = m_pPaintManager->m_rcControlMargin;
    rc = RECT{rc.left + cm.left, rc.top + cm.top, rc.right - cm.right, rc.bottom - cm.bottom};
    const int n = strip->GetItemCount();
    if (n == 0)
        return;
    const int h = GetButtonHeight(strip);
    const int left = m_pPaintManager->m_clientFrame == 2 ? rc.left : rc.left + 1;
    CSTKTabManagerItem* selected = strip->GetSelectedItem();
    // With -1 no bar matches in the loop, and all of them stack without a gap.
    const int sel = selected ? selected->GetIndex() : -1;
    int start = rc.top + 1;
    for (int k = 0; k < n; ++k) {
        CSTKTabManagerItem* item = strip->GetItem(k);
        item->SetRect(RECT{left, start, rc.right, start + h});
        item->m_nItemRow = 0;
        int next = start + h;
        if (k == sel) {
            const int end = start + h;
            next = std::max(rc.bottom - (n - sel - 1) * h, end + h);
            // The next bar starts no later than one pixel above the control's bottom, but never
            // inside the selected bar. With a bottom of 50 in the same example, 61 is cut to 49,
            // and the following bars run out of the control, where drawing clips them.
            next = std::max(std::min(next, static_cast<int>(rc.bottom) - 1), end);
        }
        start = next;
    }
}

void CSTKTabPaintManager::CAppearanceSetVisio::AdjustClientRect(CSTKTabManager* strip, RECT& rc) {
    const int position = strip->GetPosition();
    const RECT& cm = m_pPaintManager->m_rcControlMargin;
    DeflateRectByPosition(rc, cm.left, cm.top, cm.right, cm.bottom, position);
    // The control margin must be off before this call, because GetClientRect counts bars from the
    // edges it is given. The client margin then applies inside the gap.
    rc = GetClientRect(rc, strip);
    const RECT margin = GetClientMargin();
    DeflateRectByPosition(rc, margin.left, margin.top, margin.right, margin.bottom, position);
}

void CSTKTabPaintManager::CAppearanceSetVisio::DrawTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    CColorSet* colors = m_pPaintManager->GetColorSet();
    // The background covers the whole control, margins included, so it is painted before the
    // rectangle shrinks and the clip is set.
    if (!tabshapeEmpty(rc))
        dc->FillSolidRect(&rc, colors->m_clrControlFace);
    const RECT& cm = m_pPaintManager->m_rcControlMargin;
    rc = RECT{rc.left + cm.left, rc.top + cm.top, rc.right - cm.right, rc.bottom - cm.bottom};
    const int saved = dc->SaveDC();
    IntersectClipRect(*dc, rc.left, rc.top, rc.right, rc.bottom);
    if (m_pPaintManager->m_clientFrame != 2)
        tabshapeFrame(dc, rc, colors->m_clrFrameBorder);
    else if (strip->GetItemCount() > 0)
        DrawHorizontalLine(dc, rc.left, rc.top, rc.right - rc.left, colors->m_clrFrameBorder);
    dc->SetBkMode(TRANSPARENT);
    // Bars are painted from last to first, so where two overlap the earlier one ends up on top.
    // The frame is already drawn, and the bars lie over it.
    for (int i = strip->GetItemCount() - 1; i >= 0; --i) {
        CSTKTabManagerItem* item = strip->GetItem(i);
        const RECT& r = item->GetRect();
        // A bar pushed out of a small control does not meet the visible area and is skipped; one
        // that is partly visible is drawn whole and cut by the clip.
        const RECT met{std::max(r.left, rc.left), std::max(r.top, rc.top), std::min(r.right, rc.right),
                       std::min(r.bottom, rc.bottom)};
        if (!tabshapeEmpty(r) && !tabshapeEmpty(met))
            DrawSingleButton(dc, item);
    }
    dc->RestoreDC(saved);
}

void CSTKTabPaintManager::CAppearanceSetVisio::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    CColorSet* colors = m_pPaintManager->GetColorSet();
    const RECT rc = item->GetRect();
    colors->FillPropertyButton(dc, rc, item);
    Draw3dFrame(dc, rc, colors->m_clrButtonHighlight, colors->m_clrFrameBorder);
    const COLORREF grip = CSTKColorManager::Instance().GetColor(38);
    // The grip is a column of 3-pixel dashes on every second row, kept clear of the frame: a bar
    // 20 high has them at rows 4, 6 and so on to 16.
    for (int y = rc.top + 4; y < rc.bottom - 3; y += 2)
        DrawHorizontalLine(dc, rc.right - 7, y, 3, grip);
    // The text area ends where the grip begins, so a long caption cannot run into the dashes.
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, RECT{rc.left, rc.top, rc.right - 7, rc.bottom}, TRUE);
}

}  // namespace VNT
