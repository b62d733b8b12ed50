/*
 * Implements the frame window that holds panes floating outside the site. A node given to Init or
 * Copy ends up under one top splitter container, which is laid out in this frame's client area;
 * changes in that content set a pending flag and post an idle message, and the idle handler then
 * refreshes title, close state and visibility once. The frame can roll up to its caption, driven
 * by two timers and a step counter shared by the collapse, expand and timer code. With themed
 * frames the non-client area is measured, hit-tested and painted here, otherwise by the system.
 * User actions are first offered to the site through the manager, which may cancel them.
 */
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/res/Strings.h"
#include "platform/window/Input.h"
#include "platform/window/Layered.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneContext.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include <algorithm>

namespace VNT {

// These three settings are static, so a change affects all floating frames at once. Hiding the pin
// button does not disable rolling up, since ToggleCollapse never looks at this flag.
win::BOOL CSTKDockingPaneMiniWnd::s_bShowPinButton = win::TRUE;
// Both times are in milliseconds. The step count is derived from them when a frame is built and
// again when it collapses or expands, so a change here does not disturb an animation already
// running.
int CSTKDockingPaneMiniWnd::s_nAnimationDuration = 128;
int CSTKDockingPaneMiniWnd::s_nAnimationInterval = 16;

namespace {

constexpr win::UINT kMiniWndCloseString = 61457;
constexpr win::WPARAM kMiniWndSysMinimize = 0xF020;
constexpr win::WPARAM kMiniWndSysMaximize = 0xF030;
constexpr win::WPARAM kMiniWndSysRestore = 0xF120;
constexpr win::DWORD kMiniWndFrameStyleBit = 0x1000;

// The two halves are cast to short so that the sign survives: on a monitor left of the primary
// one, a low word of 0xFFF6 must read as -10 and not as 65526.
win::POINT miniWndPoint(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// Records a message's result: the message is handled.
win::BOOL answered(win::LRESULT* result, win::LRESULT value) {
    *result = value;
    return win::TRUE;
}

// Number of timer ticks a roll-up is spread over: 128 / 16 gives 8. An interval of 0 counts as 1,
// which avoids a division by zero, and a duration shorter than the interval still gives one step.
int miniWndSteps() {
    const int interval = std::max(1, CSTKDockingPaneMiniWnd::s_nAnimationInterval);
    return std::max(1, CSTKDockingPaneMiniWnd::s_nAnimationDuration / interval);
}

// The visible tab groups inside node, in display order.
CSTKDockingPaneList miniWndVisibleGroups(CSTKDockingPaneBase* node) {
    // A null node gives an empty list, so callers can pass the top container without testing it.
    // An empty answer therefore means either no content or content that is entirely hidden.
    CSTKDockingPaneList groups;
    CSTKDockingPaneList visible;
    if (!node)
        return visible;
    node->FindPane(stkDockingPaneTypeTabbedContainer, &groups);
    for (CSTKDockingPaneBase* group : groups)
        if (!group->IsHidden())
            visible.push_back(group);
    return visible;
}

// Changes the window style; the frame is recalculated by the caller.
void miniWndChangeStyle(win::HWND hwnd, win::DWORD remove, win::DWORD add) {
    const win::LONG_PTR style = win::GetWindowLongPtr(hwnd, win::GWL_STYLE);
    win::SetWindowLongPtr(hwnd, win::GWL_STYLE, (style & ~static_cast<win::LONG_PTR>(remove)) | add);
}

// A null inner handle is never contained. Callers pass GetFocus() straight in, and that is null
// whenever no window of this thread has the focus.
bool miniWndContains(win::HWND outer, win::HWND inner) {
    return inner && (inner == outer || win::IsChild(outer, inner));
}

}  // namespace

// The function is looked up at run time, and the result is null where USER32 does not export it.
// UpdateOpacity then leaves the window as it is. The library is loaded only if it is not yet in
// the process.
STKSetLayeredAttributesProc STKDockingLayeredAttributes() {
    win::HMODULE user = win::GetModuleHandle("USER32");
    if (!user)
        user = win::LoadLibrary("USER32");
    return user ? reinterpret_cast<STKSetLayeredAttributesProc>(win::GetProcAddress(user, "SetLayeredWindowAttributes"))
                : nullptr;
}

CSTKDockingPaneMiniWnd::CSTKDockingPaneMiniWnd(CSTKDockingPaneLayout* layout)
    : CSTKDockingPaneBase(stkDockingPaneTypeMiniWnd, layout) {
    // The buttons are kept in this order: close, auto-hide, menu. Mouse and tip code walks the
    // list from the front and stops at the first visible button under the point.
    for (win::UINT id : {STK_IDS_DOCKINGPANE_CLOSE, STK_IDS_DOCKINGPANE_AUTOHIDE, STK_IDS_DOCKINGPANE_MENU})
        m_captionButtons.push_back(new CSTKDockingPaneCaptionButton(id, this));
    m_nSteps = miniWndSteps();
}

CSTKDockingPaneMiniWnd::~CSTKDockingPaneMiniWnd() {
    if (m_hWnd)
        DestroyWindow();
}

// True only while this frame is a node of the layout the manager currently shows. A frame in a
// spare layout, or one already taken out of its layout, is not live and must not move the focus.
bool CSTKDockingPaneMiniWnd::isLive() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    return manager && m_pLayout && manager->GetCurrentLayout() == m_pLayout && m_pLayout->HasNode(this);
}

win::BOOL CSTKDockingPaneMiniWnd::IsThemed() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    return manager && manager->m_bThemedFloatingFrames;
}

// Returns TRUE when the site cancelled the action. Without a manager there is nobody to object, so
// the answer is FALSE and the caller goes ahead.
win::BOOL CSTKDockingPaneMiniWnd::notifyAction(int action) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    return manager ? manager->NotifyAction(action, nullptr, this) : win::FALSE;
}

win::CWnd* CSTKDockingPaneMiniWnd::GetDockingSite() const {
    // The groups inside are laid out in this frame's client area.
    return const_cast<CSTKDockingPaneMiniWnd*>(this);
}

// Without a window the stored rectangle stands in: before creation it is the requested place, and
// after destruction the last place on screen, which the WM_DESTROY case saves.
win::RECT CSTKDockingPaneMiniWnd::GetWindowRect() const {
    if (!m_hWnd)
        return m_rcWindow;
    win::RECT rc{};
    win::GetWindowRect(m_hWnd, &rc);
    return rc;
}

