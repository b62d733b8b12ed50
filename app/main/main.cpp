// vantor: the studio.
//
//     vantor [PLACE] [-BaseUrl URL] [-Script TEXT]... [-No3D] [--diagnostics]
//     vantor --version
//
// Opens the studio on the X display with PLACE (or an empty place) in a
// document window and runs each Script text in every open place after it
// has opened. Lines the scripts print go to standard output; the engine's
// messages to standard error; everything also goes to the main log in the
// "logs" folder of the per-user product folder. --diagnostics offers the
// diagnostics channel on the session bus (tools/vntui). --version prints
// the file version from the program's version block and ends. The process
// ends with status 1 when start-up fails (a place that does not open, a script
// that fails, a settings error).

#include "app/studio/CVantorApp.h"
#include "app/studio/CommandItemUpdate.h"
#include "app/version/FileVersionReader.h"
#include "app/studio/registerStudio.h"
#include "core/ConsoleEcho.h"
#include "core/StandardOut.h"
#include "platform/diagnostics/DiagnosticsChannel.h"
#include "platform/diagnostics/DiagnosticsMethods.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/win/CommandLine.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"

#include "GLV3D/Win32Window.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

using namespace VNT;

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            FileVersionReader reader;
            const std::string version = reader.openModule() ? reader.getFileVersion() : std::string();
            if (version.empty()) {
                std::cerr << "vantor: the program carries no version block\n";
                return 1;
            }
            std::cout << "vantor " << version << std::endl;
            return 0;
        }
    registerStudio();
    win::SetCommandLineArguments(argc, argv);
    bool diagnostics = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--diagnostics") == 0)
            diagnostics = true;
    if (!win::installBackend("x11")) {
        std::cerr << "vantor: there is no X display\n";
        return 1;
    }
    std::unique_ptr<diag::DiagnosticsChannel> channel;
    if (diagnostics) {
        std::string error;
        channel = diag::DiagnosticsChannel::start(&error);
        if (!channel) {
            std::cerr << "vantor: no diagnostics channel: " << error << "\n";
            win::uninstallBackend();
            return 1;
        }
    }
    ConsoleEcho messages;
    StandardOut::singleton()->addListener(&messages);
    int status = 0;
    {
        CVantorApp app;
        app.m_hInstance = registerStudioResources();
        // The channel's command probe asks the main frame's routing.
        if (channel)
            diag::setCommandUiProvider([&app](unsigned id, diag::CommandUiState* state) {
                CommandItemState item;
                if (!updateCommandItem(app.m_pMainWnd, id, &item))
                    return false;
                state->enabled = item.enabled;
                state->checked = item.checked;
                state->text = item.text;
                return true;
            });
        if (app.InitInstance()) {
            status = app.Run();
        } else {
            if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
                app.m_pMainWnd->DestroyWindow();
            app.m_pMainWnd = nullptr;
            status = app.ExitInstance();
            if (app.startupFailed())
                status = 1;
        }
        // Every document's game stops before the application goes.
        app.CloseAllDocuments(win::TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        if (app.atomWindow())
            win::DestroyWindow(app.atomWindow());
        diag::setCommandUiProvider(nullptr);
    }
    StandardOut::singleton()->removeListener(&messages);
    channel.reset();
    V3D::Win32Window::destroyShareWindow();
    win::uninstallBackend();
    return status;
}
