/*
 * Takes a report control without a window through grouping, filtering and sorting, then tries
 * selection blocks and a virtual report, adding a fact for each. The first stages share one report
 * and its records, so each clears its grouping, filter or sort order before the next begins.
 * Changed settings reach the rows only through Populate() or SortExistingRows(), which is why one
 * of them comes before each reading.
 */
#include "ReportDataScene.h"

#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <string>

namespace VNT::Probe {

namespace {

// Items are added in column order: name 0, kind 1, date 2. The record is made with new and handed
// to a report; nothing here deletes it.
CSTKReportRecord* record(const char* name, const char* kind, const win::COleDateTime& date) {
    auto* made = new CSTKReportRecord;
    made->AddItem(new CSTKReportRecordItemText(name));
    made->AddItem(new CSTKReportRecordItemText(kind));
    made->AddItem(new CSTKReportRecordItemDateTime(date));
    return made;
}

// The end index is exclusive, so rows 5 and 6 come out as [5,7).
std::string blocks(const CSTKReportSelectedRows& selected) {
    std::string out;
    for (const auto& b : selected.GetBlocks())
        out += "[" + std::to_string(b.nIndexBegin) + "," + std::to_string(b.nIndexEnd) + ")";
    return out;
}

// The names of the rows of kind "a", in row order.
std::string rowsOfKindA(const CSTKReportControl& report) {
    std::string out;
    for (int i = 0; i < report.GetRows()->GetCount(); ++i) {
        CSTKReportRecord* r = report.GetRows()->GetAt(i)->GetRecord();
        // A row may have no record, so that is tested before its items are read.
        if (r && r->GetItem(1)->GetCaption(nullptr).Compare("a") == 0)
            out += (out.empty() ? "" : ",") + r->GetItem(0)->GetCaption(nullptr).str();
    }
    return out;
}

}  // namespace

bool runReportDataScene(std::vector<std::string>* facts) {
    CSTKReportControl report;
    CSTKReportColumn* kind = nullptr;
    int index = 0;
    for (const char* caption : {"Name", "Kind", "Date"}) {
        CSTKReportColumn* column = report.AddColumnObject(new CSTKReportColumn(index++, caption, 100));
        // index has already moved on, so 2 here means the column made with 1, "Kind".
        if (index == 2)
            kind = column;
    }
    const win::COleDateTime date(2009, 3, 5, 14, 7, 0);
    report.AppendRecord(record("1", "a", date));
    report.AppendRecord(record("2", "b", date));
    report.AppendRecord(record("3", "a", date));

    // Grouped by kind: each group row and its number of rows.
    report.GetColumns()->GetGroupsOrder()->Add(kind);
    report.Populate();
    std::string groups;
    for (int i = 0; i < report.GetTreeRows()->GetCount(); ++i) {
        // The cast relies on grouping being on, which puts group rows at the top level of the
        // tree.
        auto* group = static_cast<CSTKReportGroupRow*>(report.GetTreeRows()->GetAt(i));
        const std::string caption = group->GetCaption().str();
        // Keeps what follows ": " in the caption, so "Kind: a" with two child rows becomes "
        // a[2]".
        groups += " " + caption.substr(caption.find(": ") + 2) + "[" +
                  std::to_string(group->GetChildRows()->GetCount()) + "]";
    }
    facts->push_back("group" + groups);
    report.GetColumns()->GetGroupsOrder()->Clear();

    // Six records: both words must occur, in any column, in any case.
    report.AppendRecord(record("4 ab", "cd", date));
    report.AppendRecord(record("5 ab", "x", date));
    report.AppendRecord(record("6", "CD", date));
    // Only "4 ab" with kind "cd" holds both words; record 5 lacks "cd" and record 6 lacks "ab", so
    // one row is left.
    report.SetFilterText("ab CD");
    report.Populate();
    facts->push_back("filter \"ab CD\" " + std::to_string(report.GetRows()->GetCount()));
    // Lifted before the next Populate(), so that all six records are there to sort.
    report.SetFilterText("");

    // Sorted by kind both ways: the two records of kind a keep their order.
    report.GetColumns()->GetSortOrder()->Add(kind);
    report.Populate();
    const std::string ascending = rowsOfKindA(report);
    // Only the direction changes and the existing rows are sorted again. A sort that merely turned
    // the rows round would give 3,1 here instead of 1,3.
    kind->SetSortIncreasing(win::FALSE);
    report.SortExistingRows();
    facts->push_back("stable asc " + ascending + " desc " + rowsOfKindA(report));
    report.GetColumns()->GetSortOrder()->Clear();

    // Selection blocks of rows 5, 6 and 7.
    CSTKReportSelectedRows selected(nullptr);
    // Bare rows without records are enough, as the selection works on their indexes, which must be
    // set before Select().
    CSTKReportRow five, six;
    five.SetIndex(5);
    six.SetIndex(6);
    selected.Select(&five);
    selected.Add(&six);
    const std::string added = blocks(selected);
    // Adds row 7 alone, so 5 to 7 are selected; taking out 6 then splits them into [5,6) and
    // [7,8).
    selected.AddBlock(7, 7);
    selected.Remove(&six);
    facts->push_back("blocks add5,6=" + added + " remove6=" + blocks(selected));

    facts->push_back("date " + report.GetRecords()->GetAt(0)->GetItem(2)->GetCaption(nullptr).str());

    CSTKReportControl virtualReport;
    virtualReport.AddColumnObject(new CSTKReportColumn(0, "Name", 100));
    // One record stands for all the rows, so a million rows need no million records.
    virtualReport.SetVirtualMode(record("v", "a", date), 1000000);
    virtualReport.Populate();
    CSTKReportRows* rows = virtualReport.GetRows();
    // Compares the addresses of the records behind row 0 and row 999,999.
    const bool same = rows->GetAt(0)->GetRecord() == rows->GetAt(rows->GetCount() - 1)->GetRecord();
    facts->push_back("virtual " + std::to_string(rows->GetCount()) + (same ? " same-record" : " different-records"));
    return true;
}

}  // namespace VNT::Probe