int CSTKDockingPaneMiniWnd::GetOpacity() const { return m_nOpacity; }

// Fails when there is no manager or the site has no window, since the site becomes the frame's
// parent window. The node then stays without a window, which is why the other methods test m_hWnd
// first.
win::BOOL CSTKDockingPaneMiniWnd::Create(win::RECT rect) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    win::CWnd* site = manager ? manager->GetSite() : nullptr;
    if (!site || !site->m_hWnd)
        return win::FALSE;
    const win::DWORD exStyle = manager->IsLayoutRTL() ? STKWsExLayoutRtl : 0;
    win::DWORD style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME | kMiniWndFrameStyleBit;
    if (manager->m_bSyncActiveFloatingFrames)
        style |= win::MFS_SYNCACTIVE;
    if (!CMiniFrameWnd::CreateEx(exStyle, "STKDockingPaneMiniWnd", "", style, rect, site, 0))
        return win::FALSE;
    // The frame has its own roll-up in place of minimize, maximize and restore, so those commands
    // leave the system menu. The close item is replaced only once its text has been loaded; if
    // loading fails, the standard item stays and the window can still be closed from the menu.
    if (win::HMENU menu = win::GetSystemMenu(m_hWnd, win::FALSE)) {
        win::DeleteMenu(menu, static_cast<win::UINT>(kMiniWndSysMinimize), win::MF_BYCOMMAND);
        win::DeleteMenu(menu, static_cast<win::UINT>(kMiniWndSysMaximize), win::MF_BYCOMMAND);
        win::DeleteMenu(menu, static_cast<win::UINT>(kMiniWndSysRestore), win::MF_BYCOMMAND);
        char text[128] = {};
        if (win::LoadString(nullptr, kMiniWndCloseString, text, sizeof(text)) > 0) {
            win::DeleteMenu(menu, static_cast<win::UINT>(win::SC_CLOSE), win::MF_BYCOMMAND);
            win::AppendMenu(menu, win::MF_STRING, win::SC_CLOSE, text);
        }
    }
    m_bCloseEnabled = win::TRUE;
    // Taking WS_BORDER away breaks up WS_CAPTION, which is WS_BORDER plus WS_DLGFRAME, so the
    // system no longer supplies its caption and the themed code takes over.
    if (IsThemed())
        miniWndChangeStyle(m_hWnd, win::WS_BORDER | win::WS_THICKFRAME, 0);
    // Windows caches frame measurements, so a style change shows only after a call with
    // SWP_FRAMECHANGED. That sends WM_NCCALCSIZE, where a themed frame reserves its own border and
    // caption.
    win::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
    UpdateOpacity();
    return win::TRUE;
}

void CSTKDockingPaneMiniWnd::CreateContainer() {
    if (!m_hWnd)
        Create(m_rcWindow);
}

// Builds the content around a node. A pane is first wrapped in a tab group, a group is then
// wrapped in a splitter container, and a splitter container is used as it is, so m_pTopContainer
// is a splitter container whatever came in. The rectangle is stored before the early returns and
// before CreateContainer, which reads it.
void CSTKDockingPaneMiniWnd::Init(CSTKDockingPaneBase* node, win::RECT screenRect) {
    m_rcWindow = screenRect;
    if (!node)
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager)
        return;
    CreateContainer();
    if (node->GetType() == stkDockingPaneTypePane) {
        auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(
            manager->OnCreatePane(stkDockingPaneTypeTabbedContainer, m_pLayout));
        group->Init(static_cast<CSTKDockingPane*>(node), this);
        node = group;
    }
    CSTKDockingPaneSplitterContainer* top = nullptr;
    if (node->GetType() == stkDockingPaneTypeSplitterContainer) {
        top = static_cast<CSTKDockingPaneSplitterContainer*>(node);
    } else {
        top = static_cast<CSTKDockingPaneSplitterContainer*>(
            manager->OnCreatePane(stkDockingPaneTypeSplitterContainer, m_pLayout));
        // Known as the content first: filling it tells this frame.
        m_pTopContainer = top;
        top->m_pParentContainer = this;
        top->Init(node, win::TRUE, this);
    }
    m_pTopContainer = top;
    top->SetParentContainer(this);
    top->OnParentContainerChanged(this);
    // Title, captions and visibility are not refreshed here but in the idle handler. Several
    // changes made in a row thus lead to one InvalidatePane call, when the content is complete.
    m_bPendingUpdate = win::TRUE;
    if (m_hWnd) {
        win::PostMessage(m_hWnd, win::WM_IDLEUPDATECMDUI, 0, 0);
        DelayRecalcLayout();
    }
    OnFocusChanged();
}

// Copies place, roll-up state and content from another frame. A window is created only when this
// node belongs to the manager's current layout; in a spare layout the copy stays pure structure.
void CSTKDockingPaneMiniWnd::Copy(CSTKDockingPaneMiniWnd* source, CSTKDockingPaneMap* map) {
    if (!source)
        return;
    m_rcWindow = source->GetWindowRect();
    m_szDocking = source->m_szDocking;
    m_bCollapsed = source->m_bCollapsed;
    m_nExpandedHeight = source->m_nExpandedHeight;
    // A rolled-up frame is copied at its rolled-up size, while m_nExpandedHeight carries the full
    // height for later. With a caption height of 18 a frame at top 100 gets bottom 126, even if
    // the source happened to be slid open.
    if (m_bCollapsed) {
        CSTKDockingPanePaintManager* painter = GetPaintManager();
        m_rcWindow.bottom = m_rcWindow.top + (painter ? painter->m_nCaptionHeight : 18) + 8;
    }
    if (source->m_pTopContainer)
        if (auto* top =
                static_cast<CSTKDockingPaneSplitterContainer*>(source->m_pTopContainer->Clone(m_pLayout, map, 0))) {
            m_pTopContainer = top;
            top->SetParentContainer(this);
        }
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (manager && manager->GetCurrentLayout() == m_pLayout) {
        CreateContainer();
        if (m_pTopContainer) {
            m_pTopContainer->OnParentContainerChanged(this);
            OnChildContainerChanged(m_pTopContainer);
        }
    } else if (m_pTopContainer) {
        m_pTopContainer->m_pDockingSite = this;
    }
}

