// Window hooks of the classic controls: a hook subclasses a window that
// the toolkit does not own and sees its messages before the window's own
// procedure. Several hooks on one window form a chain (the latest first),
// kept in the process-wide window map; the window's procedure comes back
// when the last hook goes, and every hook is removed before WM_NCDESTROY
// reaches the window.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/window/WinTypes.h"

#include <map>

namespace win {
class CWnd;
}

namespace VNT {

class CSTWndHook : public win::CObject {
    DECLARE_DYNAMIC(CSTWndHook)
public:
    CSTWndHook() = default;
    ~CSTWndHook() override;

    virtual win::BOOL IsWindowHooked() const;
    virtual win::BOOL HookWindow(win::CWnd* window);
    // Links the hook in front of the window's chain; null unhooks. FALSE
    // when the hook is already on that window.
    virtual win::BOOL HookWindow(win::HWND window);
    // Derived hooks handle messages and pass the rest here: the next hook,
    // else the window's previous procedure.
    virtual win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

    win::HWND m_hWnd = nullptr;
    win::WNDPROC m_pOldWndProc = nullptr;
    CSTWndHook* m_pNext = nullptr;

private:
    void unlink();
};

// HWND -> the first (latest) hook of that window.
class CSTWindowMap {
public:
    static CSTWindowMap& Instance();
    CSTWndHook* Lookup(win::HWND window) const;
    void SetAt(win::HWND window, CSTWndHook* hook) { m_map[window] = hook; }
    void RemoveKey(win::HWND window) { m_map.erase(window); }

    // A window whose procedure was subclassed again by someone else after
    // the hooks: the hook procedure stays in that chain after the last hook
    // goes and forwards to the procedure it replaced.
    win::WNDPROC LookupBridge(win::HWND window) const;
    void SetBridge(win::HWND window, win::WNDPROC previous) { m_bridges[window] = previous; }
    void RemoveBridge(win::HWND window) { m_bridges.erase(window); }

private:
    std::map<win::HWND, CSTWndHook*> m_map;
    std::map<win::HWND, win::WNDPROC> m_bridges;
};

}  // namespace VNT
