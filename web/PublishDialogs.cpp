/*
 * Each constructor joins its page's path to the base URL as it stands when the dialog is made, and
 * CSaveToVantorDialog does the rest with that address, workspace and parent.
 */
#include "web/PublishDialogs.h"

#include "web/BrowserView.h"

namespace VNT {

CPublishAsPlaceDialog::CPublishAsPlaceDialog(win::IDispatch* workspace, win::CWnd* parent)
    : CSaveToVantorDialog(workspace, browserBaseUrl() + kPublishPlacePath, parent) {}

CSaveModelToVantorDialog::CSaveModelToVantorDialog(win::IDispatch* workspace, win::CWnd* parent)
    : CSaveToVantorDialog(workspace, browserBaseUrl() + kPublishModelPath, parent) {}

CUploadPlaceDialog::CUploadPlaceDialog(win::IDispatch* workspace, win::CWnd* parent)
    : CSaveToVantorDialog(workspace, browserBaseUrl() + kUploadPlacePath, parent) {}

}  // namespace VNT
