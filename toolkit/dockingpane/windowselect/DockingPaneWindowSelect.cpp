/*
 * Shows a modal popup listing a manager's dockable panes and the windows of its site, and
 * activates the entry the user picks. A keyboard hook kept per thread recognises the shortcut,
 * finds the manager from the focus window and runs the popup, which needs its manager and mode set
 * before it is shown. Laying out builds one flat array of entries, panes first, and the columns as
 * index ranges over it; keys, mouse and painting then share that array and one selected index.
 * Window messages move the selection or end the modal loop, and only after the loop is the chosen
 * entry activated.
 */
#include "toolkit/dockingpane/windowselect/DockingPaneWindowSelect.h"

#include "platform/comctl/mdi/MdiClient.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"

#include <algorithm>
#include <iterator>

namespace VNT {

namespace {

using namespace win;

constexpr const char* kWindowSelectClass = "VntWindowSelect";
constexpr UINT kWindowSelectTitlePanes = 9461;
constexpr UINT kWindowSelectTitleFiles = 9462;
constexpr UINT kWindowSelectHandCursor = 9973;
constexpr DWORD kWindowSelectSyncActive = 0x100;  // the popup's frame follows its owner's activation
constexpr DWORD kWindowSelectExRtl = 0x00400000;
constexpr int kWindowSelectIconSize = 16;
// Horizontal layout in client pixels: the pane column runs from 9 to 172, which is the entry width
// of 163, and the documents start at 184, leaving a gap of 12.
constexpr int kWindowSelectFirstX = 9;
constexpr int kWindowSelectEntryWidth = 163;
constexpr int kWindowSelectPaneRight = 172;
constexpr int kWindowSelectDocumentsX = 184;
constexpr UINT kWindowSelectKeyF6 = 0x75;
constexpr UINT kWindowSelectKeyF7 = 0x76;
constexpr UINT kWindowSelectKeySubtract = 0x6D;
constexpr UINT kWindowSelectKeyOemMinus = 0xBD;
constexpr WPARAM kWindowSelectNextWindow = 0xF040;
constexpr WPARAM kWindowSelectPrevWindow = 0xF050;
constexpr UINT kWindowSelectCaptureChanged = 0x0215;
constexpr UINT kWindowSelectText = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

// GetKeyState sets the high bit of a signed short for a pressed key, hence the test for a negative
// value. It reports the state as of the last message the thread took from its queue.
bool windowSelectDown(int vk) { return GetKeyState(vk) < 0; }

// Looks only in the permanent handle map, so a window without a lasting CWnd object gives NULL.
// The run-time class check is what makes the static_cast valid.
CDocument* windowSelectDocument(HWND hwnd) {
    CWnd* wnd = hwnd ? CWnd::FromHandlePermanent(hwnd) : nullptr;
    auto* frame = wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(wnd) : nullptr;
    return frame ? frame->GetActiveDocument() : nullptr;
}

// Draws the border as four strips one pixel wide that lie inside rc, so the frame never paints
// beyond the rectangle.
void windowSelectFrame(CDC& dc, const RECT& rc, COLORREF color) {
    const RECT edges[] = {{rc.left, rc.top, rc.right, rc.top + 1},
                          {rc.left, rc.bottom - 1, rc.right, rc.bottom},
                          {rc.left, rc.top, rc.left + 1, rc.bottom},
                          {rc.right - 1, rc.top, rc.right, rc.bottom}};
    for (const RECT& edge : edges)
        dc.FillSolidRect(&edge, color);
}

// Right and bottom are exclusive. Entries are laid out h + 1 apart, so the pixel row between two
// of them belongs to neither.
bool windowSelectHit(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

// ---------------------------------------------------------------------------
// The popup.

CSTKDockingPaneWindowSelect::CSTKDockingPaneWindowSelect() {
    m_strTitlePanes = CSTKResourceManager::Instance().LoadString(kWindowSelectTitlePanes);
    m_strTitleFiles = CSTKResourceManager::Instance().LoadString(kWindowSelectTitleFiles);
    if (m_strTitlePanes.IsEmpty())
        m_strTitlePanes = "Active Tool Windows";
    if (m_strTitleFiles.IsEmpty())
        m_strTitleFiles = "Active Files";
    LOGFONT font{};
    // If the icon title font cannot be read, the stock GUI font fills the LOGFONT instead. Both
    // fonts below are made from it and differ in weight only.
    if (!SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0))
        GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = 400;
    m_hFont = CreateFontIndirect(&font);
    font.lfWeight = 700;
    m_hFontBold = CreateFontIndirect(&font);
    m_hHandCursor = LoadCursor(nullptr, IDC_HAND);
    if (!m_hHandCursor)
        m_hHandCursor = CSTKResourceManager::Instance().LoadCursor(kWindowSelectHandCursor);
}

CSTKDockingPaneWindowSelect::~CSTKDockingPaneWindowSelect() {
    // The window goes before the fonts because painting selects them.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_hFont)
        DeleteObject(m_hFont);
    if (m_hFontBold)
        DeleteObject(m_hFontBold);
}

// The pointer refers into the entry array, so it is good only until the next Reposition, which
// clears that array. An index out of range gives NULL.
const CSTKDockingPaneWindowSelect::CItem* CSTKDockingPaneWindowSelect::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? &m_arrItems[static_cast<size_t>(index)] : nullptr;
}

std::vector<CString> CSTKDockingPaneWindowSelect::GetHeaders() const {
    if (m_nPaneCount > 0)
        return {m_strTitlePanes, m_strTitleFiles};
    return {m_strTitleFiles};
}

int CSTKDockingPaneWindowSelect::itemHeight() const {
    // 13 stands in when there is no screen device context or the measuring fails. The result
    // leaves room for the icon and four pixels more: text of 13 gives max(13, 16) + 4 = 20, text
    // of 18 gives 22.
    int text = 13;
    if (const HDC dc = GetDC(nullptr)) {
        const HGDIOBJ old = SelectObject(dc, m_hFont);
        SIZE size{};
        if (GetTextExtentPoint32(dc, " ", 1, &size))
            text = size.cy;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    return std::max(text, kWindowSelectIconSize) + 4;
}

CString CSTKDockingPaneWindowSelect::GetItemCaption(const CItem* item) const {
    if (!item)
        return CString();
    if (item->kind == kindPane)
        return item->pane ? item->pane->GetTitle() : CString();
    // An empty document title falls through to the window text, which is cut at 255 characters by
    // the buffer.
    if (CDocument* document = windowSelectDocument(item->hwnd))
        if (!document->GetTitle().IsEmpty())
            return document->GetTitle();
    char text[256] = {};
    if (item->hwnd)
        GetWindowText(item->hwnd, text, sizeof text);
    return CString(text);
}

// Panes, windows without a document and documents without a template give an empty string, which
// leaves that line of the detail box blank.
CString CSTKDockingPaneWindowSelect::GetItemDescription(const CItem* item) const {
    CDocument* document = item && item->kind != kindPane ? windowSelectDocument(item->hwnd) : nullptr;
    CString name;
    if (document && document->GetDocTemplate())
        document->GetDocTemplate()->GetDocString(name, CDocTemplate::regFileTypeName);
    return name;
}

CString CSTKDockingPaneWindowSelect::GetItemPath(const CItem* item) const {
    CDocument* document = item && item->kind != kindPane ? windowSelectDocument(item->hwnd) : nullptr;
    return document ? document->GetPathName() : CString();
}

// Rebuilds the entries and columns, picks the starting selection and computes the popup size.
// Without a window it stops after the size, so the layout can be computed before creation.
// Pointers to earlier entries are invalid afterwards.
void CSTKDockingPaneWindowSelect::Reposition() {
    m_arrItems.clear();
    m_arrColumns.clear();
    m_nSelected = -1;
    const bool shift = windowSelectDown(VK_SHIFT);
    const int h = itemHeight();
    // The first entry starts just below the header line, which paint draws h + 12 high.
    const int top = h + 13;
    int y = top;
    if (m_pManager) {
        for (const STK_DOCKINGPANE_INFO& info : m_pManager->GetPaneList()) {
            CSTKDockingPane* pane = info.pane;
            if (!pane || !(pane->GetEnabled() & stkPaneEnableClient))
                continue;
            CItem item;
            item.rc = RECT{kWindowSelectFirstX, y, kWindowSelectPaneRight, y + h};
            item.pane = pane;
            item.index = GetItemCount();
            item.row = GetItemCount();
            item.kind = kindPane;
            // Remembers the active pane as the selection for now; the steps below may move on from
            // it or replace it with a document.
            if (pane == m_pManager->GetActivePane())
                m_nSelected = item.index;
            m_arrItems.push_back(item);
            y += h + 1;
        }
    }
    m_nPaneCount = GetItemCount();
    m_nFirstDocument = m_nPaneCount;
    // Panes mode starts one step past the active pane, or one before it with Shift. With three
    // panes and the last active, (2 + 1) % 3 = 0, and with Shift (2 + 2) % 3 = 1. Adding count - 1
    // rather than subtracting 1 keeps the modulo from going negative.
    if (m_bPanesMode && m_nPaneCount > 0) {
        if (m_nSelected < 0)
            m_nSelected = shift ? m_nPaneCount - 1 : 0;
        else
            m_nSelected = (m_nSelected + (shift ? m_nPaneCount - 1 : 1)) % m_nPaneCount;
    } else if (m_nPaneCount == 0) {
        // With no pane to choose from, the popup drops to document mode so that the selection
        // rules for documents below apply.
        m_bPanesMode = FALSE;
    }
    if (m_nPaneCount > 0)
        m_arrColumns.push_back(CColumn{0, m_nPaneCount - 1});

    CWnd* site = m_pManager ? m_pManager->GetSite() : nullptr;
    auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(site);
    int x = m_nPaneCount > 0 ? kWindowSelectDocumentsX : kWindowSelectFirstX;
    int column = m_nPaneCount > 0 ? 1 : 0;
    int first = GetItemCount();
    if (mdiFrame && mdiFrame->m_hWndMDIClient) {
        const HWND active =
            reinterpret_cast<HWND>(::win::SendMessage(mdiFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
        // The walk follows the Z order from the active child on, so the entry after the active one
        // is the next window beneath it. Without an active child it starts at the first child of
        // the client window.
        HWND child = active ? active : GetWindow(mdiFrame->m_hWndMDIClient, GW_CHILD);
        int row = 0;
        y = top;
        for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!::win::IsWindowVisible(child) || !IsWindowEnabled(child))
                continue;
            // A full column is closed only when another child needs a place, so an exact fit does
            // not leave an empty column behind.
            if (row == kSTKWindowSelectRows) {
                m_arrColumns.push_back(CColumn{first, GetItemCount() - 1});
                first = GetItemCount();
                x += kSTKWindowSelectColumnWidth;
                ++column;
                row = 0;
                y = top;
            }
            CItem item;
            item.rc = RECT{x, y, x + kWindowSelectEntryWidth, y + h};
            item.hwnd = child;
            item.index = GetItemCount();
            item.column = column;
            item.row = row++;
            item.kind = kindDocument;
            if (child == active && !m_bPanesMode)
                m_nSelected = item.index;
            m_arrItems.push_back(item);
            y += h + 1;
        }
    } else if (site) {
        // A site that is no MDI frame gets a single entry for itself. It is selected only when no
        // pane already is.
        CItem item;
        item.rc = RECT{x, top, x + kWindowSelectEntryWidth, top + h};
        item.hwnd = site->GetSafeHwnd();
        item.index = GetItemCount();
        item.column = column;
        item.kind = kindFrame;
        if (m_nSelected < 0)
            m_nSelected = item.index;
        m_arrItems.push_back(item);
        // Moves the document start past the frame entry, so that the frame does not count as a
        // document. The start then equals the entry count, and Tab treats panes and frame as one
        // group.
        ++m_nFirstDocument;
    }
    // Records the last, possibly partly filled, column. If nothing was added after the panes, no
    // range is pushed, since its last index would lie before its first.
    if (GetItemCount() > first)
        m_arrColumns.push_back(CColumn{first, GetItemCount() - 1});
    // With two documents or more the popup opens on the one after the active window, so a quick
    // press and release switches to it. For two panes and three documents the start is entry 3, or
    // entry 4 with Shift.
    if (GetItemCount() - m_nFirstDocument >= 2 && !m_bPanesMode)
        m_nSelected = shift ? GetItemCount() - 1 : m_nFirstDocument + 1;

    int rows = 0;
    for (const CColumn& c : m_arrColumns)
        rows = std::max(rows, c.last - c.first + 1);
    // The width has room for at least two columns. The height holds the header, the longest column
    // and the detail box: with h = 20 and five rows it is 21 * 5 + 20 + 123 = 248. The last entry
    // then ends at 137 and the box starts at 148.
    m_szPopup = SIZE{std::max(GetColumnCount(), 2) * kSTKWindowSelectColumnWidth + 4, (h + 1) * rows + h + 123};
    if (!GetSafeHwnd())
        return;
    RECT around{};
    if (site && site->GetSafeHwnd())
        ::win::GetWindowRect(site->GetSafeHwnd(), &around);
    const int left = around.left + (around.right - around.left - m_szPopup.cx) / 2;
    const int topEdge = around.top + (around.bottom - around.top - m_szPopup.cy) / 2;
    // The popup is shown without activation here; Show gives it the focus afterwards.
    SetWindowPos(m_hWnd, HWND_TOPMOST, left, topEdge, m_szPopup.cx, m_szPopup.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// An index out of range clears the selection. The repaint is requested without erasing because
// paint fills the whole client area itself.
void CSTKDockingPaneWindowSelect::select(int index) {
    if (index < 0 || index >= GetItemCount())
        index = -1;
    if (index == m_nSelected)
        return;
    m_nSelected = index;
    if (GetSafeHwnd())
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Only the first call counts. Hiding the popup and releasing the capture later send messages that
// also lead here, and the cleared flag keeps them from overwriting the result.
void CSTKDockingPaneWindowSelect::finish(int result) {
    if (!m_bRunning)
        return;
    m_bRunning = FALSE;
    m_nResult = result;
    EndModalLoop(result);
}

int CSTKDockingPaneWindowSelect::hitTest(POINT pt) const {
    for (const CItem& item : m_arrItems)
        if (windowSelectHit(item.rc, pt))
            return item.index;
    return -1;
}

BOOL CSTKDockingPaneWindowSelect::OnKey(UINT key) {
    const bool rtl = GetSafeHwnd() && (GetWindowLongPtr(m_hWnd, GWL_EXSTYLE) & kWindowSelectExRtl);
    // In a mirrored window the columns run from right to left, so the arrows are swapped to follow
    // what the user sees.
    if (rtl && (key == static_cast<UINT>(VK_LEFT) || key == static_cast<UINT>(VK_RIGHT)))
        key = key == static_cast<UINT>(VK_LEFT) ? VK_RIGHT : VK_LEFT;
    const int count = GetItemCount();
    const bool shift = windowSelectDown(VK_SHIFT);
    switch (key) {
    case VK_TAB: {
        if (count == 0)
            return TRUE;
        const int documents = count - m_nFirstDocument;
        if (!shift) {
            // Tab stays within its group. With two panes and three documents, entry 1 would step
            // to 2, the first document, and goes back to 0; entry 4 would step to 5 and goes back
            // to 2.
            int next = m_nSelected < 0 ? 0 : m_nSelected + 1;
            if (next >= count)
                next = documents > 0 ? m_nFirstDocument : 0;
            else if (next == m_nFirstDocument && m_nSelected == m_nFirstDocument - 1)
                next = 0;
            select(next);
        } else {
            // The same two rings backwards: from entry 0 to 1, the last pane, and from entry 2 to
            // 4, the last document. With no selection it starts at the last entry.
            int prev = m_nSelected < 0 ? count - 1 : m_nSelected - 1;
            if (prev < 0)
                prev = m_nFirstDocument > 0 ? m_nFirstDocument - 1 : count - 1;
            else if (prev == m_nFirstDocument - 1 && m_nSelected == m_nFirstDocument)
                prev = count - 1;
            select(prev);
        }
        return TRUE;
    }
    case VK_UP:
    case VK_DOWN:
        if (count > 0) {
            // Up and Down run through all entries and cross from panes to documents. Up adds count
            // - 1, so with five entries it goes from 0 to (0 + 4) % 5 = 4.
            const int step = key == static_cast<UINT>(VK_UP) ? count - 1 : 1;
            select(m_nSelected < 0 ? 0 : (m_nSelected + step) % count);
        }
        return TRUE;
    case VK_LEFT:
    case VK_RIGHT: {
        const CItem* current = GetSelected();
        const int columns = GetColumnCount();
        if (!current || columns < 2)
            return TRUE;
        int column = current->column;
        // Columns hold their first and last entry; find the selected one's.
        int at = 0;
        for (int c = 0; c < columns; ++c)
            if (m_nSelected >= m_arrColumns[static_cast<size_t>(c)].first &&
                m_nSelected <= m_arrColumns[static_cast<size_t>(c)].last)
                at = c;
        // The row is kept across columns and limited to the target's last entry. From row 4 into a
        // column holding entries 5 to 6, min(5 + 4, 6) selects 6.
        const int row = m_nSelected - m_arrColumns[static_cast<size_t>(at)].first;
        column = (at + (key == static_cast<UINT>(VK_LEFT) ? columns - 1 : 1)) % columns;
        const CColumn target = m_arrColumns[static_cast<size_t>(column)];
        select(std::min(target.first + row, target.last));
        return TRUE;
    }
    // Shift only reverses the direction of Tab, so pressing it must not close the popup as the
    // keys in the default case do.
    case VK_SHIFT: return TRUE;
    default: finish(IDOK); return FALSE;
    }
}

// Runs the popup from creation to destruction. FALSE means it never ran: no site window, no window
// created or nothing to list. A cancelled popup still returns TRUE, so the hook swallows the
// shortcut.
BOOL CSTKDockingPaneWindowSelect::Show() {
    CWnd* site = m_pManager ? m_pManager->GetSite() : nullptr;
    if (!site || !site->GetSafeHwnd())
        return FALSE;
    // Taken before the popup gets the focus, so that cancelling can give it back.
    const HWND focus = GetFocus();
    const bool rtl = (GetWindowLongPtr(site->GetSafeHwnd(), GWL_EXSTYLE) & kWindowSelectExRtl) != 0;
    STKRegisterWindowClass(nullptr, kWindowSelectClass, rtl ? 0 : (CS_SAVEBITS | CS_OWNDC));
    if (!CreateEx(WS_EX_TOOLWINDOW | (rtl ? kWindowSelectExRtl : 0), kWindowSelectClass, "",
                  WS_POPUP | kWindowSelectSyncActive, RECT{0, 0, 0, 0}, site))
        return FALSE;
    Reposition();
    if (GetItemCount() == 0) {
        DestroyWindow();
        return FALSE;
    }
    ::win::SetFocus(m_hWnd);
    // With the capture, clicks elsewhere in the thread's windows reach WindowProc too, where a
    // point outside the client area cancels.
    SetCapture(m_hWnd);
    const HWND siteHwnd = site->GetSafeHwnd();
    // The site is disabled for the length of the loop, as under a modal dialog. It is enabled
    // again only if this call disabled it, so a site that was already disabled stays so.
    const bool siteEnabled = IsWindowEnabled(siteHwnd) != FALSE;
    if (siteEnabled)
        EnableWindow(siteHwnd, FALSE);
    // Set only after the focus and capture changes, because finish ignores messages while the flag
    // is clear.
    m_bRunning = TRUE;
    m_nResult = 0;
    RunModalLoop(0);
    m_bRunning = FALSE;
    // The site must be enabled before the popup is hidden; otherwise Windows cannot hand
    // activation to it and may pick another application's window.
    if (siteEnabled && IsWindow(siteHwnd))
        EnableWindow(siteHwnd, TRUE);
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    ShowWindow(SW_HIDE);
    if (GetActiveWindow() == m_hWnd && IsWindow(siteHwnd))
        SetActiveWindow(siteHwnd);
    // Points into the entry array, which outlives the window. A chosen frame entry matches neither
    // branch below, so the activation above is all it gets.
    const CItem* chosen = m_nResult == IDOK ? GetSelected() : nullptr;
    if (chosen && chosen->kind == kindPane && chosen->pane) {
        m_pManager->ShowPane(chosen->pane, TRUE);
    } else if (chosen && chosen->kind == kindDocument && IsWindow(chosen->hwnd)) {
        if (auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(site); mdiFrame && mdiFrame->m_hWndMDIClient)
            ::win::SendMessage(mdiFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(chosen->hwnd), 0);
        // Activating the child may already have put the focus on one of its controls, or on a
        // window owned by the child or by something within it. Only when the focus is elsewhere is
        // it moved, so that a better place is not lost.
        const HWND now = GetFocus();
        const HWND owner = now ? GetWindow(now, GW_OWNER) : nullptr;
        const bool inside = now && (now == chosen->hwnd || IsChild(chosen->hwnd, now) ||
                                    (owner && (owner == chosen->hwnd || IsChild(chosen->hwnd, owner))));
        if (!inside)
            ::win::SetFocus(chosen->hwnd);
    } else if (!chosen && focus && IsWindow(focus)) {
        ::win::SetFocus(focus);
    }
    DestroyWindow();
    return TRUE;
}

void CSTKDockingPaneWindowSelect::paint(HDC target) {
    RECT client{};
    ::win::GetClientRect(m_hWnd, &client);
    CSTKBufferDC dc(target, client);
    const HDC hdc = dc.m_hDC;
    CSTKColorManager& colors = CSTKColorManager::Instance();
    const COLORREF frame = colors.GetColor(32);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    windowSelectFrame(dc, client, frame);
    const int h = itemHeight();
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    // The first SelectObject returns the font the context came with. It is kept and put back at
    // the end, so that neither of the popup's fonts stays selected.
    HGDIOBJ old = SelectObject(hdc, m_hFontBold);
    if (m_nPaneCount > 0) {
        RECT panes{9, 0, 172, h + 12};
        RECT files{185, 0, 348, h + 12};
        DrawText(hdc, m_strTitlePanes.GetString(), -1, &panes, kWindowSelectText);
        DrawText(hdc, m_strTitleFiles.GetString(), -1, &files, kWindowSelectText);
    } else {
        RECT files{9, 0, 335, h + 12};
        DrawText(hdc, m_strTitleFiles.GetString(), -1, &files, kWindowSelectText);
    }
    SelectObject(hdc, m_hFont);
    for (const CItem& item : m_arrItems) {
        RECT rc = item.rc;
        if (item.index == m_nSelected) {
            dc.FillSolidRect(&rc, colors.GetColor(31));
            windowSelectFrame(dc, rc, frame);
        }
        HICON icon = nullptr;
        // Asks the window for its small icon, then its big one, and last takes the small icon of
        // its class. With none of them the caption is still indented, which keeps the texts
        // aligned with those of the panes.
        if (item.kind != kindPane && item.hwnd) {
            icon = reinterpret_cast<HICON>(::win::SendMessage(item.hwnd, WM_GETICON, ICON_SMALL, 0));
            if (!icon)
                icon = reinterpret_cast<HICON>(::win::SendMessage(item.hwnd, WM_GETICON, ICON_BIG, 0));
            if (!icon)
                icon = reinterpret_cast<HICON>(GetClassLongPtr(item.hwnd, GCLP_HICONSM));
        }
        // Centres the icon in the entry: for an entry from 33 to 53 the middle is 43 and the icon
        // starts at 35.
        const int iconTop = (rc.top + rc.bottom) / 2 - kWindowSelectIconSize / 2;
        if (icon)
            DrawIconEx(hdc, rc.left + 2, iconTop, icon, kWindowSelectIconSize, kWindowSelectIconSize, 0, nullptr,
                       DI_NORMAL);
        RECT text = rc;
        text.left += kWindowSelectIconSize + 5;
        const CString caption = GetItemCaption(&item);
        DrawText(hdc, caption.GetString(), -1, &text, kWindowSelectText | DT_END_ELLIPSIS);
    }
    RECT detail{11, client.bottom - 100, client.right - 11, client.bottom - 10};
    windowSelectFrame(dc, detail, frame);
    if (const CItem* item = GetSelected()) {
        RECT inner{detail.left + 15, detail.top + 13, detail.right - 15, detail.bottom - 13};
        // The box is 90 high and its inner area 64, so the first two lines get 21 pixels each. The
        // third runs to the bottom and takes the remaining 22.
        const int third = (inner.bottom - inner.top) / 3;
        RECT line{inner.left, inner.top, inner.right, inner.top + third};
        SelectObject(hdc, m_hFontBold);
        DrawText(hdc, GetItemCaption(item).GetString(), -1, &line, kWindowSelectText | DT_END_ELLIPSIS);
        SelectObject(hdc, m_hFont);
        line = RECT{inner.left, inner.top + third, inner.right, inner.top + 2 * third};
        DrawText(hdc, GetItemDescription(item).GetString(), -1, &line, kWindowSelectText | DT_END_ELLIPSIS);
        line = RECT{inner.left, inner.top + 2 * third, inner.right, inner.bottom};
        // The path is shortened in its middle, which keeps the file name readable where an end
        // ellipsis would cut it off.
        DrawText(hdc, GetItemPath(item).GetString(), -1, &line, kWindowSelectText | DT_PATH_ELLIPSIS);
    }
    SelectObject(hdc, old);
}

LRESULT CSTKDockingPaneWindowSelect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(m_hWnd, &ps);
        paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    // Reports the background as erased, since paint fills it; erasing here as well would flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_KEYDOWN:
    // Keys pressed while Alt is held arrive as system keys, so both kinds take the same path. They
    // are not passed on, which keeps the default handling from opening a menu.
    case WM_SYSKEYDOWN: OnKey(static_cast<UINT>(wParam)); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Releasing Tab while Ctrl is still down leaves the popup open for further steps; a key
        // release with Ctrl up accepts the selection.
        if (!windowSelectDown(VK_CONTROL))
            finish(IDOK);
        return 0;
    case WM_KILLFOCUS: {
        const LRESULT result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        finish(IDCANCEL);
        return result;
    }
    // Without the capture, clicks outside would no longer arrive, so losing it cancels the popup.
    case kWindowSelectCaptureChanged: finish(IDCANCEL); return 0;
    case WM_LBUTTONDOWN: {
        // The macros give signed coordinates. With the mouse captured, points left of or above the
        // client area are negative.
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client{};
        ::win::GetClientRect(m_hWnd, &client);
        if (!windowSelectHit(client, pt)) {
            finish(IDCANCEL);
            return 0;
        }
        if (const int index = hitTest(pt); index >= 0)
            select(index);
        return 0;
    }
    // The press only selects and the release accepts, so dragging to another entry chooses that
    // one. A release between entries leaves the popup open.
    case WM_LBUTTONUP: {
        const int index = hitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (index >= 0) {
            select(index);
            finish(IDOK);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // Windows sends no WM_SETCURSOR while the mouse is captured, so the cursor has to be set
        // on each move.
        SetCursor(hitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) >= 0 ? m_hHandCursor
                                                                                  : LoadCursor(nullptr, IDC_ARROW));
        return 0;
    default: break;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The keyboard hook.

CSTKDockingPaneKeyboardHook& CSTKDockingPaneKeyboardHook::ThreadHook() {
    static thread_local CSTKDockingPaneKeyboardHook hook;
    return hook;
}

// Sites are keyed by window handle. Installing a site again while it is registered changes
// nothing, so new options take effect only after a removal. Without a site window the call does
// nothing.
void CSTKDockingPaneKeyboardHook::Install(CSTKDockingPaneManager* manager, DWORD options, BOOL install) {
    CWnd* site = manager ? manager->GetSite() : nullptr;
    const HWND hwnd = site ? site->GetSafeHwnd() : nullptr;
    if (!hwnd)
        return;
    // Sites whose window went without removing themselves are dropped.
    for (auto it = m_mapSites.begin(); it != m_mapSites.end();)
        it = IsWindow(it->first) ? std::next(it) : m_mapSites.erase(it);
    if (install) {
        if (m_mapSites.count(hwnd))
            return;
        if (!m_hHook)
            m_hHook = SetWindowsHookEx(WH_KEYBOARD, &CSTKDockingPaneKeyboardHook::hookProc, nullptr, 0);
        m_mapSites[hwnd] = Site{manager, options};
        return;
    }
    m_mapSites.erase(hwnd);
    // The hook is shared by the registered sites and goes with the last of them.
    if (m_mapSites.empty() && m_hHook) {
        UnhookWindowsHookEx(m_hHook);
        m_hHook = nullptr;
    }
}

// An unknown manager gives 0, so the test for a shortcut's option bit fails and the key is passed
// on.
DWORD CSTKDockingPaneKeyboardHook::optionsOf(const CSTKDockingPaneManager* manager) const {
    for (const auto& entry : m_mapSites)
        if (entry.second.manager == manager)
            return entry.second.options;
    return 0;
}

// Climbs from the focus window through its parents to the nearest registered site. A disabled site
// gives NULL, so the shortcuts rest while a modal dialog has disabled it. So does a focus in an
// ordinary top-level window that is not registered.
CSTKDockingPaneManager* CSTKDockingPaneKeyboardHook::FindManager() const {
    for (HWND hwnd = GetFocus(); hwnd;) {
        const auto found = m_mapSites.find(hwnd);
        if (found != m_mapSites.end() && IsWindow(hwnd))
            return IsWindowEnabled(hwnd) ? found->second.manager : nullptr;
        if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) {
            // A floating frame is a top-level tool window of its own: it
            // gives its manager, when that manager's site is registered here.
            if (!(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
                return nullptr;
            auto* frame = dynamic_cast<CSTKDockingPaneMiniWnd*>(CWnd::FromHandlePermanent(hwnd));
            CSTKDockingPaneManager* manager = frame ? frame->GetDockingPaneManager() : nullptr;
            for (const auto& site : m_mapSites)
                if (manager && site.second.manager == manager && IsWindow(site.first))
                    return IsWindowEnabled(site.first) ? manager : nullptr;
            return nullptr;
        }
        hwnd = GetParent(hwnd);
    }
    return nullptr;
}

BOOL CSTKDockingPaneKeyboardHook::runPopup(CSTKDockingPaneManager* manager, BOOL panesMode) {
    // The manager's own factory comes first, then the hook's, then the standard popup. A factory
    // may return NULL, in which case the key is passed on.
    CSTKDockingPaneWindowSelect* popup = manager && manager->m_pfnCreateWindowSelect
                                             ? manager->m_pfnCreateWindowSelect()
                                         : m_pfnCreatePopup ? m_pfnCreatePopup()
                                                            : new CSTKDockingPaneWindowSelect;
    if (!popup)
        return FALSE;
    popup->m_pManager = manager;
    popup->m_bPanesMode = panesMode;
    // The hook keeps getting keys inside the modal loop of Show. This pointer lets OnKeyDown send
    // them to the open popup instead of starting a second one.
    m_pActivePopup = popup;
    const BOOL shown = popup->Show();
    m_pActivePopup = nullptr;
    // Gives up the reference from creation; the popup must not be used after this, which is why
    // the active pointer is cleared first.
    popup->InternalRelease();
    return shown;
}

// TRUE means the key is swallowed, FALSE that the focus window still gets it. A shortcut whose
// option is not set for the manager counts as not handled.
BOOL CSTKDockingPaneKeyboardHook::OnKeyDown(UINT key) {
    const bool ctrl = windowSelectDown(VK_CONTROL);
    const bool alt = windowSelectDown(VK_MENU);
    const bool shift = windowSelectDown(VK_SHIFT);
    // Alt must be up, which also leaves out AltGr, since Windows reports that as Ctrl and Alt
    // together. Shift is not tested because it only sets the direction.
    const bool tab = key == static_cast<UINT>(VK_TAB) && ctrl && !alt;
    const bool f7 = key == kWindowSelectKeyF7 && alt && !ctrl;
    if (tab || f7) {
        if (m_pActivePopup) {
            // Either shortcut becomes a Tab for the open popup. The original key is swallowed, as
            // the popup would otherwise step twice for Ctrl+Tab.
            if (m_pActivePopup->GetSafeHwnd())
                SendMessage(m_pActivePopup->GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0);
            return TRUE;
        }
        CSTKDockingPaneManager* manager = FindManager();
        const DWORD option = tab ? STK_DOCKINGPANE_KEY_CTRLTAB : STK_DOCKINGPANE_KEY_ALTF7;
        if (!manager || !(optionsOf(manager) & option))
            return FALSE;
        return runPopup(manager, f7 ? TRUE : FALSE);
    }
    if (key == kWindowSelectKeyF6 && alt && !ctrl) {
        CSTKDockingPaneManager* manager = FindManager();
        if (!manager || !(optionsOf(manager) & STK_DOCKINGPANE_KEY_ALTF6))
            return FALSE;
        // Posted rather than sent, so the window switch happens after the hook procedure has
        // returned.
        PostMessage(manager->GetSite()->GetSafeHwnd(), WM_SYSCOMMAND,
                    shift ? kWindowSelectPrevWindow : kWindowSelectNextWindow, 0);
        return TRUE;
    }
    if ((key == kWindowSelectKeyOemMinus || key == kWindowSelectKeySubtract) && alt && !ctrl && !shift) {
        CSTKDockingPaneManager* manager = FindManager();
        // Without a manager the pane is NULL as well, so the options below are looked up only for
        // a real manager.
        CSTKDockingPane* pane = manager ? manager->GetActivePane() : nullptr;
        if (!pane || !(optionsOf(manager) & STK_DOCKINGPANE_KEY_ALTMINUS))
            return FALSE;
        // An auto-hidden or closed pane has no move menu: the key is
        // swallowed all the same.
        if (!pane->IsClosed() && !pane->IsHidden())
            PostMessage(manager->GetSafeHwnd(), WM_SYSCOMMAND, SC_KEYMENU, '-');
        return TRUE;
    }
    return FALSE;
}

LRESULT CSTKDockingPaneKeyboardHook::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    CSTKDockingPaneKeyboardHook& hook = ThreadHook();
    // Bit 31 of lParam is set when the key is being released. Repeats from a held key have it
    // clear and count as presses.
    const bool pressed = (static_cast<std::uint32_t>(lParam) & 0x80000000u) == 0;
    // HC_ACTION leaves out messages that were only peeked at and stay in the queue, which would
    // otherwise be handled twice. Returning 1 keeps the key from the focus window; whatever is not
    // handled goes on to the next hook.
    if (code == HC_ACTION && pressed && hook.OnKeyDown(static_cast<UINT>(wParam)))
        return 1;
    return CallNextHookEx(hook.m_hHook, code, wParam, lParam);
}

}  // namespace VNT
