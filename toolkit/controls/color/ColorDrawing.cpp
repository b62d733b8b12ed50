/*
 * Paints one-pixel frames and parent-coloured backgrounds straight into the device context the
 * caller passes, keeping no state between calls.
 */
#include "toolkit/controls/color/ColorDrawing.h"

#include "toolkit/common/color/ColorManager.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"

namespace VNT {

void STColorFrame3d(win::CDC* dc, const win::RECT& r, win::COLORREF topLeft, win::COLORREF bottomRight) {
    // The top and left strips stop one pixel short, so the top-right and bottom-left corners take
    // the bottomRight colour: for a 10 by 10 square at 0,0 the top strip covers x 0 to 8.
    const win::RECT top{r.left, r.top, r.right - 1, r.top + 1};
    const win::RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
    const win::RECT right{r.right - 1, r.top, r.right, r.bottom};
    const win::RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    dc->FillSolidRect(&top, topLeft);
    dc->FillSolidRect(&left, topLeft);
    dc->FillSolidRect(&right, bottomRight);
    dc->FillSolidRect(&bottom, bottomRight);
}

void STColorFillParentBack(win::CWnd* window, win::CDC* dc, const win::RECT& r) {
    if (win::CWnd* parent = window->GetParent()) {
        const auto brush = reinterpret_cast<win::HBRUSH>(
            parent->SendMessage(win::WM_CTLCOLORSTATIC, reinterpret_cast<win::WPARAM>(dc->GetSafeHdc()),
                                reinterpret_cast<win::LPARAM>(window->GetSafeHwnd())));
        if (brush) {
            win::FillRect(dc->GetSafeHdc(), &r, brush);
            return;
        }
    }
    // Reached with no parent or with a null brush, so the rectangle is filled either way.
    dc->FillSolidRect(&r, CSTKColorManager::Instance().GetColor(15));
}

}  // namespace VNT
