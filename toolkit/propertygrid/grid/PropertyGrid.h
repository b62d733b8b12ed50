// The property grid window: an optional sort toolbar at the top, the view
// of rows, a verbs pane of clickable commands and a help pane showing the
// selected item's caption and description, with splitters between them.
// It owns the paint manager of its theme and the in-place editors shared
// by all items, and tells its owner what happens through one message.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CToolBar.h"
#include "platform/mfc/window/CWnd.h"

#include <map>
#include <vector>

namespace VNT {

class CSTKPropertyGrid;
class CSTKPropertyGridItem;
class CSTKPropertyGridItems;
class CSTKPropertyGridView;
class CSTKPropertyGridPaintManager;
class CSTKPropertyGridInplaceEdit;
class CSTKPropertyGridInplaceList;
class CSTKImageManager;
class CSTKToolTipContext;

constexpr win::UINT STK_GRID_SORT_CATEGORIZED = 9501;
constexpr win::UINT STK_GRID_SORT_ALPHABETICAL = 9502;

// HitTest answers.
enum : int {
    STK_GRID_HIT_NONE = -1,
    STK_GRID_HIT_HELP_SPLITTER = 1,
    STK_GRID_HIT_VERB_SPLITTER = 2,
    STK_GRID_HIT_FIRST_VERB = 3,
};

class CSTKPropertyGridToolBar : public win::CToolBar {
public:
    CSTKPropertyGrid* m_pGrid = nullptr;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // The grid sets the buttons' states itself.
    void OnUpdateCmdUI(win::CFrameWnd*, win::BOOL) override {}

private:
    win::LRESULT paintOverBackground(win::WPARAM wParam, win::LPARAM lParam);
};

class CSTKPropertyGridVerb : public win::CCmdTarget {
public:
    const win::CString& GetCaption() const { return m_strCaption; }
    int GetID() const { return m_nID; }
    int GetIndex() const { return m_nIndex; }
    const win::RECT& GetPartRect() const { return m_rcPart; }
    win::POINT GetClickPoint() const { return m_ptClick; }

    win::CString m_strCaption;
    int m_nID = 0;
    int m_nIndex = -1;
    win::RECT m_rcPart{};
    win::POINT m_ptClick{};
};

class CSTKPropertyGridVerbs : public win::CCmdTarget {
public:
    explicit CSTKPropertyGridVerbs(CSTKPropertyGrid* grid) : m_pGrid(grid) {}
    ~CSTKPropertyGridVerbs() override;
    int GetCount() const { return static_cast<int>(m_verbs.size()); }
    win::BOOL IsEmpty() const { return m_verbs.empty(); }
    // Raises the invalid-argument exception outside the array.
    CSTKPropertyGridVerb* GetAt(int index) const;
    void Add(const char* caption, int id);
    void RemoveAll();

private:
    std::vector<CSTKPropertyGridVerb*> m_verbs;
    CSTKPropertyGrid* m_pGrid;
};

// What a refill keeps: expansion by item id, the selected and top items'
// ids and the sort order.
class CSTKPropertyGridUpdateContext : public win::CCmdTarget {
public:
    std::map<win::UINT, win::BOOL> m_mapState;
    win::UINT m_nSelected = 0;
    win::UINT m_nTopIndex = 0;
    int m_propertySort = 1;
};

class CSTKPropertyGrid : public win::CWnd {
public:
    CSTKPropertyGrid();
    ~CSTKPropertyGrid() override;
    CSTKPropertyGrid(const CSTKPropertyGrid&) = delete;
    CSTKPropertyGrid& operator=(const CSTKPropertyGrid&) = delete;

    virtual win::BOOL Create(const win::RECT& rect, win::CWnd* parent, win::UINT id, win::DWORD listStyle = 0);
    virtual CSTKPropertyGridView* CreateView();
    virtual void OnVerbClick(int index, win::POINT clientPoint);
    virtual void OnNavigate(int part, win::BOOL forward, CSTKPropertyGridItem* item);
    virtual win::LRESULT SendNotifyMessage(int code, win::LPARAM lParam);
    virtual void Reposition(int cx, int cy);
    virtual int HitTest(win::POINT point);
    virtual void OnSelectionChanged(CSTKPropertyGridItem* item);
    virtual void OnSortChanged();

    CSTKPropertyGridView& GetGridView();
    CSTKPropertyGridItem* AddCategory(const char* caption, CSTKPropertyGridItem* category = nullptr);
    CSTKPropertyGridItems* GetCategories();
    CSTKPropertyGridItem* GetSelectedItem();
    CSTKPropertyGridItem* FindItem(const char* caption);
    void SetPropertySort(int sort);
    int GetPropertySort();

