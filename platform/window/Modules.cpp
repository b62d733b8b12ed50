/*
 * Turns library names into module handles and function names into function pointers, and reports a
 * fixed system version. A name goes through find, which searches the built-in table and then the
 * added libraries and answers a small number as the handle; GetProcAddress and FreeLibrary turn
 * that number back into a table position. The built-in table stays as constructed, while the added
 * list grows under a mutex. Two separate global callbacks, a sink and a watcher, receive
 * accessibility events.
 */
#include "platform/window/Modules.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/window/Layered.h"
#include "platform/window/Monitors.h"
#include "platform/window/SystemTables.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace win {

namespace {

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

HRESULT comctlVersion(DLLVERSIONINFO* info) {
    // The size must match exactly, so the caller has to fill in cbSize before the call; a larger
    // record is refused as well.
    if (!info || info->cbSize != sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 2600;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

WinEventWatcher g_winEventWatcher = nullptr;
WinEventWatcher g_winEventSink = nullptr;

// The sink hears the event before the watcher. This is the function handed out as NotifyWinEvent,
// whereas raiseSystemWinEvent leaves the watcher out.
void notifyWinEvent(DWORD event, HWND hwnd, LONG objectId, LONG childId) {
    if (g_winEventSink)
        g_winEventSink(event, hwnd, objectId, childId);
    if (g_winEventWatcher)
        g_winEventWatcher(event, hwnd, objectId, childId);
}

template <class F>
FARPROC entry(F* f) {
    // FARPROC is just a common storage type: the caller must cast the pointer back to the
    // function's real signature before calling it.
    return reinterpret_cast<FARPROC>(f);
}

struct Entry {
    const char* name;
    FARPROC proc;
};

struct Library {
    const char* name;
    std::vector<Entry> entries;
    // Entry points whose presence depends on the screen (composition).
    void* (*dynamic)(const char*);
};

const std::vector<Library>& libraries() {
    // Allocated once and not freed, so the table outlives static destruction and pointers into it
    // stay valid. The order fixes the handles: USER32 is 1, COMCTL32 2, MSIMG32 3 and GDI32 4.
    static const std::vector<Library>* all = new std::vector<Library>{
        {"USER32",
         {{"GetSystemMetrics", entry(&GetSystemMetrics)},
          {"MonitorFromPoint", entry(&MonitorFromPoint)},
          {"MonitorFromRect", entry(&MonitorFromRect)},
          {"MonitorFromWindow", entry(&MonitorFromWindow)},
          {"GetMonitorInfoA", entry(&GetMonitorInfo)},
          {"EnumDisplayMonitors", entry(&EnumDisplayMonitors)},
          {"NotifyWinEvent", entry(&notifyWinEvent)}},
         &layeredWindowEntryPoint},
        {"COMCTL32", {{"DllGetVersion", entry(&comctlVersion)}}, nullptr},
        {"MSIMG32",
         {{"AlphaBlend", entry(&AlphaBlend)},
          {"TransparentBlt", entry(&TransparentBlt)},
          {"GradientFill", entry(&GradientFill)}},
         nullptr},
        {"GDI32", {{"GetLayout", entry(&GetLayout)}, {"SetLayout", entry(&SetLayout)}}, nullptr},
    };
    return *all;
}

// Libraries added from above, after the built-in ones; never removed, so a
// handle stays valid.
struct AddedLibrary {
    std::string name;
    void (*onLoad)();
    FARPROC (*lookup)(const char* name);
};

std::mutex& addedLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// A deque, because push_back leaves references to its existing elements valid. addedOf relies on
// that when it returns a pointer after letting go of the lock; a vector would move its elements on
// growth.
std::deque<AddedLibrary>& added() {
    static std::deque<AddedLibrary>* all = new std::deque<AddedLibrary>;
    return *all;
}

// Module handles are the library's index plus one; the program is 0x400000
// as executables conventionally load there.
const HMODULE kProgram = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));

// Accepts both kinds of slash, so "C:\dir\comctl32.DLL" gives "comctl32". The name must not be
// null.
std::string baseName(const char* name) {
    std::string base = name;
    const std::size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    // The length test leaves a bare ".dll" as it is instead of making it empty.
    if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0)
        base.resize(base.size() - 4);
    return base;
}

