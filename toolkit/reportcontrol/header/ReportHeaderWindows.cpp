/*
 * Implements two small popup windows used during a column drag: one paints an image of the column,
 * the other is cut to the shape of two arrows marking a drop position. Each is created hidden,
 * because its style lacks WS_VISIBLE, and first appears when CentreOn or SetPos moves it. Those
 * moves keep the size and don't activate the window, so focus stays where it was. Both windows do
 * all their drawing in WM_PAINT and suppress background erasing.
 */
#include "toolkit/reportcontrol/header/ReportHeaderWindows.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"

#include <algorithm>

namespace VNT {

namespace {

constexpr const char* kHeaderDragClass = "STKReportHeaderDrag";
constexpr const char* kHeaderDropClass = "STKReportHeaderDrop";

}  // namespace

win::BOOL CSTKReportHeaderDragWnd::Create(win::RECT rect, CSTKReportPaintManager* paint, CSTKReportColumn* column,
                                          win::HWND owner) {
    m_pPaintManager = paint;
    m_pColumn = column;
    // A rect without height gets the paint manager's header height. Width and height are raised to
    // at least 1 below, so an empty rect still makes a window.
    if (rect.bottom <= rect.top && paint)
        rect.bottom = rect.top + paint->GetHeaderHeight();
    STKRegisterWindowClass(nullptr, kHeaderDragClass, 0);
    return CreateEx(win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, kHeaderDragClass, "", win::WS_POPUP | win::WS_DISABLED,
                    rect.left, rect.top, std::max<int>(rect.right - rect.left, 1),
                    std::max<int>(rect.bottom - rect.top, 1), owner, nullptr);
}

void CSTKReportHeaderDragWnd::CentreOn(win::POINT screen) {
    if (!GetSafeHwnd())
        return;
    win::RECT r{};
    GetWindowRect(&r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The point becomes the middle of the window: a 100 by 20 image centred on (300, 200) has its
    // top left corner at (250, 190).
    win::SetWindowPos(GetSafeHwnd(), win::HWND_TOPMOST, screen.x - w / 2, screen.y - h / 2, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
}

win::BOOL CSTKReportHeaderDragWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                            win::LRESULT* result) {
    if (message == win::WM_ERASEBKGND) {
        *result = 1;
        return win::TRUE;
    }
    if (message != win::WM_PAINT)
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    // Constructed even when there is no paint manager, since CPaintDC validates the update region;
    // otherwise WM_PAINT would keep coming.
    win::CPaintDC dc(this);
    win::RECT client{};
    GetClientRect(&client);
    if (m_pPaintManager) {
        m_pPaintManager->FillHeaderBackground(&dc, client);
        m_pPaintManager->DrawColumn(&dc, m_pColumn, client, win::FALSE);
    }
    *result = 0;
    return win::TRUE;
}

win::BOOL CSTKReportHeaderDropWnd::Create(int headerHeight, win::HWND owner) {
    // The extra 20 pixels hold the arrows above and below the header row; a negative height counts
    // as 0.
    m_nHeight = std::max(headerHeight, 0) + 20;
    STKRegisterWindowClass(nullptr, kHeaderDropClass, 0);
    if (!CreateEx(win::WS_EX_TOOLWINDOW, kHeaderDropClass, "", win::WS_POPUP | win::WS_DISABLED, 0, 0, 12, m_nHeight,
                  owner, nullptr))
        return win::FALSE;
    // The two arrows row by row: the shafts 4 pixels wide, the heads
    // narrowing by a pixel on each side per row.
    const int h = m_nHeight;
    win::BandRegion shape(win::RECT{4, 0, 8, 4});
    for (int k = 0; k < 5; ++k)
        shape.unite(win::RECT{1 + k, 4 + k, 11 - k, 5 + k});
    // The lower arrow is measured up from the bottom edge. With a header height of 20, h is 40:
    // the upper arrow fills rows 0 to 8, the lower one rows 30 to 39, and the rows between stay
    // outside the region.
    shape.unite(win::RECT{4, h - 4, 8, h});
    for (int k = 0; k < 6; ++k)
        shape.unite(win::RECT{k, h - 5 - k, 12 - k, h - 4 - k});
    win::SetWindowRgn(GetSafeHwnd(), &shape, win::FALSE);
    return win::TRUE;
}

void CSTKReportHeaderDropWnd::SetPos(int x, int y) {
    // x - 6 is half the fixed width of 12, so the arrow tips point at x, with y midway between
    // them.
    if (GetSafeHwnd())
        win::SetWindowPos(GetSafeHwnd(), win::HWND_TOPMOST, x - 6, y - m_nHeight / 2, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
}

win::BOOL CSTKReportHeaderDropWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                            win::LRESULT* result) {
    if (message == win::WM_ERASEBKGND) {
        *result = 1;
        return win::TRUE;
    }
    if (message != win::WM_PAINT)
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    win::CPaintDC dc(this);
    win::RECT client{};
    GetClientRect(&client);
    // Fills the whole client area; the window region clips it to the arrows.
    dc.FillSolidRect(&client, m_clr);
    *result = 0;
    return win::TRUE;
}

}  // namespace VNT
