#include "studio/frame/CVantorApp.h"
#include "studio/frame/WebDialogs.h"

#include "studio/frame/BrowserWindows.h"

#include "studio/frame/CrashReporter.h"
#include "studio/frame/DocumentErrors.h"
#include "studio/frame/ErrorFiles.h"
#include "studio/frame/ErrorUploader.h"

#include "Rendering/settings/CRenderSettings.h"
#include "logs/LogManager.h"
#include "studio/frame/CMainFrame.h"
#include "studio/frame/CVantorModule.h"
#include "studio/frame/CVantorDoc.h"
#include "studio/frame/BaseUrl.h"
#include "studio/frame/CrashReportOffer.h"
#include "studio/frame/DocTemplates.h"
#include "studio/frame/DataFolder.h"
#include "studio/frame/DocumentScripts.h"
#include "studio/frame/FileCommands.h"
#include "studio/frame/GameStartFailures.h"
#include "studio/frame/SettingsLoad.h"
#include "version/FileVersionReader.h"
#include "gamewindow/BackendChoice.h"
#include "gamewindow/RenderSettingsBinding.h"
#include "core/http/Http.h"
#include "core/profiling/Profiler.h"
#include "core/Security.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "core/FileSystem.h"
#include "network/NetworkModule.h"
#include "network/peers/Server.h"
#include "documentgame/CWorkspace.h"
#include "world/model/DataModel.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/web/WebView.h"
#include "platform/win/Module.h"
#include "platform/win/Threads.h"
#include "platform/win/Registry.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "web/Marshaller.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace VNT {

namespace {

const char kProductKey[] = "Software\\VANTOR Corporation\\Vantor";

// Whether the crash handler is wanted: the DWORD "CrashReport" of the
// product key, 1 when the key or the value is missing; only 0 turns it off.
bool crashReportingWanted() {
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, kProductKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return true;
    win::DWORD value = 1;
    win::DWORD size = sizeof value;
    win::RegQueryValueEx(key, "CrashReport", nullptr, nullptr, reinterpret_cast<win::BYTE*>(&value), &size);
    win::RegCloseKey(key);
    return value != 0;
}

// The errors printed while it lives (from any thread).
class AppErrorCollector : public Listener<StandardOut, StandardOutMessage> {
public:
    AppErrorCollector() { StandardOut::singleton()->addListener(this); }
    ~AppErrorCollector() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& message) override {
        if (message.type != MessageType::Error)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        if (errors.size() < 8)
            errors.push_back(message.message);
    }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return errors;
    }

private:
    std::mutex mutex;
    std::vector<std::string> errors;
};

}  // namespace

using win::UINT;

