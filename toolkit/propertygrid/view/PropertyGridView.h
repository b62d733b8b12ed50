// The rows of a property grid: an owner-drawn list box whose rows are the
// visible items. It decides which items have rows (categories, expansion,
// sort order, hidden items), keeps the selection and the selected item's
// editors in step, routes mouse and keyboard to the selected item, drags
// the name/value divider and shows cut-off texts in an in-place tip.
#pragma once

#include "platform/mfc/controls/CListBox.h"
#include "platform/mfc/strings/CString.h"
#include "toolkit/common/system/Accessible.h"

namespace VNT {

class CSTKPropertyGrid;
class CSTKPropertyGridItem;
class CSTKPropertyGridItems;
class CSTKPropertyGridPaintManager;
class CSTKPropertyGridInplaceButton;
class CSTKPropertyGridView;

// Registers (once) a window class of the framework's default procedure
// with the arrow cursor; answers the name.
const char* STKPropertyGridRegisterClass(const char* name);

// The window that shows a caption or value that does not fit.
class CSTKPropertyGridToolTip : public win::CWnd {
public:
    explicit CSTKPropertyGridToolTip(CSTKPropertyGridView* view) : m_pView(view) {}
    // Shows the text over the screen rectangle in the item's font.
    void Activate(win::BOOL activate, CSTKPropertyGridItem* item = nullptr, win::BOOL valuePart = win::FALSE);
    void SetTipText(const char* text, const win::RECT& screenRect) {
        m_strText = text;
        m_rcScreen = screenRect;
    }
    const win::RECT& GetScreenRect() const { return m_rcScreen; }
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    win::HFONT m_hFont = nullptr;
    CSTKPropertyGridView* m_pView;
    win::CString m_strText;
    win::RECT m_rcScreen{};
};

class CSTKPropertyGridView : public win::CListBox, public CSTKAccessible {
    DECLARE_INTERFACE_MAP()

public:
    CSTKPropertyGridView();
    ~CSTKPropertyGridView() override;
    CSTKPropertyGridView(const CSTKPropertyGridView&) = delete;
    CSTKPropertyGridView& operator=(const CSTKPropertyGridView&) = delete;

    virtual void ShowToolTip(win::POINT point);

    // Content.
    CSTKPropertyGridItem* AddCategory(const char* caption, CSTKPropertyGridItem* category = nullptr);
    CSTKPropertyGridItem* InsertCategory(int index, const char* caption, CSTKPropertyGridItem* category = nullptr);
    CSTKPropertyGridItems* GetCategories() const { return m_pCategories; }
    void SetPropertySort(int sort, win::BOOL force = win::FALSE, win::BOOL suspendRedraw = win::TRUE);
    int GetPropertySort() const { return m_properetySort; }
    void ResetContent();

    CSTKPropertyGridItem* GetItem(int index) const;
    CSTKPropertyGridItem* ItemFromPoint(win::POINT point) const;
    CSTKPropertyGridItem* GetSelectedItem() const;
    void SetFocusedButton(CSTKPropertyGridInplaceButton* button);
    CSTKPropertyGridInplaceButton* GetFocusedButton() const { return m_pFocusedButton; }
    CSTKPropertyGridInplaceButton* GetHotButton() const { return m_pHotButton; }
    void SetHotButton(CSTKPropertyGridInplaceButton* button);

    int GetDividerPos() const;
    void SetDividerPos(int x);
    void SetDividerMovable(win::BOOL movable) { m_bDividerMovable = movable; }
    void SetProportionalDivider(win::BOOL proportional) { m_bVariableSplitterPos = proportional; }
    win::BOOL IsDividerHit(int x) const;
    win::BOOL IsTrackingDivider() const { return m_bTracking; }

    win::LRESULT SendNotifyMessage(int code, win::LPARAM lParam);
    CSTKPropertyGridPaintManager* GetPaintManager() const;
    CSTKPropertyGrid* GetPropertyGrid() const { return m_pGrid; }
    void SetPropertyGrid(CSTKPropertyGrid* grid) { m_pGrid = grid; }
    int GetDefaultRowHeight() const { return m_nItemHeight; }
    const win::CString& GetTipText() const { return m_strTipText; }
    win::HWND GetTipWindow() const { return m_wndTip.GetSafeHwnd(); }

    // Row bookkeeping used by items.
    int InsertRow(CSTKPropertyGridItem* item, int index);
    int InsertChildRows(CSTKPropertyGridItem* item, int index);
    void RemoveChildRows(CSTKPropertyGridItem* item);
    void RefreshIndexes();
    void OnItemsChanged();
    // Runs the previous item's OnDeselect and the new item's OnSelect.
    void OnSelectionChanged();

    void Lock() { ++m_nLockUpdate; }
    void Unlock() {
        if (m_nLockUpdate > 0)
            --m_nLockUpdate;
    }
    int GetLockCount() const { return m_nLockUpdate; }
    void SetLockCount(int count) { m_nLockUpdate = count; }
    // Forgets references into an item that is being removed.
    void OnItemRemoved(CSTKPropertyGridItem* item);

    // The rows as a table for accessibility clients: child i is row i - 1.
    win::CCmdTarget* GetAccessibleOwner() override { return this; }
    win::HRESULT get_accParent(win::IUnknown** parent) override;
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;

    // The hot button's or the item's own tooltip under a point: its id, -1
    // for none.
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

    void DrawItem(win::DRAWITEMSTRUCT* item) override;
    void MeasureItem(win::MEASUREITEMSTRUCT* item) override;
    int CompareItem(win::COMPAREITEMSTRUCT*) override { return 0; }
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    // The messages WindowProc answers, one a message: each returns the
    // message's result, the list box's where the view only looks on.
    void relayToTip(win::UINT message);
    win::LRESULT onGetObject(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onEraseBkgnd(win::WPARAM wParam);
    win::LRESULT onNcCalcSize(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onNcPaint(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onSetCursor(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onLButtonDown(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onMouseMove(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onLButtonUp(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onLButtonDblClk(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onRButtonDown(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onSysKeyDown(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onFocusChange(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onSize(win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onKeyDown(win::UINT key, win::LPARAM lParam);
    win::LRESULT onChar(win::UINT ch, win::LPARAM lParam);
    win::LRESULT onScroll(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void onPaint();
    void hideTip();
    win::BOOL hasFocusInside() const;

    CSTKPropertyGrid* m_pGrid = nullptr;
    win::BOOL m_bTracking = win::FALSE;
    win::RECT m_rcToolTip{};
    double m_dDivider = 0.5;
    win::BOOL m_bVariableSplitterPos = win::TRUE;
    win::CString m_strTipText;
    int m_properetySort = 0;
    CSTKPropertyGridItem* m_pSelected = nullptr;
    CSTKPropertyGridItems* m_pCategories;
    CSTKPropertyGridToolTip m_wndTip;
    win::HCURSOR m_hCursor = nullptr;
    int m_nLockUpdate = 0;
    int m_nItemHeight = 0;
    win::BOOL m_bDividerMovable = win::TRUE;
    CSTKPropertyGridInplaceButton* m_pFocusedButton = nullptr;
    CSTKPropertyGridInplaceButton* m_pHotButton = nullptr;
    win::BOOL m_bRelaying = win::FALSE;

    friend class CSTKPropertyGrid;
};

}  // namespace VNT
