// One column of a report: which record item it shows, its caption, widths,
// alignment, sort direction, visibility and the default edit options of its
// items. Columns are reference counted; the columns collection holds one
// reference to each.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/win/WinBase.h"

namespace VNT {

class CSTKPropExchange;
class CSTKReportColumns;
class CSTKReportControl;
class CSTKReportRecordItemEditOptions;

class CSTKReportColumn : public win::CCmdTarget {
public:
    // The width is both the auto-size weight and the current width; autoSize
    // makes the column both auto-sized and resizable.
    CSTKReportColumn(int itemIndex, const char* caption, int width, win::BOOL autoSize = win::TRUE, int iconId = -1,
                     win::BOOL sortable = win::TRUE, win::BOOL visible = win::TRUE);
    ~CSTKReportColumn() override;

    virtual void DoPropExchange(CSTKPropExchange* px);

    const win::CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const char* caption) { m_strCaption = caption; }
    // The header's tip for the column (empty: the caption).
    const win::CString& GetTooltip() const { return m_strTooltip; }
    void SetTooltip(const char* tip) { m_strTooltip = tip; }
    const win::CString& GetInternalName() const { return m_strInternalName; }
    void SetInternalName(const char* name) { m_strInternalName = name; }
    int GetItemIndex() const { return m_nItemIndex; }
    // The position in the owner's columns; -1 without an owner.
    int GetIndex() const;
    CSTKReportControl* GetControl() const;
    CSTKReportColumns* GetColumns() const { return m_pColumns; }

    win::BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(win::BOOL visible = win::TRUE);
    win::BOOL IsFilterable() const { return m_bFilterable; }
    void SetFilterable(win::BOOL filterable) { m_bFilterable = filterable; }
    win::BOOL IsSortable() const { return m_bSortable; }
    win::BOOL IsGroupable() const { return m_bGroupable; }
    void SetGroupable(win::BOOL groupable) { m_bGroupable = groupable; }
    win::BOOL IsShowInFieldChooser() const { return m_bShowInFieldChooser; }
    void SetShowInFieldChooser(win::BOOL show) { m_bShowInFieldChooser = show; }
    win::BOOL IsEditable() const { return m_bEditable; }
    void SetEditable(win::BOOL editable) { m_bEditable = editable; }

    win::BOOL IsSortedIncreasing() const { return m_bSortIncreasing; }
    win::BOOL IsSortedDecreasing() const { return !m_bSortIncreasing; }
    void SetSortIncreasing(win::BOOL increasing) { m_bSortIncreasing = increasing; }
    win::BOOL IsSorted() const;
    win::BOOL ShowsSortArrow() const;
    win::BOOL GetDrawSortArrowWhenGrouped() const { return m_bSortArrowWhenGrouped; }
    void SetDrawSortArrowWhenGrouped(win::BOOL draw) { m_bSortArrowWhenGrouped = draw; }

    win::BOOL IsTreeColumn() const;
    void SetTreeColumn(win::BOOL tree);
    // The tree-column switch of the studio's views.
    void MarkTreeColumn(win::BOOL tree) { SetTreeColumn(tree); }

    win::BOOL IsResizable() const { return m_bIsResizable; }
    win::BOOL IsAutoSize() const { return m_bAutoSize; }
    // The tree indent when this is the first visible column, else 0.
    int GetIndent() const;
    int GetWidth() const;
    int GetMinWidth() const;
    void SetMinWidth(int width) { m_nMinWidth = width; }
    int GetAutoWidth() const { return m_nMaxItemWidth; }
    int GetStaticWidth() const { return m_nColumnStaticWidth; }
    void SetWidth(int width);
    // The widest a column is: stored widths are held to it.
    static constexpr int kMaxWidth = 32000;
    // The width that shows the caption (+ 6, + 27 with the sort arrow),
    // raised to the widest item measured (in best-fit mode 1 every row's)
    // and to the widest item drawn.
    int GetBestFitWidth();
    // Printing: this column's share of the page width; 0 when hidden.
    int GetPrintWidth(int totalWidth) const;

    int GetAlignment() const;
    void SetAlignment(int alignment) { m_nAlignment = alignment; }
    int MirrorAlignment(int alignment) const;
    int GetHeaderAlignment() const;
    void SetHeaderAlignment(int alignment) { m_nHeaderAlignment = alignment; }
    int GetFooterAlignment() const;
    const win::CString& GetFooterText() const { return m_strFooterText; }
    void SetFooterText(const char* text) { m_strFooterText = text; }
    void SetFooterAlignment(int alignment) { m_nFooterAlignment = alignment; }

    CSTKReportRecordItemEditOptions* GetEditOptions() const { return m_pEditOptions; }
    int GetIconID() const { return m_nIconID; }
    win::BOOL GetDrawFooterDivider() const { return m_bDrawFooterDivider; }
    void SetDrawFooterDivider(win::BOOL draw) { m_bDrawFooterDivider = draw; }
    win::BOOL IsAllowDrag() const { return m_bAllowDrag; }
    void SetAllowDrag(win::BOOL allow) { m_bAllowDrag = allow; }
    win::BOOL IsAllowRemove() const { return m_bAllowRemove; }
    void SetAllowRemove(win::BOOL allow) { m_bAllowRemove = allow; }
    // 1: best fit measures every row's item; other values the header only.
    int GetBestFitMode() const { return m_nBestFitMode; }
    // The vertical grid line after the column in header and footer record
    // rows.
    win::BOOL m_bDrawHeaderRowsVGrid = win::TRUE;
    win::BOOL m_bDrawFooterRowsVGrid = win::TRUE;
    // Raises the widest item width drawn so far.
    void NoteItemWidth(int width) { m_nMaxItemWidth = width > m_nMaxItemWidth ? width : m_nMaxItemWidth; }
    // Where the header laid the column out (unscrolled client coordinates).
    win::RECT GetRect() const { return m_rcColumn; }
    void SetRect(const win::RECT& rect) { m_rcColumn = rect; }
    void SetBestFitMode(int mode) { m_nBestFitMode = mode; }

private:
    friend class CSTKReportColumns;
    friend class CSTKReportHeader;

    win::CString m_strInternalName;
    win::CString m_strCaption;
    win::CString m_strTooltip;
    int m_nItemIndex;
    win::CString m_strFooterText;
    win::BOOL m_bDrawFooterDivider = win::TRUE;
    win::BOOL m_bSortIncreasing = win::TRUE;
    win::BOOL m_bSortable;
    win::BOOL m_bGroupable = win::TRUE;
    win::BOOL m_bSortArrowWhenGrouped = win::TRUE;
    win::BOOL m_bAllowDrag = win::TRUE;
    win::BOOL m_bAllowRemove = win::TRUE;
    CSTKReportColumns* m_pColumns = nullptr;
    int m_nIconID;
    win::BOOL m_bVisible;
    win::BOOL m_bFilterable = win::TRUE;
    win::BOOL m_bIsResizable;
    win::RECT m_rcColumn{};
    win::RECT m_rcGroupBy{};
    int m_nMinWidth = 10;
    int m_nMaxItemWidth;
    int m_nAlignment = 0;
    int m_nHeaderAlignment = -1;
    int m_nFooterAlignment = -1;
    int m_nColumnAutoWidth;
    int m_nColumnStaticWidth;
    win::BOOL m_bAutoSize;
    win::BOOL m_bShowInFieldChooser = win::TRUE;
    win::BOOL m_bEditable = win::TRUE;
    int m_nBestFitMode = 0;
    CSTKReportRecordItemEditOptions* m_pEditOptions;
};

}  // namespace VNT