BEGIN_MESSAGE_MAP(CVantorApp, CWinApp)
    ON_COMMAND(win::ID_FILE_NEW, OnFileNew)
    ON_COMMAND(win::ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(win::ID_FILE_PRINT_SETUP, OnFilePrintSetup)
    ON_COMMAND(CVantorApp::kCommandReportCrashes, OnReportCrashes)
    ON_COMMAND(kCommandAbout, OnAppAbout)
END_MESSAGE_MAP()

CVantorApp::CVantorApp()
    : CWinApp("Vantor"),
      logManager(std::make_unique<MainLogManager>("Vantor")),
      settingsFolder(dataFolderOf(executableFolder(), "AppSettings.xml")) {}

CVantorApp::~CVantorApp() = default;

void CVantorApp::OnAppAbout() { showAboutBox(m_pMainWnd); }

void CVantorApp::ReportException(const std::exception& e) {
    StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
}

CVntPlayDocTemplate* CVantorApp::studioTemplate() const {
    auto* manager = dynamic_cast<CIDEDocManager*>(m_pDocManager.get());
    return manager ? manager->studioTemplate() : nullptr;
}

win::BOOL CVantorApp::InitInstance() {
    // All HTTP requests of the process go through the WinINet flavour.
    Http::setBackend(0);
    StandardOut::singleton()->print(MessageType::Info, "VANTOR InitInstance");
    Security::Impersonator identity(1);
    failed = false;
    try {
        if (!uploader)
            uploader = std::make_unique<ErrorUploader>();
        const win::BOOL result = runStartup();
        return result;
    } catch (const std::exception& e) {
        ReportException(e);
        win::AfxMessageBox(e.what(), kIconError);
        failed = true;
        return win::FALSE;
    }
}

win::BOOL CVantorApp::runStartup() {
    if (!CWinApp::InitInstance()) {
        failed = true;
        return win::FALSE;
    }
    // The program's file version, from the version block the build wrote
    // into it; empty when the block is missing.
    {
        FileVersionReader reader;
        reader.openModule();
        version = reader.getFileVersion();
    }
    crashReporting = crashReportingWanted();
    if (crashReporting)
        enableCrashReporting();
    CreateAtomWindow();

    CVantorCommandLineInfo info(commandLine);
    if (commandLine.baseUrlGiven)
        setBaseUrl(commandLine.baseUrl);
    if (info.m_nShellCommand == win::CCommandLineInfo::AppUnregister) {
        // Nothing else of start-up runs: the process ends.
        CVantorModule::UpdateRegistryAppId(false);
        CVantorModule::UnregisterServer();
        return win::FALSE;
    }
    if (info.m_nShellCommand == win::CCommandLineInfo::AppRegister) {
        std::string path;
        win::HRESULT hr = win::GetModuleFileName(path) ? CVantorModule::UpdateRegistryAppId(true) : win::E_FAIL;
        if (win::SUCCEEDED(hr))
            hr = CVantorModule::RegisterServer(path);
        if (win::FAILED(hr)) {
            StandardOut::singleton()->print(MessageType::Error, "The automation server could not be registered");
            failed = true;
        }
        return win::FALSE;
    }

    // The code profilers record from now on: the statistics items that
    // show frame rates and shares of time read them.
    Profiling::enable(true);
    Network::initializeModule(version);

    // Settings.
    SetRegistryKey("VANTOR Corporation");
    LoadStdProfileSettings(6);
    loadSettings(settingsFolder);
    // The game windows follow the render settings item; a graphics
    // write-back saves the settings file the studio loaded.
    bindRenderSettings();
    setSettingsSaving(true);
    uploadMachineConfiguration();
    if (processGraphicsMode().get(readGraphicsMode) == static_cast<int>(CRenderSettings::GraphicsMode::NoGraphics))
        info.setNo3D();
    // Work of other threads that must touch windows runs on this thread.
    setUiMarshaller(Marshaller::forCurrentThread());

    if (!module)
        module = std::make_unique<CVantorModule>(*this);
    if (info.m_bRunEmbedded || info.m_bRunAutomated) {
        // No main frame: the automation objects make one when they need it.
        m_pDocManager = std::make_unique<CIDEDocManager>(info.no3D());
        std::string why;
        if (!module->RegisterClassObjects(true, &why)) {
            StandardOut::singleton()->print(MessageType::Error, "No automation server: %s", why.c_str());
            failed = true;
            return win::FALSE;
        }
        return win::TRUE;
    }
    installBrowserHooks();
    if (info.browser()) {
        // The player's start page in a frame of its own, without a menu.
        m_pMainWnd = openBrowserFrame();
        if (!m_pMainWnd) {
            failed = true;
            return win::FALSE;
        }
        return win::TRUE;
    }

    m_pDocManager = std::make_unique<CIDEDocManager>(info.no3D());
    const bool playing = game != GameMode::Studio;
    if (!CreateMainFrame(playing ? win::TRUE : win::FALSE)) {
        failed = true;
        return win::FALSE;
    }
    if (playing)
        if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
            frame->OnLockPlayMode();
    // The studio serves other programs too; on a desktop without a session
    // bus it runs without. A game serves none.
    if (!playing) {
        std::string why;
        if (!module->RegisterClassObjects(false, &why))
            StandardOut::singleton()->print(MessageType::Warning, "No automation server: %s", why.c_str());
    }
    win::BOOL result = win::TRUE;
    switch (info.m_nShellCommand) {
    case win::CCommandLineInfo::FileNew:
        if (info.scripts().empty()) {
            if (!info.no3D() || playing)
                OpenEmptyDocument();
            // The studio opens its start page when it knows its server.
            if (!playing && !info.no3D() && !baseUrl().empty())
                openStartPage();
            result = win::TRUE;
        } else {
            ProcessShellCommand(info);
            result = RunCommandLineScripts(info.scripts());
        }
        break;
    case win::CCommandLineInfo::FileOpen: result = openFileAndRunScripts(info); break;
    default: result = ProcessShellCommand(info); break;
    }
    if (result && playing)
        result = runGameScript() ? win::TRUE : win::FALSE;
    failed = !result;
    // Libraries loaded during start-up may have put signal handlers of
    // their own in place of the crash handler.
    if (reporter)
        reporter->lockExceptionFilter();
    return result;
}

void CVantorApp::enableCrashReporting() {
    const std::string folder = MainLogManager::logsFolder();
    if (folder.empty())
        return;
    // The run's log prefix, "log_" and five digits: the log's file name
    // without its folder and extension.
    std::string base = logManager->logFileName().substr(folder.size());
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".txt") == 0)
        base.resize(base.size() - 4);
    reporter =
        std::make_unique<CrashReporter>(CrashReporter::kWriteDump | CrashReporter::kSilent, base, version, folder);
    if (!reporter->install())
        StandardOut::singleton()->print(MessageType::Warning, "The crash handler could not be installed");
}

