#include "toolkit/reportcontrol/header/ReportHeader.h"

#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"

#include <algorithm>

namespace VNT {

void CSTKReportHeader::AdjustColumnsWidth(int width, int firstIndex) {
    if (!m_bAutoColumnSizing) {
        int sum = 0;
        for (int i = 0; i < m_pColumns->GetCount(); ++i)
            if (m_pColumns->GetAt(i)->IsVisible())
                sum += m_pColumns->GetAt(i)->GetWidth();
        m_nHeaderWidth = sum ? sum : width;
        return;
    }
    int left = width;
    long long autoTotal = 0;
    CSTKReportColumn* last = nullptr;
    for (int i = std::max(firstIndex, 0); i < m_pColumns->GetCount(); ++i) {
        CSTKReportColumn* column = m_pColumns->GetAt(i);
        if (!column->IsVisible())
            continue;
        if (column->IsAutoSize()) {
            autoTotal += column->m_nColumnAutoWidth;
            last = column;
        } else {
            left -= column->GetWidth();
        }
    }
    for (int i = std::max(firstIndex, 0); i < m_pColumns->GetCount() && last; ++i) {
        CSTKReportColumn* column = m_pColumns->GetAt(i);
        if (!column->IsVisible() || !column->IsAutoSize())
            continue;
        if (column == last) {
            column->m_nColumnStaticWidth = std::max(column->GetMinWidth(), left);
            break;
        }
        const long long share = static_cast<long long>(left) * column->m_nColumnAutoWidth / std::max(autoTotal, 1LL);
        const int taken = std::max(column->GetMinWidth(), static_cast<int>(share));
        column->m_nColumnStaticWidth = taken;
        left -= taken;
        autoTotal -= column->m_nColumnAutoWidth;
    }
    m_nHeaderWidth = width;
}

void CSTKReportHeader::SetAutoColumnSizing(win::BOOL autoSizing) {
    m_bAutoColumnSizing = autoSizing;
    if (m_pControl)
        m_pControl->ArrangeLayout();
}

}  // namespace VNT
