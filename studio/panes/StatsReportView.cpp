/*
 * Mirrors a live tree of statistics items as report records and redraws them on a timer.
 * setDataModel is the centre: it drops the old listeners, pending events and records, then
 * subscribes to the new data model's statistics service and starts the timer. Child events add and
 * remove records, and each record subscribes to its own item, so the tree grows level by level.
 * refresh turns records into rows, and the cells read their item when asked for a caption. The
 * document view announces its document as active, while the pane view follows the active one.
 */
#include "studio/panes/StatsReportView.h"

#include "studio/frame/CMainFrame.h"
#include "studio/frame/DocTemplates.h"
#include "core/ServiceProvider.h"
#include "core/stats/StatsItem.h"
#include "core/stats/StatsService.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

namespace VNT {

IMPLEMENT_DYNAMIC(CVantorReportView, CSTKReportView)
IMPLEMENT_DYNCREATE(CVantorReportDocView, CVantorReportView)
IMPLEMENT_DYNCREATE(CVantorReportPaneView, CVantorReportView)

BEGIN_MESSAGE_MAP(CVantorReportView, CSTKReportView)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr int kReportPane = 140;

using StatsAddedListener = MarshaledListener<Instance, ChildAdded>;
using StatsRemovedListener = MarshaledListener<Instance, ChildRemoved>;

// The record of the removed item among the records, scanning from the last.
void removeStatsRecord(CSTKReportRecords* records, const Instance* removed) {
    // Items are matched by address and the search stops at the first match. A removed child that
    // never had a record, such as one that is no statistics item, changes nothing.
    for (int i = records->GetCount() - 1; i >= 0; --i) {
        auto* record = dynamic_cast<CVantorReportView::CStatsItemRecord*>(records->GetAt(i));
        if (record && record->item() == removed) {
            records->RemoveAt(i);
            return;
        }
    }
}

}  // namespace

// Records.

CVantorReportView::CStatsItemRecord::CStatsItemRecord(const std::shared_ptr<DataModel>& dataModel,
                                                      const std::shared_ptr<Stats::Item>& item)
    : dataModel(dataModel), statsItem(item) {
    // The order matches the column indexes set in OnCreate: 0 for the name, 1 for the value. Both
    // cells hold a bare item pointer and rely on this record's statsItem to keep the item alive.
    AddItem(new CNameItem(dataModel, item.get()));
    AddItem(new CValueItem(dataModel, item.get()));
    DataModel::Lock lock(dataModel);
    // Adding the added-listener replays the item's existing children.
    statsItem->addListener(static_cast<StatsAddedListener*>(this));
    // The cast names which of the record's two listener bases is meant.
    statsItem->addListener(static_cast<StatsRemovedListener*>(this));
}

CVantorReportView::CStatsItemRecord::~CStatsItemRecord() {
    // The record's shared pointers are released only after this body, so the data model and the
    // item outlive the removal of both listeners.
    DataModel::Lock lock(dataModel);
    statsItem->removeListener(static_cast<StatsAddedListener*>(this));
    statsItem->removeListener(static_cast<StatsRemovedListener*>(this));
}

void CVantorReportView::CStatsItemRecord::onMarshaledEvent(Instance*, const ChildAdded& event) {
    // The new record subscribes to the child in its constructor, which in turn brings in the
    // child's own children.
    if (auto child = std::dynamic_pointer_cast<Stats::Item>(event.child))
        GetChildRecords()->Add(new CStatsItemRecord(dataModel, child));
}

void CVantorReportView::CStatsItemRecord::onMarshaledEvent(Instance*, const ChildRemoved& event) {
    if (HasChildren())
        removeStatsRecord(GetChildRecords(), event.child.get());
}

win::CString CVantorReportView::CStatsItemRecord::CNameItem::GetCaption(CSTKReportColumn*) {
    DataModel::Lock lock(dataModel);
    return win::CString(item->getName().c_str());
}

win::CString CVantorReportView::CStatsItemRecord::CValueItem::GetCaption(CSTKReportColumn*) {
    // One lock spans the update and the formatting, so no other holder of it can change the item
    // in between.
    DataModel::Lock lock(dataModel);
    item->update();
    return win::CString(item->getValueString().c_str());
}

// The view.

CVantorReportView::CVantorReportView() = default;

// After OnDestroy has run, the data model is already null and this call returns at once.
CVantorReportView::~CVantorReportView() { setDataModel(nullptr); }

int CVantorReportView::OnCreate(win::LPCREATESTRUCT cs) {
    if (CSTKReportView::OnCreate(cs) == -1)
        return -1;
    CSTKReportControl& report = GetReportCtrl();
    report.m_bShowColumnHeader = win::FALSE;
    report.AdjustLayout();
    report.UpdateScrollBars();
    if (CSTKReportHeader* header = report.GetReportHeader()) {
        header->m_bAllowColumnRemove = win::FALSE;
        header->m_bAllowColumnSort = win::FALSE;
        header->SetAutoColumnSizing(win::TRUE);
    }
    CSTKReportColumn* name =
        report.AddColumnObject(new CSTKReportColumn(0, "Name", 200, win::TRUE, -1, win::TRUE, win::TRUE));
    name->SetEditable(win::FALSE);
    // The name column shows the tree's indentation and expand marks.
    name->SetTreeColumn(win::TRUE);
    CSTKReportColumn* value =
        report.AddColumnObject(new CSTKReportColumn(1, "Value", 200, win::TRUE, -1, win::TRUE, win::TRUE));
    value->SetEditable(win::FALSE);
    return 0;
}

