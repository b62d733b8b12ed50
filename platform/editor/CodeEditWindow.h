// The code editor's window class ("VantorCodeEdit", EditorMessages.h): a
// child window over a CodeDocument that answers the numbered messages,
// paints its margins (line numbers, markers, folding) and styled text with
// the drawing layer, takes keys, the mouse and the clipboard, and tells its
// parent about changes through WM_NOTIFY and WM_COMMAND.
//
// Edits made while the window is read-only are refused and reported with
// CEN_MODIFYATTEMPTRO. Text that is not valid UTF-8 is shown with U+FFFD in
// place of each bad byte and kept as it is.
#pragma once

#include "platform/editor/CodeDocument.h"
#include "platform/editor/EditorMessages.h"

#include <string>

namespace win {

// Registers the class unless it exists; idempotent, UI thread.
void RegisterCodeEditClass();

// The document behind an editor window, or null for any other window.
editor::CodeDocument* codeEditDocument(HWND hwnd);

// The text the editor's source view holds (the X11 screen); false when the
// window paints the document itself.
bool codeEditShownText(HWND hwnd, std::string* out);

// Beeps (MB_ICONHAND and the like): the editor's callers' "nothing found",
// through the desktop's bell. Counted, so that tests and diagnostics can
// see them.
void CodeEditBeep(UINT type);
unsigned codeEditBeepCount();

}  // namespace win
