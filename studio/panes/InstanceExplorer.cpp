/*
 * Keeps a flat report in step with the tree below one root and passes the user's row selection on
 * to the Selection service. SetRoot moves the two descendant listeners from the old root to the
 * new one and empties the list. From then on each added event appends a record and each removing
 * event takes one out, followed by a repopulate unless the batching flag holds it back. In the
 * other direction, OnNotify leads to selectionChanged, which collects the instances behind the
 * selected rows.
 */
#include "studio/panes/InstanceExplorer.h"

#include "core/ServiceProvider.h"
#include "platform/comctl/ControlMessages.h"
#include "editing/Selection.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CInstanceExplorer, CSTKReportView)

BEGIN_MESSAGE_MAP(CInstanceExplorer, CSTKReportView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CInstanceRecord::CInstanceRecord(const std::shared_ptr<Instance>& instance) : listed(instance) {
    // The name item keeps a bare pointer; the record's own shared reference, already set at this
    // point, keeps the instance alive for it.
    AddItem(new CNameItem(instance.get()));
    AddItem(new CSTKReportRecordItemText(instance->getClassName().toString().c_str()));
}

win::CString CInstanceRecord::CNameItem::GetCaption(CSTKReportColumn*) {
    return win::CString(instance->getName().c_str());
}

CInstanceExplorer::CInstanceExplorer() = default;

// Detaches both listeners and drops queued events while the object is still whole, so no event is
// delivered to a destroyed view.
CInstanceExplorer::~CInstanceExplorer() { SetRoot(nullptr); }

int CInstanceExplorer::OnCreate(win::LPCREATESTRUCT cs) {
    if (CSTKReportView::OnCreate(cs) == -1)
        return -1;
    CSTKReportControl& report = GetReportCtrl();
    if (CSTKReportHeader* header = report.GetReportHeader()) {
        header->m_bAllowColumnRemove = win::FALSE;
        header->SetAutoColumnSizing(win::TRUE);
    }
    CSTKReportColumn* name =
        report.AddColumnObject(new CSTKReportColumn(0, "Name", 300, win::TRUE, -1, win::TRUE, win::TRUE));
    name->SetTreeColumn(win::TRUE);
    name->SetEditable(win::FALSE);
    return 0;
}

// Both event handlers ask this, so an override has to give the same answer when an instance leaves
// as when it came; otherwise its row would stay behind.
bool CInstanceExplorer::listsInstance(const Instance&) const { return true; }

void CInstanceExplorer::populate() {
    // While a batch runs, the records change without a redraw, and whoever started the batch
    // populates once at the end.
    if (!batching)
        GetReportCtrl().Populate();
}

void CInstanceExplorer::SetRoot(Instance* newRoot) {
    const bool wasBatching = batching;
    batching = true;
    if (root) {
        // The view has two listener bases, and the cast picks the one registered for this event
        // type.
        root->removeListener(static_cast<MarshaledListener<Instance, DescendantAdded>*>(this));
        root->removeListener(static_cast<MarshaledListener<Instance, DescendantRemoving>*>(this));
    }
    // The old root's events still on their way would add rows of a tree
    // that is no longer shown.
    MarshaledListener<Instance, DescendantAdded>::discardPending();
    MarshaledListener<Instance, DescendantRemoving>::discardPending();
    GetReportCtrl().GetRecords()->RemoveAll();
    root = newRoot ? shared_from(newRoot) : nullptr;
    if (root) {
        root->addListener(static_cast<MarshaledListener<Instance, DescendantAdded>*>(this));
        root->addListener(static_cast<MarshaledListener<Instance, DescendantRemoving>*>(this));
    }
    // Restored before the call below, which would do nothing with the flag still set. Putting back
    // the saved value rather than false keeps an outer batch going.
    batching = wasBatching;
    // Without a window, as when the root is set before creation, there is nothing to fill yet.
    if (m_hWnd)
        populate();
}

void CInstanceExplorer::onMarshaledEvent(Instance*, const DescendantAdded& event) {
    if (!event.descendant || !listsInstance(*event.descendant))
        return;
    // The record shares ownership, so a listed instance stays alive until its row is removed or
    // the root changes.
    GetReportCtrl().GetRecords()->Add(new CInstanceRecord(event.descendant));
    populate();
}

void CInstanceExplorer::onMarshaledEvent(Instance*, const DescendantRemoving& event) {
    if (!event.descendant || !listsInstance(*event.descendant))
        return;
    CSTKReportRecords* records = GetReportCtrl().GetRecords();
    // Searches from the newest row back and stops at the first match, so one event removes at most
    // one row and the index is not used after the removal.
    for (int i = records->GetCount() - 1; i >= 0; --i) {
        auto* record = dynamic_cast<CInstanceRecord*>(records->GetAt(i));
        if (record && record->instance() == event.descendant.get()) {
            records->RemoveAt(i);
            break;
        }
    }
    populate();
}

win::BOOL CInstanceExplorer::OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    const auto* header = reinterpret_cast<const win::NMHDR*>(lParam);
    if (header && header->idFrom == kReportId && static_cast<int>(header->code) == kSTKReportNotifySelectionChanged) {
        // A selection change is fully handled here, whereas a click also goes on to the base
        // class.
        selectionChanged();
        return win::TRUE;
    }
    // The row the report selects by itself when it fills (the first) comes
    // with no selection notification: a click on it would change nothing
    // the Selection sees. A click puts the report's selection there too.
    if (header && header->idFrom == kReportId && header->code == win::NM_CLICK)
        selectionChanged();
    return CSTKReportView::OnNotify(wParam, lParam, result);
}

void CInstanceExplorer::selectionChanged() {
    // Without a root there is no provider to ask, and the current Selection is left as it is.
    if (!root)
        return;
    Selection* selection = ServiceProvider::create<Selection>(root.get());
    if (!selection)
        return;
    Instances chosen;
    CSTKReportSelectedRows* rows = GetReportCtrl().GetSelectedRows();
    for (int i = 0; i < rows->GetCount(); ++i) {
        CSTKReportRow* row = rows->GetAt(i);
        // Rows without an instance record are skipped: three selected rows, one of them such a
        // row, give two instances.
        auto* record = row ? dynamic_cast<CInstanceRecord*>(row->GetRecord()) : nullptr;
        if (record && record->instance())
            chosen.push_back(shared_from(record->instance()));
    }
    // The list replaces the whole Selection and is passed on even when empty, so deselecting every
    // row reaches the Selection too.
    selection->setSelection(chosen);
}

}  // namespace VNT