HMODULE find(const char* name) {
    if (!name)
        return nullptr;
    const std::string base = baseName(name);
    const std::vector<Library>& all = libraries();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (strcasecmp(all[i].name, base.c_str()) == 0)
            return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(i + 1));
    // The lock is taken here, so a caller must not already hold it: the mutex is not recursive.
    std::lock_guard<std::mutex> guard(addedLock());
    const std::deque<AddedLibrary>& more = added();
    // Numbering goes on after the built-in table: with four built-in libraries, the first added
    // one gets handle 5.
    for (std::size_t i = 0; i < more.size(); ++i)
        if (strcasecmp(more[i].name.c_str(), base.c_str()) == 0)
            return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(all.size() + i + 1));
    return nullptr;
}

// The added library of a handle, or null.
const AddedLibrary* addedOf(HMODULE module) {
    const auto value = reinterpret_cast<std::uintptr_t>(module);
    const std::size_t builtIn = libraries().size();
    std::lock_guard<std::mutex> guard(addedLock());
    const std::deque<AddedLibrary>& more = added();
    // Undoes the numbering of find: handle 5 with four built-in libraries is element 0. Null and
    // built-in handles fail the first comparison.
    return value > builtIn && value <= builtIn + more.size() ? &more[value - builtIn - 1] : nullptr;
}

const Library* libraryOf(HMODULE module) {
    const auto value = reinterpret_cast<std::uintptr_t>(module);
    const std::vector<Library>& all = libraries();
    return value >= 1 && value <= all.size() ? &all[value - 1] : nullptr;
}

}  // namespace

HMODULE LoadLibrary(const char* name) {
    HMODULE module = find(name);
    // addedOf has released the lock by now, so onLoad may itself load or add libraries without a
    // deadlock. An unknown name gives a null module, for which addedOf finds nothing.
    if (const AddedLibrary* library = addedOf(module))
        library->onLoad();
    return module;
}

void addSystemLibrary(const char* name, void (*onLoad)(), FARPROC (*lookup)(const char* name)) {
    // find has to run before the guard below, since it locks the same mutex.
    if (!name || !*name || !onLoad || find(name))
        return;
    std::lock_guard<std::mutex> guard(addedLock());
    added().push_back(AddedLibrary{baseName(name), onLoad, lookup});
}

HMODULE GetModuleHandle(const char* name) { return name ? find(name) : kProgram; }

// Unloads nothing and keeps no count; it just tells whether the handle belongs to a library. The
// program's own handle is not in either table.
BOOL FreeLibrary(HMODULE module) { return libraryOf(module) || addedOf(module) ? TRUE : FALSE; }

FARPROC GetProcAddress(HMODULE module, const char* name) {
    // Ordinals (a number in place of the name) are not offered.
    if (reinterpret_cast<std::uintptr_t>(name) < 0x10000)
        return nullptr;
    if (const AddedLibrary* more = addedOf(module))
        return more->lookup ? more->lookup(name) : nullptr;
    const Library* library = libraryOf(module);
    if (!library)
        return nullptr;
    // Function names are compared with case, unlike library names.
    for (const Entry& e : library->entries)
        if (std::strcmp(e.name, name) == 0)
            return e.proc;
    // Asked after the fixed entries have failed, and afresh on each call, so the answer may change
    // while the program runs.
    return library->dynamic ? reinterpret_cast<FARPROC>(library->dynamic(name)) : nullptr;
}

BOOL GetVersionEx(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // An empty string here means that no service pack is installed.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

void setWinEventWatcher(WinEventWatcher watcher) { g_winEventWatcher = watcher; }

void setWinEventSink(WinEventWatcher sink) { g_winEventSink = sink; }

void raiseSystemWinEvent(DWORD event, HWND hwnd, LONG objectId, LONG childId) {
    if (g_winEventSink)
        g_winEventSink(event, hwnd, objectId, childId);
}

}  // namespace win
