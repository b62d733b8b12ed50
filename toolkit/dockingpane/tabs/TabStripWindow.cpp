/*
 * Hosts a tab strip in a child window: window messages become clicks, mouse moves and keys for the
 * inherited tab manager, and the paint manager does the layout and drawing. Changes to the
 * rectangle, painter or icons end in Reposition, which lays out once and then invalidates the
 * window, so drawing waits for WM_PAINT. Create stores the object's pointer in the window, and
 * windowProc finds the strip through it. A separate tooltip window holds at most one tool, swapped
 * as the mouse moves.
 */
#include "toolkit/dockingpane/tabs/TabStripWindow.h"

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <cstdlib>
#include <cstring>

namespace VNT {

namespace {

using namespace win;

constexpr const char* kTabStripClass = "VntTabStrip";
constexpr LRESULT kTabStripWantArrows = 0x0001;

}  // namespace

CSTKTabStripWindow::CSTKTabStripWindow() : m_pPaintManager(new CSTKTabPaintManager()) {}

// The order matters. The tip is owned by the strip's window and would be destroyed with it, so it
// goes first while its handle is still valid. Clearing the user data makes windowProc pass the
// messages of DestroyWindow to the default procedure instead of this half-destroyed object.
CSTKTabStripWindow::~CSTKTabStripWindow() {
    if (m_hTip)
        DestroyWindow(m_hTip);
    m_hTip = nullptr;
    if (m_hWnd) {
        SetWindowLongPtr(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    // No more layouts while the strip goes.
    m_inLayout = true;
    DeleteAllItems();
    for (CSTKImageManagerIcon* icon : m_icons)
        icon->InternalRelease();
    m_icons.clear();
    m_pPaintManager->InternalRelease();
    m_pPaintManager = nullptr;
}

// The window class is registered on first use and found by GetClassInfo afterwards. Messages sent
// during CreateWindowEx arrive before the pointer is stored and get default handling, so the first
// layout needs the explicit Reposition. Without a tip window the strip still works, as the tooltip
// methods then return at once.
BOOL CSTKTabStripWindow::Create(HWND parent, const RECT& rect, UINT id) {
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, kTabStripClass, &wc)) {
        wc.lpfnWndProc = &CSTKTabStripWindow::windowProc;
        wc.lpszClassName = kTabStripClass;
        wc.style = CS_DBLCLKS;
        if (!RegisterClass(&wc))
            return FALSE;
    }
    m_rcStrip = rect;
    m_hWnd = CreateWindowEx(0, kTabStripClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                            rect.right - rect.left, rect.bottom - rect.top, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (!m_hWnd)
        return FALSE;
    SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_hTip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                            m_hWnd, nullptr, nullptr, nullptr);
    Reposition();
    return TRUE;
}

void CSTKTabStripWindow::SetStripRect(const RECT& rect) {
    m_rcStrip = rect;
    Reposition();
}

// Takes over the caller's reference: none is added here, and the painter is released when replaced
// or when the strip is destroyed. NULL installs a fresh default painter, so the strip keeps one
// until its destructor.
void CSTKTabStripWindow::SetPaintManager(CSTKTabPaintManager* painter) {
    if (painter == m_pPaintManager)
        return;
    CSTKTabPaintManager* old = m_pPaintManager;
    m_pPaintManager = painter ? painter : new CSTKTabPaintManager();
    if (old)
        old->InternalRelease();
    Reposition();
}

// New icons are referenced before the old ones are released, so an icon in both lists never drops
// to zero in between. NULL entries are dropped and later icons move down: of {a, NULL, b}, b gets
// index 1.
void CSTKTabStripWindow::SetIcons(const std::vector<CSTKImageManagerIcon*>& icons) {
    for (CSTKImageManagerIcon* icon : icons)
        if (icon)
            icon->InternalAddRef();
    for (CSTKImageManagerIcon* icon : m_icons)
        icon->InternalRelease();
    m_icons.clear();
    for (CSTKImageManagerIcon* icon : icons)
        if (icon)
            m_icons.push_back(icon);
    Reposition();
}

void CSTKTabStripWindow::Reposition() {
    // A layout may scroll the strip, which asks for a layout again: the
    // inner request is already covered by the running one.
    if (m_inLayout || !m_pPaintManager)
        return;
    m_inLayout = true;
    // With a window, its client area decides the layout; the stored rectangle serves only a strip
    // without one, measured on the screen's device context.
    RECT rc = m_rcStrip;
    if (m_hWnd)
        ::win::GetClientRect(m_hWnd, &rc);
    HDC screen = GetDC(m_hWnd);
    CDC* dc = CDC::FromHandle(screen);
    m_pPaintManager->RepositionTabControl(this, dc, rc);
    ReleaseDC(m_hWnd, screen);
    ++m_nLayouts;
    m_inLayout = false;
    RedrawControl(nullptr, FALSE);
}

void CSTKTabStripWindow::RedrawControl(const RECT* rect, BOOL) {
    if (m_hWnd)
        InvalidateRect(m_hWnd, rect, FALSE);
}

// A NULL item asks whether there are any icons at all. With draw FALSE the answer only tells
// whether the item's image number is within the list.
BOOL CSTKTabStripWindow::DrawIcon(CDC* dc, POINT pt, CSTKTabManagerItem* item, BOOL draw, SIZE& size) {
    if (!item)
        return !m_icons.empty();
    const int image = GetItemImage(item);
    if (image < 0 || image >= static_cast<int>(m_icons.size()))
        return FALSE;
    if (draw && dc)
        item->DrawImage(dc, RECT{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy}, m_icons[static_cast<size_t>(image)]);
    return TRUE;
}

void CSTKTabStripWindow::OnNavigateButtonClick(CSTKTabManagerNavigateButton* button) {
    if (button->GetID() != 2) {
        CSTKTabManager::OnNavigateButtonClick(button);
        return;
    }
    // A tab's own close button closes its tab; the strip's the selected one.
    CSTKTabManagerItem* item = button->GetItem() ? button->GetItem() : GetSelectedItem();
    if (item && item->m_bClosable)
        DeleteItem(item->GetIndex());
}

void CSTKTabStripWindow::Paint(HDC hdc) {
    CDC* dc = CDC::FromHandle(hdc);
    m_pPaintManager->DrawTabControl(this, dc, m_rcControl);
}

// The tip control identifies a tool by window and id together, so both must match those given when
// it was added. An id of -1 means that none is registered.
void CSTKTabStripWindow::removeTool() {
    if (!m_hTip || m_nTipId < 0)
        return;
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = m_hWnd;
    ti.uId = static_cast<UINT_PTR>(m_nTipId);
    SendMessage(m_hTip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    m_nTipId = -1;
}

void CSTKTabStripWindow::relayToolTip(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hTip)
        return;
    if (message == WM_MOUSEMOVE) {
        const POINT pt{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        STKToolInfoExtra extra;
        STKToolInfo info;
        info.cbSize = STK_TOOLINFO_EX_SIZE;
        info.extra = &extra;
        const int id = PerformToolHitTest(m_hWnd, pt, &info);
        // The id alone is not enough: after a layout the same tab may lie elsewhere, and the tool
        // must be registered again with its new rectangle.
        const bool same = id == m_nTipId && (id < 0 || std::memcmp(&info.rect, &m_rcTip, sizeof(RECT)) == 0);
        if (!same) {
            removeTool();
            if (id >= 0 && info.lpszText) {
                TOOLINFO ti;
                ti.cbSize = TTTOOLINFO_V1_SIZE;
                ti.hwnd = m_hWnd;
                ti.uId = static_cast<UINT_PTR>(id);
                ti.rect = info.rect;
                ti.lpszText = info.lpszText;
                SendMessage(m_hTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
                SendMessage(m_hTip, TTM_SETTITLE, TTI_NONE, reinterpret_cast<LPARAM>(extra.title.GetString()));
                m_nTipId = id;
                m_rcTip = info.rect;
            }
        }
        // The hit test's text belongs to this method. It can be freed here because the tip control
        // keeps its own copy from TTM_ADDTOOL.
        std::free(info.lpszText);
    }
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendMessage(m_hTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT CSTKTabStripWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* strip = reinterpret_cast<CSTKTabStripWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!strip)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return strip->onMessage(message, wParam, lParam);
}

LRESULT CSTKTabStripWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The casts to short keep the sign, since coordinates can be negative: a low word of 0xFFFE
    // gives x = -2, not 65534.
    const POINT pt{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        Paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    // Claims the background as erased, which avoids flicker before the strip is painted.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Reposition(); return 0;
    case WM_LBUTTONDOWN:
        relayToolTip(message, wParam, lParam);
        SetFocus(m_hWnd);
        PerformClick(m_hWnd, pt);
        return 0;
    case WM_MOUSEMOVE:
        PerformMouseMove(m_hWnd, pt);
        relayToolTip(message, wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        // A point outside the client area, so that no tab or button stays hot.
        PerformMouseMove(m_hWnd, POINT{-1, -1});
        removeTool();
        return 0;
    case WM_KEYDOWN:
        if (PerformKeyDown(m_hWnd, static_cast<UINT>(wParam)))
            return 0;
        break;
    // Tells a dialog to leave the arrow keys to the strip; otherwise they would move the focus and
    // not reach WM_KEYDOWN.
    case WM_GETDLGCODE: return kTabStripWantArrows;
    default: break;
    }
    return DefWindowProc(m_hWnd, message, wParam, lParam);
}

}  // namespace VNT
