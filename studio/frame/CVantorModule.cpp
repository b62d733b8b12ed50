/*
 * Connects the running program to automation clients: it writes and removes the registry scripts
 * and the D-Bus service file, and puts the class objects on the bus. The registration functions
 * are static and use no module object, while RegisterClassObjects and RevokeClassObjects are a
 * pair working on the shared bus and shell members. Calls from the automation objects reach the
 * application through Shell, which is installed as a plain pointer and so has to be installed
 * before the bus starts and stay alive until the bus is gone.
 */
#include "studio/frame/CVantorModule.h"

#include "studio/frame/AutomationServiceFile.h"

#include "logs/LogManager.h"
#include "studio/frame/BaseUrl.h"
#include "studio/frame/CVantorApp.h"
#include "studio/frame/CVantorDoc.h"
#include "studio/frame/DocTemplates.h"
#include "studio/frame/ErrorFiles.h"
#include "studio/frame/ErrorUploader.h"
#include "core/StandardOut.h"
#include "platform/com/AutomationBus.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/KnownFolders.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "web/AutomationObjects.h"
#include "web/AutomationTypes.h"

#include <cstdio>
#include <stdexcept>

namespace VNT {

// What the automation objects ask of the studio.
struct CVantorModule::Shell : AutomationShell {
    explicit Shell(CVantorApp& app) : app(app) {}

    // Throws when there is no play template or no document with a workspace; bringing the window
    // forward is optional, so a document without a view is still returned.
    std::shared_ptr<CWorkspace> openPlayDocument() override {
        CVntPlayDocTemplate* studio = app.studioTemplate();
        if (!studio)
            throw std::runtime_error("This program has no play window");
        auto* document = dynamic_cast<CVantorDoc*>(studio->OpenPlayDocument());
        if (!document || !document->sharedWorkspaceObject())
            throw std::runtime_error("Couldn't create workspace");
        win::POSITION p = document->GetFirstViewPosition();
        if (win::CView* view = p ? document->GetNextView(p) : nullptr) {
            if (win::CFrameWnd* frame = view->GetParentFrame())
                frame->ShowWindow(win::SW_SHOW);
            if (view->m_hWnd)
                win::SetForegroundWindow(view->m_hWnd);
        }
        return document->sharedWorkspaceObject();
    }
    bool launchIDE() override { return app.CreateMainFrame(win::FALSE) != win::FALSE; }
    std::string version() override { return app.fileVersion(); }
    bool hasErrorFiles() override { return hasCrashDumps(MainLogManager::logsFolder()); }
    // Without an uploader the request is dropped silently, and isUploadingErrorFiles then answers
    // false.
    void sendErrorFiles(const std::string& url) override {
        if (ErrorUploader* uploader = app.errorUploader())
            uploader->uploadErrorFiles(MainLogManager::logsFolder(), url);
    }
    bool isUploadingErrorFiles() override {
        ErrorUploader* uploader = app.errorUploader();
        return uploader && uploader->isUploading();
    }
    void deleteErrorFiles() override { collectCrashFiles(MainLogManager::logsFolder()); }
    std::string baseUrl() override { return VNT::baseUrl(); }

