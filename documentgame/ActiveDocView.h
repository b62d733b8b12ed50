// The mixin of the panes that follow the active document: each live pane is
// told, through onActiveDocChanged, whenever the data model of the active
// document changes. The active document and its data model are
// process-wide; the studio's views set them when they are activated and
// deactivated, and a document re-announces itself after closing its game.
#pragma once

#include <memory>

namespace win {
class CDocument;
}

namespace VNT {

class CWorkspace;
class DataModel;

// What a document that owns a game answers: its workspace object, or null
// when it has none (before it is initialised, after its contents are
// deleted).
class IWorkspaceDocument {
public:
    virtual CWorkspace* getWorkspaceObject() const = 0;

protected:
    ~IWorkspaceDocument() = default;
};

class ActiveDocView {
public:
    ActiveDocView();
    virtual ~ActiveDocView();
    ActiveDocView(const ActiveDocView&) = delete;
    ActiveDocView& operator=(const ActiveDocView&) = delete;

    // The active data model changed from `previous` to `current` (either
    // may be empty).
    virtual void onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                                    const std::shared_ptr<DataModel>& previous) = 0;

    // Tells this pane the current active data model, with an empty
    // previous one: a pane made while a document is active catches up.
    void notifyCurrent();

    // Activating makes the document (and its data model) active;
    // deactivating clears what of it is active. Every live pane is told
    // once when the active data model changed, in the order of the panes'
    // addresses. A pane made or destroyed by a pane's handler is neither
    // told nor called after its destruction in that round.
    static void setActiveDocument(bool activate, win::CDocument* document);

    // A document being destroyed stops being active (as deactivating it
    // does), so that no pane reaches it through activeDocument() again: a
    // document closed while a view of another kind was being activated
    // was never deactivated.
    static void forgetDocument(win::CDocument* document);

    static win::CDocument* activeDocument();
    static std::shared_ptr<DataModel> activeDataModel();
    // The data model of a document's workspace object; empty without one.
    static std::shared_ptr<DataModel> dataModelOf(win::CDocument* document);
};

}  // namespace VNT
