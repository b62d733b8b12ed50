/*
 * Lends a command-bar control to a tab client as its tab group, so that document tabs live inside
 * a tool bar. The bar's calls (size, rectangle, drawing, clicks, tips) come in through the button
 * overrides and are passed to the client's painter or to the shared tab code, while the group
 * overrides answer the tab code with the bar's window and dock side. Both directions rest on the
 * link with the client, which IsBound checks from both ends. A layout change asked for by the tabs
 * goes through RepositionHost to the bar and comes back through SetRect.
 */
#include "toolkit/dockingpane/mditabs/ControlTabWorkspace.h"

#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlTabWorkspace, CSTKControlButton)

namespace {

using namespace win;

constexpr int kTabWorkspaceWidth = 220;
// No keyboard tip, not customisable.
constexpr DWORD kTabWorkspaceFlags = 0x12;

bool tabWorkspaceSameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void STKRegisterControlTabWorkspace() {
    // The module is a function static, so the registration outlives this call.
    static win::RuntimeClassModule module("toolkit_dockingpane_mditabs");
    module.add(RUNTIME_CLASS(CSTKControlTabWorkspace));
}

CSTKControlTabWorkspace::CSTKControlTabWorkspace() {
    SetWidth(kTabWorkspaceWidth);
    SetFlags(kTabWorkspaceFlags);
}

// Unbinding here keeps the client from holding a pointer to a destroyed control.
CSTKControlTabWorkspace::~CSTKControlTabWorkspace() { BindTabClient(nullptr); }

// The client must point back to this control: once it has been given another workspace, this one
// counts as unbound even though m_pClient is still set.
BOOL CSTKControlTabWorkspace::IsBound() const { return m_pClient && m_pClient->GetControlWorkspace() == this; }

void CSTKControlTabWorkspace::BindTabClient(CSTKTabClientWnd* client) {
    // The old client is let go before m_pClient changes, because IsBound reads that field. Binding
    // the same client again skips this step.
    if (IsBound() && m_pClient != client)
        m_pClient->SetControlWorkspace(nullptr);
    m_pClient = client;
    if (client)
        client->SetControlWorkspace(this);
}

void CSTKControlTabWorkspace::SetRect(const RECT& rect) {
    // An unchanged rectangle costs no layout unless RepositionHost asked for one, as when the tabs
    // changed but the bar left the control where it was.
    if (tabWorkspaceSameRect(rect, GetRect()) && !m_bRepositionRequested)
        return;
    CSTKControlButton::SetRect(rect);
    // Cleared before the painter runs, so a request raised during the layout is kept for the next
    // call.
    m_bRepositionRequested = FALSE;
    CSTKTabPaintManager* painter = GetPaintManager();
    CSTKCommandBar* bar = CSTKControlButton::GetParent();
    if (painter && bar && bar->GetSafeHwnd()) {
        CClientDC dc(bar);
        painter->RepositionTabControl(this, &dc, rect);
    }
}

SIZE CSTKControlTabWorkspace::GetSize(CDC* dc) {
    CSTKTabPaintManager* painter = GetPaintManager();
    if (!painter || !painter->GetAppearanceSet())
        return CSTKControlButton::GetSize(dc);
    // The thickness runs across the bar and GetWidth along it. With a header height of 24, a
    // static frame and a width of 220, a top bar gets 220 x 26 and a left bar 26 x 220.
    const int thickness = painter->GetAppearanceSet()->GetHeaderHeight(this) + (painter->m_bStaticFrame ? 2 : 0);
    const CSTKCommandBar* bar = CSTKControlButton::GetParent();
    const int position = bar ? bar->GetPosition() : stkBarTop;
    if (position == stkBarLeft || position == stkBarRight || position == stkBarPopup)
        return SIZE{thickness, GetWidth()};
    return SIZE{GetWidth(), thickness};
}

void CSTKControlTabWorkspace::Draw(CDC* dc) {
    if (CSTKTabPaintManager* painter = GetPaintManager())
        painter->DrawTabControl(this, dc, GetRect());
    else
        CSTKControlButton::Draw(dc);
}

void CSTKControlTabWorkspace::OnClick(BOOL keyboard, POINT point) {
    if (!IsBound()) {
        CSTKControlButton::OnClick(keyboard, point);
        return;
    }
    if (keyboard)
        return;
    CSTKCommandBar* bar = CSTKControlButton::GetParent();
    if (!bar || !bar->GetSafeHwnd())
        return;
    // Synchronisation is suspended before the click is handed on, since handling the click may
    // change the active document or the tabs.
    m_pClient->SuspendSyncUntilIdle();
    // The control has no window of its own, so the tab code works with the bar's window and
    // coordinates.
    PerformClick(bar->GetSafeHwnd(), point, FALSE);
}

void CSTKControlTabWorkspace::OnMouseMove(POINT point) {
    CSTKCommandBar* bar = CSTKControlButton::GetParent();
    if (IsBound() && bar && bar->GetSafeHwnd())
        PerformMouseMove(bar->GetSafeHwnd(), point);
}

void CSTKControlTabWorkspace::OnRemoved() {
    // The client keeps no group until its next synchronisation.
    if (IsBound())
        m_pClient->SetControlWorkspace(nullptr);
    // Dropped even when IsBound was false, so no stale client pointer stays behind after removal.
    m_pClient = nullptr;
    CSTKControlButton::OnRemoved();
}

INT_PTR CSTKControlTabWorkspace::OnToolHitTest(POINT point, void* toolInfo) const {
    if (!IsBound())
        return -1;
    CSTKTabManagerItem* item = HitTest(point);
    const CSTKTabPaintManager* painter = m_pClient->GetPaintManager();
    const CSTKCommandBar* bar = CSTKControlButton::GetParent();
    if (!item || !painter || !bar || painter->m_toolBehaviour == 0)
        return 0;
    // In mode 2 a tip is given just for a tab shorter than its content: length 80 with content 120
    // goes on, 120 with 120 stops here.
    if (painter->m_toolBehaviour == 2 && item->m_nLength >= item->m_nContentLength)
        return 0;
    const CString text = GetItemTooltip(item);
    if (text.IsEmpty() || !toolInfo)
        return 0;
    CSTKToolTipContext::FillInToolInfo(static_cast<STKToolInfo*>(toolInfo), bar->GetSafeHwnd(), item->GetRect(),
                                       static_cast<UINT_PTR>(item->GetIndex()), text.GetString());
    return item->GetIndex();
}

// The null answer while unbound is what sends GetSize and Draw back to the plain button and makes
// SetRect skip the tab layout.
CSTKTabPaintManager* CSTKControlTabWorkspace::GetPaintManager() const {
    return IsBound() ? m_pClient->GetPaintManager() : nullptr;
}

void CSTKControlTabWorkspace::RedrawControl(const RECT* rect, BOOL leaving) {
    if (CSTKCommandBar* bar = CSTKControlButton::GetParent(); bar && bar->GetSafeHwnd())
        bar->Redraw(rect, leaving);
}

// Translates the bar's dock side to the group's numbering: 0 top, 1 left, 2 bottom, 3 right.
// Without a bar, or with one in another position, the answer is 0.
int CSTKControlTabWorkspace::GetPosition() const {
    const CSTKCommandBar* bar = CSTKControlButton::GetParent();
    switch (bar ? bar->GetPosition() : stkBarTop) {
    case stkBarBottom: return 2;
    case stkBarLeft: return 1;
    case stkBarRight: return 3;
    default: return 0;
    }
}

CWnd* CSTKControlTabWorkspace::GetWindow() const { return CSTKControlButton::GetParent(); }

void CSTKControlTabWorkspace::RepositionHost() {
    // Set before the layout is recalculated, so that SetRect does its work even if the rectangle
    // comes out the same. Without a bar the request stays pending until a later SetRect.
    m_bRepositionRequested = TRUE;
    CSTKCommandBar* bar = CSTKControlButton::GetParent();
    if (!bar)
        return;
    bar->OnRecalcLayout();
    // Read after the recalculation, so the repaint covers the control's current place.
    const RECT rc = GetRect();
    RedrawControl(&rc, FALSE);
}

}  // namespace VNT
