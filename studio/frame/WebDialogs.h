// The studio's web dialogs: the about box (57664) with the version, the
// system and the OpenGL driver's texts, and the document's publish, upload
// and Report Abuse dialogs, each given the document's workspace object.
#pragma once

#include "web/AboutDialog.h"

#include <memory>

namespace win {
class CWnd;
}

namespace VNT {

class CWorkspace;

constexpr unsigned kCommandAbout = 57664;

// What the about page shows now: the OpenGL lines only once a context has
// answered the driver's vendor.
AboutFacts currentAboutFacts();
// Modal; the dialog's result.
int showAboutBox(win::CWnd* parent);

enum class WorkspaceDialog { PublishPlace, PublishModel, UploadPlace, ReportAbuse };
// Modal, with the game's workspace object as the page's external object;
// the dialog's result (IDCANCEL when the object cannot be made).
int showWorkspaceDialog(WorkspaceDialog which, const std::shared_ptr<CWorkspace>& workspace, win::CWnd* parent);

}  // namespace VNT
