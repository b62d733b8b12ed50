/*
 * Implements a property grid control that stacks an optional sort toolbar, a list view of property
 * rows, a pane of clickable verbs and a help pane, the last two each under a draggable splitter.
 * The grid owns the view, paint manager, in-place editors and verb collection, and creates the
 * view object on first demand, so that rows can be added before there are windows. Reposition
 * computes the layout from the bottom edge up, and HitTest repeats the same arithmetic for the
 * mouse. WindowProc turns input into hit tests, splitter drags, verb clicks and focus moves, while
 * OnNavigate walks the focus through the parts and out to neighbouring dialog controls.
 * SendNotifyMessage reports the results to the owner or parent. BeginUpdate and EndUpdate bracket
 * a bulk refill, which saves state by item ID and holds back layout through the view's lock count.
 */
#include "toolkit/propertygrid/grid/PropertyGrid.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::LRESULT;
using win::TRUE;

namespace {
constexpr int kGridSplitter = 3;
constexpr int kGridToolBarHeight = 25;
// The smallest splitter position in a drag, and the height Reposition tries to keep above the help
// pane when the toolbar is visible; without the toolbar kGridTrackMargin is used for that.
constexpr int kGridMinTrack = 45;
constexpr int kGridTrackMargin = 20;
// The answer to WM_GETDLGCODE: the dialog manager then leaves Tab, the arrows and Enter to this
// window, which onKeyDown depends on.
constexpr LRESULT kGridWantAllKeys = 4;
// The message whose wParam carries a device context to paint into, in place of the one BeginPaint
// gives.
constexpr win::UINT kGridPrintClient = 0x0318;

bool gridShiftDown() { return (win::GetKeyState(win::VK_SHIFT) & 0x8000) != 0; }

// The halves are cast to signed 16-bit values because a captured mouse can be left of or above the
// client area: a low word of 0xFFFF has to read as -1, not 65535.
win::POINT gridPoint(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

const char* gridClassName() { return STKPropertyGridRegisterClass("STKPropertyGrid"); }

// NULL for an id other than the two sort buttons; the WM_NOTIFY handler then answers FALSE.
const char* gridToolTipText(win::UINT id) {
    return id == STK_GRID_SORT_CATEGORIZED    ? "Categorized"
           : id == STK_GRID_SORT_ALPHABETICAL ? "Alphabetical"
                                              : nullptr;
}

// The sort toolbar's two 16 x 16 pictures side by side: rows under two
// category boxes, and rows beside an "A" over a "Z".
win::HBITMAP gridToolBarImages() {
    // The bitmap is made compatible with the screen rather than with the memory DC, whose initial
    // 1 x 1 monochrome bitmap would make it monochrome. The caller owns the returned handle.
    win::HDC screen = win::GetDC(nullptr);
    win::HDC dc = win::CreateCompatibleDC(screen);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, 32, 16);
    win::ReleaseDC(nullptr, screen);
    win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    // Right and bottom are exclusive, as FillRect has them, so (3, 3, 4, 4) sets a single pixel.
    auto fill = [dc](int l, int t, int r, int b, win::COLORREF c) {
        win::RECT rect{l, t, r, b};
        win::HBRUSH brush = win::CreateSolidBrush(c);
        win::FillRect(dc, &rect, brush);
        win::DeleteObject(brush);
    };
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    const win::COLORREF ink = win::RGB(0, 0, 0);
    const win::COLORREF blue = win::RGB(0, 0, 160);
    fill(0, 0, 32, 16, face);
    for (int band : {1, 9}) {
        fill(1, band, 6, band + 5, ink);
        fill(2, band + 1, 5, band + 4, win::RGB(255, 255, 255));
        fill(3, band + 2, 4, band + 3, ink);
        fill(8, band + 1, 15, band + 2, blue);
        fill(8, band + 4, 15, band + 5, blue);
    }
    // "A": two legs and a bar; "Z": top, diagonal, bottom.
    for (int y = 1; y < 7; ++y) {
        // The legs start together at x = 19 for y = 1 and move apart by one pixel every second
        // row, ending at x = 16 and x = 22 for y = 6.
        fill(16 + 3 - y / 2, y, 16 + 4 - y / 2, y + 1, ink);
        fill(16 + 3 + y / 2, y, 16 + 4 + y / 2, y + 1, ink);
    }
    fill(18, 5, 22, 6, ink);
    fill(17, 9, 23, 10, ink);
    // The diagonal runs down to the left, from x = 21 at y = 10 to x = 18 at y = 13.
    for (int y = 10; y < 14; ++y)
        fill(16 + 6 - (y - 9), y, 16 + 7 - (y - 9), y + 1, ink);
    fill(17, 14, 23, 15, ink);
    for (int y : {3, 7, 11})
        fill(25, y, 31, y + 1, blue);
    // The bitmap is taken out of the DC before it is returned, since a bitmap can be selected into
    // just one DC at a time.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return bitmap;
}

// Every item of the categories, depth first.
void gridWalk(CSTKPropertyGridItems* items, const std::function<void(CSTKPropertyGridItem*)>& visit) {
    // An item is visited before its children are fetched. The count is read again on each pass,
    // but a visitor must not remove items, or the index would skip some.
    for (int i = 0; i < items->GetCount(); ++i) {
        CSTKPropertyGridItem* item = items->GetAt(i);
        visit(item);
        gridWalk(item->GetChilds(), visit);
    }
}
}  // namespace

// Toolbar.

LRESULT CSTKPropertyGridToolBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Returning 0 leaves the proposed window rectangle as the client area, so the WS_BORDER style
    // given at creation takes no space and draws no frame inside it.
    if (message == win::WM_NCCALCSIZE)
        return 0;
    // The tip context sees each remaining message before the toolbar handles it.
    if (m_pGrid)
        m_pGrid->GetToolTipContext()->FilterToolTipMessage(this, message, wParam, lParam);
    if (message == win::WM_PAINT)
        return paintOverBackground(wParam, lParam);
    return CToolBar::WindowProc(message, wParam, lParam);
}