CSTKDockingPaneBase* CSTKDockingPaneMiniWnd::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD) {
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* copy = manager
                     ? static_cast<CSTKDockingPaneMiniWnd*>(manager->OnCreatePane(stkDockingPaneTypeMiniWnd, layout))
                     : nullptr;
    if (!copy)
        return nullptr;
    // The pair is source first, copy second. It is entered before Copy hands the same map on to
    // the content.
    if (map)
        map->emplace_back(this, copy);
    copy->Copy(this, map);
    return copy;
}

// Only links the two nodes. Unlike Init it creates no window, does not tell the container that its
// parent changed, and schedules no update.
void CSTKDockingPaneMiniWnd::SetTopContainer(CSTKDockingPaneSplitterContainer* top) {
    m_pTopContainer = top;
    if (!top)
        return;
    top->SetParentContainer(this);
    top->m_pDockingSite = this;
}

win::BOOL CSTKDockingPaneMiniWnd::ContainsPane(const CSTKDockingPaneBase* node) const {
    return node == this || (m_pTopContainer && m_pTopContainer->ContainsPane(node));
}

void CSTKDockingPaneMiniWnd::FindPane(int type, CSTKDockingPaneList* list) {
    CSTKDockingPaneBase::FindPane(type, list);
    if (m_pTopContainer)
        m_pTopContainer->FindPane(type, list);
}

win::BOOL CSTKDockingPaneMiniWnd::IsHidden() const { return !m_pTopContainer || m_pTopContainer->IsHidden(); }

// The window goes first, while the object is still held; its WM_DESTROY handling writes to
// m_rcWindow. The release comes last because it may drop the last reference, so nothing may touch
// the object afterwards.
void CSTKDockingPaneMiniWnd::DeletePane() {
    if (m_hWnd)
        DestroyWindow();
    InternalRelease();
}

// Does nothing for an unthemed frame, whose border the system draws. InvalidateRect covers the
// client area only, so the border and caption need the separate WM_NCPAINT from redrawFrame.
void CSTKDockingPaneMiniWnd::RedrawPane() {
    if (!m_hWnd || !IsThemed())
        return;
    win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
    redrawFrame();
}

void CSTKDockingPaneMiniWnd::redrawFrame() {
    if (m_hWnd)
        win::SendMessage(m_hWnd, win::WM_NCPAINT, 0, 0);
}

// While some content is visible, the refresh is left to the idle handler. Once the content is
// hidden or gone, the window is destroyed at once, but the node itself remains.
void CSTKDockingPaneMiniWnd::OnChildContainerChanged(CSTKDockingPaneBase*) {
    if (!m_hWnd)
        return;
    if (m_pTopContainer && !m_pTopContainer->IsHidden()) {
        m_bPendingUpdate = win::TRUE;
        win::PostMessage(m_hWnd, win::WM_IDLEUPDATECMDUI, 0, 0);
        return;
    }
    DestroyWindow();
}

// Ignores nodes other than the top container. The window is hidden rather than destroyed, and a
// rolled-up frame is unrolled so that its full height is back if it receives content again.
void CSTKDockingPaneMiniWnd::RemovePane(CSTKDockingPaneBase* node) {
    if (!node || node != m_pTopContainer)
        return;
    node->SetParentContainer(nullptr);
    m_pTopContainer = nullptr;
    if (m_hWnd)
        win::ShowWindow(m_hWnd, win::SW_HIDE);
    if (m_bCollapsed)
        ToggleCollapse();
}

// Gives a pane only when exactly one group is visible. With two or more groups no single pane
// stands for the frame, so the answer is null and callers must handle that.
CSTKDockingPane* CSTKDockingPaneMiniWnd::GetSelectedPane() const {
    const CSTKDockingPaneList groups = miniWndVisibleGroups(m_pTopContainer);
    if (groups.size() != 1)
        return nullptr;
    return static_cast<CSTKDockingPaneTabbedContainer*>(groups.front())->GetSelected();
}

win::BOOL CSTKDockingPaneMiniWnd::IsCaptionButtonVisible(CSTKDockingPaneCaptionButton* button) const {
    if (!button)
        return win::FALSE;
    switch (button->GetID()) {
    case STK_IDS_DOCKINGPANE_CLOSE: return m_bCloseEnabled;
    case STK_IDS_DOCKINGPANE_AUTOHIDE:
        // This query also has a side effect: it refreshes the pin state of the auto-hide button,
        // so the button's picture follows m_bCollapsed without ToggleCollapse having to update it.
        button->m_dwState = m_bCollapsed ? stkPinRolledUp : stkPinFloating;
        return s_bShowPinButton;
    case STK_IDS_DOCKINGPANE_MENU: {
        const CSTKDockingPane* pane = GetSelectedPane();
        return pane && (pane->GetOptions() & stkPaneHasMenuButton) ? win::TRUE : win::FALSE;
    }
    default: return win::TRUE;
    }
}

// Brings the frame in line with its content. With one visible group the frame's caption shows that
// group's title and the group hides its own caption; with several, the groups show theirs and the
// frame takes the manager's common text.
void CSTKDockingPaneMiniWnd::InvalidatePane(win::BOOL) {
    if (!m_pTopContainer || !m_hWnd)
        return;
    const CSTKDockingPaneList groups = miniWndVisibleGroups(m_pTopContainer);
    for (CSTKDockingPaneBase* group : groups)
        static_cast<CSTKDockingPaneTabbedContainer*>(group)->SetCaptionVisible(groups.size() != 1);
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    const win::CString title = groups.size() == 1
                                   ? static_cast<CSTKDockingPaneTabbedContainer*>(groups.front())->GetTitle()
                                   : (manager ? manager->m_strFloatingFrameCaption : win::CString());
    SetWindowText(title);
    if (!win::IsWindowVisible(m_hWnd) && !groups.empty())
        win::ShowWindow(m_hWnd, win::SW_SHOWNOACTIVATE);
    if (!groups.empty()) {
        CSTKDockingPaneList panes;
        m_pTopContainer->FindPane(stkDockingPaneTypePane, &panes);
        // One closable pane is enough to keep the close command enabled, since onClose skips the
        // panes that may not be closed. The menu is left alone when the command was enabled and
        // stays so.
        win::BOOL closable = win::FALSE;
        for (CSTKDockingPaneBase* node : panes)
            if (!(static_cast<CSTKDockingPane*>(node)->GetOptions() & stkPaneNoCloseable))
                closable = win::TRUE;
        if (!closable || !m_bCloseEnabled) {
            if (win::HMENU menu = win::GetSystemMenu(m_hWnd, win::FALSE))
                win::EnableMenuItem(menu, static_cast<win::UINT>(win::SC_CLOSE),
                                    win::MF_BYCOMMAND | (closable ? win::MF_ENABLED : win::MF_GRAYED));
            m_bCloseEnabled = closable;
        }
        if (!(GetStyle() & win::WS_CHILD)) {
            // Forces a layout with the current size.
            const win::RECT rc = GetWindowRect();
            win::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, win::TRUE);
        }
    }
    redrawFrame();
    OnFocusChanged();
}

