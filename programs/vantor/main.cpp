// vantor: the studio, a game server and a game player in one program.
//
//     vantor [PLACE] [-BaseUrl URL] [-Script TEXT]... [-No3D] [-Browser] [--diagnostics]
//     vantor --server PLACE [--port N] [--headless]
//     vantor --join HOST:PORT [--name NAME]
//     vantor --play PLACE
//     vantor /Automation | /Embedding | /Regserver | /Unregserver
//     vantor --version | --help
//
// The switches, their values and their help are one table
// (studio/frame/ProgramSwitchTable.cpp), which reads the command line once
// and writes the usage of --help. An argument that starts with '/' is a
// switch only when the table names it: an absolute path is a place.
//
// Opens the studio on the X display with PLACE (or an empty place) in a
// document window and runs each Script text in every open place after it
// has opened. Lines the scripts print go to standard output; the engine's
// messages to standard error; everything also goes to the main log in the
// "logs" folder of the per-user product folder. --diagnostics offers the
// diagnostics channel on the session bus (programs/vntui). On the X display
// the studio answers assistive programs on the desktop's accessibility bus
// when one runs (docs/accessibility.md). /Automation (or
// /Embedding) serves the automation objects on the session bus instead of
// opening the studio (docs/automation.md); /Regserver and /Unregserver
// register and unregister the server and end. --version prints
// the file version from the program's version block and ends.
//
// --server, --join and --play run a game in the frame in play mode, locked,
// with one of the shipped scripts (content/scripts): gameserver.lua serves
// PLACE on port N (default 53640, 0: any free port; "serving PORT" is
// printed), join.lua joins the server at HOST:PORT with an empty place, and
// visit.lua plays PLACE alone. A server without a display (no DISPLAY) or
// with --headless runs on the headless screen with the real clock and
// without graphics: no X connection, no GL, no sound device.
//
// SIGINT and SIGTERM close the program in order: a game closes its place
// unsaved (a server tells its players); the studio saves each modified place
// as a recovery copy in the per-user "Test" folder first and logs where. The
// process ends with status 0 after an orderly close, 1 when start-up fails (a
// place that does not open, a script that fails, a settings error, no X
// display where --server is not given). --help prints the usage; an unknown
// switch, a switch without its value, a bad value or a second place prints a
// one-line message and the usage to standard error and ends with status 2,
// before anything opens.

#include "studio/frame/CMainFrame.h"
#include "studio/frame/CVantorApp.h"
#include "studio/frame/CommandItemUpdate.h"
#include "studio/frame/ProgramSwitches.h"
#include "studio/frame/SignalWatch.h"
#include "version/FileVersionReader.h"
#include "gamewindow/CVantorWnd.h"
#include "studio/frame/registerStudio.h"
#include "core/ConsoleEcho.h"
#include "core/StandardOut.h"
#include "platform/access/AtspiBridge.h"
#include "platform/diagnostics/DiagnosticsChannel.h"
#include "platform/diagnostics/DiagnosticsMethods.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uxtheme/DesktopTheme.h"
#include "platform/web/WebDiagnostics.h"
#include "platform/win/CloseSignals.h"
#include "platform/win/CommandLine.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/headless/HeadlessBackend.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"
#include "studio/panes/ReportDescribe.h"
#include "studio/panes/PropGridPane.h"
#include "studio/panes/ExplorerPane.h"
#include "studio/panes/ObjectBrowser.h"
#include "studio/panes/ScriptEditorDescribe.h"
#include "studio/panes/registerStudioPanes.h"

#include "GLV3D/Win32Window.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace VNT;

// The close signals are blocked before anything else of the program runs:
// from its first instant a signal waits for the orderly close.
VNT_BLOCK_CLOSE_SIGNALS_AT_START

