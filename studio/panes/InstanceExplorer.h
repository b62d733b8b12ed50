// A report view listing every descendant of one root instance as a row with
// its Name (read each time the row is drawn, so renames show at once). The
// list follows the root's DescendantAdded and DescendantRemoving events,
// delivered on the user-interface thread; the rows the user selects become
// the Selection of the nearest service provider above the root. Rows come
// in arrival order as a flat list (the root itself is not listed); clicking
// the Name header sorts them.
#pragma once

#include "studio/frame/MarshaledListener.h"
#include "core/Instance.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/view/ReportView.h"

#include <memory>

namespace VNT {

// One listed instance: its Name (live) and its class name (fixed).
class CInstanceRecord : public CSTKReportRecord {
public:
    explicit CInstanceRecord(const std::shared_ptr<Instance>& instance);
    Instance* instance() const { return listed.get(); }

    class CNameItem : public CSTKReportRecordItem {
    public:
        explicit CNameItem(Instance* instance) : instance(instance) {}
        win::CString GetCaption(CSTKReportColumn* column) override;

    private:
        Instance* instance;
    };

private:
    std::shared_ptr<Instance> listed;
};

class CInstanceExplorer : public CSTKReportView,
                          public MarshaledListener<Instance, DescendantAdded>,
                          public MarshaledListener<Instance, DescendantRemoving> {
    DECLARE_DYNCREATE(CInstanceExplorer)
public:
    CInstanceExplorer();
    ~CInstanceExplorer() override;

    // Shows the descendants of a new root (null: none). The existing
    // descendants arrive as queued added events after this returns; events
    // of the old root still queued are dropped.
    void SetRoot(Instance* root);
    Instance* GetRoot() const { return root.get(); }

protected:
    // Whether a descendant gets a row; every one here.
    virtual bool listsInstance(const Instance& instance) const;

    int OnCreate(win::LPCREATESTRUCT cs);
    win::BOOL OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    void onMarshaledEvent(Instance* source, const DescendantAdded& event) override;
    void onMarshaledEvent(Instance* source, const DescendantRemoving& event) override;
    DECLARE_MESSAGE_MAP()

private:
    // The selected rows' instances, in the report's selected-row order,
    // become the Selection above the root.
    void selectionChanged();
    void populate();

    std::shared_ptr<Instance> root;
    bool batching = false;
};

}  // namespace VNT
