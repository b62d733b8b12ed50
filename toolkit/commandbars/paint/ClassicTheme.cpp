/*
 * Paints command bars with colours taken by index through GetColor and shows state by one-pixel
 * edges: Draw3dRectIndexed with 16 then 20 looks sunken, with 20 then 16 raised. DrawRectangle
 * holds the rules that turn selected, pressed, checked and popuped into such an edge or a filled
 * bar; menu rows, list rows and split buttons go through it, while DrawImage picks the matching
 * icon. Methods with a draw flag return a size in either case, so a caller can measure first.
 * Within a method the order of steps matters, as later ones paint over earlier ones.
 */
#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/commandbars/paint/ThemeDrawing.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/common/drawing/CheckerFill.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"

#include <algorithm>

namespace VNT::STKPaintThemes {

namespace {

int positionOf(const CSTKControl* control) {
    return control->GetParent() ? control->GetParent()->GetPosition() : stkBarTop;
}

void triangle(win::CDC* dc, win::POINT a, win::POINT b, win::POINT c, win::COLORREF color) {
    win::HDC hdc = dc->GetSafeHdc();
    win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, color);
    win::HBRUSH brush = win::CreateSolidBrush(color);
    win::HGDIOBJ oldPen = win::SelectObject(hdc, pen);
    win::HGDIOBJ oldBrush = win::SelectObject(hdc, brush);
    const win::POINT points[3] = {a, b, c};
    win::Polygon(hdc, points, 3);
    // The old objects go back first, because GDI does not properly delete a pen or brush that is
    // still selected into a device context.
    win::SelectObject(hdc, oldPen);
    win::SelectObject(hdc, oldBrush);
    win::DeleteObject(pen);
    win::DeleteObject(brush);
}

}  // namespace

CSTKDefaultTheme::CSTKDefaultTheme() {
    // Both switches are read in DrawImage: while off, a resting icon is drawn in its plain form
    // and a hot one in place, without a shadow.
    m_bEnableFadedIcons = win::FALSE;
    m_bEnableIconsWithShadow = win::FALSE;
}

void CSTKDefaultTheme::RefreshMetrics() {
    CSTKPaintManager::RefreshMetrics();
    // Set after the base refresh, so that these two values stand whatever the base assigns.
    m_clrFloatingCaption = 2;
    m_clrFloatingCaptionText = 9;
}

// Returns a colour index, not a colour, despite the type; DrawSplitButtonFrame puts the result
// through GetColor. Disabled (17) goes before selected, and selected counts only for a popup-type
// bar.
win::COLORREF CSTKDefaultTheme::GetRectangleTextColor(win::BOOL selected, win::BOOL, int enabled, int, win::BOOL,
                                                      int barType, int barPosition) {
    if (barType == stkBarTypePopup)
        return static_cast<win::COLORREF>(!enabled ? 17 : selected ? 14 : m_nMenuTextColorIndex);
    if (!enabled)
        return 17;
    return static_cast<win::COLORREF>(barPosition == stkBarPopup ? m_nMenuTextColorIndex : 18);
}

void CSTKDefaultTheme::DrawCheckedDither(win::CDC* dc, const win::RECT& rect) {
    STKFillCheckerRect(dc->GetSafeHdc(), rect, GetColor(15), GetColor(20));
}

// Rules in order: an unchecked item of a popup-type bar gets a filled bar or nothing, enabled or
// not; an enabled checked item a sunken edge; an enabled unchecked one a sunken edge, a raised one
// or none; a disabled one at most a sunken edge. Selected and pressed carry the values 2 and 3
// besides zero and one.
void CSTKDefaultTheme::DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed,
                                     int enabled, int checked, win::BOOL popuped, int barType, int) {
    if (barType == stkBarTypePopup && !checked) {
        if (selected || pressed)
            FillAndFrameRect(dc, rect, 13, 13);
        return;
    }
    if (enabled) {
        if (checked) {
            // The dither marks a checked item at rest; once selected or pressed it keeps only the
            // sunken edge.
            if (!selected && !pressed)
                DrawCheckedDither(dc, rect);
            Draw3dRectIndexed(dc, rect, 16, 20);
            return;
        }
        // Sunken needs an open popup, a pressed value of 2 or 3, or selected and pressed together.
        // Pressed = 1 alone gives the raised edge, as selected alone does.
        if (popuped || pressed == 2 || pressed == 3 || (selected && pressed))
            Draw3dRectIndexed(dc, rect, 16, 20);
        else if (selected || pressed)
            Draw3dRectIndexed(dc, rect, 20, 16);
        return;
    }
    if (checked || selected == 2 || selected == 3)
        Draw3dRectIndexed(dc, rect, 16, 20);
}