    int GetBorderStyle() const { return m_nBorderStyle; }
    void SetBorderStyle(int style);
    void ShowToolBar(win::BOOL show = win::TRUE);
    win::BOOL IsToolBarVisible() const { return m_bToolBarVisible; }
    CSTKPropertyGridToolBar& GetToolBar() { return m_wndToolbar; }
    void ShowHelp(win::BOOL show = win::TRUE);
    win::BOOL IsHelpVisible() const { return m_bHelpVisible; }
    int GetHelpHeight() const { return m_nHelpHeight; }
    void SetHelpHeight(int height);
    win::BOOL IsVariableHelpHeight() const { return m_bVariableHelpHeight; }
    void SetVariableHelpHeight(win::BOOL variable) { m_bVariableHelpHeight = variable; }
    int GetVerbsHeight() const { return m_nVerbsHeight; }
    void SetVerbsHeight(int height);
    CSTKPropertyGridVerbs* GetVerbs() const { return m_pVerbs; }
    int GetFocusedVerb() const { return m_nFocusedVerb; }
    void OnVerbsChanged();
    void SetTheme(int theme);
    int GetCurrentTheme() const { return m_themeCurrent; }
    void SetCustomTheme(CSTKPropertyGridPaintManager* manager);
    CSTKPropertyGridPaintManager* GetPaintManager() const { return m_pPaintManager; }
    void SetStandardColors();
    void RedrawControl();
    void Refresh();
    void SetTopIndex(int row);
    void RecalcLayout();
    void ResetContent();
    void BeginUpdate(CSTKPropertyGridUpdateContext& context);
    void EndUpdate(CSTKPropertyGridUpdateContext& context);
    void UpdateToolBarState();
    void HighlightChangedItems(win::BOOL highlight) {
        m_bHighlightChanged = highlight;
        RedrawControl();
    }
    win::BOOL IsHighlightChangedItems() const { return m_bHighlightChanged; }
    void SetVariableItemsHeight(win::BOOL variable) { m_bVariableItemsHeight = variable; }
    win::BOOL IsVariableItemsHeight() const { return m_bVariableItemsHeight; }
    void SetShowInplaceButtonsAlways(win::BOOL show) { m_bShowInplaceButtonsAlways = show; }
    win::BOOL GetShowInplaceButtonsAlways() const { return m_bShowInplaceButtonsAlways; }
    void SetHideSelection(win::BOOL hide) { m_bHideSelection = hide; }
    win::BOOL GetHideSelection() const { return m_bHideSelection; }
    void EnableToolTips(win::BOOL enable) { m_bEnableTooltips = enable; }
    win::BOOL GetToolTipsEnabled() const { return m_bEnableTooltips; }
    void NavigateItems(win::BOOL tabThroughRows) { m_bTabItems = tabThroughRows; }
    // The grid's own image manager, or the toolkit's when it has none.
    CSTKImageManager* GetImageManager() const;
    // Takes the manager (which may be null), releasing the old one.
    void SetImageManager(CSTKImageManager* manager);
    // Tooltips of the toolbar and the view.
    CSTKToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    CSTKPropertyGridInplaceEdit& GetInplaceEdit() { return *m_pInplaceEdit; }
    CSTKPropertyGridInplaceList& GetInplaceList() { return *m_pInplaceListBox; }
    // The window that hears notifications (the owner, else the parent).
    void SetNotifyWindow(win::HWND hwnd) { m_hNotifyWnd = hwnd; }
    // Drags a splitter from the given client y; used by WM_LBUTTONDOWN.
    void TrackSplitter(int hit, int y);
    // Where the last splitter drag's tracker ended (client y), -1 before one.
    int GetLastTrackerTop() const { return m_nLastTracker; }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;

protected:
    void CreateViewWindow(win::DWORD style);
    void CreateToolBar();
    void onKeyDown(win::UINT key);
    void onSetFocus(win::HWND from);

    int m_nHelpHeight = 58;
    int m_nVerbsHeight = 25;
    win::BOOL m_bHideSelection = win::FALSE;
    win::BOOL m_bHelpVisible = win::TRUE;
    win::BOOL m_bEnableTooltips = win::TRUE;
    win::BOOL m_bVariableHelpHeight = win::TRUE;
    win::BOOL m_bToolBarVisible = win::FALSE;
    CSTKPropertyGridToolBar m_wndToolbar;
    win::HCURSOR m_hCursorSplit = nullptr;
    win::HCURSOR m_hCursorHand = nullptr;
    win::BOOL m_bTabItems = win::FALSE;
    CSTKPropertyGridVerbs* m_pVerbs;
    win::BOOL m_bVerbsVisible = win::FALSE;
    int m_themeCurrent = 0;
    CSTKPropertyGridPaintManager* m_pPaintManager;
    int m_nFocusedVerb = -1;
    CSTKPropertyGridView* m_pView = nullptr;
    win::BOOL m_bHighlightChanged = win::FALSE;
    win::BOOL m_bVariableItemsHeight = win::FALSE;
    win::BOOL m_bPreSubclassWindow = win::TRUE;
    CSTKPropertyGridInplaceEdit* m_pInplaceEdit;
    CSTKPropertyGridInplaceList* m_pInplaceListBox;
    win::BOOL m_bShowInplaceButtonsAlways = win::FALSE;
    win::BOOL m_bVerbActivate = win::FALSE;
    int m_nBorderStyle = 2;
    win::HWND m_hNotifyWnd = nullptr;
    int m_nLastTracker = -1;
    win::HBITMAP m_hToolBarBitmap = nullptr;
    CSTKImageManager* m_pImageManager;
    CSTKToolTipContext* m_pToolTipContext;
};

}  // namespace VNT
