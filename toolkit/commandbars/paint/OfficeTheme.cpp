/*
 * Paints command bars, popup menus and the controls on them in a flat style built from solid fills
 * and one-pixel frames. Colours mostly travel as palette indexes that GetColor turns into real
 * ones, and GetRectangleTextColor returns such an index too. DrawRectangle and
 * GetRectangleTextColor read the same state values, so a change to one usually needs its match in
 * the other to keep text readable on its highlight. Methods with a draw flag serve two passes:
 * with it off they report a size, with it on they paint as well. The control painters work from
 * back to front, with background, highlight, icon and then text or arrows, so the order of their
 * calls matters.
 */
#include "toolkit/commandbars/paint/OfficeTheme.h"
#include "toolkit/commandbars/paint/ThemeDrawing.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"

#include <algorithm>
#include <cmath>

namespace VNT::STKPaintThemes {

namespace {

// A control without a parent bar is treated as sitting on a bar docked at the top, so callers need
// no null check of their own.
int officeBarPosition(const CSTKControl* control) {
    return control->GetParent() ? control->GetParent()->GetPosition() : stkBarTop;
}

int officeBarType(const CSTKControl* control) {
    return control->GetParent() ? control->GetParent()->GetType() : stkBarTypeNormal;
}

// These three kinds open a further popup, so they get a submenu arrow and lose some text width to
// it. Combo boxes and edits are not among them; their fields are drawn separately.
bool officePopupType(int type) {
    return type == stkControlPopup || type == stkControlButtonPopup || type == stkControlSplitButtonPopup;
}

// Blends each 8-bit channel on its own: a cover of 0 keeps the lower colour and 1 gives the upper
// one. Adding 0.5 before the cast rounds to nearest, so 0 under 255 at cover 0.5 gives 128. Cover
// must stay within 0 to 1, or a channel could spill into its neighbour.
win::COLORREF officeMix(win::COLORREF under, win::COLORREF over, double cover) {
    auto channel = [&](int shift) {
        const double a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        return static_cast<win::COLORREF>(a + (b - a) * cover + 0.5) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

// A disc filling the rectangle: a one-pixel ring in the edge colour around
// the fill, its outer rim blended into what lies below.
void officeDisc(win::CDC* dc, const win::RECT& rect, win::COLORREF edge, win::COLORREF fill) {
    // The radius comes from the shorter side, while the centre is that of the whole rectangle. For
    // a 13 x 13 box it is 6.5, so pixels up to 5 from the centre are fill, up to 6 are edge, and
    // those below 7 are blended.
    const double r = std::min(rect.right - rect.left, rect.bottom - rect.top) / 2.0;
    const double ox = (rect.left + rect.right) / 2.0, oy = (rect.top + rect.bottom) / 2.0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            // Distances are taken from pixel centres, hence the 0.5. In a 13 x 13 box the corner
            // pixel lies about 8.5 from the centre and stays untouched, so the background shows
            // there.
            const double d = std::hypot(x + 0.5 - ox, y + 0.5 - oy);
            if (d <= r - 1.5)
                dc->SetPixel(x, y, fill);
            else if (d <= r - 0.5)
                dc->SetPixel(x, y, edge);
            else if (d < r + 0.5)
                dc->SetPixel(x, y, officeMix(dc->GetPixel(x, y), edge, r + 0.5 - d));
        }
    }
}

}  // namespace

// Sets the defaults that the drawing code here reads, among them the faded, shadowed and tinted
// icon switches used by DrawImage and the caption spacing used by DrawSeparator.
CSTKOfficeTheme::CSTKOfficeTheme() {
    m_nPopupSeparatorSize = 3;
    m_bFlatMenuBar = win::TRUE;
    m_bEnableFadedIcons = win::TRUE;
    m_bEnableIconsWithShadow = win::TRUE;
    m_bEnableDisabledIcons = win::TRUE;
    m_bEnableTintedDisabledIcons = win::TRUE;
    m_bEmbossedDisabledText = win::FALSE;
    // Popups and the control that opened them cast shadows.
    m_nPopupBarShadowOptions = 3;
    m_nTextCaptionSpacing = 8;
}

// Returns a palette index, not a colour, although the type is COLORREF; callers pass it through
// GetColor. The tests run from strongest to weakest state and the first match wins. A control that
// is checked gives 45, and the same control under the mouse gives 47.
win::COLORREF CSTKOfficeTheme::GetRectangleTextColor(win::BOOL selected, win::BOOL pressed, int enabled, int checked,
                                                     win::BOOL popuped, int barType, int barPosition) {
    // On a popup the pressed, checked and open states have no effect on the text; enabled and
    // selected alone decide.
    if (barType == stkBarTypePopup)
        return !enabled ? 35 : selected ? 45 : 44;
    if (!enabled)
        return 60;
    if (popuped)
        return 46;
    if (checked && !selected && !pressed)
        return 45;
    // Pressed values 2 and 3 count as pressed even without selection, while 1 needs selection as
    // well and otherwise looks merely hot. DrawRectangle makes the same distinction.
    if (pressed == 2 || pressed == 3)
        return 47;
    if (selected && (pressed || checked))
        return 47;
    if (selected || pressed == 1)
        return 45;
    return barPosition == stkBarPopup ? 44 : 46;
}

// Fills and frames the highlight behind a control. An enabled control with no state set gets
// nothing, so the bar's background shows through. The order of the tests matters: an open popup
// hides the other states, and a plain check must be ruled out before the hot and pressed cases.
// For example, checked 2 alone fills with 51, while checked 1 plus selected fills with 33.
void CSTKOfficeTheme::DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed,
                                    int enabled, int checked, win::BOOL popuped, int, int barPosition) {
    if (enabled) {
        if (popuped)
            FillAndFrameRect(dc, rect, 30, 43);
        else if (checked && !selected && !pressed)
            FillAndFrameRect(dc, rect, checked == 2 ? 51 : 36, 37);
        else if ((checked && selected && !pressed) || pressed == 2 || pressed == 3 || (selected && pressed))
            FillAndFrameRect(dc, rect, 33, 50);
        else if (selected || pressed == 1)
            FillAndFrameRect(dc, rect, 31, 32);
        // Leaving here keeps an enabled control from also picking up the disabled look below.
        return;
    }
    // Keyboard selection shows a disabled control as hot.
    if (selected == 2 || selected == 3)
        FillAndFrameRect(dc, rect, barPosition == stkBarPopup ? 41 : checked ? 33 : 31, 32);
    else if (checked)
        FillAndFrameRect(dc, rect, barPosition == stkBarPopup ? -1 : 36, 58);
}

