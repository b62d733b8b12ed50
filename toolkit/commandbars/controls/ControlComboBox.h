// The combo box of the command bars: a box with an optional edit field and
// a drop-down button that opens a list of items. The box keeps the edit
// text and the list selection in step, completes typed text from the
// list, shows a grey hint while the edit is empty, hands the focus back
// like a dialog control and tells its owner of its events with the
// combo-box notification codes.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Edit.h"

namespace VNT {

class CSTKControlComboBox;
class CSTKControlComboBoxAutoCompleteWnd;
class CSTKControlComboBoxList;
class CSTKControlComboBoxPopupBar;

// Notification codes a combo box sends its owner.
constexpr win::UINT STK_CBN_SELCHANGE = 1;
constexpr win::UINT STK_CBN_SETFOCUS = 3;
constexpr win::UINT STK_CBN_KILLFOCUS = 4;
constexpr win::UINT STK_CBN_EDITCHANGE = 5;
constexpr win::UINT STK_CBN_DROPDOWN = 7;
constexpr win::UINT STK_CBN_CLOSEUP = 8;
constexpr win::UINT STK_CBN_SELENDOK = 9;
constexpr win::UINT STK_CBN_SELENDCANCEL = 10;
// The longest item or edit text a box keeps; longer ones are cut.
constexpr int kComboMaxTextLength = 32767;
// The most items a stored layout may give one list.
constexpr int kComboMaxStoredItems = 65536;

// The text cut at kComboMaxTextLength, with a note in the log when cut.
win::CString STKCutComboText(const win::CString& text);

// The edit field of a combo box, a child of the box's bar.
class CSTKControlComboBoxEditCtrl : public CSTKEdit {
    DECLARE_DYNAMIC(CSTKControlComboBoxEditCtrl)
public:
    CSTKControlComboBoxEditCtrl() = default;
    CSTKControlComboBox* GetComboBox() const { return m_pComboBox; }
    void SetComboBox(CSTKControlComboBox* combo) { m_pComboBox = combo; }

protected:
    CSTKControl* GetOwnerControl() const override;
    void FocusOwner() override;
    void OnOwnerSetFocus(win::CWnd* oldWnd) override;
    void OnOwnerKillFocus() override;
    void OnOwnerWindowDestroyed(const win::CString& text) override;
    void OnOwnerTextChanged(win::BOOL typed) override;
    win::BOOL IsOwnerShowingHint() const override;
    win::BOOL OnOwnerMouseWheel(int delta) override;
    void OnOwnerAutoCompleteShown() override;

private:
    CSTKControlComboBox* m_pComboBox = nullptr;
};

class CSTKControlComboBox : public CSTKControlPopup {
    DECLARE_DYNCREATE(CSTKControlComboBox)
public:
    CSTKControlComboBox();
    ~CSTKControlComboBox() override;

    // The list of the box (null when its drop-down is of another kind).
    CSTKControlComboBoxPopupBar* GetComboBoxPopupBar() const;
    CSTKControlComboBoxList* GetList() const;

    // Items of the list. Texts longer than kComboMaxTextLength are cut
    // there (with a note in the log). AddString answers the new index or
    // -1 when the list has no window.
    int AddString(const win::CString& text);
    int InsertString(int index, const win::CString& text);
    // Removes the item when the index lies inside the list.
    void DeleteItem(int index);
    void ResetContent();
    int GetCount() const;
    win::CString GetItemText(int index) const;

    // The drop-down style has an edit field; FALSE keeps only the list.
    void SetDropDown(win::BOOL dropDown);
    win::BOOL GetDropDown() const { return m_bDropDown; }
    int GetComboStyle() const { return m_nComboStyle; }
    void SetComboStyle(int style) { m_nComboStyle = style; }

    // The user's text: never the hint, even when the user typed the hint's
    // words.
    win::CString GetEditText() const;
    void SetEditText(const win::CString& text);
    // What the field shows, the hint included.
    const win::CString& GetEditTextRaw() const;
    win::BOOL IsShowingHint() const { return m_bShowingHint; }
    const win::CString& GetEditHint() const { return m_strEditHint; }
    void SetEditHint(const win::CString& hint);

    int GetCurSel() const;
    void SetCurSel(int index);
    win::BOOL GetAutoComplete() const { return m_bAutoComplete; }
    void SetAutoCompleteOn(win::BOOL on) { m_bAutoComplete = on; }
    // The shell completion flags are kept and stored; no shell completion
    // is offered, so they change nothing else.
    // The shell's completion of typed paths and addresses (SHAutoComplete
    // flags; 0 switches it off). Applied again to every new edit window.
    void SetAutoComplete(win::DWORD flags);
    win::DWORD GetShellAutoCompleteFlags() const { return m_dwShellAutoCompleteFlags; }
    CSTKControlComboBoxAutoCompleteWnd* GetShellAutoComplete() const { return m_pAutoComplete; }
    // The shell's drop-down showed: the box's own list closes.
    void OnShellDropdownShown();
    int GetDropDownItemCount() const { return m_nDropDownItemCount; }
    void SetDropDownItemCount(int count) { m_nDropDownItemCount = count > 0 ? count : 1; }
    int GetEditIconId() const { return m_nEditIconId; }
    void SetEditIconId(int id) { m_nEditIconId = id; }
    win::DWORD GetEditStyle() const { return m_dwEditStyle; }
    void SetEditStyle(win::DWORD style) {
        m_dwEditStyle = style;
        m_bRecreateEdit = win::TRUE;
    }
    win::BOOL GetDroppedState() const { return GetPopuped(); }
    // Rows the open list shows: the drop-down item count when the list
    // has more items, else its items, at least one.
    int GetListRowCount() const;

