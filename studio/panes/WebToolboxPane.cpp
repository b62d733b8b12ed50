/*
 * Ties the web toolbox to whichever document is active. The main frame calls the registered
 * factory to make the pane, and each document change then replaces both the page's external object
 * and the window that takes the focus. A document without a workspace or a game window gives null
 * for that part.
 */
#include "studio/panes/WebToolboxPane.h"

#include "studio/frame/CMainFrame.h"
#include "studio/frame/CVantorDoc.h"
#include "studio/frame/CVantorView.h"
#include "web/AutomationObjects.h"

namespace VNT {

namespace {

constexpr int kWebToolboxPane = 191;

// The game window of the document's first studio view; null without one.
win::HWND gameWindowOf(win::CDocument* document) {
    if (!document)
        return nullptr;
    win::POSITION position = document->GetFirstViewPosition();
    while (position) {
        // GetNextView moves the position on and makes it null after the last view, which ends the
        // loop; views of other kinds are skipped.
        if (auto* view = dynamic_cast<CVantorView*>(document->GetNextView(position)))
            return view->gameWindow().GetSafeHwnd();
    }
    return nullptr;
}

}  // namespace

CWebToolboxPane::CWebToolboxPane() = default;

CWebToolboxPane::~CWebToolboxPane() = default;

void CWebToolboxPane::onActiveDocChanged(const std::shared_ptr<DataModel>&, const std::shared_ptr<DataModel>&) {
    win::CDocument* document = activeDocument();
    auto* studioDocument = dynamic_cast<CVantorDoc*>(document);
    // Stays null unless a workspace is found, so SetExternal below also clears the previous
    // document's object.
    win::IDispatch* external = nullptr;
    if (studioDocument && studioDocument->sharedWorkspaceObject())
        CreateWorkspaceObject(studioDocument->sharedWorkspaceObject(), &external);
    // The page of another document's game holds none of its objects.
    SetExternal(external);
    // The reference received from CreateWorkspaceObject belongs to this function.
    if (external)
        external->Release();
    SetFocusTarget(gameWindowOf(document));
}

win::HWND createWebToolboxPane(win::CWnd* parent) {
    auto* toolbox = new CWebToolboxPane;
    if (!toolbox->CreateToolbox(parent, kWebToolboxPane))
        return nullptr;  // the window deleted the object
    toolbox->notifyCurrent();
    toolbox->InitialUpdateLater();
    return toolbox->GetSafeHwnd();
}

void registerWebToolboxPane() { CMainFrame::registerPaneWindow(kWebToolboxPane, createWebToolboxPane); }

}  // namespace VNT
