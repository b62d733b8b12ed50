// Runs the update of one command id through the main window's command
// routing (active view, its document, the frame, the application) and
// reports what it set on the item: for the diagnostics channel's command
// probe.
#pragma once

#include <string>

namespace win {
class CWnd;
}

namespace VNT {

struct CommandItemState {
    bool enabled = false;
    bool checked = false;
    std::string text;
};

// False when there is no main window. An item whose update sets nothing is
// enabled exactly when some target handles the command.
bool updateCommandItem(win::CWnd* mainWindow, unsigned id, CommandItemState* state);

}  // namespace VNT
