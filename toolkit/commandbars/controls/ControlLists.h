// Controls standing for lists that change while the program runs: the
// open MDI windows, the workspace (tab group) commands, the recent files,
// the verbs of the selected embedded object and the tool bars. Each sits
// in a menu as a placeholder; before every layout of its bar it removes
// the items it made last time and inserts fresh temporary ones after
// itself, hiding itself while it has expanded (in customise mode it shows
// itself instead so that it can be moved). Also the grid selector, a
// control for choosing a number of columns and rows.
#pragma once

#include "toolkit/commandbars/controls/ControlKinds.h"

namespace win {
class CRecentFileList;
}

namespace VNT {

class CSTKCommandBar;

// Ids the placeholders are made for.
constexpr int kIdWindowList = 35000;
constexpr int kIdWorkspaceActions = 35002;
constexpr int kIdRecentFileListType = 35003;
constexpr int kIdRecentFileFirst = 57616;
constexpr int kIdOleVerbs = 57872;
constexpr int kIdToolBarsList = 59392;
// The help id and prompt string of window-list items.
constexpr int kIdActivateWindow = 61215;
// The first id of a workspace command and the last.
constexpr int kIdTabGroupFirst = 9155;
constexpr int kIdTabGroupLast = 9158;
// The selector's notification: the selection changed.
constexpr win::UINT STKN_SELECTOR_CHANGED = 4102;
// Control flag of items that set their own state (no command-UI update).
constexpr win::DWORD kListItemFlags = stkFlagManualUpdate;

// A list entry's caption: every "&" doubled, then the number in front:
// "&1 " to "&9 ", "1&0 ", then "11 " and on without a mnemonic; 0 puts no
// number.
win::CString STKNumberedCaption(const win::CString& text, int number);
// Every "&" doubled so that it shows.
win::CString STKDoubleAmpersands(const win::CString& text);

// A list placeholder for the id (and menu text) of a new control; null for
// other ids.
CSTKControl* STKCreateListControl(int id, const win::CString& menuText);

class CSTKControlWindowList : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlWindowList)
public:
    void OnCalcDynamicSize(win::DWORD mode) override;
    // The first id MDI children are looked up from, shared by every window
    // list: 65280, or 32768 or 1 once an active child with an id in
    // 32768..32814 or 1..46 was seen.
    static int GetFirstMdiChildId();
    static void SetFirstMdiChildId(int id);
};

class CSTKControlWorkspaceActions : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlWorkspaceActions)
public:
    void OnCalcDynamicSize(win::DWORD mode) override;
};

class CSTKControlRecentFileList : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlRecentFileList)
public:
    void OnCalcDynamicSize(win::DWORD mode) override;
    // The application's recent-file list (null without one).
    virtual win::CRecentFileList* GetRecentFileList() const;
    virtual int GetFirstId() const { return kIdRecentFileFirst; }
};

class CSTKControlOleItems : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlOleItems)
public:
    void OnCalcDynamicSize(win::DWORD mode) override;
};

// One item of the tool-bars list: toggles the tool bar whose index among
// the command bars' bars is its tag.
class CSTKControlToolbar : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlToolbar)
public:
    void OnExecute() override;
};

class CSTKControlToolbars : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlToolbars)
public:
    using CSTKControlToolbar = VNT::CSTKControlToolbar;

    void OnCalcDynamicSize(win::DWORD mode) override;
    // Adds an item per tool bar that may be closed, from the index on, with
    // the id; the first starts a group when group is set. With
    // customiseEntry (and customizable command bars) a customise button
    // follows as a new group.
    static void FillToolBarsList(CSTKCommandBar* bar, int index, int id, win::BOOL customiseEntry, win::BOOL group);
};

class CSTKControlSelector : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlSelector)
public:
    // The most columns or rows a selector offers.
    static constexpr int kMaxItems = 64;

    CSTKControlSelector() { m_controlType = stkControlError; }

    win::SIZE GetItemsCount() const { return m_szItemsCount; }
    win::SIZE GetItemsMax() const { return m_szItemsMax; }
    win::SIZE GetItemSize() const { return m_szItem; }
    // The columns and rows shown at first, the most, and a cell's size.
    void SetItems(win::SIZE count, win::SIZE most, win::SIZE item);
    win::SIZE GetSelection() const { return m_szSelected; }
    win::SIZE GetLastExecuted() const { return m_szExecuted; }
    win::SIZE GetShownCount() const { return m_szShown; }
    // Stores a changed (or forced) selection, redraws and notifies 4102.
    void SetSelection(int columns, int rows, win::BOOL force = win::FALSE);

    win::SIZE GetSize(win::CDC* dc) override;
    void Draw(win::CDC* dc) override;
    void OnCalcDynamicSize(win::DWORD mode) override;
    void OnMouseMove(win::POINT point) override;
    win::BOOL OnLButtonUp(win::POINT point) override;
    win::BOOL OnSetSelected(int selected) override;
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;
    // Draws the content of one cell (nothing here).
    virtual void DrawItem(win::CDC* dc, const win::RECT& rect, win::COLORREF textColor);

private:
    win::SIZE m_szItemsCount{5, 4};
    win::SIZE m_szItemsMax{12, 12};
    win::SIZE m_szSelected{0, 0};
    win::SIZE m_szItem{28, 28};
    win::SIZE m_szExecuted{0, 0};
    win::SIZE m_szShown{5, 4};
    win::BOOL m_bResizing = win::FALSE;
};

}  // namespace VNT
