// The toolkit's edit window: the class of the edit fields inside command
// bars. A frame that hosts command bars lets keys typed into one reach it
// instead of translating them as accelerators.
#pragma once

#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/strings/CString.h"

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;
class CSTKControl;
class CSTKControlEdit;

// The commands of the edit's right-click menu.
constexpr win::UINT kIdEditCut = 57635;
constexpr win::UINT kIdEditCopy = 57634;
constexpr win::UINT kIdEditPaste = 57637;

// The rich-edit library the edit fields use, found once per process:
// RICHED20 (class "RichEdit20A", version 2), else RICHED32 ("RICHEDIT"),
// else none (className null: plain edit controls).
struct STKRichEditLibrary {
    const char* className = nullptr;
    win::BOOL version2 = win::FALSE;
    static const STKRichEditLibrary& Get();
};

class CSTKEdit : public win::CEdit {
    DECLARE_DYNAMIC(CSTKEdit)
public:
    CSTKEdit() = default;

    // Makes the window: a rich-edit child of the parent when the library is
    // there (plain text, single-level undo, change notifications asked
    // for), else a plain single-line edit.
    virtual win::BOOL CreateEdit(win::DWORD style, const win::RECT& rect, win::CWnd* parent, win::UINT id);
    // Whether the window is a rich-edit control.
    win::BOOL IsRichEdit() const { return m_bRich; }
    // A rich edit takes its colours from its character format: grey while
    // the hint shows or the box is disabled, else the window text, on the
    // window colour; sent only when they change. A plain edit asks its
    // parent as it paints.
    void RefreshCharFormat();
    // The window's text (empty without a window).
    win::CString ReadText() const;
    // Replaces the text without the change counting as typing.
    void SetTextQuietly(const win::CString& text);
    // An input-method composition runs: from WM_IME_STARTCOMPOSITION to
    // WM_IME_ENDCOMPOSITION or the loss of the focus.
    win::BOOL IsComposing() const { return m_bComposing; }
    void SetComposing(win::BOOL composing) { m_bComposing = composing; }
    // The composition window at the caret (while the edit has the focus).
    void PlaceCompositionWindow();
    win::BOOL IsGlass() const { return m_bGlass; }
    void SetGlass(win::BOOL glass) { m_bGlass = glass; }
    win::BOOL IsNotifySuppressed() const { return m_bSuppressNotify; }

    // Shows or hides the window where it is, without activating it.
    void ShowInPlace(bool show);
    // The bar's control font and no margins.
    void ApplyBarFont(CSTKCommandBar* bar);
    // The window the keyboard goes back to when the box lets it go: the
    // one remembered at focus time while it exists, else the bar's site.
    static win::HWND FocusBackWindow(win::HWND remembered, const CSTKCommandBar* bar);

    // Whether Cut, Copy or Paste (by id) can run now: Cut and Copy need a
    // selection (Cut a writable, enabled edit), Paste a writable edit and
    // text on the clipboard.
    win::BOOL IsContextCommandEnabled(win::UINT id) const;
    // The right-click menu at the screen point: Cut, Copy and Paste; the
    // chosen one runs on the edit. Nothing in customise mode.
    void ShowContextMenu(win::POINT screen);

protected:
    // Focus changes, the wheel, the window's end and a press in customise
    // mode reach the box through the hooks below; a right click opens the
    // menu.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // Text changes reach the box; the hint and a disabled box's text are
    // drawn grey.
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

    // The box this window types for (null: a plain edit, no menu).
    virtual CSTKControl* GetOwnerControl() const { return nullptr; }
    // The box takes the keyboard (before its menu opens).
    virtual void FocusOwner() {}
    virtual void OnOwnerSetFocus(win::CWnd* oldWnd) { static_cast<void>(oldWnd); }
    virtual void OnOwnerKillFocus() {}
    virtual void OnOwnerWindowDestroyed(const win::CString& text) { static_cast<void>(text); }
    // The text changed; typed is FALSE when the program replaced it.
    virtual void OnOwnerTextChanged(win::BOOL typed) { static_cast<void>(typed); }
    virtual win::BOOL IsOwnerShowingHint() const { return win::FALSE; }
    // The shell's completion drop-down showed for this edit.
    virtual void OnOwnerAutoCompleteShown() {}
    // A wheel turn the box takes (TRUE) or leaves to the window.
    virtual win::BOOL OnOwnerMouseWheel(int delta) {
        static_cast<void>(delta);
        return win::FALSE;
    }

    win::BOOL m_bComposing = win::FALSE;
    win::BOOL m_bGlass = win::FALSE;
    win::BOOL m_bSuppressNotify = win::FALSE;

private:
    win::BOOL m_bRich = win::FALSE;
    // The colours last given to a rich edit (CLR_INVALID: none yet).
    win::COLORREF m_crSentText = 0xFFFFFFFF;
    win::COLORREF m_crSentBack = 0xFFFFFFFF;
};

// The edit window of a command-bar edit control, a child of the bar.
class CSTKControlEditCtrl : public CSTKEdit {
    DECLARE_DYNAMIC(CSTKControlEditCtrl)
public:
    CSTKControlEditCtrl() = default;
    CSTKControlEdit* GetControl() const { return m_pControl; }
    void SetControl(CSTKControlEdit* control) { m_pControl = control; }

protected:
    CSTKControl* GetOwnerControl() const override;
    void FocusOwner() override;
    void OnOwnerSetFocus(win::CWnd* oldWnd) override;
    void OnOwnerKillFocus() override;
    void OnOwnerWindowDestroyed(const win::CString& text) override;
    void OnOwnerTextChanged(win::BOOL typed) override;
    win::BOOL IsOwnerShowingHint() const override;

private:
    CSTKControlEdit* m_pControl = nullptr;
};

}  // namespace VNT
