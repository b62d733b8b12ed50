// The drop-down of a command-bar combo box: a popup bar that answers the
// mouse while other popups are tracked, and the list form of it, whose
// window is a list box placed below the box.
#pragma once

#include "toolkit/commandbars/bars/PopupBar.h"

namespace VNT {

class CSTKControlComboBox;

// Message to the site before the list shows.
constexpr win::UINT STKWM_COMBOLISTSHOWING = STKWM_POPUPSHOWING;

class CSTKControlComboBoxPopupBar : public CSTKPopupBar {
    DECLARE_DYNCREATE(CSTKControlComboBoxPopupBar)
public:
    CSTKControlComboBoxPopupBar();

    // Whether the bar keeps the box's items and selection (a plain
    // drop-down does not).
    virtual win::BOOL HasListItems() const { return win::FALSE; }
    // List operations: a plain drop-down has no list and answers -1.
    virtual int GetCurSel() const { return -1; }
    virtual int FindString(int start, const win::CString& text) const {
        static_cast<void>(start);
        static_cast<void>(text);
        return -1;
    }
    virtual int FindStringExact(int start, const win::CString& text) const {
        static_cast<void>(start);
        static_cast<void>(text);
        return -1;
    }
    virtual void SetTopIndex(int index) { static_cast<void>(index); }
    virtual void SetCurSel(int index) { static_cast<void>(index); }
    virtual win::CString GetText(int index) const {
        static_cast<void>(index);
        return win::CString();
    }
    // A key the box hands on while it has the focus (0 not handled, 1
    // handled).
    virtual int ProcessHookKeyDown(CSTKControlComboBox* combo, win::UINT key, win::LPARAM keyData);
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;

protected:
    CSTKControlComboBox* m_pComboBox = nullptr;
};

class CSTKControlComboBoxList : public CSTKControlComboBoxPopupBar {
    DECLARE_DYNCREATE(CSTKControlComboBoxList)
public:
    CSTKControlComboBoxList();
    ~CSTKControlComboBoxList() override;

    win::BOOL HasListItems() const override { return win::TRUE; }
    int GetCurSel() const override;
    int FindString(int start, const win::CString& text) const override;
    int FindStringExact(int start, const win::CString& text) const override;
    void SetTopIndex(int index) override;
    void SetCurSel(int index) override;
    win::CString GetText(int index) const override;
    int ProcessHookKeyDown(CSTKControlComboBox* combo, win::UINT key, win::LPARAM keyData) override;
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;

    // The list box window (made on first use; FALSE when it cannot be).
    virtual win::BOOL CreateListBox();
    int GetCount() const;
    int AddString(const win::CString& text);
    int InsertString(int index, const win::CString& text);
    void DeleteString(int index);
    void ResetContent();
    int GetItemHeight() const;
    int GetListIconId() const { return m_nListIconId; }
    void SetListIconId(int id) { m_nListIconId = id; }
    // The list box's own style bits (LBS_OWNERDRAWFIXED makes the box
    // draw the items); taken when the window is made.
    win::DWORD GetListStyle() const { return m_dwListStyle; }
    void SetListStyle(win::DWORD style) { m_dwListStyle = style; }
    win::BOOL IsOwnerDrawn() const;
    // The box the open list belongs to (null while closed).
    CSTKControlComboBox* GetComboBox() const { return m_pComboBox; }
    // The box goes away: the list no longer calls it when it closes.
    void ForgetComboBox() {
        m_pComboBox = nullptr;
        m_pOpener = nullptr;
    }

    win::BOOL Popup(CSTKControl* opener, win::BOOL selectFirst) override;
    win::BOOL SetTrackingMode(int mode, win::BOOL selectFirst = win::TRUE, win::BOOL keyboard = win::FALSE) override;
    win::BOOL IsVisible() const override;
    // Takes the icon id and every item of the other list.
    void CopyItems(const CSTKControlComboBoxList* source);

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // The site hands the list's drawing requests back to it.
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    // With command bars and a list icon id, the rows are the icon's
    // height + 4.
    void applyIconItemHeight();

    int m_nListIconId = -1;
    win::DWORD m_dwListStyle = 0;
    // The open list holds one count of the mouse manager's lock.
    win::BOOL m_bHoldsMouseLock = win::FALSE;
};

}  // namespace VNT
