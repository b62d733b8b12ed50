// Drop shadows of the classic popups: two extra top-level windows, one
// along the popup's bottom and one along its right edge, that follow the
// popup through a window hook and go back to a free list when it is
// destroyed. A bottom shadow next to another popup's right shadow widens
// to meet it; the excluded rectangle (the popup's anchor) stays
// transparent. Layered (alpha) windows where the system composes them,
// else a darkened copy of the screen, else a 2-pixel solid shadow.
#pragma once

#include "toolkit/controls/hooks/WndHook.h"

#include "platform/mfc/window/CWnd.h"

#include <list>
#include <memory>

namespace VNT {

class CSTMemDC;
class CSTShadowWnd;

constexpr win::UINT SHADOW_REPOSITION = 10051;
constexpr win::UINT SHADOW_RELEASE = 10052;

class CSTShadowHook : public CSTWndHook {
public:
    explicit CSTShadowHook(CSTShadowWnd* shadow) : m_pShadow(shadow) {}
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    CSTShadowWnd* m_pShadow;
};

class CSTShadowWnd : public win::CWnd {
public:
    CSTShadowWnd() = default;
    ~CSTShadowWnd() override;

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // The shadow's rectangle for an owner rectangle (screen coordinates).
    win::RECT ShadowRect(const win::RECT& owner) const;
    // Widens the shadow to meet the other orientation's active shadows.
    void Align();
    // Cuts the excluded rectangle out of the window region.
    void CutExcluded();

    int m_nThickness = 2;
    win::BOOL m_bTracking = win::FALSE;
    win::BOOL m_bHorizontal = win::FALSE;
    win::BOOL m_bAlpha = win::FALSE;
    win::BOOL m_bScreenCopy = win::FALSE;
    win::HWND m_hOwner = nullptr;
    win::RECT m_rcExclude{};
    CSTMemDC* m_pSnapshot = nullptr;
    CSTShadowHook* m_pHook = nullptr;

private:
    void OnPaint();
    void OnReposition();
    void TakeSnapshot();
    void ApplyAlphaImage();
};

class CSTShadowsManager {
public:
    static CSTShadowsManager& Instance();
    ~CSTShadowsManager();
    CSTShadowsManager(const CSTShadowsManager&) = delete;
    CSTShadowsManager& operator=(const CSTShadowsManager&) = delete;

    // The bottom and then the right shadow of the owner's window.
    void SetShadow(win::HWND owner, const win::RECT& exclude);
    void ReleaseShadow(CSTShadowWnd* shadow);
    // Destroys every shadow window (active or free).
    void DestroyAll();

    const std::list<CSTShadowWnd*>& Active() const { return m_active; }
    // Null where the system does not compose layered windows.
    void* m_pfnUpdateLayeredWindow = nullptr;

private:
    CSTShadowsManager();
    CSTShadowWnd* CreateShadow(win::BOOL horizontal, const win::RECT& owner, const win::RECT& exclude,
                               win::HWND ownerWindow);

    std::list<CSTShadowWnd*> m_active;
    std::list<CSTShadowWnd*> m_free;
};

}  // namespace VNT
