// The report's column header: lays the columns out over the control's
// width, draws the group-by box above the header row, and turns mouse
// gestures on the header row and the group-by box into column operations
// (click to sort or group, drag to move, group, ungroup or hide).
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/CDC.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"

#include <memory>
#include <vector>

namespace VNT {

class CSTKPropExchange;
class CSTKReportColumn;
class CSTKReportColumns;
class CSTKReportControl;
class CSTKReportHeaderDragWnd;
class CSTKReportHeaderDropWnd;

// Where a dragged column is.
constexpr int kSTKHeaderDragNone = 0;
constexpr int kSTKHeaderDragOutside = 1;
constexpr int kSTKHeaderDragHeader = 2;
constexpr int kSTKHeaderDragGroupBox = 4;
constexpr int kSTKHeaderDragFieldChooser = 8;

// The header's mouse modes.
constexpr int kSTKHeaderModeNone = 0;
constexpr int kSTKHeaderModeDivider = 1;
constexpr int kSTKHeaderModePressed = 2;
constexpr int kSTKHeaderModeDragging = 3;

// Notification codes the header sends through the control.
constexpr int kSTKReportNotifySortOrderChanging = -67;
constexpr int kSTKReportNotifySortOrderChanged = -56;
constexpr int kSTKReportNotifyColumnOrderChanged = -55;
constexpr int kSTKReportNotifyColumnWidthChanged = -68;

// The control's timer of the header drag's automatic scroll.
constexpr win::UINT_PTR kSTKHeaderAutoScrollTimer = 1;

// The automatic horizontal scroll of a column dragged `overhang` pixels
// past the control's edge: the step in pixels and the next interval in
// milliseconds; a step of 0 when nothing sticks out.
struct STKHeaderAutoScroll {
    int step = 0;
    int interval = 0;
};
STKHeaderAutoScroll STKHeaderAutoScrollFor(int overhang);

class CSTKReportHeader : public win::CCmdTarget {
public:
    CSTKReportHeader(CSTKReportControl* control, CSTKReportColumns* columns);
    // Destroys the drag image and the drop arrows.
    ~CSTKReportHeader() override;

    // With auto column sizing the visible columns from position firstIndex
    // on share `width`: fixed columns keep their width, the auto-size ones
    // share the rest by their auto widths (each at least its minimum width,
    // the last one taking what is left). Without it the header is as wide
    // as its visible columns.
    void AdjustColumnsWidth(int width, int firstIndex = 0);
    void SetAutoColumnSizing(win::BOOL autoSizing);
    win::BOOL IsAutoColumnSizing() const { return m_bAutoColumnSizing; }
    // Automatic column sizing, as the studio's views ask for it.
    void SetFitToWidth(win::BOOL fit) { SetAutoColumnSizing(fit); }
    int GetWidth() const { return m_nHeaderWidth; }

    // The group-by box: its height for the current group columns, its
    // layout and drawing.
    int GetGroupByHeight() const;
    void LayoutGroupBy(const win::RECT& rect);
    void DrawGroupByControl(win::CDC* dc, const win::RECT& rect);
    // The footer row: the scrolled columns from the last to the first, then
    // the frozen ones over them, each under its header cell.
    void DrawFooter(win::CDC* dc, const win::RECT& rect, int leftOffset);
    // The box of the group column at that group position (empty outside).
    win::RECT GetGroupByColumnRect(int position) const;

    // Hit testing. The header row's columns sit at their laid-out places,
    // scrolled by the control's horizontal offset except the frozen ones.
    win::RECT GetColumnScreenRect(int visibleIndex) const;
    int HitTestHeaderColumnIndex(win::POINT point) const;
    CSTKReportColumn* HitTest(win::POINT point) const;
    int FindHeaderColumn(win::POINT point) const;
    int FindGroupByColumn(win::POINT point, win::BOOL exact) const;
    CSTKReportColumn* GetNextVisibleColumn(int index, int direction) const;

    // Divider resizing and best fit. The divider under the point: the
    // resizable column whose right edge lies within the capture range (with
    // auto sizing never the last visible or last resizable column).
    CSTKReportColumn* MouseOverColumnResizeArea(win::POINT point) const;
    // The widest the column may become (32000 without auto sizing).
    int GetMaxAvailWidth(CSTKReportColumn* column) const;
    // Gives the column that width; with auto sizing the columns after it
    // share what it gave up or took.
    void ResizeColumn(CSTKReportColumn* column, int width);
    // Fits the column to its caption and items, within GetMaxAvailWidth.
    void BestFit(CSTKReportColumn* column);
    // Follows the mouse with a line at the column's right edge until the
    // button is released (the column takes the width) or Escape or a lost
    // capture cancels.
    void TrackColumnResize(CSTKReportColumn* column, win::POINT point);
    // Scrolling by columns: the frozen columns' width, the scrollable
    // (visible, not frozen) columns in order and the position among them of
    // the first one in view.
    struct ScrollColumns {
        int frozenWidth = 0;
        std::vector<CSTKReportColumn*> columns;
        int current = 0;
    };
    ScrollColumns FindScrollColumns() const;
    win::BOOL IsLastVisibleColumn(const CSTKReportColumn* column) const;
    win::BOOL IsLastResizableColumn(const CSTKReportColumn* column) const;

