// The status bar's look shared by every theme: background, pane frames,
// button panes, pane contents and the size grip.
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/status/StatusBarPane.h"
#include "toolkit/common/images/ImageManagerIcon.h"

#include <algorithm>

namespace VNT {

namespace {

// The "STATUS" visual-style parts.
constexpr int kStatusBackground = 0;
constexpr int kStatusPane = 1;
constexpr int kStatusGripperPane = 2;
constexpr int kStatusGripper = 3;

// Needs both the look's own flag and an open theme; when either is missing, callers fall back to
// palette colours.
bool themed(const win::BOOL flag, CSTKWinThemeWrapper& theme) { return flag && theme.IsThemeOpen(); }

}  // namespace

// Covers the whole client area, so it has to run before panes and gripper are drawn.
void CSTKPaintManager::FillStatusBar(win::CDC* dc, win::CWnd* window) {
    if (!window)
        return;
    win::RECT client{0, 0, 0, 0};
    window->GetClientRect(&client);
    if (themed(m_bThemedStatusBar, m_themeStatusBar))
        m_themeStatusBar.DrawThemeBackground(dc->GetSafeHdc(), kStatusBackground, 0, &client, nullptr);
    else
        dc->FillSolidRect(&client, GetColor(15));
}

// The themed grip takes the rightmost 18 pixels at the full height of rect. The other form is
// built pixel by pixel from the bottom-right corner.
void CSTKPaintManager::DrawStatusBarGripper(win::CDC* dc, const win::RECT& rect) {
    if (themed(m_bThemedStatusBar, m_themeStatusBar)) {
        const win::RECT grip{rect.right - 18, rect.top, rect.right, rect.bottom};
        m_themeStatusBar.DrawThemeBackground(dc->GetSafeHdc(), kStatusGripper, 0, &grip, nullptr);
        return;
    }
    // Three pairs 4 pixels apart: two shadow strokes and one highlight.
    const win::COLORREF shadow = GetColor(16), highlight = GetColor(20);
    const int x = rect.right - 1, y = rect.bottom - 1;
    for (int pair = 0; pair < 3; ++pair) {
        // The offsets are 1, 2, 3, then 5, 6, 7, then 9, 10, 11; the diagonals at 4 and 8 stay
        // unpainted and separate the groups.
        const int d = 4 * pair;
        const struct {
            int offset;
            win::COLORREF color;
        } strokes[] = {{d + 1, shadow}, {d + 2, shadow}, {d + 3, highlight}};
        // A stroke of offset n is a diagonal of n pixels. Offset 3 sets (x, y - 2), (x - 1, y - 1)
        // and (x - 2, y), so the strokes lengthen away from the corner.
        for (const auto& stroke : strokes)
            for (int i = 0; i <= stroke.offset - 1; ++i)
                dc->SetPixel(x - i, y - (stroke.offset - 1 - i), stroke.color);
    }
}

// With a theme each pane gets a background part, button or not. Without one, button panes get no
// sunken frame, while a null pane still does.
void CSTKPaintManager::DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane,
                                               win::BOOL gripperPane) {
    if (themed(m_bThemedStatusBar, m_themeStatusBar)) {
        m_themeStatusBar.DrawThemeBackground(dc->GetSafeHdc(), gripperPane ? kStatusGripperPane : kStatusPane, 0, &rect,
                                             nullptr);
        return;
    }
    if (!pane || !pane->m_bButton)
        Draw3dRectIndexed(dc, rect, 16, 20);
}

// A button pane at rest draws nothing. Otherwise the face is inset by m_rcStatusBarBorder and left
// to DrawRectangle.
void CSTKPaintManager::DrawStatusBarPaneButton(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane) {
    if (!pane || (!pane->m_bHot && !pane->m_bPressed && !pane->IsChecked()))
        return;
    const win::RECT& m = m_rcStatusBarBorder;
    const win::RECT inset{rect.left + m.left, rect.top + m.top, rect.right - m.right, rect.bottom - m.bottom};
    DrawRectangle(dc, inset, pane->m_bHot, pane->m_bPressed, pane->IsEnabled(), pane->IsChecked(), win::FALSE,
                  stkBarTypeNormal, stkBarBottom);
}

// Paints a pane from back to front: its own background, the button face, the icon, then the text.
// Each later step works on what the earlier ones left of r.
void CSTKPaintManager::DrawStatusBarPaneEntry(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane) {
    if (!pane)
        return;
    win::RECT r = rect;
    if (pane->m_clrBackground != STK_PANE_DEFAULT_COLOR) {
        win::RECT fill = r;
        // The fill stays one pixel inside so that it does not cover the frame from
        // DrawStatusBarPaneBorder.
        if (pane->HasBorders())
            fill = win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        dc->FillSolidRect(&fill, pane->m_clrBackground);
    }
    if (pane->m_bButton)
        DrawStatusBarPaneButton(dc, r, pane);

    const int saved = dc->SaveDC();
    win::CFont* font = pane->GetTextFont();
    // The pane's own font comes first, then the status font; if that has no handle either, the DC
    // keeps its font. This must be settled before the text is measured below.
    if (!font)
        font = &m_fontStatus;
    if (font->GetSafeHandle())
        dc->SelectObject(font);
    const win::RECT& margins = pane->GetMargins();
    r = win::RECT{r.left + margins.left, r.top + margins.top, r.right - margins.right, r.bottom - margins.bottom};

    // Leading tabs choose the alignment, as the common control reads them.
    win::CString text = pane->m_strText;
    // No tab means left, one centred and two right. At most two are removed; a third stays in the
    // text and is expanded by DT_EXPANDTABS.
    int tabs = 0;
    while (tabs < 2 && tabs < text.GetLength() && text[tabs] == '\t')
        ++tabs;
    text = text.Mid(tabs);

    CSTKImageManagerIcon* icon = pane->GetImage();
    const int iconWidth = icon ? icon->GetWidth() : 0;
    const int iconHeight = icon ? icon->GetHeight() : 0;
    const int iconSpace = icon ? iconWidth + 2 : 0;
    // Icon and text are measured together so that they are aligned as one block.
    const int width = static_cast<int>(dc->GetTextExtent(text, text.GetLength()).cx) + iconSpace;
    const int room = r.right - r.left;
    // Contents that do not fit stay at the left, so that their beginning is visible. With 100
    // pixels of room and a width of 40, one tab moves the left edge by 30 and two tabs by 60.
    if (tabs > 0 && width < room)
        r.left = tabs == 1 ? r.left + (room - width) / 2 : r.right - width;
    // An icon too large for the pane is left out, and the text then does not move over for it.
    if (icon && iconHeight <= r.bottom - r.top && iconWidth <= r.right - r.left) {
        const win::POINT at{r.left, r.top + (r.bottom - r.top - iconHeight) / 2};
        icon->DrawImage(dc->GetSafeHdc(), at, icon->GetIcon(), win::SIZE{iconWidth, iconHeight});
        r.left += iconSpace;
    }
    win::COLORREF color = pane->m_clrText;
    // A colour set on the pane is used even when the pane is disabled; only the default colour
    // depends on the enabled state.
    if (color == STK_PANE_DEFAULT_COLOR)
        color = pane->IsEnabled() ? m_clrStatusTextColor : GetColor(17);
    dc->SetTextColor(color);
    dc->SetBkMode(win::TRANSPARENT);
    dc->DrawText(text, text.GetLength(), &r,
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_EXPANDTABS | win::DT_NOPREFIX);
    dc->RestoreDC(saved);
}

}  // namespace VNT
