/*
 * Joins a tab strip and a popup control into one view of the ribbon's tab row. SyncTabs copies
 * tabs, places and selection from the bar into the strip's items, with m_tabs holding the ribbon
 * tab for each item index. Input runs the other way: presses, keys, the wheel and accessibility
 * actions ask the bar to select, and the bar's answer decides what is shown. m_syncing keeps the
 * two directions apart, so a strip callback during a sync does not reach the bar. Disconnect cuts
 * the links to the window side when the control outlives it.
 */
#include "toolkit/ribbon/window/RibbonControlTab.h"

#include "platform/window/Windows.h"
#include "platform/window/Painting.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "toolkit/ribbon/bar/RibbonNavigation.h"
#include "toolkit/ribbon/paint/RibbonTheme.h"
#include "toolkit/ribbon/window/RibbonTabAccessible.h"

#include <cstdint>

namespace VNT {

namespace {

constexpr win::DWORD kRibbonLayoutRtl = 0x00400000;

bool sameRect(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The bar, the theme and the accessible object are borrowed, not owned. The painter is created
// here and its reference is given back in the destructor.
CSTKRibbonControlTab::CSTKRibbonControlTab(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme,
                                           CSTKRibbonTabAccessible& accessible)
    : m_bar(bar), m_theme(theme), m_accessible(&accessible), m_painter(new CSTKTabPaintManager()) {
    // The tab under the mouse is drawn hot.
    m_painter->m_bHotTracking = win::TRUE;
    m_controlType = stkControlButtonPopup;
    m_nId = kRibbonIdTabControl;
    SetFlags(kFlags);
    SetTemporary(win::TRUE);
    SetCaption("Ribbon Tabs");
}

CSTKRibbonControlTab::~CSTKRibbonControlTab() {
    // Set for good, so a selection or reposition callback raised while the items are deleted
    // leaves the bar alone.
    m_syncing = true;
    DeleteAllItems();
    m_painter->InternalRelease();
}

// Without the accessible object the accessibility methods that forward to it answer E_FAIL, and
// without openPopup a request to open the popup is refused. A request to close still clears the
// popup state.
void CSTKRibbonControlTab::Disconnect() {
    m_accessible = nullptr;
    openPopup = nullptr;
    closePopup = nullptr;
}

// An item of another strip is refused first, because its index would pick an unrelated entry of
// m_tabs. The range test covers an item whose index has no tab in the list.
CSTKRibbonTab* CSTKRibbonControlTab::TabOf(const CSTKTabManagerItem* item) const {
    if (!item || item->GetTabManager() != this)
        return nullptr;
    const int index = item->GetIndex();
    return index >= 0 && index < static_cast<int>(m_tabs.size()) ? m_tabs[static_cast<std::size_t>(index)] : nullptr;
}

void CSTKRibbonControlTab::SyncTabs() {
    m_syncing = true;
    std::vector<CSTKRibbonTab*> tabs;
    for (int i = 0; i < m_bar.GetTabCount(); ++i)
        tabs.push_back(m_bar.GetTab(i));
    // The lists are compared by pointer and order. A changed caption or state keeps the items and
    // only refreshes them below; an added, removed or moved tab rebuilds them all, so item
    // pointers must not be kept across such a sync.
    if (tabs != m_tabs) {
        DeleteAllItems();
        m_tabs = tabs;
        for (std::size_t i = 0; i < m_tabs.size(); ++i)
            InsertItem(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        const CSTKRibbonTab& tab = *m_tabs[i];
        CSTKTabManagerItem* item = GetItem(static_cast<int>(i));
        item->m_strCaption = tab.caption.c_str();
        item->m_strToolTip = tab.tooltip.c_str();
        item->m_bVisible = tab.visible ? win::TRUE : win::FALSE;
        item->m_bEnabled = tab.enabled ? win::TRUE : win::FALSE;
        item->m_rcItem = tab.rect;
    }
    // Written directly, not through SetSelectedItem: the bar already holds this selection and need
    // not be asked for it.
    m_pSelected = GetItem(m_bar.GetSelectedIndex());
    // Keyboard tracking and hidden tabs take the hot look away.
    if (m_pHighlighted && (m_bar.IsTracking() || !m_pHighlighted->IsVisible()))
        m_pHighlighted = nullptr;
    // The row between the left and the right tab-row controls.
    CSTKTabManager::m_rcControl = m_bar.tabControlRect;
    m_rcHeaderRect = m_bar.tabControlRect;
    if (!sameRect(GetRect(), m_bar.tabControlRect))
        SetRect(m_bar.tabControlRect);
    SetHideFlag(stkHideGeneric, m_bar.tabsVisible ? win::FALSE : win::TRUE);
    m_syncing = false;
}

// The press goes to the bar's ClickTab and not to SetSelectedItem, so the bar also sees presses on
// the selected tab, which its double click needs. A press beside the tabs is passed on as index
// -1.
bool CSTKRibbonControlTab::OnPress(win::POINT point) {
    CSTKTabManagerItem* item = HitTest(point);
    return m_bar.ClickTab(item ? item->GetIndex() : -1);
}

bool CSTKRibbonControlTab::OnKey(win::HWND hwnd, int key) {
    // Synced before anything else, so the search for the next tab works on the present tabs and
    // selection.
    SyncTabs();
    if (!m_focused)
        return false;
    // One range test is enough only while the four arrow key codes are consecutive, with Left the
    // lowest and Down the highest.
    if (key < kRibbonKeyLeft || key > kRibbonKeyDown)
        return false;
    m_bar.HideKeyboardTips();
    // In a mirrored window the tabs run from right to left, so Left has to move to the higher
    // index: it becomes Right here and ends in step(1).
    if (hwnd && (static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd, win::GWL_EXSTYLE)) & kRibbonLayoutRtl)) {
        if (key == kRibbonKeyLeft)
            key = kRibbonKeyRight;
        else if (key == kRibbonKeyRight)
            key = kRibbonKeyLeft;
    }
    if (key == kRibbonKeyLeft || key == kRibbonKeyRight)
        return step(key == kRibbonKeyRight ? 1 : -1);
    // Up and Down leave the row for the ribbon's controls.
    return m_bar.OnTabRowKey(key);
}

bool CSTKRibbonControlTab::step(int direction) {
    // The strip's own search: the next visible and enabled tab that way.
    CSTKTabManagerItem* next = FindNextFocusable(m_bar.GetSelectedIndex(), direction);
    if (!next)
        return false;
    // The index is compared before and after because the bar may refuse the click. Going right
    // from tab 1 with tab 2 disabled clicks item 3: the result is true if the bar then reports 3,
    // false if it still reports 1.
    const int before = m_bar.GetSelectedIndex();
    ClickItem(next);
    return m_bar.GetSelectedIndex() != before;
}

bool CSTKRibbonControlTab::OnWheel(win::HWND hwnd, int delta) {
    SyncTabs();
    if (m_bar.GetTabPopup() || !m_bar.GetKeyboardTips().empty() || GetItemCount() == 0)
        return false;
    // A wheel turn of 120 gives -1, the previous tab, and -120 gives 1, the next one. A
    // right-to-left window reverses both, as for the arrow keys.
    int direction = delta <= 0 ? 1 : -1;
    if (hwnd && (static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd, win::GWL_EXSTYLE)) & kRibbonLayoutRtl))
        direction = -direction;
    return step(direction);
}

