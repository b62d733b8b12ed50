// Keyboard tips: the small windows showing the characters that reach a
// control or bar while the keyboard navigates. Their size, their window
// style, their translucency when disabled and their face.
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Layered.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <algorithm>

namespace VNT {

namespace {

using SetLayeredWindowAttributesProc = win::BOOL (*)(win::HWND, win::COLORREF, win::BYTE, win::DWORD);

}  // namespace

// Adds 6 to the width and 2 to the height of the text, with 16 by 15 as the least size. An extent
// of 7 by 13 gives 16 by 15, and one of 14 by 16 gives 20 by 18. The font choice must match
// DrawKeyboardTip, or the text will not fit its window.
win::CSize CSTKPaintManager::GetKeyboardTipSize(win::CDC* dc, const win::CString& text) {
    const int saved = dc->SaveDC();
    if (m_fontStatus.GetSafeHandle())
        dc->SelectObject(&m_fontStatus);
    const win::SIZE extent = dc->GetTextExtent(text, text.GetLength());
    dc->RestoreDC(saved);
    return win::CSize(std::max<int>(extent.cx + 6, 16), std::max<int>(extent.cy + 2, 15));
}

// Asks for a layered window only if the tip is disabled and the function that sets its opacity was
// found. PrepareKeyboardTip then has to supply the opacity.
win::DWORD CSTKPaintManager::GetKeyboardTipExStyle(win::BOOL enabled) const {
    win::DWORD style = win::WS_EX_TOOLWINDOW;
    if (!enabled && m_pfnSetLayeredWindowAttributes)
        style |= win::WS_EX_LAYERED;
    return style;
}

// Run on an existing tip window to finish its setup. TRUE means that the window is now
// translucent; FALSE covers both a plain tip and a missing window.
win::BOOL CSTKPaintManager::PrepareKeyboardTip(win::CWnd* tip, win::BOOL enabled) {
    if (!tip)
        return win::FALSE;
    // With regionOnly set and no DC, the DrawKeyboardTip below returns at once.
    DrawKeyboardTip(nullptr, tip, win::CString(), enabled, win::TRUE);
    const win::HWND hwnd = tip->GetSafeHwnd();
    if (!hwnd)
        return win::FALSE;
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd, win::GWL_EXSTYLE));
    if (!(exStyle & win::WS_EX_LAYERED))
        return win::FALSE;
    const auto setAttributes = reinterpret_cast<SetLayeredWindowAttributesProc>(m_pfnSetLayeredWindowAttributes);
    // An enabled tip, a missing function and a failed call all end up below, where the layered
    // style is removed.
    if (!enabled && setAttributes && setAttributes(hwnd, 0, KeyboardTipDisabledAlpha, win::LWA_ALPHA))
        return win::TRUE;
    // A layered window without attributes shows nothing: the tip becomes a
    // plain, opaque window instead.
    win::SetWindowLongPtr(hwnd, win::GWL_EXSTYLE, static_cast<win::LONG_PTR>(exStyle & ~win::WS_EX_LAYERED));
    return win::FALSE;
}

// Paints the tip's whole client area. The fill must precede the frame, which lies on the outermost
// pixels of the same rectangle.
void CSTKPaintManager::DrawKeyboardTip(win::CDC* dc, win::CWnd* tip, const win::CString& text, win::BOOL enabled,
                                       win::BOOL regionOnly) {
    if (regionOnly || !dc || !tip || !tip->GetSafeHwnd())
        return;
    win::RECT client{0, 0, 0, 0};
    tip->GetClientRect(&client);
    const int saved = dc->SaveDC();
    if (m_fontStatus.GetSafeHandle())
        dc->SelectObject(&m_fontStatus);
    dc->FillSolidRect(&client, GetColor(24));
    Draw3dRectIndexed(dc, client, 16, 16);
    dc->SetTextColor(GetColor(enabled ? 23 : 17));
    dc->SetBkMode(win::TRANSPARENT);
    dc->DrawText(text, text.GetLength(), &client, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    // Takes back the font, text colour and background mode in one go.
    dc->RestoreDC(saved);
}

}  // namespace VNT