// Lays the content out in the client area. Sizing the window, as ToggleCollapse does below, can
// lead back here during the pass, so the flag turns nested calls away; it must be cleared on the
// way out or the frame would never be laid out again.
void CSTKDockingPaneMiniWnd::RecalcLayout(win::BOOL) {
    if (!m_pTopContainer || m_bInRecalcLayout || !m_hWnd)
        return;
    m_bLayoutPending = win::FALSE;
    m_bInRecalcLayout = win::TRUE;
    if (m_pTopContainer->IsHidden()) {
        win::ShowWindow(m_hWnd, win::SW_HIDE);
        if (m_bCollapsed)
            ToggleCollapse();
    } else {
        win::RECT client{};
        win::GetClientRect(m_hWnd, &client);
        win::AFX_SIZEPARENTPARAMS params;
        params.rect = client;
        m_pTopContainer->OnSizeParent(this, client, &params);
        // The container is tested again because the layout call may have led to RemovePane, which
        // clears the pointer.
        if (m_pTopContainer)
            m_pTopContainer->m_rcWindow = client;
    }
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->UpdatePaneHolders();
    m_bInRecalcLayout = win::FALSE;
}

void CSTKDockingPaneMiniWnd::OnIdleUpdateCmdUI() {
    // The flag is cleared before the work, so a change reported while InvalidatePane runs sets it
    // again and is picked up by the next idle message instead of being lost.
    if (m_bPendingUpdate) {
        m_bPendingUpdate = win::FALSE;
        InvalidatePane(win::FALSE);
    }
    CMiniFrameWnd::OnIdleUpdateCmdUI();
}

void CSTKDockingPaneMiniWnd::OnFocusChanged() {
    if (!m_hWnd)
        return;
    const win::HWND focus = win::GetFocus();
    win::BOOL active = miniWndContains(m_hWnd, focus) ? win::TRUE : win::FALSE;
    // Focus in a popup opened from a pane, such as a drop-down list, still counts as focus in this
    // frame: the popup is not a child, but its owner or parent lies inside. Without this the frame
    // would turn inactive and translucent while the popup is open.
    if (!active && focus) {
        const win::HWND owner = win::GetWindow(focus, win::GW_OWNER);
        const win::HWND parent = win::GetParent(focus);
        active = miniWndContains(m_hWnd, owner) || miniWndContains(m_hWnd, parent);
    }
    if (active == m_bActive)
        return;
    m_bActive = active;
    if (IsThemed())
        redrawFrame();
    UpdateOpacity();
}

// Applies the manager's opacity to an inactive frame and full opacity to an active one. With a
// setting of 180 the frame has alpha 180 until it gets the focus, then 255. Values outside 0 to
// 255 are clamped, so 300 means opaque.
void CSTKDockingPaneMiniWnd::UpdateOpacity() {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    STKSetLayeredAttributesProc setAttributes = STKDockingLayeredAttributes();
    if (!m_hWnd || !manager || !setAttributes)
        return;
    const win::LONG_PTR exStyle = win::GetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE);
    const int alpha = std::clamp(manager->m_nFloatingFramesOpacity, 0, 255);
    // At full opacity the layered style is removed altogether. For an active frame further down
    // the style is kept and only the alpha raised, so gaining and losing focus does not switch the
    // style each time.
    if (alpha == 255) {
        if (exStyle & win::WS_EX_LAYERED)
            win::SetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE, exStyle & ~static_cast<win::LONG_PTR>(win::WS_EX_LAYERED));
        m_nOpacity = 255;
        return;
    }
    if (m_bActive) {
        if (exStyle & win::WS_EX_LAYERED)
            setAttributes(m_hWnd, 0, 255, win::LWA_ALPHA);
        m_nOpacity = 255;
        return;
    }
    // The style must be set before the alpha, because SetLayeredWindowAttributes fails on a window
    // that is not layered.
    if (!(exStyle & win::WS_EX_LAYERED))
        win::SetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE, exStyle | win::WS_EX_LAYERED);
    setAttributes(m_hWnd, 0, static_cast<win::BYTE>(alpha), win::LWA_ALPHA);
    m_nOpacity = alpha;
}

// Called for a window that already exists, after the theme setting may have changed. An unthemed
// frame is unrolled, as it does not stay rolled up; a themed one that is rolled up gets its height
// computed again, since the painter's caption height may now differ.
void CSTKDockingPaneMiniWnd::UpdateWindowStyle() {
    if (!m_hWnd)
        return;
    if (IsThemed()) {
        miniWndChangeStyle(m_hWnd, win::WS_BORDER | win::WS_THICKFRAME, 0);
    } else {
        miniWndChangeStyle(m_hWnd, 0, win::WS_BORDER | win::WS_THICKFRAME);
        if (m_bCollapsed)
            ToggleCollapse();
    }
    win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_FRAMECHANGED);
    if (IsThemed() && m_bCollapsed)
        setRollupHeight(win::FALSE);
}

// Roll-up.

int CSTKDockingPaneMiniWnd::GetRollupHeight() const {
    CSTKDockingPanePaintManager* painter = GetPaintManager();
    const int floor = (painter ? painter->m_nCaptionHeight : 18) + 8;
    return std::max(floor, m_nStep * m_nExpandedHeight / std::max(1, m_nSteps));
}

