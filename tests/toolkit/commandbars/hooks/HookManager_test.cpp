/*
 * Hooks receivers onto a real window and checks the order in which they are asked, what their
 * answers do to a message, and when the window's own procedure takes over again. Receiver and the
 * window class Logged write to one list through g_log, so a test sees hook and window entries in
 * the order they happened. The hook manager is shared by the tests, and in each of them the window
 * is destroyed before the test ends.
 */
#include "toolkit/commandbars/hooks/HookManager.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Set only during the life of a LoggedWindow. The writers do not check for null, so the hooked
// window has to go before the LoggedWindow does.
std::vector<std::string>* g_log = nullptr;

class Logged : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Logged before the base class handles the message. Other messages are left out, so window
        // creation adds no noise to the expected lists.
        if (message == WM_USER + 1 || message == WM_NCDESTROY)
            g_log->push_back(message == WM_NCDESTROY ? "window WM_NCDESTROY" : "window user");
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool make() {
        const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
        return CreateEx(0, cls, "hooked", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr) != FALSE;
    }
};

// A logged window on a headless screen, its log installed.
struct LoggedWindow {
    LoggedWindow() {
        g_log = &log;
        made = window.make();
    }
    ~LoggedWindow() { g_log = nullptr; }
    // Declared before the window, so the screen is built first and destroyed last.
    uitest::Screen screen;
    std::vector<std::string> log;
    Logged window;
    bool made = false;
};

class Receiver : public CSTKHookManagerHookAble {
public:
    Receiver(const char* name, int answer) : name_(name), answer_(answer) {}
    // The object is gone when the test looks, so the deletion is counted in an int that the test
    // owns.
    ~Receiver() override {
        if (deleted)
            ++*deleted;
    }
    // Other messages get 0 and leave no entry. For the user message the result is set to 42
    // whatever the answer, so the value SendMessage returns tells whether the manager used it.
    int OnHookMessage(HWND hwnd, UINT message, WPARAM&, LPARAM&, LRESULT& result) override {
        if (message != WM_USER + 1)
            return 0;
        g_log->push_back(name_);
        if (destroy)
            DestroyWindow(hwnd);
        result = 42;
        return answer_;
    }
    int* deleted = nullptr;
    bool destroy = false;

private:
    std::string name_;
    int answer_;
};

TEST(HookManager, ReceiversAreAskedNewestFirstAndTheirAnswersDecide) {
    struct Case {
        int firstAnswer;
        int secondAnswer;
        std::vector<std::string> log;
        LRESULT result;
    };
    // An answer of 0 passes the message on, 1 ends it with the receiver's result, and 2 skips the
    // remaining receivers but still lets the window have it. In the third case second answers 0,
    // then first answers 1, so the window is not reached and 42 comes back. In the fourth the
    // window's 0 comes back although second had set 42.
    const Case cases[] = {
        {0, 0, {"second", "first", "window user"}, 0},
        {0, 1, {"second"}, 42},
        {1, 0, {"second", "first"}, 42},
        {0, 2, {"second", "window user"}, 0},
    };
    for (const Case& c : cases) {
        LoggedWindow w;
        ASSERT_TRUE(w.made);
        Logged& window = w.window;
        Receiver first("first", c.firstAnswer), second("second", c.secondAnswer);
        CSTKHookManager::Instance().SetHook(window.GetSafeHwnd(), &first);
        CSTKHookManager::Instance().SetHook(window.GetSafeHwnd(), &second);
        // Hooking the same receiver again adds nothing: the count stays 2 and "second" is logged
        // once per message.
        CSTKHookManager::Instance().SetHook(window.GetSafeHwnd(), &second);
        EXPECT_EQ(CSTKHookManager::Instance().GetReceiverCount(window.GetSafeHwnd()), 2);
        EXPECT_EQ(SendMessage(window.GetSafeHwnd(), WM_USER + 1, 0, 0), c.result);
        EXPECT_EQ(w.log, c.log);
        window.DestroyWindow();
    }
}

TEST(HookManager, NcDestroyRemovesTheSinkThenReachesTheOldProcedure) {
    LoggedWindow w;
    ASSERT_TRUE(w.made);
    Logged& window = w.window;
    const HWND hwnd = window.GetSafeHwnd();
    int deleted = 0;
    // Allocated with new because m_bAutoDeleteHook leaves the deletion to the hook manager when
    // the window goes; the test does not delete it.
    auto* receiver = new Receiver("auto", 0);
    receiver->m_bAutoDeleteHook = TRUE;
    receiver->deleted = &deleted;
    CSTKHookManager::Instance().SetHook(hwnd, receiver);
    ASSERT_TRUE(CSTKHookManager::Instance().IsHooked(hwnd));
    window.DestroyWindow();
    EXPECT_FALSE(CSTKHookManager::Instance().IsHooked(hwnd));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(w.log, std::vector<std::string>{"window WM_NCDESTROY"});
}

TEST(HookManager, RemovingTheLastReceiverPutsTheProcedureBack) {
    LoggedWindow w;
    ASSERT_TRUE(w.made);
    Logged& window = w.window;
    const HWND hwnd = window.GetSafeHwnd();
    const LONG_PTR before = GetWindowLongPtr(hwnd, GWLP_WNDPROC);
    // The answer 1 would keep the message from the window, so the "window user" entry at the end
    // shows that the receiver is out of the way.
    Receiver receiver("r", 1);
    CSTKHookManager::Instance().SetHook(hwnd, &receiver);
    EXPECT_NE(GetWindowLongPtr(hwnd, GWLP_WNDPROC), before);
    CSTKHookManager::Instance().RemoveHook(hwnd, &receiver);
    EXPECT_FALSE(CSTKHookManager::Instance().IsHooked(hwnd));
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_WNDPROC), before);
    SendMessage(hwnd, WM_USER + 1, 0, 0);
    EXPECT_EQ(w.log, std::vector<std::string>{"window user"});
    window.DestroyWindow();
}

TEST(HookManager, AReceiverThatDestroysTheWindowEndsTheRoundSafely) {
    LoggedWindow w;
    ASSERT_TRUE(w.made);
    Logged& window = w.window;
    const HWND hwnd = window.GetSafeHwnd();
    Receiver first("first", 0), second("second", 0);
    // Hooked last, so it is asked first. Its answer 0 would normally pass the message on to first,
    // so the missing entry is due to the destroyed window.
    second.destroy = true;
    CSTKHookManager::Instance().SetHook(hwnd, &first);
    CSTKHookManager::Instance().SetHook(hwnd, &second);
    SendMessage(hwnd, WM_USER + 1, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(CSTKHookManager::Instance().IsHooked(hwnd));
    // The first receiver was not asked about a window that is gone.
    EXPECT_EQ(w.log, (std::vector<std::string>{"second", "window WM_NCDESTROY"}));
}

}  // namespace
