/*
 * Keeps the bars of one site window and moves them between docked, floating, hidden and removed. A
 * bar, made through a class pointer or handed in, is bound to this object and kept in m_arrBars,
 * which holds one reference until the bar is removed or this object is destroyed. Changes of
 * customise mode or look ask for a new frame layout through RecalcFrameLayout, which does nothing
 * while m_bRecalcLock is set, so that work on several bars costs one layout. SetSite and then
 * EnableDocking must come before a docked tool bar can be added, because the dock bars are child
 * windows of the site.
 */
#include "toolkit/commandbars/bars/CommandBars.h"

#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/frame/MdiTabClientLink.h"
#include "toolkit/commandbars/hooks/MenuSoundPlayer.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <stdexcept>

namespace VNT {

namespace {

constexpr win::DWORD kExLayoutRtl = 0x00400000;

}  // namespace

void CSTKCommandBarsContextMenus::Add(CSTKPopupBar* popup) {
    if (!popup)
        return;
    popup->SetContextMenu(win::TRUE);
    m_arrPopups.push_back(popup);
}

CSTKPopupBar* CSTKCommandBarsContextMenus::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_arrPopups[static_cast<std::size_t>(index)] : nullptr;
}

CSTKPopupBar* CSTKCommandBarsContextMenus::FindCommandBar(int id) const {
    for (CSTKPopupBar* popup : m_arrPopups)
        if (popup->GetBarID() == id)
            return popup;
    return nullptr;
}

void CSTKCommandBarsContextMenus::RemoveAll() {
    // The list is emptied before the first release, so code that runs while a popup is destroyed
    // finds no half-released entries, and a second call has nothing left to release.
    std::vector<CSTKPopupBar*> popups;
    popups.swap(m_arrPopups);
    for (CSTKPopupBar* popup : popups)
        popup->InternalRelease();
}

CSTKCommandBars::CSTKCommandBars()
    : m_pShortcutManager(new CSTKShortcutManager(this)), m_pActions(new CSTKControlActions(this)) {
    // Options::ShowKeyboardCues reaches this object through the pointer to set its cue state.
    m_options.pOwner = this;
}

// Teardown goes from the users to what they use: tips, selection and popups first, then the bars,
// then the dock bars, and the paint manager, shortcut manager and actions last. A bar being
// released can therefore still reach those three through this object.
CSTKCommandBars::~CSTKCommandBars() {
    CSTKMenuSoundPlayer::StopInstance();
    HideKeyboardTips();
    if (m_pDragControl)
        m_pDragControl->InternalRelease();
    m_pDragControl = nullptr;
    m_contextMenus.RemoveAll();
    // From here RecalcFrameLayout returns at once, so a bar that asks for a layout during its
    // release cannot lay out the site around half-removed bars.
    m_bRecalcLock = win::TRUE;
    m_pMenuBar = nullptr;
    for (CSTKCommandBar* bar : m_arrBars)
        bar->InternalRelease();
    m_arrBars.clear();
    for (CSTKDockBar*& dock : m_pDocks) {
        if (dock && dock->GetSafeHwnd())
            dock->DestroyWindow();
        delete dock;
        dock = nullptr;
    }
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    delete m_pShortcutManager;
    // Emptied explicitly because the release below drops only this object's reference; another
    // holder may keep the collection alive.
    m_pActions->RemoveAll();
    m_pActions->InternalRelease();
}

void CSTKCommandBars::SetSite(win::CWnd* site) {
    m_pSite = site;
    // A site given before its window exists is remembered, but the two flags below keep their old
    // values until SetSite is called again with the window made.
    if (!site || !site->GetSafeHwnd())
        return;
    // Asks the routing for a handler without running it.
    win::AFX_CMDHANDLERINFO info{nullptr, nullptr};
    m_bCustomizable = site->OnCmdMsg(kIdCustomize, win::CN_COMMAND, nullptr, &info) ? win::TRUE : win::FALSE;
    const auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(site->GetSafeHwnd(), win::GWL_EXSTYLE));
    m_bRightToLeft = (ex & kExLayoutRtl) != 0;
}

win::BOOL CSTKCommandBars::IsLayoutRTL() const {
    if (m_pSite && m_pSite->GetSafeHwnd()) {
        const auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(m_pSite->GetSafeHwnd(), win::GWL_EXSTYLE));
        if (ex & kExLayoutRtl)
            return win::TRUE;
    }
    return m_bRightToLeft;
}

