// The crash-report prompt: a web dialog (template 124) on the server's
// report page, base URL + "/Error/ReportDialog.aspx". Its page gets an App
// object as window.external and decides through it whether the reports of
// the crashed run are sent (SendErrorFiles) or discarded
// (DeleteErrorFiles); closing it without either leaves them for the next
// start.
#pragma once

#include "web/DHtmlDialog.h"

namespace VNT {

constexpr const char* kErrorReportPath = "/Error/ReportDialog.aspx";
constexpr win::UINT kErrorReportDialogTemplate = 124;

class CErrorReportDialog : public CVantorDHtmlDialog {
public:
    explicit CErrorReportDialog(win::CWnd* parent);
};

}  // namespace VNT
