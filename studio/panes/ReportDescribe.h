// The text form of a report control as the diagnostics channel's "report"
// topic gives it: a `columns "A" "B"...` line with the visible columns'
// captions, then one `row DEPTH expanded=0|1 "CELL" "CELL"...` line per
// visible row, each cell the row's caption in that column.
#pragma once

#include <string>
#include <vector>

namespace win {
class CWnd;
}

namespace VNT {

class CMainFrame;
class CSTKReportControl;

std::vector<std::string> describeReport(CSTKReportControl& report);

// The first report control in a window or its descendants; null when
// there is none.
CSTKReportControl* findReportControl(win::CWnd* window);

// Whether the topic is one of the two below.
bool isReportTopic(const std::string& topic);

// Answers the topics "report" (the report in the active document window)
// and "report pane:ID" (the report in the docking pane ID); false with a
// message when there is no such report.
bool describeReportTopic(const std::string& topic, CMainFrame* frame, std::vector<std::string>* lines,
                         std::string* error);

}  // namespace VNT
