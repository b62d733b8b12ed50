/*
 * Ties a framework document to one game: the CWorkspace holds the game, and two sets of verbs act
 * on it. New and open both build through initializeOrReport, workspace first and verbs on top;
 * closing goes the other way, verbs before game. The modified state is read back from the
 * DataModel, not from the framework's own flag. A null DataModel means that no game is open, which
 * several methods answer with a plain default.
 */
#include "app/studio/CVantorDoc.h"

#include "app/studio/DocumentErrors.h"
#include "app/studio/DocumentScripts.h"
#include "core/FileSystem.h"
#include "core/StandardOut.h"
#include "core/Visit.h"
#include "editing/ChangeHistoryService.h"
#include "editing/verbs/StudioVerbs.h"
#include "network/players/Players.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "web/CWorkspace.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

#include <fstream>
#include <stdexcept>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;
using win::UINT;

using win::CDocument;

// Lets the framework create the document from its run-time class, which needs the default
// constructor.
IMPLEMENT_DYNCREATE(CVantorDoc, CDocument)

CVantorDoc::CVantorDoc() = default;

CVantorDoc::~CVantorDoc() {
    // The framework empties the document before destroying it; a document
    // destroyed without that still lets go of its game.
    releaseVerbs();
    if (workspace)
        workspace->closeGame();
}

std::shared_ptr<DataModel> CVantorDoc::GetDataModel() const {
    return workspace ? workspace->getDataModel() : nullptr;
}

// The raw pointer carries no ownership, so it must not be kept past the closing of the game.
VerbContainer* CVantorDoc::GetVerbContainer() const {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    return dataModel.get();
}

void CVantorDoc::InitializeDocument() {
    workspace = std::make_unique<CWorkspace>();
    const std::shared_ptr<DataModel> dataModel = workspace->getDataModel();
    // The throw ends in initializeOrReport, which tells the user and returns false.
    if (!dataModel)
        throw std::runtime_error("Unable to create CWorkspace");
    DataModel::Lock lock(dataModel);
    dataModel->setName(std::string(GetTitle()));
    // Verbs of an earlier game go before new ones are made. Without a Workspace instance
    // cameraVerbs stays null, so its users must test it.
    cameraVerbs.reset();
    studioVerbs.reset();
    studioVerbs = std::make_unique<StudioVerbs>(dataModel.get());
    if (Workspace* world = workspace->getWorkspaceInstance())
        cameraVerbs = std::make_unique<StudioCameraVerbs>(world);
}

// The verbs were built on raw pointers into the game, so they must be gone before closeGame. The
// lock keeps other holders of the DataModel lock out meanwhile.
void CVantorDoc::releaseVerbs() {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    DataModel::Lock lock(dataModel);
    cameraVerbs.reset();
    studioVerbs.reset();
}

void CVantorDoc::SetTitle(const char* title) {
    CDocument::SetTitle(title);
    // The title is read back from the base class, so the game gets the name as it was stored
    // there.
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel())
        dataModel->setName(std::string(GetTitle()));
}

// The flag goes to both the base class and the DataModel, but IsModified asks only the DataModel.
// With no game open, a set flag is therefore not seen by IsModified.
void CVantorDoc::SetModifiedFlag(win::BOOL modified) {
    CDocument::SetModifiedFlag(modified);
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel())
        dataModel->setDirty(modified == win::TRUE);
}

win::BOOL CVantorDoc::IsModified() const {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel)
        return win::FALSE;
    DataModel::Lock lock(dataModel);
    return dataModel->isDirty() ? win::TRUE : win::FALSE;
}

// The order matters: verbs let go of the game, the game closes, and only then is the workspace
// destroyed. With workspace already null, GetDataModel gives null to the panes told next.
void CVantorDoc::DeleteContents() {
    releaseVerbs();
    if (workspace) {
        workspace->closeGame();
        workspace.reset();
    }
    // Panes that follow this document drop the game just closed.
    if (ActiveDocView::activeDocument() == this)
        ActiveDocView::setActiveDocument(true, this);
    CDocument::DeleteContents();
}

win::BOOL CVantorDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return win::FALSE;
    if (!initializeOrReport())
        return win::FALSE;
    // Cleared last, so that nothing done while building the game, such as naming it, counts as an
    // edit.
    SetModifiedFlag(win::FALSE);
    return win::TRUE;
}

// Turns a std::exception from InitializeDocument into a message and false, so that both callers
// can simply stop.
bool CVantorDoc::initializeOrReport() {
    try {
        InitializeDocument();
        return true;
    } catch (const std::exception& e) {
        reportException(e);
        win::AfxMessageBox("An error occured while creating the document", kIconExclamation);
        return false;
    }
}

