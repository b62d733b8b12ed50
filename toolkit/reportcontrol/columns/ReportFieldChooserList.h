// The field chooser: a list box that offers the report's hidden columns so
// that the user can show them again. The application makes the window and
// attaches it to the control, which asks it to update whenever the columns
// change. Each entry carries its column's item index as item data.
#pragma once

#include "platform/mfc/controls/CListBox.h"

namespace VNT {

class CSTKReportControl;

class CSTKReportFieldChooserList : public win::CListBox {
public:
    CSTKReportFieldChooserList() = default;

    void SetReportCtrl(CSTKReportControl* control) { m_pReportCtrl = control; }
    CSTKReportControl* GetReportCtrl() const { return m_pReportCtrl; }
    // Entries in caption order (TRUE) or in the order columns became hidden.
    void SetSorted(win::BOOL sorted) { m_bSorted = sorted; }

    // Drops entries whose column is gone, shown or not to be offered, adds
    // every hidden column that may be offered and is not listed, and
    // enables the list exactly when it has entries.
    void UpdateList();

private:
    CSTKReportControl* m_pReportCtrl = nullptr;
    win::BOOL m_bSorted = win::FALSE;
};

}  // namespace VNT