// The last two numbers are a width and a height, not a right and bottom edge. Rows marked as
// rarely used get colour 42 in place of the normal column colour.
void CSTKOfficeTheme::FillPopupIconColumn(win::CDC* dc, int x, int y, int cx, int cy, win::BOOL rarelyUsed) {
    const win::RECT column{x, y, x + cx, y + cy};
    dc->FillSolidRect(&column, GetColor(rarelyUsed ? 42 : 30));
}

void CSTKOfficeTheme::DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane*, win::BOOL) {
    Draw3dRectIndexed(dc, rect, 16, 16);
}

// Finds the strip where a popup overlaps the control that opened it. Both rectangles must be in
// the same screen coordinates, and the result is relative to the popup's corner. A popup at 100,50
// to 300,400 with an owner at 100,28 to 140,51 overlaps in 100,50 to 140,51, which becomes 1,0 to
// 39,1.
win::RECT CSTKOfficeTheme::OwnerEdgeRect(const win::RECT& popupWindow, const win::RECT& owner) {
    win::RECT r{std::max(popupWindow.left, owner.left), std::max(popupWindow.top, owner.top),
                std::min(popupWindow.right, owner.right), std::min(popupWindow.bottom, owner.bottom)};
    // Windows that only touch share no pixel, so they count as apart and give an empty rectangle.
    if (r.right <= r.left || r.bottom <= r.top)
        return win::RECT{0, 0, 0, 0};
    // Trims one pixel from both ends so the popup's frame stays whole at the corners. A side one
    // pixel thick is left alone, since trimming it would remove the strip. A side of exactly two
    // pixels shrinks to nothing, which the caller tests for.
    if (r.right - r.left > 1) {
        r.left += 1;
        r.right -= 1;
    }
    if (r.bottom - r.top > 1) {
        r.top += 1;
        r.bottom -= 1;
    }
    // Client coordinates of the popup (it has no non-client area).
    return win::RECT{r.left - popupWindow.left, r.top - popupWindow.top, r.right - popupWindow.left,
                     r.bottom - popupWindow.top};
}

// Recolours the part of a popup's border that meets its opener, so the two look joined. It does
// nothing for a popup without an opener, one opened from another popup, or bars without windows.
// It has to run after the popup's frame is drawn, because it paints over that frame.
void CSTKOfficeTheme::FillPopupOwnerEdge(win::CDC* dc, CSTKCommandBar* popup, win::COLORREF color) {
    CSTKControl* opener = popup ? popup->GetControlPopup() : nullptr;
    CSTKCommandBar* ownerBar = opener ? opener->GetParent() : nullptr;
    if (!ownerBar || ownerBar->GetType() == stkBarTypePopup || !ownerBar->GetSafeHwnd() || !popup->GetSafeHwnd())
        return;
    win::RECT owner = opener->GetRect();
    // The opener's rectangle is in its bar's client coordinates and ClientToScreen converts single
    // points, so both corners are converted in turn before comparing with the popup's window
    // rectangle.
    win::POINT topLeft{owner.left, owner.top}, bottomRight{owner.right, owner.bottom};
    win::ClientToScreen(ownerBar->GetSafeHwnd(), &topLeft);
    win::ClientToScreen(ownerBar->GetSafeHwnd(), &bottomRight);
    owner = win::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    win::RECT window{0, 0, 0, 0};
    popup->GetWindowRect(&window);
    const win::RECT edge = OwnerEdgeRect(window, owner);
    if (edge.right > edge.left && edge.bottom > edge.top)
        dc->FillSolidRect(&edge, color);
}