void CSTKCommandBars::SetCustomizeMode(win::BOOL customize) {
    m_options.bDirtyState = win::TRUE;
    m_bCustomize = customize;
    // Comes after the mode flag has changed, so the control that loses the selection is redrawn in
    // the new mode.
    SetDragControl(nullptr);
    for (CSTKCommandBar* bar : m_arrBars) {
        bar->OnRecalcLayout();
        if (bar->GetSafeHwnd())
            bar->Redraw();
    }
    RecalcFrameLayout(win::FALSE);
    ShowKeyboardCues(customize);
}

void CSTKCommandBars::SetQuickCustomizeMode(win::BOOL quick) {
    m_options.bDirtyState = win::TRUE;
    // Both flags move together here: leaving quick mode also leaves customise mode.
    // SetCustomizeMode, by contrast, does not touch the quick flag.
    m_bQuickCustomize = quick;
    m_bCustomize = quick;
    SetDragControl(nullptr);
    RecalcFrameLayout(win::FALSE);
    ShowKeyboardCues(quick);
}

void CSTKCommandBars::SetDragControl(CSTKControl* control) {
    if (control == m_pDragControl)
        return;
    CSTKControl* old = m_pDragControl;
    // Switched before either redraw, so that a call to GetDragControl made while the old control
    // is being painted already gives the new selection.
    m_pDragControl = control;
    if (control)
        control->InternalAddRef();
    // The old control's reference is held until its redraw is done, since the release may destroy
    // it.
    if (old) {
        if (CSTKCommandBar* bar = old->GetParent(); bar && bar->GetSafeHwnd())
            bar->RedrawControl(old);
        old->InternalRelease();
    }
    if (control)
        if (CSTKCommandBar* bar = control->GetParent(); bar && bar->GetSafeHwnd())
            bar->RedrawControl(control);
    win::CWnd* target = m_pCustomizeDialog ? m_pCustomizeDialog : m_pSite;
    if (target && target->GetSafeHwnd())
        target->SendMessage(kSiteCustomizeSelection, reinterpret_cast<win::WPARAM>(control), 0);
}

win::BOOL CSTKCommandBars::CompareMnemonic(char mnemonic, win::UINT key) {
    // Folds only the letters a to z: 'f' (102) becomes 102 - 97 + 65 = 70, 'F', while digits and
    // characters above 127 must match exactly. The mnemonic goes through unsigned char because a
    // plain char may be negative and would then widen to a huge unsigned value.
    const auto upper = [](unsigned c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    return upper(static_cast<unsigned char>(mnemonic)) == upper(key);
}

CSTKPaintManager* CSTKCommandBars::GetPaintManager() const {
    return m_pPaintManager ? m_pPaintManager : CSTKPaintManager::Instance();
}

void CSTKCommandBars::SetPaintManager(CSTKPaintManager* paintManager) {
    if (m_pPaintManager == paintManager)
        return;
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    // A null here makes GetPaintManager fall back to the global instance. The metrics of a new
    // manager are refreshed before the redraw, because the bars measure themselves during it.
    m_pPaintManager = paintManager;
    if (paintManager)
        paintManager->RefreshMetrics();
    RedrawCommandBars();
}

void CSTKCommandBars::SetTheme(int theme) { SetPaintManager(CSTKPaintManager::CreateTheme(theme)); }

CSTKCommandBar* CSTKCommandBars::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_arrBars[static_cast<std::size_t>(index)] : nullptr;
}

int CSTKCommandBars::FindIndex(const CSTKCommandBar* bar) const {
    for (std::size_t i = 0; i < m_arrBars.size(); ++i)
        if (m_arrBars[i] == bar)
            return static_cast<int>(i);
    return -1;
}

void CSTKCommandBars::SetMenuBar(CSTKCommandBar* bar) {
    // Only a bar not yet in the array is appended; a second entry would have its single reference
    // released twice at teardown.
    if (bar && FindIndex(bar) == -1) {
        bar->SetCommandBars(this);
        m_arrBars.push_back(bar);
    }
    // Null clears just this pointer: the former menu bar stays in the array as an ordinary bar.
    m_pMenuBar = bar;
}

