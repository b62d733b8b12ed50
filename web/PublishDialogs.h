// The publish and upload dialogs: web dialogs on the server's upload pages
// whose page gets the document's workspace object as window.external and
// does the uploading itself through it.
#pragma once

#include "web/DHtmlDialog.h"

namespace VNT {

// The pages, after the base URL.
constexpr const char* kPublishPlacePath = "/IDE/Upload.aspx";
constexpr const char* kPublishModelPath = "/UI/Save.aspx?type=Model";
constexpr const char* kUploadPlacePath = "/Game/Upload.aspx";

// "Publish to VANTOR...": the whole place.
class CPublishAsPlaceDialog : public CSaveToVantorDialog {
public:
    CPublishAsPlaceDialog(win::IDispatch* workspace, win::CWnd* parent);
};

// "Publish Selection to VANTOR...": the selection as a model.
class CSaveModelToVantorDialog : public CSaveToVantorDialog {
public:
    CSaveModelToVantorDialog(win::IDispatch* workspace, win::CWnd* parent);
};

// Asked when a visited place with an upload address closes modified.
class CUploadPlaceDialog : public CSaveToVantorDialog {
public:
    CUploadPlaceDialog(win::IDispatch* workspace, win::CWnd* parent);
};

}  // namespace VNT