win::CSize CSTKDefaultTheme::DrawListBoxControl(win::CDC* dc, CSTKControl* control, const win::RECT& rect,
                                                win::BOOL selected, win::BOOL draw, CSTKCommandBars*) {
    // The command bars keep no list icon size of their own yet: the
    // default small icon size.
    const win::SIZE icon = GetAutoIconSize(win::FALSE);
    // The place for the icon at the left of the row, and the size returned: a text height of 15
    // and a 16 by 16 icon give 20 by 20.
    const win::CSize cell(std::max<int>(m_nTextHeight, icon.cx + 4), std::max<int>(m_nTextHeight, icon.cy + 4));
    if (!draw)
        return cell;
    dc->FillSolidRect(&rect, GetColor(15));
    if (!control)
        return cell;
    const int type = control->GetType();
    const bool popupType =
        type == stkControlPopup || type == stkControlButtonPopup || type == stkControlSplitButtonPopup;
    const win::RECT cellRect{rect.left, rect.top, rect.left + cell.cx, rect.top + cell.cy};
    const int style = control->GetStyle();
    if (style == stkButtonIcon || style == stkButtonIconAndCaption || (style == 0 && !popupType)) {
        if (CSTKImageManagerIcon* image = control->GetIconId() > 0 ? control->GetImage(icon.cx) : nullptr) {
            DrawRectangle(dc, cellRect, selected, 0, 1, 0, 0, stkBarTypeNormal, stkBarPopup);
            const win::POINT at{cellRect.left + (cell.cx - icon.cx) / 2, cellRect.top + (cell.cy - icon.cy) / 2};
            DrawImage(dc, at, icon, image, selected, 0, 1, 0, 0, win::FALSE);
        }
    }
    // The bar starts one pixel right of the icon cell, so the raised edge around the icon stays
    // visible.
    if (selected)
        FillAndFrameRect(dc, win::RECT{cellRect.right + 1, rect.top, rect.right - 1, rect.bottom}, 13, 13);
    const win::COLORREF text = GetColor(selected ? 14 : 18);
    win::CFont* oldFont = dc->SelectObject(&m_fontRegular);
    win::CString caption = control->GetCaption();
    CSTKDrawHelpers::StripMnemonics(caption);
    const win::COLORREF oldText = dc->SetTextColor(text);
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    win::RECT textRect{rect.left + cell.cx + 4, rect.top, rect.right, rect.bottom};
    dc->DrawText(caption, caption.GetLength(), &textRect,
                 win::DT_END_ELLIPSIS | win::DT_NOPREFIX | win::DT_SINGLELINE | win::DT_VCENTER);
    const int mid = (rect.top + rect.bottom) / 2;
    if (popupType) {
        triangle(dc, win::POINT{rect.right - 7, mid}, win::POINT{rect.right - 12, mid - 5},
                 win::POINT{rect.right - 12, mid + 5}, text);
        if (type == stkControlSplitButtonPopup)
            VerticalLine(dc, rect.right - 20, rect.top, rect.bottom, text);
    }
    if (type == stkControlComboBox || type == stkControlEdit) {
        // Measured while m_fontRegular is still selected, so the width fits the drawn text. The
        // caption starts at cell.cx + 4 and the box at + 9, which leaves five pixels between them:
        // with a cell of 20 and a caption of 40 the box begins at left + 69.
        const int captionWidth = static_cast<int>(dc->GetTextExtent(caption, caption.GetLength()).cx);
        const win::RECT box{rect.left + captionWidth + cell.cx + 9, rect.top, rect.right, rect.bottom};
        FillAndFrameRect(dc, box, 5, selected ? 13 : 15);
        if (type == stkControlComboBox) {
            const int width = static_cast<int>(dc->GetTextExtent(" ", 1).cy) + 2;
            const win::RECT button{box.right - width, box.top, box.right, box.bottom};
            // Unselected, the button's face shrinks by two pixels on each side and leaves a rim of
            // the box's colour 5 around it.
            if (selected)
                FillAndFrameRect(dc, button, 15, 13);
            else
                FillAndFrameRect(dc, win::RECT{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2},
                                 15, 15);
            DrawComboExpandGlyph(dc, win::RECT{button.left + 1, button.top + 1, button.right - 1, button.bottom - 1},
                                 GetColor(18));
        }
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    if (oldFont)
        dc->SelectObject(oldFont);
    return cell;
}

void CSTKDefaultTheme::FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) {
    win::RECT client{0, 0, 0, 0};
    bar->GetClientRect(&client);
    dc->FillSolidRect(&client, GetColor(15));
    const int position = bar->GetPosition();
    // Floating and popup bars get two nested edges, the second one pixel further in; the
    // three-pixel borders of a popup-type bar in GetCommandBarBorders leave room for both.
    if (position == stkBarFloating || position == stkBarPopup) {
        Draw3dRectIndexed(dc, client, 15, 21);
        const win::RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        Draw3dRectIndexed(dc, inner, 20, 16);
    } else if (!IsFlatToolBar(bar)) {
        Draw3dRectIndexed(dc, client, 20, 16);
    }
}

