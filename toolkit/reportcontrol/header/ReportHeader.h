// The report's column header: lays the columns out over the control's width.
// Only the width sharing of the columns is here.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

namespace VNT {

class CSTKReportColumns;
class CSTKReportControl;

// CYCLE-SKELETON: drawing, dragging, resizing, sorting clicks and the group-by box come with the report header
class CSTKReportHeader : public win::CCmdTarget {
public:
    CSTKReportHeader(CSTKReportControl* control, CSTKReportColumns* columns)
        : m_pControl(control), m_pColumns(columns) {}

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

    win::BOOL m_bAllowColumnRemove = win::TRUE;
    win::BOOL m_bAllowColumnSort = win::TRUE;

private:
    CSTKReportControl* m_pControl;
    CSTKReportColumns* m_pColumns;
    win::BOOL m_bAutoColumnSizing = win::TRUE;
    int m_nHeaderWidth = 0;
};

}  // namespace VNT