namespace {
// The message-box style whose default is the second button.
constexpr win::UINT kSecondButtonDefault = 0x100;
}  // namespace

void CVantorApp::OnReportCrashes() {
    const std::string folder = MainLogManager::logsFolder();
    if (!uploader)
        return;
    const std::string url = baseUrl() + "/Error/Dmp.ashx";
    switch (crashReportStep(hasCrashDumps(folder), DebugSettings::singleton()->getErrorReporting(), baseUrl())) {
    case CrashReportStep::Nothing: break;
    case CrashReportStep::NoServer:
        StandardOut::singleton()->print(MessageType::Warning, "%s", kCrashReportNoServerText);
        break;
    case CrashReportStep::Send: uploader->uploadErrorFiles(folder, url); break;
    case CrashReportStep::Ask:
        // The server's report page asks, and sends or discards through its
        // App object.
        if (web::webViewsShowPages()) {
            CCrashReportDialog dialog(GetMainWnd());
            dialog.DoModal();
            if (dialog.timedOut())
                StandardOut::singleton()->print(MessageType::Warning, "%s", kCrashReportTimedOutText);
            break;
        }
        // Without web pages, a question box. "No" is the default
        // button: where no display can ask, the box answers with it, and
        // nothing leaves the machine unasked.
        if (win::AfxMessageBox("VANTOR quit unexpectedly when it last ran. Send the error report?",
                               win::MB_YESNO | kSecondButtonDefault) == win::IDYES)
            uploader->uploadErrorFiles(folder, url);
        else
            collectCrashFiles(folder);
        break;
    }
}

int CVantorApp::Run() {
    Security::Impersonator identity(1);
    return CWinApp::Run();
}

int CVantorApp::ExitInstance() {
    StandardOut::singleton()->print(MessageType::Info, "VANTOR ExitInstance");
    if (closingForSignal)
        closePlacesForSignal();
    if (module)
        module->RevokeClassObjects();
    return CWinApp::ExitInstance();
}

win::BOOL CVantorApp::PreTranslateMessage(win::MSG* msg) {
    if (msg && !msg->hwnd && msg->message == kInstallerQuitMessage) {
        if (win::CWnd* main = GetMainWnd()) {
            if (main->m_hWnd)
                win::FlashWindow(main->m_hWnd, win::FALSE);
        }
        win::CString text;
        if (!text.LoadString(196))
            text = "VANTOR needs to quit for the installation to proceed";
        win::AfxMessageBox(text);
        win::PostQuitMessage(0);
        return win::TRUE;
    }
    if (msg && !msg->hwnd && msg->message == kJoinFailedMessage) {
        if (!joinFailed) {
            joinFailed = true;
            const std::string text = joinFailureText();
            StandardOut::singleton()->print(MessageType::Error, "%s", text.c_str());
            win::AfxMessageBox(text.c_str(), kIconError);
            win::PostQuitMessage(1);
        }
        return win::TRUE;
    }
    return CWinApp::PreTranslateMessage(msg);
}

void CVantorApp::CreateAtomWindow() {
    if (atom)
        return;
    win::WNDCLASS wc{};
    wc.style = win::CS_HREDRAW | win::CS_VREDRAW;
    wc.lpfnWndProc = win::DefWindowProc;
    wc.hInstance = m_hInstance;
    wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
    wc.lpszMenuName = "Menu";
    wc.lpszClassName = "VANTOR-ATOM";
    win::RegisterClass(&wc);
    auto* frame = new win::CFrameWnd;  // lives as long as its window
    win::AfxCreateOwnedWindow(frame, [&] {
        return frame->Create("VANTOR-ATOM", "VANTOR", win::WS_OVERLAPPEDWINDOW, win::CFrameWnd::rectDefault) !=
               win::FALSE;
    });
    atom = frame->m_hWnd;
}