// Changes the height alone; the top left corner and the width stay, so the frame rolls towards its
// caption. Expanding passes toTop to raise the window over its neighbours, without activating it.
void CSTKDockingPaneMiniWnd::setRollupHeight(win::BOOL toTop) {
    if (!m_hWnd)
        return;
    const win::RECT rc = GetWindowRect();
    win::UINT flags = win::SWP_NOMOVE | win::SWP_NOACTIVATE;
    if (!toTop)
        flags |= win::SWP_NOZORDER;
    win::SetWindowPos(m_hWnd, toTop ? win::HWND_TOP : nullptr, 0, 0, rc.right - rc.left, GetRollupHeight(), flags);
    win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

// Switches roll-up on or off unless the site cancels. Turning it on does not shrink the window
// yet: Collapse only starts the wait for the mouse to leave.
void CSTKDockingPaneMiniWnd::ToggleCollapse() {
    const int action = m_bCollapsed ? stkPaneActionPinning : stkPaneActionUnpinning;
    if (notifyAction(action))
        return;
    if (!m_bCollapsed) {
        Collapse(win::TRUE);
    } else {
        // At m_nStep equal to m_nSteps the window is already open at full height, and the user may
        // have resized it since m_nExpandedHeight was measured, so the stored height is applied
        // only when the frame is partly or fully rolled up.
        if (m_nStep != m_nSteps && m_hWnd) {
            const win::RECT rc = GetWindowRect();
            win::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, m_nExpandedHeight,
                              win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        }
        m_bCollapsed = win::FALSE;
        m_bExpanded = win::FALSE;
        m_bCollapsing = win::FALSE;
        // Both timers must stop here, or a pending tick could roll up a frame that is no longer in
        // roll-up mode.
        if (m_hWnd) {
            win::KillTimer(m_hWnd, stkMiniWndTimerLeave);
            win::KillTimer(m_hWnd, stkMiniWndTimerAnimate);
        }
    }
    redrawFrame();
    // Relies on the finished action being numbered one above its request: 8 pinning and 9 pinned,
    // 18 unpinning and 19 unpinned.
    notifyAction(action + 1);
}

// Records the full height and enters roll-up mode. Without delay, and if the site agrees, the
// frame jumps straight to its smallest height. Otherwise it stays open and the leave timer takes
// over: 6 ticks of 100 ms with the mouse outside, about 0.6 seconds.
void CSTKDockingPaneMiniWnd::Collapse(win::BOOL delayed) {
    m_nSteps = m_nStep = miniWndSteps();
    const win::RECT rc = GetWindowRect();
    m_nExpandedHeight = rc.bottom - rc.top;
    m_bCollapsed = win::TRUE;
    m_bExpanded = win::TRUE;
    if (!delayed && !notifyAction(stkPaneActionCollapsing)) {
        m_nStep = 0;
        setRollupHeight(win::FALSE);
        if (m_hWnd) {
            win::KillTimer(m_hWnd, stkMiniWndTimerAnimate);
            win::KillTimer(m_hWnd, stkMiniWndTimerLeave);
        }
        notifyAction(stkPaneActionCollapsed);
        return;
    }
    if (m_bCollapsing) {
        m_bCollapsing = win::FALSE;
        if (m_hWnd)
            win::KillTimer(m_hWnd, stkMiniWndTimerAnimate);
        notifyAction(stkPaneActionCollapsed);
    }
    m_nLeaveCountdown = 6;
    if (m_hWnd)
        win::SetTimer(m_hWnd, stkMiniWndTimerLeave, 100, nullptr);
}

// Opens a fully rolled-up frame in one jump, without animation. A step above 0 means it is open or
// still sliding shut, and then the call is ignored; this matters because each mouse move over the
// non-client area calls it.
void CSTKDockingPaneMiniWnd::Expand() {
    if (!m_bCollapsed || m_nStep > 0)
        return;
    // The animation reaches step 0 one tick before it reports its end. If the mouse arrives in
    // between, the collapse is finished here first, so the site gets the collapsed notice before
    // the expanding one.
    if (m_bCollapsing) {
        m_bCollapsing = win::FALSE;
        m_bExpanded = win::FALSE;
        if (m_hWnd)
            win::KillTimer(m_hWnd, stkMiniWndTimerAnimate);
        notifyAction(stkPaneActionCollapsed);
    }
    if (notifyAction(stkPaneActionExpanding))
        return;
    m_bExpanded = win::TRUE;
    m_nSteps = m_nStep = miniWndSteps();
    setRollupHeight(win::TRUE);
    // Opening grants a longer wait than Collapse does: 8 ticks, about 0.8 seconds outside the
    // window, before it closes again.
    m_nLeaveCountdown = 8;
    if (m_hWnd)
        win::SetTimer(m_hWnd, stkMiniWndTimerLeave, 100, nullptr);
    notifyAction(stkPaneActionExpanded);
}

void CSTKDockingPaneMiniWnd::onTimer(win::UINT_PTR id) {
    if (!m_hWnd)
        return;
    // Polls the cursor because a window gets no WM_NCMOUSEMOVE once the mouse is elsewhere. When
    // the cursor has left the caption band, the point (-1, -1), outside all buttons, clears the
    // hot state and the timer ends itself.
    if (id == stkMiniWndTimerButtonHover) {
        win::POINT pt{};
        win::GetCursorPos(&pt);
        const win::RECT rc = GetWindowRect();
        CSTKDockingPanePaintManager* painter = GetPaintManager();
        const int band = (painter ? painter->m_nCaptionHeight : 18) + 4;
        if (!(pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.top + band)) {
            for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
                button->CheckForMouseOver(win::POINT{-1, -1});
            win::KillTimer(m_hWnd, stkMiniWndTimerButtonHover);
            redrawFrame();
        }
        return;
    }
    if (id == stkMiniWndTimerLeave) {
        win::POINT pt{};
        win::GetCursorPos(&pt);
        const win::RECT rc = GetWindowRect();
        const bool inside = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
        // The countdown pauses while the frame has the focus, the mouse is over it or captured, or
        // a collapse is running. It is not reset, so the ticks already spent outside still count
        // when the mouse leaves again.
        if (miniWndContains(m_hWnd, win::GetFocus()) || m_bCollapsing || inside || win::GetCapture())
            return;
        if (--m_nLeaveCountdown > 0)
            return;
        if (notifyAction(stkPaneActionCollapsing)) {
            // The site keeps it open: the wait starts again.
            m_nLeaveCountdown = 6;
            return;
        }
        // Measured again at this moment because the user may have resized the open frame since the
        // last measurement; the next expansion must return to that height.
        if (m_nStep == m_nSteps)
            m_nExpandedHeight = rc.bottom - rc.top;
        m_bCollapsing = win::TRUE;
        win::SetTimer(m_hWnd, stkMiniWndTimerAnimate, static_cast<win::UINT>(std::max(1, s_nAnimationInterval)),
                      nullptr);
        win::KillTimer(m_hWnd, stkMiniWndTimerLeave);
        return;
    }
    if (id == stkMiniWndTimerAnimate && m_bCollapsing) {
        // With 8 steps and a height of 400 the first tick gives 7 * 400 / 8 = 350. Step 0 still
        // sets a height, and the tick after it, which would make the step -1, ends the animation
        // and tells the site.
        if (--m_nStep < 0) {
            m_nStep = 0;
            m_bCollapsing = win::FALSE;
            m_bExpanded = win::FALSE;
            win::KillTimer(m_hWnd, stkMiniWndTimerAnimate);
            notifyAction(stkPaneActionCollapsed);
            return;
        }
        setRollupHeight(win::FALSE);
    }
}

// Messages.

void CSTKDockingPaneMiniWnd::onClose() {
    if (!m_pTopContainer)
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager)
        return;
    CSTKDockingPaneList panes;
    m_pTopContainer->FindPane(stkDockingPaneTypePane, &panes);
    // Each pane is held while the site answers: it may close others.
    for (CSTKDockingPaneBase* node : panes) {
        auto* pane = static_cast<CSTKDockingPane*>(node);
        pane->InternalAddRef();
        // The layout is asked again for each pane, since the list was made before the first notice
        // and a pane may have left the layout since. The site is only consulted about panes that
        // pass the first tests.
        if (!(pane->GetOptions() & stkPaneNoCloseable) && m_pLayout && m_pLayout->HasNode(pane) &&
            !manager->NotifyAction(stkPaneActionClosing, pane)) {
            pane->Close();
            manager->NotifyAction(stkPaneActionClosed, pane);
        }
        pane->InternalRelease();
    }
}

