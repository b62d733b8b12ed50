/*
 * Brings a list box of hidden report columns into line with the report's column collection. A
 * first pass drops the entries that no longer qualify, a second adds the columns that are missing,
 * and the window is then enabled or disabled, and repainted if something changed. Both passes
 * match entries to columns by the item index kept as item data, not by caption.
 */
#include "toolkit/reportcontrol/columns/ReportFieldChooserList.h"

#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"

#include <string>
#include <vector>

namespace VNT {

void CSTKReportFieldChooserList::UpdateList() {
    if (!m_pReportCtrl || !m_hWnd)
        return;
    CSTKReportColumns* columns = m_pReportCtrl->GetColumns();
    bool changed = false;
    // Backwards, so that deleting an entry does not shift those still to be checked.
    for (int i = GetCount(); i-- > 0;) {
        CSTKReportColumn* column = columns->Find(static_cast<int>(GetItemData(i)));
        if (!column || column->IsVisible() || !column->IsShowInFieldChooser()) {
            DeleteString(static_cast<win::UINT>(i));
            changed = true;
        }
    }
    for (int c = 0; c < columns->GetCount(); ++c) {
        CSTKReportColumn* column = columns->GetAt(c);
        if (column->IsVisible() || !column->IsShowInFieldChooser())
            continue;
        bool listed = false;
        for (int i = 0; i < GetCount() && !listed; ++i)
            listed = static_cast<int>(GetItemData(i)) == column->GetItemIndex();
        if (listed)
            continue;
        int at = GetCount();
        if (m_bSorted) {
            // The first entry with a greater text marks the place, so a column with an equal
            // caption goes after those listed. With "A" and "C" listed, "B" goes in at 1.
            for (int i = 0; i < GetCount(); ++i) {
                std::vector<char> text(static_cast<std::size_t>(GetTextLen(i)) + 1, '\0');
                GetText(i, text.data());
                if (std::string(text.data()).compare(column->GetCaption().str()) > 0) {
                    at = i;
                    break;
                }
            }
        }
        at = InsertString(at, column->GetCaption());
        // A negative answer means that nothing was inserted, so there is no entry to tag.
        if (at >= 0)
            SetItemData(at, static_cast<win::ULONG_PTR>(column->GetItemIndex()));
        changed = true;
    }
    win::EnableWindow(m_hWnd, GetCount() > 0);
    if (changed)
        win::InvalidateRect(m_hWnd, nullptr, win::TRUE);
}

}  // namespace VNT
