#include "toolkit/commandbars/keys/KeyboardTip.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT {

CSTKCommandBarKeyboardTip::CSTKCommandBarKeyboardTip(CSTKCommandBars* commandBars, CSTKControl* control,
                                                     CSTKCommandBar* bar, const win::CString& caption,
                                                     win::POINT anchor, int align, win::BOOL enabled)
    : m_pCommandBars(commandBars), m_pControl(control), m_pBar(bar), m_strCaption(caption), m_ptAnchor(anchor),
      m_nAlign(align), m_bEnabled(enabled)
{
    // The owner may go while the tip shows: the tip holds it.
    if (m_pControl)
        m_pControl->InternalAddRef();
    if (m_pBar)
        m_pBar->InternalAddRef();
}

CSTKCommandBarKeyboardTip::~CSTKCommandBarKeyboardTip()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_pControl)
        m_pControl->InternalRelease();
    if (m_pBar)
        m_pBar->InternalRelease();
}

win::BOOL CSTKCommandBarKeyboardTip::CreateTip(win::CWnd* owner, const win::RECT& screen)
{
    const char* cls = win::AfxRegisterWndClass(win::CS_SAVEBITS);
    // Layered windows need a compositor, which the toolkit does not assume:
    // a disabled tip is drawn opaque in the disabled text colour instead.
    return CreateEx(win::WS_EX_TOOLWINDOW, cls, m_strTip.GetString(), win::WS_POPUP, screen.left, screen.top,
                    screen.right - screen.left, screen.bottom - screen.top, owner ? owner->GetSafeHwnd() : nullptr,
                    nullptr);
}

win::LRESULT CSTKCommandBarKeyboardTip::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    switch (message) {
    case win::WM_PAINT:
        paint();
        return 0;
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_NCHITTEST:
        return win::HTTRANSPARENT;
    case win::WM_MOUSEACTIVATE:
        return win::MA_NOACTIVATE;
    default:
        return win::CWnd::WindowProc(message, wParam, lParam);
    }
}

void CSTKCommandBarKeyboardTip::paint()
{
    win::PAINTSTRUCT ps;
    const win::HDC dc = win::BeginPaint(m_hWnd, &ps);
    if (!dc)
        return;
    // The tip's face: the info background, a one-pixel frame in the shadow
    // colour, the text centred in the info text colour (grey when the
    // owner is disabled).
    win::RECT r;
    GetClientRect(&r);
    const win::HBRUSH back = win::CreateSolidBrush(win::GetSysColor(win::COLOR_INFOBK));
    win::FillRect(dc, &r, back);
    win::DeleteObject(back);
    const win::HBRUSH frame = win::CreateSolidBrush(win::GetSysColor(win::COLOR_3DSHADOW));
    win::FrameRect(dc, &r, frame);
    win::DeleteObject(frame);
    win::HGDIOBJ oldFont = nullptr;
    if (m_pCommandBars)
        oldFont = win::SelectObject(dc, static_cast<win::HFONT>(m_pCommandBars->GetPaintManager()->GetRegularFont()));
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, win::GetSysColor(m_bEnabled ? win::COLOR_INFOTEXT : win::COLOR_GRAYTEXT));
    win::DrawText(dc, m_strTip.GetString(), m_strTip.GetLength(), &r,
                  win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    if (oldFont)
        win::SelectObject(dc, oldFont);
    win::EndPaint(m_hWnd, &ps);
}

}  // namespace VNT
