// The shell's completion attached to the edit window of a bar's edit or
// combo box. While the edit has the keyboard, a call hook (one for the
// process) watches for the shell's "Auto-Suggest Dropdown" being shown or
// hidden: shown, it counts as a window of the tracked bars (clicks on it do
// not close them) and the edit hears kSTKAutoCompleteShown, so that the
// box's own list closes; hidden, it is forgotten. While it shows, Page Up,
// Page Down, Up and Down (without Alt) go to its list, and the wheel is
// left to it.
#pragma once

#include "toolkit/commandbars/hooks/HookManager.h"

#include "platform/window/WinTypes.h"

#include <cstdint>

namespace VNT {

// Posted to the edit when the shell's drop-down shows.
constexpr win::UINT kSTKAutoCompleteShown = 10354;

class CSTKControlComboBoxAutoCompleteWnd : public CSTKHookManagerHookAble {
public:
    explicit CSTKControlComboBoxAutoCompleteWnd(win::HWND edit) : m_hEdit(edit) {}
    ~CSTKControlComboBoxAutoCompleteWnd() override;

    // Attaches the shell's completion to the edit with the flags, through
    // SHAutoComplete looked up in the shell library at run time; false
    // when the library or the function is missing or the call fails.
    bool Attach(win::DWORD flags);
    // On when the edit takes the keyboard, off when it loses it.
    void SetupHooks(bool on);
    // The shell's drop-down while it shows, else null.
    win::HWND GetDropdown() const { return m_hDropdown; }

    // Page Up, Page Down, Up and Down without Alt go to the drop-down's
    // list while it shows (true: the key went there).
    bool ForwardKey(win::UINT key, win::LPARAM keyData, bool alt);

    int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                      win::LRESULT& result) override;

    // Replaces the completer in `slot`: deleted, then, for an edit window
    // and flags not 0, a new one attached (deleted again when that fails),
    // its hooks on at once when the edit has the keyboard (`focused`).
    static void Reattach(CSTKControlComboBoxAutoCompleteWnd*& slot, win::HWND edit, win::DWORD flags,
                         bool focused = false);

private:
    static win::LRESULT CallWndProc(int code, win::WPARAM wParam, win::LPARAM lParam);
    void forget();

    win::HWND m_hEdit;
    win::HWND m_hDropdown = nullptr;
    bool m_bHooked = false;
};

}  // namespace VNT
