// vnthost --window: the game drawn live in a top-level frame window whose
// client area is the game window with the chat prompt below it, on the X
// display, and the game's HUD drawn over the world.
#pragma once

#include "programs/vnthost/host/Host.h"

#include <memory>
#include <string>

namespace VNT {

class WindowedGame {
public:
    // Opens the X display (and, with `diagnostics`, the diagnostics
    // channel). Throws std::runtime_error when it cannot.
    WindowedGame(int width, int height, bool diagnostics);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Prints each input event the game gets from the window, as
    // "input TYPE key=K mods=M x=X y=Y" on the standard output.
    void setPrintInput(bool print);

    // Names the local player that a solo game gets when its window opens
    // (empty: none); the workspace's character of that name is its own. A
    // client's game always gets a local player once connected, which asks
    // the server for its character; without a name the server names it.
    void setLocalPlayer(const std::string& name);

    // Sets the host's hooks: the window opens over the game once it runs,
    // draws it every cycle of the wait and closes when the game stops.
    void install(Host::Options& options);

    // Wakes the window's wait for messages, so that the host looks again at
    // whether it should stop; callable from any thread.
    void wake();

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace VNT