bool CVantorDoc::isInContentCache(const std::string& path) {
    std::string cache = FileSystem::getCacheDirectory(false);
    if (cache.empty() || path.empty())
        return false;
    // The closing slash makes the prefix end at a folder name: with the cache "/a/cache",
    // "/a/cache/x" is inside and "/a/cache2/x" is not. The comparison is of plain text, so both
    // paths must be spelled alike.
    if (cache.back() != '/')
        cache += '/';
    return path.compare(0, cache.size(), cache) == 0;
}

win::BOOL CVantorDoc::OnOpenDocument(const char* path) {
    const std::string file = path ? path : "";
    // Places in the content cache fail silently.
    if (isInContentCache(file))
        return win::FALSE;
    // The old game is closed properly before InitializeDocument replaces the workspace.
    DeleteContents();
    // A game that cannot be made is reported as a new document's is.
    if (!initializeOrReport())
        return win::FALSE;
    // Marked modified for the time of loading: success clears the flag below, while a load that
    // throws leaves it set.
    SetModifiedFlag(win::TRUE);
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw std::runtime_error("Unable to load " + file);
        workspace->loadFromStream(in);
        SetModifiedFlag(win::FALSE);
        const std::shared_ptr<DataModel> dataModel = GetDataModel();
        DataModel::Lock lock(dataModel);
        if (auto* history = dataModel->ServiceProvider::create<ChangeHistoryService>())
            history->setEnabled(true);
        // Starting the undo history is no edit: the place opens unmodified.
        SetModifiedFlag(win::FALSE);
    } catch (const std::exception& e) {
        reportException(e);
        ReportSaveLoadException(file.c_str(), nullptr, win::FALSE);
        return win::FALSE;
    }
    return win::TRUE;
}

// True only for a game with a client and no server in it. A game with neither, or with both, may
// be saved.
bool CVantorDoc::isNetworkClientOnly() const {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel)
        return false;
    DataModel::Lock lock(dataModel);
    return Network::Players::clientIsPresent(dataModel.get()) && !Network::Players::serverIsPresent(dataModel.get());
}

win::BOOL CVantorDoc::DoSave(const char* path, win::BOOL replace) {
    // Refused before the base class starts its own saving, which may ask for a file name.
    if (isNetworkClientOnly())
        return win::FALSE;
    return CDocument::DoSave(path, replace);
}

win::BOOL CVantorDoc::OnSaveDocument(const char* path) {
    // Tested here too, for a save that does not come through DoSave.
    if (isNetworkClientOnly() || !workspace)
        return win::FALSE;
    // A failed save returns before the flag is cleared, so the edits still count as unsaved.
    if (workspace->SaveToFile(path ? path : "") != CWorkspace::S_OK) {
        StandardOut::singleton()->print(MessageType::Error, "%s", workspace->lastError().c_str());
        return win::FALSE;
    }
    SetModifiedFlag(win::FALSE);
    return win::TRUE;
}

// TRUE lets the caller go on and drop the document, FALSE means that the user cancelled or the
// save failed. A running game is paused for the question and set running again only on FALSE;
// after TRUE it stays paused.
win::BOOL CVantorDoc::SaveModified() {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel || !IsModified())
        return win::TRUE;
    bool wasRunning = false;
    {
        DataModel::Lock lock(dataModel);
        RunService* run = dataModel->getRunService();
        if (run) {
            wasRunning = run->getRunState() == RS_RUNNING;
            run->setRunState(RS_PAUSED);
        }
    }
    // Whatever the place's upload address, the user is asked before edits
    // are dropped. The lock is not held while the prompt is open, so the
    // run thread and scripts go on.
    if (win::CWinApp* app = win::AfxGetApp())
        if (win::CWnd* main = app->GetMainWnd())
            win::SetForegroundWindow(main->m_hWnd);
    const win::BOOL result = CDocument::SaveModified();
    if (!result && wasRunning) {
        DataModel::Lock lock(dataModel);
        // The run service is fetched again under the new lock, since the lock was let go while the
        // prompt was open.
        if (RunService* run = dataModel->getRunService())
            run->setRunState(RS_RUNNING);
    }
    return result;
}

win::BOOL CVantorDoc::RunScript(std::string text) {
    return runDocumentScript(GetDataModel(), text) ? win::TRUE : win::FALSE;
}

win::BOOL CVantorDoc::RunScriptFile(std::string pathOrUrl) {
    return runDocumentScriptFile(GetDataModel(), pathOrUrl) ? win::TRUE : win::FALSE;
}

void CVantorDoc::ExecuteCommand(const std::string& text) {
    // Added before it runs, so a command that fails can still be recalled.
    history.add(text);
    executeCommandLine(GetDataModel(), text);
}

win::BOOL CVantorDoc::InsertIntoFromFile(const std::string& path) {
    if (!workspace)
        return win::FALSE;
    try {
        // The file is opened before the lock is taken, so a missing file never holds up the game.
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("Unable to load " + path);
        DataModel::Lock lock(GetDataModel());
        workspace->insertFromStream(in, true);
    } catch (const std::exception& e) {
        reportException(e);
        return win::FALSE;
    }
    return win::TRUE;
}

}  // namespace VNT
