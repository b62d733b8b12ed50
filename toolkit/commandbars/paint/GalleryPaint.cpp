// The gallery painter's drawing: label rows, the control's background,
// the three buttons of a gallery in a bar and the standard scroll bar of a
// gallery in a popup (flat, framed or from the visual style).
#include "toolkit/commandbars/paint/PaintManager.h"

#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/common/color/ColorManager.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

// Colours asked for here go through the toolkit's colour manager; the track of the classic scroll
// bar asks win::GetSysColor itself.
win::COLORREF gallerySysColor(int index) { return CSTKColorManager::Instance().GetColor(index); }

// Pen and brush share one colour, so the outline becomes part of the filled shape and the corner
// points themselves are painted.
void galleryTriangle(win::CDC* dc, win::COLORREF color, win::POINT a, win::POINT b, win::POINT apex) {
    win::CBrush brush;
    brush.CreateSolidBrush(color);
    win::CPen pen;
    pen.CreatePen(win::PS_SOLID, 1, color);
    win::CBrush* oldBrush = dc->SelectObject(&brush);
    win::CPen* oldPen = dc->SelectObject(&pen);
    const win::POINT points[3] = {a, b, apex};
    win::Polygon(dc->GetSafeHdc(), points, 3);
    // The old pen and brush go back before the local ones are destroyed, because GDI does not
    // delete an object that is still selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

}  // namespace

// The line takes the last pixel row inside the rectangle, so it has to follow the fill, which
// would otherwise cover it.
void CSTKControlGalleryPaintManager::DrawLabel(win::CDC* dc, CSTKGalleryItem* item, const win::RECT& rect) {
    CSTKPaintManager* pm = m_pPaintManager;
    dc->FillSolidRect(&rect, pm->GetColor(56));
    CSTKPaintManager::HorizontalLine(dc, rect.left, rect.bottom - 1, rect.right, GetLabelLineColor());
    win::CFont* old = dc->SelectObject(&pm->GetRegularBoldFont());
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(pm->GetColor(44));
    // Ten pixels stay free on either side: a label from 0 to 100 has its text between 10 and 90. A
    // longer caption ends in an ellipsis, and an ampersand shows as itself.
    win::RECT text{rect.left + 10, rect.top, rect.right - 10, rect.bottom};
    const win::CString& caption = item->GetCaption();
    dc->DrawText(caption, caption.GetLength(), &text,
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
    dc->SelectObject(old);
}

win::COLORREF CSTKControlGalleryPaintManager::GetLabelLineColor() const { return m_pPaintManager->GetColor(52); }

void CSTKControlGalleryPaintManager::FillControl(win::CDC* dc, CSTKControlGallery* gallery, const win::RECT& rect) {
    CSTKPaintManager* pm = m_pPaintManager;
    dc->FillSolidRect(&rect, pm->GetColor(41));
    if (gallery->GetShowBorders()) {
        win::CBrush brush;
        brush.CreateSolidBrush(pm->GetColor(52));
        dc->FrameRect(&rect, &brush);
    }
    // The separator lies one row above the bottom row of the border, so both stay visible when the
    // gallery has borders and a separator.
    if (gallery->IsSeparatorBelow())
        CSTKPaintManager::HorizontalLine(dc, rect.left, rect.bottom - 2, rect.right, pm->GetColor(39));
}

// Stacks three buttons in the strip: line up, line down and the one that opens the popup. Their
// backgrounds and arrow colours come from the paint manager, so they follow the look of the
// current theme.
void CSTKControlGalleryPaintManager::DrawPopupScrollBar(win::CDC* dc, CSTKControlGallery* gallery) {
    CSTKPaintManager* pm = m_pPaintManager;
    win::RECT strip{};
    gallery->GetScrollBarRect(&strip);
    dc->FillSolidRect(&strip, pm->GetColor(30));
    const bool tracking = gallery->m_pTrack != nullptr;
    const int hot = gallery->GetHotScrollPart();
    const win::BOOL enabled = gallery->GetEnabled() ? win::TRUE : win::FALSE;
    // Both edges are clamped to the strip. With heights of 20 and 20, a strip from 0 to 50 gives
    // 0-20, 20-40 and 40-50; one that ends at 30 gives 20-30 for the second and an empty third.
    const int upBottom = std::min<int>(strip.bottom, strip.top + m_nScrollUpHeight);
    const int downBottom = std::min<int>(strip.bottom, upBottom + m_nScrollDownHeight);
    const win::RECT buttons[3] = {{strip.left, strip.top, strip.right, upBottom},
                                  {strip.left, upBottom, strip.right, downBottom},
                                  {strip.left, downBottom, strip.right, strip.bottom}};
    const int parts[3] = {STK_HT_LINEUP, STK_HT_LINEDOWN, STK_HT_POPUP};
    for (int i = 0; i < 3; ++i) {
        const win::RECT& r = buttons[i];
        // 0 is disabled, -1 idle, 1 hot and 2 pressed. Disabled is tested first, so such a button
        // never lights up, and pressed needs both a running track and this part being the hot one.
        const int state = !gallery->IsScrollButtonEnabled(parts[i]) ? 0 : hot == parts[i] ? (tracking ? 2 : 1) : -1;
        const win::BOOL disabled = state == 0;
        const win::BOOL pressed = state == 2;
        const win::BOOL selected = state == 1 || state == 2;
        pm->DrawRectangle(dc, r, selected, pressed, !disabled, win::FALSE, win::FALSE, stkBarTypePopup, stkBarPopup);
        // Asked with the same flags as the rectangle above, so that the arrow's colour suits the
        // background just drawn.
        const win::COLORREF color = pm->GetRectangleTextColor(selected, pressed, !disabled, win::FALSE, win::FALSE,
                                                              stkBarTypePopup, stkBarPopup);
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        if (i == 0) {
            galleryTriangle(dc, color, {cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2});
        } else if (i == 1) {
            galleryTriangle(dc, color, {cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2});
        } else {
            galleryTriangle(dc, color, {cx - 4, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3});
            // The right edge is exclusive, so the bar is nine pixels wide like the triangle's
            // base. It fills rows cy - 4 and cy - 3, which leaves one free row before the triangle
            // starts at cy - 1.
            const win::RECT bar{cx - 4, cy - 4, cx + 5, cy - 2};
            dc->FillSolidRect(&bar, color);
        }
    }
    static_cast<void>(enabled);
}

// Draws the arrow as a character of the Marlett symbol font, scaled to the shorter side of the
// rectangle. Below six pixels it draws nothing and returns FALSE.
win::BOOL CSTKControlGalleryPaintManager::DrawArrowGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL horizontal,
                                                         win::BOOL toStart, win::BOOL enabled) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int s = std::min(width, height);
    if (s < 6)
        return win::FALSE;
    win::CFont font;
    win::LOGFONT lf;
    lf.lfHeight = s - 4;
    lf.lfWeight = 400;
    lf.lfCharSet = 2;
    std::strncpy(lf.lfFaceName, "MARLETT", sizeof lf.lfFaceName - 1);
    font.CreateFontIndirect(&lf);
    win::CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(enabled ? win::RGB(0, 0, 0) : gallerySysColor(win::COLOR_BTNSHADOW));
    // The digits are arrow shapes in Marlett: 3 and 4 point left and right, 5 and 6 up and down.
    const char* glyph = horizontal ? (toStart ? "3" : "4") : (toStart ? "5" : "6");
    // Centres a square of side s and insets it by two pixels. For a rectangle 17 wide and 20 high
    // at the origin, s is 17, the font height 13 and the text starts at (2, 3).
    dc->TextOut((width - s) / 2 + rect.left + 2, (height - s) / 2 + rect.top + 2, glyph, 1);
    dc->SelectObject(old);
    return win::TRUE;
}