win::CSize CSTKDefaultTheme::DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    if (bar->IsDialogBar())
        return DrawDialogBarGripper(dc, bar, draw);
    win::RECT client{0, 0, 0, 0};
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    switch (bar->GetPosition()) {
    case stkBarTop:
    case stkBarBottom:
        // The raised strip runs from 3 to 6 across the bar, so the returned width of 6 ends
        // exactly where it does. The returned size does not depend on the client area, so a docked
        // bar can be measured without a window.
        if (draw && dc)
            Draw3dRectIndexed(dc, win::RECT{3, 3, 6, client.bottom - 3}, 20, 16);
        return win::CSize(6, 0);
    case stkBarLeft:
    case stkBarRight:
        if (draw && dc)
            Draw3dRectIndexed(dc, win::RECT{3, 3, client.right - 3, 6}, 20, 16);
        return win::CSize(0, 8);
    case stkBarFloating: return CSTKPaintManager::DrawCommandBarGripper(dc, bar, draw);
    default: return win::CSize(0, 0);
    }
}

win::CSize CSTKDefaultTheme::DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar*, win::BOOL draw) {
    // The text height plus 4, but at least 22: 17 and 18 both give 22, and 20 gives 24.
    const int h = m_nTextHeight >= 18 ? m_nTextHeight + 4 : 22;
    if (draw && dc)
        Draw3dRectIndexed(dc, win::RECT{3, 3, 6, h}, 20, 16);
    return win::CSize(6, h);
}

void CSTKDefaultTheme::DrawSeparator(win::CDC* dc, CSTKCommandBar*, const SeparatorPlace& place) {
    const win::RECT& r = place.control;
    const win::RECT& w = place.row;
    const bool wrap = place.wrap;
    const int position = place.position;
    win::RECT s;
    // Each strip is two pixels thick, so its shadow and highlight lines meet as a groove. Outside
    // popups a wrap is placed wholly by the row rectangle w, and other separators just before the
    // control: on a horizontal bar r.left = 100 gives a strip from 96 to 98, two pixels clear of
    // the control.
    if (place.popup)
        s = wrap ? win::RECT{r.left - 5, w.top + 3, r.left - 3, w.bottom - 3}
                 : win::RECT{r.left + 11, r.top - 5, r.right - 11, r.top - 3};
    else if (position == stkBarLeft || position == stkBarRight)
        s = wrap ? win::RECT{w.right + 2, w.top + 4, w.right + 4, w.bottom}
                 : win::RECT{w.left, r.top - 4, w.right, r.top - 2};
    else
        s = wrap ? win::RECT{w.left + 4, w.top - 4, w.right, w.top - 2}
                 : win::RECT{r.left - 4, w.top, r.left - 2, w.bottom};
    Draw3dRectIndexed(dc, s, 16, 20);
}

