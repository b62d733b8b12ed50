/*
 * Implements the leaf pane, which keeps its title, icon, options and sizes and steers the
 * application's window held in m_hwndChild. Attach stores that window and puts it under the
 * container's window or, for a closed pane, under the manager's; SetParentContainer does the same
 * when the pane changes hands, and OnSizeParent fits the window to the rectangle handed down by
 * the layout. Close and Select are passed on to the manager. The stored handle can outlive its
 * window, so code that moves, shows or enables it tests IsWindow first.
 */
#include "toolkit/dockingpane/panes/DockingPane.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"

namespace VNT {

namespace {

// SendMessage reaches one window, so the function calls itself for the children, parent first. MFC
// views do their first update on this message.
void dockPaneSendInitialUpdate(win::HWND hwnd) {
    win::SendMessage(hwnd, win::WM_INITIALUPDATE, 0, 0);
    for (win::HWND child = win::GetWindow(hwnd, win::GW_CHILD); child; child = win::GetWindow(child, win::GW_HWNDNEXT))
        dockPaneSendInitialUpdate(child);
}

}  // namespace

CSTKDockingPane::CSTKDockingPane(CSTKDockingPaneLayout* layout) : CSTKDockingPaneBase(stkDockingPaneTypePane, layout) {}

CSTKDockingPane::~CSTKDockingPane() = default;

// A closed pane has no container window; OnSizeParent then leaves the child window where it is.
win::HWND CSTKDockingPane::containerWindow() const {
    if (m_pParentContainer)
        return m_pParentContainer->GetPaneHwnd();
    return nullptr;
}

// Focus already inside the child window stays put, so that a control within the pane does not lose
// it to the pane's outer window.
void CSTKDockingPane::SetFocus() {
    if (!m_hwndChild || !win::IsWindow(m_hwndChild))
        return;
    const win::HWND focus = win::GetFocus();
    if (focus != m_hwndChild && !win::IsChild(m_hwndChild, focus))
        win::SetFocus(m_hwndChild);
}

// The stored title may hold a long and a short form split by a line feed: "Output Window\nOutput"
// gives "Output Window" here and "Output" from GetShortTitle. Without a line feed both answer the
// whole string.
win::CString CSTKDockingPane::GetTitle() const {
    const int lf = m_strTitle.Find('\n');
    return lf < 0 ? m_strTitle : m_strTitle.Left(lf);
}

win::CString CSTKDockingPane::GetShortTitle() const {
    const int lf = m_strTitle.Find('\n');
    return lf < 0 ? m_strTitle : m_strTitle.Mid(lf + 1);
}

CSTKImageManagerIcon* CSTKDockingPane::GetIcon(int width) const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager)
        return nullptr;
    // An icon id of -1 means that none was set, and the pane's id serves instead.
    return manager->GetIcon(static_cast<win::UINT>(m_nIconID == -1 ? m_nID : m_nIconID), width);
}

// Tries three sources in order: the colour set on the pane, the child window's answer, an
// automatic code. Default message processing answers zero, so zero counts as no answer.
win::COLORREF CSTKDockingPane::GetItemColor() const {
    if (m_clrItemTab != static_cast<win::COLORREF>(-1))
        return m_clrItemTab;
    if (m_hwndChild && win::IsWindow(m_hwndChild)) {
        const win::LRESULT answer = win::SendMessage(m_hwndChild, STK_WM_GETTABCOLOR, 0, 0);
        if (answer != 0)
            return static_cast<win::COLORREF>(answer);
    }
    // The code lies above the 24 bits of an RGB value and cannot be mistaken for one: id 10 gives
    // 10 % 8 = 2, hence 0x1000002.
    return STK_TABCOLOR_AUTOMATIC + static_cast<win::COLORREF>(m_nID % 8);
}

void CSTKDockingPane::Copy(const CSTKDockingPane* source) {
    m_szDocking = source->m_szDocking;
    m_strTitle = source->m_strTitle;
    m_nIconID = source->m_nIconID;
    m_dwOptions = source->m_dwOptions;
    m_nTag = source->m_nTag;
    m_nID = source->m_nID;
    m_dwEnabled = source->m_dwEnabled;
    m_ptMinTrackSize = source->m_ptMinTrackSize;
    m_ptMaxTrackSize = source->m_ptMaxTrackSize;
    // Two panes must not steer one window, so the copy starts without one and gets its own through
    // Attach.
    m_hwndChild = nullptr;
}

void CSTKDockingPane::GetMinMaxInfo(win::MINMAXINFO* info) const {
    *info = win::MINMAXINFO{};
    info->ptMinTrackSize = m_ptMinTrackSize;
    info->ptMaxTrackSize = m_ptMaxTrackSize;
}

