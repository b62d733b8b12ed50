/*
 * Builds the report page's address at construction and gives the page a new App object, or none if
 * creation fails.
 */
#include "web/ErrorReportDialog.h"

#include "web/AutomationObjects.h"
#include "web/BrowserView.h"

namespace VNT {

CErrorReportDialog::CErrorReportDialog(win::CWnd* parent)
    : CVantorDHtmlDialog(kErrorReportDialogTemplate, browserBaseUrl() + kErrorReportPath, parent) {
    win::IDispatch* app = nullptr;
    if (win::SUCCEEDED(CreateAppObject(&app)) && app) {
        // SetExternal takes its own reference, so the one from the creation is released.
        SetExternal(app);
        app->Release();
    }
}

}  // namespace VNT
