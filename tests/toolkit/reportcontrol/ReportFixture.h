// A small report for the tests: records of text items made from strings,
// and a control that records the selection notifications it would send.
#pragma once

#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace reporttest {

inline VNT::CSTKReportRecord* textRecord(std::initializer_list<const char*> texts) {
    auto* record = new VNT::CSTKReportRecord;
    for (const char* text : texts)
        record->AddItem(new VNT::CSTKReportRecordItemText(text));
    return record;
}

class Report : public VNT::CSTKReportControl {
public:
    // Columns over items 0, 1, ... with these captions.
    explicit Report(std::initializer_list<const char*> captions = {"Name", "Kind", "Date"}) {
        int index = 0;
        for (const char* caption : captions)
            AddColumnObject(new VNT::CSTKReportColumn(index++, caption, 100));
    }

    VNT::CSTKReportColumn* column(int i) const { return GetColumns()->GetAt(i); }

    void add(std::initializer_list<const char*> texts) { AppendRecord(textRecord(texts)); }

    // The first item's text of each visible row; group rows as "[caption]".
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < GetRows()->GetCount(); ++i) {
            VNT::CSTKReportRow* row = GetRows()->GetAt(i);
            if (row->IsGroupRow())
                out.push_back("[" + static_cast<VNT::CSTKReportGroupRow*>(row)->GetCaption().str() + "]");
            else
                out.push_back(row->GetRecord()->GetItem(0)->GetCaption(nullptr).str());
        }
        return out;
    }

    win::LRESULT NotifyOwner(int code, win::NMHDR* header) override {
        auto* nm = reinterpret_cast<VNT::STK_NM_SELECTIONCHANGING*>(header);
        notifications.emplace_back(code, nm ? nm->nType : 0);
        return 0;
    }

    std::vector<std::pair<int, int>> notifications;
};

}  // namespace reporttest