// The transparent toolbar control draws only its buttons: the area to be
// painted is first filled with the brush the grid's parent gives its
// static children (the button face without one), through a DC held until
// the control has drawn, so the screen never shows the band without them.
LRESULT CSTKPropertyGridToolBar::paintOverBackground(win::WPARAM wParam, win::LPARAM lParam) {
    const win::HWND bar = GetSafeHwnd();
    win::BandRegion update;
    // The region has to be read before the control paints, because its BeginPaint validates the
    // window and empties it. With nothing to update the control's own painting is enough.
    if (!win::getUpdateRegion(bar, &update) || update.empty())
        return CToolBar::WindowProc(win::WM_PAINT, wParam, lParam);
    const win::HDC dc = win::GetDCEx(bar, &update, win::DCX_CACHE | win::DCX_INTERSECTRGN);
    if (!dc)
        return CToolBar::WindowProc(win::WM_PAINT, wParam, lParam);
    win::HBRUSH brush = nullptr;
    win::CWnd* parent = m_pGrid ? m_pGrid->GetParent() : nullptr;
    // The parent may also set colours in the DC it receives. The brush it returns stays its
    // property, so it is not deleted here.
    if (parent && parent->GetSafeHwnd())
        brush = reinterpret_cast<win::HBRUSH>(parent->SendMessage(
            win::WM_CTLCOLORSTATIC, reinterpret_cast<win::WPARAM>(dc), reinterpret_cast<win::LPARAM>(bar)));
    win::RECT client{};
    win::GetClientRect(bar, &client);
    // The whole client rectangle is filled, but the DC is clipped to the update region, so buttons
    // outside that region are not wiped.
    win::FillRect(dc, &client, brush ? brush : win::GetSysColorBrush(win::COLOR_BTNFACE));
    const LRESULT result = CToolBar::WindowProc(win::WM_PAINT, wParam, lParam);
    win::ReleaseDC(bar, dc);
    return result;
}

// Verbs.

CSTKPropertyGridVerbs::~CSTKPropertyGridVerbs() {
    for (CSTKPropertyGridVerb* verb : m_verbs)
        verb->InternalRelease();
}

// An index outside the array raises an exception rather than returning NULL, so callers need no
// test of the result.
CSTKPropertyGridVerb* CSTKPropertyGridVerbs::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        win::AfxThrowInvalidArgException();
    return m_verbs[static_cast<std::size_t>(index)];
}

// The array keeps the reference that comes with the new verb and gives it up in RemoveAll or the
// destructor. The index is taken before the insertion, so the first verb gets 0. The grid is told
// last, when the verb is already in the array.
void CSTKPropertyGridVerbs::Add(const char* caption, int id) {
    auto* verb = new CSTKPropertyGridVerb;
    verb->m_strCaption = caption;
    verb->m_nID = id;
    verb->m_nIndex = GetCount();
    m_verbs.push_back(verb);
    if (m_pGrid)
        m_pGrid->OnVerbsChanged();
}

void CSTKPropertyGridVerbs::RemoveAll() {
    // The array is emptied before the first release, so code that runs during a release or in
    // OnVerbsChanged finds an empty collection and no pointers to verbs already gone.
    std::vector<CSTKPropertyGridVerb*> old;
    old.swap(m_verbs);
    for (CSTKPropertyGridVerb* verb : old)
        verb->InternalRelease();
    if (m_pGrid)
        m_pGrid->OnVerbsChanged();
}

// The grid.

CSTKPropertyGrid::CSTKPropertyGrid()
    : m_pVerbs(new CSTKPropertyGridVerbs(this)),
      m_pPaintManager(new CSTKPropertyGridPaintManager(this)),
      m_pInplaceEdit(new CSTKPropertyGridInplaceEdit),
      m_pInplaceListBox(new CSTKPropertyGridInplaceList),
      m_pImageManager(new CSTKImageManager),
      m_pToolTipContext(new CSTKToolTipContext) {
    // The toolbar needs the way back to the grid for its tips and for the parent's background
    // brush; it tests the pointer before each use.
    m_wndToolbar.m_pGrid = this;
    gridClassName();
    m_hCursorSplit = win::LoadCursor(nullptr, win::IDC_SIZENS);
    m_hCursorHand = win::LoadCursor(nullptr, win::IDC_HAND);
    // Both fonts come from the system's icon title font with italics off: weight 400 for the
    // normal text, then the same description with weight 700 for the bold one. The handles are
    // passed to the metrics and kept nowhere else in the grid.
    win::LOGFONT lf{};
    win::SystemParametersInfo(win::SPI_GETICONTITLELOGFONT, sizeof(win::LOGFONT), &lf, 0);
    lf.lfItalic = 0;
    lf.lfWeight = 400;
    CSTKPropertyGridItemMetrics* metrics = m_pPaintManager->GetItemMetrics();
    metrics->SetFont(win::CreateFontIndirect(&lf));
    lf.lfWeight = 700;
    metrics->SetBoldFont(win::CreateFontIndirect(&lf));
}

// The order matters: the list editor drops its item while the items still exist, the view goes
// before the editors and the paint manager, and the grid's window is destroyed after them.
CSTKPropertyGrid::~CSTKPropertyGrid() {
    if (m_pInplaceListBox->GetSafeHwnd())
        m_pInplaceListBox->DestroyItem();
    if (m_pView) {
        delete m_pView;
        m_pView = nullptr;
    }
    m_pVerbs->InternalRelease();
    m_pVerbs = nullptr;
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    delete m_pInplaceEdit;
    delete m_pInplaceListBox;
    delete m_pPaintManager;
    if (GetSafeHwnd())
        DestroyWindow();
    // Deleted after the window, because the toolbar control, a child of the grid, was given this
    // handle for its pictures.
    if (m_hToolBarBitmap)
        win::DeleteObject(m_hToolBarBitmap);
    // Released last: the toolbar's WindowProc asks the grid for this context on messages that
    // still arrive while DestroyWindow runs.
    m_pToolTipContext->InternalRelease();
}

BOOL CSTKPropertyGrid::PreCreateWindow(win::CREATESTRUCT& cs) {
    m_bPreSubclassWindow = FALSE;
    return CWnd::PreCreateWindow(cs);
}

// Without a manager of its own the grid falls back on the shared instance, so the result is not
// NULL after SetImageManager(NULL).
CSTKImageManager* CSTKPropertyGrid::GetImageManager() const {
    return m_pImageManager ? m_pImageManager : &CSTKImageManager::Instance();
}

// The grid takes over the caller's reference: none is added here, yet the next call or the
// destructor releases it. A caller that goes on using the manager needs a reference of its own.
// Passing the present manager changes nothing.
void CSTKPropertyGrid::SetImageManager(CSTKImageManager* manager) {
    if (m_pImageManager == manager)
        return;
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = manager;
    RedrawControl();
}

CSTKPropertyGridView* CSTKPropertyGrid::CreateView() { return new CSTKPropertyGridView; }