void CSTKRibbonControlTab::AppendKeyboardTips(std::vector<STKRibbonKeyboardTip>& tips) const {
    for (int i = 0; i < GetItemCount(); ++i) {
        const CSTKTabManagerItem* item = GetItem(i);
        CSTKRibbonTab* tab = TabOf(item);
        if (!tab || item->m_strCaption.IsEmpty() || !item->IsVisible() || !item->IsEnabled())
            continue;
        const win::RECT& r = item->GetRect();
        STKRibbonKeyboardTip tip;
        tip.text = item->m_strCaption.GetString();
        // A tab from x 100 to 160 with its bottom at 50 gets its tip at (130, 41).
        tip.point = win::POINT{(r.left + r.right) / 2, r.bottom - 9};
        tip.tab = tab;
        tips.push_back(tip);
    }
}

void CSTKRibbonControlTab::SetFocused(bool focused) {
    m_focused = focused;
    // Arrow keys move on from the selected tab, so a row that gets the keyboard with nothing
    // selected takes the first selectable tab. A minimised ribbon is left without a selection.
    if (focused && m_bar.GetSelectedIndex() < 0 && !m_bar.IsMinimized())
        for (int i = 0; i < m_bar.GetTabCount(); ++i)
            if (m_bar.GetTab(i)->IsSelectable()) {
                m_bar.SetSelectedTab(i);
                break;
            }
    RedrawControl(nullptr, win::FALSE);
}

