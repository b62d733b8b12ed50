// The base of every command bar: a window that holds a controls
// collection, lays it out, draws it through its paint manager and hands
// mouse presses to its controls. CYCLE-SKELETON: only what the controls
// need is here (type, position, owner site, selection, sizes, painting and
// the mouse press); docking, tracking, keyboard navigation, idle update and
// customisation drag and drop come with the tool bar and popup bar.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"

namespace win {
class CDC;
}

namespace VNT {

class CSTKCommandBars;
class CSTKControl;
class CSTKControls;
class CSTKPaintManager;

// Bar types and positions.
enum STKBarType { stkBarTypeMenuBar = 0, stkBarTypeNormal = 1, stkBarTypePopup = 2, stkBarTypeRibbon = 3 };
enum STKBarPosition {
    stkBarTop = 0,
    stkBarBottom = 1,
    stkBarLeft = 2,
    stkBarRight = 3,
    stkBarFloating = 4,
    stkBarPopup = 5,
    stkBarListBox = 6,
    stkBarNone = 7,
};

class CSTKCommandBar : public win::CWnd {
    DECLARE_DYNCREATE(CSTKCommandBar)
public:
    CSTKCommandBar();
    ~CSTKCommandBar() override;

    // A visible child (or, without a parent, a pop-up) window over the rectangle.
    win::BOOL CreateBar(win::CWnd* parent, const win::RECT& rect);

    int GetType() const { return m_barType; }
    void SetType(int type) { m_barType = type; }
    int GetPosition() const { return m_barPosition; }
    void SetPosition(int position) { m_barPosition = position; }
    win::BOOL IsVerticalPosition() const;
    CSTKControls* GetControls() const { return m_pControls; }
    CSTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
    void SetCommandBars(CSTKCommandBars* commandBars) { m_pCommandBars = commandBars; }
    // The window that receives the controls' notifications and commands:
    // the given site, else the owner, else the parent window.
    win::CWnd* GetOwnerSite() const;
    void SetOwnerSite(win::CWnd* site) { m_pSite = site; }
    // The popup control that opens this bar (null for other bars).
    CSTKControl* GetControlPopup() const { return m_pControlPopup; }
    void SetControlPopup(CSTKControl* popup) { m_pControlPopup = popup; }
    // The top-most bar of the parent chain (this bar without popups).
    CSTKCommandBar* GetRootParent() { return this; }
    // The bar's paint manager: its command bars', else the global one.
    CSTKPaintManager* GetPaintManager() const;

    const win::CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const win::CString& title) { m_strTitle = title; }
    win::DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(win::DWORD flags) { m_dwFlags = flags; }
    int GetMRUWidth() const { return m_nMRUWidth; }
    void SetMRUWidth(int width) { m_nMRUWidth = width; }
    win::BOOL IsMultiColumn() const { return m_bMultiColumn; }
    void SetMultiColumn(win::BOOL multi) { m_bMultiColumn = multi; }
    // Popup bars that may be resized answer a mode (none here).
    virtual int GetResizeMode() const { return 0; }
    win::BOOL IsDoubleGripper() const { return m_bDoubleGripper; }
    win::BOOL IsKeyboardCuesVisible() const { return m_bKeyboardCues; }
    void SetKeyboardCuesVisible(win::BOOL visible) { m_bKeyboardCues = visible; }
    win::BOOL ShowsCaptionBelowIcons() const { return win::TRUE; }

    win::SIZE GetIconSize() const;
    void SetIconSize(win::SIZE size) { m_szIcons = size; }
    win::SIZE GetLargeIconSize() const;
    // The button size: the set one, else the icon size plus 7 by 6 (at
    // least the control height high).
    win::SIZE GetButtonSize() const;
    void SetButtonSize(win::SIZE size) { m_szButtons = size; }

    // Selection: the index of the hot or keyboard-selected control (-1).
    int GetSelected() const { return m_nSelected; }
    // Selects the control at the index with a state, deselecting the old.
    virtual win::BOOL SetSelected(int index, int state = 1);
    virtual void OnControlSelected(CSTKControl* control, int selected);
    virtual void OnControlsChanged();
    virtual void OnIdleUpdateCmdUI() {}
    int GetPressedIndex() const { return m_nPressedIndex; }
    void SetPressedIndex(int index) { m_nPressedIndex = index; }

    // Fills the bar from the menu's items (separators start groups).
    virtual win::BOOL LoadMenu(win::HMENU menu, win::BOOL removeAll = win::TRUE);

    // Lays the controls out in a row layout of the length with the mode,
    // and sizes the window to the result when it exists.
    win::SIZE CalcLayout(int length, win::DWORD mode);
    void RedrawControl(CSTKControl* control);
    void DelayLayout() { m_bDelayLayout = win::TRUE; }
    void DrawCommandBar(win::CDC* dc, const win::RECT& clip);
    // The control under the point as a tool: its tooltip (else its caption
    // without mnemonics), its description as the extended form's
    // description, and its rectangle, below which the tip opens.
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnMouseMove(win::POINT point);

    int m_barType = stkBarTypeNormal;
    int m_barPosition = stkBarNone;
    CSTKControls* m_pControls;
    CSTKCommandBars* m_pCommandBars = nullptr;
    win::CWnd* m_pSite = nullptr;
    win::CString m_strTitle;
    win::DWORD m_dwFlags = 0;
    int m_nMRUWidth = 32767;
    win::BOOL m_bMultiColumn = win::FALSE;
    win::BOOL m_bDoubleGripper = win::FALSE;
    win::BOOL m_bKeyboardCues = win::FALSE;
    win::BOOL m_bDelayLayout = win::FALSE;
    win::SIZE m_szIcons{0, 0};
    win::SIZE m_szButtons{0, 0};
    int m_nSelected = -1;
    int m_nPressedIndex = -1;
    CSTKControl* m_pControlPopup = nullptr;
};

}  // namespace VNT
