/*
 * Drags a rectangle with a private message loop that runs inside Track until the drag ends.
 * Everything is drawn by inversion, so painting the same rectangle twice restores the screen, and
 * each draw in Track is paired with a later erase. Track lends DrawTrackRect its desktop DC
 * through m_pDC for the length of the loop; outside it that method does nothing.
 */
#include "toolkit/common/drawing/RectTracker.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace VNT {

using namespace win;

namespace {

bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

STKRectTracker::STKRectTracker(BOOL invert) : m_bInvert(invert) {}

void STKRectTracker::DrawTrackRect(const RECT& rect) {
    if (!m_pDC || !m_pDC->m_hDC)
        return;
    if (m_bInvert) {
        InvertRect(m_pDC->m_hDC, &rect);
        return;
    }
    // PATINVERT XORs the brush pattern into the screen, so this branch undoes itself on a second
    // call just as InvertRect does.
    HGDIOBJ old = SelectObject(m_pDC->m_hDC, GetHalftoneBrush());
    PatBlt(m_pDC->m_hDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATINVERT);
    SelectObject(m_pDC->m_hDC, old);
}

BOOL STKRectTracker::Track(HWND hwnd, const RECT& bounds, RECT& rect, POINT start, BOOL horizontal) {
    SetCapture(hwnd);
    HWND desktop = GetDesktopWindow();
    // Only one window can be locked at a time, so the lock may fail. The DC flag and the unlock at
    // the end both depend on the result, which leaves a lock held elsewhere alone.
    const bool locked = LockWindowUpdate(desktop) != FALSE;
    CDC dc;
    dc.Attach(GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (locked ? DCX_LOCKWINDOWUPDATE : 0)));
    m_pDC = &dc;

    // The distance from the grab point to the rectangle's edge, kept through the drag so it does
    // not jump to the pointer. With left 100 and a start at 103, dx is -3, and a pointer at 150
    // puts the edge at 147.
    const int dx = horizontal ? rect.left - start.x : 0;
    const int dy = horizontal ? 0 : rect.top - start.y;
    DrawTrackRect(rect);
    if (!isEmpty(m_rcExtra))
        DrawTrackRect(m_rcExtra);

    BOOL result = FALSE;
    bool done = false;
    while (!done && GetCapture() == hwnd) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The quit message belongs to the loop outside.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (GetCapture() != hwnd) {
            // The capture went to another window while the loop waited:
            // the message is that window's, not a move of the tracker.
            DispatchMessage(&msg);
            break;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ClientToScreen(hwnd, &p);
            // The limits apply to the left or top edge, not the pointer or the far edge, so the
            // rectangle may reach past bounds by its own size.
            p.x = std::max(bounds.left, std::min(p.x + dx, bounds.right));
            p.y = std::max(bounds.top, std::min(p.y + dy, bounds.bottom));
            const bool moved = horizontal ? p.x != rect.left : p.y != rect.top;
            if (moved) {
                // The old position must be erased before rect changes, since rect is the only
                // record of what is on the screen.
                DrawTrackRect(rect);
                const int mx = horizontal ? p.x - rect.left : 0;
                const int my = horizontal ? 0 : p.y - rect.top;
                rect = RECT{rect.left + mx, rect.top + my, rect.right + mx, rect.bottom + my};
                DrawTrackRect(rect);
            }
            break;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                done = true;
            else
                DispatchMessage(&msg);
            break;
        case WM_LBUTTONUP:
            result = TRUE;
            done = true;
            break;
        default: DispatchMessage(&msg); break;
        }
    }

    // Erases while the DC and the lock are still held. After a FALSE result rect keeps the last
    // dragged position, so a caller must go by the result.
    if (!isEmpty(m_rcExtra))
        DrawTrackRect(m_rcExtra);
    DrawTrackRect(rect);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (locked)
        LockWindowUpdate(nullptr);
    ReleaseDC(desktop, dc.Detach());
    m_pDC = nullptr;
    return result;
}

}  // namespace VNT
