// Keyboard navigation of the docking panes and documents: a per-thread
// keyboard hook for the sites registered with it, and the window-select
// popup that Ctrl+Tab (documents) and Alt+F7 (panes) open. The popup lists
// the enabled panes in one column and the visible MDI children, in Z order,
// in columns of 15; Tab and the arrows move the selection while Ctrl is
// held, releasing Ctrl or any other key accepts it, a click outside
// cancels and gives the focus back.
#pragma once

#include "platform/mfc/window/CMiniFrameWnd.h"
#include "platform/window/WinTypes.h"

#include <map>
#include <vector>

namespace VNT {

class CSTKDockingPane;
class CSTKDockingPaneManager;

// Options of a site registered with the hook.
constexpr win::DWORD STK_DOCKINGPANE_KEY_ALTMINUS = 0x1;  // Alt+minus: the active pane's move menu
constexpr win::DWORD STK_DOCKINGPANE_KEY_ALTF6 = 0x2;     // Alt+(Shift+)F6: next or previous pane
constexpr win::DWORD STK_DOCKINGPANE_KEY_ALTF7 = 0x4;     // Alt+F7: the popup among the panes
constexpr win::DWORD STK_DOCKINGPANE_KEY_CTRLTAB = 0x8;   // Ctrl+(Shift+)Tab: the popup among the documents

// Entries per column and the popup's measures.
constexpr int kSTKWindowSelectRows = 15;
constexpr int kSTKWindowSelectColumnWidth = 175;

class CSTKDockingPaneWindowSelect : public win::CMiniFrameWnd {
public:
    enum Kind { kindPane = 0, kindDocument = 1, kindFrame = 2 };
    struct CItem {
        win::RECT rc{};
        CSTKDockingPane* pane = nullptr;
        win::HWND hwnd = nullptr;
        int index = 0;
        int column = 0;
        int row = 0;
        int kind = kindPane;
    };
    struct CColumn {
        int first = 0;
        int last = -1;
    };

    CSTKDockingPaneWindowSelect();
    ~CSTKDockingPaneWindowSelect() override;

    // Builds, shows and runs the popup; FALSE when it could not be shown.
    win::BOOL Show();

    virtual win::CString GetItemCaption(const CItem* item) const;
    virtual win::CString GetItemDescription(const CItem* item) const;
    virtual win::CString GetItemPath(const CItem* item) const;
    // Builds the entries and columns and sizes the window.
    virtual void Reposition();

    int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
    const CItem* GetItem(int index) const;
    const CItem* GetSelected() const { return GetItem(m_nSelected); }
    int GetColumnCount() const { return static_cast<int>(m_arrColumns.size()); }
    CColumn GetColumn(int index) const { return m_arrColumns[static_cast<size_t>(index)]; }
    int GetFirstDocument() const { return m_nFirstDocument; }
    int GetPaneCount() const { return m_nPaneCount; }
    win::SIZE GetPopupSize() const { return m_szPopup; }
    // The headers as painted: "Active Files" alone without pane entries.
    std::vector<win::CString> GetHeaders() const;
    // The modal loop's answer: IDOK, IDCANCEL or 0 before the end.
    int GetResult() const { return m_nResult; }
    // One key as the popup handles it; FALSE when it ended the loop.
    win::BOOL OnKey(win::UINT key);

    CSTKDockingPaneManager* m_pManager = nullptr;
    win::BOOL m_bPanesMode = win::FALSE;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // Deleted by the one that made it, never by its window.
    void PostNcDestroy() override {}

private:
    void select(int index);
    void finish(int result);
    int hitTest(win::POINT pt) const;
    int itemHeight() const;
    void paint(win::HDC target);

    std::vector<CItem> m_arrItems;
    std::vector<CColumn> m_arrColumns;
    int m_nSelected = -1;
    int m_nFirstDocument = 0;
    int m_nPaneCount = 0;
    win::SIZE m_szPopup{};
    win::CString m_strTitlePanes;
    win::CString m_strTitleFiles;
    win::HFONT m_hFont = nullptr;
    win::HFONT m_hFontBold = nullptr;
    win::HCURSOR m_hHandCursor = nullptr;
    win::BOOL m_bRunning = win::FALSE;
    int m_nResult = 0;
};

// One per thread: the thread's keyboard hook while at least one site is
// registered.
class CSTKDockingPaneKeyboardHook {
public:
    using PopupFactory = CSTKDockingPaneWindowSelect* (*)();

    static CSTKDockingPaneKeyboardHook& ThreadHook();

    // Registers the manager's site with the options (or removes it).
    void Install(CSTKDockingPaneManager* manager, win::DWORD options, win::BOOL install);
    win::BOOL IsInstalled() const { return m_hHook != nullptr; }
    // The manager of the registered site that holds the focus (NULL when
    // none does or its site is disabled).
    CSTKDockingPaneManager* FindManager() const;
    // A key pressed; TRUE when it is swallowed.
    win::BOOL OnKeyDown(win::UINT key);
    CSTKDockingPaneWindowSelect* GetActivePopup() const { return m_pActivePopup; }
    // What makes the popup (a subclass may be substituted).
    PopupFactory m_pfnCreatePopup = nullptr;

private:
    struct Site {
        CSTKDockingPaneManager* manager = nullptr;
        win::DWORD options = 0;
    };
    static win::LRESULT hookProc(int code, win::WPARAM wParam, win::LPARAM lParam);
    win::BOOL runPopup(CSTKDockingPaneManager* manager, win::BOOL panesMode);
    win::DWORD optionsOf(const CSTKDockingPaneManager* manager) const;

    win::HHOOK m_hHook = nullptr;
    std::map<win::HWND, Site> m_mapSites;
    CSTKDockingPaneWindowSelect* m_pActivePopup = nullptr;
};

}  // namespace VNT
