// Mouse input for the X11 screen sent through the X server's XTEST
// extension. The server turns it into the same core and raw events a
// device's input becomes, so a game that holds the mouse and reads raw
// motion sees it as a person's mouse. The headless screen keeps the
// window core's synthetic input.
#pragma once

#include "platform/window/RawInput.h"

#include <functional>
#include <string>
#include <vector>

namespace diag {

// Whether mouse input at the point (screen coordinates) can go through the
// server: the point lies on one of our top-levels that the X server shows,
// and the server offers XTEST.
bool serverInputReaches(win::POINT point);

// Plays mouse input (moves and buttons) through the server, one item at a
// time with a pause after each long enough for a game's heartbeat to read
// them apart. Moves go as a mouse reports them, by differences: the first
// from where the pointer is to its point, later ones from the previous
// point, so they also move a pointer that a game keeps warped to its
// centre. done runs on
// the calling thread's main context once the server handled the last
// item, with an empty text or the reason it failed.
void playThroughServer(const std::vector<win::RawInput>& input, std::function<void(const std::string&)> done);

}  // namespace diag
