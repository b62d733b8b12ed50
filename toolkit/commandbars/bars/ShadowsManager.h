// Drop shadows of popup bars: each shadow is a small top-level window of its
// own, one below the bar and one to its right, and, in themes that ask for
// it, beside the tool-bar control that opened the popup. A layered window
// with a per-pixel alpha gradient where the system composes layered windows
// and the display has more than 256 colours; otherwise a plain window of
// the button-shadow colour, 2 pixels deep, shown only in themes whose
// shadow option bit 0 is set. A shadow never covers a bar that casts
// shadows (every owner's rectangle is cut out of a new shadow, the cuts
// adding up), lets the mouse through, and follows its owner's showing,
// hiding and destruction through a window hook.
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "toolkit/commandbars/hooks/HookManager.h"

#include <vector>

namespace VNT {

class CSTKCommandBar;
class CSTKControl;
class CSTKPopupBar;

class CSTKShadowsManager {
public:
    class CShadowWnd : public win::CWnd, public CSTKHookManagerHookAble {
    public:
        CShadowWnd(win::DWORD options, CSTKCommandBar* owner, win::BOOL controlShadow, win::BOOL alpha);
        // Makes the window when it does not exist and puts it along the
        // bar's rectangle: below it (horizontal) or to its right.
        win::BOOL Create(win::BOOL horizontal, const win::RECT& barRect);
        // Cuts a screen rectangle out of the window; earlier cuts stay.
        void ExcludeRect(const win::RECT& screenRect);
        // Widens or lengthens the window to meet a shadow of the other
        // orientation at the corner.
        void AdjustToNeighbours(const std::vector<CShadowWnd*>& shadows);
        int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                          win::LRESULT& result) override;

        win::BOOL IsHorizontal() const { return m_bHorizontal; }
        win::BOOL HasRegion() const { return m_bHasRegion; }
        win::BOOL IsControlShadow() const { return m_bControlShadow; }
        CSTKCommandBar* GetOwner() const { return m_pOwner; }
        void ClearOwner() { m_pOwner = nullptr; }
        // Drops the cut-outs and the window region.
        void ClearRegion();

    protected:
        win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    private:
        void paintSolid();
        // The layered picture: the alpha gradient of the shadow's size.
        void buildPicture();

        win::BOOL m_bHorizontal = win::FALSE;
        win::BOOL m_bHasRegion = win::FALSE;
        win::DWORD m_dwOptions;
        CSTKCommandBar* m_pOwner;
        win::BOOL m_bControlShadow;
        win::BOOL m_bAlpha;
        // Screen rectangles cut out so far.
        std::vector<win::RECT> m_cuts;
    };

    static CSTKShadowsManager& Instance();

    // Shadows under and right of the popup bar's window, with the exclude
    // rectangle (the opener, screen coordinates) kept free when the theme
    // asks for it.
    void SetShadow(CSTKCommandBar* bar, const win::RECT& exclude);
    // Shadows of a tool-bar control whose popup dropped.
    void SetControlShadow(CSTKControl* control);
    // Removes every shadow of the bar.
    void RemoveShadows(win::CWnd* bar);
    // Follows a popup that grew by dx, dy.
    void OffsetShadows(CSTKPopupBar* bar, int dx, int dy);
    // One shadow window; null when the owner's theme has no popup shadows.
    CShadowWnd* CreateShadow(win::BOOL horizontal, const win::RECT& barRect, const win::RECT& exclude,
                             CSTKCommandBar* owner, win::BOOL controlShadow);
    void RemoveShadow(CShadowWnd* shadow);
    // Layered windows exist and the display has more than 256 colours.
    win::BOOL IsAlphaShadowsSupported() const;
    const std::vector<CShadowWnd*>& GetShadows() const { return m_shadows; }
    // The shadows' depth: 4 pixels layered, else 2.
    int GetDepth() const { return IsAlphaShadowsSupported() ? 4 : 2; }

private:
    CSTKShadowsManager() = default;

    std::vector<CShadowWnd*> m_shadows;
};

}  // namespace VNT
