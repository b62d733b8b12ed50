/*
 * Runs the docking layout of one site window. Panes sit in a tree of splitters and tab groups,
 * with floating frames and auto-hide panels beside it. InstallDockingPanes comes first, because it
 * creates the layout that the pane calls test for. A move takes a node out of its parent, puts it
 * in a new place, records the pane holders and asks the site for a delayed layout, which arrives
 * later as WM_SIZEPARENT. Notifications are sent synchronously and let the site change anything,
 * so code after them holds the pane and looks it up in the layout again.
 */
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/windowselect/DockingPaneWindowSelect.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneAutoHidePanel.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneContext.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneThemes.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include <algorithm>

namespace VNT {

namespace {

constexpr win::UINT kManagerSysMove = 0xF010;  // SC_MOVE
constexpr win::WPARAM kManagerNextWindow = 0xF040;
constexpr win::WPARAM kManagerKeyMenu = 0xF100;  // SC_KEYMENU
constexpr win::WPARAM kManagerPrevWindow = 0xF050;

// Keeps a pane alive across a call that lets the site run.
class ManagerPaneHold {
public:
    // Takes a counted reference for the length of a scope. A null pane is accepted, which
    // NotifyAction relies on when an action concerns no pane.
    explicit ManagerPaneHold(CSTKDockingPane* pane) : m_pane(pane) {
        if (m_pane)
            m_pane->InternalAddRef();
    }
    ~ManagerPaneHold() {
        if (m_pane)
            m_pane->InternalRelease();
    }
    // A copy would release the same reference twice, so copying is ruled out.
    ManagerPaneHold(const ManagerPaneHold&) = delete;
    ManagerPaneHold& operator=(const ManagerPaneHold&) = delete;

private:
    CSTKDockingPane* m_pane;
};

}  // namespace

CSTKDockingPaneManager::CSTKDockingPaneManager() {
    // The classes are registered before any window can be created from them; InstallDockingPanes
    // uses one of these names itself. Windows sends double-click messages only to classes with
    // CS_DBLCLKS, so just the tabbed container and the floating frame get them.
    for (const auto& cls : {std::pair<const char*, win::UINT>{"STKDockingPaneSplitter", 0},
                            {"STKDockingPaneTabbedContainer", win::CS_DBLCLKS},
                            {"STKDockingPaneManager", 0},
                            {"STKDockingPaneAutoHidePanel", 0},
                            {"STKDockingPaneMiniWnd", win::CS_DBLCLKS}})
        STKRegisterWindowClass(nullptr, cls.first, cls.second);
    m_pImageManager = new CSTKImageManager;
    m_pDockingContext = new CSTKDockingPaneContext;
    // The context keeps a plain pointer back to the manager. That holds because the manager owns
    // the context and deletes it in its destructor.
    m_pDockingContext->m_pManager = this;
    // The redraw at the end of SetTheme does nothing here, as there is neither a window nor a
    // layout yet; the call is made for the paint manager it creates.
    SetTheme(0);
}

CSTKDockingPaneManager::~CSTKDockingPaneManager() {
    // The reference is dropped directly instead of through SetActivePane, so no deactivation
    // notice goes out from a manager that is being destroyed.
    if (m_pActivePane)
        m_pActivePane->InternalRelease();
    m_pActivePane = nullptr;
    if (m_pPreviewLayout)
        m_pPreviewLayout->InternalRelease();
    m_pPreviewLayout = nullptr;
    if (m_pLayout) {
        // The member is cleared before the release, so anything that calls back into the manager
        // while the nodes go finds no layout instead of a half-destroyed one. The paint and image
        // managers are released only after this.
        CSTKDockingPaneLayout* layout = m_pLayout;
        m_pLayout = nullptr;
        layout->InternalRelease();
    }
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    delete m_pDockingContext;
    m_pDockingContext = nullptr;
    // The window goes last but still inside this destructor, while OnWndMsg of this class answers,
    // so that WM_DESTROY can take the manager off the keyboard hook.
    if (m_hWnd)
        DestroyWindow();
}

// Ties the manager to its site and creates the empty layout. It works once per manager: a second
// call finds m_pSite set and returns FALSE. After a failed window creation m_pSite is still null,
// so the call can be tried again.
win::BOOL CSTKDockingPaneManager::InstallDockingPanes(win::CWnd* site, win::BOOL clipChildren) {
    if (!site || !site->m_hWnd || !win::IsWindow(site->m_hWnd) || m_pSite)
        return win::FALSE;
    if (clipChildren) {
        const win::LONG_PTR style = win::GetWindowLongPtr(site->m_hWnd, win::GWL_STYLE);
        // Both bits are compared together, so the style is written when either one is missing and
        // left alone when both are there.
        const win::LONG_PTR wanted = win::WS_CLIPCHILDREN | win::WS_CLIPSIBLINGS;
        if ((style & wanted) != wanted)
            win::SetWindowLongPtr(site->m_hWnd, win::GWL_STYLE, style | wanted);
    }
    // The window has no size and is not visible; it exists to receive messages. As a child of the
    // site it is reached by the WM_SIZEPARENT and WM_IDLEUPDATECMDUI messages that MFC sends to
    // child windows.
    if (!CreateEx(0, "STKDockingPaneManager", "", win::WS_CHILD, 0, 0, 0, 0, site->m_hWnd, nullptr))
        return win::FALSE;
    m_pSite = site;
    m_pLayout = CreateLayout();
    m_strMove.Empty();
    // The Move text is taken from the site's own system menu, so ShowMoveMenu shows it in the same
    // language. A site without that menu or item gets the English text below.
    if (win::HMENU menu = win::GetSystemMenu(site->m_hWnd, win::FALSE)) {
        char text[128] = {};
        if (win::GetMenuString(menu, kManagerSysMove, text, sizeof(text), win::MF_BYCOMMAND) > 0)
            m_strMove = text;
    }
    if (m_strMove.IsEmpty())
        m_strMove = "&Move";
    return win::TRUE;
}

CSTKDockingPaneLayout* CSTKDockingPaneManager::CreateLayout() { return new CSTKDockingPaneLayout(this); }

// Sends a notification to the owner window, or to the site when there is no owner or the owner is
// this manager's own window. SendMessage returns only after the handler has run, so by then panes
// may be closed or the layout replaced. With no live target the answer is 0, which ClosePane and
// NotifyAction treat as no objection.
win::LRESULT CSTKDockingPaneManager::NotifyOwner(win::WPARAM code, win::LPARAM value) {
    win::CWnd* owner = GetOwner();
    win::HWND target = owner && owner->m_hWnd != m_hWnd ? owner->m_hWnd : (m_pSite ? m_pSite->m_hWnd : nullptr);
    if (!target || !win::IsWindow(target))
        return 0;
    return win::SendMessage(target, STK_WM_DOCKINGPANE_NOTIFY, code, value);
}

// The one place where nodes are made from a type number. Callers static_cast the result to the
// class that belongs to the number they passed, so each case must keep returning that class.
CSTKDockingPaneBase* CSTKDockingPaneManager::OnCreatePane(int type, CSTKDockingPaneLayout* layout) {
    switch (type) {
    case stkDockingPaneTypePane: return new CSTKDockingPane(layout);
    case stkDockingPaneTypeTabbedContainer: return new CSTKDockingPaneTabbedContainer(layout);
    case stkDockingPaneTypeSplitterContainer: return new CSTKDockingPaneSplitterContainer(layout);
    case stkDockingPaneTypeMiniWnd: return new CSTKDockingPaneMiniWnd(layout);
    case stkDockingPaneTypeClientContainer: return new CSTKDockingPaneClientContainer(layout);
    case stkDockingPaneTypeAutoHidePanel: return new CSTKDockingPaneAutoHidePanel(layout);
    default: return nullptr;
    }
}

void CSTKDockingPaneManager::SetTheme(int theme) {
    // A number without a theme of its own draws with the default theme and
    // keeps its number.
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    // The metrics are read before the redraw below, since the new theme is measured and drawn with
    // them.
    m_pPaintManager = STKCreateDockingTheme(theme);
    m_pPaintManager->RefreshMetrics();
    // Theme 9 also changes the sticker style. Choosing another theme afterwards does not set it
    // back.
    if (theme == 9)
        m_nDockingContextStickerStyle = 1;
    RedrawPanes();
}

int CSTKDockingPaneManager::GetCurrentTheme() const { return m_pPaintManager ? m_pPaintManager->m_nThemeNumber : 0; }

// Takes over the caller's reference: nothing is added here, yet the destructor or the next call
// releases it. Null is ignored, so an image manager once set is not removed this way.
void CSTKDockingPaneManager::SetImageManager(CSTKImageManager* images) {
    if (!images)
        return;
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = images;
}

CSTKImageManagerIcon* CSTKDockingPaneManager::GetIcon(win::UINT id, int width) const {
    return m_pImageManager ? m_pImageManager->GetImage(id, width) : nullptr;
}

const CSTKDockingPaneList& CSTKDockingPaneManager::GetPaneStack() const {
    // The result is a reference, so the empty list must outlive the call; a local one would leave
    // the caller with a dangling reference. GetPaneList does the same.
    static const CSTKDockingPaneList empty;
    return m_pLayout ? m_pLayout->GetPaneStack() : empty;
}

const std::vector<STK_DOCKINGPANE_INFO>& CSTKDockingPaneManager::GetPaneList() const {
    static const std::vector<STK_DOCKINGPANE_INFO> empty;
    return m_pLayout ? m_pLayout->GetPaneList() : empty;
}

CSTKDockingPaneBase* CSTKDockingPaneManager::GetClientPane() const {
    return m_pLayout ? m_pLayout->GetClientPane() : nullptr;
}

CSTKDockingPaneBase* CSTKDockingPaneManager::GetTopPane() const {
    return m_pLayout ? m_pLayout->GetTopContainer() : nullptr;
}

win::BOOL CSTKDockingPaneManager::IsLayoutRTL() const {
    return m_pSite && m_pSite->m_hWnd &&
           (win::GetWindowLongPtr(m_pSite->m_hWnd, win::GWL_EXSTYLE) & STKWsExLayoutRtl) != 0;
}

// Swaps left and right when the site is laid out right to left; top and bottom stay. For example,
// stkDockLeft becomes stkDockRight in such a site and is returned unchanged in others.
int CSTKDockingPaneManager::GetRTLDirection(int direction) const {
    if (!IsLayoutRTL())
        return direction;
    if (direction == stkDockLeft)
        return stkDockRight;
    if (direction == stkDockRight)
        return stkDockLeft;
    return direction;
}

// Panes.

CSTKDockingPane* CSTKDockingPaneManager::CreatePane(win::UINT id, win::RECT rect, int direction,
                                                    CSTKDockingPaneBase* neighbour) {
    if (!m_pLayout)
        return nullptr;
    auto* pane = static_cast<CSTKDockingPane*>(OnCreatePane(stkDockingPaneTypePane, m_pLayout));
    if (!pane)
        return nullptr;
    pane->SetID(static_cast<int>(id));
    pane->SetWindowRect(rect.left, rect.top, rect.right, rect.bottom);
    STK_DOCKINGPANE_INFO info;
    info.pane = pane;
    // The list entry must exist before UpdatePaneHolders runs below, because that pass walks the
    // list and stores the new pane's group in its entry.
    m_pLayout->GetPaneList().push_back(info);
    insertPane(pane, direction, neighbour);
    UpdatePaneHolders();
    return pane;
}

// Returns the first pane in list order with this id, closed ones included, since a closed pane
// keeps its list entry.
CSTKDockingPane* CSTKDockingPaneManager::FindPane(int id) const {
    if (!m_pLayout)
        return nullptr;
    for (const STK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList())
        if (info.pane && info.pane->GetID() == id)
            return info.pane;
    return nullptr;
}

// Puts a node that has no parent next to a neighbour, or at a side of the whole area when the
// neighbour is unusable. Left and right need a horizontal splitter, top and bottom a vertical one.
// If the splitter at that place runs the right way the node joins it; otherwise a new splitter is
// wrapped around the neighbour.
void CSTKDockingPaneManager::insertPane(CSTKDockingPaneBase* node, int direction, CSTKDockingPaneBase* neighbour) {
    CSTKDockingPaneSplitterContainer* top = m_pLayout ? m_pLayout->GetTopContainer() : nullptr;
    // A neighbour of another layout (or one no longer in this one) counts
    // as none: the node docks at the side of the whole area.
    if (neighbour && !m_pLayout->HasNode(neighbour))
        neighbour = nullptr;
    // A closed pane has no place in the tree and an auto-hidden one is not in the docked area, so
    // neither can serve as a reference point.
    if (!neighbour || (neighbour->GetType() == stkDockingPaneTypePane &&
                       (static_cast<CSTKDockingPane*>(neighbour)->IsClosed() || neighbour->IsAutoHidden())))
        neighbour = top;
    if (!neighbour || !node)
        return;
    const bool horizontal = direction == stkDockLeft || direction == stkDockRight;
    const bool after = direction == stkDockRight || direction == stkDockBottom;
    win::CWnd* site = neighbour->GetDockingSite();
    if (!site)
        site = m_pSite;
    // A single pane is never put straight into a splitter: it first gets a tab group of its own,
    // which is what ShowPane and UpdatePaneHolders expect to find as its parent.
    if (node->GetType() == stkDockingPaneTypePane) {
        auto* group =
            static_cast<CSTKDockingPaneTabbedContainer*>(OnCreatePane(stkDockingPaneTypeTabbedContainer, m_pLayout));
        group->Init(static_cast<CSTKDockingPane*>(node), site);
        node = group;
    }
    if (neighbour == top) {
        if ((top->IsHorizontal() != 0) == horizontal) {
            top->InsertPane(node, nullptr, after);
        } else {
            // The old top container becomes a child of the new one. Docking N at the bottom of a
            // horizontal top [A, B] gives a vertical splitter [[A, B], N], which must then be
            // stored as the layout's top container, or the layout would still start at the inner
            // one.
            auto* wrap = static_cast<CSTKDockingPaneSplitterContainer*>(
                OnCreatePane(stkDockingPaneTypeSplitterContainer, m_pLayout));
            wrap->Init(top, horizontal, site);
            wrap->InsertPane(node, nullptr, after);
            m_pLayout->m_pTopContainer = wrap;
        }
    } else {
        CSTKDockingPaneBase* parent = neighbour->GetContainer();
        if (!parent)
            return;
        // A neighbour inside a tab group stands for the whole group. For pane B in group G in
        // splitter S, neighbour becomes G and parent becomes S, so the node lands beside G and not
        // among its tabs.
        if (parent->GetType() == stkDockingPaneTypeTabbedContainer) {
            neighbour = parent;
            parent = neighbour->GetContainer();
            if (!parent)
                return;
        }
        if (parent->GetType() != stkDockingPaneTypeSplitterContainer)
            return;
        auto* splitter = static_cast<CSTKDockingPaneSplitterContainer*>(parent);
        if ((splitter->IsHorizontal() != 0) == horizontal) {
            splitter->InsertPane(node, neighbour, after);
        } else {
            auto* wrap = static_cast<CSTKDockingPaneSplitterContainer*>(
                OnCreatePane(stkDockingPaneTypeSplitterContainer, m_pLayout));
            // The new splitter takes the neighbour's slot before the neighbour moves into it;
            // afterwards that slot could no longer be found through the neighbour. Docking N below
            // B in a horizontal [A, B] gives [A, [B, N]] with the inner splitter vertical.
            splitter->ReplacePane(neighbour, wrap);
            wrap->Init(neighbour, horizontal, site);
            wrap->InsertPane(node, neighbour, after);
        }
    }
    RecalcFrameLayout(neighbour, win::TRUE);
}

// Brings a pane into view by one of three routes: an auto-hidden pane slides out, a pane in a
// group becomes its selected tab, and a closed pane returns to the last group it was in. Without a
// remembered group that still exists, a closed pane stays closed.
void CSTKDockingPaneManager::ShowPane(CSTKDockingPane* pane, win::BOOL setFocus) {
    if (!pane || !m_pLayout || !m_pLayout->HasNode(pane))
        return;
    ManagerPaneHold hold(pane);
    CSTKDockingPaneBase* parent = pane->GetContainer();
    if (parent && parent->GetType() == stkDockingPaneTypeTabbedContainer) {
        CSTKDockingPaneBase* panel = parent->GetContainer();
        if (panel && panel->GetType() == stkDockingPaneTypeAutoHidePanel) {
            // An auto-hidden pane is shown by sliding its group out.
            static_cast<CSTKDockingPaneAutoHidePanel*>(panel)->ShowPane(pane, setFocus);
            return;
        }
        // The focus is withheld here and given at the end, after the window has been shown.
        static_cast<CSTKDockingPaneTabbedContainer*>(parent)->SelectPane(pane, win::FALSE);
    } else if (!parent) {
        for (const STK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList())
            if (info.pane == pane && info.lastHolder && m_pLayout->HasNode(info.lastHolder)) {
                info.lastHolder->AddPane(pane, win::TRUE);
                break;
            }
    }
    // Before the first layout pass the panes have no places yet, so nothing is shown; OnSizeParent
    // sets the flag.
    if (m_bLayoutCreated && !pane->IsClosed()) {
        pane->ShowWindow(win::TRUE);
        RecalcFrameLayout(pane, win::TRUE);
    }
    // Showing and layout may have changed the tree, so the pane is looked up again before it gets
    // the focus.
    if (setFocus && m_pLayout && m_pLayout->HasNode(pane))
        pane->SetFocus();
}

void CSTKDockingPaneManager::detachFromParent(CSTKDockingPane* pane) {
    if (CSTKDockingPaneBase* parent = pane->GetContainer())
        parent->RemovePane(pane);
}

// Asks the site first and closes the pane unless the answer is STK_DPN_KEEP. Closing means taking
// the pane out of its group: it keeps its entry in the pane list, through which ShowPane can bring
// it back.
void CSTKDockingPaneManager::ClosePane(CSTKDockingPane* pane) {
    if (!pane || !m_pLayout || !m_pLayout->HasNode(pane))
        return;
    CSTKDockingPaneLayout* layout = m_pLayout;
    ManagerPaneHold hold(pane);
    const win::LRESULT answer = NotifyOwner(STK_DPN_CLOSEPANE, reinterpret_cast<win::LPARAM>(pane));
    // The site may have replaced the whole layout while it answered.
    if (answer == STK_DPN_KEEP || m_pLayout != layout || !layout->HasNode(pane))
        return;
    // The pane gives up being active while it is still in its group, so the deactivation notice
    // reaches the site before the pane is taken out.
    if (m_pActivePane == pane)
        SetActivePane(win::FALSE, pane);
    detachFromParent(pane);
}

void CSTKDockingPaneManager::HidePane(CSTKDockingPaneBase* node) {
    // With this option the whole tab group is hidden in place of the one pane. A closed pane has
    // no group, so node becomes null and the next test ends the call.
    if (node && m_bHideGroupOnButtonClick && node->GetType() == stkDockingPaneTypePane)
        node = node->GetContainer();
    if (!node || !node->GetContainer() || !m_pLayout || !m_pLayout->HasNode(node))
        return;
    // An auto-hidden node is hidden already; at most its slid-out window is open, and closing that
    // through the panel above it is all there is to do.
    if (node->IsAutoHidden()) {
        for (CSTKDockingPaneBase* up = node; up; up = up->GetContainer())
            if (up->GetType() == stkDockingPaneTypeAutoHidePanel)
                static_cast<CSTKDockingPaneAutoHidePanel*>(up)->CloseActiveWindow(win::FALSE);
        return;
    }
    m_pLayout->HidePane(node);
    RecalcFrameLayout(nullptr, win::TRUE);
}

// Frees a node from its place so that it can be put elsewhere. A pane is detached and returned
// itself, while a container is rebuilt, so callers must go on with the returned pointer and not
// the one they passed.
CSTKDockingPaneBase* CSTKDockingPaneManager::takeNode(CSTKDockingPaneBase* node) {
    if (node->GetType() == stkDockingPaneTypePane) {
        detachFromParent(static_cast<CSTKDockingPane*>(node));
        return node;
    }
    return moveContainer(node);
}

CSTKDockingPaneBase* CSTKDockingPaneManager::moveContainer(CSTKDockingPaneBase* node) {
    // The containers are copied into the live layout, but the panes move
    // themselves (with their windows): pane objects live on for whoever
    // holds them. The emptied originals go at the next normalisation
    // unless a pane names them as a holder.
    if (node->GetType() == stkDockingPaneTypeTabbedContainer) {
        auto* from = static_cast<CSTKDockingPaneTabbedContainer*>(node);
        auto* group =
            static_cast<CSTKDockingPaneTabbedContainer*>(OnCreatePane(stkDockingPaneTypeTabbedContainer, m_pLayout));
        group->m_szDocking = from->m_szDocking;
        group->m_rcWindow = from->m_rcWindow;
        CSTKDockingPane* selected = from->GetSelected();
        // The list is copied because detaching a pane removes it from the original group, which
        // would upset a loop over the live list.
        const CSTKDockingPaneList panes = from->m_children;
        for (CSTKDockingPaneBase* child : panes) {
            auto* pane = static_cast<CSTKDockingPane*>(child);
            detachFromParent(pane);
            // Just the formerly selected pane is added as selected, so the new group shows the
            // same tab as the old one.
            group->AddPane(pane, pane == selected);
        }
        return group;
    }
    if (node->GetType() == stkDockingPaneTypeSplitterContainer) {
        auto* from = static_cast<CSTKDockingPaneSplitterContainer*>(node);
        auto* splitter = static_cast<CSTKDockingPaneSplitterContainer*>(
            OnCreatePane(stkDockingPaneTypeSplitterContainer, m_pLayout));
        splitter->SetHorizontal(from->IsHorizontal());
        splitter->m_szDocking = from->m_szDocking;
        splitter->m_rcWindow = from->m_rcWindow;
        const CSTKDockingPaneList children = from->m_children;
        for (CSTKDockingPaneBase* child : children) {
            // Hidden children are not carried over, and the client container stays in the tree it
            // belongs to, so moving a splitter cannot carry the client area away.
            if (child->IsHidden() || child->GetType() == stkDockingPaneTypeClientContainer)
                continue;
            if (CSTKDockingPaneBase* moved = moveContainer(child))
                splitter->InsertPane(moved, nullptr, win::TRUE);
        }
        return splitter;
    }
    if (node->GetType() == stkDockingPaneTypeMiniWnd) {
        auto* frame = static_cast<CSTKDockingPaneMiniWnd*>(node);
        // A frame is not copied: its content is rebuilt and returned, and the caller decides
        // whether it goes into the docked tree or a new frame. An empty frame gives null, on which
        // DockPane and FloatPane stop.
        return frame->GetTopContainer() ? moveContainer(frame->GetTopContainer()) : nullptr;
    }
    return nullptr;
}

void CSTKDockingPaneManager::DockPane(CSTKDockingPaneBase* node, int direction, CSTKDockingPaneBase* neighbour) {
    if (!node || !m_pLayout || !m_pLayout->HasNode(node))
        return;
    if (node->GetType() == stkDockingPaneTypeSplitterContainer) {
        CSTKDockingPaneList groups;
        static_cast<CSTKDockingPaneSplitterContainer*>(node)->GetChildren(stkDockingPaneTypeTabbedContainer, &groups);
        // A splitter whose one child is a tab group is replaced by that group, which avoids an
        // extra level with nothing to split. Both counts are needed: one group found does not
        // prove that the splitter has no other child.
        if (groups.size() == 1 && static_cast<CSTKDockingPaneSplitterContainer*>(node)->m_children.size() == 1)
            node = groups.front();
    }
    CSTKDockingPaneBase* taken = takeNode(node);
    if (!taken)
        return;
    insertPane(taken, direction, neighbour);
    // Normalising comes after the insertion and clears away the containers that the move left
    // empty.
    m_pLayout->Normalize();
    UpdatePaneHolders();
    // Forgetting the last focus window makes the next UpdateFocus run in full even if the focus
    // has not moved, because the groups that show it have changed.
    m_hwndLastFocus = nullptr;
}

CSTKDockingPaneMiniWnd* CSTKDockingPaneManager::FloatPane(CSTKDockingPaneBase* node, win::RECT screenRect) {
    if (!node || !m_pLayout || !m_pLayout->HasNode(node))
        return nullptr;
    CSTKDockingPaneBase* taken = takeNode(node);
    if (!taken)
        return nullptr;
    if (taken->GetType() == stkDockingPaneTypePane) {
        // A floating frame holds a container, so a single pane is wrapped in a tab group first, as
        // insertPane does for docking.
        auto* group =
            static_cast<CSTKDockingPaneTabbedContainer*>(OnCreatePane(stkDockingPaneTypeTabbedContainer, m_pLayout));
        group->Init(static_cast<CSTKDockingPane*>(taken), m_pSite);
        taken = group;
    }
    auto* frame = static_cast<CSTKDockingPaneMiniWnd*>(OnCreatePane(stkDockingPaneTypeMiniWnd, m_pLayout));
    frame->Init(taken, screenRect);
    UpdatePaneHolders();
    m_hwndLastFocus = nullptr;
    RecalcFrameLayout(nullptr, win::TRUE);
    return frame;
}

// Moves the panes of a node into an existing tab group. A pane given as the container stands for
// the group it is in; a target that is still not a tab group ends the call with nothing moved.
void CSTKDockingPaneManager::AttachPane(CSTKDockingPaneBase* node, CSTKDockingPaneBase* container) {
    if (!node || !container || !m_pLayout || !m_pLayout->HasNode(node) || !m_pLayout->HasNode(container))
        return;
    if (container->GetType() == stkDockingPaneTypePane)
        container = container->GetContainer();
    if (!container || container->GetType() != stkDockingPaneTypeTabbedContainer)
        return;
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(container);
    CSTKDockingPaneList panes;
    if (node->GetType() == stkDockingPaneTypePane)
        panes.push_back(node);
    else
        node->FindPane(stkDockingPaneTypePane, &panes);
    for (CSTKDockingPaneBase* child : panes) {
        auto* pane = static_cast<CSTKDockingPane*>(child);
        if (pane->GetContainer() == group)
            continue;
        detachFromParent(pane);
        // Each pane is added as the selected one, so the last pane moved is the tab that ends up
        // in front.
        group->AddPane(pane, win::TRUE);
    }
    m_hwndLastFocus = nullptr;
    UpdatePaneHolders();
}

// Switches one pane between docked and floating, or pins an auto-hidden one. The site is asked
// first and told afterwards: a docked pane gives Floating then Floated, a floating one Docking
// then Docked, an auto-hidden one Pinning then Pinned. FALSE means the pane's options or the site
// refused, or the pane was closed or gone.
win::BOOL CSTKDockingPaneManager::ToggleDockingPane(CSTKDockingPane* pane, CSTKDockingPaneTabbedContainer* container) {
    if (!pane || !m_pLayout || !m_pLayout->HasNode(pane) || pane->IsClosed())
        return win::FALSE;
    const bool floating = pane->IsFloating() != 0;
    const bool autoHidden = pane->IsAutoHidden() != 0;
    int action;
    if (!floating && !autoHidden) {
        if (pane->GetOptions() & stkPaneNoFloatable)
            return win::FALSE;
        action = stkPaneActionFloating;
    } else if (floating) {
        if (pane->GetOptions() & stkPaneNoDockable)
            return win::FALSE;
        action = autoHidden ? stkPaneActionPinning : stkPaneActionDocking;
    } else {
        action = stkPaneActionPinning;
    }
    CSTKDockingPaneLayout* layout = m_pLayout;
    ManagerPaneHold hold(pane);
    // A nonzero result is the site's refusal. Even without one, the layout may have been replaced
    // or the pane removed during the call, so both are checked before the move.
    if (NotifyAction(action, pane, container, 0) || m_pLayout != layout || !layout->HasNode(pane))
        return win::FALSE;
    // The target group was chosen before the site was asked and may be gone by now, so it is
    // looked up again before use.
    if (container && layout->HasNode(container)) {
        m_bAttachingPane = win::TRUE;
        AttachPane(pane, container);
        m_bAttachingPane = win::FALSE;
    } else {
        // The rectangle must be read before FloatPane, which takes the pane out of the group that
        // supplies it. A docked pane thus floats where its group was.
        const win::RECT rc = pane->GetContainer() ? pane->GetContainer()->GetWindowRect() : pane->GetWindowRect();
        FloatPane(pane, rc);
    }
    NotifyAction(autoHidden ? stkPaneActionPinned : (!floating ? stkPaneActionFloated : stkPaneActionDocked), pane);
    return win::TRUE;
}

// Toggles a pane or all panes of a container. Each pane goes back to the group it last had on the
// other side; the holder choice is made once, before any pane moves, because the first move could
// change the answer.
void CSTKDockingPaneManager::ToggleDocking(CSTKDockingPaneBase* node) {
    if (!node || !m_pLayout || !m_pLayout->HasNode(node))
        return;
    bool inFrame = false;
    for (const CSTKDockingPaneBase* n = node; n; n = n->GetContainer())
        if (n->GetType() == stkDockingPaneTypeMiniWnd)
            inFrame = true;
    const win::BOOL useFloatingHolder = !inFrame && !node->IsAutoHidden();
    if (node->GetType() == stkDockingPaneTypePane) {
        auto* pane = static_cast<CSTKDockingPane*>(node);
        ToggleDockingPane(pane, GetPaneHolder(pane, useFloatingHolder));
    } else if (node->GetType() == stkDockingPaneTypeTabbedContainer ||
               node->GetType() == stkDockingPaneTypeSplitterContainer) {
        CSTKDockingPaneList panes;
        node->FindPane(stkDockingPaneTypePane, &panes);
        // Ids are remembered instead of pointers, since the selected or focused pane may be gone
        // once the site has been notified. FindPane turns the id back into a pane at the end.
        int selectedId = 0;
        int focusedId = 0;
        for (CSTKDockingPaneBase* child : panes) {
            auto* pane = static_cast<CSTKDockingPane*>(child);
            if (pane->IsSelected())
                selectedId = pane->GetID();
            if (pane->IsFocus())
                focusedId = pane->GetID();
        }
        CSTKDockingPaneTabbedContainer* target = nullptr;
        // The target group is passed from one pane to the next, which keeps panes together. If A
        // and B are docked and neither has a floating group, A floats in a new frame, target
        // becomes A's new group, and B is attached to that group.
        for (CSTKDockingPaneBase* child : panes) {
            auto* pane = static_cast<CSTKDockingPane*>(child);
            if (!m_pLayout->HasNode(pane))
                continue;
            CSTKDockingPaneTabbedContainer* holder = GetPaneHolder(pane, useFloatingHolder);
            if (holder)
                target = holder;
            if (!ToggleDockingPane(pane, target)) {
                // A pane that was not toggled must not be brought to the front at the end, so its
                // id is forgotten.
                if (selectedId == pane->GetID())
                    selectedId = 0;
                if (focusedId == pane->GetID())
                    focusedId = 0;
            }
            if (!m_pLayout->HasNode(pane))
                continue;
            CSTKDockingPaneBase* parent = pane->GetContainer();
            target = holder ? holder
                            : (parent && parent->GetType() == stkDockingPaneTypeTabbedContainer
                                   ? static_cast<CSTKDockingPaneTabbedContainer*>(parent)
                                   : nullptr);
        }
        // The focused pane wins over the selected one. If several groups were toggled, selectedId
        // holds the last selected pane found.
        const int show = focusedId > 0 ? focusedId : selectedId;
        if (show > 0)
            ShowPane(FindPane(show), win::TRUE);
    }
    if (m_pLayout)
        m_pLayout->Normalize();
    m_hwndLastFocus = nullptr;
}

win::BOOL CSTKDockingPaneManager::IsPaneClosed(const CSTKDockingPane* pane) const { return !pane || pane->IsClosed(); }

int CSTKDockingPaneManager::GetPaneDirection(const CSTKDockingPaneBase* node) const {
    return m_pLayout ? m_pLayout->GetPaneDirection(node) : stkDockTop;
}

CSTKDockingPaneTabbedContainer* CSTKDockingPaneManager::GetPaneHolder(const CSTKDockingPane* pane, win::BOOL floating) {
    if (!m_pLayout)
        return nullptr;
    const STK_DOCKINGPANE_INFO* info = m_pLayout->FindPaneInfo(pane);
    if (!info)
        return nullptr;
    return floating ? info->floatingHolder : info->dockingHolder;
}

// Gives a copy of the pane pointers, so a loop can close panes or notify the site without walking
// a changing list. The pointers are not counted references: callers must check HasNode before
// using one after other code has run, as ClosePane and ShowPane do themselves.
std::vector<CSTKDockingPane*> CSTKDockingPaneManager::paneObjects() const {
    std::vector<CSTKDockingPane*> panes;
    if (m_pLayout)
        for (const STK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList())
            if (info.pane)
                panes.push_back(info.pane);
    return panes;
}

void CSTKDockingPaneManager::CloseAllPanes() {
    for (CSTKDockingPane* pane : paneObjects())
        ClosePane(pane);
}

void CSTKDockingPaneManager::DetachAllPanes() {
    for (CSTKDockingPane* pane : paneObjects())
        if (m_pLayout && m_pLayout->HasNode(pane))
            pane->Detach();
}

// Shows and focuses the next pane whose client is enabled, going backwards through the reversed
// list. TRUE means one was found.
win::BOOL CSTKDockingPaneManager::ActivateNextPane(CSTKDockingPane* pane, win::BOOL forward) {
    if (!m_pLayout)
        return win::FALSE;
    std::vector<CSTKDockingPane*> order = paneObjects();
    if (!forward)
        std::reverse(order.begin(), order.end());
    // Past the given pane to the end, then (with a pane given) once more
    // from the start.
    size_t start = 0;
    if (pane) {
        const auto it = std::find(order.begin(), order.end(), pane);
        start = it == order.end() ? order.size() : static_cast<size_t>(it - order.begin()) + 1;
    }
    // For panes A, B, C and a start at B, the forward walk is C, A, B, C; backwards the order is
    // C, B, A and the walk is A, C, B, A. The given pane is thus tried after the others. With no
    // pane the walk is A, B, C once, and a pane missing from the list also gives one full walk.
    std::vector<size_t> walk;
    for (size_t i = start; i < order.size(); ++i)
        walk.push_back(i);
    if (pane)
        for (size_t i = 0; i < order.size(); ++i)
            walk.push_back(i);
    for (const size_t at : walk) {
        CSTKDockingPane* next = order[at];
        if (next && (next->GetEnabled() & stkPaneEnableClient)) {
            ShowPane(next, win::TRUE);
            return win::TRUE;
        }
    }
    return win::FALSE;
}

// Brings a node into view without taking the focus: its tab is selected first, and then a floating
// frame around it is raised.
void CSTKDockingPaneManager::EnsureVisible(CSTKDockingPaneBase* node) {
    if (!node || !m_pLayout || !m_pLayout->HasNode(node))
        return;
    if (node->GetType() == stkDockingPaneTypePane) {
        ShowPane(static_cast<CSTKDockingPane*>(node), win::FALSE);
        // ShowPane can let the site run, so the node must still be in the layout before its
        // parents are followed.
        if (!m_pLayout || !m_pLayout->HasNode(node))
            return;
    } else if (node->GetType() == stkDockingPaneTypeTabbedContainer) {
        auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(node);
        if (group->GetSelected())
            ShowPane(group->GetSelected(), win::FALSE);
        if (!m_pLayout || !m_pLayout->HasNode(node))
            return;
    }
    // A node in a floating frame: the frame unrolls and comes to the top.
    for (CSTKDockingPaneBase* n = node; n; n = n->GetContainer()) {
        if (n->GetType() != stkDockingPaneTypeMiniWnd)
            continue;
        auto* frame = static_cast<CSTKDockingPaneMiniWnd*>(n);
        frame->Expand();
        if (frame->m_hWnd)
            win::SetWindowPos(frame->m_hWnd, win::HWND_TOP, 0, 0, 0, 0,
                              win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
        break;
    }
}

// Works out where a node would land without changing the tree. The cases follow insertPane: the
// whole area, a place in a splitter that already runs the right way, or a part of the neighbour.
// An empty rectangle means there is no such place.
win::RECT CSTKDockingPaneManager::CalcDockingRect(CSTKDockingPaneBase* node, int direction,
                                                  CSTKDockingPaneBase* neighbour) {
    if (!m_pLayout)
        return win::RECT{};
    CSTKDockingPaneSplitterContainer* top = m_pLayout->GetTopContainer();
    if (!neighbour)
        neighbour = top;
    if (!neighbour)
        return win::RECT{};
    if (neighbour == top)
        return CSTKDockingPaneSplitterContainer::CalcPaneRect(top, node, GetRTLDirection(direction));
    if (!neighbour->GetContainer())
        return win::RECT{};
    // As in insertPane, a pane inside a tab group stands for the whole group.
    if (neighbour->GetContainer()->GetType() == stkDockingPaneTypeTabbedContainer) {
        neighbour = neighbour->GetContainer();
        if (!neighbour->GetContainer())
            return win::RECT{};
    }
    CSTKDockingPaneBase* parent = neighbour->GetContainer();
    const bool horizontal = direction == stkDockLeft || direction == stkDockRight;
    if (parent->GetType() == stkDockingPaneTypeSplitterContainer &&
        (static_cast<CSTKDockingPaneSplitterContainer*>(parent)->IsHorizontal() != 0) == horizontal)
        return static_cast<CSTKDockingPaneSplitterContainer*>(parent)->CalcDockingRect(node, direction, neighbour);
    return CSTKDockingPaneSplitterContainer::CalcPaneRect(neighbour, node, GetRTLDirection(direction));
}

// Tells the site about an action and returns whether it was refused. The record lives on the
// stack, so the site may use it only while it handles the message.
win::BOOL CSTKDockingPaneManager::NotifyAction(int action, CSTKDockingPane* pane, CSTKDockingPaneBase* container,
                                               int value) {
    STK_DOCKINGPANE_ACTION record;
    record.action = action;
    record.pane = pane;
    record.container = container;
    record.value = value;
    // The answer starts as refused when the pane has its actions disabled, and otherwise as
    // allowed. The site can change the field in the record, so the value it leaves there is what
    // counts.
    record.cancel = pane && !(pane->GetEnabled() & stkPaneEnableActions);
    ManagerPaneHold hold(pane);
    NotifyOwner(STK_DPN_ACTION, reinterpret_cast<win::LPARAM>(&record));
    return record.cancel;
}

// Keeps one counted reference to the active pane and sends the matching notices. Making null
// active just deactivates the present pane; deactivating a pane that is not the active one does
// nothing, so callers may pass m_pActivePane without testing it.
void CSTKDockingPaneManager::SetActivePane(win::BOOL active, CSTKDockingPane* pane) {
    if (active) {
        if (pane == m_pActivePane)
            return;
        if (CSTKDockingPane* old = m_pActivePane) {
            // The member is cleared before the notice, so a site that asks during it finds no
            // active pane. The reference it held is released only afterwards, which keeps the pane
            // alive through the call.
            m_pActivePane = nullptr;
            NotifyAction(stkPaneActionDeactivated, old);
            old->InternalRelease();
        }
        m_pActivePane = pane;
        if (pane) {
            pane->InternalAddRef();
            NotifyAction(stkPaneActionActivated, pane);
        }
        return;
    }
    if (!pane || pane != m_pActivePane)
        return;
    m_pActivePane = nullptr;
    NotifyAction(stkPaneActionDeactivated, pane);
    pane->InternalRelease();
}

// Layouts.

void CSTKDockingPaneManager::GetLayout(CSTKDockingPaneLayout* layout) const {
    if (layout && m_pLayout)
        layout->Copy(m_pLayout);
}

// Replaces the live arrangement with a copy of another layout, which stays the caller's. An
// invalid layout or the live one itself is refused before anything is touched.
void CSTKDockingPaneManager::SetLayout(const CSTKDockingPaneLayout* layout) {
    if (!layout || !layout->IsValid() || !m_pLayout || layout == m_pLayout)
        return;
    // Panes are detached and the active pane is deactivated while the old arrangement still
    // stands; Copy then overwrites it.
    DetachAllPanes();
    SetActivePane(win::FALSE, m_pActivePane);
    m_pLayout->Copy(layout);
    UpdatePaneHolders();
    RedrawPanes();
    RecalcFrameLayout(nullptr, win::TRUE);
}

void CSTKDockingPaneManager::DestroyAll() {
    SetActivePane(win::FALSE, m_pActivePane);
    if (m_pLayout) {
        CSTKDockingPaneLayout* old = m_pLayout;
        // Cleared before the release for the same reason as in the destructor. A new empty layout
        // follows only if a site is installed, so later calls work again.
        m_pLayout = nullptr;
        old->InternalRelease();
    }
    if (m_pSite)
        m_pLayout = CreateLayout();
    m_hwndLastFocus = nullptr;
}

// Entering preview saves a copy of the layout and takes every pane out; leaving puts the copy
// back. The saved copy also marks that preview is on, so entering twice does not overwrite it with
// the emptied layout, and leaving twice does nothing.
void CSTKDockingPaneManager::OnSetPreviewMode(win::BOOL preview) {
    if (!m_pLayout)
        return;
    if (preview) {
        if (m_pPreviewLayout)
            return;
        m_pPreviewLayout = CreateLayout();
        m_pPreviewLayout->Copy(m_pLayout);
        // Every pane goes for the preview, whatever the site would answer
        // a user's close: the arrangement comes back when it ends.
        SetActivePane(win::FALSE, m_pActivePane);
        for (STK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList())
            if (info.pane)
                detachFromParent(info.pane);
        RecalcFrameLayout(nullptr, win::TRUE);
        return;
    }
    if (!m_pPreviewLayout)
        return;
    CSTKDockingPaneLayout* saved = m_pPreviewLayout;
    // The member is cleared first, so preview counts as ended while SetLayout runs. The local
    // pointer keeps the reference until the copy is done.
    m_pPreviewLayout = nullptr;
    SetLayout(saved);
    saved->InternalRelease();
}

// Layout passes.

void CSTKDockingPaneManager::OnSizeParent(win::AFX_SIZEPARENTPARAMS* params) {
    if (!m_pLayout || !m_pLayout->GetTopContainer() || !params)
        return;
    m_pLayout->OnSizeParent(m_pSite, params->rect, params);
    UpdatePaneHolders();
    m_bLayoutCreated = win::TRUE;
}

// Asks the site that hosts the node, or the main site for null, to lay itself out again, at once
// or later. A frame window has its own layout call; any other window is made to do it by a WM_SIZE
// with its present size.
void CSTKDockingPaneManager::RecalcFrameLayout(CSTKDockingPaneBase* node, win::BOOL delay) {
    win::CWnd* site = node ? node->GetDockingSite() : m_pSite;
    if (!site || !site->m_hWnd || !win::IsWindow(site->m_hWnd))
        return;
    if (site->IsFrameWnd()) {
        auto* frame = static_cast<win::CFrameWnd*>(site);
        if (delay) {
            frame->DelayRecalcLayout();
            // DelayRecalcLayout only marks the frame in MFC; the posted message makes it act on
            // the mark without waiting for the next idle time.
            win::PostMessage(frame->m_hWnd, win::WM_IDLEUPDATECMDUI, 0, 0);
        } else {
            frame->RecalcLayout();
        }
        return;
    }
    win::RECT rc{};
    win::GetClientRect(site->m_hWnd, &rc);
    // Packs the size as WM_SIZE carries it, width in the low word and height in the high word: 800
    // by 600 gives 800 + 600 * 65536 = 39322400.
    const win::LPARAM size = static_cast<win::LPARAM>((rc.right & 0xFFFF) | ((rc.bottom & 0xFFFF) << 16));
    if (!delay) {
        win::SendMessage(site->m_hWnd, win::WM_SIZE, win::SIZE_RESTORED, size);
        return;
    }
    win::MSG pending{};
    // One waiting WM_SIZE is enough, so many delayed requests in a row, as from RedrawPanes, lead
    // to a single pass. PM_NOREMOVE leaves the waiting message in the queue.
    if (win::PeekMessage(&pending, site->m_hWnd, win::WM_SIZE, win::WM_SIZE, win::PM_NOREMOVE))
        return;
    win::PostMessage(site->m_hWnd, win::WM_SIZE, win::SIZE_RESTORED, size);
}

void CSTKDockingPaneManager::RedrawPanes() {
    if (!m_hWnd || !m_pLayout)
        return;
    for (const STK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
        if (!info.pane)
            continue;
        RecalcFrameLayout(info.pane, win::TRUE);
        if (CSTKDockingPaneBase* parent = info.pane->GetContainer())
            parent->RedrawPane();
    }
}

// Passes a change of focus on to the tab groups and floating frames. It runs at idle time, so it
// returns at once when the focus window is the same as before.
void CSTKDockingPaneManager::UpdateFocus() {
    const win::HWND focus = win::GetFocus();
    if (focus == m_hwndLastFocus || !m_pLayout)
        return;
    m_hwndLastFocus = focus;
    // The list is copied because a node's answer to the change may alter the layout; the HasNode
    // test then skips nodes that went in the meantime.
    const CSTKDockingPaneList nodes = m_pLayout->GetPaneStack();
    for (CSTKDockingPaneBase* node : nodes)
        if (m_pLayout->HasNode(node) &&
            (node->GetType() == stkDockingPaneTypeTabbedContainer || node->GetType() == stkDockingPaneTypeMiniWnd))
            node->OnFocusChanged();
}

// Records for each pane the group it is in, separately for docked and floating. ToggleDocking uses
// this to find the way back and ShowPane to reopen a closed pane, so it must run after a change to
// the tree.
void CSTKDockingPaneManager::UpdatePaneHolders() {
    if (!m_pLayout)
        return;
    for (STK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
        CSTKDockingPane* pane = info.pane;
        if (!pane)
            continue;
        CSTKDockingPaneBase* parent = pane->GetContainer();
        // Closed and auto-hidden panes are skipped, which leaves their earlier holders in place;
        // overwriting them would lose the group to return to.
        if (!parent || parent->GetType() != stkDockingPaneTypeTabbedContainer || parent->IsAutoHidden())
            continue;
        auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(parent);
        info.lastHolder = group;
        if (pane->IsFloating())
            info.floatingHolder = group;
        else
            info.dockingHolder = group;
    }
}

void CSTKDockingPaneManager::SetKeyboardNavigation(win::DWORD flags) {
    CSTKDockingPaneKeyboardHook& hook = CSTKDockingPaneKeyboardHook::ThreadHook();
    // The old flags are taken off the thread's hook before the new ones go in, so changing flags
    // leaves none of the former ones behind. Passing 0 only removes.
    if (m_dwKeyboardFlags)
        hook.Install(this, m_dwKeyboardFlags, win::FALSE);
    m_dwKeyboardFlags = flags;
    if (flags)
        hook.Install(this, flags, win::TRUE);
}

// Shows a menu with the single item Move and starts a drag if it is chosen. For a floating pane
// the node moved is the whole content of its frame, for a docked one its parent container.
void CSTKDockingPaneManager::ShowMoveMenu(CSTKDockingPane* pane) {
    if (!pane || pane->IsClosed() || !m_pSite || !m_pSite->m_hWnd || !m_pDockingContext)
        return;
    CSTKDockingPaneBase* node = nullptr;
    win::POINT at{0, 0};
    if (pane->IsFloating()) {
        CSTKDockingPaneBase* frame = pane->GetContainer();
        while (frame && frame->GetType() != stkDockingPaneTypeMiniWnd)
            frame = frame->GetContainer();
        // A loop that ran off the top leaves frame null, and dynamic_cast of null gives null, so
        // the next test covers that case too.
        auto* mini = dynamic_cast<CSTKDockingPaneMiniWnd*>(frame);
        if (!mini || !mini->m_hWnd)
            return;
        node = mini->GetTopContainer();
        win::ClientToScreen(mini->m_hWnd, &at);
    } else {
        node = pane->GetContainer();
        if (!node)
            return;
        const win::RECT caption = node->GetWindowRect();
        at = win::POINT{caption.left, caption.top};
    }
    auto* hold = dynamic_cast<win::CCmdTarget*>(node);
    if (!hold)
        return;
    // The menu's loop lets the site run: the node is held across it and
    // must still be in the layout to be moved.
    hold->InternalAddRef();
    win::HMENU menu = win::CreatePopupMenu();
    win::AppendMenu(menu, win::MF_STRING, kManagerSysMove, m_strMove.GetString());
    // With TPM_RETURNCMD the chosen id is returned instead of being posted as a command, and 0
    // means the menu was dismissed.
    const win::UINT chosen =
        static_cast<win::UINT>(win::TrackPopupMenu(menu, win::TPM_RETURNCMD, at.x, at.y, 0, m_pSite->m_hWnd, nullptr));
    win::DestroyMenu(menu);
    if (chosen == kManagerSysMove && m_pDockingContext && m_pLayout && m_pLayout->HasNode(node))
        m_pDockingContext->Drag(node, win::POINT{-1, -1});
    hold->InternalRelease();
}

// Handles the messages that drive the manager. A case that returns TRUE ends the message here; a
// case that breaks passes it on to CWnd as well.
win::BOOL CSTKDockingPaneManager::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                           win::LRESULT* result) {
    switch (message) {
    case win::WM_SIZEPARENT:
        OnSizeParent(reinterpret_cast<win::AFX_SIZEPARENTPARAMS*>(lParam));
        *result = 0;
        return win::TRUE;
    case win::WM_IDLEUPDATECMDUI:
        UpdateFocus();
        *result = 0;
        return win::TRUE;
    case win::WM_SYSCOLORCHANGE:
        // Colours are refreshed before the theme's metrics, and both before the redraw, so that
        // the panes are drawn with the new values.
        CSTKColorManager::RefreshGlobalColors();
        if (m_pPaintManager)
            m_pPaintManager->RefreshMetrics();
        RedrawPanes();
        break;
    case win::WM_SETTINGCHANGE:
        if (m_pPaintManager)
            m_pPaintManager->RefreshMetrics();
        RedrawPanes();
        break;
    case win::WM_INITIALUPDATE:
        if (m_pSite && m_pSite->IsFrameWnd())
            static_cast<win::CFrameWnd*>(m_pSite)->RecalcLayout();
        // The first focus pass is made here directly, without waiting for the first idle message.
        UpdateFocus();
        m_bInitialUpdateCalled = win::TRUE;
        *result = 0;
        return win::TRUE;
    case win::WM_DESTROY:
        // The site leaves the keyboard hook with the manager.
        if (m_dwKeyboardFlags)
            SetKeyboardNavigation(0);
        break;
    case win::WM_SYSCOMMAND:
        // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
        // before comparing: 0xF041 & 0xFFF0 gives 0xF040. The message counts as handled even when
        // no pane could be activated; the result then is FALSE.
        if ((wParam & 0xFFF0) == kManagerNextWindow || (wParam & 0xFFF0) == kManagerPrevWindow) {
            *result = ActivateNextPane(m_pActivePane, (wParam & 0xFFF0) == kManagerNextWindow);
            return win::TRUE;
        }
        // For a key menu command lParam holds the character typed, so this is Alt and the minus
        // key. Without an active pane in view, the key goes on to the default handling.
        if ((wParam & 0xFFF0) == kManagerKeyMenu && lParam == '-' && m_pActivePane && !m_pActivePane->IsClosed() &&
            !m_pActivePane->IsHidden()) {
            ShowMoveMenu(m_pActivePane);
            *result = 0;
            return win::TRUE;
        }
        break;
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
