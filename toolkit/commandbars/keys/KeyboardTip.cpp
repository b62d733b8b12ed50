/*
 * A small popup window that shows the keys reaching one control or bar. It keeps its owner alive
 * by reference count from construction to destruction, lets the mouse pass through, and leaves its
 * drawing to the paint manager.
 */
#include "toolkit/commandbars/keys/KeyboardTip.h"

#include "platform/mfc/window/CDC.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT {

// The control and the bar are counted, the command bars pointer is not, so the command bars must
// outlive the painting of the tip.
CSTKCommandBarKeyboardTip::CSTKCommandBarKeyboardTip(CSTKCommandBars* commandBars, CSTKControl* control,
                                                     CSTKCommandBar* bar, const win::CString& caption,
                                                     win::POINT anchor, int align, win::BOOL enabled)
    : m_pCommandBars(commandBars),
      m_pControl(control),
      m_pBar(bar),
      m_strCaption(caption),
      m_ptAnchor(anchor),
      m_nAlign(align),
      m_bEnabled(enabled) {
    // The owner may go while the tip shows: the tip holds it.
    if (m_pControl)
        m_pControl->InternalAddRef();
    if (m_pBar)
        m_pBar->InternalAddRef();
}

CSTKCommandBarKeyboardTip::~CSTKCommandBarKeyboardTip() {
    // The window goes while this class's WindowProc still applies and the owner is still held; in
    // the base destructor the override would no longer be called.
    if (m_hWnd)
        DestroyWindow();
    if (m_pControl)
        m_pControl->InternalRelease();
    if (m_pBar)
        m_pBar->InternalRelease();
}

win::BOOL CSTKCommandBarKeyboardTip::CreateTip(win::CWnd* owner, const win::RECT& screen, win::DWORD exStyle) {
    const char* cls = win::AfxRegisterWndClass(win::CS_SAVEBITS);
    // Without WS_VISIBLE the window starts hidden. The rectangle's edges become a position and a
    // size.
    return CreateEx(exStyle, cls, m_strTip.GetString(), win::WS_POPUP, screen.left, screen.top,
                    screen.right - screen.left, screen.bottom - screen.top, owner ? owner->GetSafeHwnd() : nullptr,
                    nullptr);
}

win::LRESULT CSTKCommandBarKeyboardTip::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_PAINT: paint(); return 0;
    // Claims the background as erased, so nothing is cleared before paint draws the face.
    case win::WM_ERASEBKGND: return 1;
    // Hit tests fall through to the window beneath, so a tip does not block clicks on its control.
    case win::WM_NCHITTEST: return win::HTTRANSPARENT;
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    default: return win::CWnd::WindowProc(message, wParam, lParam);
    }
}

void CSTKCommandBarKeyboardTip::paint() {
    // Made even when there is nothing to draw: it validates the window, and without that WM_PAINT
    // would keep coming.
    win::CPaintDC dc(this);
    // The face is the paint manager's (a disabled tip is translucent where
    // layered windows work, else drawn in the disabled text colour).
    if (m_pCommandBars)
        m_pCommandBars->GetPaintManager()->DrawKeyboardTip(&dc, this, m_strTip, m_bEnabled, win::FALSE);
}

}  // namespace VNT
