/*
 * Joins the base URL and the report path once, at construction, then exposes the workspace.
 */
#include "web/AbuseDialog.h"

#include "web/BrowserView.h"

namespace VNT {

CReportAbuseDialog::CReportAbuseDialog(win::IDispatch* workspace, win::CWnd* parent)
    : CVantorDHtmlDialog(kReportAbuseDialogTemplate, browserBaseUrl() + kReportAbusePath, parent) {
    SetExternal(workspace);
}

}  // namespace VNT
