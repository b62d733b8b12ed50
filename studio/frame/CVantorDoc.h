// The studio document: one open place. It owns a workspace object, which
// owns the document's data model; the data model is named after the
// document's title, and the document's modified state is the data model's
// dirty flag. It builds the studio's editing and camera verbs for its data
// model, loads and saves place files, inserts model files, and runs scripts
// in its game.
#pragma once

#include "studio/frame/CommandHistory.h"
#include "studio/frame/DocumentRunControl.h"
#include "studio/frame/TestLaunch.h"
#include "studio/frame/ViewCommandBinding.h"
#include "platform/mfc/window/CDocument.h"
#include "documentgame/ActiveDocView.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {

class CWorkspace;
class CopyVerb;
class CutVerb;
class DataModel;
class InsertPrompts;
class PasteVerb;
class StudioCameraVerbs;
class StudioVerbs;
class Verb;
class VerbContainer;
class CSTKControlComboBox;

class CVantorDoc : public win::CDocument, public IWorkspaceDocument {
    DECLARE_DYNCREATE(CVantorDoc)
public:
    CVantorDoc();
    ~CVantorDoc() override;

    // Makes the workspace object, names its data model after the title and
    // builds the verbs. Throws std::runtime_error.
    void InitializeDocument();
    // Empty without a workspace object.
    std::shared_ptr<DataModel> GetDataModel() const;
    CWorkspace* getWorkspaceObject() const override { return workspace.get(); }
    // The same, shared with an automation client.
    std::shared_ptr<CWorkspace> sharedWorkspaceObject() const { return workspace; }
    // Where the document's commands find their verbs: the data model.
    VerbContainer* GetVerbContainer() const;

    void SetTitle(const char* title) override;
    win::BOOL IsModified() const override;
    void SetModifiedFlag(win::BOOL modified = win::TRUE) override;
    void DeleteContents() override;
    win::BOOL OnNewDocument() override;
    win::BOOL OnOpenDocument(const char* path) override;
    win::BOOL OnSaveDocument(const char* path) override;
    // Asks to save a modified place, or opens the upload dialog when its
    // Visit service names an upload address; a test document closes
    // without a question.
    win::BOOL SaveModified() override;
    // A test game's document: its Visit service has an empty upload
    // address, as the start scripts of Play Solo, Start Server and Start
    // Player leave it. It is a throwaway copy, never the builder's place:
    // it closes unasked, leaves no recovery copy and stays off the recent
    // files.
    bool isTestDocument() const;
    // Without a path (Save As, or Save of an untitled place) the file
    // dialog asks for one; a failed write is shown and leaves the place
    // modified, the old file as it was.
    win::BOOL DoSave(const char* path, win::BOOL replace = win::TRUE) override;

    // Scripts in this document's game (identity 1, "Doc script"): FALSE
    // when the script failed.
    win::BOOL RunScript(std::string text);
    // A script file or an http(s) address; FALSE when it cannot be read or
    // the script fails.
    win::BOOL RunScriptFile(std::string pathOrUrl);
    // The command box's line: kept in the history, echoed and run.
    void ExecuteCommand(const std::string& text);
    const CommandHistory& commandHistory() const { return history; }
    // Enter in the "Command >" box: the line joins the box's list (most
    // recent first, ten distinct lines at most) and runs.
    void OnCommandBoxExecute(CSTKControlComboBox* box);

    // Inserts the model file into the one selected instance, or into the
    // world when the selection does not hold exactly one instance. FALSE
    // (reported) when the file cannot be read or parsed.
    win::BOOL InsertIntoFromFile(const std::string& path);
    // "Execute Script...": a file chosen in a file dialog, run as
    // RunScriptFile runs it.
    void OnExecuteScript();
    // "LDraw file...": a file chosen in a file dialog, converted and run;
    // a failure is shown in one message box with the error icon.
    void OnImportLDraw();

    // Whether the place was opened from a file that holds no camera of its
    // own: its view then frames the whole place once, as Zoom Extents does.
    bool opensFramed() const { return framedOnOpen; }

    // Whether a path lies inside the content cache folder, whose files are
    // never opened as documents.
    static bool isInContentCache(const std::string& path);

