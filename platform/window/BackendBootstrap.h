// The back ends a program can run its windows on, by name: "headless" (the
// virtual screen with a virtual clock) and "x11" (the display DISPLAY names;
// installing it fails without one). The window layer owns
// the installed one; installing another removes the previous one first.
// Install and remove on the UI thread: it becomes the thread input goes to.
#pragma once

#include "platform/window/Backend.h"

#include <memory>
#include <vector>

namespace win {

struct BackendOptions {
    SIZE screen{1280, 1024};
};

struct BackendEntry {
    const char* name;
    std::unique_ptr<Backend> (*make)(const BackendOptions& options);
};

// In order of preference.
const std::vector<BackendEntry>& backendBootstrap();
// Makes and installs the named back end; null for an unknown name or one
// that cannot start (no X display).
Backend* installBackend(const char* name, const BackendOptions& options = BackendOptions());
// Removes and destroys the installed back end.
void uninstallBackend();

}  // namespace win