// The bar is first made inactive (tracking ended, window hidden, taken out of its dock bar), then
// the pointers to it are cleared, and its window goes only after that. The array's reference is
// released last, because it may be the one that keeps the bar alive.
void CSTKCommandBars::RemoveToolBar(CSTKCommandBar* bar) {
    const int index = FindIndex(bar);
    if (index == -1)
        return;
    if (bar->GetTrackingMode() != 0)
        bar->SetTrackingMode(0);
    if (bar->GetSafeHwnd())
        bar->ShowWindow(win::SW_HIDE);
    // The qualified name calls the base version directly, bypassing any override in the bar's own
    // class.
    bar->CSTKCommandBar::SetVisible(win::FALSE);
    if (auto* toolBar = dynamic_cast<CSTKToolBar*>(bar)) {
        if (CSTKDockBar* dock = toolBar->GetDockBar()) {
            dock->RemoveCommandBar(toolBar);
            toolBar->SetDockBar(nullptr);
            RecalcFrameLayout(win::FALSE);
        }
    }
    if (m_pKeyboardTipsBar == bar)
        HideKeyboardTips();
    if (m_pMenuBar == bar)
        m_pMenuBar = nullptr;
    bar->DestroyBar();
    m_arrBars.erase(m_arrBars.begin() + index);
    bar->InternalRelease();
}

void CSTKCommandBars::RemoveAll() {
    const win::BOOL locked = m_bRecalcLock;
    // Each docked bar taken out would otherwise lay the frame out again. The earlier lock value is
    // restored afterwards, so a caller that already held the lock keeps it, and the final layout
    // request is then ignored as well.
    m_bRecalcLock = win::TRUE;
    while (!m_arrBars.empty())
        RemoveToolBar(m_arrBars.back());
    m_bRecalcLock = locked;
    RecalcFrameLayout(win::TRUE);
}

void CSTKCommandBars::ToggleVisible(int index) {
    CSTKCommandBar* bar = GetAt(index);
    if (!bar)
        return;
    bar->SetVisible(bar->IsVisible() ? win::FALSE : win::TRUE);
    m_options.bDirtyState = win::TRUE;
}

void CSTKCommandBars::RedrawCommandBars() {
    // Layout requests from the bars are dropped during the loop; the single RecalcFrameLayout
    // below stands for all of them, unless the caller held the lock already.
    const win::BOOL locked = m_bRecalcLock;
    m_bRecalcLock = win::TRUE;
    for (CSTKCommandBar* bar : m_arrBars) {
        for (int i = 0; i < bar->GetControlCount(); ++i)
            bar->GetControl(i)->OnThemeChanged();
        if (bar->IsVisible()) {
            bar->OnRecalcLayout();
            bar->Redraw();
        }
    }
    m_bRecalcLock = locked;
    // The document tabs follow the bars' look.
    if (auto* mdiFrame = dynamic_cast<win::CMDIFrameWnd*>(m_pSite); mdiFrame && mdiFrame->m_hWndMDIClient)
        if (auto* tabs = dynamic_cast<CSTKMdiTabClientLink*>(win::CWnd::FromHandlePermanent(mdiFrame->m_hWndMDIClient)))
            tabs->Refresh(win::TRUE);
    if (m_pSite && m_pSite->GetSafeHwnd())
        if (win::HWND status = win::GetDlgItem(m_pSite->GetSafeHwnd(), 0xE801))
            win::InvalidateRect(status, nullptr, win::TRUE);
    RecalcFrameLayout(win::FALSE);
    // A wParam of 1 asks for the whole frame of the window to be repainted, not just a region of
    // it.
    if (m_pSite && m_pSite->GetSafeHwnd())
        m_pSite->SendMessage(win::WM_NCPAINT, 1, 0);
}

void CSTKCommandBars::RedrawVisibleBars() {
    for (CSTKCommandBar* bar : m_arrBars)
        if (bar->IsVisible() && bar->GetSafeHwnd())
            bar->Redraw();
}

void CSTKCommandBars::OnSetPreviewMode(win::BOOL preview) {
    // Only a change of mode moves the disable count: leaving a preview that
    // never started must not leave the shortcuts switched on for the next.
    if ((m_bPreviewMode != 0) == (preview != 0))
        return;
    m_bPreviewMode = preview;
    m_pShortcutManager->DisableShortcuts(preview);
    for (CSTKCommandBar* bar : m_arrBars)
        if (auto* toolBar = dynamic_cast<CSTKToolBar*>(bar))
            toolBar->SetPreviewMode(preview);
}

// Gives a bar with no title, id or window; the caller has to set these up. The array owns the
// reference, so the caller must not release the returned pointer. Null comes back when the class
// pointer is null or its class makes something other than a command bar.
CSTKCommandBar* CSTKCommandBars::AddToolBar() {
    win::CObject* object = STKToolBarClass ? STKToolBarClass->CreateObject() : nullptr;
    auto* bar = dynamic_cast<CSTKCommandBar*>(object);
    if (!bar) {
        delete object;
        return nullptr;
    }
    bar->SetCommandBars(this);
    m_arrBars.push_back(bar);
    return bar;
}

}  // namespace VNT