// Asks the parent, so a closed pane has no docking site.
win::CWnd* CSTKDockingPane::GetDockingSite() const {
    return m_pParentContainer ? m_pParentContainer->GetDockingSite() : nullptr;
}

win::BOOL CSTKDockingPane::IsAutoHidden() const {
    return m_pParentContainer ? m_pParentContainer->IsAutoHidden() : win::FALSE;
}

// rect is in client coordinates of site, while the child window lives in the container's window,
// hence the mapping. Site and rectangle are stored even when there is no window to move yet.
void CSTKDockingPane::OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS*) {
    SetDockingSite(site);
    m_rcWindow = rect;
    const win::HWND parent = containerWindow();
    if (!site || !site->m_hWnd || !parent || !m_hwndChild || !win::IsWindow(m_hwndChild))
        return;
    win::RECT rc = rect;
    // Given exactly two points, MapWindowPoints treats them as a rectangle and keeps left and
    // right in order between mirrored windows.
    win::MapWindowPoints(site->m_hWnd, parent, reinterpret_cast<win::POINT*>(&rc), 2);
    win::RECT current{};
    win::GetWindowRect(m_hwndChild, &current);
    // GetWindowRect answers in screen coordinates, for which the null source window stands; both
    // rectangles must be relative to parent before they are compared.
    win::MapWindowPoints(nullptr, parent, reinterpret_cast<win::POINT*>(&current), 2);
    if (!STKRectEqual(current, rc))
        win::MoveWindow(m_hwndChild, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, win::TRUE);
    // Attach does not look at m_dwEnabled, so a newly attached window takes on the client bit
    // here.
    win::EnableWindow(m_hwndChild, (m_dwEnabled & stkPaneEnableClient) != 0);
}

// A null parent closes the pane.
void CSTKDockingPane::SetParentContainer(CSTKDockingPaneBase* parent) {
    m_pParentContainer = parent;
    if (!m_hwndChild || !win::IsWindow(m_hwndChild))
        return;
    if (parent) {
        if (const win::HWND hwnd = parent->GetPaneHwnd())
            win::SetParent(m_hwndChild, hwnd);
        return;
    }
    // The window is parked under the manager's window, because Windows would destroy it together
    // with the old container's window.
    win::ShowWindow(m_hwndChild, win::SW_HIDE);
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (manager && manager->m_hWnd)
        win::SetParent(m_hwndChild, manager->m_hWnd);
    m_pDockingSite = nullptr;
}

// The copy is created by the manager of the target layout, not by that of this pane; without one
// the answer is null. The map pairs the original with its copy.
CSTKDockingPaneBase* CSTKDockingPane::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD) {
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* pane =
        manager ? static_cast<CSTKDockingPane*>(manager->OnCreatePane(stkDockingPaneTypePane, layout)) : nullptr;
    if (!pane)
        return nullptr;
    pane->Copy(this);
    if (map)
        map->emplace_back(this, pane);
    return pane;
}

// The title changes when a string resource of that id loads; otherwise the previous one stays.
void CSTKDockingPane::SetID(int id) {
    m_nID = id;
    win::CString title;
    if (id > 0 && title.LoadString(static_cast<win::UINT>(id)))
        m_strTitle = title;
}

void CSTKDockingPane::SetWindowRect(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive: 10, 20, 210, 120 gives a docking size of 200 by 100.
    m_rcWindow = win::RECT{left, top, right, bottom};
    m_szDocking = win::SIZE{right - left, bottom - top};
}

void CSTKDockingPane::Attach(win::CWnd* wnd) {
    if (wnd)
        Attach(wnd->m_hWnd);
}

// Replaces the stored handle without hiding or reparenting a window attached before; Detach is
// what gives that one back to the site.
void CSTKDockingPane::Attach(win::HWND wnd) {
    if (!wnd || !win::IsWindow(wnd))
        return;
    m_hwndChild = wnd;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (manager)
        manager->RedrawPanes();
    // Only the selected pane of a group shows its window.
    if (!IsSelected())
        win::ShowWindow(m_hwndChild, win::SW_HIDE);
    if (m_pParentContainer) {
        if (const win::HWND parent = m_pParentContainer->GetPaneHwnd())
            win::SetParent(m_hwndChild, parent);
    } else if (manager && manager->m_hWnd) {
        win::SetParent(m_hwndChild, manager->m_hWnd);
    }
    // A window attached after the manager's initial update has missed it and gets a pass of its
    // own.
    if (manager && manager->m_bInitialUpdateCalled)
        dockPaneSendInitialUpdate(m_hwndChild);
}