void CSTKDefaultTheme::AdjustExcludeRect(win::RECT& rect, CSTKControl* control, win::BOOL vertical) {
    CSTKCommandBar* bar = control->GetParent();
    if (!bar || control->GetType() == stkControlComboBox)
        return;
    // On a horizontal bar a width from 10 to 110 becomes 9 to 111, and in a popup bar it shrinks
    // to 11 to 109. A combo box, or a control without a bar, keeps its rectangle.
    if (bar->GetType() == stkBarTypePopup) {
        rect.left += 1;
        rect.right -= 1;
    } else if (vertical) {
        rect.top -= 1;
        rect.bottom += 1;
    } else {
        rect.left -= 1;
        rect.right += 1;
    }
}

win::CSize CSTKDefaultTheme::DrawSpecialControl(win::CDC* dc, int kind, CSTKControl* control, CSTKCommandBar* bar,
                                                win::BOOL draw, void* parameter) {
    // The background is filled before the base draws, as it would otherwise cover the result. An
    // open popup alone counts for kind 3 only.
    if (draw && control && (kind == 2 || kind == 3) &&
        (control->GetPressed() || control->GetSelected() || (kind == 3 && control->GetPopuped())))
        dc->FillSolidRect(&control->GetRect(), GetColor(15));
    return CSTKPaintManager::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
}

win::RECT CSTKDefaultTheme::GetCommandBarBorders(CSTKCommandBar* bar) {
    if (bar && bar->GetType() == stkBarTypePopup)
        return win::RECT{3, 3, 3, 3};
    return CSTKPaintManager::GetCommandBarBorders(bar);
}

win::CSize CSTKDefaultTheme::GetPopupBarImageSize(CSTKCommandBar* bar) {
    const win::SIZE b = bar ? bar->GetButtonSize() : win::SIZE{23, 22};
    return win::CSize(std::max<int>(m_nTextHeight, b.cx + 4), std::max<int>(m_nTextHeight, b.cy + 4));
}

win::CSize CSTKDefaultTheme::DrawTearOffGripper(win::CDC* dc, const win::RECT& rect, win::BOOL selected,
                                                win::BOOL draw) {
    if (draw && dc) {
        const win::RECT strip{rect.left, rect.top, rect.right, rect.bottom - 1};
        dc->FillSolidRect(&strip, GetColor(selected ? 2 : 3));
    }
    return win::CSize(0, 8);
}

void CSTKDefaultTheme::DrawPopupResizeGripper(win::CDC* dc, const win::RECT& rect, int kind) {
    STKThemeDrawing::DrawResizeGripDots(dc, rect, kind, GetColor(5), GetColor(38));
}

void CSTKDefaultTheme::DrawImage(win::CDC* dc, win::POINT pt, win::SIZE size, CSTKImageManagerIcon* icon,
                                 win::BOOL selected, win::BOOL pressed, int enabled, int checked, win::BOOL popuped,
                                 win::BOOL) {
    if (!icon)
        return;
    win::HDC hdc = dc->GetSafeHdc();
    const win::POINT down{pt.x + 1, pt.y + 1};
    // Takes the enabled cases but one: checked = 2 without a press goes on to the indeterminate
    // drawing below.
    if (enabled && !(checked == 2 && !pressed)) {
        // With the shadow switch on and a shadow image present, the hot icon moves one pixel up
        // and left over a shadow one pixel down and right; otherwise it stays at pt.
        auto hotImage = [&] {
            CSTKImageManagerIconImage& shadow = icon->GetShadowIcon();
            if (m_bEnableIconsWithShadow && !shadow.IsEmpty()) {
                icon->DrawImage(hdc, down, shadow, size);
                icon->DrawImage(hdc, win::POINT{pt.x - 1, pt.y - 1}, icon->GetHotIcon(), size);
            } else {
                icon->DrawImage(hdc, pt, icon->GetHotIcon(), size);
            }
        };
        // The order ranks the states: an open popup first, then checked, then selected. A checked
        // icon therefore neither shifts nor turns hot when selected.
        if (popuped)
            icon->DrawImage(hdc, pt, checked ? icon->GetCheckedIcon() : icon->GetIcon(), size);
        else if (checked)
            icon->DrawImage(hdc, pt, icon->GetCheckedIcon(), size);
        else if (selected) {
            // Pressing shifts the image one pixel down and right. Without selected, pressed = 1
            // shows the hot image instead, and other non-zero values the shifted one.
            if (pressed)
                icon->DrawImage(hdc, down, icon->GetPressedIcon(), size);
            else
                hotImage();
        } else if (!pressed)
            icon->DrawImage(hdc, pt, m_bEnableFadedIcons ? icon->GetFadedIcon() : icon->GetIcon(), size);
        else if (pressed == 1)
            hotImage();
        else
            icon->DrawImage(hdc, down, icon->GetPressedIcon(), size);
        return;
    }
    if (enabled) {
        // Indeterminate: a shadow silhouette, or the disabled image of an
        // alpha icon.
        if (!icon->DrawMonoImage(hdc, pt, icon->GetIcon(), size, GetColor(16)) || icon->GetIcon().IsAlpha())
            icon->DrawImage(hdc, pt, icon->GetDisabledIcon(), size);
        return;
    }
    if (m_bEnableDisabledIcons || icon->GetIcon().IsAlpha()) {
        // A tinted image is made only when GetDisabledIcon(FALSE) comes back empty, so a disabled
        // image the icon already has is kept.
        if (m_bEnableTintedDisabledIcons && icon->GetDisabledIcon(win::FALSE).IsEmpty())
            icon->CreateDisabledIcon(GetColor(20), GetColor(16));
        icon->DrawImage(hdc, pt, icon->GetDisabledIcon(), size);
        return;
    }
    // Embossed: a highlight silhouette one pixel down and right under a
    // shadow silhouette.
    icon->DrawMonoImage(hdc, down, icon->GetIcon(), size, GetColor(20));
    icon->DrawMonoImage(hdc, pt, icon->GetIcon(), size, GetColor(16));
}