namespace VNT {

namespace {

// Dock-bar ids and styles, in the order top, bottom, left, right.
struct DockSide {
    win::UINT id;
    win::DWORD style;
};
// The row number is the side that GetDockBar takes, so the order must stay. The ids do not run in
// that order (side 1, the bottom, has 0xE81E), so an id cannot be computed from a side. Each
// border lies on the edge that faces the middle of the site.
const DockSide kDockSides[4] = {
    {0xE81B, win::CBRS_ALIGN_TOP | win::CBRS_BORDER_BOTTOM},
    {0xE81E, win::CBRS_ALIGN_BOTTOM | win::CBRS_BORDER_TOP},
    {0xE81C, win::CBRS_ALIGN_LEFT | win::CBRS_BORDER_RIGHT},
    {0xE81D, win::CBRS_ALIGN_RIGHT | win::CBRS_BORDER_LEFT},
};

// The creation record the site gets before a bar is made.
struct CreateBarRecord {
    // The site receives the record's address in lParam and reads it by layout, so the order and
    // types of the fields are a contract with it. The record lives on the sender's stack, and
    // title points into the caller's string: both are valid only during the message, and nothing
    // written to the record is read back.
    void* bar;
    win::BOOL popupBar;
    win::BOOL expandBar;
    win::BOOL toolBar;
    win::BOOL tearOff;
    const char* title;
    int id;
};

}  // namespace

void CSTKCommandBars::EnableDocking() {
    if (!m_pSite)
        throw std::runtime_error("command bars without a site cannot dock");
    for (int side = 0; side < 4; ++side) {
        // Sides already made are kept, so a repeated call is harmless, and a call after an
        // exception goes on with the sides still lacking.
        if (m_pDocks[side])
            continue;
        win::CObject* object = STKDockBarClass ? STKDockBarClass->CreateObject() : nullptr;
        auto* dock = dynamic_cast<CSTKDockBar*>(object);
        if (!dock) {
            delete object;
            throw std::runtime_error("the dock-bar class makes no dock bar");
        }
        dock->SetCommandBars(this);
        const win::DWORD style =
            win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | kDockSides[side].style;
        if (!dock->Create(m_pSite, style, kDockSides[side].id)) {
            delete dock;
            throw std::runtime_error("a dock bar's window could not be made");
        }
        m_pDocks[side] = dock;
    }
}

CSTKDockBar* CSTKCommandBars::GetDockBar(int side) const { return side >= 0 && side < 4 ? m_pDocks[side] : nullptr; }

win::BOOL CSTKCommandBars::DockCommandBar(CSTKToolBar* bar, const win::RECT* screenRect, CSTKDockBar* dockBar) {
    if (!bar || !dockBar)
        return win::FALSE;
    // Made (or kept) as the dock bar's child: a bar docked again where it
    // already is must not end up a child of the site.
    if (!bar->CreateBarWindow(dockBar, win::FALSE))
        return win::FALSE;
    dockBar->DockCommandBar(bar, screenRect);
    // A docked bar is the dock bar's child; its commands still go to the
    // site, not to the dock bar.
    bar->SetOwner(m_pSite);
    // The dock bar's own position is copied to the bar, so it reports the side it is docked on.
    bar->SetBarPosition(dockBar->GetPosition());
    m_options.bDirtyState = win::TRUE;
    return win::TRUE;
}

win::BOOL CSTKCommandBars::DockCommandBar(CSTKToolBar* bar, int side) {
    return DockCommandBar(bar, nullptr, GetDockBar(side));
}

win::BOOL CSTKCommandBars::FloatCommandBar(CSTKToolBar* bar) {
    if (!bar || !bar->CreateBarWindow(m_pSite, win::TRUE))
        return win::FALSE;
    // The window is made floating first: when that fails, the function has already returned and
    // the bar still has its place in the dock bar's rows.
    if (CSTKDockBar* dock = bar->GetDockBar())
        dock->RemoveCommandBar(bar);
    bar->SetBarPosition(stkBarFloating);
    m_options.bDirtyState = win::TRUE;
    return win::TRUE;
}

// With a dock window spanning 0 to 800 across and 0 to 30 down, a point at y = 49 is near and one
// at y = 50 is not, since both comparisons are strict.
CSTKDockBar* CSTKCommandBars::CanDock(win::POINT screen, CSTKDockBar* current) const {
    const auto near = [&](const CSTKDockBar* dock) {
        if (!dock || !dock->GetSafeHwnd())
            return false;
        win::RECT r;
        win::GetWindowRect(dock->GetSafeHwnd(), &r);
        return r.left - 20 < screen.x && screen.x < r.right + 20 && r.top - 20 < screen.y && screen.y < r.bottom + 20;
    };
    // Near a corner the margins of two dock bars overlap; asking the current one first keeps a
    // dragged bar from jumping between them.
    if (near(current))
        return current;
    for (CSTKDockBar* dock : m_pDocks)
        if (near(dock))
            return dock;
    return nullptr;
}

// The delay counts only for a frame window; another kind of site is always laid out at once, by a
// message that repeats its present size.
void CSTKCommandBars::RecalcFrameLayout(win::BOOL delay) {
    if (m_bRecalcLock || !m_pSite || !m_pSite->GetSafeHwnd())
        return;
    if (auto* frame = dynamic_cast<win::CFrameWnd*>(m_pSite)) {
        if (delay)
            frame->DelayRecalcLayout();
        else
            frame->RecalcLayout();
        return;
    }
    win::RECT client;
    m_pSite->GetClientRect(&client);
    // Packs the size as WM_SIZE expects it, width in the low word and height in the high word: 800
    // by 600 gives 0x02580320. A client rectangle starts at 0,0, so right and bottom are the width
    // and height.
    m_pSite->SendMessage(win::WM_SIZE, 0,
                         static_cast<win::LPARAM>((client.right & 0xFFFF) | ((client.bottom & 0xFFFF) << 16)));
}

CSTKToolBar* CSTKCommandBars::AddToolBar(const win::CString& title, int id, win::BOOL tearOff) {
    win::CObject* object = STKToolBarClass ? STKToolBarClass->CreateObject() : nullptr;
    auto* bar = dynamic_cast<CSTKToolBar*>(object);
    if (!bar) {
        delete object;
        return nullptr;
    }
    return AttachToolBar(bar, title, id, tearOff);
}

// The site hears of the bar before its window is made and before it is in the array, so during
// that message GetToolBar and FindIndex do not find it. It is appended only once its window
// exists; on failure the reference taken over is released and the caller's pointer must not be
// used again.
CSTKToolBar* CSTKCommandBars::AttachToolBar(CSTKToolBar* bar, const win::CString& title, int id, win::BOOL tearOff) {
    if (!bar)
        return nullptr;
    bar->SetCommandBars(this);
    if (m_pSite && m_pSite->GetSafeHwnd()) {
        CreateBarRecord record{bar, win::FALSE, win::FALSE, win::TRUE, tearOff, title, id};
        m_pSite->SendMessage(kSiteCreateBar, 0, reinterpret_cast<win::LPARAM>(&record));
    }
    bar->SetTitle(title);
    // Without tearOff the bar goes to side 0, the top. Before EnableDocking there is no dock bar
    // for it, so the docking fails and the result is null.
    const win::BOOL made = tearOff ? bar->CreateBarWindow(m_pSite, win::TRUE) : DockCommandBar(bar, 0);
    if (!made) {
        bar->InternalRelease();
        return nullptr;
    }
    if (tearOff)
        bar->SetBarPosition(stkBarFloating);
    m_arrBars.push_back(bar);
    bar->SetBarID(id);
    bar->SetBuiltIn(win::FALSE);
    bar->SetTearOff(tearOff);
    if (!tearOff)
        RecalcFrameLayout(win::FALSE);
    return bar;
}

CSTKCommandBar* CSTKCommandBars::GetToolBar(int id) const {
    if (id == 0)
        return nullptr;
    for (CSTKCommandBar* bar : m_arrBars)
        if (bar->GetBarID() == id)
            return bar;
    return nullptr;
}

// With four bars of which 1 and 3 are visible, index 3 and direction +1 give candidate 4, which
// wraps to 0; bar 0 is hidden, so the answer is 1.
int CSTKCommandBars::GetNextVisibleBar(int index, int direction) const {
    const int count = GetCount();
    if (count == 0 || direction == 0)
        return -1;
    int candidate = index + direction;
    if (index == -1 && direction < 0)
        candidate = count - 1;
    // An index of -1 means no starting bar: the search begins at the first bar, or at the last
    // when going backwards. It counts as wrapped already, because one pass covers every bar, so
    // running off the end then gives -1.
    bool wrapped = index == -1;
    while (true) {
        if (candidate >= count || candidate < 0) {
            if (wrapped)
                return -1;
            wrapped = true;
            candidate = candidate >= count ? 0 : count - 1;
        }
        // Back at the start after a full round. This is tested before visibility, so the starting
        // index is returned even when that bar is itself hidden.
        if (candidate == index)
            return index;
        if (GetAt(candidate)->IsVisible())
            return candidate;
        candidate += direction;
    }
}

}  // namespace VNT