win::BOOL CVantorApp::CreateMainFrame(win::BOOL playMode) {
    if (m_pMainWnd) {
        if (!win::IsWindowVisible(m_pMainWnd->m_hWnd)) {
            if (auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd))
                main->ShowFrame();
            else
                m_pMainWnd->ShowWindow(win::SW_SHOW);
        }
        return m_pMainWnd->m_hWnd ? win::TRUE : win::FALSE;
    }
    auto* frame = new CMainFrame(playMode != win::FALSE);  // deleted with its window
    const bool made = win::AfxCreateOwnedWindow(
        frame, [&] { return frame->LoadFrame(128, win::WS_OVERLAPPEDWINDOW | win::FWS_ADDTOTITLE) != win::FALSE; });
    if (!made)
        return win::FALSE;
    // Places and models dropped from the desktop's file manager open.
    frame->DragAcceptFiles(win::TRUE);
    frame->ShowFrame();
    win::UpdateWindow(frame->m_hWnd);
    m_pMainWnd = frame;
    // Crashes of earlier runs are reported once the frame runs.
    frame->PostMessage(win::WM_COMMAND, kCommandReportCrashes, 0);
    return win::TRUE;
}

void CVantorApp::OnFileOpen() {
    // The dialog starts in the folder of the active place, else where it
    // starts by itself.
    std::string folder;
    if (auto* frame = dynamic_cast<win::CFrameWnd*>(m_pMainWnd))
        if (win::CFrameWnd* active = frame->GetActiveFrame())
            if (win::CDocument* document = active->GetActiveDocument())
                folder = folderOfPath(std::string(document->GetPathName()), folder);
    FileChoice choice;
    choice.open = true;
    choice.start = folder;
    const std::string path = chooseStudioFile(choice);
    if (!path.empty())
        OpenDocumentFile(path.c_str());
}

void CVantorApp::OpenEmptyDocument() {
    if (CVntPlayDocTemplate* studio = studioTemplate())
        studio->OpenDocumentFile(nullptr);
}

win::BOOL CVantorApp::OpenDesktopFile(const std::string& path) {
    CVntPlayDocTemplate* studio = studioTemplate();
    if (game == GameMode::Studio && studioFileKind(path) == StudioFileKind::Model && studio) {
        auto* document = dynamic_cast<CVantorDoc*>(studio->OpenDocumentFile(nullptr));
        return document && insertModelPath(*document, path, ModelInsert::Interactive) ? win::TRUE : win::FALSE;
    }
    return OpenDocumentFile(path.c_str()) ? win::TRUE : win::FALSE;
}

void CVantorApp::AddToRecentFileList(const char* path) {
    if (game != GameMode::Studio || !path)
        return;
    if (holdingRecent) {
        heldRecent.push_back(path);
        return;
    }
    CWinApp::AddToRecentFileList(path);
}

win::BOOL CVantorApp::openFileAndRunScripts(const CVantorCommandLineInfo& info) {
    // A test launch opens its copy with the script that starts the game:
    // only after the script is it known whether the place is the builder's.
    holdingRecent = true;
    const bool opened = ProcessShellCommand(info) && RunCommandLineScripts(info.scripts());
    holdingRecent = false;
    std::vector<std::string> held;
    held.swap(heldRecent);
    if (!opened)
        return win::FALSE;
    CVntPlayDocTemplate* studio = studioTemplate();
    for (const std::string& path : held) {
        bool test = false;
        for (win::POSITION p = studio ? studio->GetFirstDocPosition() : nullptr; p && !test;) {
            auto* document = dynamic_cast<CVantorDoc*>(studio->GetNextDoc(p));
            test = document && path == document->GetPathName().GetString() && document->isTestDocument();
        }
        if (!test)
            AddToRecentFileList(path.c_str());
    }
    return win::TRUE;
}

win::BOOL CVantorApp::ProcessShellCommand(const CVantorCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case win::CCommandLineInfo::FileNew: OnFileNew(); return win::TRUE;
    case win::CCommandLineInfo::FileOpen: return OpenDesktopFile(std::string(info.m_strFileName));
    case win::CCommandLineInfo::FileNothing: return win::TRUE;
    default:
        // Printing and DDE are not part of the studio.
        return win::FALSE;
    }
}

void CVantorApp::setCommandLine(const ProgramSwitches& switches) {
    commandLine = switches;
    game = switches.mode;
    gameLaunch = gameScript(switches);
}

