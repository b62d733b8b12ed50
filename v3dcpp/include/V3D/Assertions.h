// Failed checks of the library and their hooks, the default handlers that
// report a failure and ask the user, and the prompt they ask with.
#pragma once

#include <string>

namespace V3D {

// Called with the failed expression as written, a message, the source
// position, the check site's ignore-always flag and whether a dialog may be
// used. A failure hook that returns true makes the check end the process.
typedef bool (*AssertionHook)(const char* expression, const std::string& message, const char* filename, int lineNumber,
                              bool& ignoreAlways, bool useGuiPrompt);

void setAssertionHook(AssertionHook hook);
AssertionHook assertionHook();
void setFailureHook(AssertionHook hook);
AssertionHook failureHook();

// Frees the cursor from any capture, clipping or hiding the application has
// set, remembering the state; restoreInputGrab puts it back.
void releaseInputGrab();
void restoreInputGrab();

// Extends the title with " - " and the executable's file name and builds the
// detailed message with the expression, position and last system error.
void buildErrorMessage(const char* expression, const std::string& message, const char* filename, int lineNumber,
                       std::string& title, std::string& fullMessage);

// Puts the text on the clipboard as plain text (nothing when there is none).
void copyToClipboard(const std::string& text);

// Asks the user to pick one of the choices; returns its index, or -1 when
// the prompt could not be shown. With useGui the dialog is used when the
// desktop has one, otherwise the console.
int prompt(const char* windowTitle, const char* promptText, const char** choice, int numChoices, bool useGui);

// Offers "Debug", "Ignore", "Ignore Always" and "Exit".
bool defaultAssertionHandler(const char* expression, const std::string& message, const char* filename, int lineNumber,
                             bool& ignoreAlways, bool useGuiPrompt);
// Reports a critical error and returns true.
bool defaultFailureHandler(const char* expression, const std::string& message, const char* filename, int lineNumber,
                           bool& ignoreAlways, bool useGuiPrompt);

namespace _internal {
// The steps of a failed check: free the input, call the failure hook (ending
// the process with exit code -1 when it returns true), restore the input.
void checkFailed(const char* expression, const std::string& message, const char* filename, int lineNumber,
                 bool& ignoreAlways);
}  // namespace _internal

}  // namespace V3D

// A check of the library: when `expr` is false and this site has not been
// silenced, reports it through the failure hook.
#define V3D_CHECK(expr, message)                                                                  \
    do {                                                                                          \
        static bool v3dIgnoreAlways = false;                                                      \
        if (!v3dIgnoreAlways && !(expr))                                                          \
            ::V3D::_internal::checkFailed(#expr, (message), __FILE__, __LINE__, v3dIgnoreAlways); \
    } while (0)
