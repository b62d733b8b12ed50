// The drop-target registry and the drag loop.
#include "platform/ole/DragDrop.h"

#include "platform/comctl/imagedrag/ImageListDrag.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <vector>

namespace win {

namespace {

// Each entry holds one reference, taken in RegisterDragDrop and given back by RevokeDragDrop or
// olePurgeDead.
struct OleTargetEntry {
    HWND hwnd;
    IDropTarget* target;  // referenced while registered
};

// The registered targets; windows and drags live on the UI thread.
std::vector<OleTargetEntry>& oleTargets() {
    static std::vector<OleTargetEntry> targets;
    return targets;
}

// Releases the targets of windows destroyed without revoking them.
void olePurgeDead() {
    auto& targets = oleTargets();
    for (std::size_t i = 0; i < targets.size();) {
        if (IsWindow(targets[i].hwnd)) {
            ++i;
            continue;
        }
        // The entry leaves the list before Release, because Release may run the target's
        // destructor, and code there that uses the registry must not meet a stale entry.
        IDropTarget* target = targets[i].target;
        targets.erase(targets.begin() + std::ptrdiff_t(i));
        target->Release();
    }
}

// The pointer returned is borrowed; a caller that keeps it must add its own reference. An entry
// whose window is gone answers null.
IDropTarget* oleTargetOf(HWND hwnd) {
    for (const OleTargetEntry& e : oleTargets())
        if (e.hwnd == hwnd)
            return IsWindow(hwnd) ? e.target : nullptr;
    return nullptr;
}

// The registered window at a screen point: the window there, or the
// nearest of its parents with a target.
HWND oleTargetWindowAt(POINT point) {
    for (HWND w = WindowFromPoint(point); w;) {
        if (oleTargetOf(w))
            return w;
        // The climb stops at the first window that is not a child, since GetParent on a popup can
        // answer its owner, which does not contain it.
        if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD))
            return nullptr;
        w = GetParent(w);
    }
    return nullptr;
}

constexpr const char* oleTrackerClass = "VantorDragTracker";
constexpr UINT_PTR oleOverTimer = 1;

// State of the one running drag, living on DoDragDrop's stack. The fields target and targetWindow
// are set and cleared together, and the reference held on the target keeps it alive through a call
// in which it revokes itself.
struct OleDrag {
    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    DWORD allowed = DROPEFFECT_NONE;
    HWND targetWindow = nullptr;
    IDropTarget* target = nullptr;  // referenced while current
    DWORD effect = DROPEFFECT_NONE;
    POINT point{};
    bool captureLost = false;
    bool ending = false;
    bool done = false;
    HRESULT result = DRAGDROP_S_CANCEL;
};
// Non-null while a drag runs. It makes DoDragDrop refuse a nested drag and lets the tracker's
// window procedure reach the state.
OleDrag* g_oleDrag = nullptr;

