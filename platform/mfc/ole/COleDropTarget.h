// COleDropTarget: a window's drop target in the framework. Register makes
// the window a target (platform/ole's RegisterDragDrop); the object is
// revoked when destroyed.
//
// Each call of the drag reaches the virtual handlers with the window, the
// dragged data (a COleDataObject attached for the length of the drag) and
// the point in the window's client coordinates. The handlers answer the
// effect they would take; the defaults refuse (DROPEFFECT_NONE) and OnDrop
// answers FALSE.
//
// OnDragScroll runs first, at every enter and over: inside a band of
// nScrollInset pixels along the edges of a window with scroll bars it
// answers DROPEFFECT_SCROLL with the key state's effect (Ctrl copies, else
// it moves) and, once the pointer has stayed in the band nScrollDelay
// milliseconds, sends the window a line scroll towards that edge every
// nScrollInterval milliseconds; the enter or over handler is then not
// called. Outside the band it answers DROPEFFECT_NONE.
//
// Drop asks OnDragOver for the effect, then OnDropEx; when that answers -1
// (the default), OnDrop, whose TRUE takes the effect. A drop that takes
// none is followed by OnDragLeave.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/ole/COleDataObject.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/ole/DragDrop.h"

namespace win {

class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd* wnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);
    virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point);

    static int nScrollInset;      // pixels
    static UINT nScrollDelay;     // milliseconds
    static UINT nScrollInterval;  // milliseconds

    HWND m_hWnd = nullptr;

private:
    struct Target;
    friend struct Target;

    CWnd* window() const;
    CPoint clientPoint(POINT screen) const;

    Target* target_;
    COleDataObject data_;
    // The scroll band: when the pointer entered it and last scrolled (0:
    // outside it, or not scrolled yet).
    DWORD scrollSince_ = 0;
    DWORD lastScroll_ = 0;
    bool inBand_ = false;
};

// Drag and drop needs no set-up here: TRUE.
BOOL AfxOleInit();

}  // namespace win