void CSTKOfficeTheme::FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) {
    win::RECT client{0, 0, 0, 0};
    bar->GetClientRect(&client);
    const int W = client.right, H = client.bottom;
    const int position = bar->GetPosition();
    // Paints one pixel at each of the four corners, the given distance in from the client edge.
    auto corners = [&](int inset, int color) {
        const win::COLORREF c = GetColor(color);
        for (win::POINT p : {win::POINT{inset, inset}, win::POINT{W - 1 - inset, inset},
                             win::POINT{inset, H - 1 - inset}, win::POINT{W - 1 - inset, H - 1 - inset}})
            dc->SetPixel(p.x, p.y, c);
    };
    // The floating position is tested before anything else, so a popup-type bar that floats gets
    // this double border, with the popup fill 41 inside it. The two nested frames take pixels 0
    // and 1 on each side, which is why the rounding pixels sit at inset 2.
    if (position == stkBarFloating) {
        const int inner = bar->GetType() == stkBarTypePopup ? 41 : IsFlatToolBar(bar) ? 15 : 30;
        Draw3dRectIndexed(dc, client, 61, 61);
        const win::RECT in{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        dc->FillSolidRect(&in, GetColor(inner));
        Draw3dRectIndexed(dc, in, 61, 61);
        // The inner corners round off.
        corners(2, 61);
        return;
    }
    if (position == stkBarPopup) {
        FillAndFrameRect(dc, client, 41, 43);
        // Needs the frame from the line above to be in place, as it overwrites a stretch of it.
        FillPopupOwnerEdge(dc, bar, GetColor(30));
        return;
    }
    if (IsFlatToolBar(bar)) {
        dc->FillSolidRect(&client, GetColor(15));
        return;
    }
    // Colour 15 is also what a flat toolbar is filled with, so the outer frame and the four corner
    // pixels in that colour make the bar look like a raised shape with rounded corners.
    dc->FillSolidRect(&client, GetColor(30));
    Draw3dRectIndexed(dc, client, 15, 15);
    corners(1, 15);
}

// Returns the room the gripper takes at the start of the bar: a width on horizontal bars, a height
// on vertical ones. Popups report no room, yet the drawing pass still paints their icon column
// here, so skipping this call for them would lose the column.
win::CSize CSTKOfficeTheme::DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    if (bar->IsDialogBar())
        return DrawDialogBarGripper(dc, bar, draw);
    // Stays empty when the bar has no window, and the mark loops below then run zero times.
    win::RECT client{0, 0, 0, 0};
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    const int position = bar->GetPosition();
    if (position == stkBarPopup && draw && dc) {
        const win::RECT borders = GetCommandBarBorders(bar);
        FillPopupIconColumn(dc, borders.left - 1, borders.top, GetPopupBarGripperWidth(bar),
                            client.bottom - borders.top - borders.bottom, win::FALSE);
    }
    const win::COLORREF dark = GetColor(38);
    switch (position) {
    case stkBarTop:
    case stkBarBottom:
        // Marks sit on every second pixel and keep 5 pixels clear at both ends. A bar 26 high gets
        // eight, at 5, 7 and so on up to 19.
        if (draw && dc)
            for (int y = 5; y < client.bottom - 5; y += 2)
                HorizontalLine(dc, 3, y, 6, dark);
        return win::CSize(6, 0);
    case stkBarLeft:
    case stkBarRight:
        if (draw && dc)
            for (int x = 5; x < client.right - 5; x += 2)
                VerticalLine(dc, x, 3, 6, dark);
        return win::CSize(0, 8);
    case stkBarFloating: {
        // The base class draws the caption and returns its size; its height then tells where the
        // icon column of a floating popup begins.
        const win::CSize caption = CSTKPaintManager::DrawCommandBarGripper(dc, bar, draw);
        if (draw && dc && bar->GetType() == stkBarTypePopup) {
            const win::RECT borders = GetCommandBarBorders(bar);
            const int top = caption.cy + borders.top + 1;
            FillPopupIconColumn(dc, borders.left - 1, top, GetPopupBarGripperWidth(bar),
                                client.bottom - borders.bottom - top, win::FALSE);
        }
        return caption;
    }
    default: return win::CSize(0, 0);
    }
}

win::CSize CSTKOfficeTheme::DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar*, win::BOOL draw) {
    // The height is at least 22 and follows the text from a text height of 18 upward: 18 still
    // gives 22, and 20 gives 24. At 22 the marks run from 6 to 18.
    const int h = m_nTextHeight >= 18 ? m_nTextHeight + 4 : 22;
    if (draw && dc)
        for (int y = 6; y < h - 2; y += 2)
            HorizontalLine(dc, 3, y, 6, GetColor(38));
    return win::CSize(6, h);
}

// Draws the line in the gap beside a control. A wrap separator divides rows and a plain one
// divides neighbours in a row, so the line's direction swaps between the two, and swaps again
// between horizontal and vertical bars.
void CSTKOfficeTheme::DrawSeparator(win::CDC* dc, CSTKCommandBar* bar, const SeparatorPlace& place) {
    const win::RECT& r = place.control;
    const win::RECT& w = place.row;
    const bool wrap = place.wrap;
    const int position = place.position;
    const win::COLORREF c = GetColor(39);
    if (place.popup) {
        if (wrap) {
            VerticalLine(dc, r.left - 2, w.top - 1, w.bottom + 1, c);
        } else {
            // The line starts past the icon column, or both columns of a double gripper, so it
            // lines up with the captions. With the control at 1, a column of 24 and the spacing of
            // 8 it starts at 32. The row two above the control is the middle of a gap of 3, the
            // separator size set in the constructor.
            const int column = GetPopupBarIconArea(bar).cx * (bar->IsDoubleGripper() ? 2 : 1);
            HorizontalLine(dc, r.left + column + m_nTextCaptionSpacing - 1, r.top - 2, r.right + 1, c);
        }
    } else if (position == stkBarLeft || position == stkBarRight) {
        if (wrap)
            VerticalLine(dc, w.right + 2, w.top + 4, w.bottom, c);
        else
            HorizontalLine(dc, w.left, r.top - 4, w.right, c);
    } else if (wrap) {
        HorizontalLine(dc, w.left, w.top - 4, w.right, c);
    } else {
        VerticalLine(dc, r.left - 4, w.top, w.bottom, c);
    }
}

// Changes the rectangle in place. Popup controls grow by one pixel on both sides, while controls
// on other bars shrink by one pixel at top and bottom, or at left and right when vertical. Combo
// boxes outside popups, and controls without a bar, are left as they are.
void CSTKOfficeTheme::AdjustExcludeRect(win::RECT& rect, CSTKControl* control, win::BOOL vertical) {
    CSTKCommandBar* bar = control->GetParent();
    if (!bar)
        return;
    if (bar->GetType() == stkBarTypePopup) {
        rect.left -= 1;
        rect.right += 1;
        return;
    }
    if (control->GetType() == stkControlComboBox)
        return;
    // A popup-positioned bar with the shrink-layout flag is handled as horizontal even when the
    // caller says vertical.
    if (((bar->GetFlags() & kBarFlagShrinkLayout) && bar->GetPosition() == stkBarPopup) || !vertical) {
        rect.top += 1;
        rect.bottom -= 1;
    } else {
        rect.left += 1;
        rect.right -= 1;
    }
}

