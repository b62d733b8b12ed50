// The active script editor described for the diagnostics channel
// (`vntui editor`): its caption, read-only flag, margins and text.
#pragma once

#include <string>
#include <vector>

namespace win {
class CWnd;
}

namespace VNT {

// Lines "caption NAME", "read-only 0|1", "selection START END" (byte
// positions), "margin N lines|symbols WIDTH" for
// margins 0 to 2, "text", then the text's lines. False with a message when
// the main window has no active script editor.
bool describeScriptEditor(win::CWnd* mainWindow, std::vector<std::string>* lines, std::string* error);

// The diagnostics channel's "editor open NAME": opens an editor, through
// the studio's open-script hook, on the first script called NAME in the
// first place document; "opened NAME", or false with a message.
bool openScriptEditorNamed(const std::string& name, std::vector<std::string>* lines, std::string* error);

// The channel's topics "editor" and "editor open NAME"; false for others.
bool describeEditorTopic(win::CWnd* mainWindow, const std::string& topic, std::vector<std::string>* lines,
                         std::string* error);

}  // namespace VNT
