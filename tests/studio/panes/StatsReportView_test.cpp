// The statistics views: the items of a data model's statistics service as
// a two-column tree, replayed on attach (top level expanded, deeper levels
// collapsed), following added and removed items, unchanged when attached
// to the same data model again and empty once detached. A data model
// brings items of its own (scripts, workspace, sound): the tests look at
// the rows after those. The report's text
// form is the one the diagnostics channel gives.
#include "studio/panes/StatsReportView.h"

#include "ViewFrame.h"

#include "core/Creatable.h"
#include "core/ServiceProvider.h"
#include "core/stats/StatsItem.h"
#include "core/stats/StatsService.h"
#include "platform/uitest/Screen.h"
#include "studio/panes/ReportDescribe.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VNT {
namespace {

using Lines = std::vector<std::string>;

std::shared_ptr<Stats::Item> statsItem(const std::string& name, Instance* parent, int value) {
    auto item = Creatable<Instance>::createInstance<Stats::Item>();
    item->setName(name);
    item->formatInt(value);
    item->setParent(parent);
    return item;
}

class StatsView : public CVantorReportDocView {};

struct StatsScene : studiotest::ViewFrame<CVantorReportDocView> {
    StatsScene() {
        DataModel::Lock lock(dataModel);
        service = dataModel->ServiceProvider::create<Stats::StatsService>();
    }
    // The rows as the view shows them after its next refresh, without the
    // items every data model has of its own (the first `builtIn` rows).
    Lines shown() {
        uitest::Screen::pump();
        view->refresh();
        Lines lines = describeReport(view->GetReportCtrl());
        if (lines.size() > builtIn)
            lines.erase(lines.begin() + 1, lines.begin() + 1 + static_cast<std::ptrdiff_t>(builtIn));
        return lines;
    }
    // Counts the rows of a fresh data model's own items, shown on attach.
    void countBuiltIn() {
        view->setDataModel(dataModel);
        builtIn = shown().size() - 1;
        view->setDataModel(nullptr);
    }

    std::shared_ptr<DataModel> dataModel = DataModel::create(false);
    Stats::StatsService* service = nullptr;
    std::size_t builtIn = 0;
};

const char kColumns[] = "columns \"Name\" \"Value\"";

TEST(StatsReportView, AttachingReplaysTheItemsTopLevelExpanded) {
    StatsScene scene;
    scene.countBuiltIn();
    std::shared_ptr<Stats::Item> top;
    {
        DataModel::Lock lock(scene.dataModel);
        top = statsItem("Top", scene.service, 1);
        const auto middle = statsItem("Middle", top.get(), 2);
        statsItem("Deep", middle.get(), 3);
        statsItem("Second", scene.service, 4);
    }
    EXPECT_FALSE(scene.view->refreshing());
    scene.view->setDataModel(scene.dataModel);
    EXPECT_TRUE(scene.view->refreshing());
    EXPECT_EQ(scene.shown(), (Lines{kColumns, "row 0 expanded=1 \"Top\" \"1\"", "row 1 expanded=0 \"Middle\" \"2\"",
                                    "row 0 expanded=1 \"Second\" \"4\""}));
    {
        DataModel::Lock lock(scene.dataModel);
        EXPECT_NE(scene.dataModel->ServiceProvider::find<RunService>(), nullptr);
    }

    struct Step {
        const char* what;
        std::function<void()> change;
        Lines expected;
    };
    std::shared_ptr<Stats::Item> added;
    const std::vector<Step> steps = {
        {"the same data model again changes nothing",
         [&] { scene.view->setDataModel(scene.dataModel); },
         {kColumns, "row 0 expanded=1 \"Top\" \"1\"", "row 1 expanded=0 \"Middle\" \"2\"",
          "row 0 expanded=1 \"Second\" \"4\""}},
        {"a new value shows at the next refresh",
         [&] { top->formatInt(10); },
         {kColumns, "row 0 expanded=1 \"Top\" \"10\"", "row 1 expanded=0 \"Middle\" \"2\"",
          "row 0 expanded=1 \"Second\" \"4\""}},
        {"an added item is appended",
         [&] { added = statsItem("Third", scene.service, 5); },
         {kColumns, "row 0 expanded=1 \"Top\" \"10\"", "row 1 expanded=0 \"Middle\" \"2\"",
          "row 0 expanded=1 \"Second\" \"4\"", "row 0 expanded=1 \"Third\" \"5\""}},
        {"a removed item goes with its children",
         [&] { top->setParent(nullptr); },
         {kColumns, "row 0 expanded=1 \"Second\" \"4\"", "row 0 expanded=1 \"Third\" \"5\""}},
        {"detaching empties the report", [&] { scene.view->setDataModel(nullptr); }, {kColumns}},
    };
    for (const Step& step : steps) {
        {
            DataModel::Lock lock(scene.dataModel);
            step.change();
        }
        EXPECT_EQ(scene.shown(), step.expected) << step.what;
    }
    EXPECT_FALSE(scene.view->refreshing());
}

TEST(StatsReportView, EventsOfADetachedDataModelNeverArrive) {
    StatsScene scene;
    scene.countBuiltIn();
    {
        DataModel::Lock lock(scene.dataModel);
        statsItem("Old", scene.service, 1);
    }
    const std::shared_ptr<DataModel> other = DataModel::create(false);
    {
        DataModel::Lock lock(other);
        statsItem("New", other->ServiceProvider::create<Stats::StatsService>(), 2);
    }
    // The first data model's replayed items are still queued when the view
    // moves on.
    scene.view->setDataModel(scene.dataModel);
    scene.view->setDataModel(other);
    EXPECT_EQ(scene.shown(), (Lines{kColumns, "row 0 expanded=1 \"New\" \"2\""}));
    scene.view->setDataModel(scene.dataModel);
    EXPECT_EQ(scene.shown(), (Lines{kColumns, "row 0 expanded=1 \"Old\" \"1\""}));
    scene.view->setDataModel(nullptr);
}

TEST(StatsReportView, TheReportTopicsFindTheirReports) {
    EXPECT_TRUE(isReportTopic("report"));
    EXPECT_TRUE(isReportTopic("report pane:140"));
    EXPECT_FALSE(isReportTopic("panes"));
    StatsScene scene;
    EXPECT_EQ(findReportControl(scene.frame), &scene.view->GetReportCtrl());
    std::vector<std::string> lines;
    std::string error;
    EXPECT_FALSE(describeReportTopic("report", nullptr, &lines, &error));
    EXPECT_EQ(error, "the program has no main frame");
}

}  // namespace
}  // namespace VNT
