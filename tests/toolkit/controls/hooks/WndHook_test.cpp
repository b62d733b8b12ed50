/*
 * Checks how several hooks on one window form a chain, from first hook to last removal and on
 * destruction. A fixture makes a real window and sends it a probe message; the window, the hooks
 * and the hook manager's receiver each add a word to a shared log, so the log's order is the order
 * of the calls. The newest hook comes first and the window last. The tests also compare the window
 * procedure with the one read before hooking.
 */
#include "toolkit/controls/hooks/WndHook.h"

#include "toolkit/commandbars/hooks/HookManager.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// A message from the private WM_USER range, so ordinary window traffic does not add words to the
// log.
constexpr UINT kProbe = WM_USER + 7;
// Points at the log of the live HookedWindow and is null between fixtures, so two fixtures must
// not be alive at the same time.
std::vector<std::string>* g_log = nullptr;

class Logged : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kProbe)
            g_log->push_back("window");
        // Looks itself up in the hook map while its handle still exists. The flag becomes "1" if
        // an entry remains and "0" if the hooks were already taken off.
        if (message == WM_NCDESTROY)
            g_log->push_back("window ncdestroy hooked=" +
                             std::to_string(CSTWindowMap::Instance().Lookup(m_hWnd) != nullptr));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class NamedHook : public CSTWndHook {
public:
    explicit NamedHook(std::string name) : name_(std::move(name)) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The name is logged before the message is passed on, so outer hooks appear before inner
        // ones.
        if (message == kProbe)
            g_log->push_back(name_);
        return CSTWndHook::WindowProc(message, wParam, lParam);
    }

private:
    std::string name_;
};

class ManagerReceiver : public CSTKHookManagerHookAble {
public:
    int OnHookMessage(HWND, UINT message, WPARAM&, LPARAM&, LRESULT&) override {
        if (message == kProbe)
            g_log->push_back("manager");
        // Zero lets the message go on down the chain; the tests rely on this to see "window" after
        // "manager".
        return 0;
    }
};

struct HookedWindow {
    HookedWindow() {
        g_log = &log;
        const char* cls = AfxRegisterWndClass(0);
        window.CreateEx(0, cls, "hooked", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
        hwnd = window.GetSafeHwnd();
        // Read after creation but before a hook is set, so it is the procedure that must return
        // once the last hook leaves.
        ownProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    }
    ~HookedWindow() { g_log = nullptr; }
    // SendMessage returns only after the whole chain has run, so the log is complete here. The
    // entries later, earlier, window are joined to "later earlier window"; a receiver called twice
    // would show up twice.
    std::string probe() {
        log.clear();
        SendMessage(hwnd, kProbe, 0, 0);
        std::string seen;
        for (const std::string& s : log)
            seen += (seen.empty() ? "" : " ") + s;
        return seen;
    }
    bool ownProcBack() const { return reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)) == ownProc; }

    uitest::Screen screen;
    std::vector<std::string> log;
    Logged window;
    HWND hwnd = nullptr;
    WNDPROC ownProc = nullptr;
};

// Removing the older hook takes a link out of the middle of the chain, removing the newer one
// takes off its head. Both must leave the other hook working.
TEST(WndHook, RemovalInEveryOrder) {
    const struct {
        const char* name;
        bool removeFirstHookedFirst;
        const char* afterOneRemoved;
    } cases[] = {
        {"earlier removed first", true, "later window"},
        {"later removed first", false, "earlier window"},
    };
    for (const auto& c : cases) {
        HookedWindow f;
        NamedHook earlier("earlier");
        NamedHook later("later");
        ASSERT_TRUE(earlier.HookWindow(f.hwnd));
        ASSERT_TRUE(later.HookWindow(f.hwnd));
        EXPECT_EQ(f.probe(), "later earlier window") << c.name;
        (c.removeFirstHookedFirst ? earlier : later).HookWindow(static_cast<HWND>(nullptr));
        EXPECT_EQ(f.probe(), c.afterOneRemoved) << c.name;
        // One hook is still in place, so the window must not yet have its own procedure back.
        EXPECT_FALSE(f.ownProcBack()) << c.name;
        (c.removeFirstHookedFirst ? later : earlier).HookWindow(static_cast<HWND>(nullptr));
        EXPECT_EQ(f.probe(), "window") << c.name;
        EXPECT_TRUE(f.ownProcBack()) << c.name;
    }
}

TEST(WndHook, AHookIsAddedToAWindowOnce) {
    HookedWindow f;
    NamedHook hook("hook");
    EXPECT_TRUE(hook.HookWindow(f.hwnd));
    EXPECT_FALSE(hook.HookWindow(f.hwnd));
    // A single "hook" shows that the refused second call neither added a second link nor took off
    // the first.
    EXPECT_EQ(f.probe(), "hook window");
}

TEST(WndHook, DestroyingTheWindowUnhooksBeforeNcDestroy) {
    HookedWindow f;
    // Held by pointer so that the hooks can be deleted after the window is gone but before the
    // fixture ends.
    auto earlier = std::make_unique<NamedHook>("earlier");
    auto later = std::make_unique<NamedHook>("later");
    earlier->HookWindow(f.hwnd);
    later->HookWindow(f.hwnd);
    f.log.clear();
    f.window.DestroyWindow();
    // Exactly one entry: the window got the message once, and the map had already dropped it.
    EXPECT_EQ(f.log, std::vector<std::string>{"window ncdestroy hooked=0"});
    EXPECT_FALSE(earlier->IsWindowHooked());
    EXPECT_EQ(later->m_hWnd, nullptr);
    later.reset();  // deleting unhooked hooks touches nothing
    earlier.reset();
}

// The manager and the hooks keep separate chains over the same window. Whichever came last is
// called first, and either may leave first without cutting off the other.
TEST(WndHook, ChainsOfTheHookManagerAndTheHooksKeepEachOther) {
    const struct {
        const char* name;
        bool managerFirst;
        bool removeManagerFirst;
    } cases[] = {
        {"manager, hook; manager leaves first", true, true},
        {"manager, hook; hook leaves first", true, false},
        {"hook, manager; manager leaves first", false, true},
        {"hook, manager; hook leaves first", false, false},
    };
    for (const auto& c : cases) {
        HookedWindow f;
        ManagerReceiver receiver;
        NamedHook hook("hook");
        CSTKHookManager& manager = CSTKHookManager::Instance();
        if (c.managerFirst)
            manager.SetHook(f.hwnd, &receiver);
        hook.HookWindow(f.hwnd);
        if (!c.managerFirst)
            manager.SetHook(f.hwnd, &receiver);
        EXPECT_EQ(f.probe(), c.managerFirst ? "hook manager window" : "manager hook window") << c.name;
        if (c.removeManagerFirst) {
            manager.RemoveHook(f.hwnd, &receiver);
            EXPECT_EQ(f.probe(), "hook window") << c.name;
        } else {
            hook.HookWindow(static_cast<HWND>(nullptr));
            EXPECT_EQ(f.probe(), "manager window") << c.name;
        }
        if (c.removeManagerFirst)
            hook.HookWindow(static_cast<HWND>(nullptr));
        else
            manager.RemoveHook(f.hwnd, &receiver);
        EXPECT_EQ(f.probe(), "window") << c.name;
        // Hooking again after both left, then destroying the window.
        hook.HookWindow(f.hwnd);
        // Shows that the two removals left no stale state that would block a new hook.
        EXPECT_EQ(f.probe(), "hook window") << c.name;
        f.window.DestroyWindow();
        EXPECT_FALSE(hook.IsWindowHooked()) << c.name;
    }
}

}  // namespace
