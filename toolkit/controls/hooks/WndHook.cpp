/*
 * Puts one shared procedure, hookProc, on each hooked window and routes its messages to hook
 * objects found by window handle. HookWindow adds a hook at the front of the chain and unlink
 * takes it out from any place in it. Each hook carries the procedure that hookProc replaced, so
 * whichever hook is last can restore it. If somebody else has subclassed the window since, that
 * procedure moves to the bridge table and hookProc goes on forwarding to it.
 */
#include "toolkit/controls/hooks/WndHook.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

using win::CObject;
IMPLEMENT_DYNAMIC(CSTWndHook, CObject)

namespace {

win::LRESULT hookProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    win::AFX_THREAD_STATE* state = win::AfxGetThreadState();
    // Messages nest, so the outer message is kept here and put back at the end. Default() in MFC
    // code resends whatever m_lastSentMsg holds.
    const win::MSG saved = state->m_lastSentMsg;
    state->m_lastSentMsg.hwnd = hwnd;
    state->m_lastSentMsg.message = message;
    state->m_lastSentMsg.wParam = wParam;
    state->m_lastSentMsg.lParam = lParam;

    CSTWindowMap& map = CSTWindowMap::Instance();
    win::LRESULT result = 0;
    if (CSTWndHook* first = map.Lookup(hwnd)) {
        if (message == win::WM_NCDESTROY) {
            // Read before the loop, since unhooking clears m_pOldWndProc in the hook.
            const win::WNDPROC previous = first->m_pOldWndProc;
            // Each pass unhooks the front hook and unlink moves the next one up, so the loop ends
            // when the map has no entry left. The cast selects the HWND overload.
            while (CSTWndHook* hook = map.Lookup(hwnd))
                hook->HookWindow(static_cast<win::HWND>(nullptr));
            // Unhooking the last hook may just have created a bridge. It must not outlive the
            // window, whose handle value can be reused.
            map.RemoveBridge(hwnd);
            result = win::CallWindowProc(previous, hwnd, message, wParam, lParam);
        } else {
            result = first->WindowProc(message, wParam, lParam);
        }
    } else if (const win::WNDPROC previous = map.LookupBridge(hwnd)) {
        if (message == win::WM_NCDESTROY)
            map.RemoveBridge(hwnd);
        result = win::CallWindowProc(previous, hwnd, message, wParam, lParam);
    }
    state->m_lastSentMsg = saved;
    return result;
}

win::WNDPROC currentProc(win::HWND hwnd) {
    return reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtr(hwnd, win::GWLP_WNDPROC));
}

}  // namespace

CSTWindowMap& CSTWindowMap::Instance() {
    static CSTWindowMap map;
    return map;
}

CSTWndHook* CSTWindowMap::Lookup(win::HWND window) const {
    auto it = m_map.find(window);
    return it == m_map.end() ? nullptr : it->second;
}

win::WNDPROC CSTWindowMap::LookupBridge(win::HWND window) const {
    auto it = m_bridges.find(window);
    return it == m_bridges.end() ? nullptr : it->second;
}

CSTWndHook::~CSTWndHook() {
    // The map holds raw pointers, so a hook has to leave the chain before it dies.
    if (m_hWnd)
        unlink();
}

win::BOOL CSTWndHook::IsWindowHooked() const { return m_hWnd && win::IsWindow(m_hWnd); }

win::BOOL CSTWndHook::HookWindow(win::CWnd* window) { return HookWindow(window ? window->GetSafeHwnd() : nullptr); }

win::BOOL CSTWndHook::HookWindow(win::HWND window) {
    if (window && window == m_hWnd)
        return win::FALSE;
    // Both refusals come before the unlink below, so a failed call leaves the current hook in
    // place.
    if (window && !win::IsWindow(window))
        return win::FALSE;
    // A hook serves one window: moving it to another leaves the first.
    if (m_hWnd) {
        unlink();
        m_pOldWndProc = nullptr;
    }
    if (window) {
        CSTWindowMap& map = CSTWindowMap::Instance();
        m_pNext = map.Lookup(window);
        if (m_pNext) {
            // The saved procedure is copied along the chain: if A saved P and B hooks later, B
            // holds P too, and either may go first.
            m_pOldWndProc = m_pNext->m_pOldWndProc;
        } else if (const win::WNDPROC bridged = map.LookupBridge(window)) {
            // The hook procedure is still in the window's chain.
            m_pOldWndProc = bridged;
            // Installing hookProc a second time would save the other subclasser's procedure as the
            // previous one, and the two would then call each other without end.
            map.RemoveBridge(window);
        } else {
            m_pOldWndProc = currentProc(window);
            win::SetWindowLongPtr(window, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&hookProc));
        }
        map.SetAt(window, this);
    }
    m_hWnd = window;
    return win::TRUE;
}

void CSTWndHook::unlink() {
    CSTWindowMap& map = CSTWindowMap::Instance();
    CSTWndHook* first = map.Lookup(m_hWnd);
    if (first == this) {
        if (m_pNext) {
            // The window keeps hookProc; only the front of the chain changes.
            map.SetAt(m_hWnd, m_pNext);
        } else {
            map.RemoveKey(m_hWnd);
            if (win::IsWindow(m_hWnd)) {
                // Put the procedure back only while it is still ours: when
                // another subclasser came after us, taking ours out of the
                // chain would unlink that one's procedure too.
                if (currentProc(m_hWnd) == &hookProc)
                    win::SetWindowLongPtr(m_hWnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(m_pOldWndProc));
                else
                    map.SetBridge(m_hWnd, m_pOldWndProc);
            }
        }
    } else {
        for (CSTWndHook* hook = first; hook; hook = hook->m_pNext) {
            if (hook->m_pNext == this) {
                // Taking B out of C, B, A links C straight to A; the map and the window procedure
                // stay as they are.
                hook->m_pNext = m_pNext;
                break;
            }
        }
    }
    m_pNext = nullptr;
    m_hWnd = nullptr;
}

win::LRESULT CSTWndHook::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (m_pNext)
        return m_pNext->WindowProc(message, wParam, lParam);
    return win::CallWindowProc(m_pOldWndProc, m_hWnd, message, wParam, lParam);
}

}  // namespace VNT