// Paints a menu row from back to front: the rarely-used background, the state cells, icon, check
// mark, highlight bar, popup arrow and at last DrawControlPopupParent, whose output the bar would
// cover if it came later. With m_bSelectImageInPopupBar one highlight fills the whole row at the
// start; without it the bar begins right of the cells, and handled sees to it that it is drawn
// once.
win::CSize CSTKDefaultTheme::DrawPopupBarControl(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    if (!draw)
        return DrawControlPopupParent(dc, control, draw);
    CSTKCommandBar* bar = control->GetParent();
    const win::RECT R = control->GetRect();
    const int type = control->GetType();
    const int style = control->GetStyle();
    const win::SIZE iconSize = GetControlIconSize(control);
    const int w = std::max<int>(m_nTextHeight, iconSize.cx + 4);
    const int s = control->GetSelected();
    int e = control->GetEnabled();
    // Only the local copy changes, so the steps below paint the split button as disabled while
    // GetControlTextColor still sees the 4.
    if (type == stkControlSplitButtonPopup && e == 4)
        e = 0;
    const int c = control->GetChecked();
    const bool twoColumns = bar && bar->IsDoubleGripper();
    if (control->IsRarelyUsed())
        dc->FillSolidRect(&R, GetColor(22));
    const int textColor = static_cast<int>(GetControlTextColor(control));
    if (m_bSelectImageInPopupBar && s)
        DrawRectangle(dc, R, s, 0, 1, 0, 0, stkBarTypePopup, stkBarPopup);
    win::RECT cell{R.left, R.top, R.left + w, R.bottom};
    const win::RECT firstCell = cell;
    if (c && !m_bSelectImageInPopupBar)
        DrawRectangle(dc, cell, s, 0, e, c, 0, stkBarTypeNormal, stkBarPopup);
    // With two columns the check mark keeps the first cell and the icon moves one pixel past it:
    // for w = 20 and R.left = 0 the cells are 0 to 20 and 21 to 41.
    if (twoColumns)
        cell = win::RECT{cell.left + w + 1, cell.top, cell.right + w + 1, cell.bottom};
    CSTKImageManagerIcon* icon =
        style != stkButtonCaption && control->GetIconId() > 0 ? control->GetImage(iconSize.cx) : nullptr;
    int highlightFrom = firstCell.right;
    // Icons keep their proportions: one of 32 by 16 drawn 16 wide gets a height of 16 * 16 / 32 =
    // 8. An icon that reports no width takes the height of iconSize.
    if (icon) {
        // The icon's height scaled to the width it is drawn at.
        const int h = icon->GetWidth() > 0 ? icon->GetHeight() * iconSize.cx / icon->GetWidth() : iconSize.cy;
        // With two columns the icon's cell is framed as unchecked, because the first column
        // already shows the check.
        if (!m_bSelectImageInPopupBar)
            DrawRectangle(dc, cell, s, 0, e, twoColumns ? 0 : c, 0, stkBarTypeNormal, stkBarPopup);
        const win::POINT at{cell.left + (cell.right - cell.left - iconSize.cx) / 2,
                            cell.top + (cell.bottom - cell.top - h) / 2};
        DrawImage(dc, at, win::SIZE{iconSize.cx, h}, icon, s, 0, e, c, 0, win::FALSE);
        highlightFrom = cell.right + 1;
    }
    // In a single column an icon takes the place of the mark, and the checked look of the cell or
    // image stands for it.
    if (c && (twoColumns || !icon)) {
        const int cx = (firstCell.left + firstCell.right) / 2, cy = (firstCell.top + firstCell.bottom) / 2;
        const win::RECT box{cx - 10, cy - 10, cx + 10, cy + 10};
        // The mark lies outside the partial highlight bar, so it follows textColor only when the
        // highlight fills the whole row.
        const win::COLORREF glyph = GetColor(m_bSelectImageInPopupBar ? textColor : e ? m_nMenuTextColorIndex : 17);
        if (type == stkControlRadioButton)
            DrawRadioDot(dc, box, glyph);
        else
            DrawCheckTick(dc, box, glyph);
        if (!icon)
            highlightFrom = firstCell.right + 1;
    }
    bool handled = false;
    if (type == stkControlPopup || type == stkControlButtonPopup || type == stkControlSplitButtonPopup) {
        const int y = (R.top + R.bottom) / 2;
        int arrowColor = textColor;
        int highlightTo = R.right;
        if (type == stkControlSplitButtonPopup) {
            const int split = GetSplitButtonCommandRect(control).right;
            const win::RECT part{split, R.top, R.right, R.bottom};
            // While its popup is open the arrow part is sunken rather than highlighted: the bar
            // stops at split, and the arrow takes the menu text colour to suit the background
            // there.
            if (control->GetPopuped() && s && e) {
                Draw3dRectIndexed(dc, part, 16, 20);
                highlightTo = split;
                arrowColor = m_nMenuTextColorIndex;
            } else {
                VerticalLine(dc, split, R.top + 1, R.bottom - 1,
                             GetColor(!e  ? textColor
                                      : s ? 16
                                          : m_nMenuTextColorIndex));
            }
            if (s && !m_bSelectImageInPopupBar) {
                DrawRectangle(dc, win::RECT{highlightFrom, R.top, highlightTo, R.bottom}, s, 0, 1, 0, 0,
                              stkBarTypePopup, stkBarPopup);
                handled = true;
                if (highlightTo == R.right)
                    arrowColor = textColor;
            }
        }
        // The bar has to be painted before the arrow, which it would otherwise cover; split
        // buttons have done so above.
        if (s && !handled && !m_bSelectImageInPopupBar) {
            DrawRectangle(dc, win::RECT{highlightFrom, R.top, R.right, R.bottom}, s, 0, 1, 0, 0, stkBarTypePopup,
                          stkBarPopup);
            handled = true;
        }
        const int x = R.right - 11;
        triangle(dc, win::POINT{x, y - 3}, win::POINT{x + 3, y}, win::POINT{x, y + 3}, GetColor(arrowColor));
    }
    if (s && !handled && !m_bSelectImageInPopupBar)
        DrawRectangle(dc, win::RECT{highlightFrom, R.top, R.right, R.bottom}, s, 0, 1, 0, 0, stkBarTypePopup,
                      stkBarPopup);
    dc->SetTextColor(GetColor(textColor));
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    const win::CSize size = DrawControlPopupParent(dc, control, draw);
    dc->SetBkMode(oldMode);
    return size;
}

