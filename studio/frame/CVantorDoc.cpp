#include "studio/frame/CVantorDoc.h"

#include "studio/frame/ClipboardVerbs.h"
#include "studio/frame/CVantorApp.h"
#include "studio/frame/DocumentCommandTable.h"
#include "studio/frame/BaseUrl.h"
#include "studio/frame/DocumentErrors.h"
#include "studio/frame/TestLaunch.h"
#include "studio/frame/DocumentScripts.h"
#include "studio/frame/FileCommands.h"
#include "studio/frame/InsertVerbs.h"
#include "studio/frame/LDrawImport.h"
#include "studio/frame/LDrawImportLoop.h"
#include "studio/frame/PlayModeFrame.h"
#include "studio/frame/StringResources.h"
#include "studio/frame/WebDialogs.h"
#include "core/FileSystem.h"
#include "core/KeepDirtyFlag.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "core/TextFormat.h"
#include "core/Visit.h"
#include "core/Security.h"
#include "editing/ChangeHistoryService.h"
#include "editing/verbs/StudioVerbs.h"
#include "network/players/Players.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Messaging.h"
#include "script/ScriptContext.h"
#include "platform/window/Input.h"
#include "documentgame/CWorkspace.h"
#include "physics/World.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "platform/comctl/edit/EditMessages.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace VNT {

namespace {

// A failure to open a place, carrying its reason to the framework's report
// ("Failed to open document PATH: REASON.").
class LoadFailure : public win::CException {
public:
    explicit LoadFailure(std::string reason) : reason(std::move(reason)) {}
    win::BOOL GetErrorMessage(char* text, win::UINT size, win::UINT* helpContext = nullptr) const override {
        if (helpContext)
            *helpContext = 0;
        return CopyMessage(reason.c_str(), text, size);
    }

private:
    std::string reason;
};

// Why a place file cannot be read, as the system says it; empty when it
// is a regular file that opens. The file is opened without waiting, so a
// pipe is refused instead of blocking the studio.
std::string whyUnreadable(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool folder = !regular && S_ISDIR(status.st_mode);
    ::close(fd);
    if (folder)
        return "It is a folder, not a file";
    return regular ? std::string() : "It is not a regular file";
}

}  // namespace

using win::BOOL;
using win::FALSE;
using win::TRUE;
using win::UINT;

using win::CDocument;

IMPLEMENT_DYNCREATE(CVantorDoc, CDocument)