    CVantorApp& app;
};

namespace {

win::RegistrarReplacements replacements(const std::string& module, const std::string& appId) {
    return {{"MODULE", module}, {"APPID", appId}};
}

}  // namespace

CVantorModule::CVantorModule(CVantorApp& app) : app(app) {}

// The explicit call matters: members are destroyed in reverse order of declaration, which would
// free the shell while the bus still exists.
CVantorModule::~CVantorModule() { RevokeClassObjects(); }

win::HRESULT CVantorModule::UpdateRegistryAppId(bool doRegister) {
    return win::RegistrarRun(win::HKEY_CLASSES_ROOT, automation::registrationScript(103),
                             replacements("", win::StringFromGUID(automation::APPID_Vantor)), doRegister);
}

std::string CVantorModule::serviceFilePath() {
    std::string data;
    if (!win::SHGetKnownFolderPath(win::KnownFolder::LocalAppData, false, data))
        return std::string();
    return data + "/dbus-1/services/" + win::AutomationBus::kBusName + ".service";
}

// Entries registered before a failing one stay registered; nothing is rolled back here.
win::HRESULT CVantorModule::RegisterServer(const std::string& modulePath) {
    for (const automation::ClassEntry& entry : automation::classTable()) {
        const win::HRESULT hr = win::RegistrarRun(win::HKEY_CLASSES_ROOT, automation::registrationScript(entry.script),
                                                  replacements(modulePath, ""), true);
        if (win::FAILED(hr))
            return hr;
    }
    // The folder keeps its trailing slash: "/opt/app/studio" gives "/opt/app/", and a bare
    // "studio" gives an empty folder.
    const std::size_t slash = modulePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
    const win::HRESULT library = win::RegistrarRun(win::HKEY_CLASSES_ROOT, automation::typeLibraryScript(),
                                                   {{"MODULE", modulePath}, {"MODULEDIR", folder}}, true);
    if (win::FAILED(library))
        return library;
    const std::string service = serviceFilePath();
    if (service.empty())
        return win::E_FAIL;
    std::string data;
    win::SHGetKnownFolderPath(win::KnownFolder::LocalAppData, true, data);
    // Parent first, because CreateDirectory makes one level at a time. The results are ignored,
    // since the folders may already exist; the write below decides success.
    win::CreateDirectory(data + "/dbus-1");
    win::CreateDirectory(data + "/dbus-1/services");
    const std::string text = automationServiceText(modulePath);
    std::string why;
    if (!win::WriteFileAtomically(service, text, &why)) {
        // The caller gets only E_FAIL, so the reason for the failed write is printed here.
        StandardOut::singleton()->print(MessageType::Error, "Unable to write %s: %s", service.c_str(), why.c_str());
        return win::E_FAIL;
    }
    return win::S_OK;
}

// Results are ignored so that one failing script does not keep the later entries, the type library
// or the service file from being removed; the answer is always S_OK.
win::HRESULT CVantorModule::UnregisterServer() {
    for (const automation::ClassEntry& entry : automation::classTable())
        win::RegistrarRun(win::HKEY_CLASSES_ROOT, automation::registrationScript(entry.script), replacements("", ""),
                          false);
    win::RegistrarRun(win::HKEY_CLASSES_ROOT, automation::typeLibraryScript(), {{"MODULE", ""}, {"MODULEDIR", ""}},
                      false);
    const std::string service = serviceFilePath();
    if (!service.empty())
        std::remove(service.c_str());
    return win::S_OK;
}

bool CVantorModule::RegisterClassObjects(bool automated, std::string* error) {
    // A repeated call changes nothing, so its `automated` value has no effect while a bus exists.
    if (bus)
        return true;
    shell = std::make_unique<Shell>(app);
    setAutomationShell(shell.get());
    bus = win::AutomationBus::start(
        automationClassObjects(),
        [](const std::string& note) { StandardOut::singleton()->print(MessageType::Warning, "%s", note.c_str()); },
        error);
    if (!bus) {
        // The installed pointer is cleared before the shell it points to is freed.
        setAutomationShell(nullptr);
        shell.reset();
        return false;
    }
    if (automated) {
        // The process lives while clients hold objects; after the last
        // release it ends unless it has a window of its own by then.
        win::AtlModule::SetLastUnlockHook([this] {
            // Tested at the moment of the last release, so a main window opened through launchIDE
            // in the meantime keeps the process running.
            if (!this->app.m_pMainWnd)
                win::PostQuitMessage(0);
        });
    }
    return true;
}

void CVantorModule::RevokeClassObjects() {
    // The hook goes first: it holds this module's pointer, and objects released while the bus
    // closes must not post a quit message. The rest undoes RegisterClassObjects in reverse, and
    // each step also works when nothing was started.
    win::AtlModule::SetLastUnlockHook(nullptr);
    bus.reset();
    setAutomationShell(nullptr);
    shell.reset();
}

}  // namespace VNT