win::BOOL CSTKRibbonControlTab::OnSetSelected(int selected) {
    const win::BOOL changed = CSTKControl::OnSetSelected(selected);
    if (selected >= 2) {
        SetFocused(true);
    } else if (selected == 0) {
        // A selection of 1 matches neither branch, so a mouse selection leaves both the keyboard
        // state and the hot tab as they were.
        m_focused = false;
        m_pHighlighted = nullptr;
        RedrawControl(nullptr, win::FALSE);
    }
    return changed;
}

win::INT_PTR CSTKRibbonControlTab::OnToolHitTest(win::POINT point, void* toolInfo) const {
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!info || !m_pParent || !IsVisible())
        return -1;
    // A disabled tab still tells what it is: the strip's own hit test
    // passes over it, so the visible items are searched here.
    const CSTKTabManagerItem* item = nullptr;
    for (int i = 0; i < GetItemCount() && !item; ++i) {
        const CSTKTabManagerItem* candidate = GetItem(i);
        if (candidate->IsVisible() && RectContains(candidate->GetRect(), point.x, point.y))
            item = candidate;
    }
    if (!item || !TabOf(item))
        return -1;
    // A tooltip is shown as written; a caption standing in for it loses
    // its mnemonics.
    win::CString text = GetItemTooltip(item);
    if (item->m_strToolTip.IsEmpty())
        CSTKDrawHelpers::StripMnemonics(text);
    if (text.IsEmpty())
        return -1;
    // The extra 1 keeps the first tab's tool apart from the control's own id: with id 9604 the tab
    // at index 2 reports 9607.
    const int tool = kRibbonIdTabControl + 1 + item->GetIndex();
    CSTKToolTipContext::FillInToolInfo(info, m_pParent->GetSafeHwnd(), item->GetRect(),
                                       static_cast<win::UINT_PTR>(tool), text);
    return tool;
}

win::BOOL CSTKRibbonControlTab::OnSetPopup(win::BOOL popup) {
    if (popup) {
        // The order matters: openPopup runs only for a minimised ribbon with a selected tab, and
        // the control is marked as popped up only after it reports success.
        if (!m_bar.IsMinimized() || !m_bar.GetSelectedTab() || !openPopup || !openPopup())
            return win::FALSE;
        SetPopuped(win::TRUE);
        return win::TRUE;
    }
    // The state is cleared before closePopup runs, so code called while the popup closes already
    // finds the control closed.
    SetPopuped(win::FALSE);
    if (closePopup)
        closePopup();
    return win::TRUE;
}

void CSTKRibbonControlTab::Draw(win::CDC* dc) {
    if (IsVisible())
        m_theme.DrawTabRow(dc, m_bar, m_pHighlighted ? m_pHighlighted->GetIndex() : -1);
}