// Paints from the geometry kept in the gallery and computes no layout of its own. The classic path
// works from back to front: arrows, track, inverted page area, then the thumb.
void CSTKControlGalleryPaintManager::DrawScrollBar(win::CDC* dc, CSTKControlGallery* gallery) {
    const CSTKScrollBase::Geometry& g = gallery->m_geometry;
    const win::RECT& bounds = g.bounds;
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return;
    // There must be more positions than one page holds. A range of 0 to 99 has 100 positions, so a
    // page of 100 leaves the bar inactive and a page of 20 makes it active.
    const bool active = g.maxPos - g.minPos + 1 > g.pageSize && gallery->IsScrollBarEnabled();
    // The one hit code means the pressed part during a track and the hot part otherwise, so the
    // two are never set together.
    const int pressed = gallery->m_pTrack ? g.hitCode : 0;
    const int hot = gallery->m_pTrack ? 0 : g.hitCode;
    const int style = gallery->GetScrollBarStyle();
    const bool vertical = g.vertical;
    // Turns a stretch along the scroll axis into a rectangle, which lets the code below serve both
    // orientations.
    auto along = [&](int a0, int a1) {
        return vertical ? win::RECT{g.crossStart, a0, g.crossEnd, a1} : win::RECT{a0, g.crossStart, a1, g.crossEnd};
    };
    const win::RECT up = along(g.axisStart, g.upArrowEnd);
    const win::RECT down = along(g.downArrowStart, g.axisEnd);
    // Without an active thumb this rectangle takes the whole track and the one after it is empty.
    const win::RECT before = along(g.upArrowEnd, active ? g.thumbStart : g.downArrowStart);
    const win::RECT after = along(active ? g.thumbEnd : g.downArrowStart, g.downArrowStart);
    const win::RECT thumb = along(g.thumbStart, g.thumbEnd);
    const win::HDC hdc = dc->GetSafeHdc();

    // Style 3 without a visual style falls through to the system frame controls below.
    if (style == 3 && m_themeScrollBar.IsAppThemed()) {
        auto state = [&](int part) { return !active ? 4 : pressed == part ? 3 : hot == part ? 2 : 1; };
        // Arrow states come in blocks of four, one block per direction. A pressed down arrow of a
        // vertical bar is 4 + 3 = 7, an inactive right arrow 12 + 4 = 16.
        m_themeScrollBar.DrawThemeBackground(hdc, 1, (vertical ? 0 : 8) + state(STK_HT_LINEUP), &up, nullptr);
        m_themeScrollBar.DrawThemeBackground(hdc, 1, (vertical ? 4 : 12) + state(STK_HT_LINEDOWN), &down, nullptr);
        if (g.downArrowStart <= g.upArrowEnd)
            return;
        m_themeScrollBar.DrawThemeBackground(hdc, vertical ? 6 : 4, state(STK_HT_PAGEUP), &before, nullptr);
        m_themeScrollBar.DrawThemeBackground(hdc, vertical ? 7 : 5, state(STK_HT_PAGEDOWN), &after, nullptr);
        if (active && g.thumbEnd > g.thumbStart) {
            m_themeScrollBar.DrawThemeBackground(hdc, vertical ? 3 : 2, state(STK_HT_THUMB), &thumb, nullptr);
            // A thumb of 13 pixels or less goes without this second part; from 14 on it is drawn
            // over the thumb.
            if (g.thumbLength > 13)
                m_themeScrollBar.DrawThemeBackground(hdc, vertical ? 9 : 8, state(STK_HT_THUMB), &thumb, nullptr);
        }
        return;
    }
    const win::COLORREF light = gallerySysColor(win::COLOR_3DHIGHLIGHT);
    const win::COLORREF shadow = gallerySysColor(win::COLOR_3DSHADOW);
    auto arrow = [&](const win::RECT& r, int part, bool toStart) {
        if (style == 2) {
            dc->FillSolidRect(&r, gallerySysColor(win::COLOR_3DFACE));
            const bool down = pressed == part;
            // Swapping light and shadow makes the pressed arrow look sunken.
            CSTKPaintManager::Draw3dRectColors(dc, r, down ? shadow : light, down ? light : shadow);
            DrawArrowGlyph(dc, r, !vertical, toStart, active);
        } else {
            win::RECT face = r;
            win::UINT kind = vertical ? (toStart ? win::DFCS_SCROLLUP : win::DFCS_SCROLLDOWN)
                                      : (toStart ? win::DFCS_SCROLLLEFT : win::DFCS_SCROLLRIGHT);
            if (pressed == part)
                kind |= win::DFCS_PUSHED;
            if (!active)
                kind |= win::DFCS_INACTIVE;
            win::DrawFrameControl(hdc, &face, win::DFC_SCROLL, kind);
        }
    };
    arrow(up, STK_HT_LINEUP, true);
    arrow(down, STK_HT_LINEDOWN, false);
    if (g.downArrowStart <= g.upArrowEnd)
        return;
    const win::RECT track = along(g.upArrowEnd, g.downArrowStart);
    dc->FillSolidRect(&track, win::GetSysColor(win::COLOR_SCROLLBAR));
    if (!active)
        return;
    // InvertRect flips the pixels already there, so the track has to be filled first.
    if (pressed == STK_HT_PAGEUP)
        win::InvertRect(hdc, &before);
    if (pressed == STK_HT_PAGEDOWN)
        win::InvertRect(hdc, &after);
    if (g.thumbEnd <= g.thumbStart)
        return;
    dc->FillSolidRect(&thumb, gallerySysColor(win::COLOR_3DFACE));
    if (style == 2) {
        CSTKPaintManager::Draw3dRectColors(dc, thumb, light, shadow);
    } else {
        // BF_ADJUST makes DrawEdge shrink the rectangle it is given, hence the copy.
        win::RECT edge = thumb;
        win::DrawEdge(hdc, &edge, win::EDGE_RAISED, win::BF_RECT | win::BF_ADJUST);
    }
}

}  // namespace VNT