namespace {

constexpr UINT kCommandUndo = 57643;
constexpr UINT kCommandRedo = 57644;
constexpr UINT kCommandRun = 32966;
constexpr UINT kCommandPause = 32967;
constexpr UINT kCommandReset = 32968;
constexpr UINT kPaneGameTime = 187;
constexpr UINT kPaneFrameRate = 190;
constexpr UINT kPaneRunLoad = 209;
constexpr UINT kScriptThreads = 33014;
constexpr UINT kScriptHeap = 32987;
constexpr UINT kCommandGarbageCollect = 32986;
constexpr UINT kCommandBox = 32963;
constexpr UINT kFileClose = 57602;
constexpr UINT kFileSave = 57603;
constexpr UINT kFileSaveAs = 57604;
constexpr UINT kSaveSelectionAsModel = 32805;
constexpr UINT kInsertModel = 32800;
constexpr UINT kInsertIntoFromFile = 32801;
constexpr UINT kInsertModelRaw = 32982;
constexpr UINT kPlaySolo = 33028;
constexpr UINT kStartServer = 33032;
constexpr UINT kStartPlayer = 33033;
constexpr UINT kReportAbuse = 33024;
constexpr UINT kPublishPlace = 32950;
constexpr UINT kPublishModel = 32951;
constexpr UINT kExecuteScript = 33009;
constexpr UINT kImportLDraw = 33016;

// "Exit": in play mode the whole application closes; in the studio only
// this document, through its first view's window.
class ExitCommand : public Verb {
public:
    ExitCommand(VerbContainer* container, CVantorDoc* document) : Verb(container, "Exit"), document(document) {}
    void doIt(IDataState*) override {
        const PlayModeFrame* frame = mainPlayModeFrame();
        if (frame && frame->isPlayMode()) {
            win::CWinApp* app = win::AfxGetApp();
            win::CWnd* main = app ? app->GetMainWnd() : nullptr;
            if (main && main->m_hWnd)
                win::PostMessage(main->m_hWnd, win::WM_CLOSE, 0, 0);
            return;
        }
        win::POSITION position = document->GetFirstViewPosition();
        win::CView* view = position ? document->GetNextView(position) : nullptr;
        if (view && view->m_hWnd)
            win::PostMessage(view->m_hWnd, win::WM_COMMAND, kFileClose, 0);
    }

private:
    CVantorDoc* document;
};

// The players service of the game, made when missing.
Network::Players* playersOf(DataModel& dataModel) { return dataModel.ServiceProvider::create<Network::Players>(); }

// Whether abuse can be reported in the game: an abuse-report address was
// set or a network client is present.
bool abuseReportable(const std::shared_ptr<DataModel>& dataModel) {
    if (!dataModel)
        return false;
    DataModel::Lock lock(dataModel);
    const Network::Players* players = playersOf(*dataModel);
    return players && players->canReportAbuse();
}

// "ReportAbuse": enabled as the menu item is; opens the report from the
// message loop by posting its command to the main window.
class ReportAbuseVerb : public Verb {
public:
    ReportAbuseVerb(VerbContainer* container, CVantorDoc* document)
        : Verb(container, "ReportAbuse"), document(document) {}
    bool isEnabled() const override { return abuseReportable(document->GetDataModel()); }
    void doIt(IDataState*) override {
        win::CWinApp* app = win::AfxGetApp();
        win::CWnd* main = app ? app->GetMainWnd() : nullptr;
        if (main && main->m_hWnd)
            win::PostMessage(main->m_hWnd, win::WM_COMMAND, kReportAbuse, 0);
    }

private:
    CVantorDoc* document;
};

// The script context of the game when it exists with an open state.
ScriptContext* openScriptContext(DataModel& dataModel) {
    auto* context = dataModel.ServiceProvider::find<ScriptContext>();
    return context && context->isOpen() ? context : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVantorDoc, CDocument)
    ON_COMMAND(kFileSave, OnFileSave)
    ON_COMMAND(kFileClose, OnFileClose)
    ON_COMMAND(kFileSaveAs, OnFileSaveAs)
    ON_COMMAND(kSaveSelectionAsModel, OnSaveSelectionAsModel)
    ON_UPDATE_COMMAND_UI(kSaveSelectionAsModel, OnUpdateSaveSelectionAsModel)
    ON_COMMAND(kInsertModel, OnInsertModel)
    ON_COMMAND(kInsertModelRaw, OnInsertModelRaw)
    ON_COMMAND(kInsertIntoFromFile, OnInsertIntoFromFile)
    ON_COMMAND(kPlaySolo, OnPlaySolo)
    ON_COMMAND(kStartServer, OnStartServer)
    ON_COMMAND(kStartPlayer, OnStartPlayer)
    ON_COMMAND(kCommandUndo, OnEditUndo)
    ON_COMMAND(kCommandRedo, OnEditRedo)
    ON_UPDATE_COMMAND_UI(kCommandUndo, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(kCommandRedo, OnUpdateEditRedo)
    ON_COMMAND(kCommandRun, OnRun)
    ON_COMMAND(kCommandPause, OnPause)
    ON_COMMAND(kCommandReset, OnReset)
    ON_UPDATE_COMMAND_UI(kCommandRun, OnUpdateRun)
    ON_UPDATE_COMMAND_UI(kCommandPause, OnUpdatePause)
    ON_UPDATE_COMMAND_UI(kCommandReset, OnUpdateReset)
    ON_UPDATE_COMMAND_UI(kPaneGameTime, OnUpdateGameTime)
    ON_UPDATE_COMMAND_UI(kPaneFrameRate, OnUpdateFrameRate)
    ON_UPDATE_COMMAND_UI(kPaneRunLoad, OnUpdateRunLoad)
    ON_UPDATE_COMMAND_UI(kScriptThreads, OnUpdateThreadCount)
    ON_UPDATE_COMMAND_UI(kScriptHeap, OnUpdateHeapSize)
    ON_UPDATE_COMMAND_UI(kCommandBox, OnUpdateCommandBox)
    ON_COMMAND(kCommandGarbageCollect, OnGarbageCollect)
    ON_UPDATE_COMMAND_UI(kCommandGarbageCollect, OnUpdateGarbageCollect)
    ON_UPDATE_COMMAND_UI(kReportAbuse, OnUpdateReportAbuse)
    ON_COMMAND(kReportAbuse, OnReportAbuse)
    ON_COMMAND(kPublishPlace, OnPublishPlace)
    ON_COMMAND(kPublishModel, OnPublishModel)
    ON_UPDATE_COMMAND_UI(kPublishModel, OnUpdateSaveSelectionAsModel)
    ON_COMMAND(kExecuteScript, OnExecuteScript)
    ON_COMMAND(kImportLDraw, OnImportLDraw)
END_MESSAGE_MAP()

namespace {

InsertPrompts* insertPrompts = nullptr;

}  // namespace

void CVantorDoc::setInsertPrompts(InsertPrompts* prompts) { insertPrompts = prompts; }

CVantorDoc::CVantorDoc() = default;

CVantorDoc::~CVantorDoc() {
    // The framework empties the document before destroying it; a document
    // destroyed without that still lets go of its game.
    ActiveDocView::forgetDocument(this);
    releaseVerbs();
    if (workspace)
        workspace->closeGame();
}

std::shared_ptr<DataModel> CVantorDoc::GetDataModel() const { return workspace ? workspace->getDataModel() : nullptr; }

VerbContainer* CVantorDoc::GetVerbContainer() const {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    return dataModel.get();
}

void CVantorDoc::InitializeDocument() {
    workspace = std::make_shared<CWorkspace>();
    const std::shared_ptr<DataModel> dataModel = workspace->getDataModel();
    if (!dataModel)
        throw std::runtime_error("Unable to create CWorkspace");
    DataModel::Lock lock(dataModel);
    dataModel->setName(std::string(GetTitle()));
    // A game script that runs away is stopped, as the game host stops it,
    // so that it never holds the game (and the window that draws it) for
    // good.
    dataModel->ServiceProvider::create<ScriptContext>()->setTimeout(
        static_cast<double>(DebugSettings::singleton()->getScriptTimeout()));
    cameraVerbs.reset();
    studioVerbs.reset();
    studioVerbs = std::make_unique<StudioVerbs>(dataModel.get());
    if (Workspace* world = workspace->getWorkspaceInstance())
        cameraVerbs = std::make_unique<StudioCameraVerbs>(world);
    copyVerb = std::make_unique<CopyVerb>(dataModel.get());
    cutVerb = std::make_unique<CutVerb>(dataModel.get());
    pasteVerb = std::make_unique<PasteVerb>(dataModel.get(), false);
    pasteIntoVerb = std::make_unique<PasteVerb>(dataModel.get(), true);
    exitVerb = std::make_unique<ExitCommand>(dataModel.get(), this);
    reportAbuseVerb = std::make_unique<ReportAbuseVerb>(dataModel.get(), this);
    insertVerbs.clear();
    if (InsertPrompts* prompts = insertPrompts) {
        insertVerbs.push_back(std::make_unique<InsertDecal>(dataModel.get(), *prompts));
        insertVerbs.push_back(std::make_unique<InsertTexture>(dataModel.get(), *prompts));
        insertVerbs.push_back(std::make_unique<InsertObject>(dataModel.get(), *prompts));
        insertVerbs.push_back(std::make_unique<InsertService>(dataModel.get(), *prompts));
    }
    commandMap = bindDocumentCommands();
}

void CVantorDoc::releaseVerbs() {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    DataModel::Lock lock(dataModel);
    insertVerbs.clear();
    reportAbuseVerb.reset();
    exitVerb.reset();
    pasteIntoVerb.reset();
    pasteVerb.reset();
    cutVerb.reset();
    copyVerb.reset();
    cameraVerbs.reset();
    studioVerbs.reset();
}

win::BOOL CVantorDoc::OnCmdMsg(UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    if (!handlerInfo) {
        const std::shared_ptr<DataModel> dataModel = GetDataModel();
        std::string failed;
        CommandRoute route;
        {
            DataModel::Lock lock(dataModel);
            route = routeCommand(commandMap, GetVerbContainer(), dataModel.get(), id, code,
                                 static_cast<win::CCmdUI*>(extra), &failed);
        }
        if (!failed.empty())
            win::AfxMessageBox(failed.c_str(), win::MB_OK);
        if (route == CommandRoute::Handled)
            return TRUE;
    }
    return CDocument::OnCmdMsg(id, code, extra, handlerInfo);
}

void CVantorDoc::OnFileSave() { DoFileSave(); }

void CVantorDoc::OnFileSaveAs() { DoSave(nullptr); }

void CVantorDoc::OnSaveSelectionAsModel() { saveSelectionAsModel(*this); }

void CVantorDoc::OnUpdateSaveSelectionAsModel(win::CCmdUI* ui) {
    ui->Enable(documentHasSelection(*this) ? TRUE : FALSE);
}

void CVantorDoc::OnInsertModel() { insertModelFile(*this, ModelInsert::Interactive); }

void CVantorDoc::OnInsertModelRaw() { insertModelFile(*this, ModelInsert::InPlace); }

void CVantorDoc::OnInsertIntoFromFile() { insertModelFile(*this, ModelInsert::IntoSelection); }

void CVantorDoc::OnFileClose() {
    if (SaveModified())
        OnCloseDocument();
}

void CVantorDoc::launch(int kind) {
    try {
        if (!workspace)
            throw std::runtime_error("Failed to copy document");
        launchTest(static_cast<TestLaunch>(kind), *workspace, baseUrl(), testStarter ? testStarter : startProcess);
    } catch (const std::exception& e) {
        win::AfxMessageBox(e.what());
    }
}

void CVantorDoc::OnPlaySolo() { launch(static_cast<int>(TestLaunch::PlaySolo)); }

void CVantorDoc::OnStartServer() { launch(static_cast<int>(TestLaunch::StartServer)); }

void CVantorDoc::OnStartPlayer() { launch(static_cast<int>(TestLaunch::StartPlayer)); }

void CVantorDoc::undoOrRedo(bool redo) {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel)
        return;
    try {
        DataModel::Lock lock(dataModel);
        if (auto* changes = dataModel->ServiceProvider::create<ChangeHistoryService>()) {
            if (redo)
                changes->redo();
            else
                changes->undo();
        }
    } catch (const std::exception& e) {
        // The menus keep the item disabled when there is nothing to step
        // to; a request that arrives anyway is reported, not fatal.
        reportException(e);
    }
}

void CVantorDoc::updateUndoOrRedo(win::CCmdUI* ui, bool redo) {
    std::string name;
    bool can = false;
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel()) {
        DataModel::Lock lock(dataModel);
        // Asking the menu state is no edit, even when it makes the history.
        KeepDirtyFlag unchanged(dataModel.get());
        if (auto* changes = dataModel->ServiceProvider::create<ChangeHistoryService>())
            can = changes->isEnabled() && (redo ? changes->canRedo(name, 0) : changes->canUndo(name, 0));
    }
    if (!can)
        name.clear();
    ui->Enable(can ? TRUE : FALSE);
    const std::string text = redo ? formatStringResource(131, "&Redo %s\tCtrl+Y", name)
                                  : formatStringResource(130, "&Undo %s\tCtrl+Z", name);
    ui->SetText(text.c_str());
}

