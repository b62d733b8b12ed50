// COleDropTarget: the drag's calls turned into the framework's handlers.
#include "platform/mfc/ole/COleDropTarget.h"

#include "platform/window/Messaging.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/WindowConstants.h"

namespace win {

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

int COleDropTarget::nScrollInset = 11;
// The three scroll settings are static: changing one affects all drop targets.
UINT COleDropTarget::nScrollDelay = 50;
UINT COleDropTarget::nScrollInterval = 50;

struct COleDropTarget::Target final : IDropTarget {
    explicit Target(COleDropTarget* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryOwnInterface(this, iid, IID_IDropTarget, out);
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing; the COleDropTarget destructor deletes this object.
    ULONG Release() override { return --refs; }

    // The scroll answer, else the handler's; limited to what the source
    // allows.
    DWORD hover(bool entering, DWORD keys, POINT point, DWORD allowed) {
        // Looked up at each call, since the window may be destroyed during a drag; the answer is
        // then a refusal.
        CWnd* wnd = owner->window();
        if (!wnd)
            return DROPEFFECT_NONE;
        const CPoint at = owner->clientPoint(point);
        // While this answers with the scroll bit, neither handler runs. A drag that enters inside
        // the band therefore reaches OnDragOver later without an OnDragEnter before it.
        DWORD effect = owner->OnDragScroll(wnd, keys, at);
        if (!(effect & DROPEFFECT_SCROLL))
            effect = entering ? owner->OnDragEnter(wnd, &owner->data_, keys, at)
                              : owner->OnDragOver(wnd, &owner->data_, keys, at);
        // The scroll bit is let through even though the source does not list it. If only copy is
        // allowed, a handler's move becomes DROPEFFECT_NONE, and a scroll with move becomes the
        // scroll bit alone.
        return effect & (allowed | DROPEFFECT_SCROLL);
    }
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINT point, DWORD* effect) override {
        if (!effect)
            return E_INVALIDARG;
        // Attached without taking a reference: the pointer is borrowed from the drag until
        // DragLeave or Drop clears it.
        owner->data_.Attach(data, FALSE);
        owner->inBand_ = false;
        *effect = hover(true, keys, point, *effect);
        return S_OK;
    }
    // On entry *effect holds what the source allows; it is read as an argument of hover before the
    // answer overwrites it.
    HRESULT DragOver(DWORD keys, POINT point, DWORD* effect) override {
        if (!effect)
            return E_INVALIDARG;
        *effect = hover(false, keys, point, *effect);
        return S_OK;
    }
    HRESULT DragLeave() override {
        owner->inBand_ = false;
        if (CWnd* wnd = owner->window())
            owner->OnDragLeave(wnd);
        owner->data_.Release();
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keys, POINT point, DWORD* effect) override {
        if (!effect)
            return E_INVALIDARG;
        // Ends the scroll state, so the next drag has to wait out the delay again.
        owner->inBand_ = false;
        owner->data_.Attach(data, FALSE);
        CWnd* wnd = owner->window();
        const CPoint at = owner->clientPoint(point);
        const DWORD allowed = *effect;
        DWORD result = DROPEFFECT_NONE;
        if (wnd) {
            // Calls the handler directly and not through hover, so a drop inside the scroll band
            // neither scrolls nor is refused because of it.
            const DWORD chosen = owner->OnDragOver(wnd, &owner->data_, keys, at) & allowed;
            result = owner->OnDropEx(wnd, &owner->data_, chosen, allowed, at);
            // -1 means that OnDropEx did not handle the drop. OnDrop is then asked, but only if
            // OnDragOver chose an allowed effect. This must come before the mask below, which
            // would destroy the -1.
            if (result == DROPEFFECT(-1))
                result = chosen != DROPEFFECT_NONE && owner->OnDrop(wnd, &owner->data_, chosen, at) ? chosen
                                                                                                    : DROPEFFECT_NONE;
            result &= allowed;
            // The window is looked up again because a drop handler may have destroyed it.
            if (result == DROPEFFECT_NONE && (wnd = owner->window()))
                owner->OnDragLeave(wnd);
        }
        owner->data_.Release();
        *effect = result;
        return S_OK;
    }