    int GetLabelWidth() const { return m_nLabelWidth; }
    void SetLabelWidth(int width);
    // The drop-down button's width.
    int GetThumbWidth() const { return m_nThumbWidth; }
    void SetThumbWidth(int width);
    CSTKControlComboBoxEditCtrl* GetEditCtrl() const { return m_pEdit; }

    // The combo-box behaviour the bars call.
    void SetRect(const win::RECT& rect) override;
    void SetParent(CSTKCommandBar* parent) override;
    void SetHideFlags(win::DWORD flags) override;
    void SetEnabled(int enabled) override;
    void OnCalcDynamicSize(win::DWORD mode) override;
    void OnRemoved() override;
    void OnThemeChanged() override { m_bForcePlacement = win::TRUE; }
    win::BOOL IsCaptionVisible() const override;
    win::BOOL Compare(const CSTKControl* other) const override;
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;
    win::BOOL OnSetPopup(win::BOOL popup) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    void OnExecute() override;
    win::BOOL OnSetSelected(int selected) override;
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;
    win::BOOL IsFocused() const override { return m_bFocused; }
    void OnMouseHover() override {}
    void OnMouseMove(win::POINT) override {}
    void OnUnderlineActivate() override;
    int GetCustomizeMinWidth() const override { return m_nLabelWidth + m_nThumbWidth + 5; }
    win::BOOL IsCustomizeResizeAllow() const override { return win::TRUE; }

    // A wheel turn over the box (delta as WM_MOUSEWHEEL gives it): a
    // focused box with its list closed moves the selection by one item per
    // step. Answers TRUE when it took the turn.
    win::BOOL OnHookMouseWheel(int delta) override;

    // Focus on the box's behalf.
    void SetFocused(win::BOOL focused);
    // The edit window got or lost the focus.
    void OnEditSetFocus(win::CWnd* oldWnd);
    void OnEditKillFocus();
    // The user changed the edit text: completion, the list follows, the
    // owner hears of it.
    virtual void OnEditChanged();
    // The list selection changed: the edit shows the item (while updating
    // from the list) and the owner hears of it.
    virtual void OnSelChanged();
    void MarkTextStale() { m_bTextStale = win::TRUE; }
    void OnEditWindowDestroyed(const win::CString& text);
    win::BOOL IsInCustomizeMode() const;
    // Replaces the edit text by the selected item's (the list drives it).
    void UpdateFromList();
    // The selection and text of focus time come back (Escape).
    void RestoreFocusState();
    win::BOOL HasExecuted() const { return m_bExecuted; }
    int GetSelectionAtFocus() const { return m_nSelAtFocus; }
    void OnListClosed(win::BOOL executed);
    // One item of an owner-drawn list: the theme's colours, the item's
    // icon (the list icon id + the index) and its text.
    virtual void DrawItem(win::DRAWITEMSTRUCT* item);

protected:
    virtual CSTKControlComboBoxEditCtrl* CreateEditControl() { return new CSTKControlComboBoxEditCtrl; }
    win::BOOL hasEditWindow() const { return m_pEdit && m_pEdit->GetSafeHwnd(); }
    // Raises or lowers the mouse manager's lock count once for the focus.
    void holdMouseLock(bool hold);
    void updateEditVisibility();
    void destroyEditWindow();
    win::CString textWithoutHint() const;

    CSTKControlComboBoxEditCtrl* m_pEdit = nullptr;
    win::BOOL m_bDropDown = win::TRUE;
    int m_nComboStyle = 0;
    int m_nSelAtFocus = -1;
    win::CString m_strSavedText;
    win::BOOL m_bRecreateEdit = win::FALSE;
    win::BOOL m_bForcePlacement = win::FALSE;
    int m_nLabelWidth = 0;
    int m_nThumbWidth = 0;
    win::CString m_strEditHint;
    win::BOOL m_bAutoComplete = win::FALSE;
    win::BOOL m_bLastKeyDeleted = win::FALSE;
    win::DWORD m_dwShellAutoCompleteFlags = 0;
    CSTKControlComboBoxAutoCompleteWnd* m_pAutoComplete = nullptr;
    win::BOOL m_bFocused = win::FALSE;
    // The focused box holds one count of the mouse manager's lock.
    win::BOOL m_bHoldsMouseLock = win::FALSE;
    int m_nEditIconId = 0;
    win::BOOL m_bExecuted = win::FALSE;
    int m_nDropDownItemCount = 12;
    mutable win::CString m_strEditText;
    mutable win::BOOL m_bTextStale = win::TRUE;
    win::DWORD m_dwEditStyle = 0;
    int m_nCurSel = -1;
    win::BOOL m_bUpdatingFromList = win::FALSE;
    // The field shows the hint, not the user's text.
    win::BOOL m_bShowingHint = win::FALSE;
    win::HWND m_hwndFocusBack = nullptr;
};

}  // namespace VNT
