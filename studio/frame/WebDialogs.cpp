/*
 * Gathers the facts for the about page and runs the studio's web dialogs modally. A workspace
 * dialog is given an automation object made for the shared workspace; the reference held here is
 * dropped once the dialog has its own, before the modal loop starts.
 */
#include "studio/frame/WebDialogs.h"

#include "GLV3D/GLCaps.h"
#include "V3D/System.h"
#include "version/FileVersionReader.h"
#include "platform/mfc/window/CWnd.h"
#include "web/AbuseDialog.h"
#include "web/AutomationObjects.h"
#include "web/PublishDialogs.h"

namespace VNT {

AboutFacts currentAboutFacts() {
    AboutFacts facts;
    FileVersionReader reader;
    // If the module cannot be opened, the version stays as AboutFacts starts it.
    if (reader.openModule())
        facts.version = reader.getFileVersion();
    V3D::System::describeSystem(facts.systemInfo);
    // The drawing layer learns the driver's texts with the first context.
    facts.hasGl = V3D::GLCaps::loaded() && !V3D::GLCaps::vendor().empty();
    if (facts.hasGl) {
        facts.glVersion = V3D::GLCaps::glVersion();
        facts.driverVersion = V3D::GLCaps::driverVersion();
        facts.vendor = V3D::GLCaps::vendor();
        facts.renderer = V3D::GLCaps::renderer();
    }
    return facts;
}

int showAboutBox(win::CWnd* parent) {
    // The function itself is passed, so the facts are gathered when the dialog calls it.
    CAboutVantorDialog about(currentAboutFacts, parent);
    return static_cast<int>(about.DoModal());
}

int showWorkspaceDialog(WorkspaceDialog which, const std::shared_ptr<CWorkspace>& workspace, win::CWnd* parent) {
    // A null workspace, a failed creation and a success without an object all count as cancel.
    win::IDispatch* external = nullptr;
    if (!workspace || win::FAILED(CreateWorkspaceObject(workspace, &external)) || !external)
        return win::IDCANCEL;
    std::unique_ptr<CVantorDHtmlDialog> dialog;
    // A new enumerator needs its own case, since the dialog is dereferenced after the switch.
    switch (which) {
    case WorkspaceDialog::PublishPlace: dialog = std::make_unique<CPublishAsPlaceDialog>(external, parent); break;
    case WorkspaceDialog::PublishModel: dialog = std::make_unique<CSaveModelToVantorDialog>(external, parent); break;
    case WorkspaceDialog::UploadPlace: dialog = std::make_unique<CUploadPlaceDialog>(external, parent); break;
    case WorkspaceDialog::ReportAbuse: dialog = std::make_unique<CReportAbuseDialog>(external, parent); break;
    }
    // The dialog holds its own reference.
    external->Release();
    return static_cast<int>(dialog->DoModal());
}

}  // namespace VNT
