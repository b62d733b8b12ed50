// The index of one module's resources as tools/rescomp emits it, and the
// registration of a module. A library's generated registration function
// calls registerResourceModule with its table; the entries and their bytes
// are static data that live as long as the program.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstddef>

namespace win {

struct ResourceEntry {
    WORD typeId;           // RT_ number, or 0 with typeName
    const char* typeName;  // upper case, or null
    WORD nameId;           // id, or 0 with nameText
    const char* nameText;  // upper case, or null
    WORD language;
    const unsigned char* data;
    DWORD size;
};

// Registers the module's table (once per name; a second call answers the
// same handle). The application module's handle is the program's
// (GetModuleHandle(nullptr)), so a second application module under another
// name is refused (null); every other module gets a handle of its own.
HINSTANCE registerResourceModule(const char* name, bool application, const ResourceEntry* entries, std::size_t count);

}  // namespace win
