// The toolkit's edit window: the class of the edit fields inside command
// bars. A frame that hosts command bars lets keys typed into one reach it
// instead of translating them as accelerators.
#pragma once

#include "platform/mfc/controls/CEdit.h"

namespace VNT {

class CSTKCommandBars;
class CSTKControlEdit;

// The commands of the edit's right-click menu.
constexpr win::UINT kIdEditCut = 57635;
constexpr win::UINT kIdEditCopy = 57634;
constexpr win::UINT kIdEditPaste = 57637;

class CSTKEdit : public win::CEdit {
    DECLARE_DYNAMIC(CSTKEdit)
public:
    CSTKEdit() = default;

    // Makes the window: a plain single-line edit child of the parent.
    virtual win::BOOL CreateEdit(win::DWORD style, const win::RECT& rect, win::CWnd* parent, win::UINT id);
    // The window's text (empty without a window).
    win::CString ReadText() const;
    // Replaces the text without the change counting as typing.
    void SetTextQuietly(const win::CString& text);
    win::BOOL IsComposing() const { return m_bComposing; }
    void SetComposing(win::BOOL composing) { m_bComposing = composing; }
    win::BOOL IsGlass() const { return m_bGlass; }
    void SetGlass(win::BOOL glass) { m_bGlass = glass; }
    win::BOOL IsNotifySuppressed() const { return m_bSuppressNotify; }

    // Whether Cut, Copy or Paste (by id) can run now: Cut and Copy need a
    // selection (Cut a writable, enabled edit), Paste a writable edit and
    // text on the clipboard.
    win::BOOL IsContextCommandEnabled(win::UINT id) const;
    // The right-click menu at the screen point: Cut, Copy and Paste; the
    // chosen one runs on the edit. Nothing in customise mode.
    void ShowContextMenu(win::POINT screen);

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // The command bars the menu belongs to (none: no menu).
    virtual CSTKCommandBars* GetOwnerCommandBars() const { return nullptr; }
    // The box takes the keyboard before its menu opens.
    virtual void OnContextMenuFocus() {}
    // The bar lays out right to left (the menu aligns to the right).
    virtual win::BOOL IsOwnerLayoutRTL() const { return win::FALSE; }

    win::BOOL m_bComposing = win::FALSE;
    win::BOOL m_bGlass = win::FALSE;
    win::BOOL m_bSuppressNotify = win::FALSE;
};

// The edit window of a command-bar edit control, a child of the bar.
class CSTKControlEditCtrl : public CSTKEdit {
    DECLARE_DYNAMIC(CSTKControlEditCtrl)
public:
    CSTKControlEditCtrl() = default;
    CSTKControlEdit* GetControl() const { return m_pControl; }
    void SetControl(CSTKControlEdit* control) { m_pControl = control; }

protected:
    CSTKCommandBars* GetOwnerCommandBars() const override;
    void OnContextMenuFocus() override;
    win::BOOL IsOwnerLayoutRTL() const override;
    // Focus changes and the window's end reach the control.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // Text changes mark the control's text stale; the hint and a disabled
    // box's text are drawn grey.
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                            win::LRESULT* result) override;

private:
    CSTKControlEdit* m_pControl = nullptr;
};

}  // namespace VNT
