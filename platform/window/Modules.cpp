#include "platform/window/Modules.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/window/Layered.h"
#include "platform/window/Monitors.h"
#include "platform/window/SystemTables.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace win {

namespace {

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

HRESULT comctlVersion(DLLVERSIONINFO* info)
{
    if (!info || info->cbSize != sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 2600;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

void notifyWinEvent(DWORD, HWND, LONG, LONG) {}

template <class F>
FARPROC entry(F* f)
{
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

const std::vector<Library>& libraries()
{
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

// Module handles are the library's index plus one; the program is 0x400000
// as executables conventionally load there.
const HMODULE kProgram = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));

HMODULE find(const char* name)
{
    if (!name)
        return nullptr;
    std::string base = name;
    const std::size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0)
        base.resize(base.size() - 4);
    const std::vector<Library>& all = libraries();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (strcasecmp(all[i].name, base.c_str()) == 0)
            return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(i + 1));
    return nullptr;
}

const Library* libraryOf(HMODULE module)
{
    const auto value = reinterpret_cast<std::uintptr_t>(module);
    const std::vector<Library>& all = libraries();
    return value >= 1 && value <= all.size() ? &all[value - 1] : nullptr;
}

}  // namespace

HMODULE LoadLibrary(const char* name) { return find(name); }

HMODULE GetModuleHandle(const char* name) { return name ? find(name) : kProgram; }

BOOL FreeLibrary(HMODULE module) { return libraryOf(module) ? TRUE : FALSE; }

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    const Library* library = libraryOf(module);
    // Ordinals (a number in place of the name) are not offered.
    if (!library || reinterpret_cast<std::uintptr_t>(name) < 0x10000)
        return nullptr;
    for (const Entry& e : library->entries)
        if (std::strcmp(e.name, name) == 0)
            return e.proc;
    return library->dynamic ? reinterpret_cast<FARPROC>(library->dynamic(name)) : nullptr;
}

BOOL GetVersionEx(OSVERSIONINFOA* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

}  // namespace win