// Only notes the loss; the loop acts on it after its next GetMessage. The ending flag masks the
// capture change that the clean-up itself causes.
LRESULT oleTrackerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAPTURECHANGED && g_oleDrag && !g_oleDrag->ending)
        g_oleDrag->captureLost = true;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND oleMakeTracker() {
    WNDCLASS wc;
    // The class stays registered after a drag, so later drags find it and skip this.
    if (!GetClassInfo(nullptr, oleTrackerClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = oleTrackerProc;
        wc.lpszClassName = oleTrackerClass;
        RegisterClass(&wc);
    }
    // The window has no size and is not shown; it exists to hold the capture and own the timer.
    return CreateWindowEx(0, oleTrackerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Drops the reference without telling the target; oleLeave is the variant that calls DragLeave
// first. Calling it with no target is harmless.
void oleForgetTarget(OleDrag& d) {
    if (d.target)
        d.target->Release();
    d.target = nullptr;
    d.targetWindow = nullptr;
}

// True while the current target may still be called: registered still,
// with its window alive.
bool oleTargetLive(const OleDrag& d) {
    // Comparing pointers also catches a window that was revoked and registered again with another
    // target. The drag's own reference keeps the old object's address from being reused, so
    // equality really means the same target.
    return d.target && IsWindow(d.targetWindow) && oleTargetOf(d.targetWindow) == d.target;
}

// Only marks the end; the loop in DoDragDrop stops when it next tests done.
void oleEnd(OleDrag& d, HRESULT result, DWORD effect) {
    d.done = true;
    d.result = result;
    d.effect = effect;
}

// After a call into the target: a window destroyed in it ends the drag.
bool oleTargetSurvived(OleDrag& d) {
    if (IsWindow(d.targetWindow))
        return true;
    oleForgetTarget(d);
    oleEnd(d, DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
    return false;
}

void oleLeave(OleDrag& d) {
    if (oleTargetLive(d))
        d.target->DragLeave();
    oleForgetTarget(d);
}

void oleDrop(OleDrag& d, DWORD keys) {
    // Scrolling alone is not a drop effect, so the bit is masked off: 0x80000000 counts as none
    // and the drop becomes a cancel.
    if (!oleTargetLive(d) || (d.effect & ~DROPEFFECT_SCROLL) == DROPEFFECT_NONE) {
        oleLeave(d);
        oleEnd(d, DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
        return;
    }
    // The target is offered every allowed effect again, not the one it chose in its last DragOver.
    DWORD effect = d.allowed;
    const HRESULT hr = d.target->Drop(d.data, keys, d.point, &effect);
    oleForgetTarget(d);
    // With copy and move allowed (3), a target answering link (4) yields 4 & 3 = 0. A Drop that
    // fails also yields no effect, yet the result is still DRAGDROP_S_DROP.
    oleEnd(d, DRAGDROP_S_DROP, SUCCEEDED(hr) ? effect & d.allowed : DROPEFFECT_NONE);
}

// One turn of the loop: asks the source, then the target under the pointer.
void oleStep(OleDrag& d, bool escape) {
    const DWORD keys = DragKeyState();
    const HRESULT go = d.source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
    if (go == DRAGDROP_S_DROP) {
        oleDrop(d, keys);
        return;
    }
    // A failure code from the source reaches the caller as it is; any other answer that is neither
    // S_OK nor a drop becomes a cancel.
    if (go != S_OK) {
        oleLeave(d);
        oleEnd(d, FAILED(go) ? go : DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
        return;
    }
    // Forgetting the target also clears targetWindow, so a new target registered on the same
    // window counts as new below and gets DragEnter before any DragOver.
    if (d.target && !oleTargetLive(d))
        oleForgetTarget(d);  // revoked: no further call
    const HWND under = oleTargetWindowAt(d.point);
    DWORD effect = d.allowed;
    if (under != d.targetWindow) {
        oleLeave(d);
        if (d.done)
            return;
        if (under) {
            d.targetWindow = under;
            d.target = oleTargetOf(under);
            d.target->AddRef();
            const HRESULT hr = d.target->DragEnter(d.data, keys, d.point, &effect);
            if (!oleTargetSurvived(d))
                return;
            // A target that fails DragEnter stays current with no effect, and still gets DragOver
            // and DragLeave.
            if (FAILED(hr))
                effect = DROPEFFECT_NONE;
        }
    } else if (d.target) {
        const HRESULT hr = d.target->DragOver(keys, d.point, &effect);
        if (!oleTargetSurvived(d))
            return;
        if (FAILED(hr))
            effect = DROPEFFECT_NONE;
    }
    // The scroll bit passes even though the caller never allows it. With 3 allowed, an answer of
    // 0x80000004 becomes 0x80000000, which oleDrop treats as none.
    d.effect = d.target ? effect & (d.allowed | DROPEFFECT_SCROLL) : DROPEFFECT_NONE;
    if (d.source->GiveFeedback(d.effect) == DRAGDROP_S_USEDEFAULTCURSORS)
        SetCursor(DragCursorFor(d.effect));
}

bool oleIsKey(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

bool oleIsMouse(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

}  // namespace

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
    if (!target)
        return E_INVALIDARG;
    if (!IsWindow(hwnd))
        return DRAGDROP_E_INVALIDHWND;
    olePurgeDead();
    if (oleTargetOf(hwnd))
        return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    oleTargets().push_back(OleTargetEntry{hwnd, target});
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
    auto& targets = oleTargets();
    // Searches the list directly because oleTargetOf hides entries of destroyed windows, and those
    // can be revoked too.
    const auto at =
        std::find_if(targets.begin(), targets.end(), [hwnd](const OleTargetEntry& e) { return e.hwnd == hwnd; });
    if (at == targets.end())
        return DRAGDROP_E_NOTREGISTERED;
    // The pointer is copied out first, since erase invalidates the iterator, and released last, as
    // in olePurgeDead.
    IDropTarget* target = at->target;
    targets.erase(at);
    target->Release();
    return S_OK;
}

DWORD DragKeyState() {
    struct KeyBit {
        int vk;
        DWORD bit;
    };
    static const KeyBit bits[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON},
                                  {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT}};
    DWORD keys = 0;
    // GetKeyState is negative while a key is down. The left button with Ctrl gives 1 | 8 = 9.
    for (const KeyBit& k : bits)
        if (GetKeyState(k.vk) < 0)
            keys |= k.bit;
    return keys;
}

// The order of the tests decides when several bits are set: copy and move together (3) show the
// arrow. Scroll alone falls through to the no-drop cursor.
HCURSOR DragCursorFor(DWORD effect) {
    if (effect & DROPEFFECT_MOVE)
        return LoadCursor(nullptr, IDC_ARROW);
    if (effect & DROPEFFECT_COPY)
        return LoadCursor(nullptr, IDC_CROSS);
    if (effect & DROPEFFECT_LINK)
        return LoadCursor(nullptr, IDC_HAND);
    return LoadCursor(nullptr, IDC_NO);
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    if (g_oleDrag)
        return E_UNEXPECTED;
    olePurgeDead();
    HWND tracker = oleMakeTracker();
    if (!tracker)
        return E_OUTOFMEMORY;
    OleDrag d;
    d.data = data;
    d.source = source;
    // Drops the scroll bit and unknown bits, so effects masked with this value later can only be
    // copy, move or link.
    d.allowed = okEffects & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    data->AddRef();
    source->AddRef();
    g_oleDrag = &d;
    // Undone however the loop ends, an exception out of a handler included:
    // the mouse, the timer, the references and the one-drag guard.
    struct Cleanup {
        OleDrag& d;
        HWND tracker;
        ~Cleanup() {
            // Set before the capture is released, so the resulting WM_CAPTURECHANGED is not taken
            // for a loss.
            d.ending = true;
            KillTimer(tracker, oleOverTimer);
            // If another window has taken the capture meanwhile, it keeps it.
            if (GetCapture() == tracker)
                ReleaseCapture();
            DestroyWindow(tracker);
            oleForgetTarget(d);
            g_oleDrag = nullptr;
            d.source->Release();
            d.data->Release();
        }
    } cleanup{d, tracker};
    SetCapture(tracker);
    SetTimer(tracker, oleOverTimer, kDragOverInterval, nullptr);
    // Where the pointer was at the last message taken, not where it is
    // now: input still queued is the drag's own.
    const DWORD at = GetMessagePos();
    d.point = POINT{GET_X_LPARAM(LPARAM(at)), GET_Y_LPARAM(LPARAM(at))};
    // Runs one step before any message is read, so a target already under the pointer gets
    // DragEnter at once and the source can end the drag right here.
    oleStep(d, false);
    while (!d.done) {
        MSG msg;
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        // GetMessage answers 0 for WM_QUIT and -1 for an error. Both cancel the drag, but only the
        // quit is posted again.
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(int(msg.wParam));  // the outer loop still sees it
            oleLeave(d);
            oleEnd(d, DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
            break;
        }
        // Tested before the message is sorted, because the flag may have been set while GetMessage
        // ran or during an earlier dispatch.
        if (d.captureLost) {
            // Another window took the mouse: the message is its, and the
            // drag is over.
            oleLeave(d);
            oleEnd(d, DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            break;
        }
        if (oleIsMouse(msg.message)) {
            POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // A wheel message already carries screen coordinates, and a message without a window
            // has no client area to convert from; msg.pt suits both.
            if (msg.message == WM_MOUSEWHEEL || !msg.hwnd)
                at = msg.pt;
            else
                ClientToScreen(msg.hwnd, &at);
            d.point = at;
            if (HIMAGELIST image = ImageList_GetDragImage(nullptr, nullptr)) {
                (void)image;
                ImageList_DragMove(at.x, at.y);
            }
            oleStep(d, false);
        } else if (oleIsKey(msg.message)) {
            // Character messages run no step, as they change no key state. Like the other keyboard
            // messages here, they are not dispatched.
            if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR && msg.message != WM_DEADCHAR)
                oleStep(d, msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE);
        } else if (msg.hwnd == tracker && msg.message == WM_TIMER) {
            oleStep(d, false);
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    *effect = d.result == DRAGDROP_S_DROP ? d.effect : DROPEFFECT_NONE;
    return d.result;
}

HRESULT OleInitialize(void*) { return S_OK; }

void OleUninitialize() {}

}  // namespace win