void CVantorDoc::OnEditUndo() { undoOrRedo(false); }

void CVantorDoc::OnEditRedo() { undoOrRedo(true); }

void CVantorDoc::OnUpdateEditUndo(win::CCmdUI* ui) { updateUndoOrRedo(ui, false); }

void CVantorDoc::OnUpdateEditRedo(win::CCmdUI* ui) { updateUndoOrRedo(ui, true); }

void CVantorDoc::OnRun() {
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel()) {
        DataModel::Lock lock(dataModel);
        if (DocumentRunControl::canRun(*dataModel))
            running.run(*dataModel);
    }
}

void CVantorDoc::OnPause() {
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel()) {
        DataModel::Lock lock(dataModel);
        running.pause(*dataModel);
    }
}

void CVantorDoc::OnReset() {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel)
        return;
    try {
        DataModel::Lock lock(dataModel);
        running.reset(*dataModel);
    } catch (const std::exception& e) {
        reportException(e);
        win::AfxMessageBox(e.what(), kIconError);
    }
}

void CVantorDoc::OnUpdateRun(win::CCmdUI* ui) {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    DataModel::Lock lock(dataModel);
    ui->Enable(dataModel && DocumentRunControl::canRun(*dataModel) ? TRUE : FALSE);
}

void CVantorDoc::OnUpdatePause(win::CCmdUI* ui) {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    DataModel::Lock lock(dataModel);
    ui->Enable(dataModel && DocumentRunControl::canPause(*dataModel) ? TRUE : FALSE);
}

