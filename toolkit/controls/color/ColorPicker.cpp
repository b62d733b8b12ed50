/*
 * Implements the two picking controls of a colour page: a hue and saturation field with a cross,
 * and a luminance bar with an arrow. CSTColorBase handles the messages for both and passes picks,
 * keys and painting to the derived class. UpdatePickPoint turns a position into values, sends
 * COLOR_PAGE_UPDATE with the control's handle to the parent and repaints. SetHueSat and
 * SetLuminance go the other way, from values to a position, and send nothing, so a parent can call
 * them while handling an update without starting a loop. The static s_focus is shared by the
 * controls and tells paint which one has the focus.
 */
#include "toolkit/controls/color/ColorDialog.h"

#include "toolkit/controls/color/ColorDrawing.h"
#include "toolkit/controls/color/ColorHLS.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace VNT {

using win::CStatic;
IMPLEMENT_DYNAMIC(CSTColorBase, CStatic)

int CSTColorBase::s_focus = 0;

namespace {

void pickerLine(win::CDC* dc, int x0, int y0, int x1, int y1, win::COLORREF color) {
    // The ends may come in either order and both are included. Only horizontal and vertical lines
    // work, as a slanted pair would fill its whole bounding box.
    const win::RECT r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    dc->FillSolidRect(&r, color);
}

}  // namespace

void CSTColorBase::Init() {
    win::SetWindowLongPtr(GetSafeHwnd(), win::GWL_STYLE, static_cast<win::LONG_PTR>(GetStyle() | win::SS_NOTIFY));
}

void CSTColorBase::endWithOK() {
    if (m_pDialog)
        m_pDialog->EndWithOK();
}