    // What the Insert menu's verbs ask the user (an image file, a class),
    // for the documents initialised from then on; without prompts those
    // verbs are not made and their ids do nothing.
    static void setInsertPrompts(InsertPrompts* prompts);

    // Bound ids run their verb under the data-model lock (a verb's failure
    // shown in a message box); the rest reach the message map.
    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;
    const CommandBindings& commandBindings() const { return commandMap; }
    const DocumentRunControl& runControl() const { return running; }

    // Command handlers of the message map.
    void OnFileSave();
    // Save As: the user names the file (also Save of an untitled place).
    void OnFileSaveAs();
    // The model commands (FileCommands.h): Save Selection as Model, Insert
    // Model, Insert Model Raw and Insert Into from File.
    void OnSaveSelectionAsModel();
    void OnUpdateSaveSelectionAsModel(win::CCmdUI* ui);
    void OnInsertModel();
    void OnInsertModelRaw();
    void OnInsertIntoFromFile();
    // Closes this document after asking to save it.
    void OnFileClose();
    // Test launches: a failure is shown in a message box.
    void OnPlaySolo();
    void OnStartServer();
    void OnStartPlayer();
    // What starts the test processes (a new process unless replaced).
    ProcessStarter testStarter;
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(win::CCmdUI* ui);
    void OnUpdateEditRedo(win::CCmdUI* ui);
    void OnRun();
    void OnPause();
    void OnReset();
    void OnUpdateRun(win::CCmdUI* ui);
    void OnUpdatePause(win::CCmdUI* ui);
    void OnUpdateReset(win::CCmdUI* ui);
    void OnUpdateGameTime(win::CCmdUI* ui);
    void OnUpdateFrameRate(win::CCmdUI* ui);
    void OnUpdateThreadCount(win::CCmdUI* ui);
    void OnUpdateHeapSize(win::CCmdUI* ui);
    void OnUpdateRunLoad(win::CCmdUI* ui);

    void OnGarbageCollect();
    void OnUpdateGarbageCollect(win::CCmdUI* ui);
    void OnUpdateCommandBox(win::CCmdUI* ui);
    // Report Abuse is enabled when an abuse-report address was set or a
    // network client is present.
    void OnUpdateReportAbuse(win::CCmdUI* ui);
    // Report Abuse (33024), Publish to VANTOR (32950) and Publish Selection
    // (32951): web dialogs whose pages get the workspace object.
    void OnReportAbuse();
    void OnPublishPlace();
    void OnPublishModel();

private:
    void undoOrRedo(bool redo);
    void launch(int kind);
    void updateUndoOrRedo(win::CCmdUI* ui, bool redo);

    // Whether the program was started to run a place as a game (--server,
    // --play) rather than to edit it.
    static bool playsAGame();
    // InitializeDocument; a failure is logged and shown, and answers false.
    bool initializeOrReport();
    // Reports a place that did not open, with the reason.
    void reportOpenFailure(const std::string& file, const std::string& reason);
    // Switches the game's undo history on, but in a locked play mode.
    void startUndoHistory(DataModel& dataModel);
    void releaseVerbs();
    bool isNetworkClientOnly() const;

    // Shared with the automation objects that hand the game to other
    // programs; the document closes the game when its contents go.
    std::shared_ptr<CWorkspace> workspace;
    std::unique_ptr<StudioVerbs> studioVerbs;
    std::unique_ptr<StudioCameraVerbs> cameraVerbs;
    std::unique_ptr<CopyVerb> copyVerb;
    std::unique_ptr<CutVerb> cutVerb;
    std::unique_ptr<PasteVerb> pasteVerb;
    std::unique_ptr<PasteVerb> pasteIntoVerb;
    std::unique_ptr<Verb> exitVerb;
    std::unique_ptr<Verb> reportAbuseVerb;
    std::vector<std::unique_ptr<Verb>> insertVerbs;
    CommandBindings commandMap;
    DocumentRunControl running;
    CommandHistory history;
    bool framedOnOpen = false;
    // Why the last OnSaveDocument failed (the system's text), for DoSave.
    std::string saveError;

    DECLARE_MESSAGE_MAP()
};

}  // namespace VNT
