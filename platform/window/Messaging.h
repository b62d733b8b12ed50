// Message queue and dispatch, timers and hooks.
//
// Retrieval order of GetMessage and PeekMessage: messages sent from other
// threads are delivered first (while waiting, too); then posted messages in
// the order they were posted (a character made by TranslateMessage comes
// before them); then input, turned into messages when
// retrieved; then WM_QUIT once the quit flag is set; then WM_PAINT for a
// visible window with an update region (parents before children, top of the
// z-order first); then WM_TIMER, one per due timer however many periods
// elapsed, the earliest due first.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

struct CREATESTRUCT;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends without waiting when the window belongs to another thread.
BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Waits at most timeout milliseconds (real time) for another thread's
// answer; 0 when it did not come (the message is still delivered later).
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                           std::uintptr_t* result);
// Thread-safe; false for a stale handle.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Answers 0 for WM_QUIT, -1 for a bad window filter, else nonzero.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// WM_KEYDOWN and WM_SYSKEYDOWN of keys that type a character give
// WM_CHAR or WM_SYSCHAR with the same lParam (US layout; Shift, Caps Lock
// and Ctrl applied).
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();
DWORD GetTickCount();
// UI-thread sleep: on the headless screen the virtual clock advances.
void Sleep(DWORD milliseconds);

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The tick count at which the calling thread next has timed work (a timer,
// hover or caret blink); false when it has none.
bool nextWakeTime(DWORD* tick);

struct MOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd = nullptr;
    UINT wHitTestCode = 0;
    UINT_PTR dwExtraInfo = 0;
};

// WH_CBT's HCBT_CREATEWND: the creation under way (its window already has
// its handle, no message has been sent yet).
struct CBT_CREATEWND {
    CREATESTRUCT* lpcs = nullptr;
    HWND hwndInsertAfter = nullptr;
};

struct CBTACTIVATESTRUCT {
    BOOL fMouse = FALSE;
    HWND hWndActive = nullptr;
};

struct CWPSTRUCT {
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = nullptr;
};

// Hooks are kept per thread; threadId 0 installs on the calling thread.
// WH_CBT is asked before a window is created (before its first message),
// destroyed, activated or given the focus; a nonzero answer forbids it.
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Headless and diagnostic use: sees every call of a window procedure that
// the core makes (sent or dispatched), with the nesting depth.
class MessageObserver {
public:
    virtual ~MessageObserver() = default;
    virtual void onMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int depth, bool posted) = 0;
};
void setMessageObserver(MessageObserver* observer);

// "WM_PAINT" and the like; a number in hex for others.
const char* messageName(UINT message);

}  // namespace win
