// The script editor: a document window bound to one live script of a data
// model, not to a file. Its text is written into the script's "Source" when
// the editor loses the focus (once, and only when it changed); changes made
// to the script elsewhere are shown when the UI thread handles them; the
// window's caption follows the script's name, the window closes when the
// script leaves the tree, and the text is read-only while the game runs and
// for a script whose source is linked content.
//
// An open request for a script that has an editor makes that editor's
// window the active one; otherwise a new window comes from the script
// document template (string resource 207). registerScriptEditor fills the studio's
// open-script hook with openScriptEditorWindow.
#pragma once

#include "studio/frame/MarshaledListener.h"
#include "core/Instance.h"
#include "platform/mfc/window/CDocument.h"
#include "studio/panes/ScriptEditorCtrl.h"
#include "world/model/RunService.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {
class CMultiDocTemplate;
}

namespace VNT {

class DataModel;
class Script;

constexpr unsigned kScriptTemplateResource = 207;
// Posted by the editor to itself: follow the script's name and text.
constexpr win::UINT kScriptEditorReload = 1125;

// The document of one script editor: never modified, never saved itself.
// Save and Save As save the script's place, with the editor's text
// written into the script first.
class CScriptDoc : public win::CDocument {
    DECLARE_DYNCREATE(CScriptDoc)
public:
    ~CScriptDoc() override;
    win::BOOL IsModified() const override { return win::FALSE; }
    win::BOOL SaveModified() override { return win::TRUE; }
    // Save, Save As and the place's game commands (Run, Pause, Reset,
    // Execute Script, LDraw file) go on to the place document of the
    // script's game, so that they work while an editor is the active window.
    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;

    std::shared_ptr<Script> script;

protected:
    // Writes the text of the document's editors into the script.
    void commitEditors();
    void OnUpdateDisable(win::CCmdUI* ui);
    DECLARE_MESSAGE_MAP()
};

class CScriptEditor : public CodeEdit::CCodeEditView,
                      public Listener<Instance, AncestorChanged>,
                      public MarshaledListener<Instance, PropertyChanged>,
                      public MarshaledListener<RunService, RunState> {
    DECLARE_DYNCREATE(CScriptEditor)
public:
    CScriptEditor();
    ~CScriptEditor() override;

    void OnInitialUpdate() override;
    void OnUpdate(win::CView* sender, win::LPARAM hint, win::CObject* hintObject) override;

    // Attaches to the script (or detaches with null).
    void setScript(const std::shared_ptr<Script>& script);
    void updateTitle();
    void reloadText();
    void commitText();

    const std::shared_ptr<Script>& attachedScript() const { return script; }

    // A Reset empties the game and loads its copy back: before it, the
    // editor notes where its script stands and stays open while the
    // script leaves; after it, the editor takes the script's copy at that
    // place (closing when there is none).
    void holdThroughReset();
    void followAfterReset(DataModel& dataModel);
    bool isRunning() const { return running; }

    // Editor windows alive in the process.
    static int liveCount();

protected:
    void OnControlKillFocus() override;

    void onEvent(Instance* source, const AncestorChanged& event) override;
    void onMarshaledEvent(Instance* source, const PropertyChanged& event) override;
    void onMarshaledEvent(RunService* source, const RunState& state) override;

    int OnCreate(win::LPCREATESTRUCT cs);
    void OnDestroy();
    win::LRESULT OnReload(win::WPARAM, win::LPARAM);
    void OnToggleLineNumbers();
    void OnToggleBookmarkMargin();
    void OnToggleFoldMargin();
    void OnAddMarker();
    void OnDeleteMarker();
    void OnNextMarker();
    void OnPreviousMarker();
    void OnUpdateLineNumbers(win::CCmdUI* ui);
    void OnUpdateBookmarkMargin(win::CCmdUI* ui);
    void OnUpdateFoldMargin(win::CCmdUI* ui);
    void OnUpdateAddMarker(win::CCmdUI* ui);
    void OnUpdateDeleteMarker(win::CCmdUI* ui);
    void OnUpdateAlways(win::CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    void configure();
    void applyReadOnly();
    int currentLine();
    void toggleMargin(int margin, int width);

    std::weak_ptr<DataModel> model;
    win::CFrameWnd* frame = nullptr;
    std::shared_ptr<Script> script;
    RunService* runService = nullptr;
    bool updating = false;
    bool running = false;
    bool localSource = true;
    bool counted = false;
    // The text this editor last wrote to its script: the change of the
    // Source that comes back from it may arrive after more was typed.
    std::optional<std::string> committed;
    // While a Reset runs: the script's place, one step per level from the
    // game down (name, class, and which of the equally named siblings).
    struct Step {
        std::string name, className;
        int ordinal = 0;
    };
    std::vector<Step> resetPlace;
    bool heldThroughReset = false;
};

// The template script documents are made with (created and added to the
// application's document manager on first use).
win::CMultiDocTemplate* scriptDocTemplate();

// The open place document whose game is the data model, or null.
class CVantorDoc;
CVantorDoc* placeDocumentOf(const std::shared_ptr<DataModel>& dataModel);

// Activates the script's editor, or opens a new editor window on it; null
// when it could not be made.
CScriptEditor* openScriptEditorWindow(const std::shared_ptr<Script>& script);

// Fills the studio's open-script hook and has the editors of a game
// follow its scripts through a Reset.
void registerScriptEditor();

}  // namespace VNT
