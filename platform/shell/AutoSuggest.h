// Completion for edit windows as the shell offers it: SHAutoComplete
// attaches to an edit and, as the user types, lists the completions of
// AutoCompleteSource.h in a drop-down of class "Auto-Suggest Dropdown"
// shown under the edit (without activation; its list is its last child).
// Up, Down, Page Up and Page Down sent to that list move its selection and
// put the chosen text into the edit; a click chooses and closes; Escape
// closes and brings back what was typed; Enter, leaving the edit and
// typing text with no completion close it. Tab acts as Down with
// SHACF_USETAB; SHACF_AUTOAPPEND_FORCE_ON also appends the first
// completion, selected, to what was typed. The drop-down goes with its edit.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstdint>

namespace win {

using HRESULT = std::int32_t;

// The drop-down's window class.
extern const char kAutoSuggestDropdownClass[];
// At most this many completions are listed; eight rows show at once.
constexpr int kAutoSuggestMaxItems = 100;
constexpr int kAutoSuggestVisibleRows = 8;

// 0 on success (also when the edit was attached before: the flags are
// replaced); a negative code for a window that is not there.
HRESULT SHAutoComplete(HWND edit, DWORD flags);
// The drop-down of an attached edit (null when it has none yet).
HWND autoSuggestDropdownOf(HWND edit);

// Puts SHLWAPI in the system-library table, so that LoadLibrary finds it
// and GetProcAddress answers "SHAutoComplete"; idempotent.
void registerShellLibrary();

}  // namespace win
