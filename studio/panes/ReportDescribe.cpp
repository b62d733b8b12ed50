/*
 * Turns a report control into lines of quoted text and picks which report a topic means.
 * describeReportTopic checks the topic, finds a window (the active child window or a docking
 * pane), has findReportControl search it and hands the report found to describeReport. Cells are
 * read through the same column list that made the header, so rows and header line up. A step that
 * fails writes the error text and leaves the caller's lines as they were.
 */
#include "studio/panes/ReportDescribe.h"

#include "studio/frame/CMainFrame.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/window/Windows.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <cstdlib>

namespace VNT {

namespace {

// A quote or backslash gets a backslash in front and a line feed becomes a space, so a cell can
// neither end early nor split its line: a"b comes out as "a\"b".
std::string quotedCell(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
}

const char kReportTopic[] = "report";
const char kPanePrefix[] = "report pane:";

}  // namespace

std::vector<std::string> describeReport(CSTKReportControl& report) {
    std::vector<std::string> lines;
    CSTKReportColumns* columns = report.GetColumns();
    std::vector<CSTKReportColumn*> shown;
    std::string header = "columns";
    for (int i = 0; i < columns->GetVisibleColumnsCount(); ++i) {
        CSTKReportColumn* column = columns->GetVisibleAt(i);
        shown.push_back(column);
        header += " " + quotedCell(column->GetCaption().str());
    }
    lines.push_back(header);
    CSTKReportRows* rows = report.GetRows();
    for (int i = 0; i < rows->GetCount(); ++i) {
        CSTKReportRow* row = rows->GetAt(i);
        CSTKReportRecord* record = row ? row->GetRecord() : nullptr;
        // A row without a record yields no line, so there can be fewer row lines than GetCount
        // says.
        if (!record)
            continue;
        std::string line =
            "row " + std::to_string(row->GetTreeDepth()) + " expanded=" + (row->IsExpanded() ? "1" : "0");
        for (CSTKReportColumn* column : shown) {
            CSTKReportRecordItem* item = record->GetItem(column);
            // A missing item still gives an empty pair of quotes; leaving it out would shift the
            // later cells under the wrong captions.
            line += " " + quotedCell(item ? item->GetCaption(column).str() : std::string());
        }
        lines.push_back(line);
    }
    return lines;
}

// Searches depth first: the window itself, then its children in sibling order. FromHandlePermanent
// gives null for a handle that has no permanent window object; the check below ends that branch,
// so nothing beneath such a window is searched.
CSTKReportControl* findReportControl(win::CWnd* window) {
    if (!window || !window->GetSafeHwnd())
        return nullptr;
    if (auto* report = dynamic_cast<CSTKReportControl*>(window))
        return report;
    for (win::HWND child = win::GetWindow(window->GetSafeHwnd(), win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT))
        if (CSTKReportControl* report = findReportControl(win::CWnd::FromHandlePermanent(child)))
            return report;
    return nullptr;
}

// sizeof counts the terminating zero, hence the minus one. Only the prefix is compared here; the
// id after it is checked in describeReportTopic.
bool isReportTopic(const std::string& topic) {
    return topic == kReportTopic || topic.compare(0, sizeof kPanePrefix - 1, kPanePrefix) == 0;
}

bool describeReportTopic(const std::string& topic, CMainFrame* frame, std::vector<std::string>* lines,
                         std::string* error) {
    const bool inPane = topic != kReportTopic;
    if (!isReportTopic(topic)) {
        *error = "unknown topic " + topic;
        return false;
    }
    if (!frame) {
        *error = "the program has no main frame";
        return false;
    }
    win::CWnd* window = nullptr;
    if (inPane) {
        const std::string id = topic.substr(sizeof kPanePrefix - 1);
        char* end = nullptr;
        const long pane = std::strtol(id.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "12x" is refused. An empty id
        // leaves end on the terminator and needs its own test.
        if (id.empty() || *end) {
            *error = "bad pane id " + id;
            return false;
        }
        // A pane that has no window yet is passed over; window then stays null and the search
        // below reports that the pane shows no report.
        for (const STK_DOCKINGPANE_INFO& info : frame->paneManager().GetPaneList())
            if (info.pane && info.pane->GetID() == pane && info.pane->GetHwnd())
                window = win::CWnd::FromHandlePermanent(info.pane->GetHwnd());
    } else {
        window = frame->MDIGetActive();
    }
    CSTKReportControl* report = findReportControl(window);
    if (!report) {
        *error = inPane ? "the pane shows no report" : "the active document shows no report";
        return false;
    }
    *lines = describeReport(*report);
    return true;
}

}  // namespace VNT
