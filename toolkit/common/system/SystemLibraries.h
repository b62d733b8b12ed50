// The system-library table through which the toolkit binds to optional
// system functions at run time (msimg32, UxTheme, oleacc, the monitor and
// layout calls). It is the window layer's table; tests put a table of their
// own in its place to stand in libraries the platform lacks or to watch
// which libraries the toolkit loads.
#pragma once

#include "platform/window/Modules.h"

namespace VNT {

struct STKSystemLibraries {
    win::HMODULE (*loadLibrary)(const char* name);
    win::HMODULE (*getModuleHandle)(const char* name);
    win::BOOL (*freeLibrary)(win::HMODULE module);
    win::FARPROC (*getProcAddress)(win::HMODULE module, const char* name);
};

// The table in use: the window layer's unless one was set.
const STKSystemLibraries& STKSystemLibraryTable();
// Puts a table in place (kept by pointer, so it must outlive its use);
// null restores the window layer's.
void STKSetSystemLibraryTable(const STKSystemLibraries* table);

}  // namespace VNT