    COleDropTarget* owner;
    ULONG refs = 0;
};

COleDropTarget::COleDropTarget() : target_(new Target(this)) {}

COleDropTarget::~COleDropTarget() {
    // Must come before the delete, so that the registration does not outlive the interface it
    // points to. Called from a destructor, it runs this class's Revoke, not a derived one.
    Revoke();
    delete target_;
}

BOOL COleDropTarget::Register(CWnd* wnd) {
    // One object serves one window at a time: a second Register fails until Revoke has cleared
    // m_hWnd.
    if (!wnd || !wnd->m_hWnd || m_hWnd)
        return FALSE;
    if (RegisterDragDrop(wnd->m_hWnd, target_) != S_OK)
        return FALSE;
    // Set only after success, so Revoke never undoes a registration that was not made.
    m_hWnd = wnd->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (!m_hWnd)
        return;
    RevokeDragDrop(m_hWnd);
    m_hWnd = nullptr;
}

CWnd* COleDropTarget::window() const { return IsWindow(m_hWnd) ? CWnd::FromHandle(m_hWnd) : nullptr; }

CPoint COleDropTarget::clientPoint(POINT screen) const {
    // Converts the by-value parameter, so the caller's point keeps its screen coordinates.
    ScreenToClient(m_hWnd, &screen);
    return CPoint(screen.x, screen.y);
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

void COleDropTarget::OnDragLeave(CWnd*) {}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return DROPEFFECT(-1); }

DROPEFFECT COleDropTarget::OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point) {
    const HWND hwnd = wnd ? wnd->m_hWnd : nullptr;
    const LONG_PTR style = hwnd ? GetWindowLongPtr(hwnd, GWL_STYLE) : 0;
    const bool vertical = (style & WS_VSCROLL) != 0, horizontal = (style & WS_HSCROLL) != 0;
    // Stays empty without a window; no point is then inside it and the answer is DROPEFFECT_NONE.
    RECT client{};
    if (hwnd)
        GetClientRect(hwnd, &client);
    // Each axis counts only if the window has that scroll bar. With a client height of 200 and an
    // inset of 11, y 0 to 10 scrolls up and 189 to 199 down; if the bands overlap in a small
    // window, up and left win. In a corner both axes can scroll.
    int dy = 0, dx = 0;
    if (vertical && point.y >= client.top && point.y < client.top + nScrollInset)
        dy = -1;
    else if (vertical && point.y < client.bottom && point.y >= client.bottom - nScrollInset)
        dy = 1;
    if (horizontal && point.x >= client.left && point.x < client.left + nScrollInset)
        dx = -1;
    else if (horizontal && point.x < client.right && point.x >= client.right - nScrollInset)
        dx = 1;
    const bool inside =
        point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
    if (!inside || (dx == 0 && dy == 0)) {
        inBand_ = false;
        return DROPEFFECT_NONE;
    }
    const DWORD now = GetTickCount();
    // The first call in the band only starts the clock. With both settings at 50, entry at 1000
    // and calls at 1030, 1050, 1080 and 1100, the lines scroll at 1050 and 1100. Scrolling happens
    // only during such calls, as no timer is set. The unsigned differences stay right when the
    // tick count wraps round to 0.
    if (!inBand_) {
        inBand_ = true;
        scrollSince_ = now;
        lastScroll_ = 0;
    } else if (now - scrollSince_ >= nScrollDelay && (lastScroll_ == 0 || now - lastScroll_ >= nScrollInterval)) {
        // 0 is kept for "not scrolled yet", so a tick count of 0 is stored as 1.
        lastScroll_ = now == 0 ? 1 : now;
        if (dy)
            SendMessage(hwnd, WM_VSCROLL, dy < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        // The line-up and line-down codes have the same values as line-left and line-right, so
        // they serve the horizontal bar too.
        if (dx)
            SendMessage(hwnd, WM_HSCROLL, dx < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    // Answered throughout the band, also during the delay and between two scrolls.
    return DROPEFFECT_SCROLL | ((keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
}

// SUCCEEDED also accepts S_FALSE, the OLE answer when the thread is already initialized, so a
// repeated call still gives TRUE.
BOOL AfxOleInit() { return SUCCEEDED(OleInitialize(nullptr)) ? TRUE : FALSE; }

}  // namespace win