// Makes the view object on first use and links it to the grid; its window comes later, from
// CreateViewWindow. Callers must therefore still check GetSafeHwnd, and code that must not create
// a view tests m_pView instead.
CSTKPropertyGridView& CSTKPropertyGrid::GetGridView() {
    if (!m_pView) {
        m_pView = CreateView();
        m_pView->SetPropertyGrid(this);
    }
    return *m_pView;
}

// The grid is created without WS_VISIBLE and shown after the view exists and the layout is done,
// so it does not appear half arranged. CreateViewWindow returns nothing, so its failure is noticed
// by the missing view handle; the grid's window remains in that case.
BOOL CSTKPropertyGrid::Create(const win::RECT& rect, win::CWnd* parent, win::UINT id, win::DWORD listStyle) {
    if (!CreateEx(0, gridClassName(), "",
                  win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | win::WS_GROUP | win::WS_TABSTOP,
                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<win::HMENU>(static_cast<win::UINT_PTR>(id))))
        return FALSE;
    CreateViewWindow(listStyle);
    if (!GetGridView().GetSafeHwnd())
        return FALSE;
    Reposition(rect.right - rect.left, rect.bottom - rect.top);
    win::SetWindowPos(GetSafeHwnd(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      win::SWP_NOZORDER | win::SWP_SHOWWINDOW);
    return TRUE;
}

void CSTKPropertyGrid::CreateViewWindow(win::DWORD style) {
    // A style of 0 means the default list box style that suits m_bVariableItemsHeight. Any other
    // style wins over that member, which is then set from it, so afterwards the two agree.
    if (style == 0)
        style = m_bVariableItemsHeight ? (win::LBS_OWNERDRAWVARIABLE | win::LBS_NOINTEGRALHEIGHT)
                                       : (win::LBS_OWNERDRAWFIXED | win::LBS_NOINTEGRALHEIGHT);
    m_bVariableItemsHeight = (style & win::LBS_OWNERDRAWVARIABLE) ? TRUE : FALSE;
    win::RegisterControlClasses();
    CSTKPropertyGridView& view = GetGridView();
    // The list box starts with no size; Reposition gives it one. LBS_NOTIFY makes it report
    // selection changes and double clicks to its parent, the grid.
    if (!view.CreateEx(0, "LISTBOX", nullptr,
                       style | win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN |
                           win::WS_VSCROLL | win::WS_TABSTOP | win::LBS_NOTIFY,
                       0, 0, 0, 0, GetSafeHwnd(), nullptr))
        return;
    SetStandardColors();
    view.ResetContent();
}

// The target is the window set explicitly, else the grid's owner, else its parent. The call is
// synchronous, so an item or verb passed as a pointer in lParam needs to live only until it
// returns. Without a valid target the result is 0, the same as from a handler that returns 0.
LRESULT CSTKPropertyGrid::SendNotifyMessage(int code, win::LPARAM lParam) {
    win::HWND target = m_hNotifyWnd;
    if (!target && GetSafeHwnd()) {
        target = win::GetWindow(GetSafeHwnd(), win::GW_OWNER);
        if (!target)
            target = win::GetParent(GetSafeHwnd());
    }
    if (!target || !win::IsWindow(target))
        return 0;
    return win::SendMessage(target, STK_GRID_NOTIFY_MESSAGE, static_cast<win::WPARAM>(code), lParam);
}

CSTKPropertyGridItem* CSTKPropertyGrid::AddCategory(const char* caption, CSTKPropertyGridItem* category) {
    return GetGridView().AddCategory(caption, category);
}

CSTKPropertyGridItems* CSTKPropertyGrid::GetCategories() { return GetGridView().GetCategories(); }

CSTKPropertyGridItem* CSTKPropertyGrid::GetSelectedItem() { return GetGridView().GetSelectedItem(); }

CSTKPropertyGridItem* CSTKPropertyGrid::FindItem(const char* caption) { return GetCategories()->FindItem(caption); }

void CSTKPropertyGrid::SetPropertySort(int sort) { GetGridView().SetPropertySort(sort, FALSE, TRUE); }

int CSTKPropertyGrid::GetPropertySort() { return GetGridView().GetPropertySort(); }

void CSTKPropertyGrid::SetBorderStyle(int style) {
    m_nBorderStyle = style;
    // SWP_FRAMECHANGED makes the view calculate its non-client area again; a mere repaint would
    // keep the old border width.
    if (GetGridView().GetSafeHwnd())
        win::SetWindowPos(GetGridView().GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
    RedrawControl();
}

void CSTKPropertyGrid::ShowHelp(BOOL show) {
    m_bHelpVisible = show;
    RecalcLayout();
}

void CSTKPropertyGrid::SetHelpHeight(int height) {
    // Negative heights become 0. Reposition may reduce the value further when the window is too
    // low for it.
    m_nHelpHeight = std::max(0, height);
    RecalcLayout();
}

void CSTKPropertyGrid::SetVerbsHeight(int height) {
    m_nVerbsHeight = std::max(0, height);
    RecalcLayout();
}

// Takes the panes off the height from the bottom up and gives the view the rest. With cy = 300, a
// help pane of 58 and a verbs pane of 40, 300 - 61 - 43 leaves 196; below a toolbar of 25 the view
// gets 171. Nothing happens while the view is locked, so whoever unlocks it has to ask for the
// layout again, as EndUpdate does.
void CSTKPropertyGrid::Reposition(int cx, int cy) {
    if (!GetSafeHwnd() || !m_pView || !m_pView->GetSafeHwnd() || m_pView->GetLockCount() > 0)
        return;
    const int minimum = m_bToolBarVisible ? kGridMinTrack : kGridTrackMargin;
    if (m_bHelpVisible) {
        // The help pane gives way when the rest would fall below the minimum. With the toolbar, cy
        // = 100 and a help height of 80, only 17 would remain, so the help becomes 100 - 45 - 3 =
        // 52 and 45 remain. The reduced height is stored and does not grow back with the window. A
        // window no higher than the minimum leaves it alone, so collapsing the grid to nothing
        // does not lose the setting.
        if (cy > minimum && cy - m_nHelpHeight - kGridSplitter < minimum && m_bVariableHelpHeight)
            m_nHelpHeight = std::max(0, cy - minimum - kGridSplitter);
        cy -= m_nHelpHeight + kGridSplitter;
    }
    // Remembers what this layout was made for; OnVerbsChanged compares against it to see whether
    // the pane has to appear or go.
    m_bVerbsVisible = !m_pVerbs->IsEmpty();
    if (m_bVerbsVisible)
        cy -= m_nVerbsHeight + kGridSplitter;
    int top = 0;
    if (m_bToolBarVisible && m_wndToolbar.GetSafeHwnd()) {
        win::SetWindowPos(m_wndToolbar.GetSafeHwnd(), nullptr, 0, 0, cx, kGridToolBarHeight, win::SWP_NOZORDER);
        top = kGridToolBarHeight;
    }
    // The height is held at 0 when the panes and the toolbar need more than the window has.
    win::SetWindowPos(m_pView->GetSafeHwnd(), nullptr, 0, top, cx, std::max(0, cy - top), win::SWP_NOZORDER);
    win::InvalidateRect(m_pView->GetSafeHwnd(), nullptr, FALSE);
    win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
}

void CSTKPropertyGrid::RecalcLayout() {
    if (!GetSafeHwnd())
        return;
    win::RECT r{};
    GetClientRect(&r);
    Reposition(r.right - r.left, r.bottom - r.top);
}

void CSTKPropertyGrid::OnVerbsChanged() {
    // Tests m_pView directly, since GetGridView would create a view just to ask for its lock.
    // While it is locked neither branch runs, and EndUpdate catches up.
    const BOOL locked = m_pView && m_pView->GetLockCount() > 0;
    // The layout changes only when the first verb comes or the last one goes; otherwise a repaint
    // of the pane is enough.
    if (m_bVerbsVisible != !m_pVerbs->IsEmpty() && !locked)
        RecalcLayout();
    else if (GetSafeHwnd() && !locked)
        win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
}

// Must stay in step with Reposition. With a client height of 300, help 58 and verbs 40, the help
// splitter covers rows 239 to 241, the verb splitter 196 to 198 and the verbs pane 199 to 238.
int CSTKPropertyGrid::HitTest(win::POINT point) {
    win::RECT r{};
    GetClientRect(&r);
    if (m_bHelpVisible) {
        const int top = r.bottom - m_nHelpHeight - kGridSplitter;
        if (point.y >= top && point.y < top + kGridSplitter)
            return m_bVariableHelpHeight ? STK_GRID_HIT_HELP_SPLITTER : STK_GRID_HIT_NONE;
        // From here on the bottom edge is that of the verbs pane, as if the help pane were not
        // there.
        r.bottom -= m_nHelpHeight + kGridSplitter;
    }
    if (m_pVerbs->IsEmpty())
        return STK_GRID_HIT_NONE;
    const int verbTop = r.bottom - m_nVerbsHeight - kGridSplitter;
    if (point.y >= verbTop && point.y < verbTop + kGridSplitter)
        return STK_GRID_HIT_VERB_SPLITTER;
    const win::RECT pane{r.left, r.bottom - m_nVerbsHeight, r.right, r.bottom};
    if (point.y >= pane.top && point.y < pane.bottom && point.x >= pane.left && point.x < pane.right) {
        // The positions of the verbs are known to the drawing code, so DrawVerbs is asked which
        // one holds the point; a negative index means none. The DC is detached before its release,
        // because the CDC destructor would otherwise delete a DC it does not own.
        win::HDC hdc = win::GetDC(GetSafeHwnd());
        win::CDC dc;
        dc.Attach(hdc);
        const int index = m_pPaintManager->DrawVerbs(&dc, pane, point);
        win::ReleaseDC(GetSafeHwnd(), dc.Detach());
        if (index >= 0)
            return STK_GRID_HIT_FIRST_VERB + index;
    }
    return STK_GRID_HIT_NONE;
}

void CSTKPropertyGrid::OnVerbClick(int index, win::POINT clientPoint) {
    CSTKPropertyGridVerb* verb = m_pVerbs->GetAt(index);  // raises outside the array
    win::POINT p = clientPoint;
    if (GetSafeHwnd())
        win::ClientToScreen(GetSafeHwnd(), &p);
    // The point is stored in screen coordinates before the notification goes out, so the handler
    // can read it from the verb, for example to place a menu.
    verb->m_ptClick = p;
    SendNotifyMessage(STK_GRID_VERB_CLICK, reinterpret_cast<win::LPARAM>(verb));
}

// With NULL, as OnSortChanged passes it, nobody is notified and just the help pane is repainted,
// since its text belongs to the selection.
void CSTKPropertyGrid::OnSelectionChanged(CSTKPropertyGridItem* item) {
    if (item)
        SendNotifyMessage(STK_GRID_SELECTION_CHANGED, reinterpret_cast<win::LPARAM>(item));
    if (GetSafeHwnd()) {
        win::RECT r{};
        GetClientRect(&r);
        r.top = r.bottom - m_nHelpHeight;
        win::InvalidateRect(GetSafeHwnd(), &r, FALSE);
    }
}

void CSTKPropertyGrid::OnSortChanged() {
    UpdateToolBarState();
    OnSelectionChanged(nullptr);
    // Here lParam is the grid's control id, not a pointer as in the selection and verb
    // notifications.
    SendNotifyMessage(STK_GRID_SORT_CHANGED, GetSafeHwnd() ? static_cast<win::LPARAM>(GetDlgCtrlID()) : 0);
}

void CSTKPropertyGrid::UpdateToolBarState() {
    if (!m_bToolBarVisible || !m_wndToolbar.GetSafeHwnd())
        return;
    const int sort = GetPropertySort();
    // TB_SETSTATE replaces the whole state, so the enabled bit is sent each time along with the
    // check mark. A sort other than 0 or 1 leaves both buttons unchecked.
    m_wndToolbar.SendMessage(win::TB_SETSTATE, STK_GRID_SORT_CATEGORIZED,
                             win::TBSTATE_ENABLED | (sort == 0 ? win::TBSTATE_CHECKED : 0));
    m_wndToolbar.SendMessage(win::TB_SETSTATE, STK_GRID_SORT_ALPHABETICAL,
                             win::TBSTATE_ENABLED | (sort == 1 ? win::TBSTATE_CHECKED : 0));
}

void CSTKPropertyGrid::CreateToolBar() {
    if (!m_wndToolbar.CreateEx(this, win::TBSTYLE_FLAT | win::TBSTYLE_TRANSPARENT,
                               win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER | win::CBRS_ALIGN_TOP,
                               win::AFX_IDW_TOOLBAR))
        return;
    static const win::UINT ids[] = {STK_GRID_SORT_CATEGORIZED, STK_GRID_SORT_ALPHABETICAL};
    // CToolBar requires buttons at least 7 wider and 6 higher than their pictures: 16 + 7 = 23 and
    // 16 + 6 = 22.
    m_wndToolbar.SetSizes(win::SIZE{23, 22}, win::SIZE{16, 16});
    // The bitmap is made once and kept for a toolbar window created again later; the destructor
    // deletes it.
    if (!m_hToolBarBitmap)
        m_hToolBarBitmap = gridToolBarImages();
    win::TBADDBITMAP strip;
    strip.nID = reinterpret_cast<win::UINT_PTR>(m_hToolBarBitmap);
    m_wndToolbar.SendMessage(win::TB_ADDBITMAP, 2, reinterpret_cast<win::LPARAM>(&strip));
    // The order of the ids has to match the order of the pictures in the strip, because SetButtons
    // hands out the images by position.
    m_wndToolbar.SetButtons(ids, 2);
    // Makes the grid the receiver of the buttons' commands, which WindowProc turns into a new
    // sort.
    m_wndToolbar.SetOwner(this);
}

void CSTKPropertyGrid::ShowToolBar(BOOL show) {
    // The toolbar is created at the first request to show it, already visible, and later calls
    // merely show or hide it. Hiding one that was never made just stores the flag.
    if (show && !m_wndToolbar.GetSafeHwnd())
        CreateToolBar();
    else if (m_wndToolbar.GetSafeHwnd())
        m_wndToolbar.ShowWindow(show ? win::SW_SHOW : win::SW_HIDE);
    // Set before the two calls below, as both read it.
    m_bToolBarVisible = show;
    RecalcLayout();
    UpdateToolBarState();
}

// Each number from 0 to 8 makes a new paint manager, which SetCustomTheme takes over; with any
// other number the present one stays.
void CSTKPropertyGrid::SetTheme(int theme) {
    using namespace STKPropertyGridPaintThemes;
    CSTKPropertyGridPaintManager* manager = nullptr;
    switch (theme) {
    case 0: manager = new CSTKPropertyGridPaintManager(this); break;
    case 1: manager = new CSTKPropertyGridNativeXPTheme(this); break;
    case 2: manager = new CSTKPropertyGridOffice2003Theme(this); break;
    case 3: manager = new CSTKPropertyGridCoolTheme(this); break;
    case 4: manager = new CSTKPropertyGridSimpleTheme(this); break;
    case 5: manager = new CSTKPropertyGridDelphiTheme(this); break;
    case 6: manager = new CSTKPropertyGridWhidbeyTheme(this); break;
    case 7: manager = new CSTKPropertyGridOfficeXPTheme(this); break;
    case 8: manager = new CSTKPropertyGridOffice2007Theme(this); break;
    default: break;
    }
    if (manager)
        SetCustomTheme(manager);
    m_themeCurrent = theme;
}

// Takes ownership of the manager. NULL and the manager already in use are ignored; for the latter,
// the delete below would destroy the very object being installed.
void CSTKPropertyGrid::SetCustomTheme(CSTKPropertyGridPaintManager* manager) {
    if (!manager || manager == m_pPaintManager)
        return;
    // The metrics are detached before the old manager is deleted and then move to the new one, so
    // the fonts held there survive a change of theme. RefreshMetrics follows once they are in
    // place.
    CSTKPropertyGridItemMetrics* metrics = m_pPaintManager->DetachItemMetrics();
    delete m_pPaintManager;
    m_pPaintManager = manager;
    m_pPaintManager->SetItemMetrics(metrics);
    m_pPaintManager->RefreshMetrics();
    RedrawControl();
}

void CSTKPropertyGrid::SetStandardColors() {
    m_pPaintManager->GetItemMetrics()->ResetColors();
    m_pPaintManager->RefreshMetrics();
    RedrawControl();
}

void CSTKPropertyGrid::RedrawControl() {
    // RDW_UPDATENOW paints the grid and its children before the call returns, instead of waiting
    // for the next WM_PAINT.
    if (GetSafeHwnd())
        win::RedrawWindow(GetSafeHwnd(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
}

// Gives the view its present sort again, with TRUE as second argument where SetPropertySort passes
// FALSE.
void CSTKPropertyGrid::Refresh() { GetGridView().SetPropertySort(GetPropertySort(), TRUE, TRUE); }

void CSTKPropertyGrid::SetTopIndex(int row) {
    if (GetGridView().GetSafeHwnd())
        GetGridView().SetTopIndex(row);
}

// The view's rows are cleared before the categories are removed, so no row is left standing for a
// removed item. The lock keeps Reposition idle meanwhile. It is a Lock and Unlock pair because
// BeginUpdate calls this under its own lock, which has to last until EndUpdate.
void CSTKPropertyGrid::ResetContent() {
    m_pVerbs->RemoveAll();
    CSTKPropertyGridView& view = GetGridView();
    view.ResetContent();
    view.Lock();
    view.GetCategories()->RemoveAll();
    view.Unlock();
}

// Saves the state into the context, then empties the grid for the caller to refill. Items are
// remembered by ID, as the objects themselves do not outlast the refill: items with ID 0 are not
// restored, and of several with the same ID the last one in the walk decides the expansion.
void CSTKPropertyGrid::BeginUpdate(CSTKPropertyGridUpdateContext& context) {
    CSTKPropertyGridView& view = GetGridView();
    view.SetLockCount(1);
    if (view.GetSafeHwnd())
        view.SendMessage(win::WM_SETREDRAW, FALSE, 0);
    context.m_nSelected = 0;
    context.m_nTopIndex = 0;
    CSTKPropertyGridItem* selected = view.GetSelectedItem();
    // The first visible row exists only with a window; a NULL here matches no item in the walk.
    CSTKPropertyGridItem* top = view.GetSafeHwnd() ? view.GetItem(view.GetTopIndex()) : nullptr;
    gridWalk(view.GetCategories(), [&](CSTKPropertyGridItem* item) {
        if (item->GetID() == 0)
            return;
        if (item->HasChilds())
            context.m_mapState[item->GetID()] = item->IsExpanded();
        if (item == selected)
            context.m_nSelected = item->GetID();
        if (item == top)
            context.m_nTopIndex = item->GetID();
    });
    context.m_propertySort = view.GetPropertySort();
    // Comes last, because the walk above and the selected and top pointers need the old items.
    ResetContent();
}

// Needs the context BeginUpdate filled. Expansion is restored under the lock, since it decides
// which rows exist; then the lock is lifted, the sort is set, and only after that are rows looked
// up.
void CSTKPropertyGrid::EndUpdate(CSTKPropertyGridUpdateContext& context) {
    CSTKPropertyGridView& view = GetGridView();
    gridWalk(view.GetCategories(), [&](CSTKPropertyGridItem* item) {
        if (item->GetID() == 0)
            return;
        // An item that is new since BeginUpdate, or had no children then, has no entry and keeps
        // the state it was added with.
        auto found = context.m_mapState.find(item->GetID());
        if (found == context.m_mapState.end())
            return;
        if (found->second)
            item->Expand();
        else
            item->Collapse();
    });
    // Sets the count to 0 instead of counting down, so these update pairs do not nest: an inner
    // EndUpdate would unlock the outer one too.
    view.SetLockCount(0);
    view.SetPropertySort(context.m_propertySort, TRUE, FALSE);
    if ((context.m_nSelected || context.m_nTopIndex) && view.GetSafeHwnd()) {
        // One pass serves both searches. With the old top item now at row 12 and the selected one
        // at row 15, row 12 is scrolled to the top, topId is cleared so that it cannot match
        // again, and the pass goes on to select row 15.
        win::UINT topId = context.m_nTopIndex;
        for (int row = 0; row < view.GetCount(); ++row) {
            CSTKPropertyGridItem* item = view.GetItem(row);
            if (!item)
                continue;
            if (topId && item->GetID() == topId) {
                view.SetTopIndex(row);
                topId = 0;
                if (!context.m_nSelected)
                    break;
            }
            if (context.m_nSelected && item->GetID() == context.m_nSelected) {
                item->Select();
                break;
            }
        }
    }
    if (view.GetSafeHwnd()) {
        // Switching redrawing back on does not itself repaint what changed meanwhile, hence the
        // invalidation.
        view.SendMessage(win::WM_SETREDRAW, TRUE, 0);
        win::InvalidateRect(view.GetSafeHwnd(), nullptr, FALSE);
    }
    // Makes up for the layouts Reposition and OnVerbsChanged skipped during the update, such as a
    // verbs pane that appeared or vanished.
    RecalcLayout();
}

// Focus cycle.

void CSTKPropertyGrid::OnNavigate(int part, BOOL forward, CSTKPropertyGridItem* item) {
    CSTKPropertyGridView& view = GetGridView();
    if (!item)
        item = view.GetSelectedItem();
    const int start = part;
    int current = part;
    // Bounded: the parts form a cycle of at most nine steps.
    for (int guard = 0; guard < 20; ++guard) {
        current += forward ? 1 : -1;
        // Going forward the circle closes at -1, since -2 is the backward counterpart of 6.
        if (forward && current > 6)
            current = -1;
        // Back at the starting part, or beyond the last one, nothing else took the focus, so it
        // stays where it is.
        if (current == start || current < -2 || current > 6)
            return;
        switch (current) {
        case -1:
            // Without row tabbing the walk goes on to the view or the
            // dialog's previous tab stop.
            if (!m_bTabItems)
                continue;
            if (forward) {
                if (view.GetCount() > 0) {
                    view.SetCurSel(0);
                    win::SetFocus(view.GetSafeHwnd());
                    view.OnSelectionChanged();
                }
                return;
            }
            // Backward, the row above is selected and the part set to 4, so the next step tries
            // its buttons first and then its other controls. From the first row the walk goes on
            // to -2 and leaves the grid.
            if (item && item->GetIndex() > 0) {
                view.SetCurSel(item->GetIndex() - 1);
                view.OnSelectionChanged();
                item = view.GetSelectedItem();
                current = 4;
                continue;
            }
            continue;
        case 0:
            win::SetFocus(view.GetSafeHwnd());
            view.SetFocusedButton(nullptr);
            return;
        case 1:
            if (item && (item->GetFlags() & STK_GRID_FLAG_EDIT)) {
                item->OnSelect();
                item->SetFocusToInplaceControl();
                // The focus is checked afterwards, because the edit may not have come up; in that
                // case the walk continues.
                if (win::GetFocus() == m_pInplaceEdit->GetSafeHwnd())
                    return;
            }
            continue;
        case 2:
            if (item && !item->GetInplaceControls().empty()) {
                const win::HWND control = item->GetInplaceControls().front()->GetSafeHwnd();
                // Just the first in-place control is considered, and only when it is a tab stop.
                if (control && (win::GetWindowLongPtr(control, win::GWL_STYLE) & win::WS_TABSTOP)) {
                    win::SetFocus(control);
                    return;
                }
            }
            continue;
        case 3:
            if (item && item->IsInplaceButtonsVisible()) {
                CSTKPropertyGridInplaceButtons* buttons = item->GetInplaceButtons();
                CSTKPropertyGridInplaceButton* focused = view.GetFocusedButton();
                // Coming from elsewhere, the walk enters at the first button, or at the last one
                // going backward. If a button of this item already has the focus it moves by one,
                // and past either end it clears the button focus and goes on to the next part.
                if (!focused || focused->GetItem() != item) {
                    view.SetFocusedButton(buttons->GetAt(forward ? 0 : buttons->GetCount() - 1));
                    return;
                }
                const int next = focused->GetIndex() + (forward ? 1 : -1);
                if (next >= 0 && next < buttons->GetCount()) {
                    view.SetFocusedButton(buttons->GetAt(next));
                    return;
                }
                view.SetFocusedButton(nullptr);
            }
            continue;
        case 4:
            if (m_bTabItems) {
                // Forward this is the row below, or row 0 without an item; backward it is the last
                // row. In a list of 10 rows, going forward from row 9 gives 10, which fails the
                // test below and leads on to the verbs; an empty list fails it in both directions.
                const int row = forward ? (item ? item->GetIndex() + 1 : 0) : view.GetCount() - 1;
                if (row >= 0 && row < view.GetCount()) {
                    view.SetCurSel(row);
                    win::SetFocus(view.GetSafeHwnd());
                    view.OnSelectionChanged();
                    if (forward)
                        return;
                    item = view.GetSelectedItem();
                    current = 4;  // backward continues with part 3
                    continue;
                }
            }
            continue;
        case 5:
            if (!m_pVerbs->IsEmpty()) {
                m_nFocusedVerb = forward ? 0 : m_pVerbs->GetCount() - 1;
                // SetFocus delivers WM_SETFOCUS before it returns, and onSetFocus would pass the
                // focus on to the view; the flag holds it back for just this call.
                m_bVerbActivate = TRUE;
                win::SetFocus(GetSafeHwnd());
                m_bVerbActivate = FALSE;
                win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
                return;
            }
            continue;
        case 6:
        case -2: {
            win::HWND parent = win::GetParent(GetSafeHwnd());
            // When the parent is itself a child page whose controls take part in the tab order,
            // the search starts one level up, so that it can leave the page.
            if (parent && (win::GetWindowLongPtr(parent, win::GWL_EXSTYLE) & win::WS_EX_CONTROLPARENT) &&
                (win::GetWindowLongPtr(parent, win::GWL_STYLE) & win::WS_CHILD))
                parent = win::GetParent(parent);
            const win::HWND next =
                parent ? win::GetNextDlgTabItem(parent, GetSafeHwnd(), forward ? FALSE : TRUE) : nullptr;
            // GetNextDlgTabItem can return the grid itself when there is no other tab stop.
            // Forward, the walk then wraps round to the rows.
            if (next && next != GetSafeHwnd()) {
                win::SetFocus(next);
                return;
            }
            if (current == -2)
                return;
            continue;
        }
        default: return;
        }
    }
}

// Splitters and verbs.

void CSTKPropertyGrid::TrackSplitter(int hit, int y) {
    win::RECT client{};
    GetClientRect(&client);
    // The lower edge of the pane being resized: the client's bottom for the help pane, the top of
    // the help splitter for the verbs pane.
    const int limit = hit == STK_GRID_HIT_HELP_SPLITTER
                          ? client.bottom
                          : client.bottom - (m_bHelpVisible ? m_nHelpHeight + kGridSplitter : 0);
    const win::HWND hwnd = GetSafeHwnd();
    const win::LONG_PTR style = win::GetWindowLongPtr(hwnd, win::GWL_STYLE);
    // Without the clipping styles the tracking bar can be drawn across the child windows. The
    // saved style is put back at the end.
    win::SetWindowLongPtr(hwnd, win::GWL_STYLE,
                          style & ~static_cast<win::LONG_PTR>(win::WS_CLIPCHILDREN | win::WS_CLIPSIBLINGS));
    win::SetCapture(hwnd);
    // With a limit of 300 the bar moves between 45 and 280. In a very low window the upper bound
    // wins: a limit of 50 gives 45, not 30.
    auto clamp = [limit](int v) { return std::max(kGridMinTrack, std::min(v, limit - kGridTrackMargin)); };
    int tracker = clamp(y);
    auto invert = [&](int top) {
        win::HDC dc = win::GetDC(hwnd);
        win::HBRUSH brush = win::CreateSolidBrush(win::GetSysColor(win::COLOR_BTNFACE));
        win::HGDIOBJ old = win::SelectObject(dc, brush);
        // PATINVERT is an exclusive or, so a second call at the same position restores the pixels.
        // Calls must come in pairs: erase at the old place, draw at the new one, erase at the end.
        win::PatBlt(dc, 0, top, client.right, kGridSplitter, win::PATINVERT);
        win::SelectObject(dc, old);
        win::DeleteObject(brush);
        win::ReleaseDC(hwnd, dc);
    };
    invert(tracker);
    BOOL apply = FALSE;
    win::MSG msg{};
    while (win::IsWindow(hwnd) && win::GetCapture() == hwnd && win::GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == win::WM_MOUSEMOVE) {
            win::POINT p = gridPoint(msg.lParam);
            // A captured move carries the grid's coordinates already; a message for another window
            // is converted first.
            if (msg.hwnd != hwnd)
                win::MapWindowPoints(msg.hwnd, hwnd, &p, 1);
            const int next = clamp(p.y);
            if (next != tracker) {
                invert(tracker);
                tracker = next;
                invert(tracker);
            }
            continue;
        }
        if (msg.message == win::WM_KEYDOWN && msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE))
            break;
        if (msg.message == win::WM_LBUTTONUP) {
            apply = TRUE;
            break;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    // A dispatched message may have destroyed the window, so no member is touched after that.
    if (!win::IsWindow(hwnd))
        return;
    invert(tracker);
    m_nLastTracker = tracker;
    if (win::GetCapture() == hwnd)
        win::ReleaseCapture();
    if (apply) {
        // With a limit of 300 and the bar at 240 the pane becomes 58 high. The lowest bar
        // position, 20 above the limit, gives 18.
        const int height = std::max(0, limit - tracker - 2);
        if (hit == STK_GRID_HIT_HELP_SPLITTER)
            m_nHelpHeight = height;
        else
            m_nVerbsHeight = height;
        Reposition(client.right, client.bottom);
    }
    win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    win::SetWindowLongPtr(hwnd, win::GWL_STYLE, style);
}

// Handles keys while a verb has the focus. Tab moves along the verbs and leaves the pane at either
// end through OnNavigate, whereas the arrows wrap: with three verbs, Right on index 2 goes to 0.
void CSTKPropertyGrid::onKeyDown(win::UINT key) {
    const int count = m_pVerbs->GetCount();
    if (m_nFocusedVerb < 0 || count == 0)
        return;
    // Verbs may have been removed since the focus was set, so the index is brought back into range
    // before it is used.
    if (m_nFocusedVerb >= count)
        m_nFocusedVerb = count - 1;
    switch (key) {
    case win::VK_TAB:
        if (gridShiftDown()) {
            if (m_nFocusedVerb == 0) {
                OnNavigate(5, FALSE, nullptr);
                return;
            }
            --m_nFocusedVerb;
        } else {
            if (m_nFocusedVerb == count - 1) {
                OnNavigate(5, TRUE, nullptr);
                return;
            }
            ++m_nFocusedVerb;
        }
        break;
    case win::VK_LEFT:
    case win::VK_UP: m_nFocusedVerb = m_nFocusedVerb == 0 ? count - 1 : m_nFocusedVerb - 1; break;
    case win::VK_RIGHT:
    case win::VK_DOWN: m_nFocusedVerb = m_nFocusedVerb == count - 1 ? 0 : m_nFocusedVerb + 1; break;
    case win::VK_RETURN: {
        // Enter counts as a click at the verb's lower left corner, in client coordinates like a
        // mouse click.
        const win::RECT r = m_pVerbs->GetAt(m_nFocusedVerb)->GetPartRect();
        OnVerbClick(m_nFocusedVerb, win::POINT{r.left, r.bottom});
        return;
    }
    default: return;
    }
    win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
}

// The grid's own window keeps the focus just for its verbs. Shift+Tab from the control after it
// walks backward from part 6 and so reaches the verbs first; Tab from the control before it walks
// forward from -2. Any other arrival, such as a click or a call from the program, goes to the
// view.
void CSTKPropertyGrid::onSetFocus(win::HWND from) {
    if (m_bVerbActivate)
        return;
    win::HWND parent = win::GetParent(GetSafeHwnd());
    if (from && parent) {
        const win::HWND after = win::GetNextDlgTabItem(parent, GetSafeHwnd(), FALSE);
        const win::HWND before = win::GetNextDlgTabItem(parent, GetSafeHwnd(), TRUE);
        if (from == after && gridShiftDown()) {
            OnNavigate(6, FALSE, nullptr);
            return;
        }
        if (from == before && !gridShiftDown()) {
            OnNavigate(-2, TRUE, nullptr);
            return;
        }
    }
    if (m_pView && m_pView->GetSafeHwnd())
        win::SetFocus(m_pView->GetSafeHwnd());
}

LRESULT CSTKPropertyGrid::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    // Claims the background as erased, since WM_PAINT fills the client area through a buffer;
    // erasing first would flicker.
    case win::WM_ERASEBKGND: return TRUE;
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps{};
        win::HDC hdc = win::BeginPaint(GetSafeHwnd(), &ps);
        {
            win::RECT r{};
            GetClientRect(&r);
            // The inner scope ends the buffer's life before EndPaint, while the paint DC is still
            // valid.
            CSTKBufferDC buffer(hdc, r);
            m_pPaintManager->FillPropertyGrid(&buffer);
        }
        win::EndPaint(GetSafeHwnd(), &ps);
        return 0;
    }
    case kGridPrintClient: {
        win::CDC dc;
        // The DC belongs to the sender, so it is detached again before the CDC goes out of scope
        // and would delete it.
        dc.Attach(reinterpret_cast<win::HDC>(wParam));
        m_pPaintManager->FillPropertyGrid(&dc);
        dc.Detach();
        return TRUE;
    }
    case win::WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // WM_SIZE also arrives while the grid is being created, before there is a view to lay out.
        if (m_pView && m_pView->GetSafeHwnd())
            Reposition(win::LOWORD(lParam), win::HIWORD(lParam));
        return result;
    }
    case win::WM_SYSCOLORCHANGE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        m_pPaintManager->RefreshMetrics();
        RedrawControl();
        return result;
    }
    case win::WM_SETCURSOR:
        // Child windows pass this message up to their parent, so wParam is checked to be the grid
        // itself. TRUE ends the processing; otherwise the default would set the class cursor
        // again.
        if (win::LOWORD(lParam) == static_cast<win::WORD>(win::HTCLIENT) &&
            reinterpret_cast<win::HWND>(wParam) == GetSafeHwnd()) {
            win::POINT p{};
            win::GetCursorPos(&p);
            win::ScreenToClient(GetSafeHwnd(), &p);
            const int hit = HitTest(p);
            if (hit == STK_GRID_HIT_HELP_SPLITTER || hit == STK_GRID_HIT_VERB_SPLITTER) {
                win::SetCursor(m_hCursorSplit);
                return TRUE;
            }
            if (hit >= STK_GRID_HIT_FIRST_VERB) {
                win::SetCursor(m_hCursorHand);
                return TRUE;
            }
        }
        break;
    case win::WM_LBUTTONDOWN: {
        const win::POINT p = gridPoint(lParam);
        const int hit = HitTest(p);
        if (hit >= STK_GRID_HIT_FIRST_VERB) {
            // Pressing the button only focuses the verb; the click is reported on release, if the
            // pointer is still over the same verb.
            m_nFocusedVerb = hit - STK_GRID_HIT_FIRST_VERB;
            m_bVerbActivate = TRUE;
            win::SetFocus(GetSafeHwnd());
            m_bVerbActivate = FALSE;
            win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
            return 0;
        }
        // Without the flag onSetFocus passes the focus on to the view, so the view usually has it
        // during a splitter drag. Escape still ends the drag, as the loop there reads the messages
        // of all the thread's windows.
        win::SetFocus(GetSafeHwnd());
        if (hit == STK_GRID_HIT_HELP_SPLITTER || hit == STK_GRID_HIT_VERB_SPLITTER) {
            TrackSplitter(hit, p.y);
            return 0;
        }
        break;
    }
    case win::WM_LBUTTONUP:
        if (m_nFocusedVerb >= 0 && HitTest(gridPoint(lParam)) == STK_GRID_HIT_FIRST_VERB + m_nFocusedVerb) {
            OnVerbClick(m_nFocusedVerb, gridPoint(lParam));
            return 0;
        }
        break;
    case win::WM_KEYDOWN:
        if (m_nFocusedVerb >= 0 && !m_pVerbs->IsEmpty()) {
            onKeyDown(static_cast<win::UINT>(wParam));
            return 0;
        }
        break;
    case win::WM_GETDLGCODE: return kGridWantAllKeys;
    case win::WM_SETFOCUS: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        onSetFocus(reinterpret_cast<win::HWND>(wParam));
        return result;
    }
    case win::WM_KILLFOCUS:
        // A focused verb index lasts no longer than the grid's own focus, so later keys are not
        // taken for verb keys.
        if (m_nFocusedVerb != -1) {
            m_nFocusedVerb = -1;
            win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        }
        break;
    case win::WM_COMMAND:
        if (win::LOWORD(wParam) == STK_GRID_SORT_CATEGORIZED || win::LOWORD(wParam) == STK_GRID_SORT_ALPHABETICAL) {
            GetGridView().SetPropertySort(win::LOWORD(wParam) == STK_GRID_SORT_CATEGORIZED ? 0 : 1, FALSE, TRUE);
            return 0;
        }
        break;
    case win::WM_NOTIFY: {
        auto* header = reinterpret_cast<win::NMHDR*>(lParam);
        if (header && header->code == win::TTN_GETDISPINFO) {
            auto* info = reinterpret_cast<win::NMTTDISPINFO*>(lParam);
            const char* text = gridToolTipText(static_cast<win::UINT>(header->idFrom));
            if (!text)
                return FALSE;
            // strncpy writes no terminator when the text fills the buffer, so the last character
            // is set explicitly.
            std::strncpy(info->szText, text, sizeof(info->szText) - 1);
            info->szText[sizeof(info->szText) - 1] = '\0';
            // Raises the tip window to the top of the Z order without moving, sizing or activating
            // it, so that other windows do not cover it.
            win::SetWindowPos(header->hwndFrom, win::HWND_TOP, 0, 0, 0, 0,
                              win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
            return TRUE;
        }
        break;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
