// The system-library table and the fixed system version.
#include "TestWindows.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/window/Modules.h"

#include <sys/utsname.h>

#include <cstdio>

using namespace win;

// Looks up system libraries the way a program does, from a name to a module handle to an entry
// point, and calls or compares what comes back. Unknown libraries and entries must answer null so
// that callers can fall back. The version test sets the fixed version reported to the user
// interface against the kernel version read through uname.
class Modules : public wt::WindowTest {};

TEST_F(Modules, KnownLibrariesAnswerTheirEntriesAndOthersNull) {
    EXPECT_EQ(LoadLibrary("UXTHEME.DLL"), nullptr);
    // A null module gives a null entry, so a load and a lookup may be chained without a check in
    // between.
    EXPECT_EQ(GetProcAddress(LoadLibrary("UXTHEME.DLL"), "OpenThemeData"), nullptr);
    for (const char* absent : {"dwmapi.dll", "oleacc", "shlwapi.dll", "RICHED20.DLL", "riched32"})
        EXPECT_EQ(LoadLibrary(absent), nullptr) << absent;

    HMODULE comctl = LoadLibrary("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    // The name matches without regard to case or the ".dll" ending, and leads to the same handle.
    EXPECT_EQ(GetModuleHandle("COMCTL32"), comctl);
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"));
    ASSERT_NE(getVersion, nullptr);
    DLLVERSIONINFO info;
    ASSERT_EQ(getVersion(&info), 0);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 0u);

    HMODULE img = LoadLibrary("MSIMG32.DLL");
    // The table hands out the very function this program links to, not a wrapper.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(img, "AlphaBlend")), reinterpret_cast<void*>(&AlphaBlend));
    EXPECT_NE(GetProcAddress(img, "GradientFill"), nullptr);
    EXPECT_NE(GetProcAddress(LoadLibrary("GDI32.DLL"), "GetLayout"), nullptr);
    HMODULE user = GetModuleHandle("user32.dll");
    for (const char* name : {"MonitorFromWindow", "MonitorFromRect", "MonitorFromPoint", "GetMonitorInfoA",
                             "EnumDisplayMonitors", "NotifyWinEvent"})
        EXPECT_NE(GetProcAddress(user, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(user, "UpdateLayeredWindow"), nullptr) << "no compositor on this screen";
    scr.backend().setCompositor(true);
    // The answer follows the compositor's state at the time of the lookup: the same name gave null
    // a moment ago.
    EXPECT_NE(GetProcAddress(user, "UpdateLayeredWindow"), nullptr);
    EXPECT_EQ(GetProcAddress(user, "NoSuchCall"), nullptr);
    // A small number in place of the name is an ordinal. It must be refused without being read as
    // a string pointer.
    EXPECT_EQ(GetProcAddress(user, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(12))), nullptr);
}

namespace {
// The watcher is a plain function pointer and cannot capture, so it reports through these.
int g_watchedEvents = 0;
LONG g_watchedChild = 0;
}  // namespace

TEST_F(Modules, NotifyWinEventReachesOnlyAWatcher) {
    using Notify = void (*)(DWORD, HWND, LONG, LONG);
    auto notify = reinterpret_cast<Notify>(GetProcAddress(GetModuleHandle("user32.dll"), "NotifyWinEvent"));
    ASSERT_NE(notify, nullptr);
    g_watchedEvents = 0;
    notify(0x8005, nullptr, -3, 1);  // nobody watches: nothing happens
    setWinEventWatcher([](DWORD, HWND, LONG, LONG child) {
        ++g_watchedEvents;
        g_watchedChild = child;
    });
    // Of the three events, with children 1, 4 and 5, only this one is sent while a watcher is set.
    notify(0x8005, nullptr, -3, 4);
    setWinEventWatcher(nullptr);
    notify(0x8005, nullptr, -3, 5);
    EXPECT_EQ(g_watchedEvents, 1);
    EXPECT_EQ(g_watchedChild, 4);
}

TEST_F(Modules, TheUserInterfaceSeesOneVersionAndTheMachineItsKernel) {
    OSVERSIONINFOA v;
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionEx(&v));
    EXPECT_EQ(v.dwMajorVersion, 5u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
    EXPECT_EQ(v.dwBuildNumber, 2600u);
    EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
    // One byte short of the 148-byte structure, so the size check must refuse it.
    v.dwOSVersionInfoSize = 147;
    EXPECT_FALSE(GetVersionEx(&v));

    utsname names;
    ASSERT_EQ(uname(&names), 0);
    unsigned major = 0, minor = 0;
    // Takes the first two numbers of the release text, for example 6 and 8 from "6.8.0".
    std::sscanf(names.release, "%u.%u", &major, &minor);
    OSVERSIONINFOA kernel;
    kernel.dwOSVersionInfoSize = sizeof kernel;
    ASSERT_TRUE(machineKernelVersion(&kernel));
    EXPECT_EQ(kernel.dwMajorVersion, major);
    EXPECT_EQ(kernel.dwMinorVersion, minor);
}
