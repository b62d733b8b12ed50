// COleDropSource: the framework's drag source. It decides when a press
// becomes a drag (OnBeginDrag), when the drag drops or is cancelled, and
// what the cursor shows.
//
// OnBeginDrag holds the mouse until the pointer leaves m_rectStartDrag
// (screen coordinates): TRUE then. Releasing the button first, Escape or a
// lost capture answer FALSE; a release is posted back to the window so
// that its click goes on as if no drag had been tried.
//
// QueryContinueDrag cancels on Escape or a press of the other button and
// drops when the button that started the drag is released. GiveFeedback
// leaves the cursor to the defaults.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/ole/DragDrop.h"

namespace win {

class CWnd;

class COleDropSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState);
    virtual HRESULT GiveFeedback(DROPEFFECT effect);
    virtual BOOL OnBeginDrag(CWnd* wnd);

    // The drag's interface, which forwards to the virtual functions above.
    IDropSource* GetDropSource();

    RECT m_rectStartDrag{};
    BOOL m_bDragStarted = FALSE;
    DWORD m_dwButtonCancel = MK_RBUTTON;
    DWORD m_dwButtonDrop = MK_LBUTTON;

private:
    struct Source;
    Source* source_;
};

}  // namespace win