void CVantorDoc::OnUpdateReset(win::CCmdUI* ui) {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    DataModel::Lock lock(dataModel);
    ui->Enable(dataModel && DocumentRunControl::canReset(*dataModel) ? TRUE : FALSE);
}

namespace {

// A status figure of the game, read under its lock, scaled and formatted
// into the item; nothing without a game.
void showGameFigure(const std::shared_ptr<DataModel>& dataModel, win::CCmdUI* ui, const char* format,
                    double (DataModel::*read)() const, double scale = 1.0) {
    if (!dataModel)
        return;
    char text[64];
    {
        DataModel::Lock lock(dataModel);
        std::snprintf(text, sizeof text, format, scale * ((*dataModel).*read)());
    }
    ui->SetText(text);
}

}  // namespace

void CVantorDoc::OnUpdateGameTime(win::CCmdUI* ui) {
    showGameFigure(GetDataModel(), ui, "t %.4g", &DataModel::getGameTime);
}

void CVantorDoc::OnUpdateFrameRate(win::CCmdUI* ui) {
    showGameFigure(GetDataModel(), ui, "%.3gfps", &DataModel::getFrameRate);
}

void CVantorDoc::OnUpdateRunLoad(win::CCmdUI* ui) {
    showGameFigure(GetDataModel(), ui, "%.3g%%", &DataModel::getLoad, 100.0);
}

