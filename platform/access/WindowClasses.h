// What a window without an accessible object of its own tells assistive
// programs, from its class and style: the platform controls (buttons,
// edits, the code editor, labels, lists, trees, tabs, dialogs) and plain
// frames and panels.
#pragma once

#include "platform/access/AtspiNumbers.h"
#include "platform/window/WinTypes.h"

#include <cstddef>
#include <string>

namespace a11y {

enum class WindowKind { Plain, Button, Edit, CodeEdit, Label, List, Tree, Tabs, Dialog, Frame };

struct WindowAnswer {
    WindowKind kind;
    Role role;
};

WindowAnswer answerOfWindow(win::HWND hwnd);
// The window's states: shown, enabled, focused, checked, editable.
StateSet statesOfWindow(win::HWND hwnd, WindowKind kind);

// The text an edit or a code editor shows, at most `most` bytes, and where
// its caret is (a byte offset into that text).
// A label's text as a name: its mnemonic marks go ("&Close" reads "Close",
// "&&" stays one "&").
std::string withoutMnemonics(const std::string& text);

std::string textOfEditor(win::HWND hwnd, WindowKind kind, std::size_t most);
std::size_t caretOfEditor(win::HWND hwnd, WindowKind kind);

}  // namespace a11y
