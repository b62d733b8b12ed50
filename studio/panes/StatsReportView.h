// The statistics views: the statistics tree of one data model as a tree
// report of two columns, "Name" and "Value", rebuilt three times a second.
// Only statistics items under the data model's statistics service are
// shown; the top level opens expanded, deeper levels collapsed. The value
// cells update their item each time they are drawn, so hidden items cost
// nothing. Items come and go through the service's and the items' child
// events, delivered on the user-interface thread.
//
// One view class, two places: the view of a studio document opened without
// 3D output (CVantorReportDocView), and the Report pane (140), which shows
// whichever studio document is active (CVantorReportPaneView).
#pragma once

#include "studio/frame/MarshaledListener.h"
#include "core/Instance.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/view/ReportView.h"
#include "documentgame/ActiveDocView.h"

#include <memory>

namespace VNT {

class DataModel;

namespace Stats {
class Item;
class StatsService;
}  // namespace Stats

class CVantorReportView : public CSTKReportView,
                          public MarshaledListener<Instance, ChildAdded>,
                          public MarshaledListener<Instance, ChildRemoved> {
    DECLARE_DYNAMIC(CVantorReportView)
public:
    // The refresh timer: id and period.
    static constexpr win::UINT_PTR kRefreshTimer = 1;
    static constexpr win::UINT kRefreshMs = 333;

    // One statistics item; its child records are those of the item's
    // statistics children.
    class CStatsItemRecord : public CSTKReportRecord,
                             public MarshaledListener<Instance, ChildAdded>,
                             public MarshaledListener<Instance, ChildRemoved> {
    public:
        CStatsItemRecord(const std::shared_ptr<DataModel>& dataModel, const std::shared_ptr<Stats::Item>& item);
        ~CStatsItemRecord() override;
        Stats::Item* item() const { return statsItem.get(); }

        class CNameItem : public CSTKReportRecordItem {
        public:
            CNameItem(const std::shared_ptr<DataModel>& dataModel, Stats::Item* item)
                : dataModel(dataModel), item(item) {}
            win::CString GetCaption(CSTKReportColumn* column) override;

        private:
            std::shared_ptr<DataModel> dataModel;
            Stats::Item* item;
        };
        class CValueItem : public CSTKReportRecordItem {
        public:
            CValueItem(const std::shared_ptr<DataModel>& dataModel, Stats::Item* item)
                : dataModel(dataModel), item(item) {}
            // Updates the item first.
            win::CString GetCaption(CSTKReportColumn* column) override;

        private:
            std::shared_ptr<DataModel> dataModel;
            Stats::Item* item;
        };

    protected:
        void onMarshaledEvent(Instance* source, const ChildAdded& event) override;
        void onMarshaledEvent(Instance* source, const ChildRemoved& event) override;

    private:
        std::shared_ptr<DataModel> dataModel;
        std::shared_ptr<Stats::Item> statsItem;
    };

    ~CVantorReportView() override;

    // Shows the statistics of a data model (null: none). The same data
    // model again changes nothing.
    void setDataModel(const std::shared_ptr<DataModel>& dataModel);
    const std::shared_ptr<DataModel>& shownDataModel() const { return dataModel; }
    bool refreshing() const { return timer != 0; }
    // Rebuilds the rows from the records under the data-model lock and
    // repaints.
    void refresh();

    void OnInitialUpdate() override;

protected:
    CVantorReportView();
    int OnCreate(win::LPCREATESTRUCT cs);
    void OnTimer(win::UINT_PTR id);
    void OnDestroy();
    void onMarshaledEvent(Instance* source, const ChildAdded& event) override;
    void onMarshaledEvent(Instance* source, const ChildRemoved& event) override;
    DECLARE_MESSAGE_MAP()

private:
    win::UINT_PTR timer = 0;
    std::shared_ptr<DataModel> dataModel;
    std::shared_ptr<Stats::StatsService> service;
};

// The view of a studio document without 3D output: activating it makes its
// document the active one, so the panes follow it.
class CVantorReportDocView : public CVantorReportView {
    DECLARE_DYNCREATE(CVantorReportDocView)
public:
    void OnActivateView(win::BOOL activate, win::CView* activateView, win::CView* deactiveView) override;
};

// The Report pane's view: the statistics of the active studio document.
class CVantorReportPaneView : public CVantorReportView, public ActiveDocView {
    DECLARE_DYNCREATE(CVantorReportPaneView)
public:
    void OnInitialUpdate() override;
    void onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                            const std::shared_ptr<DataModel>& previous) override;
};

// The Report pane's window, made as a child of the parent and given its
// first update; null when it cannot be made.
win::HWND createReportPaneWindow(win::CWnd* parent);

// Installs both places: the Report pane's window and the view of studio
// documents opened without 3D output.
void registerStatsViews();

}  // namespace VNT