// Reports a fixed height of 9 without touching the device context, so the measuring pass may hand
// in null.
win::CSize CSTKOfficeTheme::DrawTearOffGripper(win::CDC* dc, const win::RECT& rect, win::BOOL selected,
                                               win::BOOL draw) {
    if (!draw || !dc)
        return win::CSize(0, 9);
    // The strip is placed from 1,1 rather than from the rectangle's own corner; only its right
    // edge and its height are used.
    win::RECT t{1, 1, rect.right + 1, rect.bottom - rect.top + 1};
    dc->FillSolidRect(&t, GetColor(41));
    t = win::RECT{t.left + 1, t.top + 1, t.right - 1, t.bottom - 1};
    const int half = (t.right - t.left) / 2;
    // Half the length of the grip lines. It stops growing at 16 and otherwise leaves 10 pixels
    // free on either side: a half width of 26 gives 16, 20 gives 10, and 10 or less gives no
    // lines.
    const int w = half > 26 ? 16 : half - 10;
    const int cx = (t.left + t.right) / 2;
    if (selected)
        FillAndFrameRect(dc, t, 31, 32);
    else
        dc->FillSolidRect(&t, GetColor(30));
    if (w > 0) {
        if (selected)
            for (int y : {4, 6})
                HorizontalLine(dc, cx - w, y, cx + w, GetColor(45));
        else
            for (int y : {3, 5, 7})
                HorizontalLine(dc, cx - w, y, cx + w, GetColor(38));
    }
    return win::CSize(0, 9);
}

void CSTKOfficeTheme::DrawPopupResizeGripper(win::CDC* dc, const win::RECT& rect, int kind) {
    dc->FillSolidRect(&rect, GetColor(30));
    STKThemeDrawing::DrawResizeGripDots(dc, rect, kind, GetColor(5), GetColor(38));
}

// Picks the version of the icon that fits the control's state. Enabled icons are settled in the
// first block; disabled ones, and those with checked 2 that are not pressed, go on to the grey
// versions below. A missing icon draws nothing.
void CSTKOfficeTheme::DrawImage(win::CDC* dc, win::POINT pt, win::SIZE size, CSTKImageManagerIcon* icon,
                                win::BOOL selected, win::BOOL pressed, int enabled, int checked, win::BOOL popuped,
                                win::BOOL) {
    if (!icon)
        return;
    win::HDC hdc = dc->GetSafeHdc();
    if (enabled && !(checked == 2 && !pressed)) {
        // The tests run in order, so an open popup shows the plain icon even when it is also
        // selected or pressed. The last branch is left with the hot states: selected without a
        // press, or pressed 1 without selection.
        if (popuped && !checked) {
            icon->DrawImage(hdc, pt, icon->GetIcon(), size);
        } else if (popuped || checked) {
            icon->DrawImage(hdc, pt, icon->GetCheckedIcon(), size);
        } else if (!selected && !pressed) {
            icon->DrawImage(hdc, pt, m_bEnableFadedIcons ? icon->GetFadedIcon() : icon->GetIcon(), size);
        } else if (!selected && (pressed == 2 || pressed == 3)) {
            icon->DrawImage(hdc, pt, icon->GetPressedIcon(), size);
        } else if (selected && pressed) {
            icon->DrawImage(hdc, pt, icon->GetPressedIcon(), size);
        } else {
            // Hot: the icon lifted above its shadow.
            CSTKImageManagerIconImage& shadow = icon->GetShadowIcon();
            if (m_bEnableIconsWithShadow && !shadow.IsEmpty()) {
                // The shadow must go first so that the icon covers it. For a position of 10,10 the
                // shadow lands at 11,11 and the icon at 9,9.
                icon->DrawImage(hdc, win::POINT{pt.x + 1, pt.y + 1}, shadow, size);
                icon->DrawImage(hdc, win::POINT{pt.x - 1, pt.y - 1}, icon->GetHotIcon(), size);
            } else {
                icon->DrawImage(hdc, pt, icon->GetHotIcon(), size);
            }
        }
        return;
    }
    const bool alpha = icon->GetIcon().IsAlpha() != 0;
    if (enabled || !m_bEnableDisabledIcons) {
        // Indeterminate, or disabled without flat disabled icons: a
        // silhouette, or the disabled image of an alpha icon.
        if (!alpha && icon->DrawMonoImage(hdc, pt, icon->GetIcon(), size, GetColor(40)))
            return;
        if (enabled) {
            icon->DrawImage(hdc, pt, icon->GetDisabledIcon(), size);
            return;
        }
    }
    // Made once from the look's disabled-icon colours (the gradient looks'
    // schemes set them).
    if (m_bEnableTintedDisabledIcons && icon->GetDisabledIcon(win::FALSE).IsEmpty())
        icon->CreateDisabledIcon(m_grcBar.clrLight, m_grcBar.clrDark);
    icon->DrawImage(hdc, pt, icon->GetDisabledIcon(), size);
}

void CSTKOfficeTheme::FillPopupLabel(win::CDC* dc, const win::RECT& rect) { dc->FillSolidRect(&rect, GetColor(56)); }

// Marks off the arrow part at the right end of a split item. While its submenu is open and the
// item is selected and enabled, that part gets its own pressed box; otherwise a divider is drawn,
// in the text colour when the item is disabled.
void CSTKOfficeTheme::DrawPopupSplitButtonPart(win::CDC* dc, CSTKControl* control) {
    const win::RECT R = control->GetRect();
    const int x = R.right - m_nSplitButtonPopupWidth;
    const int s = control->GetSelected(), e = control->GetEnabled();
    if (control->GetPopuped() && s && e)
        FillAndFrameRect(dc, win::RECT{x, R.top, R.right, R.bottom}, 33, 32);
    else if (e)
        VerticalLine(dc, x, R.top + 1, R.bottom - 1, GetColor(s ? 32 : 16));
    else
        VerticalLine(dc, x, R.top + 1, R.bottom - 1, GetColor(static_cast<int>(GetControlTextColor(control))));
}