void CSTKDefaultTheme::DrawSplitButtonFrame(win::CDC* dc, CSTKControl* control, const win::RECT& rect) {
    const int position = positionOf(control);
    const bool vertical = position == stkBarLeft || position == stkBarRight;
    const int s = control->GetSelected(), p = control->GetPressed(), e = control->GetEnabled();
    const int c = control->GetChecked();
    const win::BOOL o = control->GetPopuped();
    win::RECT command = rect, arrow = rect;
    if (control->GetStyle() == stkButtonIconAndCaptionBelow) {
        // Without a fixed row height the strip is 2 * (text height + 3) - 17 and at least 27; 19
        // is the text height at which the formula itself reaches 27.
        const int strip =
            m_nFixedRowHeight > 0 ? 2 * m_nTextHeight - 17 : (m_nTextHeight >= 19 ? 2 * (m_nTextHeight + 3) - 17 : 27);
        // On a left or right bar the arrow strip is the left part of the button, on other bars the
        // bottom part.
        if (vertical) {
            arrow.right = arrow.left + strip;
            command.left = arrow.right;
        } else {
            arrow.top = arrow.bottom - strip;
            command.bottom = arrow.top;
        }
    } else {
        arrow.left = rect.right - 12;
        command.right = arrow.left;
    }
    // An open popup counts as selected for the command part, which alone shows the check and the
    // press. The arrow part is framed only while the button is active, with selected fixed at 1
    // and pressed at 0, so it is raised until the popup opens and sunken while it is open.
    DrawRectangle(dc, command, s || o, p, e, c, 0, stkBarTypeNormal, position);
    if ((s || p || o) && e)
        DrawRectangle(dc, arrow, 1, 0, e, 0, o, stkBarTypeNormal, position);
    if (control->GetStyle() != stkButtonIconAndCaptionBelow) {
        // The value 3 gives the arrow its disabled colour only; the frames above were drawn with
        // the real value.
        const int arrowEnabled = e == 3 ? 0 : e;
        const win::COLORREF color =
            GetColor(static_cast<int>(GetRectangleTextColor(s, 0, arrowEnabled, 0, o, stkBarTypeNormal, 0)));
        DrawDropDownArrow(dc, win::POINT{rect.right - 7, (rect.top + rect.bottom) / 2}, color, win::FALSE);
    }
}

