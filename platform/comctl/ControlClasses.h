// Registration of the controls' window classes. RegisterControlClasses
// registers EDIT, LISTBOX, COMBOBOX, BUTTON, STATIC, SCROLLBAR, the tooltip, tree view, tab, up-down, status-bar and
// toolbar classes and MDICLIENT and adds RICHED20.DLL and RICHED32.DLL to the system-library table (whose loading
// registers "RichEdit20A" and "RICHEDIT"; RICHED20 answers GetProcAddress of CreateTextServices,
// richtext/TextServices.h). It is idempotent and called on the UI
// thread before the first control is made: by the framework's application
// object when it is constructed, by the framework's control classes before
// they create their window, by vntprobe's scenes, and by the main() of the
// controls' tests. The window layer below cannot call it.
// It also registers the header (SysHeader32) and list view (SysListView32).
#pragma once

namespace win {

void RegisterControlClasses();

}  // namespace win