// During a sync the item is only recorded. Otherwise the bar is asked first; if it refuses, the
// strip keeps its old selection, and if it agrees, the selected item is read back from the bar so
// that both show the same tab.
void CSTKRibbonControlTab::SetSelectedItem(CSTKTabManagerItem* item) {
    if (m_syncing) {
        m_pSelected = item;
        return;
    }
    CSTKRibbonTab* tab = TabOf(item);
    if (!tab || !m_bar.SelectTab(tab))
        return;
    m_pSelected = GetItem(m_bar.GetSelectedIndex());
    RedrawControl(nullptr, win::FALSE);
}

void CSTKRibbonControlTab::Reposition() {
    // The ribbon lays the row out: a change of the strip asks it again.
    if (m_syncing)
        return;
    // The layout is marked stale in any case. It is computed at once only when there is a parent
    // window and a width that is not negative; the forced CalcHeight uses the bar's present width.
    m_bar.Invalidate();
    if (m_pParent && m_pParent->GetSafeHwnd() && m_bar.GetWidth() >= 0)
        m_bar.CalcHeight(m_bar.GetWidth(), true);
    RedrawControl(nullptr, win::FALSE);
}

win::CString CSTKRibbonControlTab::GetItemTooltip(const CSTKTabManagerItem* item) const {
    return item->m_strToolTip.IsEmpty() ? item->m_strCaption : item->m_strToolTip;
}

// The given rectangle is ignored and the parent's whole client area is invalidated, without
// erasing the background.
void CSTKRibbonControlTab::RedrawControl(const win::RECT* rect, win::BOOL leaving) {
    (void)rect, (void)leaving;
    if (m_pParent && m_pParent->GetSafeHwnd())
        win::InvalidateRect(m_pParent->GetSafeHwnd(), nullptr, win::FALSE);
}

win::BOOL CSTKRibbonControlTab::DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item, win::BOOL draw,
                                         win::SIZE& size) {
    // The ribbon's tabs show captions only.
    (void)dc, (void)pt, (void)item, (void)draw;
    // An empty size, so that no room is asked for an icon.
    size = win::SIZE{0, 0};
    return win::FALSE;
}

// Accessibility: the answers of the tab row's accessible object, which
// knows the window the tabs lie in (none once the window went).

win::HRESULT CSTKRibbonControlTab::get_accChildCount(long* count) {
    return m_accessible ? m_accessible->get_accChildCount(count) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::get_accChild(win::VARIANT child, win::IUnknown** object) {
    return m_accessible ? m_accessible->get_accChild(child, object) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::get_accName(win::VARIANT child, win::BSTR* name) {
    return m_accessible ? m_accessible->get_accName(child, name) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::get_accRole(win::VARIANT child, win::VARIANT* role) {
    return m_accessible ? m_accessible->get_accRole(child, role) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::get_accState(win::VARIANT child, win::VARIANT* state) {
    return m_accessible ? m_accessible->get_accState(child, state) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::get_accFocus(win::VARIANT* child) {
    return m_accessible ? m_accessible->get_accFocus(child) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::get_accDefaultAction(win::VARIANT child, win::BSTR* action) {
    return m_accessible ? m_accessible->get_accDefaultAction(child, action) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) {
    return m_accessible ? m_accessible->accLocation(left, top, width, height, child) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::accHitTest(long x, long y, win::VARIANT* child) {
    return m_accessible ? m_accessible->accHitTest(x, y, child) : win::E_FAIL;
}

win::HRESULT CSTKRibbonControlTab::accDoDefaultAction(win::VARIANT child) {
    if (!m_accessible)
        return win::E_FAIL;
    // Through the strip, so the ribbon's veto applies as for a click.
    const long index = GetChildIndex(&child);
    CSTKTabManagerItem* item = index >= 1 ? GetItem(static_cast<int>(index - 1)) : nullptr;
    if (!item)
        return win::E_INVALIDARG;
    if (!item->IsVisible() || !item->IsEnabled())
        return win::E_FAIL;
    SetSelectedItem(item);
    // S_FALSE tells the client that the request was valid but the bar did not select the tab.
    return TabOf(item) == m_bar.GetSelectedTab() ? win::S_OK : win::S_FALSE;
}

}  // namespace VNT
