/*
 * Answers how wide a report column is on screen and on paper, how it is aligned and what state it
 * shows. Position, sorting, tree role and indent are not kept here: they are asked of the owning
 * collection through m_pColumns, and the control is reached the same way, so a column without an
 * owner gives neutral answers such as -1, 0 or FALSE. SetVisible and SetWidth make the control lay
 * out again, while DoPropExchange writes the fields directly and leaves the layout to its caller.
 */
#include "toolkit/reportcontrol/columns/ReportColumn.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

#include <algorithm>
#include <utility>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

CSTKReportColumn::CSTKReportColumn(int itemIndex, const char* caption, int width, BOOL autoSize, int iconId,
                                   BOOL sortable, BOOL visible)
    : m_strCaption(caption),
      m_nItemIndex(itemIndex),
      m_bSortable(sortable),
      m_nIconID(iconId),
      m_bVisible(visible),
      m_bIsResizable(autoSize),
      m_nMaxItemWidth(0),
      m_nColumnAutoWidth(width),
      m_nColumnStaticWidth(width),
      m_bAutoSize(autoSize),
      m_pEditOptions(new CSTKReportRecordItemEditOptions) {}

CSTKReportColumn::~CSTKReportColumn() { m_pEditOptions->InternalRelease(); }

int CSTKReportColumn::GetIndex() const { return m_pColumns ? m_pColumns->IndexOf(this) : -1; }

CSTKReportControl* CSTKReportColumn::GetControl() const { return m_pColumns ? m_pColumns->GetControl() : nullptr; }

void CSTKReportColumn::SetVisible(BOOL visible) {
    // Both sides are negated so that two different nonzero values count as the same state and
    // cause no new layout.
    if (!visible == !m_bVisible)
        return;
    m_bVisible = visible ? TRUE : FALSE;
    if (GetControl()) {
        GetControl()->ArrangeLayout();
        GetControl()->UpdateFieldChooser();
    }
}

BOOL CSTKReportColumn::IsSorted() const { return m_pColumns && m_pColumns->GetSortOrder()->IndexOf(this) != -1; }

BOOL CSTKReportColumn::ShowsSortArrow() const {
    if (!m_pColumns)
        return FALSE;
    return IsSorted() || (m_pColumns->GetGroupsOrder()->IndexOf(this) != -1 && m_bSortArrowWhenGrouped);
}

BOOL CSTKReportColumn::IsTreeColumn() const { return m_pColumns && m_pColumns->GetTreeColumn() == this; }

void CSTKReportColumn::SetTreeColumn(BOOL tree) {
    if (!m_pColumns)
        return;
    // Switching the role off on a column that does not hold it must not take it from the column
    // that does.
    if (tree)
        m_pColumns->SetTreeColumn(this);
    else if (m_pColumns->GetTreeColumn() == this)
        m_pColumns->SetTreeColumn(nullptr);
}

int CSTKReportColumn::GetIndent() const {
    if (!m_pColumns || m_pColumns->GetFirstVisibleColumn() != this || !GetControl())
        return 0;
    return GetControl()->GetGroupIndent();
}

// A column that is not resizable grows by the indent: with a static width of 100 and an indent of
// 20 it is 120 wide, a resizable one 100.
int CSTKReportColumn::GetWidth() const { return m_nColumnStaticWidth + (m_bIsResizable ? 0 : GetIndent()); }

int CSTKReportColumn::GetMinWidth() const {
    // A column neither resizable nor auto-sized may not shrink, so its static width is its
    // minimum.
    return (m_bIsResizable || m_bAutoSize ? m_nMinWidth : m_nColumnStaticWidth) + GetIndent();
}

void CSTKReportColumn::SetWidth(int width) {
    m_nColumnStaticWidth = width;
    m_nColumnAutoWidth = width;
    if (GetControl())
        GetControl()->ArrangeLayout();
}

int CSTKReportColumn::GetBestFitWidth() {
    CSTKReportControl* control = GetControl();
    // Without a window there is no device context to measure with, so the widest item drawn so far
    // has to do.
    if (!control || !control->GetSafeHwnd())
        return std::max(m_nMaxItemWidth, 0);
    CSTKReportPaintManager* paint = control->GetPaintManager();
    win::CClientDC dc(control);
    win::HGDIOBJ old = win::SelectObject(dc, paint->GetCaptionFont()->GetSafeHandle());
    int width = paint->GetTextWidth(&dc, m_strCaption) + 6;
    win::SelectObject(dc, old);
    if (ShowsSortArrow())
        width += 27;
    return std::max({width, control->CalcColumnBestFit(this), m_nMaxItemWidth});
}