// Only used for themed frames. The corners are tested before the sides, as a corner point also
// satisfies both side tests. The 3-pixel edge equals the border that onNcCalcSize reserves.
win::LRESULT CSTKDockingPaneMiniWnd::onNcHitTest(win::POINT screen) {
    const win::RECT rc = GetWindowRect();
    const int b = 3;
    const bool left = screen.x < rc.left + b;
    const bool right = screen.x >= rc.right - b;
    const bool top = screen.y < rc.top + b;
    const bool bottom = screen.y >= rc.bottom - b;
    if (top && left)
        return win::HTTOPLEFT;
    if (top && right)
        return win::HTTOPRIGHT;
    if (bottom && left)
        return win::HTBOTTOMLEFT;
    if (bottom && right)
        return win::HTBOTTOMRIGHT;
    if (left)
        return win::HTLEFT;
    if (right)
        return win::HTRIGHT;
    if (top)
        return win::HTTOP;
    if (bottom)
        return win::HTBOTTOM;
    // The point is packed again the way miniWndPoint unpacked it. The masks keep a negative x from
    // spilling its sign bits into the half that holds y.
    const win::LRESULT hit = DefWindowProc(win::WM_NCHITTEST, 0,
                                           static_cast<win::LPARAM>((screen.x & 0xFFFF) | ((screen.y & 0xFFFF) << 16)));
    if (hit != win::HTNOWHERE)
        return hit;
    CSTKDockingPanePaintManager* painter = GetPaintManager();
    // The system does not know the themed caption, so its band is recognised here; with a caption
    // height of 18 it ends 22 pixels below the window's top. Dragging, the context menu and double
    // clicks depend on this HTCAPTION answer.
    return screen.y < rc.top + (painter ? painter->m_nCaptionHeight : 18) + 4 ? win::HTCAPTION : win::HTNOWHERE;
}

win::BOOL CSTKDockingPaneMiniWnd::onNcLButtonDown(win::LRESULT hit, win::POINT screen) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager)
        return win::FALSE;
    if (IsThemed()) {
        win::POINT pt = screen;
        STKScreenToWindow(m_hWnd, pt);
        for (CSTKDockingPaneCaptionButton* button : m_captionButtons) {
            if (!button->IsVisible() || !button->PtInRect(pt))
                continue;
            // A disabled button still consumes the click, otherwise a press on it would go on to
            // the caption code and start a drag.
            if (!button->IsEnabled())
                return win::TRUE;
            // Tracking and the click can close panes and with them this frame, so the object is
            // held until both are done. The window is tested again after Track, because it may
            // have been destroyed while the button was held down.
            InternalAddRef();
            if (!OnCaptionButtonDown(button) && button->Track(this, pt, win::FALSE) && m_hWnd)
                OnCaptionButtonClick(button);
            InternalRelease();
            return win::TRUE;
        }
    }
    if (hit != win::HTCAPTION)
        return win::FALSE;
    // The site's top-level window is activated first and this frame raised afterwards, so that
    // activating the site does not leave the dragged frame behind others.
    if (win::CWnd* site = manager->GetSite())
        if (site->m_hWnd)
            win::SetActiveWindow(win::GetAncestor(site->m_hWnd, win::GA_ROOT));
    win::SetWindowPos(m_hWnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    // The docking context moves the content instead of the system's own move loop, and the message
    // counts as handled even if there is nothing to drag.
    if (m_pTopContainer)
        if (CSTKDockingPaneContext* context = manager->GetDockingContext())
            context->Drag(m_pTopContainer, screen);
    return win::TRUE;
}

void CSTKDockingPaneMiniWnd::OnCaptionButtonClick(CSTKDockingPaneCaptionButton* button) {
    if (!button)
        return;
    if (button->GetID() == STK_IDS_DOCKINGPANE_CLOSE)
        onClose();
    else if (button->GetID() == STK_IDS_DOCKINGPANE_AUTOHIDE)
        ToggleCollapse();
}

