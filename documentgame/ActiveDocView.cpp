/*
 * Keeps one process-wide record of the active document, its data model and the live panes, and
 * tells the panes when that data model changes. Panes enter the record in their constructor and
 * leave it in their destructor. A change is stored before it is announced, so a handler that asks
 * for the active document sees the new state.
 */
#include "documentgame/ActiveDocView.h"

#include "documentgame/CWorkspace.h"

#include "platform/mfc/window/CDocument.h"

#include <set>
#include <vector>

namespace VNT {

namespace {

struct ActiveState {
    std::set<ActiveDocView*> panes;
    win::CDocument* document = nullptr;
    std::shared_ptr<DataModel> dataModel;
};

ActiveState& state() {
    static ActiveState s;
    return s;
}

}  // namespace

ActiveDocView::ActiveDocView() { state().panes.insert(this); }

ActiveDocView::~ActiveDocView() { state().panes.erase(this); }

void ActiveDocView::notifyCurrent() { onActiveDocChanged(state().dataModel, nullptr); }

std::shared_ptr<DataModel> ActiveDocView::dataModelOf(win::CDocument* document) {
    // The cast gives null for a null document too, which then has an empty data model.
    auto* owner = dynamic_cast<IWorkspaceDocument*>(document);
    CWorkspace* workspace = owner ? owner->getWorkspaceObject() : nullptr;
    return workspace ? workspace->getDataModel() : nullptr;
}

void ActiveDocView::setActiveDocument(bool activate, win::CDocument* document) {
    ActiveState& s = state();
    const std::shared_ptr<DataModel> previous = s.dataModel;
    if (activate) {
        s.document = document;
        s.dataModel = dataModelOf(document);
    } else {
        // A late deactivation must not clear a newer document: after A, then B is activated,
        // deactivating A leaves B active.
        if (s.document == document)
            s.document = nullptr;
        const std::shared_ptr<DataModel> own = dataModelOf(document);
        if (own && own == s.dataModel)
            s.dataModel.reset();
    }
    if (s.dataModel == previous)
        return;
    // Held apart from the record, since a handler may activate another document during the round.
    const std::shared_ptr<DataModel> current = s.dataModel;
    // A copy: a handler may make or destroy panes.
    const std::vector<ActiveDocView*> panes(s.panes.begin(), s.panes.end());
    for (ActiveDocView* pane : panes)
        if (s.panes.count(pane))
            pane->onActiveDocChanged(current, previous);
}

void ActiveDocView::forgetDocument(win::CDocument* document) {
    // Nothing is active after it, whatever the document still holds.
    if (document && state().document == document)
        setActiveDocument(true, nullptr);
}

win::CDocument* ActiveDocView::activeDocument() { return state().document; }

std::shared_ptr<DataModel> ActiveDocView::activeDataModel() { return state().dataModel; }

}  // namespace VNT
