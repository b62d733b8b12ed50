// The control classes the collection makes by type (buttons and custom
// controls have files of their own). Labels, check boxes and radio buttons
// keep the base behaviour; a popup control holds
// the popup bar it opens; edit and combo box controls keep the label and
// button widths their paint manager measured. The edit window, the combo
// list and the gallery items come with their own controls.
#pragma once

#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/controls/ControlCustom.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/ControlGallery.h"

namespace VNT {

class CSTKControlLabel : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlLabel)
public:
    CSTKControlLabel() { m_controlType = stkControlLabel; }
    // Labels execute nothing.
    void OnClick(win::BOOL, win::POINT) override {}
};

class CSTKControlCheckBox : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlCheckBox)
public:
    CSTKControlCheckBox() { m_controlType = stkControlCheckBox; }
};

class CSTKControlRadioButton : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlRadioButton)
public:
    CSTKControlRadioButton() { m_controlType = stkControlRadioButton; }
};

// The record of the spin notifications (0x1010 up, 0x1011 down): the
// step the buttons ask for; a site that answers non-zero keeps the text.
struct STKNMUPDOWN_CONTROL : STKNMHDR_CONTROL {
    int iPos = 0;
    int iDelta = 0;
};

constexpr win::UINT STKN_SPINUP = 0x1010;
constexpr win::UINT STKN_SPINDOWN = 0x1011;
constexpr win::UINT STKN_SPINCHANGED = 100;

class CSTKControlEditCtrl;
class CSTKControlComboBoxAutoCompleteWnd;

class CSTKControlEdit : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlEdit)
public:
    CSTKControlEdit();
    ~CSTKControlEdit() override;

    // The label width plus 10.
    int GetCustomizeMinWidth() const override { return m_nLabelWidth + 10; }
    win::BOOL IsCustomizeResizeAllow() const override { return win::TRUE; }
    // The edit window is placed again on the next SetRect even when the
    // rectangle did not change.
    void OnThemeChanged() override { m_bReposition = win::TRUE; }
    void SetRect(const win::RECT& rect) override;
    void SetParent(CSTKCommandBar* parent) override;
    void SetHideFlags(win::DWORD flags) override;
    void SetEnabled(int enabled) override;
    void OnCalcDynamicSize(win::DWORD mode) override;
    void OnRemoved() override;
    win::BOOL OnSetSelected(int selected) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;
    win::BOOL IsFocused() const override { return m_bFocused; }
    void OnMouseHover() override;
    // Its mnemonic closes every popup and gives the box the keyboard (it
    // never executes the box).
    void OnUnderlineActivate() override;
    // Over the spin buttons the half under the cursor is hot (selected
    // state 3 up, 4 down).
    void OnMouseMove(win::POINT point) override;
    // Edit controls of the calling thread that hold the keyboard.
    static int GetFocusedCount();
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;

    int GetLabelWidth() const { return m_nLabelWidth; }
    // Stores the measured label width; a change marks the layout dirty.
    void SetLabelWidth(int width);

    // The user's text: never the hint, even when the user typed the hint's
    // own words (the box knows whether it shows the hint).
    win::CString GetEditText() const;
    // Puts the text in the box; an empty text shows the hint.
    void SetEditText(const win::CString& text);
    // What the box shows, the hint included.
    const win::CString& GetEditTextRaw() const;
    win::BOOL IsShowingHint() const { return m_bShowingHint; }
    const win::CString& GetEditHint() const { return m_strEditHint; }
    void SetEditHint(const win::CString& hint);
    win::BOOL GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(win::BOOL readOnly);
    // The shell's completion of typed paths and addresses (SHAutoComplete
    // flags; 0 switches it off). Applied again to every new edit window.
    void EnableShellAutoComplete(win::DWORD flags);
    win::DWORD GetShellAutoCompleteFlags() const { return m_dwShellAutoCompleteFlags; }
    CSTKControlComboBoxAutoCompleteWnd* GetAutoComplete() const { return m_pAutoComplete; }

    win::BOOL HasSpinButtons() const { return m_bSpinButtons; }
    // A change narrows or widens the edit window at the next layout.
    void ShowSpinButtons(win::BOOL show);
    // The two spin buttons at the right end (the upper half steps up), or
    // an empty rectangle without them.
    win::RECT GetSpinButtonsRect() const {
        if (!m_bSpinButtons)
            return win::RECT{0, 0, 0, 0};
        const win::RECT& r = GetRect();
        return win::RECT{r.right - 18, r.top + 1, r.right - 1, r.bottom - 1};
    }
    // Steps the number in the box by count in the direction (+1 or -1),
    // then up to the next multiple of count; the site may take the step
    // instead (it answers the spin notification).
    void IncrementValue(int count, int direction);
    // Holds the spin button under the point until the button is released:
    // one step at once, then repeated steps while the cursor stays on it,
    // faster the longer it is held.
    void TrackSpinButton(win::POINT point);
    // The step of a held spin button after the milliseconds it was held.
    static int SpinStepForHeldTime(win::DWORD heldMs);

    // Focus on the control's behalf: the edit window takes the keyboard,
    // the bar tracks with this control selected.
    void SetFocused(win::BOOL focused);
    // The edit window got or lost the focus.
    void OnSetFocus(win::CWnd* oldWnd);
    void OnKillFocus();
    // The user changed the text (EN_CHANGE to the site).
    void OnEditChanged();
    // The window reported a change: the cached text is read again.
    void MarkTextStale() { m_bTextStale = win::TRUE; }
    // The window is going: its text is kept.
    void OnEditWindowDestroyed(const win::CString& text);

    // The box's command bars are being customised.
    win::BOOL IsInCustomizeMode() const;
    CSTKControlEditCtrl* GetEditCtrl() const { return m_pEditCtrl; }
    // How often the edit window was placed.
    int GetPlacementCount() const { return m_nPlacements; }

protected:
    virtual CSTKControlEditCtrl* CreateEditCtrl();
    void updateWindowVisibility();
    win::BOOL hasWindow() const;

    CSTKControlEditCtrl* m_pEditCtrl = nullptr;
    win::BOOL m_bReadOnly = win::FALSE;
    int m_nLabelWidth = 0;
    win::BOOL m_bReposition = win::FALSE;
    win::CString m_strEditHint;
    win::BOOL m_bFocused = win::FALSE;
    win::CString m_strTextBeforeFocus;
    mutable win::CString m_strEditText;
    mutable win::BOOL m_bTextStale = win::TRUE;
    // The box shows the hint, not the user's text.
    win::BOOL m_bShowingHint = win::FALSE;
    win::BOOL m_bSpinButtons = win::FALSE;
    win::HWND m_hwndFocusBack = nullptr;
    int m_nPlacements = 0;
    win::DWORD m_dwShellAutoCompleteFlags = 0;
    CSTKControlComboBoxAutoCompleteWnd* m_pAutoComplete = nullptr;
};

}  // namespace VNT