// TRUE means the press is dealt with and the caller must not track the button. This holds for the
// menu button even when no pane can be determined; the other buttons act on release, through
// OnCaptionButtonClick.
win::BOOL CSTKDockingPaneMiniWnd::OnCaptionButtonDown(CSTKDockingPaneCaptionButton* button) {
    if (!button || button->GetID() != STK_IDS_DOCKINGPANE_MENU)
        return win::FALSE;
    CSTKDockingPane* pane = GetSelectedPane();
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!pane || !manager || !m_hWnd)
        return win::TRUE;
    m_bActive = win::TRUE;
    // The button's rectangle is relative to the window and is moved to screen coordinates for the
    // menu. The menu hangs from the button's lower left corner, or its lower right one in a
    // mirrored window, and the site gets the rectangle to keep the menu clear of it.
    win::RECT rc = button->GetRect();
    const win::RECT frame = GetWindowRect();
    STKOffsetRect(&rc, frame.left, frame.top);
    STK_DOCKINGPANE_MENU menu;
    menu.pane = pane;
    const bool rtl = (win::GetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE) & STKWsExLayoutRtl) != 0;
    menu.x = rtl ? rc.right : rc.left;
    menu.y = rc.bottom;
    menu.rcExclude = rc;
    button->m_bPressed = win::TRUE;
    redrawFrame();
    // NotifyOwner returns only after the site has answered, and its menu may close the pane, so
    // the pane is held meanwhile. The pressed state spans the call, so the button looks held down
    // while the menu is open.
    pane->InternalAddRef();
    manager->NotifyOwner(STK_DPN_CONTEXTMENU, reinterpret_cast<win::LPARAM>(&menu));
    pane->InternalRelease();
    button->m_bPressed = win::FALSE;
    redrawFrame();
    return win::TRUE;
}

// Answers the button's id as the hit code, or -1 for no tip. Unthemed frames have no buttons of
// their own to explain.
win::INT_PTR CSTKDockingPaneMiniWnd::OnToolHitTest(win::CPoint point, void* toolInfo) const {
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!IsThemed() || !info || !m_hWnd)
        return -1;
    // Buttons are placed in window coordinates: moved to the screen, then
    // into the client area (a mirrored window swaps the sides).
    const win::RECT frame = GetWindowRect();
    for (CSTKDockingPaneCaptionButton* button : m_captionButtons) {
        if (!button->IsVisible())
            continue;
        win::RECT rc = button->GetRect();
        win::POINT corners[2] = {{frame.left + rc.left, frame.top + rc.top},
                                 {frame.left + rc.right, frame.top + rc.bottom}};
        win::ScreenToClient(m_hWnd, &corners[0]);
        win::ScreenToClient(m_hWnd, &corners[1]);
        // In a mirrored window the client x axis runs the other way, so the left corner can come
        // out with the larger x. Ordering the two values keeps the rectangle valid for the test
        // below.
        rc = win::RECT{std::min(corners[0].x, corners[1].x), corners[0].y, std::max(corners[0].x, corners[1].x),
                       corners[1].y};
        if (point.x < rc.left || point.x >= rc.right || point.y < rc.top || point.y >= rc.bottom)
            continue;
        const win::CString text = CSTKResourceManager::Instance().LoadString(button->GetID());
        if (text.IsEmpty())
            return -1;
        CSTKToolTipContext::FillInToolInfo(info, m_hWnd, rc, button->GetID(), text.GetString());
        return static_cast<win::INT_PTR>(button->GetID());
    }
    return -1;
}

// The caption's context menu, for the selected pane or the active group's;
// true when the owner showed one.
bool CSTKDockingPaneMiniWnd::onCaptionMenu(CSTKDockingPaneManager& manager, win::POINT pt) {
    CSTKDockingPane* pane = GetSelectedPane();
    if (!pane) {
        for (CSTKDockingPaneBase* group : miniWndVisibleGroups(m_pTopContainer))
            if (static_cast<CSTKDockingPaneTabbedContainer*>(group)->IsActive()) {
                pane = static_cast<CSTKDockingPaneTabbedContainer*>(group)->GetSelected();
                break;
            }
    }
    if (!pane)
        return false;
    // The pane is held because both the focus change and the site's answer run foreign code. An
    // answer of 0 means no menu was shown, and the click then goes on to the mini frame.
    pane->InternalAddRef();
    pane->SetFocus();
    STK_DOCKINGPANE_MENU menu;
    menu.pane = pane;
    menu.x = pt.x;
    menu.y = pt.y;
    const win::LRESULT answer = manager.NotifyOwner(STK_DPN_CONTEXTMENU, reinterpret_cast<win::LPARAM>(&menu));
    pane->InternalRelease();
    return answer != 0;
}

// A double click on the caption expands a collapsed window, else docks
// the window's panes again.
void CSTKDockingPaneMiniWnd::onCaptionDblClk(CSTKDockingPaneManager& manager) {
    if (m_bCollapsed)
        ToggleCollapse();
    else if (m_pTopContainer)
        manager.ToggleDocking(m_pTopContainer);
}

// A themed frame's caption buttons turn hot under the mouse; the window
// expands.
void CSTKDockingPaneMiniWnd::onNcMouseMove(bool themed, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    *result = DefWindowProc(win::WM_NCMOUSEMOVE, wParam, lParam);
    if (themed) {
        win::POINT pt = miniWndPoint(lParam);
        STKScreenToWindow(m_hWnd, pt);
        bool changed = false;
        for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
            if (button->IsVisible() && button->CheckForMouseOver(pt))
                changed = true;
        if (changed) {
            // Starts the polling that later cools the button down. It starts only on a change,
            // when a button has just become hot or stopped being so.
            win::SetTimer(m_hWnd, stkMiniWndTimerButtonHover, 100, nullptr);
            redrawFrame();
        }
    }
    Expand();
}

// A themed frame: a 3-pixel border and the caption.
void CSTKDockingPaneMiniWnd::onNcCalcSize(win::LPARAM lParam) {
    if (auto* rc = reinterpret_cast<win::RECT*>(lParam)) {
        // With a caption height of 18 a window rectangle of (100, 100, 400, 300) leaves the client
        // area (103, 123, 397, 297). The max and min calls keep a very small window from getting
        // an inverted rectangle. The cast fits both forms of the message, as NCCALCSIZE_PARAMS
        // begins with the same rectangle.
        CSTKDockingPanePaintManager* painter = GetPaintManager();
        *rc = win::RECT{rc->left + 3, rc->top + 3, std::max(rc->left + 3, rc->right - 3),
                        std::max(rc->top + 3, rc->bottom - 3)};
        rc->top = std::min(rc->bottom, rc->top + (painter ? painter->m_nCaptionHeight : 18) + 2);
    }
}

