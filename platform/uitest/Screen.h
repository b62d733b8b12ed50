// An in-process headless screen for window tests: installs the headless back
// end and a message log, runs scripts, and reads back pixels and island
// shapes. One per test, on the test's thread; its destruction destroys the
// windows the test left and uninstalls the back end.
#pragma once

#include "platform/uitest/MessageLog.h"
#include "platform/uitest/Script.h"
#include "platform/window/headless/HeadlessBackend.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/WinTypes.h"

#include <vector>

namespace uitest {

class Screen {
public:
    explicit Screen(win::SIZE size = win::SIZE{1280, 1024});
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Script& script() { return script_; }
    // Pumps the queue until it is empty, then runs the next step, until no
    // step is left. Throws HeadlessScriptError when a script ends inside a
    // modal loop.
    void run();
    // Retrieves and dispatches everything retrievable now (on any back end).
    static void pump();

    MessageLog& log() { return log_; }
    win::HeadlessBackend& backend() { return backend_; }

    // The client area's pixels as painted in its top-level's buffer (on
    // any back end).
    static win::PixelBuffer snapshot(win::HWND hwnd);
    // The virtual screen: visible top-levels composed bottom to top.
    win::PixelBuffer screen() const;
    // The island's shape as the back end last received it (island window
    // coordinates).
    std::vector<win::RECT> islandShape(win::HWND island) const;
    // Whether the island takes the mouse (false while it is disabled).
    bool islandInput(win::HWND island) const;
    void answerNextMessageBox(int answer) { backend_.answerNextMessageBox(answer); }

private:
    win::HeadlessBackend& backend_;  // installed through the bootstrap list, owned by the window layer
    Script script_;
    MessageLog log_;
};

}  // namespace uitest
