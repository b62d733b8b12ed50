#include "toolkit/commandbars/bars/CommandBar.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/common/tips/ToolTipContext.h"

#include <algorithm>

namespace VNT {

using win::CWnd;
IMPLEMENT_DYNCREATE(CSTKCommandBar, CWnd)

CSTKCommandBar::CSTKCommandBar() : m_pControls(new CSTKControls)
{
    m_pControls->SetParent(this);
}

CSTKCommandBar::~CSTKCommandBar()
{
    if (m_hWnd)
        DestroyWindow();
    // Controls still running a command hold their own reference; they see
    // their parent gone.
    m_pControls->RemoveAll();
    m_pControls->SetParent(nullptr);
    m_pControls->InternalRelease();
}

win::BOOL CSTKCommandBar::CreateBar(win::CWnd* parent, const win::RECT& rect)
{
    const char* cls = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
    const win::DWORD style = parent ? (win::WS_CHILD | win::WS_VISIBLE) : (win::WS_POPUP | win::WS_VISIBLE);
    return CreateEx(0, cls, m_strTitle, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

win::BOOL CSTKCommandBar::IsVerticalPosition() const
{
    return m_barPosition == stkBarLeft || m_barPosition == stkBarRight || m_barPosition == stkBarPopup;
}

win::CWnd* CSTKCommandBar::GetOwnerSite() const
{
    if (m_pSite)
        return m_pSite;
    if (m_pCommandBars && m_pCommandBars->GetSite())
        return m_pCommandBars->GetSite();
    if (!m_hWnd)
        return nullptr;
    if (win::CWnd* owner = GetOwner())
        return owner;
    return GetParent();
}

CSTKPaintManager* CSTKCommandBar::GetPaintManager() const
{
    return m_pCommandBars ? m_pCommandBars->GetPaintManager() : CSTKPaintManager::Instance();
}

win::SIZE CSTKCommandBar::GetIconSize() const
{
    if (m_szIcons.cx > 0 && m_szIcons.cy > 0)
        return m_szIcons;
    return GetPaintManager()->GetAutoIconSize(win::FALSE);
}

win::SIZE CSTKCommandBar::GetLargeIconSize() const { return GetPaintManager()->GetAutoIconSize(win::TRUE); }

win::SIZE CSTKCommandBar::GetButtonSize() const
{
    if (m_szButtons.cx > 0 && m_szButtons.cy > 0)
        return m_szButtons;
    const win::SIZE icon = GetIconSize();
    return win::SIZE{icon.cx + 7, std::max<int>(icon.cy + 6, GetPaintManager()->GetControlHeight())};
}

win::BOOL CSTKCommandBar::SetSelected(int index, int state)
{
    if (index == m_nSelected && state != 0)
        return win::FALSE;
    if (CSTKControl* old = m_pControls->GetAt(m_nSelected))
        old->OnSetSelected(0);
    m_nSelected = index;
    if (CSTKControl* now = m_pControls->GetAt(index))
        now->OnSetSelected(state);
    return win::TRUE;
}

void CSTKCommandBar::OnControlSelected(CSTKControl*, int) {}

void CSTKCommandBar::OnControlsChanged()
{
    m_nSelected = -1;
    m_bDelayLayout = win::TRUE;
}

void CSTKCommandBar::RedrawControl(CSTKControl* control)
{
    if (m_hWnd && control)
        win::InvalidateRect(m_hWnd, &control->GetRect(), win::TRUE);
}

win::BOOL CSTKCommandBar::LoadMenu(win::HMENU menu, win::BOOL removeAll)
{
    if (!menu)
        return win::FALSE;
    if (removeAll)
        m_pControls->RemoveAll();
    bool group = false;
    const int count = win::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const win::UINT state = win::GetMenuState(menu, static_cast<win::UINT>(i), win::MF_BYPOSITION);
        if (state & win::MF_SEPARATOR) {
            group = true;
            continue;
        }
        if (CSTKControl* control = m_pControls->AddMenuItem(menu, i)) {
            control->SetBeginGroup(group);
            if (state & (win::MF_MENUBREAK | win::MF_MENUBARBREAK))
                control->SetFlags(control->GetFlags() | stkFlagWrapRow);
        }
        group = false;
    }
    return win::TRUE;
}

win::SIZE CSTKCommandBar::CalcLayout(int length, win::DWORD mode)
{
    CSTKPaintManager* pm = GetPaintManager();
    win::HDC screen = win::GetDC(m_hWnd);
    win::CDC dc;
    dc.Attach(screen);
    win::CFont* old = dc.SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    const win::RECT borders = pm->GetCommandBarBorders(this);
    win::SIZE size{0, 0};
    if (m_barType == stkBarTypePopup)
        size = m_pControls->CalcPopupLayout(&dc, 0, borders);
    else
        size = m_pControls->CalcLayout(&dc, length, &mode, borders);
    if (old)
        dc.SelectObject(old);
    dc.Detach();
    win::ReleaseDC(m_hWnd, screen);
    m_bDelayLayout = win::FALSE;
    if (m_hWnd) {
        win::RECT r;
        GetWindowRect(&r);
        win::POINT at{r.left, r.top};
        if (win::CWnd* parent = GetParent())
            win::ScreenToClient(parent->GetSafeHwnd(), &at);
        MoveWindow(at.x, at.y, size.cx, size.cy);
        win::InvalidateRect(m_hWnd, nullptr, win::TRUE);
    }
    return size;
}

void CSTKCommandBar::DrawCommandBar(win::CDC* dc, const win::RECT&)
{
    CSTKPaintManager* pm = GetPaintManager();
    pm->FillCommandBar(dc, this);
    // Docked grippers need room the tool bar's layout keeps; a floating
    // bar's caption is drawn over its top.
    if (m_barPosition == stkBarFloating)
        pm->DrawCommandBarGripper(dc, this, win::TRUE);
    win::CFont* old = dc->SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* control = m_pControls->GetAt(i);
        if (!control->IsVisible())
            continue;
        if (control->GetBeginGroup() && i > 0)
            pm->DrawCommandBarSeparator(dc, this, control, win::TRUE);
        control->Draw(dc);
    }
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

win::INT_PTR CSTKCommandBar::OnToolHitTest(win::CPoint point, void* toolInfo) const
{
    CSTKControl* control = m_pControls->HitTest(win::POINT{point.x, point.y});
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!control || !info)
        return -1;
    win::CString text = control->GetTooltip();
    if (text.IsEmpty())
        text = control->GetCaption();
    CSTKDrawHelpers::StripMnemonics(text);
    if (text.IsEmpty())
        return -1;
    const win::CString description = control->GetDescription();
    CSTKToolTipContext::FillInToolInfoEx(info, m_hWnd, control->GetRect(), static_cast<win::UINT_PTR>(control->GetID()),
                                         text, text, description, const_cast<CSTKControl*>(control));
    if (info->cbSize == STK_TOOLINFO_EX_SIZE && info->extra)
        info->extra->rcControl = control->GetRect();
    return control->GetID();
}

void CSTKCommandBar::OnMouseMove(win::POINT point)
{
    CSTKControl* hit = m_pControls->HitTest(point);
    const int index = hit ? hit->GetIndex() : -1;
    if (index != m_nSelected)
        SetSelected(index, index >= 0 ? 1 : 0);
}

win::LRESULT CSTKCommandBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    switch (message) {
    case win::WM_PAINT: {
        win::CPaintDC dc(this);
        win::RECT client;
        GetClientRect(&client);
        DrawCommandBar(&dc, client);
        return 0;
    }
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_MOUSEMOVE:
        OnMouseMove(win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)});
        return 0;
    case win::WM_LBUTTONDOWN: {
        const win::POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        if (CSTKControl* hit = m_pControls->HitTest(point)) {
            // The press may destroy this bar: the control holds itself.
            hit->InternalAddRef();
            hit->OnClick(win::FALSE, point);
            hit->InternalRelease();
        }
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

}  // namespace VNT
