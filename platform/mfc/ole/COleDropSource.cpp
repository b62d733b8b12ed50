// COleDropSource: the start rectangle's wait and the default decisions.
#include "platform/mfc/ole/COleDropSource.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

namespace win {

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

// Forwards the interface to the object; the drag's references only count.
struct COleDropSource::Source final : IDropSource {
    explicit Source(COleDropSource* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryOwnInterface(this, iid, IID_IDropSource, out);
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing; the COleDropSource destructor deletes this object.
    ULONG Release() override { return --refs; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override { return owner->QueryContinueDrag(escape, keys); }
    HRESULT GiveFeedback(DWORD effect) override { return owner->GiveFeedback(effect); }

    COleDropSource* owner;
    ULONG refs = 0;
};

COleDropSource::COleDropSource() : source_(new Source(this)) {}

COleDropSource::~COleDropSource() { delete source_; }

IDropSource* COleDropSource::GetDropSource() { return source_; }

HRESULT COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    // Cancelling is tested first, so it wins when the drop button is released at the same moment.
    // In a left-button drag, both buttons down cancels, the left alone goes on and none drops.
    if (escapePressed || (keyState & m_dwButtonCancel))
        return DRAGDROP_S_CANCEL;
    if (!(keyState & m_dwButtonDrop))
        return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

BOOL COleDropSource::OnBeginDrag(CWnd* wnd) {
    m_bDragStarted = FALSE;
    // If the button is already up, its release may have been handled and the loop below could wait
    // for it in vain.
    if (!(DragKeyState() & m_dwButtonDrop))
        return FALSE;
    // The mouse is held by the given window, else by the one that has the capture, else by the one
    // under the pointer.
    HWND holder = wnd ? wnd->m_hWnd : GetCapture();
    POINT at{};
    GetCursorPos(&at);
    if (!holder)
        holder = WindowFromPoint(at);
    if (!holder)
        return FALSE;
    // A window holding the mouse for its own press keeps it: its release
    // ends that press.
    const bool borrowed = GetCapture() == holder;
    SetCapture(holder);
    const UINT up = m_dwButtonDrop == MK_RBUTTON ? WM_RBUTTONUP : WM_LBUTTONUP;
    bool decided = false;
    while (!decided) {
        MSG msg;
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessage has taken WM_QUIT off the queue, so it is posted again for the outer
            // message loop to end on.
            if (got == 0)
                PostQuitMessage(int(msg.wParam));
            break;
        }
        // Checked after each message, since a handler run by DispatchMessage below may have moved
        // the capture.
        if (GetCapture() != holder)
            break;  // someone took the mouse: no drag
        if (msg.message == WM_MOUSEMOVE) {
            // The message carries client coordinates of its window, while the start rectangle is
            // in screen coordinates. The right and bottom edges already count as outside.
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ClientToScreen(msg.hwnd, &p);
            const RECT& r = m_rectStartDrag;
            if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
                m_bDragStarted = decided = true;
        } else if (msg.message == up) {
            if (!borrowed)
                ReleaseCapture();
            // Posted rather than dispatched, so the window gets the release from a later message
            // loop, once this wait is over and a capture taken here is gone.
            PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);  // the click goes on
            decided = true;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            decided = true;
        } else if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            // other buttons and the wheel wait with the press
        } else {
            // Other messages are dispatched as usual, so painting and timers go on during the
            // wait.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // A started drag keeps the capture. Otherwise only a capture taken here is given back, and
    // only while the holder still has it, so that another window's is not released.
    if (!m_bDragStarted && !borrowed && GetCapture() == holder)
        ReleaseCapture();
    return m_bDragStarted;
}

}  // namespace win
