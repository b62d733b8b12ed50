// The file dialog's case of gdibench, on a headless screen made by the
// caller.
#pragma once

#include <functional>

// Runs the case through `run` (its name and the body to time):
//   "filedialog": the open dialog over a folder of 20,000 files (made once,
//     before timing, and removed after), from the call to the first time its
//     loop goes idle, which is after its first paint (target under 300 ms
//     on the release build).
// False (nothing run) when the folder cannot be made.
bool runFileDialogCases(const std::function<void(const char*, const std::function<void()>&)>& run);