void CSTKOfficeTheme::DrawPopupSubmenuArrow(win::CDC* dc, CSTKControl* control) {
    const win::RECT R = control->GetRect();
    const int cy = (R.top + R.bottom) / 2;
    // The same three conditions give the arrow part its pressed fill in DrawPopupSplitButtonPart.
    // Keep them in step, or the arrow will not match what is behind it.
    const bool pressedSplit = control->GetType() == stkControlSplitButtonPopup && control->GetEnabled() &&
                              control->GetPopuped() && control->GetSelected();
    const win::COLORREF color = GetColor(pressedSplit ? 47 : static_cast<int>(GetControlTextColor(control)));
    // The tip points right. With a right edge of 200 and a centre of 50 the corners are 189,47,
    // then 192,50 and 189,53.
    CSTKDrawHelpers::Triangle(dc, win::POINT{R.right - 11, cy - 3}, win::POINT{R.right - 8, cy},
                              win::POINT{R.right - 11, cy + 3}, color);
}

// Draws one popup row from back to front: rarely-used column, highlight, check box, icon, check
// mark, submenu arrow, and at the end the text through DrawControlPopupParent. When measuring,
// that last method alone gives the size.
win::CSize CSTKOfficeTheme::DrawPopupBarControl(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    if (!draw)
        return DrawControlPopupParent(dc, control, draw);
    CSTKCommandBar* bar = control->GetParent();
    const win::RECT R = control->GetRect();
    const int type = control->GetType();
    const win::SIZE iconSize = GetControlIconSize(control);
    // Width of one icon column: the larger of text height and icon width, plus 4. Text 16 high
    // with 16-pixel icons gives 20, and a double gripper makes the whole column 40.
    const int g = std::max<int>(m_nTextHeight + 4, iconSize.cx + 4);
    const bool twoColumns = bar && bar->IsDoubleGripper();
    const bool label = type == stkControlLabel;
    const int column = label && !m_bIndentPopupLabel ? 0 : twoColumns ? 2 * g : g;
    const int s = control->GetSelected();
    const int e = control->GetEnabled();
    const int c = control->GetChecked();
    // Rows that start to the right of the icon column, such as those in a further column of items,
    // have no strip of their own to shade.
    if (control->IsRarelyUsed() && R.left < column)
        FillPopupIconColumn(dc, R.left - 1, R.top, column + 1, R.bottom - R.top, win::TRUE);
    if (label) {
        const int left = column > R.left ? R.left + column + 1 : R.left;
        FillPopupLabel(dc, win::RECT{left, R.top, R.right, R.bottom});
    } else {
        // Checked is passed as 0 on purpose here, since a check is shown by the small box further
        // down and not by the whole row.
        DrawRectangle(dc, R, s, 0, e, 0, 0, stkBarTypePopup, stkBarPopup);
    }
    win::RECT cell{R.left, R.top, R.left + g, R.bottom};
    const int bx = (cell.left + cell.right) / 2, by = (cell.top + cell.bottom) / 2;
    // The box is the icon size plus 4, centred in the first column. Rounding the far side with 5
    // keeps odd sizes whole: 16 gives 10 + 10 = 20, and 15 gives 9 + 10 = 19.
    const win::RECT box{bx - (iconSize.cx + 4) / 2, by - (iconSize.cy + 4) / 2, bx + (iconSize.cx + 5) / 2,
                        by + (iconSize.cy + 5) / 2};
    // With two columns the icon moves to the second one while the check box, already computed,
    // stays in the first.
    if (twoColumns)
        cell = win::RECT{cell.left + g, cell.top, cell.right + g, cell.bottom};
    if (c)
        DrawRectangle(dc, box, s, 0, e, c, 0, stkBarTypePopup, stkBarPopup);
    CSTKImageManagerIcon* icon =
        control->GetStyle() != stkButtonCaption && control->GetIconId() > 0 ? control->GetImage(iconSize.cx) : nullptr;
    if (icon) {
        // Scales the height with the width to keep the picture's proportions: a 32 x 24 icon drawn
        // 16 wide becomes 12 high. An icon reporting no width uses the standard height, which also
        // avoids a division by zero.
        const int h = icon->GetWidth() > 0 ? icon->GetHeight() * iconSize.cx / icon->GetWidth() : iconSize.cy;
        const win::POINT at{cell.left + (cell.right - cell.left - iconSize.cx) / 2,
                            cell.top + (cell.bottom - cell.top - h) / 2};
        DrawImage(dc, at, win::SIZE{iconSize.cx, h}, icon, s, 0, e, c, 0, win::FALSE);
    }
    // In a single column the icon takes the place of the mark, and the box around it alone shows
    // the check. With two columns there is room for both.
    if (c && (twoColumns || !icon)) {
        // Check glyphs are black whatever the colour scheme.
        const win::COLORREF glyph = e ? win::RGB(0, 0, 0) : GetColor(40);
        if (type == stkControlRadioButton)
            DrawRadioDot(dc, box, glyph);
        else
            DrawCheckTick(dc, box, glyph);
    }
    const win::COLORREF text = GetColor(static_cast<int>(GetControlTextColor(control)));
    if (officePopupType(type)) {
        if (type == stkControlSplitButtonPopup)
            DrawPopupSplitButtonPart(dc, control);
        DrawPopupSubmenuArrow(dc, control);
    }
    dc->SetTextColor(text);
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    const win::CSize size = DrawControlPopupParent(dc, control, draw);
    dc->SetBkMode(oldMode);
    return size;
}

