// The game's help: how to walk, jump, chat and turn the view, in a window
// of its own beside the game.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

// Opens the help window; its handle, or null when it cannot be made.
// Closed, it gives the keyboard back to the window `back`.
win::HWND openGameHelp(win::HWND back);

}  // namespace VNT
