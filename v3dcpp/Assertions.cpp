/*
 * Reports failed checks: builds a text from the expression, source position and last system error,
 * logs it, and asks the user through a dialog or the console. checkFailed frees the mouse cursor,
 * runs the failure hook, and then either exits or restores the cursor. The hooks are replaceable,
 * and the two default handlers share the message, log and prompt steps. The cursor state lives in
 * one shared record, so releaseInputGrab and restoreInputGrab must be called in pairs.
 */
#include "V3D/Assertions.h"

#include "platform/win/CRuntime.h"
#include "platform/win/Prompt.h"
#include "platform/win/SystemInfo.h"
#include "V3D/Log.h"
#include "V3D/System.h"

#include <atomic>
#include <cstdlib>
#include <vector>

namespace V3D {

namespace {

// Atomic, so one thread may replace a hook while another reads it.
std::atomic<AssertionHook> assertionHookPointer{defaultAssertionHandler};
std::atomic<AssertionHook> failureHookPointer{defaultFailureHandler};

// The cursor state saved by the last releaseInputGrab.
struct SavedInput {
    bool saved = false;
    win::PromptDesktop::Point position;
    int displayCount = 0;
    int timesShown = 0;
    win::PromptDesktop::Cursor cursor = nullptr;
    bool clipped = false;
    win::PromptDesktop::Rect clip;
};
SavedInput savedInput;

std::string executableName() {
    const std::string path = win::executablePath();
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void logReport(const std::string& title, const std::string& fullMessage) {
    Log::common()->printf("\n**************************\n\n%s\n%s", title.c_str(), fullMessage.c_str());
}

}  // namespace

void setAssertionHook(AssertionHook hook) { assertionHookPointer = hook; }
AssertionHook assertionHook() { return assertionHookPointer; }
void setFailureHook(AssertionHook hook) { failureHookPointer = hook; }
AssertionHook failureHook() { return failureHookPointer; }

void releaseInputGrab() {
    win::PromptDesktop* desktop = win::promptDesktop();
    // Cleared first, so that without a desktop a later restore finds nothing saved and does
    // nothing.
    savedInput = SavedInput();
    if (desktop == nullptr)
        return;
    savedInput.saved = true;
    desktop->getCursorPos(savedInput.position);
    int count = desktop->showCursor(true);
    savedInput.displayCount = count - 1;
    savedInput.timesShown = 1;
    // Showing raises a counter, and the cursor is visible from 0 up. If the first call returns -2,
    // two more bring it to 0 and timesShown is 3, so the restore hides it three times.
    while (count < 0) {
        count = desktop->showCursor(true);
        ++savedInput.timesShown;
    }
    savedInput.cursor = desktop->getCursor();
    desktop->setCursor(desktop->arrowCursor());
    // The clip must be read before the next line lifts it.
    savedInput.clipped = desktop->getClipCursor(savedInput.clip);
    desktop->clipCursor(nullptr);
}

void restoreInputGrab() {
    win::PromptDesktop* desktop = win::promptDesktop();
    if (desktop == nullptr || !savedInput.saved)
        return;
    if (savedInput.clipped)
        desktop->clipCursor(&savedInput.clip);
    desktop->setCursorPos(savedInput.position);
    desktop->setCursor(savedInput.cursor);
    for (int i = 0; i < savedInput.timesShown; ++i)
        desktop->showCursor(false);
}

// Appends the program's file name to the caller's title: "Critical Error" becomes "Critical Error
// - app.exe" for C:\bin\app.exe.
void buildErrorMessage(const char* expression, const std::string& message, const char* filename, int lineNumber,
                       std::string& title, std::string& fullMessage) {
    // Read before anything else, as later calls may overwrite the thread's last error.
    const int code = win::GetLastError();
    std::string lastError;
    if (code != 0) {
        std::string text;
        if (!win::systemErrorText(code, text))
            text = "Last error code does not exist.";
        lastError = format("Last Error (0x%08X): %s\r\n\r\n", static_cast<unsigned>(code), text.c_str());
    }
    title += " - " + executableName();
    fullMessage = format("%s%s%sExpression: %s%s%s:%d%s%s%s", message.c_str(), "\r\n", "\r\n", expression, "\r\n",
                         filename, lineNumber, "\r\n", "\r\n", lastError.c_str());
}

void copyToClipboard(const std::string& text) {
    if (win::PromptDesktop* desktop = win::promptDesktop())
        desktop->setClipboardText(text);
}

int prompt(const char* windowTitle, const char* promptText, const char** choice, int numChoices, bool useGui) {
    std::vector<std::string> choices;
    for (int i = 0; i < numChoices; ++i)
        choices.emplace_back(choice[i]);
    // Without a dialog, even when the GUI is asked for, the console asks instead.
    win::Prompt* dialog = useGui ? win::dialogPrompt() : nullptr;
    win::Prompt& asker = dialog != nullptr ? *dialog : win::consolePrompt();
    return asker.ask(windowTitle, promptText, choices);
}

bool defaultAssertionHandler(const char* expression, const std::string& message, const char* filename, int lineNumber,
                             bool& ignoreAlways, bool useGuiPrompt) {
    static const char* choices[] = {"Debug", "Ignore", "Ignore Always", "Exit"};
    std::string title = "Assertion Failure";
    std::string fullMessage;
    buildErrorMessage(expression, message, filename, lineNumber, title, fullMessage);

    // The clipboard, log and prompt may change the last error; it is put back after them, so code
    // that carries on sees this value.
    const int lastError = win::GetLastError();
    copyToClipboard(fullMessage);
    logReport(title, fullMessage);
    const int answer = prompt(title.c_str(), fullMessage.c_str(), choices, 4, useGuiPrompt);
    win::SetLastError(lastError);

    switch (answer) {
    case 1:  // Ignore
        return false;
    case 2:  // Ignore Always
        ignoreAlways = true;
        return false;
    case 3:  // Exit
        std::exit(-1);
    default:  // Debug, or the prompt could not be shown
        return true;
    }
}

// Shows the user just the log file's name while the details go to the log. It returns true
// whatever the answer, so checkFailed exits while this hook is set.
bool defaultFailureHandler(const char* expression, const std::string& message, const char* filename, int lineNumber,
                           bool& ignoreAlways, bool useGuiPrompt) {
    static const char* choices[] = {"Ok"};
    std::string title = "Critical Error";
    std::string fullMessage;
    buildErrorMessage(expression, message, filename, lineNumber, title, fullMessage);
    logReport(title, fullMessage);

    const std::string text =
        "An internal error has occured in your program and it will now close.  Details about the error "
        "have been reported in \"" +
        Log::commonFileName() + "\".";
    prompt("Error", text.c_str(), choices, 1, useGuiPrompt);
    return true;
}

namespace _internal {

void checkFailed(const char* expression, const std::string& message, const char* filename, int lineNumber,
                 bool& ignoreAlways) {
    releaseInputGrab();
    // Loaded once, so the pointer tested is the one called even if another thread swaps it. With a
    // null hook the failure is passed over and the program goes on.
    if (AssertionHook hook = failureHookPointer.load()) {
        if (hook(expression, message, filename, lineNumber, ignoreAlways, true))
            std::exit(-1);
    }
    restoreInputGrab();
}

}  // namespace _internal

}  // namespace V3D