// Draws the frame of a split button on a bar. Unless the caption is below the icon, the arrow part
// is at the right end; with the caption below, it is a strip along the bottom, or along the left
// side on vertical bars.
void CSTKOfficeTheme::DrawSplitButtonFrame(win::CDC* dc, CSTKControl* control, const win::RECT& rect) {
    const int position = officeBarPosition(control);
    const bool vertical = position == stkBarLeft || position == stkBarRight;
    const int s = control->GetSelected(), p = control->GetPressed(), e = control->GetEnabled();
    const int c = control->GetChecked();
    const win::BOOL o = control->GetPopuped();
    if (control->GetStyle() != stkButtonIconAndCaptionBelow) {
        const int arrowWidth = m_nSplitButtonDropDownWidth;
        // An open button is framed as one piece. Otherwise the arrow part starts one pixel early
        // so that the two frames share a line: for a button 40 wide with an arrow width of 12, the
        // command covers 0 to 28 and the arrow 27 to 40.
        const win::RECT command = o ? rect : win::RECT{rect.left, rect.top, rect.right - arrowWidth, rect.bottom};
        DrawRectangle(dc, command, s, p, e, c, o, stkBarTypeNormal, position);
        // The arrow part is drawn hot even during a press, so the pressed look stays on the
        // command part.
        if ((s || p) && !o && e)
            DrawRectangle(dc, win::RECT{rect.right - arrowWidth - 1, rect.top, rect.right, rect.bottom}, 1, 0, 1, 0, 0,
                          stkBarTypeNormal, position);
        const int arrowEnabled = e == 3 ? 0 : e;
        const win::COLORREF color =
            GetColor(static_cast<int>(GetRectangleTextColor(s, 0, arrowEnabled, 0, o, stkBarTypeNormal, 0)));
        DrawDropDownArrow(dc, win::POINT{rect.right - 7, (rect.top + rect.bottom) / 2}, color, win::FALSE);
        return;
    }
    // Thickness of the arrow strip. Without a fixed row height it stays 27 until the text reaches
    // 19, where the formula also gives 27, and then grows by 2 per pixel: 20 gives 29.
    const int strip =
        m_nFixedRowHeight > 0 ? 2 * m_nTextHeight - 17 : (m_nTextHeight >= 19 ? 2 * (m_nTextHeight + 3) - 17 : 27);
    // Which part is pressed: the command part when the arrow part is not
    // the one under the press.
    const win::RECT command = vertical ? win::RECT{rect.left + strip, rect.top, rect.right, rect.bottom}
                                       : win::RECT{rect.left, rect.top, rect.right, rect.bottom - strip};
    // When the press belongs to the command part, the whole button is first drawn as merely hot,
    // then the divider, and the pressed command goes over that. Drawing it earlier would let the
    // hot fill cover it.
    const bool commandPressed = s && p && !o && e;
    DrawRectangle(dc, rect, s, commandPressed ? 0 : p, e, c, o, stkBarTypeNormal, position);
    if ((s || p) && !o && e) {
        if (vertical)
            VerticalLine(dc, rect.left + strip, rect.top, rect.bottom, GetColor(32));
        else
            HorizontalLine(dc, rect.left, rect.bottom - strip - 1, rect.right, GetColor(32));
    }
    if (commandPressed)
        DrawRectangle(dc, command, s, p, e, c, o, stkBarTypeNormal, position);
}

// The base class runs first and supplies the size; the field, its text and the spin buttons are
// then painted over its result. The box leaves out the label, so the label's area is untouched
// here.
win::CSize CSTKOfficeTheme::DrawControlEdit(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    const win::CSize size = CSTKPaintManager::DrawControlEdit(dc, control, draw);
    if (!draw)
        return size;
    auto* edit = dynamic_cast<CSTKControlEdit*>(control);
    const win::RECT rc = control->GetRect();
    const win::RECT B{rc.left + (edit ? edit->GetLabelWidth() : 0), rc.top, rc.right, rc.bottom};
    const int e = control->GetEnabled(), s = control->GetSelected();
    const bool spin = edit && edit->HasSpinButtons();
    const bool onPopup = officeBarType(control) == stkBarTypePopup;
    if (e) {
        // Leaves a one-pixel rim, or 18 pixels in total when there are spin buttons. A box from 0
        // to 100 is filled from 1 to 99, or from 1 to 83 with them.
        const win::RECT field{B.left + 1, B.top + 1, B.left + 1 + (B.right - B.left) - (spin ? 18 : 2), B.bottom - 1};
        dc->FillSolidRect(&field, GetColor(5));
        if (s)
            Draw3dRectIndexed(dc, B, 32, 32);
        else if (onPopup)
            Draw3dRectIndexed(dc, B, 53, 53);
    } else {
        FillAndFrameRect(dc, win::RECT{B.left + 1, B.top, B.right, B.bottom}, 15, s == 2 || s == 3 ? 32 : 40);
    }
    if (!edit)
        return size;
    const win::RECT S = edit->GetSpinButtonsRect();
    const int textRight = spin ? S.left - 2 : B.right - 3;
    // A hint shares colour 17 with disabled text, so it can be told apart from a real entry.
    STKThemeDrawing::DrawBoxText(dc, edit->GetEditTextRaw(), win::RECT{B.left + 3, B.top + 1, textRight, B.bottom - 1},
                                 GetColor(e && !edit->IsShowingHint() ? 8 : 17));
    if (!spin)
        return size;
    const int middle = (S.top + S.bottom) / 2;
    if (e && s) {
        dc->FillSolidRect(&S, GetColor(31));
        const int p = control->GetPressed();
        // Pressed 3 shades the upper spin button and 4 the lower one. The lines come after the
        // fills, which would otherwise cover them.
        if (p == 3) {
            const win::RECT up{S.left, S.top, S.right, middle};
            dc->FillSolidRect(&up, GetColor(33));
        } else if (p == 4) {
            const win::RECT down{S.left, middle, S.right, S.bottom};
            dc->FillSolidRect(&down, GetColor(33));
        }
        VerticalLine(dc, S.left, S.top, S.bottom, GetColor(32));
        HorizontalLine(dc, S.left, middle, S.right, GetColor(32));
    } else if (e) {
        Draw3dRectIndexed(dc, S, 5, 5);
    }
    const win::COLORREF arrow = GetColor(e ? 18 : 17);
    const int cx = (S.left + S.right) / 2;
    // Both arrows are centred in their own half. With buttons from 0 to 20 the upper tip is at 5
    // with its base at 7, and the lower tip at 15 with its base at 13.
    const int upY = (S.top + middle) / 2, downY = (middle + S.bottom) / 2;
    CSTKDrawHelpers::Triangle(dc, win::POINT{cx, upY}, win::POINT{cx - 2, upY + 2}, win::POINT{cx + 2, upY + 2}, arrow);
    CSTKDrawHelpers::Triangle(dc, win::POINT{cx, downY}, win::POINT{cx - 2, downY - 2}, win::POINT{cx + 2, downY - 2},
                              arrow);
    return size;
}