// Two rings: the outer one, sunken, only while enabled and selected, the inner one in every state.
// Callers fill the box first, since the inner ring lies on the edge of that fill and would be lost
// under it.
void CSTKDefaultTheme::DrawControlEditFrame(win::CDC* dc, const win::RECT& box, win::BOOL enabled, int selected) {
    const win::RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    if (enabled) {
        if (selected)
            Draw3dRectIndexed(dc, box, 16, 20);
        Draw3dRectIndexed(dc, inner, 15, 15);
        return;
    }
    const int c = selected == 2 || selected == 3 ? 16 : 20;
    Draw3dRectIndexed(dc, inner, c, c);
}

void CSTKDefaultTheme::DrawControlComboBoxButton(win::CDC* dc, win::RECT rect, win::BOOL enabled, win::BOOL selected,
                                                 win::BOOL dropped) {
    // The insets keep the face inside the rings of DrawControlEditFrame: 100, 0, 116, 20 becomes
    // 101, 2, 114, 18.
    rect = win::RECT{rect.left + 1, rect.top + 2, rect.right - 2, rect.bottom - 2};
    win::RECT glyph = rect;
    if (enabled) {
        FillAndFrameRect(dc, rect, 15, 15);
        // Dropped goes before selected, and the glyph moves one pixel down and right with the
        // sunken edge. A disabled button gets the glyph alone.
        if (dropped) {
            VerticalLine(dc, rect.left - 1, rect.top, rect.bottom, GetColor(15));
            Draw3dRectIndexed(dc, rect, 16, 20);
            glyph = win::RECT{glyph.left + 1, glyph.top + 1, glyph.right + 1, glyph.bottom + 1};
        } else if (selected) {
            VerticalLine(dc, rect.left - 1, rect.top, rect.bottom, GetColor(15));
            Draw3dRectIndexed(dc, rect, 20, 16);
        } else {
            Draw3dRectIndexed(dc, rect, 20, 20);
        }
    }
    DrawComboExpandGlyph(dc, glyph, GetColor(18));
}

