#include "toolkit/commandbars/hooks/HookManager.h"

#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace VNT {

namespace {

struct HookSink {
    win::HWND hwnd = nullptr;
    win::WNDPROC oldProc = nullptr;
    std::vector<CSTKHookManagerHookAble*> receivers;
};

std::map<win::HWND, std::unique_ptr<HookSink>>& sinks() {
    static std::map<win::HWND, std::unique_ptr<HookSink>> map;
    return map;
}

HookSink* findSink(win::HWND hwnd) {
    auto it = sinks().find(hwnd);
    return it == sinks().end() ? nullptr : it->second.get();
}

// Deletes the auto-delete receivers, the last registered first.
void deleteReceivers(HookSink& sink) {
    const std::vector<CSTKHookManagerHookAble*> receivers = std::move(sink.receivers);
    sink.receivers.clear();
    for (auto it = receivers.rbegin(); it != receivers.rend(); ++it)
        if ((*it)->m_bAutoDeleteHook)
            delete *it;
}

win::LRESULT hookWindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// Restores the window's procedure and forgets the sink. When someone else
// subclassed the window after the sink, putting the old procedure back
// would cut that one out of the chain too: the sink then stays, empty,
// forwarding to the procedure it replaced until the window goes.
void removeSink(win::HWND hwnd, bool windowGoing) {
    auto it = sinks().find(hwnd);
    if (it == sinks().end())
        return;
    const bool stillOurs =
        reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtr(hwnd, win::GWLP_WNDPROC)) == &hookWindowProc;
    if (!windowGoing && win::IsWindow(hwnd) && !stillOurs) {
        deleteReceivers(*it->second);
        return;
    }
    std::unique_ptr<HookSink> sink = std::move(it->second);
    sinks().erase(it);
    if (win::IsWindow(hwnd) && stillOurs)
        win::SetWindowLongPtr(hwnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(sink->oldProc));
    deleteReceivers(*sink);
}

win::LRESULT hookWindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    HookSink* sink = findSink(hwnd);
    if (!sink)
        return 0;
    const win::WNDPROC oldProc = sink->oldProc;
    if (message == win::WM_NCDESTROY) {
        removeSink(hwnd, true);
        return win::CallWindowProc(oldProc, hwnd, message, wParam, lParam);
    }
    // A receiver may remove itself or others, or destroy the window: the
    // list is copied and every receiver is looked up again before it is
    // asked.
    const std::vector<CSTKHookManagerHookAble*> receivers = sink->receivers;
    for (auto it = receivers.rbegin(); it != receivers.rend(); ++it) {
        HookSink* now = findSink(hwnd);
        if (!now)
            break;
        if (std::find(now->receivers.begin(), now->receivers.end(), *it) == now->receivers.end())
            continue;
        win::LRESULT result = 0;
        const int answer = (*it)->OnHookMessage(hwnd, message, wParam, lParam, result);
        if (answer == 1)
            return result;
        if (answer == 2)
            break;
    }
    // A receiver destroyed the window: nothing is left to call.
    if (!win::IsWindow(hwnd))
        return 0;
    return win::CallWindowProc(oldProc, hwnd, message, wParam, lParam);
}

}  // namespace

CSTKHookManagerHookAble::~CSTKHookManagerHookAble() {
    // A receiver going away is forgotten by every window; its own deletion
    // is under way, so it is not deleted again.
    const win::BOOL autoDelete = m_bAutoDeleteHook;
    m_bAutoDeleteHook = win::FALSE;
    CSTKHookManager::Instance().RemoveAll(this);
    m_bAutoDeleteHook = autoDelete;
}

CSTKHookManager& CSTKHookManager::Instance() {
    static CSTKHookManager manager;
    return manager;
}

void CSTKHookManager::SetHook(win::HWND hwnd, CSTKHookManagerHookAble* receiver) {
    if (!receiver || !win::IsWindow(hwnd))
        return;
    if (HookSink* sink = findSink(hwnd)) {
        if (std::find(sink->receivers.begin(), sink->receivers.end(), receiver) == sink->receivers.end())
            sink->receivers.push_back(receiver);
        return;
    }
    auto sink = std::make_unique<HookSink>();
    sink->hwnd = hwnd;
    sink->receivers.push_back(receiver);
    sink->oldProc = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtr(hwnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&hookWindowProc)));
    sinks()[hwnd] = std::move(sink);
}

void CSTKHookManager::RemoveHook(win::HWND hwnd, CSTKHookManagerHookAble* receiver) {
    HookSink* sink = findSink(hwnd);
    if (!sink)
        return;
    auto it = std::find(sink->receivers.begin(), sink->receivers.end(), receiver);
    if (it == sink->receivers.end())
        return;
    sink->receivers.erase(it);
    if (sink->receivers.empty())
        RemoveSink(hwnd);
    if (receiver->m_bAutoDeleteHook)
        delete receiver;
}

void CSTKHookManager::RemoveAll(CSTKHookManagerHookAble* receiver) {
    std::vector<win::HWND> windows;
    for (const auto& entry : sinks())
        if (std::find(entry.second->receivers.begin(), entry.second->receivers.end(), receiver) !=
            entry.second->receivers.end())
            windows.push_back(entry.first);
    for (win::HWND hwnd : windows) {
        HookSink* sink = findSink(hwnd);
        if (!sink)
            continue;
        sink->receivers.erase(std::find(sink->receivers.begin(), sink->receivers.end(), receiver));
        if (sink->receivers.empty())
            RemoveSink(hwnd);
    }
    if (!windows.empty() && receiver->m_bAutoDeleteHook)
        delete receiver;
}

void CSTKHookManager::RemoveSink(win::HWND hwnd) { removeSink(hwnd, false); }

win::BOOL CSTKHookManager::IsHooked(win::HWND hwnd) const {
    const HookSink* sink = findSink(hwnd);
    return sink && !sink->receivers.empty();
}

int CSTKHookManager::GetReceiverCount(win::HWND hwnd) const {
    HookSink* sink = findSink(hwnd);
    return sink ? static_cast<int>(sink->receivers.size()) : 0;
}

}  // namespace VNT