bool CVantorApp::runGameScript() {
    const std::string missing =
        gameLaunch.shipped.empty() ? std::string() : missingShippedScript(gameLaunch.shipped, settingsFolder);
    if (!missing.empty()) {
        StandardOut::singleton()->print(MessageType::Error, "%s", missing.c_str());
        win::AfxMessageBox(missing.c_str(), kIconError);
        return false;
    }
    CVntPlayDocTemplate* studio = studioTemplate();
    bool ran = false;
    for (win::POSITION p = studio ? studio->GetFirstDocPosition() : nullptr; p;) {
        auto* document = dynamic_cast<CVantorDoc*>(studio->GetNextDoc(p));
        if (!document)
            continue;
        if (game == GameMode::Join && document->GetDataModel())
            watchJoinFailure(*document->GetDataModel(), win::GetCurrentThreadId(), kJoinFailedMessage);
        if (!runDocumentScript(document->GetDataModel(), gameLaunch.chunk, gameLaunch.identity, gameLaunch.arguments))
            return false;
        ran = true;
    }
    return ran;
}

std::string CVantorApp::saveRecoveryCopy(CVantorDoc& document) {
    CWorkspace* workspace = document.getWorkspaceObject();
    std::string folder = FileSystem::getUserDirectory(true, "Test");
    if (!workspace || folder.empty()) {
        StandardOut::singleton()->print(MessageType::Error, "The modified place %s could not be saved: no folder",
                                        document.GetTitle().GetString());
        return std::string();
    }
    if (folder.back() != '/')
        folder += '/';
    // The title as a file name: what a path cannot hold becomes '_'.
    std::string name = document.GetTitle().GetString();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vntl") == 0)
        name.resize(name.size() - 5);
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32)
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "Place";
    // Two places of one title in this run keep both copies.
    static std::vector<std::string> written;
    std::string path = folder + "Recovery-" + name + ".vntl";
    for (int n = 2; std::find(written.begin(), written.end(), path) != written.end(); ++n)
        path = folder + "Recovery-" + name + "-" + std::to_string(n) + ".vntl";
    if (workspace->SaveToFile(path) != CWorkspace::S_OK) {
        StandardOut::singleton()->print(MessageType::Error, "The modified place %s could not be saved: %s",
                                        document.GetTitle().GetString(), workspace->lastError().c_str());
        return std::string();
    }
    written.push_back(path);
    StandardOut::singleton()->print(MessageType::Warning, "The modified place %s was saved as %s",
                                    document.GetTitle().GetString(), path.c_str());
    return path;
}

void CVantorApp::closeForSignal(int signal) {
    if (closingForSignal)
        return;
    closingForSignal = true;
    StandardOut::singleton()->print(MessageType::Info, "Closing on signal %d", signal);
    // The places are kept as the loop ends (ExitInstance): a signal taken
    // during start-up leaves start-up to finish its changes first.
    win::PostQuitMessage(0);
}

void CVantorApp::closePlacesForSignal() {
    CVntPlayDocTemplate* studio = studioTemplate();
    for (win::POSITION p = studio ? studio->GetFirstDocPosition() : nullptr; p;) {
        auto* document = dynamic_cast<CVantorDoc*>(studio->GetNextDoc(p));
        if (!document)
            continue;
        // A test game's copy is not the builder's place: nothing to recover.
        if (game == GameMode::Studio && document->IsModified() && !document->isTestDocument())
            saveRecoveryCopy(*document);
        document->SetModifiedFlag(win::FALSE);
        // A server stops listening and tells its players it goes.
        if (const std::shared_ptr<DataModel> model = document->GetDataModel()) {
            DataModel::Lock lock(model);
            if (auto* server = model->ServiceProvider::find<Network::Server>())
                server->stop(500);
        }
    }
}

win::BOOL CVantorApp::RunCommandLineScripts(const std::vector<std::string>& scripts) {
    CVntPlayDocTemplate* studio = studioTemplate();
    if (!studio)
        return scripts.empty() ? win::TRUE : win::FALSE;
    const std::string service = baseUrl();
    for (const std::string& text : scripts) {
        for (win::POSITION p = studio->GetFirstDocPosition(); p;) {
            auto* document = dynamic_cast<CVantorDoc*>(studio->GetNextDoc(p));
            if (!document)
                continue;
            AppErrorCollector errors;
            if (document->RunScript(text))
                continue;
            // A script from the web service that could not be had: the user
            // is told in one message which address failed and why (the log
            // has it too), instead of a game that never comes.
            if (!service.empty()) {
                std::string failure;
                for (const std::string& line : errors.taken())
                    if (line.find(service) != std::string::npos || !failure.empty())
                        failure += (failure.empty() ? "" : "\n") + line;
                if (!failure.empty())
                    win::AfxMessageBox(
                        ("The game script could not be loaded from " + service + ":\n" + failure).c_str(), kIconError);
            }
            return win::FALSE;
        }
    }
    return win::TRUE;
}

}  // namespace VNT