namespace {

// vntui bars and panes: the main frame's command bars and panes.
bool describeTopic(CVantorApp& app, const std::string& topic, std::vector<std::string>* lines, std::string* error) {
    if (topic == "grid")
        return describePropertiesPane(lines, error);
    // vntui web: the web views.
    bool webTopic = false;
    const bool described = web::describeWebTopic(topic, lines, error, &webTopic);
    if (webTopic)
        return described;
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    if (isReportTopic(topic))
        return describeReportTopic(topic, frame, lines, error);
    if (topic == "tree")
        return describeExplorerTree(lines, error);
    if (topic == "frames") {
        lines->push_back(CVantorWnd::describeFrames());
        return true;
    }
    if (topic.rfind("tree ", 0) == 0)
        return describeObjectBrowserList(topic.substr(5), lines, error);
    if (topic.rfind("editor", 0) == 0)
        return describeEditorTopic(app.m_pMainWnd, topic, lines, error);
    if (topic != "bars" && topic != "controls" && topic != "panes")
        return false;
    if (!frame) {
        *error = "the program has no main frame";
        return false;
    }
    *lines = topic == "panes" ? frame->describePanes() : frame->describeBars(topic == "controls");
    return true;
}

// What the diagnostics channel asks the application.
void setDiagnosticsProviders(CVantorApp& app) {
    // The channel's command probe asks the main frame's routing.
    diag::setCommandUiProvider([&app](unsigned id, diag::CommandUiState* state) {
        CommandItemState item;
        if (!updateCommandItem(app.m_pMainWnd, id, &item))
            return false;
        state->enabled = item.enabled;
        state->checked = item.checked;
        state->text = item.text;
        return true;
    });
    diag::setDescribeProvider([&app](const std::string& topic, std::vector<std::string>* lines, std::string* error) {
        return describeTopic(app, topic, lines, error);
    });
    // vntui web-eval: answered once the page has run the script.
    diag::setDeferredDescribeProvider([](const std::string& topic, diag::DescribeAnswer answer) {
        return web::evaluateWebTopic(topic, [answer](bool ok, const std::string& text) {
            answer(ok, ok ? std::vector<std::string>{text} : std::vector<std::string>{}, ok ? std::string() : text);
        });
    });
}

// Why the program cannot start without an X display. The studio, a game
// played or joined, and the automation server all open windows: the
// automation objects open play windows, documents and the studio itself.
std::string noDisplayError(const char* display) {
    const std::string why = display && *display ? std::string("the X display \"") + display + "\" cannot be opened"
                                                : std::string("there is no X display (DISPLAY is not set)");
    return "vantor: error: " + why +
           "; the studio, a played or joined game and the automation server (/Automation) need one; only --server "
           "runs without\n";
}

// Runs the application's message loop; the exit status.
int runApp(CVantorApp& app) {
    if (app.InitInstance())
        return app.Run();
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
        app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    int status = app.ExitInstance();
    if (app.startupFailed())
        status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    ProgramSwitches switches;
    std::string error;
    const SwitchCheck check = readProgramSwitches(std::vector<std::string>(argv + 1, argv + argc), switches, error);
    switch (check) {
    case SwitchCheck::Help:
    case SwitchCheck::Bad: {
        const SwitchAnswer answer = switchAnswer(check, error);
        (answer.toStandardError ? std::cerr : std::cout) << answer.text;
        return answer.status;
    }
    case SwitchCheck::Version: {
        FileVersionReader reader;
        const std::string version = reader.openModule() ? reader.getFileVersion() : std::string();
        if (version.empty()) {
            std::cerr << "vantor: the program carries no version block\n";
            return 1;
        }
        std::cout << "vantor " << version << std::endl;
        return 0;
    }
    case SwitchCheck::Run: break;
    }
    // A server without a display, or asked to, runs without one: on the
    // headless screen with the real clock and without graphics.
    const char* display = std::getenv("DISPLAY");
    const bool headless = switches.mode == GameMode::Server && (switches.headless || !display || !*display);
    if (headless)
        switches.no3D = true;
    // The close signals wait in the UI thread's queue from here on; the
    // application takes them once it exists.
    SignalWatch signals(CVantorApp::kCloseSignalMessage);
    registerStudio();
    registerStudioPanes();
    // The process's command line as it came, which the studio's log names.
    win::SetCommandLineArguments(argc, argv);
    const bool diagnostics = switches.diagnostics;
    if (headless) {
        auto* screen = static_cast<win::HeadlessBackend*>(win::installBackend("headless"));
        screen->useRealClock();
    } else if (!win::installBackend("x11")) {
        std::cerr << noDisplayError(display);
        return 1;
    } else {
        // Screen readers see the windows on the X display once the
        // desktop's accessibility bus answers; without one this costs a
        // question to the session bus that nothing waits for.
        a11y::startAtspiBridge("Vantor");
    }
    // The visual styles, before any theme is opened: the desktop's theme on
    // the X11 screen.
    win::registerDesktopTheme();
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
        signals.handleWith([&app](int signal) { app.closeForSignal(signal); });
        app.m_hInstance = registerStudioResources();
        app.setCommandLine(switches);
        if (channel)
            setDiagnosticsProviders(app);
        status = runApp(app);
        // Every document's game stops before the application goes.
        app.CloseAllDocuments(win::TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        if (app.atomWindow())
            win::DestroyWindow(app.atomWindow());
        diag::setCommandUiProvider(nullptr);
        diag::setDescribeProvider(nullptr);
        signals.handleWith(nullptr);
    }
    StandardOut::singleton()->removeListener(&messages);
    channel.reset();
    V3D::Win32Window::destroyShareWindow();
    win::uninstallBackend();
    return status;
}
