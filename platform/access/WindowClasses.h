// What a window without an accessible object of its own tells assistive
// programs, from its class and style: the platform controls (buttons,
// edits, labels, lists, trees, tabs, dialogs) and plain frames and panels.
#pragma once

#include "platform/access/AtspiNumbers.h"
#include "platform/window/WinTypes.h"

namespace a11y {

enum class WindowKind { Plain, Button, Edit, Label, List, Tree, Tabs, Dialog, Frame };

struct WindowAnswer {
    WindowKind kind;
    Role role;
};

WindowAnswer answerOfWindow(win::HWND hwnd);
// The window's states: shown, enabled, focused, checked, editable.
StateSet statesOfWindow(win::HWND hwnd, WindowKind kind);

}  // namespace a11y
