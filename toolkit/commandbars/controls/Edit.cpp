#include "toolkit/commandbars/controls/Edit.h"

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CDC.h"

#include <string>

namespace VNT {

using win::CEdit;
IMPLEMENT_DYNAMIC(CSTKEdit, CEdit)
IMPLEMENT_DYNAMIC(CSTKControlEditCtrl, CSTKEdit)

win::BOOL CSTKEdit::CreateEdit(win::DWORD style, const win::RECT& rect, win::CWnd* parent, win::UINT id)
{
    return Create(style, rect, parent, id);
}

win::CString CSTKEdit::ReadText() const
{
    if (!m_hWnd)
        return win::CString();
    const int length = win::GetWindowTextLength(m_hWnd);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = win::GetWindowText(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return win::CString(text.c_str());
}

void CSTKEdit::SetTextQuietly(const win::CString& text)
{
    if (!GetSafeHwnd())
        return;
    const win::BOOL was = m_bSuppressNotify;
    m_bSuppressNotify = win::TRUE;
    SetWindowText(text);
    m_bSuppressNotify = was;
}

win::BOOL CSTKEdit::IsContextCommandEnabled(win::UINT id) const
{
    if (!m_hWnd)
        return win::FALSE;
    int start = 0, end = 0;
    GetSel(start, end);
    const bool selection = end > start;
    const bool writable = (GetStyle() & win::ES_READONLY) == 0 && win::IsWindowEnabled(m_hWnd);
    switch (id) {
    case kIdEditCut: return selection && writable ? win::TRUE : win::FALSE;
    case kIdEditCopy: return selection ? win::TRUE : win::FALSE;
    case kIdEditPaste: return writable && win::IsClipboardFormatAvailable(win::CF_TEXT) ? win::TRUE : win::FALSE;
    default: return win::FALSE;
    }
}

void CSTKEdit::ShowContextMenu(win::POINT screen)
{
    CSTKCommandBars* bars = GetOwnerCommandBars();
    if (!bars || bars->IsCustomizeMode() || !m_hWnd)
        return;
    CSTKCommandBars::ClosePopups();
    OnContextMenuFocus();
    // A select-all still queued from the focus change goes first.
    win::MSG pending;
    while (win::PeekMessage(&pending, m_hWnd, win::EM_SETSEL, win::EM_SETSEL, win::PM_REMOVE))
        SendMessage(pending.message, pending.wParam, pending.lParam);
    CSTKPopupBar* menu = CSTKPopupBar::CreatePopupBar(bars);
    const struct {
        win::UINT id;
        const char* caption;
    } items[] = {{kIdEditCut, "Cu&t"}, {kIdEditCopy, "&Copy"}, {kIdEditPaste, "&Paste"}};
    for (const auto& item : items) {
        CSTKControl* control = menu->GetControls()->Add(stkControlButton, static_cast<int>(item.id));
        control->SetCaption(item.caption);
        control->SetFlags(control->GetFlags() | stkFlagManualUpdate);
        control->SetEnabled(IsContextCommandEnabled(item.id));
    }
    const win::HWND self = m_hWnd;
    const win::UINT flags = win::TPM_RETURNCMD | win::TPM_NONOTIFY | (IsOwnerLayoutRTL() ? win::TPM_RIGHTALIGN : 0);
    const int chosen = CSTKCommandBars::TrackPopupMenu(menu, flags, screen.x, screen.y, GetParent());
    menu->InternalRelease();
    if (!win::IsWindow(self))
        return;
    if (chosen == static_cast<int>(kIdEditCut))
        win::SendMessage(self, win::WM_CUT, 0, 0);
    else if (chosen == static_cast<int>(kIdEditCopy))
        win::SendMessage(self, win::WM_COPY, 0, 0);
    else if (chosen == static_cast<int>(kIdEditPaste))
        win::SendMessage(self, win::WM_PASTE, 0, 0);
}

win::LRESULT CSTKEdit::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (message == win::WM_CONTEXTMENU) {
        win::POINT at{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        // From the keyboard: below the caret's box.
        if (lParam == -1) {
            win::RECT r{0, 0, 0, 0};
            GetWindowRect(&r);
            at = win::POINT{r.left, r.bottom};
        }
        ShowContextMenu(at);
        return 0;
    }
    return win::CEdit::WindowProc(message, wParam, lParam);
}

CSTKCommandBars* CSTKControlEditCtrl::GetOwnerCommandBars() const
{
    return m_pControl ? m_pControl->GetCommandBars() : nullptr;
}

void CSTKControlEditCtrl::OnContextMenuFocus()
{
    if (m_pControl && win::GetFocus() != m_hWnd)
        m_pControl->SetFocused(win::TRUE);
}

win::BOOL CSTKControlEditCtrl::IsOwnerLayoutRTL() const
{
    return m_pControl && m_pControl->GetParent() && m_pControl->GetParent()->IsLayoutRTL();
}

win::LRESULT CSTKControlEditCtrl::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    switch (message) {
    case win::WM_SETFOCUS: {
        // In customise mode the box is a thing to move, not to type into.
        if (m_pControl && m_pControl->IsInCustomizeMode())
            return 0;
        if (m_pControl)
            m_pControl->OnSetFocus(win::CWnd::FromHandle(reinterpret_cast<win::HWND>(wParam)));
        const win::LRESULT answer = CSTKEdit::WindowProc(message, wParam, lParam);
        // The whole text ends selected once the focus change has settled.
        SetSel(0, 0);
        PostMessage(win::EM_SETSEL, 0, static_cast<win::LPARAM>(-1));
        return answer;
    }
    case win::WM_KILLFOCUS: {
        const win::LRESULT answer = CSTKEdit::WindowProc(message, wParam, lParam);
        if (m_pControl)
            m_pControl->OnKillFocus();
        return answer;
    }
    case win::WM_DESTROY:
        if (m_pControl) {
            m_pControl->OnEditWindowDestroyed(ReadText());
        }
        break;
    case win::WM_LBUTTONDOWN:
        if (m_pControl && m_pControl->IsInCustomizeMode()) {
            if (m_pControl->IsCustomizeMovable())
                m_pControl->OnClick(win::FALSE, win::POINT{0, 0});
            return 0;
        }
        break;
    default:
        break;
    }
    return CSTKEdit::WindowProc(message, wParam, lParam);
}

win::BOOL CSTKControlEditCtrl::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                             win::LRESULT* result)
{
    if (message == win::WM_COMMAND && win::HIWORD(wParam) == win::EN_CHANGE) {
        if (m_pControl) {
            m_pControl->MarkTextStale();
            if (!m_bSuppressNotify && win::GetFocus() == m_hWnd)
                m_pControl->OnEditChanged();
            SetMargins(0, 0);
        }
        if (result)
            *result = 0;
        return win::TRUE;
    }
    if (message == win::WM_CTLCOLOREDIT && m_pControl &&
        (m_pControl->IsShowingHint() || !m_pControl->GetEnabled())) {
        win::CDC* dc = win::CDC::FromHandle(reinterpret_cast<win::HDC>(wParam));
        dc->SetTextColor(win::GetSysColor(win::COLOR_GRAYTEXT));
        dc->SetBkColor(win::GetSysColor(win::COLOR_WINDOW));
        if (result)
            *result = reinterpret_cast<win::LRESULT>(win::GetSysColorBrush(win::COLOR_WINDOW));
        return win::TRUE;
    }
    return CSTKEdit::OnChildNotify(message, wParam, lParam, result);
}

}  // namespace VNT