void CSTKDockingPaneMiniWnd::onNcPaint() {
    if (CSTKDockingPanePaintManager* painter = GetPaintManager()) {
        // A window DC has its origin at the window's corner, not the client area's, so the frame
        // rectangle handed to the painter starts at 0, 0.
        win::CWindowDC dc(this);
        const win::RECT rc = GetWindowRect();
        painter->DrawFloatingFrame(&dc, this, win::RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top});
    }
}

// The focus goes on to the selected pane.
void CSTKDockingPaneMiniWnd::onSetFocus(CSTKDockingPaneManager* manager, win::WPARAM wParam, win::LPARAM lParam,
                                        win::LRESULT* result) {
    CMiniFrameWnd::OnWndMsg(win::WM_SETFOCUS, wParam, lParam, result);
    // A frame that is not in the current layout keeps the focus to itself. With several visible
    // groups there is no selected pane, and the focus is not passed on either.
    if (m_pTopContainer && isLive())
        if (CSTKDockingPane* pane = GetSelectedPane())
            pane->SetFocus();
    if (manager)
        manager->UpdateFocus();
}

// The frame's tracking size holds the panes' own limits.
void CSTKDockingPaneMiniWnd::onGetMinMaxInfo(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    const win::BOOL handled = CMiniFrameWnd::OnWndMsg(win::WM_GETMINMAXINFO, wParam, lParam, result);
    if (!handled)
        *result = DefWindowProc(win::WM_GETMINMAXINFO, wParam, lParam);
    auto* info = reinterpret_cast<win::MINMAXINFO*>(lParam);
    // The limits are left out while the frame is rolled up or rolling up, because the panes'
    // minimum height would stop it from shrinking to its caption.
    if (info && m_pTopContainer && m_hWnd && !(m_bCollapsed && !m_bExpanded) && !m_bCollapsing) {
        win::MINMAXINFO inner{};
        inner.ptMinTrackSize = win::POINT{0, 0};
        inner.ptMaxTrackSize = win::POINT{32000, 32000};
        m_pTopContainer->GetMinMaxInfo(&inner);
        win::RECT window{};
        win::RECT client{};
        win::GetWindowRect(m_hWnd, &window);
        win::GetClientRect(m_hWnd, &client);
        // Converts the panes' client limits to window limits by adding the frame's thickness. A
        // themed frame with caption 18 adds 6 across and 26 down, so a minimum of 100 by 80
        // becomes 106 by 106. The existing limits are only ever tightened.
        const int dx = (window.right - window.left) - client.right;
        const int dy = (window.bottom - window.top) - client.bottom;
        info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, inner.ptMinTrackSize.x + dx);
        info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, inner.ptMinTrackSize.y + dy);
        info->ptMaxTrackSize.x = std::min(info->ptMaxTrackSize.x, inner.ptMaxTrackSize.x + dx);
        info->ptMaxTrackSize.y = std::min(info->ptMaxTrackSize.y, inner.ptMaxTrackSize.y + dy);
    }
}

// The sizing rectangle snaps as the docking context says.
void CSTKDockingPaneMiniWnd::onSizing(CSTKDockingPaneManager* manager, win::WPARAM wParam, win::LPARAM lParam,
                                      win::LRESULT* result) {
    const win::BOOL handled = CMiniFrameWnd::OnWndMsg(win::WM_SIZING, wParam, lParam, result);
    if (!handled)
        *result = DefWindowProc(win::WM_SIZING, wParam, lParam);
    if (manager && lParam)
        if (CSTKDockingPaneContext* context = manager->GetDockingContext())
            context->SnapSizingRect(this, static_cast<win::UINT>(wParam), reinterpret_cast<win::RECT*>(lParam));
}

// One line a message; a case that breaks out of the switch leaves the
// message to the mini frame.
win::BOOL CSTKDockingPaneMiniWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                           win::LRESULT* result) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // The tip context sees each message before the switch, so tips also react to messages that are
    // answered here and never reach the mini frame.
    if (manager && manager->GetToolTipContext())
        manager->GetToolTipContext()->FilterToolTipMessage(this, message, wParam, lParam);
    const bool themed = IsThemed() != 0;
    // Includes the manager test, so the caption cases below can dereference the pointer without a
    // check of their own.
    const bool onCaption = wParam == static_cast<win::WPARAM>(win::HTCAPTION) && manager;
    switch (message) {
    case win::WM_CLOSE: onClose(); return answered(result, 0);
    case win::WM_NCLBUTTONDOWN:
        if (onNcLButtonDown(static_cast<win::LRESULT>(wParam), miniWndPoint(lParam)))
            return answered(result, 0);
        break;
    case win::WM_NCRBUTTONDOWN:
        if (onCaption && onCaptionMenu(*manager, miniWndPoint(lParam)))
            return answered(result, 0);
        break;
    case win::WM_NCLBUTTONDBLCLK:
        if (!onCaption)
            break;
        onCaptionDblClk(*manager);
        return answered(result, 0);
    case win::WM_NCMOUSEMOVE: onNcMouseMove(themed, wParam, lParam, result); return win::TRUE;
    case win::WM_NCHITTEST:
        if (!themed)
            break;
        return answered(result, onNcHitTest(miniWndPoint(lParam)));
    case win::WM_NCCALCSIZE:
        if (!themed)
            break;
        onNcCalcSize(lParam);
        return answered(result, 0);
    case win::WM_NCPAINT:
        if (!themed)
            break;
        onNcPaint();
        return answered(result, 0);
    case win::WM_NCACTIVATE:
        if (!themed)
            break;
        // The default handling would paint the system caption over the themed one. Answering TRUE
        // lets the change of activation proceed without it.
        return answered(result, win::TRUE);
    case win::WM_SETFOCUS: onSetFocus(manager, wParam, lParam, result); return answered(result, 0);
    case win::WM_TIMER: onTimer(static_cast<win::UINT_PTR>(wParam)); break;
    case win::WM_GETMINMAXINFO: onGetMinMaxInfo(wParam, lParam, result); return win::TRUE;
    case win::WM_SIZING: onSizing(manager, wParam, lParam, result); return win::TRUE;
    case win::WM_DESTROY:
        // Last chance to read the position while the window exists. GetWindowRect falls back on
        // this value afterwards, and CreateContainer uses it to open the frame in the same place.
        if (m_hWnd)
            win::GetWindowRect(m_hWnd, &m_rcWindow);
        break;
    default: break;
    }
    return CMiniFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
