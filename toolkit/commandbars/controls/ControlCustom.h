// A control that hosts an application window (a slider, a text box) in a
// command bar. The bar lays it out like a button of the window's size plus
// borders; the control makes the window a child of the bar, moves it into
// its rectangle and shows, hides and enables it with the control. Docked
// vertically it hides (vertical option 0), stays (1) or shows as a plain
// button with its window hidden (2). Without a window, or while the window
// is hidden, it draws and clicks as a button. Copies share the window; the
// control never destroys it.
#pragma once

#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/hooks/HookManager.h"

namespace VNT {

class CSTKPropExchange;

// How a custom control behaves while its bar is docked left or right.
enum STKCustomVerticalOptions {
    stkVerticalHide = 0,
    stkVerticalShow = 1,
    stkVerticalButton = 2,
};

class CSTKControlCustom : public CSTKControlButton, public CSTKHookManagerHookAble {
    DECLARE_DYNCREATE(CSTKControlCustom)
public:
    CSTKControlCustom();
    ~CSTKControlCustom() override;

    // The hosted window, with its dialog-control id (so that a saved layout
    // finds it again) and its size. The window's mouse moves reach the bar
    // (hot tracking and tooltips go on over it).
    void SetControlWindow(win::HWND hwnd, int controlId = 0, win::SIZE size = win::SIZE{0, 0});
    win::HWND GetControlWindow() const { return m_hwndControl; }
    int GetControlId() const { return m_nControlId; }
    void SetControlId(int id) { m_nControlId = id; }
    win::SIZE GetControlSize() const { return m_szControl; }
    void SetControlSize(win::SIZE size) { m_szControl = size; }
    const win::RECT& GetBorders() const { return m_rcBorders; }
    void SetBorders(const win::RECT& borders) { m_rcBorders = borders; }
    int GetVerticalOptions() const { return m_verticalOptions; }
    void SetVerticalOptions(int options) { m_verticalOptions = options; }
    win::BOOL IsWindowShown() const { return m_bShowWindow; }

    void SetEnabled(int enabled) override;
    void SetRect(const win::RECT& rect) override;
    win::BOOL SetHideFlag(win::DWORD flag, win::BOOL hide) override;
    void SetHideFlags(win::DWORD flags) override;
    win::SIZE GetSize(win::CDC* dc) override;
    void Draw(win::CDC* dc) override;
    void OnCalcDynamicSize(win::DWORD mode) override;
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    void OnRemoved() override;
    void OnActionChanged(int property) override;
    // In customise mode the control may be dropped onto popup bars only;
    // elsewhere the effect becomes 0 (none).
    win::BOOL IsCustomizeDragOverAvail(CSTKCommandBar* target, win::POINT point, int& effect) const;

    // The keys the layout stores after the button's: "Borders",
    // "ControlSize", "VerticalOptions" and, from schema 6, "ControlId".
    // Loading a non-zero id takes over the window with that id, looked up
    // among the site's children and then each bar's.
    void ExchangeCustomProps(CSTKPropExchange* px);

    int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                      win::LRESULT& result) override;

    // Shows the hosted window when the control shows in a bar with a
    // window, else hides it; nothing while the window is not the bar's
    // child or the control belongs to an original copy.
    void UpdateWindowVisibility();

private:
    class AsButton;
    bool hasLiveWindow() const;
    bool windowVisible() const;
    void findWindowById();

    win::HWND m_hwndControl = nullptr;
    win::RECT m_rcBorders{0, 0, 0, 0};
    win::BOOL m_bShowWindow = win::TRUE;
    win::SIZE m_szControl{0, 0};
    int m_verticalOptions = stkVerticalHide;
    int m_nControlId = 0;
};

}  // namespace VNT
