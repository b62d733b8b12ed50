#include "toolkit/commandbars/controls/Edit.h"

#include "toolkit/commandbars/controls/ControlKinds.h"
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
    case win::WM_CONTEXTMENU:
        return 0;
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