void CVantorDoc::OnUpdateThreadCount(win::CCmdUI* ui) {
    std::string text;
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel()) {
        DataModel::Lock lock(dataModel);
        if (ScriptContext* context = openScriptContext(*dataModel))
            text = std::to_string(context->liveThreads()) + " threads";
    }
    ui->Enable(text.empty() ? FALSE : TRUE);
    ui->SetText(text.c_str());
}

void CVantorDoc::OnUpdateHeapSize(win::CCmdUI* ui) {
    std::string text;
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel()) {
        DataModel::Lock lock(dataModel);
        if (ScriptContext* context = openScriptContext(*dataModel))
            if (const ScriptAllocator::Counters* counters = context->getAllocCounters())
                text = formatMemorySize(static_cast<std::uint32_t>(counters->bytes));
    }
    ui->Enable(text.empty() ? FALSE : TRUE);
    ui->SetText(text.c_str());
}

void CVantorDoc::OnGarbageCollect() {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel)
        return;
    DataModel::Lock lock(dataModel);
    ScriptContext* context = openScriptContext(*dataModel);
    const ScriptAllocator::Counters* counters = context ? context->getAllocCounters() : nullptr;
    if (!counters)
        return;
    context->collectGarbage();
    StandardOut::singleton()->print(MessageType::Info, "Script heap %s (%d blocks), %d threads",
                                    formatMemorySize(static_cast<std::uint32_t>(counters->bytes)).c_str(),
                                    static_cast<int>(counters->blocks), static_cast<int>(context->liveThreads()));
}

