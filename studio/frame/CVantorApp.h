// The application object of the studio: it owns the main log from its
// construction, runs the start-up sequence (logging, command line,
// registration modes, settings, machine profile, document manager, main
// frame, first document, command-line scripts), runs the message loop under
// the application's security identity and shuts down.
#pragma once

#include "studio/frame/CVantorCommandLineInfo.h"
#include "studio/frame/ProgramSwitches.h"
#include "platform/mfc/window/CWinApp.h"

#include <memory>
#include <string>
#include <vector>

class MainLogManager;

namespace VNT {

class CVntPlayDocTemplate;
class CVantorDoc;
class CVantorModule;
class CrashReporter;
class ErrorUploader;

class CVantorApp : public win::CWinApp {
    // First: the main log exists before anything else of the application.
    std::unique_ptr<MainLogManager> logManager;

public:
    CVantorApp();
    ~CVantorApp() override;

    win::BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;
    // The installer's quit request (the thread message WM_USER + 2): the
    // main window's caption back to normal, the reason shown, then the
    // message loop ends with code 0.
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    static constexpr win::UINT kInstallerQuitMessage = 0x0400 + 2;

    // Shows the main frame when it exists (TRUE), else makes the main frame
    // (menu, accelerators and bars 128) and shows it at its placement.
    // FALSE when it cannot be made.
    win::BOOL CreateMainFrame(win::BOOL playMode);
    // The hidden frame "VANTOR" of the class "VANTOR-ATOM", made once.
    void CreateAtomWindow();
    void OpenEmptyDocument();
    // Runs each text in every studio document; the first failure stops
    // everything and answers FALSE.
    win::BOOL RunCommandLineScripts(const std::vector<std::string>& scripts);
    // The framework's shell command: a new document, a file to open, or
    // nothing.
    win::BOOL ProcessShellCommand(const CVantorCommandLineInfo& info);
    // The recent files list the builder's places only: never a game's
    // place (--play, --server, --join), and a place opened from the command
    // line with scripts only once they have run and have not made it a test
    // document (a Play Solo or Start Server copy, CVantorDoc::isTestDocument).
    void AddToRecentFileList(const char* path) override;
    // Opens a file the desktop hands over (on the command line, or dropped
    // on the frame): in the studio a model file goes into a new place, as
    // Insert Model puts it there; anything else opens as File > Open opens
    // it. FALSE when it did not open.
    win::BOOL OpenDesktopFile(const std::string& path);
    static void ReportException(const std::exception& e);

    CVntPlayDocTemplate* studioTemplate() const;
    // The folder "AppSettings.xml" is read from: the executable's folder,
    // else the installed data folder (DataFolder.h).
    std::string settingsFolder;
    // How the last start-up ended: false when it failed (registration modes
    // end the process without failing).
    bool startupFailed() const { return failed; }
    win::HWND atomWindow() const { return atom; }
    // Whether the registry asks for the crash handler ("CrashReport" not 0).
    bool crashReportingRequested() const { return crashReporting; }
    // The crash reporter of this run, when crash reporting is on.
    CrashReporter* crashReporter() const { return reporter.get(); }
    ErrorUploader* errorUploader() const { return uploader.get(); }

    // Command 33025: the dumps of earlier runs in the logs folder are sent
    // (ErrorReporting Report), offered in a question (Prompt) or left alone
    // (DontReport). The main frame posts it once it is made.
    void OnReportCrashes();
    // About (57664): the about box.
    void OnAppAbout();
    static constexpr win::UINT kCommandReportCrashes = 33025;
    // Open (57601): the file dialog for a place (FileCommands.h); the
    // chosen file opens as a document, or comes forward when open already.
    void OnFileOpen();
    // The program's file version, read at start-up.
    const std::string& fileVersion() const { return version; }

    // The program's switches, read once and given before InitInstance;
    // without them the studio opens an empty place. They say which game
    // this run is: the studio unless the switches said otherwise. A game
    // opens its frame in play mode, locked, always with a document, and
    // runs its script in the document once the place is open (a failing
    // script fails start-up).
    void setCommandLine(const ProgramSwitches& switches);
    GameMode gameMode() const { return game; }

    // The thread message (WM_USER + 3) a close signal posts, wParam the
    // signal (studio/frame/SignalWatch.h hands it to closeForSignal from any
    // loop). Closing for a signal closes the program in order: modified
    // places of the studio are saved as recovery copies first (their paths
    // logged); a game's place is closed unsaved and its network server
    // stops, telling its players. The message loop then ends with code 0.
    static constexpr win::UINT kCloseSignalMessage = 0x0400 + 3;
    // The thread message (WM_USER + 4) a player's failed join posts: the
    // cause is shown in a message box, then the message loop ends with
    // code 1.
    static constexpr win::UINT kJoinFailedMessage = 0x0400 + 4;
    void closeForSignal(int signal);
    // Saves the document's place as "Recovery-TITLE.vntl" (a number added
    // when the name is taken in this run) in the per-user "Test" folder;
    // the path, or empty when it could not be saved (reported).
    static std::string saveRecoveryCopy(CVantorDoc& document);

private:
    win::BOOL runStartup();
    // After a close signal: the studio's modified places saved as recovery
    // copies, every place marked unmodified and every network server
    // stopped, telling its players.
    void closePlacesForSignal();
    // The game's script in every document; false when one fails or there
    // is no document, or when the shipped script it runs is missing (the
    // cause shown in a message box). A player's game watches its join.
    bool runGameScript();
    // The command line's file, then its scripts in every document; the
    // file joins the recent files after them, unless it became a test
    // document.
    win::BOOL openFileAndRunScripts(const CVantorCommandLineInfo& info);

    // Makes the crash reporter for this run's logs and installs it.
    void enableCrashReporting();

    std::string version;
    std::unique_ptr<ErrorUploader> uploader;
    std::unique_ptr<CrashReporter> reporter;
    std::unique_ptr<CVantorModule> module;
    win::HWND atom = nullptr;
    bool failed = false;
    bool crashReporting = true;
    ProgramSwitches commandLine;
    GameMode game = GameMode::Studio;
    GameScript gameLaunch;
    bool closingForSignal = false;
    // While set, paths that would join the recent files wait in heldRecent.
    bool holdingRecent = false;
    std::vector<std::string> heldRecent;
    bool joinFailed = false;

    DECLARE_MESSAGE_MAP()
};

}  // namespace VNT