// Follows the same plan as the edit: base class first, then the box, the text and the drop-down
// button on top. If the cast fails, the button width is worked out from the height and no text is
// drawn.
win::CSize CSTKOfficeTheme::DrawControlComboBox(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    const win::CSize size = CSTKPaintManager::DrawControlComboBox(dc, control, draw);
    if (!draw)
        return size;
    auto* combo = dynamic_cast<CSTKControlComboBox*>(control);
    const win::RECT rc = control->GetRect();
    const win::RECT B{rc.left + (combo ? combo->GetLabelWidth() : 0), rc.top, rc.right, rc.bottom};
    const int thumb = combo ? combo->GetThumbWidth() : GetComboDropDownWidth(rc.bottom - rc.top);
    win::RECT D{B.right - thumb, B.top, B.right, B.bottom};
    const int e = control->GetEnabled(), s = control->GetSelected();
    const win::BOOL dropped = combo && combo->GetDroppedState();
    const bool onPopup = officeBarType(control) == stkBarTypePopup;
    // Each path below shrinks the button rectangle exactly once, so the arrow is centred in the
    // same area in every state. A new branch must do so too.
    auto shrink = [&] { D = win::RECT{D.left + 1, D.top + 1, D.right - 1, D.bottom - 1}; };
    if (e) {
        FillAndFrameRect(dc, win::RECT{B.left + 1, B.top + 1, D.left + 1, B.bottom - 1}, 5, 5);
        if (s) {
            FillAndFrameRect(dc, B, 5, 32);
            // The button is passed as selected with the dropped state as its press, so an open
            // list gives it the pressed fill 33. This needs the full rectangle, hence the shrink
            // afterwards.
            DrawRectangle(dc, D, 1, dropped, 1, 0, 0, officeBarType(control), officeBarPosition(control));
            shrink();
        } else {
            shrink();
            if (onPopup) {
                Draw3dRectIndexed(dc, B, 53, 53);
                FillAndFrameRect(dc, D, 53, 5);
            } else {
                Draw3dRectIndexed(dc, D, 5, 5);
            }
        }
    } else {
        FillAndFrameRect(dc, win::RECT{B.left + 1, B.top, B.right, B.bottom}, 15, s == 2 || s == 3 ? 32 : 40);
        shrink();
    }
    if (combo)
        STKThemeDrawing::DrawBoxText(dc, combo->GetEditText(), win::RECT{B.left + 3, B.top + 1, D.left, B.bottom - 1},
                                     GetColor(e ? 8 : 17));
    DrawComboExpandGlyph(dc, D, GetColor(!e ? 40 : dropped ? 47 : s ? 45 : 46));
    return size;
}

// Draws a control as one row of a list and returns the size of its icon cell. Text and icons of 16
// give a cell of 20 x 22. A null control still gets the empty row background.
win::CSize CSTKOfficeTheme::DrawListBoxControl(win::CDC* dc, CSTKControl* control, const win::RECT& rect,
                                               win::BOOL selected, win::BOOL draw, CSTKCommandBars*) {
    const win::SIZE icon = GetAutoIconSize(win::FALSE);
    const win::CSize cell(std::max<int>(m_nTextHeight + 4, icon.cx + 4), std::max<int>(m_nTextHeight, icon.cy + 6));
    if (!draw)
        return cell;
    dc->FillSolidRect(&rect, GetColor(41));
    FillPopupIconColumn(dc, 0, rect.top, cell.cx + 1, rect.bottom - rect.top, win::FALSE);
    if (!control)
        return cell;
    if (selected)
        DrawRectangle(dc, rect, selected, 0, 1, 0, 0, stkBarTypePopup, stkBarPopup);
    const int type = control->GetType();
    const bool popupType = officePopupType(type);
    const int style = control->GetStyle();
    // A style of 0 shows the icon for ordinary controls but not for the popup kinds, which need an
    // explicit icon style.
    if (style == stkButtonIcon || style == stkButtonIconAndCaption || (style == 0 && !popupType)) {
        if (CSTKImageManagerIcon* image = control->GetIconId() > 0 ? control->GetImage(icon.cx) : nullptr) {
            const win::POINT at{rect.left + (cell.cx - icon.cx) / 2, rect.top + (cell.cy - icon.cy) / 2};
            DrawImage(dc, at, icon, image, selected, 0, 1, 0, 0, win::FALSE);
        }
    }
    const win::COLORREF text = GetColor(selected ? 45 : 44);
    win::CFont* oldFont = dc->SelectObject(&m_fontRegular);
    win::CString caption = control->GetCaption();
    // Works on a local copy, so the control keeps its caption. The mnemonic marks have to go
    // before the text is drawn and measured, because DT_NOPREFIX would show them as ordinary
    // characters and the field further down is placed by the text's width.
    CSTKDrawHelpers::StripMnemonics(caption);
    const win::COLORREF oldText = dc->SetTextColor(text);
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    // Keeps the caption clear of the arrow: 20 pixels for a split button, matching its divider
    // line, and 7 for the other popup kinds.
    const int textRight = type == stkControlSplitButtonPopup ? rect.right - 20
                          : popupType                        ? rect.right - 7
                                                             : rect.right;
    win::RECT textRect{rect.left + cell.cx + 8, rect.top, textRight, rect.bottom};
    dc->DrawText(caption, caption.GetLength(), &textRect,
                 win::DT_END_ELLIPSIS | win::DT_NOPREFIX | win::DT_SINGLELINE | win::DT_VCENTER);
    const int mid = (rect.top + rect.bottom) / 2;
    if (popupType) {
        CSTKDrawHelpers::Triangle(dc, win::POINT{rect.right - 7, mid}, win::POINT{rect.right - 12, mid - 5},
                                  win::POINT{rect.right - 12, mid + 5}, text);
        if (type == stkControlSplitButtonPopup)
            VerticalLine(dc, rect.right - 20, rect.top, rect.bottom, GetColor(selected ? 32 : 16));
    }
    if (type == stkControlComboBox || type == stkControlEdit) {
        const int captionWidth = static_cast<int>(dc->GetTextExtent(caption, caption.GetLength()).cx);
        // The caption starts 8 past the cell, so 13 leaves a gap of 5 before the sample field.
        // With a cell of 20 and a caption 40 wide, the text ends at 68 and the field starts at 73.
        const win::RECT box{rect.left + captionWidth + cell.cx + 13, rect.top, rect.right, rect.bottom};
        FillAndFrameRect(dc, box, 5, selected ? 32 : 15);
        if (type == stkControlComboBox) {
            // The button's width follows the line height of the selected font, not the width of a
            // space: a height of 13 gives 15.
            const int width = static_cast<int>(dc->GetTextExtent(" ", 1).cy) + 2;
            const win::RECT button{box.right - width, box.top, box.right, box.bottom};
            if (selected)
                DrawRectangle(dc, button, selected, 0, 1, 0, 0, stkBarTypePopup, stkBarPopup);
            else
                FillAndFrameRect(dc, win::RECT{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2},
                                 15, 15);
            DrawComboExpandGlyph(dc, win::RECT{button.left + 1, button.top + 1, button.right - 1, button.bottom - 1},
                                 GetColor(selected ? 45 : 46));
        }
    }
    // Puts back the mode, colour and font changed above. The early returns come before those
    // changes, so they have nothing to restore.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    if (oldFont)
        dc->SelectObject(oldFont);
    return cell;
}