    // Hot tracking: the column under the mouse, kept only in the column
    // styles that draw it apart (the pressed header column wins while a
    // button is down on it).
    void SetHotColumn(CSTKReportColumn* column);
    CSTKReportColumn* GetHotTrackingColumn() const;
    // The tip of the header column under the point: its own tooltip or its
    // caption, after "Sort by: " when a click sorts by it. Answers the
    // column's tool id, -1 for none. The text is malloc'ed for the caller.
    win::INT_PTR OnToolHitTest(win::POINT point, win::TOOLINFO* info) const;

    // Mouse gestures forwarded by the control (client coordinates).
    void OnLButtonDown(win::POINT point);
    void OnLButtonDblClk(win::POINT point);
    void OnMouseMove(win::UINT flags, win::POINT point);
    void OnLButtonUp(win::UINT flags, win::POINT point);
    void OnContextMenu(win::POINT point);
    void CancelMouseMode();
    int GetMouseMode() const { return m_nMouseMode; }
    int GetDragState() const { return m_nDragState; }
    int GetDropIndex() const { return m_nDropIndex; }
    CSTKReportColumn* GetDragColumn() const { return m_pDragColumn; }
    // While a column is dragged: its image, and the arrows at the drop
    // position (null when there is none).
    CSTKReportHeaderDragWnd* GetDragWnd() const { return m_pDragWnd.get(); }
    CSTKReportHeaderDropWnd* GetDropWnd() const { return m_pDropWnd.get(); }
    // Stores the drop position; answers -1 (no arrows) where a drop would
    // change nothing.
    int SetDropPosition(int index, win::BOOL inHeader);
    // Re-lays out after a change of the columns and tells the owner (-55).
    void OnColumnsChanged();
    // The drag's automatic horizontal scroll, from the control's timer.
    void OnAutoScrollTimer();

    // The header's switches (remove, resize, reorder, sort, auto sizing,
    // items in groups).
    void DoPropExchange(CSTKPropExchange* px);

    win::BOOL m_bAllowColumnRemove = win::TRUE;
    win::BOOL m_bAllowColumnResize = win::TRUE;
    win::BOOL m_bAllowColumnReorder = win::TRUE;
    win::BOOL m_bAllowColumnSort = win::TRUE;
    win::BOOL m_bShowItemsInGroups = win::FALSE;
    int m_nResizeCaptureRange = 3;
    // The column divider cursor (toolkit resource 9972).
    win::HCURSOR m_hResizeCursor = nullptr;

private:
    // The sort click on the pressed column (released without a drag).
    void clickColumn(CSTKReportColumn* column, win::BOOL shift);
    // The drop of a dragged column at the point.
    void dropColumn(CSTKReportColumn* column, win::UINT flags, win::POINT point);
    win::BOOL overHeaderRow(win::POINT point) const;
    win::BOOL overGroupBox(win::POINT point) const;
    win::RECT headerRect() const;
    int frozenCount() const;
    void notify(int code);
    // The column is still one of the collection's (a gesture may outlive
    // a change of the columns made by the owner meanwhile).
    win::BOOL isLive(const CSTKReportColumn* column) const;
    // The column may be resized by the user now.
    win::BOOL resizable(const CSTKReportColumn* column) const;
    // Starts, re-arms or stops the drag's automatic scroll for the pointer.
    void armAutoScroll(win::POINT point);
    // The drag image and drop arrows.
    void startDragImage(win::POINT point);
    void showDropArrows(int index, win::BOOL inHeader);
    void hideDropArrows();
    void destroyDragWindows();
    void stopAutoScroll();

    CSTKReportControl* m_pControl;
    CSTKReportColumns* m_pColumns;
    win::BOOL m_bAutoColumnSizing = win::TRUE;
    int m_nHeaderWidth = 0;
    int m_nMouseMode = kSTKHeaderModeNone;
    int m_nDragState = kSTKHeaderDragNone;
    int m_nDropIndex = -1;
    CSTKReportColumn* m_pDragColumn = nullptr;
    CSTKReportColumn* m_pHotTrackingColumn = nullptr;
    win::BOOL m_bDragHeader = win::FALSE;
    win::BOOL m_bDragGroupBox = win::FALSE;
    win::POINT m_ptMouseDown{};
    win::POINT m_ptLastDrag{};
    win::BOOL m_bAutoScrolling = win::FALSE;
    win::RECT m_rcGroupBy{};
    // The widths of the group boxes, in group order, as last laid out.
    std::vector<int> m_groupWidths;
    std::unique_ptr<CSTKReportHeaderDragWnd> m_pDragWnd;
    std::unique_ptr<CSTKReportHeaderDropWnd> m_pDropWnd;
};

}  // namespace VNT
