// The studio's side of an LDraw import: a loop of its own that runs the
// import step by step until it ends. Between steps the frame's status bar
// shows how far it is and the thread's messages are handled, so the
// windows paint and the timers run; Escape cancels the import; other input
// is dropped, so no other edit mixes into the import's undo step; a close
// or quit request cancels the import and is handled after it.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

class LDrawImport;

// Runs the import to its end; `frame` (may be null) shows the progress.
void runLDrawImport(LDrawImport& import, win::HWND frame);

}  // namespace VNT