void CVantorDoc::OnUpdateGarbageCollect(win::CCmdUI* ui) {
    bool open = false;
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel()) {
        DataModel::Lock lock(dataModel);
        open = openScriptContext(*dataModel) != nullptr;
    }
    ui->Enable(open ? TRUE : FALSE);
}

void CVantorDoc::OnUpdateCommandBox(win::CCmdUI* ui) {
    // Always open for a line while a studio document is active; without a
    // handler the bars' idle update would disable the box.
    ui->Enable(TRUE);
}

void CVantorDoc::OnUpdateReportAbuse(win::CCmdUI* ui) { ui->Enable(abuseReportable(GetDataModel()) ? TRUE : FALSE); }

namespace {

win::CWnd* docMainWindow() {
    win::CWinApp* app = win::AfxGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

}  // namespace

void CVantorDoc::OnReportAbuse() {
    // The verb posts the command whether or not the item is enabled.
    if (abuseReportable(GetDataModel()))
        showWorkspaceDialog(WorkspaceDialog::ReportAbuse, workspace, docMainWindow());
}

void CVantorDoc::OnPublishPlace() { showWorkspaceDialog(WorkspaceDialog::PublishPlace, workspace, docMainWindow()); }

void CVantorDoc::OnPublishModel() {
    if (documentHasSelection(*this))
        showWorkspaceDialog(WorkspaceDialog::PublishModel, workspace, docMainWindow());
}

void CVantorDoc::SetTitle(const char* title) {
    CDocument::SetTitle(title);
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel())
        dataModel->setName(std::string(GetTitle()));
}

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
    // A new place undoes its edits as a loaded one does.
    if (const std::shared_ptr<DataModel> dataModel = GetDataModel()) {
        DataModel::Lock lock(dataModel);
        startUndoHistory(*dataModel);
    }
    SetModifiedFlag(win::FALSE);
    return win::TRUE;
}

void CVantorDoc::startUndoHistory(DataModel& dataModel) {
    // A game (the frame's play mode locked for the run) edits nothing:
    // its place keeps no undo history, whose base copy of every
    // instance's properties and record of every change of the running
    // game would cost memory and time for nothing.
    const PlayModeFrame* frame = mainPlayModeFrame();
    if (frame && frame->isPlayModeLocked())
        return;
    // The studio switches its own document's history on, whoever asked
    // for the document (a menu, the automation server, a page's script).
    Security::Impersonator studio(1);
    if (auto* history = dataModel.ServiceProvider::create<ChangeHistoryService>())
        history->setEnabled(true);
}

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
    if (cache.back() != '/')
        cache += '/';
    return path.compare(0, cache.size(), cache) == 0;
}

win::BOOL CVantorDoc::OnOpenDocument(const char* path) {
    const std::string file = path ? path : "";
    // Places in the content cache fail silently.
    if (isInContentCache(file))
        return win::FALSE;
    DeleteContents();
    framedOnOpen = false;
    // A model is no place: it is refused as any file the loader rejects.
    if (studioFileKind(file) == StudioFileKind::Model) {
        StandardOut::singleton()->print(MessageType::Error, "%s is a model, not a place", file.c_str());
        reportOpenFailure(file, "It is a model, not a place");
        return win::FALSE;
    }
    // A game that cannot be made is reported as a new document's is.
    if (!initializeOrReport())
        return win::FALSE;
    SetModifiedFlag(win::TRUE);
    try {
        const std::string unreadable = whyUnreadable(file);
        if (!unreadable.empty())
            throw std::runtime_error(unreadable);
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw std::runtime_error("Unable to load " + file);
        if (playsAGame()) {
            // The game the program was started for runs the place it
            // loads: loose parts past the awake bound wait, as the game
            // host's load holds them back; the studio's edit mode enters
            // them all.
            const std::shared_ptr<DataModel> game = GetDataModel();
            DataModel::Lock lock(game);
            game->getWorkspace()->getWorld()->setAwakeBound(true);
        }
        workspace->loadFromStream(in);
        SetModifiedFlag(win::FALSE);
        const std::shared_ptr<DataModel> dataModel = GetDataModel();
        DataModel::Lock lock(dataModel);
        startUndoHistory(*dataModel);
        Workspace* world = dataModel->getWorkspace();
        framedOnOpen = world && !Workspace::findFirstCamera(world);
        // Starting the undo history is no edit: the place opens unmodified.
        SetModifiedFlag(win::FALSE);
    } catch (const std::exception& e) {
        reportException(e);
        reportOpenFailure(file, e.what());
        return win::FALSE;
    }
    return win::TRUE;
}