win::CSize CSTKDefaultTheme::DrawControlEdit(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    const win::CSize size = CSTKPaintManager::DrawControlEdit(dc, control, draw);
    if (!draw)
        return size;
    // A control of another class still gets a box, over its full width, but no text and no spin
    // buttons.
    auto* edit = dynamic_cast<CSTKControlEdit*>(control);
    const win::RECT rc = control->GetRect();
    const win::RECT box{rc.left + (edit ? edit->GetLabelWidth() : 0), rc.top, rc.right, rc.bottom};
    const int e = control->GetEnabled();
    if (e)
        FillAndFrameRect(dc, win::RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 5, 5);
    DrawControlEditFrame(dc, box, e, control->GetSelected());
    if (!edit)
        return size;
    const win::RECT spin = edit->GetSpinButtonsRect();
    const int textRight = edit->HasSpinButtons() ? spin.left - 2 : box.right - 3;
    STKThemeDrawing::DrawBoxText(dc, edit->GetEditTextRaw(),
                                 win::RECT{box.left + 3, box.top + 1, textRight, box.bottom - 1},
                                 GetColor(e && !edit->IsShowingHint() ? 8 : 17));
    if (edit->HasSpinButtons())
        DrawControlEditSpin(dc, edit);
    return size;
}

void CSTKDefaultTheme::DrawControlEditSpin(win::CDC* dc, CSTKControlEdit* edit) {
    const win::RECT s = edit->GetSpinButtonsRect();
    // The halves meet at the middle without overlapping: a rectangle from 0 to 20 gives the upper
    // one 1 to 10 and the lower one 10 to 19.
    const int middle = (s.top + s.bottom) / 2;
    const win::RECT up{s.left + 1, s.top + 1, s.right - 1, middle};
    const win::RECT down{s.left + 1, middle, s.right - 1, s.bottom - 1};
    const int enabled = edit->GetEnabled();
    // Pressed = 3 sinks the upper button and 4 the lower one; other values leave both raised.
    // Unselected, the two share one flat block, and a disabled control shows just the arrows.
    if (enabled && edit->GetSelected()) {
        dc->FillSolidRect(&s, GetColor(15));
        const int pressed = edit->GetPressed();
        // Sunken: shadow above and left, window colour below and right.
        Draw3dRectIndexed(dc, up, pressed == 3 ? 16 : 5, pressed == 3 ? 5 : 16);
        Draw3dRectIndexed(dc, down, pressed == 4 ? 16 : 5, pressed == 4 ? 5 : 16);
    } else if (enabled) {
        FillAndFrameRect(dc, win::RECT{s.left + 1, s.top + 1, s.right - 1, s.bottom - 1}, 15, 5);
    }
    const win::COLORREF arrow = GetColor(enabled ? 18 : 17);
    const int cx = (up.left + up.right) / 2;
    const int upY = (up.top + up.bottom) / 2, downY = (down.top + down.bottom) / 2;
    CSTKDrawHelpers::Triangle(dc, win::POINT{cx, upY - 1}, win::POINT{cx - 2, upY + 1}, win::POINT{cx + 2, upY + 1},
                              arrow);
    CSTKDrawHelpers::Triangle(dc, win::POINT{cx, downY + 1}, win::POINT{cx - 2, downY - 1},
                              win::POINT{cx + 2, downY - 1}, arrow);
}

win::CSize CSTKDefaultTheme::DrawControlComboBox(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    const win::CSize size = CSTKPaintManager::DrawControlComboBox(dc, control, draw);
    if (!draw)
        return size;
    auto* combo = dynamic_cast<CSTKControlComboBox*>(control);
    const win::RECT rc = control->GetRect();
    const win::RECT box{rc.left + (combo ? combo->GetLabelWidth() : 0), rc.top, rc.right, rc.bottom};
    // For a control of another class the button's width comes from the height of the box, and no
    // text is drawn.
    const int thumb = combo ? combo->GetThumbWidth() : GetComboDropDownWidth(rc.bottom - rc.top);
    const win::RECT button{box.right - thumb, box.top, box.right, box.bottom};
    const int e = control->GetEnabled();
    if (e)
        FillAndFrameRect(dc, win::RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 5, 5);
    if (combo)
        STKThemeDrawing::DrawBoxText(dc, combo->GetEditText(),
                                     win::RECT{box.left + 3, box.top + 1, button.left + 1, box.bottom - 1},
                                     GetColor(e ? 8 : 17));
    // The button comes after the text, whose rectangle reaches one pixel into it, and the frame
    // last, over the edges of the fill.
    DrawControlComboBoxButton(dc, button, e, control->GetSelected(), combo && combo->GetDroppedState());
    DrawControlEditFrame(dc, box, e, control->GetSelected());
    return size;
}

}  // namespace VNT::STKPaintThemes
