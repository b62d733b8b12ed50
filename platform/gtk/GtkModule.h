// The parts of the platform layer that stand on the large GTK libraries
// (the web engine, the source view) are modules of their own, loaded the
// first time a window needs them: a start that shows neither a page nor a
// script editor maps and relocates none of those libraries, nor the many
// they pull in.
#pragma once

#include "platform/win/ProgramModule.h"

namespace win {

// The entry point `entry` of the program's module `name`, found as
// programModuleEntry finds it. Loaded once: later calls answer as the
// first did. A module that cannot be loaded is
// reported once, on the error output and in a message box, as "`what`
// cannot be shown: REASON"; the caller then goes on without it.
void* gtkModuleEntry(const char* name, const char* entry, const char* what);

}  // namespace win
