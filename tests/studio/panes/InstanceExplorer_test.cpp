// The instance list view: rows arrive through the root's queued descendant
// events (never during SetRoot), follow renames and removals, drop what the
// old root still had queued, and selected rows become the Selection of the
// provider above the root.
#include "studio/panes/InstanceExplorer.h"

#include "ViewFrame.h"

#include "core/Creatable.h"
#include "core/Name.h"
#include "editing/Selection.h"
#include "platform/uitest/Screen.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VNT {
namespace {

// The name is set before the parent, so an instance joins its new tree already named. Callers that
// pass a parent often drop the returned pointer and count on the tree to keep the child; a root
// made with a null parent has to be held in a local.
std::shared_ptr<Instance> made(const char* className, const std::string& name, Instance* parent) {
    std::shared_ptr<Instance> instance = Creatable<Instance>::create(&Name::lookup(className));
    instance->setName(name);
    if (parent)
        instance->setParent(parent);
    return instance;
}

struct ExplorerScene : studiotest::ViewFrame<CInstanceExplorer> {
    // The Name cell of every visible row, in row order.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        CSTKReportRows* rows = view->GetReportCtrl().GetRows();
        // Item 0 belongs to the Name column. The captions are fetched again on each call, so a
        // comparison sees the list as it is at that moment.
        for (int i = 0; i < rows->GetCount(); ++i)
            out.push_back(rows->GetAt(i)->GetRecord()->GetItem(0)->GetCaption(nullptr).str());
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST(InstanceExplorer, TheNameColumnIsTheOnlyOneAndNotEditable) {
    ExplorerScene scene;
    CSTKReportControl& report = scene.view->GetReportCtrl();
    // Fatal on failure, because the next line takes the column at index 0.
    ASSERT_EQ(report.GetColumns()->GetCount(), 1);
    CSTKReportColumn* name = report.GetColumns()->GetAt(0);
    EXPECT_EQ(name->GetCaption().str(), "Name");
    EXPECT_TRUE(name->IsTreeColumn());
    EXPECT_FALSE(name->IsEditable());
    EXPECT_FALSE(report.GetReportHeader()->m_bAllowColumnRemove);
}

TEST(InstanceExplorer, RowsArriveQueuedAndFollowTheTree) {
    ExplorerScene scene;
    const auto root = made("Model", "Root", nullptr);
    const auto a = made("Model", "A", root.get());
    const auto b = made("Part", "B", a.get());
    const auto c = made("Part", "C", root.get());
    // A, B and C are already in place here, so their rows can only come from what SetRoot queues
    // for the existing descendants.
    scene.view->SetRoot(root.get());
    EXPECT_EQ(scene.rows(), Strings{}) << "nothing is listed before the queued events are delivered";
    uitest::Screen::pump();
    // The root gets no row of its own, and B stands under its parent A, before A's sibling C.
    EXPECT_EQ(scene.rows(), (Strings{"A", "B", "C"}));

    struct Step {
        const char* what;
        std::function<void()> change;
        Strings expected;
    };
    // The steps share one tree and build on each other, so their order matters: D is put under C
    // by the second step, survives the removal of A and B in the third, and is the child the
    // fourth takes from C.
    const std::vector<Step> steps = {
        {"a rename shows at the next read", [&] { c->setName("Renamed"); }, {"A", "B", "Renamed"}},
        {"a new descendant is appended", [&] { made("Part", "D", c.get()); }, {"A", "B", "Renamed", "D"}},
        {"removing a parent removes its subtree", [&] { a->setParent(nullptr); }, {"Renamed", "D"}},
        {"a leaf goes alone", [&] { c->getChildren()->front()->setParent(nullptr); }, {"Renamed"}},
    };
    for (const Step& step : steps) {
        step.change();
        // Changes to the tree reach the list through the queue as well, so each step is pumped
        // before its rows are compared.
        uitest::Screen::pump();
        EXPECT_EQ(scene.rows(), step.expected) << step.what;
    }
}

TEST(InstanceExplorer, ANewRootDropsTheOldRootsQueuedEvents) {
    ExplorerScene scene;
    const auto first = made("Model", "First", nullptr);
    made("Part", "Old", first.get());
    const auto second = made("Model", "Second", nullptr);
    made("Part", "New", second.get());
    scene.view->SetRoot(first.get());
    // No pump comes between the two calls, so the event for Old is still waiting when the second
    // root takes over. If it were delivered after all, Old would show up beside New.
    scene.view->SetRoot(second.get());
    uitest::Screen::pump();
    EXPECT_EQ(scene.rows(), Strings{"New"});
    // The old root's later changes never reach the list.
    made("Part", "Later", first.get());
    // A null root detaches the view and empties the list: New goes, though its tree is still
    // alive.
    scene.view->SetRoot(nullptr);
    uitest::Screen::pump();
    EXPECT_EQ(scene.rows(), Strings{});
}

TEST(InstanceExplorer, SelectedRowsBecomeTheSelectionAboveTheRoot) {
    ExplorerScene scene;
    const std::shared_ptr<DataModel> dataModel = DataModel::create(false);
    {
        // Held while the tree is built and handed to the view, and released at the end of this
        // block, before the pump delivers the queued events.
        DataModel::Lock lock(dataModel);
        const auto root = made("Model", "Root", dataModel->getWorkspace());
        for (const char* name : {"A", "B", "C"})
            made("Part", name, root.get());
        scene.view->SetRoot(root.get());
    }
    uitest::Screen::pump();
    CSTKReportControl& report = scene.view->GetReportCtrl();
    ASSERT_EQ(scene.rows(), (Strings{"A", "B", "C"}));
    CSTKReportSelectedRows* selected = report.GetSelectedRows();
    // The rows are picked against their order in the list, C first and then A, so the order of the
    // selection matters in the comparison below.
    selected->Select(report.GetRows()->GetAt(2));
    selected->Add(report.GetRows()->GetAt(0));
    // Select and Add are made from code here, so the change is announced explicitly; this is the
    // step after which the Selection is expected to match.
    report.NotifySelectionChanged();
    // Taken again to read the Selection. It is declared after dataModel and so is released before
    // that pointer goes.
    DataModel::Lock lock(dataModel);
    Selection* selection = dataModel->ServiceProvider::find<Selection>();
    ASSERT_NE(selection, nullptr);
    Strings names;
    for (const auto& item : *selection->getItems())
        names.push_back(item->getName());
    // Read back from the selected rows instead of being written out: the Selection must follow the
    // order of that collection, whichever it keeps for C and A.
    Strings expected;
    for (int i = 0; i < selected->GetCount(); ++i)
        expected.push_back(selected->GetAt(i)->GetRecord()->GetItem(0)->GetCaption(nullptr).str());
    EXPECT_EQ(names, expected);
    // Two empty lists would also compare equal, so the count is checked separately.
    EXPECT_EQ(names.size(), 2u);
    // The scene was declared first and is destroyed last, after dataModel. Clearing the root here
    // detaches the view while the tree still exists.
    scene.view->SetRoot(nullptr);
}

TEST(InstanceExplorer, WithoutAProviderAboveTheSelectionIsLeftAlone) {
    ExplorerScene scene;
    // The root has no parent, so a search upwards from it finds no provider that could hold a
    // Selection.
    const auto root = made("Model", "Root", nullptr);
    made("Part", "A", root.get());
    scene.view->SetRoot(root.get());
    uitest::Screen::pump();
    CSTKReportControl& report = scene.view->GetReportCtrl();
    report.GetSelectedRows()->Select(report.GetRows()->GetAt(0));
    report.NotifySelectionChanged();  // nothing to change, nothing breaks
    EXPECT_EQ(scene.rows(), Strings{"A"});
}

}  // namespace
}  // namespace VNT
