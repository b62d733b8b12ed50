// Finding and reading resources: the modules that registered a table
// (ResourceTable.h), FindResource(Ex), LoadResource, LockResource,
// SizeofResource and the enumerations. Types and names are resource
// pointers: a number below 0x10000 (MAKEINTRESOURCE) or a string compared
// without regard to case. A null module is the application's.
//
// The Load* functions of this library look in the module they are given
// and then in the application's module (resourceModuleFor); FindResource
// itself looks only in the module it is given, as the system call does.
#pragma once

#include "platform/window/Modules.h"
#include "platform/window/WinTypes.h"

#include <cstdint>

namespace win {

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

inline char* MAKEINTRESOURCE(unsigned id) { return reinterpret_cast<char*>(static_cast<std::uintptr_t>(id & 0xFFFF)); }
inline bool IS_INTRESOURCE(const char* p) { return reinterpret_cast<std::uintptr_t>(p) < 0x10000; }

inline char* const RT_CURSOR = MAKEINTRESOURCE(1);
inline char* const RT_BITMAP = MAKEINTRESOURCE(2);
inline char* const RT_ICON = MAKEINTRESOURCE(3);
inline char* const RT_MENU = MAKEINTRESOURCE(4);
inline char* const RT_DIALOG = MAKEINTRESOURCE(5);
inline char* const RT_STRING = MAKEINTRESOURCE(6);
inline char* const RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline char* const RT_RCDATA = MAKEINTRESOURCE(10);
inline char* const RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline char* const RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline char* const RT_HTML = MAKEINTRESOURCE(23);
inline char* const RT_TOOLBAR = MAKEINTRESOURCE(241);

constexpr WORD LANG_ENGLISH_US = 1033;

// The handle of a registered module by its name (null when none), and the
// application's module (null until a module registered as the application).
HINSTANCE GetResourceModule(const char* name);
HINSTANCE applicationResourceModule();
// The module that holds the resource: `module` when it does, else the
// application's; null when neither does.
HINSTANCE resourceModuleFor(HINSTANCE module, const char* name, const char* type);

HRSRC FindResource(HINSTANCE module, const char* name, const char* type);
HRSRC FindResourceEx(HINSTANCE module, const char* type, const char* name, WORD language);
// The resource's bytes (they stay valid as long as the program runs).
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
void* LockResource(HGLOBAL loaded);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

// A module handle of the system-library table's type (GetModuleHandle) as
// the instance handle these calls take: the program's is the application's.
inline HINSTANCE toInstance(HMODULE module) { return reinterpret_cast<HINSTANCE>(module); }

using ENUMRESTYPEPROC = BOOL (*)(HINSTANCE module, char* type, LONG_PTR param);
using ENUMRESNAMEPROC = BOOL (*)(HINSTANCE module, const char* type, char* name, LONG_PTR param);
// Each type (or each name of a type) once, in the order of the module's
// table; the callback's FALSE stops the enumeration. FALSE for a module
// without resources or a type it lacks.
BOOL EnumResourceTypes(HINSTANCE module, ENUMRESTYPEPROC proc, LONG_PTR param);
BOOL EnumResourceNames(HINSTANCE module, const char* type, ENUMRESNAMEPROC proc, LONG_PTR param);

// The bytes and size of a resource found in `module` then the
// application's; false when neither has it.
bool findResourceBytes(HINSTANCE module, const char* name, const char* type, const BYTE** data, DWORD* size);
// When `p` points into a registered resource, the bytes from `p` to that
// resource's end; 0 otherwise. Calls that take a bare template pointer use
// it to stay inside the resource.
DWORD resourceBytesFrom(const void* p);

}  // namespace win