win::CSize CSTKOfficeTheme::DrawControlCheckBoxGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw,
                                                     win::BOOL selected, win::BOOL pressed, int checked,
                                                     win::BOOL enabled) {
    // The system-themed glyph needs both the option and an active theme; otherwise the flat
    // version below is drawn.
    if (m_bThemedCheckBox && m_themeButton.IsAppThemed())
        return CSTKPaintManager::DrawControlCheckBoxGlyph(dc, rect, draw, selected, pressed, checked, enabled);
    if (!draw || !dc)
        return win::CSize(13, 13);
    if (!enabled)
        Draw3dRectIndexed(dc, rect, 35, 35);
    else if (selected && pressed)
        FillAndFrameRect(dc, rect, 33, 32);
    else if (selected || pressed)
        FillAndFrameRect(dc, rect, 31, 32);
    else
        FillAndFrameRect(dc, rect, 5, 52);
    if (checked) {
        // Checked 2 uses the same grey as a disabled box, so the in-between state differs from a
        // full check by colour alone.
        const win::COLORREF tick = GetColor(!enabled || checked == 2 ? 35 : 18);
        const int cx = (rect.left + rect.right) / 2;
        const int cy = (rect.top + rect.bottom) / 2;
        // A right-to-left device context mirrors x, which would turn the tick round. Negating the
        // offsets cancels that, so the tick looks the same in both layouts.
        const int sign = (win::GetLayout(dc->GetSafeHdc()) & win::LAYOUT_RTL) ? -1 : 1;
        win::HDC hdc = dc->GetSafeHdc();
        win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, tick);
        win::HGDIOBJ old = win::SelectObject(hdc, pen);
        // Three copies, each one pixel lower, make the one-pixel pen look three thick. In a box
        // from 0 to 13 the first runs from 3,5 through 5,7 towards 10,2.
        for (int t = cy + 1; t <= cy + 3; ++t) {
            const win::POINT points[3] = {{cx - 3 * sign, t - 2}, {cx - 1 * sign, t}, {cx + 4 * sign, t - 5}};
            win::Polyline(hdc, points, 3);
        }
        // The pen must be out of the device context before it is deleted, as GDI does not allow
        // deleting a selected pen.
        win::SelectObject(hdc, old);
        win::DeleteObject(pen);
    }
    return win::CSize(13, 13);
}

win::CSize CSTKOfficeTheme::DrawControlRadioButtonGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw,
                                                        win::BOOL selected, win::BOOL pressed, int checked,
                                                        win::BOOL enabled) {
    if (m_bThemedCheckBox && m_themeButton.IsAppThemed())
        return CSTKPaintManager::DrawControlRadioButtonGlyph(dc, rect, draw, selected, pressed, checked, enabled);
    if (!draw || !dc)
        return win::CSize(13, 13);
    const int edge = !enabled ? 35 : (selected || pressed) ? 32 : 52;
    const int fill = !enabled ? 51 : (selected && pressed) ? 33 : (selected || pressed) ? 31 : 5;
    // The dot comes after this disc because officeDisc blends its rim with the pixels already
    // there.
    officeDisc(dc, rect, GetColor(edge), GetColor(fill));
    if (checked) {
        const win::COLORREF dot = GetColor(!enabled || checked == 2 ? 35 : 18);
        // A 5-pixel dot with 4 pixels on either side fills the 13-pixel glyph exactly. Using one
        // colour for edge and fill makes it solid with a softened rim. The offsets are fixed, so a
        // larger rectangle would leave the dot off centre.
        officeDisc(dc, win::RECT{rect.left + 4, rect.top + 4, rect.left + 9, rect.top + 9}, dot, dot);
    }
    return win::CSize(13, 13);
}

}  // namespace VNT::STKPaintThemes