void CVantorReportView::OnDestroy() {
    // The timer and the listeners go while the window still exists.
    setDataModel(nullptr);
    CView::OnDestroy();
}

void CVantorReportView::setDataModel(const std::shared_ptr<DataModel>& newDataModel) {
    if (newDataModel == dataModel)
        return;
    if (dataModel) {
        DataModel::Lock lock(dataModel);
        if (service) {
            service->removeListener(static_cast<StatsAddedListener*>(this));
            service->removeListener(static_cast<StatsRemovedListener*>(this));
        }
        // Events still waiting belong to the old data model. Left in place, they would arrive
        // later and add its items to the new tree. They are dropped once the listeners are off, so
        // that no more can follow.
        StatsAddedListener::discardPending();
        StatsRemovedListener::discardPending();
        GetReportCtrl().GetRecords()->RemoveAll();
    }
    // Populating from the emptied records clears the old rows from the window.
    if (m_hWnd)
        GetReportCtrl().Populate();
    service.reset();
    // The old data model may be destroyed by this assignment, so the lock on it was given up with
    // the block above.
    dataModel = newDataModel;
    if (!dataModel) {
        // Timer ids belong to a window, so there is nothing to kill without one; the id is cleared
        // either way, and refreshing() then reports false.
        if (timer && m_hWnd)
            win::KillTimer(m_hWnd, timer);
        timer = 0;
        return;
    }
    DataModel::Lock lock(dataModel);
    if (Stats::StatsService* stats = dataModel->ServiceProvider::create<Stats::StatsService>())
        service = std::static_pointer_cast<Stats::StatsService>(shared_from(stats));
    // A running timer is kept when one data model replaces another.
    if (m_hWnd && !timer)
        timer = win::SetTimer(m_hWnd, kRefreshTimer, kRefreshMs, nullptr);
    if (service) {
        service->addListener(static_cast<StatsRemovedListener*>(this));
        // Replays the service's existing items as added events.
        service->addListener(static_cast<StatsAddedListener*>(this));
    }
    dataModel->ServiceProvider::create<RunService>();
}

void CVantorReportView::refresh() {
    {
        // The lock covers the building of rows only. Painting comes later, so the cells take the
        // lock again for themselves in GetCaption.
        DataModel::Lock lock(dataModel);
        GetReportCtrl().Populate();
    }
    // This only marks the control for repainting; FALSE leaves the background unerased, which
    // avoids flicker.
    if (m_hWnd)
        win::InvalidateRect(GetReportCtrl().GetSafeHwnd(), nullptr, win::FALSE);
}

void CVantorReportView::OnTimer(win::UINT_PTR) {
    // The timer id is not checked, so any timer message to this view refreshes it.
    refresh();
    Default();
}

void CVantorReportView::OnInitialUpdate() {
    CSTKReportView::OnInitialUpdate();
    // The window exists by now, so setDataModel can start the timer.
    setDataModel(ActiveDocView::dataModelOf(GetDocument()));
}

void CVantorReportView::onMarshaledEvent(Instance*, const ChildAdded& event) {
    auto item = std::dynamic_pointer_cast<Stats::Item>(event.child);
    if (!item || !dataModel)
        return;
    auto* record = new CStatsItemRecord(dataModel, item);
    record->SetExpanded(win::TRUE);
    // The record becomes a visible row at the next Populate, normally on the next timer tick.
    GetReportCtrl().GetRecords()->Add(record);
}

void CVantorReportView::onMarshaledEvent(Instance*, const ChildRemoved& event) {
    removeStatsRecord(GetReportCtrl().GetRecords(), event.child.get());
}

// The document's view and the pane's.

void CVantorReportDocView::OnActivateView(win::BOOL activate, win::CView* activateView, win::CView* deactiveView) {
    CVantorReportView::OnActivateView(activate, activateView, deactiveView);
    // On deactivation both views are the same when the frame loses activation without a change of
    // view. The document then stays the active one.
    if (activate || activateView != deactiveView)
        ActiveDocView::setActiveDocument(activate != win::FALSE, GetDocument());
}

void CVantorReportPaneView::OnInitialUpdate() {
    // The base step takes the data model from the view's own document, so it has to come before
    // notifyCurrent, or it would replace what that brings.
    CVantorReportView::OnInitialUpdate();
    notifyCurrent();
}

void CVantorReportPaneView::onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                                               const std::shared_ptr<DataModel>&) {
    setDataModel(current);
}

win::HWND createReportPaneWindow(win::CWnd* parent) {
    // A view deletes itself when its window is destroyed, so no owner is kept here.
    auto* view = new CVantorReportPaneView;
    // A view whose window fails is released with its window.
    if (!view->Create(nullptr, "Report", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 0, 0}, parent, kReportPane))
        return nullptr;
    // Views opened through a document template get this call from the framework; one created by
    // hand has to be given it.
    view->OnInitialUpdate();
    return view->GetSafeHwnd();
}

void registerStatsViews() {
    CMainFrame::registerPaneWindow(kReportPane, createReportPaneWindow);
    // The view is handed over as a runtime class, which can create it because the class supports
    // dynamic creation.
    no3DViewClass() = RUNTIME_CLASS(CVantorReportDocView);
}

}  // namespace VNT
