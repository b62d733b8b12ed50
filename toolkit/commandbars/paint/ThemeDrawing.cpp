/*
 * Paints two unrelated details straight onto the caller's device context, a line of box text and
 * the dots of a resize grip, and keeps no state between calls.
 */
#include "toolkit/commandbars/paint/ThemeDrawing.h"

#include "platform/mfc/window/CDC.h"

namespace VNT::STKThemeDrawing {

void DrawBoxText(win::CDC* dc, const win::CString& text, win::RECT rect, win::COLORREF color) {
    if (text.IsEmpty())
        return;
    dc->SetTextColor(color);
    // Only the background mode is put back afterwards; the text colour stays changed for whatever
    // is drawn next.
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    dc->DrawText(text, text.GetLength(), &rect,
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
    dc->SetBkMode(oldMode);
}

void DrawResizeGripDots(win::CDC* dc, const win::RECT& rect, int kind, win::COLORREF light, win::COLORREF dark) {
    auto dot = [&](int l, int t, int r, int b, win::COLORREF c) {
        const win::RECT d{l, t, r, b};
        dc->FillSolidRect(&d, c);
    };
    if (kind == 2) {
        const int cx = (rect.left + rect.right) / 2;
        for (int x : {cx - 8, cx - 4, cx, cx + 4}) {
            // The two squares share one pixel, at x + 1 and top + 4. The dark one is drawn second
            // and keeps it.
            dot(x + 1, rect.top + 4, x + 3, rect.top + 6, light);
            dot(x, rect.top + 3, x + 2, rect.top + 5, dark);
        }
        return;
    }
    const int R = rect.right, B = rect.bottom;
    // The offsets leave out (4, 4), which gives the grip its triangular shape.
    for (win::POINT o : {win::POINT{0, 0}, win::POINT{4, 0}, win::POINT{0, 4}}) {
        dot(R - 3 - o.x, B - 3 - o.y, R - 1 - o.x, B - 1 - o.y, light);
        dot(R - 4 - o.x, B - 4 - o.y, R - 2 - o.x, B - 2 - o.y, dark);
    }
}

}  // namespace VNT::STKThemeDrawing