win::LRESULT CSTColorBase::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const int x = static_cast<short>(win::LOWORD(lParam));
    const int y = static_cast<short>(win::HIWORD(lParam));
    switch (message) {
    case win::WM_PAINT: {
        win::CPaintDC paintDC(this);
        CSTKBufferDC dc(paintDC);
        paint(&dc);
        return 0;
    }
    case win::WM_ERASEBKGND: return 1;
    case win::WM_GETDLGCODE: return win::DLGC_WANTARROWS;
    case win::WM_KEYDOWN:
        if (onKey(static_cast<win::UINT>(wParam)))
            return 0;
        break;
    case win::WM_LBUTTONDOWN:
        // With the capture, a drag goes on outside the control; coordinates may then be negative
        // or too large, and UpdatePickPoint clamps them.
        win::SetCapture(GetSafeHwnd());
        UpdatePickPoint(x, y);
        win::SetFocus(GetSafeHwnd());
        return 0;
    case win::WM_MOUSEMOVE:
        if (wParam & win::MK_LBUTTON) {
            UpdatePickPoint(x, y);
            win::SetFocus(GetSafeHwnd());
        }
        return 0;
    case win::WM_LBUTTONUP:
        if (win::GetCapture() == GetSafeHwnd())
            win::ReleaseCapture();
        return 0;
    case win::WM_LBUTTONDBLCLK:
        UpdatePickPoint(x, y);
        endWithOK();
        return 0;
    case win::WM_SETFOCUS:
        // Windows sends WM_KILLFOCUS to the old window before WM_SETFOCUS to the new one, so the 0
        // set below does not wipe out the id of the control that gains the focus.
        s_focus = focusId();
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        break;
    case win::WM_KILLFOCUS:
        s_focus = 0;
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        break;
    default: break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

void CSTColorWnd::UpdatePickPoint(int x, int y) {
    win::RECT client{};
    GetClientRect(&client);
    // At least 1, so that an empty client area neither divides by zero nor gives clamp a reversed
    // range.
    const int width = std::max<int>(1, client.right);
    const int height = std::max<int>(1, client.bottom);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    m_ptPick = win::POINT{x, y};
    // In a 200 by 100 field, x = 50 gives hue 0.25, and y = 0 and y = 99 give saturation 1 and
    // 0.01. A pick thus never yields hue 1 or saturation 0.
    m_hue = static_cast<double>(x) / width;
    m_saturation = static_cast<double>(height - y) / height;
    if (win::CWnd* parent = GetParent())
        parent->SendMessage(COLOR_PAGE_UPDATE, 0, reinterpret_cast<win::LPARAM>(GetSafeHwnd()));
    win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// Nothing is clamped here: saturation 0 puts the pick row at client.bottom, just below the last
// visible row. The next key press goes through UpdatePickPoint, which brings it back inside.
void CSTColorWnd::SetHueSat(double hue, double sat) {
    m_hue = hue;
    m_saturation = sat;
    win::RECT client{};
    GetClientRect(&client);
    m_ptPick.x = static_cast<int>(hue * client.right);
    m_ptPick.y = static_cast<int>(client.bottom - sat * client.bottom);
    win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// The arrows reuse UpdatePickPoint, so a key step is clamped and reported just like a mouse pick.
bool CSTColorWnd::onKey(win::UINT key) {
    switch (key) {
    case win::VK_RETURN:
    case win::VK_SPACE: endWithOK(); return true;
    case win::VK_LEFT: UpdatePickPoint(m_ptPick.x - 1, m_ptPick.y); return true;
    case win::VK_RIGHT: UpdatePickPoint(m_ptPick.x + 1, m_ptPick.y); return true;
    case win::VK_UP: UpdatePickPoint(m_ptPick.x, m_ptPick.y - 1); return true;
    case win::VK_DOWN: UpdatePickPoint(m_ptPick.x, m_ptPick.y + 1); return true;
    default: return false;
    }
}

void CSTColorWnd::paint(win::CDC* dc) {
    win::RECT client{};
    GetClientRect(&client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0)
        return;
    win::CDC memory;
    memory.CreateCompatibleDC(dc);
    // The field depends on nothing but its size, so the costly pixel loop runs only when that
    // changes.
    if (!m_bitmap.GetSafeHandle() || m_bitmapSize.cx != width || m_bitmapSize.cy != height) {
        m_bitmap.DeleteObject();
        m_bitmap.CreateCompatibleBitmap(dc, width, height);
        m_bitmapSize = win::SIZE{width, height};
        win::CBitmap* old = memory.SelectObject(&m_bitmap);
        // y counts from the bottom, so saturation grows upwards, as in UpdatePickPoint; luminance
        // stays at 0.5.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                memory.SetPixel(x, height - 1 - y,
                                STColorHslToRgb(static_cast<double>(x) / width, static_cast<double>(y) / height, 0.5));
        memory.SelectObject(old);
    }
    win::CBitmap* old = memory.SelectObject(&m_bitmap);
    dc->BitBlt(0, 0, width, height, &memory, 0, 0, win::SRCCOPY);
    memory.SelectObject(old);
    const win::COLORREF cross = s_focus == 1 ? win::RGB(255, 255, 255) : win::RGB(0, 0, 0);
    const int px = m_ptPick.x;
    const int py = m_ptPick.y;
    // Three passes make each arm 3 pixels thick. The arms cover offsets 5 to 10 on each side,
    // which leaves the picked colour visible in the middle.
    for (int d = -1; d <= 1; ++d) {
        pickerLine(dc, px - 10, py + d, px - 5, py + d, cross);
        pickerLine(dc, px + 5, py + d, px + 10, py + d, cross);
        pickerLine(dc, px + d, py - 10, px + d, py - 5, cross);
        pickerLine(dc, px + d, py + 5, px + d, py + 10, cross);
    }
}

// The 4-pixel margins leave room for the arrow, which reaches 4 pixels above and below its tip,
// even at the ends of the bar.
win::RECT CSTColorLum::GetBarRect() const {
    win::RECT client{};
    GetClientRect(&client);
    return win::RECT{client.left, client.top + 4, client.left + 14, client.bottom - 4};
}

void CSTColorLum::UpdatePickPoint(int, int y) {
    const win::RECT bar = GetBarRect();
    // bar.bottom itself is allowed, so that luminance can reach 0. With a bar from 4 to 104, y =
    // 29 gives 75 / 100 = 0.75.
    y = std::clamp<int>(y, bar.top, bar.bottom);
    const int span = std::max<int>(1, bar.bottom - bar.top);
    m_luminance = static_cast<double>(bar.bottom - y) / span;
    m_ptPick = win::POINT{0, y};
    if (win::CWnd* parent = GetParent())
        parent->SendMessage(COLOR_PAGE_UPDATE, 0, reinterpret_cast<win::LPARAM>(GetSafeHwnd()));
    win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// The pick row stays put; the repaint is needed because the bar's gradient is drawn from this hue
// and saturation.
void CSTColorLum::SetHueSat(double hue, double sat) {
    m_hue = hue;
    m_saturation = sat;
    win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

void CSTColorLum::SetLuminance(double lum) {
    m_luminance = lum;
    const win::RECT bar = GetBarRect();
    // Inverse of the pick: on a bar from 4 to 104, 0.75 gives row 29 again.
    m_ptPick.y = static_cast<int>(bar.bottom - lum * (bar.bottom - bar.top));
    win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

bool CSTColorLum::onKey(win::UINT key) {
    switch (key) {
    case win::VK_RETURN:
    case win::VK_SPACE: endWithOK(); return true;
    case win::VK_UP: UpdatePickPoint(0, m_ptPick.y - 1); return true;
    case win::VK_DOWN: UpdatePickPoint(0, m_ptPick.y + 1); return true;
    default: return false;
    }
}

void CSTColorLum::paint(win::CDC* dc) {
    win::RECT client{};
    GetClientRect(&client);
    STColorFillParentBack(this, dc, client);
    const win::RECT bar = GetBarRect();
    const int rows = bar.bottom - bar.top;
    // The top row is set to white without the conversion. Below it luminance drops by 1/rows per
    // row, so the last row has 1/rows and not 0.
    for (int i = 0; i < rows; ++i) {
        const win::COLORREF c = i == 0 ? win::RGB(255, 255, 255)
                                       : STColorHslToRgb(m_hue, m_saturation, static_cast<double>(rows - i) / rows);
        const win::RECT row{bar.left, bar.top + i, bar.right, bar.top + i + 1};
        dc->FillSolidRect(&row, c);
    }
    // The arrow: a left-pointing triangle, 10 wide and 9 high, its tip 3
    // pixels right of the bar at the pick row.
    const int tipX = bar.right + 3;
    // The pick row may equal bar.bottom, one past the last painted row, so the tip is held one
    // higher.
    const int tipY = std::clamp<int>(m_ptPick.y, bar.top, bar.bottom - 1);
    const bool focused = s_focus == 2;
    const win::COLORREF fill = focused ? win::RGB(0, 0, 0) : CSTKColorManager::Instance().GetColor(16);
    // Two columns share each height: dx 0 and 1 are 1 pixel high, 8 and 9 are 9 high. Without
    // focus the arrow has a black edge around the fill; with focus it is all black.
    for (int dx = 0; dx < 10; ++dx) {
        const int half = std::min(4, dx / 2);
        for (int dy = -half; dy <= half; ++dy) {
            const bool edge = dx == 9 || dy == -half || dy == half;
            dc->SetPixel(tipX + dx, tipY + dy, edge && !focused ? win::RGB(0, 0, 0) : fill);
        }
    }
}

}  // namespace VNT