// A context from the caller takes precedence over viewClass and document, which merely fill a
// local one.
win::CWnd* CSTKDockingPane::AttachView(win::CWnd* parent, win::CRuntimeClass* viewClass, win::CDocument* document,
                                       win::CCreateContext* context) {
    if (!context && !viewClass)
        return nullptr;
    // Declared out here because Create reads it through the pointer after the block that fills it.
    win::CCreateContext made;
    if (!context) {
        made.m_pNewViewClass = viewClass;
        made.m_pCurrentDoc = document;
        made.m_pNewDocTemplate = document ? document->GetDocTemplate() : nullptr;
        context = &made;
    }
    auto* frame = new win::CFrameWnd;  // deleted with its window
    const bool created = win::AfxCreateOwnedWindow(frame, [&] {
        return frame->Create(nullptr, nullptr, win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN,
                             win::RECT{0, 0, 0, 0}, parent, nullptr, 0, context) != win::FALSE;
    });
    if (!created)
        return nullptr;
    const win::LONG_PTR exStyle = win::GetWindowLongPtr(frame->m_hWnd, win::GWL_EXSTYLE);
    win::SetWindowLongPtr(frame->m_hWnd, win::GWL_EXSTYLE,
                          exStyle & ~static_cast<win::LONG_PTR>(win::WS_EX_CLIENTEDGE));
    Attach(frame);
    win::CWnd* view = frame->GetDlgItem(static_cast<int>(win::AFX_IDW_PANE_FIRST));
    // The frame's first pane need not be a view; another kind of window is returned without
    // becoming the active view.
    if (auto* asView = dynamic_cast<win::CView*>(view))
        frame->SetActiveView(asView, win::FALSE);
    return view;
}

// Gives the window back to the site, hidden, instead of destroying it. The handle is cleared
// before the redraw, which therefore finds a pane without window.
void CSTKDockingPane::Detach() {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (m_hwndChild && win::IsWindow(m_hwndChild)) {
        win::ShowWindow(m_hwndChild, win::SW_HIDE);
        if (manager && manager->GetSite() && manager->GetSite()->m_hWnd)
            win::SetParent(m_hwndChild, manager->GetSite()->m_hWnd);
    }
    m_hwndChild = nullptr;
    if (manager)
        manager->RedrawPanes();
}

void CSTKDockingPane::ShowWindow(win::BOOL show) {
    if (show) {
        if (CSTKDockingPaneManager* manager = GetDockingPaneManager()) {
            // The site may destroy everything while it answers.
            InternalAddRef();
            manager->NotifyOwner(STK_DPN_SHOWWINDOW, reinterpret_cast<win::LPARAM>(this));
            // The count includes the reference just taken. At 1 that is the last one, so the
            // release below deletes the pane and no member may be touched after it.
            const bool alive = m_dwRef > 1;
            InternalRelease();
            if (!alive)
                return;
        }
    }
    // Tested after the notification, since the site may have attached the window just then.
    if (m_hwndChild && win::IsWindow(m_hwndChild))
        win::ShowWindow(m_hwndChild, show ? win::SW_SHOW : win::SW_HIDE);
}

void CSTKDockingPane::Close() {
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->ClosePane(this);
}

void CSTKDockingPane::Select() {
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->ShowPane(this, win::TRUE);
}

win::BOOL CSTKDockingPane::IsFocus() const {
    if (!m_hwndChild)
        return win::FALSE;
    const win::HWND focus = win::GetFocus();
    return focus && (focus == m_hwndChild || win::IsChild(m_hwndChild, focus));
}

// The type test has to come before the cast, as selection belongs to tab groups. A closed pane
// counts as not selected, so Attach hides its window.
win::BOOL CSTKDockingPane::IsSelected() const {
    if (!m_pParentContainer || m_pParentContainer->GetType() != stkDockingPaneTypeTabbedContainer)
        return win::FALSE;
    return static_cast<CSTKDockingPaneTabbedContainer*>(m_pParentContainer)->GetSelected() == this;
}

win::BOOL CSTKDockingPane::IsFloating() const {
    if (IsClosed() || IsAutoHidden())
        return win::FALSE;
    // Climbs the whole chain, because splitters may lie between the tab group and the floating
    // frame.
    for (const CSTKDockingPaneBase* node = m_pParentContainer; node; node = node->GetContainer())
        if (node->GetType() == stkDockingPaneTypeMiniWnd)
            return win::TRUE;
    return win::FALSE;
}

// A pane can add to the defaults but not lift them: own 0x01 with default 0x04 gives 0x05.
win::DWORD CSTKDockingPane::GetOptions() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    return m_dwOptions | (manager ? manager->m_dwDefaultPaneOptions : 0);
}

void CSTKDockingPane::SetEnabled(win::DWORD enabled) {
    m_dwEnabled = enabled;
    if (m_hwndChild && win::IsWindow(m_hwndChild))
        win::EnableWindow(m_hwndChild, (enabled & stkPaneEnableClient) != 0);
}

}  // namespace VNT