// Visible columns without auto-size take their full width first; the auto-sized ones then share
// the rest in column order, weighted by static width. With a page of 500, one fixed column of 100
// and auto-sized ones of 100 and 300, the first gets 400 * 100 / 400 = 100 and the last the
// remaining 300. Minimum widths still hold when nothing is left, so the sum can exceed the page.
int CSTKReportColumn::GetPrintWidth(int totalWidth) const {
    if (!m_bVisible || !m_pColumns)
        return 0;
    int left = totalWidth;
    long long autoTotal = 0;
    const CSTKReportColumn* last = nullptr;
    for (int i = 0; i < m_pColumns->GetCount(); ++i) {
        const CSTKReportColumn* c = m_pColumns->GetAt(i);
        if (!c->IsVisible())
            continue;
        if (c->IsAutoSize()) {
            autoTotal += c->m_nColumnStaticWidth;
            last = c;
        } else {
            left -= c->GetWidth();
        }
    }
    if (!m_bAutoSize)
        return GetWidth();
    for (int i = 0; i < m_pColumns->GetCount(); ++i) {
        const CSTKReportColumn* c = m_pColumns->GetAt(i);
        if (!c->IsVisible() || !c->IsAutoSize())
            continue;
        // The last auto-sized column takes the remainder, so pixels lost to integer division do
        // not leave a gap.
        if (c == last)
            return std::max(c->GetMinWidth(), left);
        // The product is formed in 64 bits because it can exceed an int; the divisor is at least 1
        // because stored widths may all be 0.
        const long long share = static_cast<long long>(left) * c->m_nColumnStaticWidth / std::max(autoTotal, 1LL);
        const int taken = std::max(c->GetMinWidth(), static_cast<int>(share));
        if (c == this)
            return taken;
        // Weight and space shrink together, so a column raised to its minimum is paid for by those
        // after it.
        left -= taken;
        autoTotal -= c->m_nColumnStaticWidth;
    }
    return 0;
}

int CSTKReportColumn::MirrorAlignment(int alignment) const {
    CSTKReportControl* control = GetControl();
    // Swaps 0 and 2. A second call undoes the first, so an alignment must pass through here once.
    if (control && control->GetPaintManager()->m_bRevertAlignment)
        return alignment ^ 2;
    return alignment;
}

int CSTKReportColumn::GetAlignment() const { return MirrorAlignment(m_nAlignment); }

namespace {

// An own alignment is returned as set, without mirroring; -1 means none was set. GetAlignment has
// already mirrored its result, so only the fallback 0 is mirrored here.
int derivedAlignment(const CSTKReportColumn& column, int own) {
    if (own != -1)
        return own;
    CSTKReportControl* control = column.GetControl();
    if (control && control->GetPaintManager()->m_bUseColumnTextAlignment)
        return column.GetAlignment();
    return column.MirrorAlignment(0);
}

}  // namespace

int CSTKReportColumn::GetHeaderAlignment() const { return derivedAlignment(*this, m_nHeaderAlignment); }

int CSTKReportColumn::GetFooterAlignment() const { return derivedAlignment(*this, m_nFooterAlignment); }

void CSTKReportColumn::DoPropExchange(CSTKPropExchange* px) {
    PX_Bool(px, "SortIncreasing", m_bSortIncreasing, TRUE);
    PX_Bool(px, "Visible", m_bVisible, TRUE);
    PX_Int(px, "Alignment", m_nAlignment, 0);
    // Stored widths from outside stay where widths can be added up, each
    // held before the next read (a damaged store stops at any read).
    for (auto [key, field] : {std::pair<const char*, int*>{"StaticWidth", &m_nColumnStaticWidth},
                              std::pair<const char*, int*>{"AutoWidth", &m_nColumnAutoWidth}}) {
        // Reading into a copy keeps an out-of-range value out of the field: 50000 becomes 32000
        // and -5 becomes 0.
        int width = *field;
        PX_Int(px, key, width, 0);
        *field = std::max(0, std::min(width, kMaxWidth));
    }
    // With schema 21 or lower a load leaves both alignments as they were.
    if (px->GetSchema() > 21) {
        PX_Int(px, "HeaderAlignment", m_nHeaderAlignment, -1);
        PX_Int(px, "FooterAlignment", m_nFooterAlignment, -1);
    }
}

}  // namespace VNT
