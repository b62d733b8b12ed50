// vantor: the studio.
//
//     vantor [PLACE] [-BaseUrl URL] [-Script TEXT]... [-No3D] [--diagnostics]
//     vantor --version | --help
//
// Opens the studio on the X display with PLACE (or an empty place) in a
// document window and runs each Script text in every open place after it
// has opened. Lines the scripts print go to standard output; the engine's
// messages to standard error; everything also goes to the main log in the
// "logs" folder of the per-user product folder. --diagnostics offers the
// diagnostics channel on the session bus (tools/vntui). /Automation (or
// /Embedding) serves the automation objects on the session bus instead of
// opening the studio (docs/automation.md); /Regserver and /Unregserver
// register and unregister the server and end. --version prints
// the file version from the program's version block and ends. The process
// ends with status 1 when start-up fails (a place that does not open, a script
// that fails, a settings error). --help prints the usage; an unknown switch,
// a switch without its value or a second place prints it to standard error
// and ends with status 2, before anything opens.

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
#include <strings.h>

using namespace VNT;

namespace {

const char kUsage[] =
    "usage: vantor [PLACE] [-BaseUrl URL] [-Script TEXT]... [-No3D] [--diagnostics]\n"
    "       vantor --version | --help\n"
    "Opens the studio on the X display with PLACE (or an empty place) and runs each\n"
    "-Script text in every open place. Switches start with '-' or '/', in any case.\n"
    "/Automation (or /Embedding) serves the automation objects on the session bus\n"
    "(org.vantor.Automation) without a window until the last client lets go;\n"
    "/Regserver and /Unregserver register and unregister that server (and its D-Bus\n"
    "service file) and end. -Browser is refused.\n";

enum class Arguments { Run, Help, Bad };

// Checks the command line as the studio's parser will read it, so that a
// mistyped switch is reported instead of ignored: a switch is '-' or '/'
// and a name in any case (an argument that starts with '/' and holds another
// slash is an absolute path); BaseUrl and Script take the next argument as
// it stands; there is one place at the most.
Arguments checkArguments(int argc, char** argv) {
    static const char* const kSwitches[] = {"No3D",     "Browser",     "Embedding", "Automation",
                                            "Regserver", "Unregserver", "Register",  "Unregister"};
    bool help = false;
    bool place = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            help = true;
            continue;
        }
        if (arg == "--version" || arg == "--diagnostics")
            continue;
        const bool path = arg[0] == '/' && arg.find('/', 1) != std::string::npos;
        if (arg.empty() || path || (arg[0] != '-' && arg[0] != '/')) {
            if (place) {
                std::cerr << "vantor: more than one place: " << arg << "\n";
                return Arguments::Bad;
            }
            place = true;
            continue;
        }
        const char* name = arg.c_str() + 1;
        if (strcasecmp(name, "BaseUrl") == 0 || strcasecmp(name, "Script") == 0) {
            if (++i == argc) {
                std::cerr << "vantor: " << arg << " needs a value\n";
                return Arguments::Bad;
            }
            continue;
        }
        bool known = false;
        for (const char* s : kSwitches)
            known = known || strcasecmp(name, s) == 0;
        if (!known) {
            std::cerr << "vantor: unknown option " << arg << "\n";
            return Arguments::Bad;
        }
    }
    return help ? Arguments::Help : Arguments::Run;
}

}  // namespace

int main(int argc, char** argv) {
    switch (checkArguments(argc, argv)) {
    case Arguments::Help:
        std::cout << kUsage;
        return 0;
    case Arguments::Bad:
        std::cerr << kUsage;
        return 2;
    case Arguments::Run:
        break;
    }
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