void CVantorDoc::reportOpenFailure(const std::string& file, const std::string& reason) {
    LoadFailure why(reason);
    ReportSaveLoadException(file.c_str(), &why, win::FALSE);
}

bool CVantorDoc::isNetworkClientOnly() const {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel)
        return false;
    DataModel::Lock lock(dataModel);
    return Network::Players::clientIsPresent(dataModel.get()) && !Network::Players::serverIsPresent(dataModel.get());
}

win::BOOL CVantorDoc::DoSave(const char* path, win::BOOL replace) {
    if (isNetworkClientOnly())
        return win::FALSE;
    std::string target = path ? path : "";
    if (target.empty()) {
        // Save As, or Save of a document without a file yet: the user
        // names the file.
        FileChoice choice;
        choice.open = false;
        choice.start = saveAsStart(std::string(GetPathName()), std::string(GetTitle()),
                                   folderOfPath(std::string(GetPathName()), std::string()));
        target = chooseStudioFile(choice);
        if (target.empty())
            return win::FALSE;
    }
    saveError.clear();
    if (CDocument::DoSave(target.c_str(), replace))
        return win::TRUE;
    // The place stays modified; the user learns why it was not saved.
    if (!saveError.empty())
        win::AfxMessageBox(saveError.c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
    return win::FALSE;
}

win::BOOL CVantorDoc::OnSaveDocument(const char* path) {
    if (isNetworkClientOnly() || !workspace)
        return win::FALSE;
    if (workspace->SaveToFile(path ? path : "") != CWorkspace::S_OK) {
        saveError = workspace->lastError();
        StandardOut::singleton()->print(MessageType::Error, "%s", saveError.c_str());
        return win::FALSE;
    }
    SetModifiedFlag(win::FALSE);
    return win::TRUE;
}

win::BOOL CVantorDoc::SaveModified() {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel || !IsModified())
        return win::TRUE;
    // A game the program was started for (--play, --server, --join) plays a
    // copy of its place: what the game changed is never saved over the
    // place it came from.
    if (auto* app = dynamic_cast<CVantorApp*>(win::AfxGetApp()); app && app->gameMode() != GameMode::Studio)
        return win::TRUE;
    // A test game's copy (an empty upload address) is not the builder's
    // place: it closes without a question.
    if (isTestDocument())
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
    // A visited place with an upload address asks the server's upload page;
    // it closes only when that page answers OK. Without an address ("NoVisit"
    // or no Visit service at all) the user is asked before edits are
    // dropped. The lock is not held while a dialog is open, so the run
    // thread and scripts go on.
    std::string uploadUrl;
    {
        DataModel::Lock lock(dataModel);
        if (const Visit* visit = dataModel->ServiceProvider::find<Visit>())
            uploadUrl = visit->getUploadUrl();
    }
    win::BOOL result = win::FALSE;
    if (!uploadUrl.empty() && uploadUrl != "NoVisit") {
        if (win::CWnd* main = docMainWindow())
            win::FlashWindow(main->m_hWnd, win::FALSE);
        result = showWorkspaceDialog(WorkspaceDialog::UploadPlace, workspace, docMainWindow()) == win::IDOK
                     ? win::TRUE
                     : win::FALSE;
    } else {
        if (win::CWnd* main = docMainWindow())
            win::SetForegroundWindow(main->m_hWnd);
        result = CDocument::SaveModified();
    }
    if (!result && wasRunning) {
        DataModel::Lock lock(dataModel);
        if (RunService* run = dataModel->getRunService())
            run->setRunState(RS_RUNNING);
    }
    return result;
}

bool CVantorDoc::playsAGame() {
    auto* app = dynamic_cast<CVantorApp*>(win::AfxGetApp());
    return app && (app->gameMode() == GameMode::Server || app->gameMode() == GameMode::Play);
}

bool CVantorDoc::isTestDocument() const {
    const std::shared_ptr<DataModel> dataModel = GetDataModel();
    if (!dataModel)
        return false;
    DataModel::Lock lock(dataModel);
    const Visit* visit = dataModel->ServiceProvider::find<Visit>();
    return visit && visit->getUploadUrl().empty();
}

win::BOOL CVantorDoc::RunScript(std::string text) {
    return runDocumentScript(GetDataModel(), text) ? win::TRUE : win::FALSE;
}

win::BOOL CVantorDoc::RunScriptFile(std::string pathOrUrl) {
    return runDocumentScriptFile(GetDataModel(), pathOrUrl) ? win::TRUE : win::FALSE;
}

void CVantorDoc::OnCommandBoxExecute(CSTKControlComboBox* box) {
    const win::CString text = box->GetEditText();
    bool listed = false;
    for (int i = 0; i < box->GetCount() && !listed; ++i)
        listed = box->GetItemText(i) == text;
    if (!listed) {
        box->InsertString(0, text);
        if (box->GetCount() > static_cast<int>(CommandHistory::kLimit))
            box->DeleteItem(box->GetCount() - 1);
    }
    box->SetEnabled(win::FALSE);
    ExecuteCommand(text.GetString());
    box->SetEnabled(win::TRUE);
    // The next line can be typed at once, or the last repeated with Enter.
    if (CSTKControlComboBoxEditCtrl* edit = box->GetEditCtrl())
        if (edit->GetSafeHwnd()) {
            win::SendMessage(edit->GetSafeHwnd(), win::EM_SETSEL, 0, -1);
            win::SendMessage(edit->GetSafeHwnd(), win::EM_SCROLLCARET, 0, 0);
            win::SetFocus(edit->GetSafeHwnd());
        }
}

void CVantorDoc::ExecuteCommand(const std::string& text) {
    history.add(text);
    executeCommandLine(GetDataModel(), text);
}

win::BOOL CVantorDoc::InsertIntoFromFile(const std::string& path) {
    if (!workspace)
        return win::FALSE;
    try {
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

void CVantorDoc::OnExecuteScript() {
    win::CFileDialog dialog(win::TRUE, "lua", nullptr, win::OFN_HIDEREADONLY | win::OFN_FILEMUSTEXIST,
                            "Lua scripts (*.lua)|*.lua|All Files (*.*)|*.*||");
    if (dialog.DoModal() != win::IDOK)
        return;
    RunScriptFile(dialog.GetPathName().GetString());
}

void CVantorDoc::OnImportLDraw() {
    win::CString filter;
    if (!filter.LoadString(141))
        filter = kLDrawFileFilter;
    win::CFileDialog dialog(win::TRUE, "ldr", nullptr, win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                            filter.GetString());
    if (dialog.DoModal() != win::IDOK)
        return;
    std::unique_ptr<LDrawImport> import;
    try {
        import = std::make_unique<LDrawImport>(GetDataModel(), dialog.GetPathName().GetString());
    } catch (const std::exception& e) {
        win::AfxMessageBox(e.what(), win::MB_ICONERROR);
        return;
    }
    win::CWinApp* app = win::AfxGetApp();
    win::CWnd* main = app ? app->GetMainWnd() : nullptr;
    runLDrawImport(*import, main ? main->GetSafeHwnd() : nullptr);
    if (import->state() == LDrawImport::State::Failed)
        win::AfxMessageBox(import->error().c_str(), win::MB_ICONERROR);
}

}  // namespace VNT
