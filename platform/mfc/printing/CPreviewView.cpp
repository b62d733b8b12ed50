/*
 * Runs a view's printing code against the screen instead of paper. Start prepares the job, hides
 * the original view and puts the preview in its pane; painting then goes from OnPaint through
 * GetPageRect and DrawPage to the original view's OnPrepareDC and OnPrint. Page, layout and zoom
 * commands change the state and finish in UpdateButtons, which brings buttons, scroll bars and
 * picture into line. Both views share one CPrintInfo, so its current page is put back after
 * painting or probing. Closing goes through the original view's OnEndPrintPreview, which ends the
 * job and calls ClosePreview.
 */
#include "platform/mfc/printing/CPreviewView.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <optional>

namespace win {

IMPLEMENT_DYNAMIC(CPreviewView, CView)

BEGIN_MESSAGE_MAP(CPreviewView, CView)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
    ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
END_MESSAGE_MAP()

namespace {

// The id the original view keeps while the preview has its place.
constexpr UINT kPvwSavedPane = AFX_IDW_PANE_FIRST + 0xFF;
// Pixels kept free around the pages and between them.
constexpr int kPvwGap = 8;

struct PvwButton {
    UINT id;
    const char* text;
    int width;
};
// The buttons in left-to-right order. Each id serves as the child window's id and as the command
// the message map handles, so a new button needs an entry in both places. Widths are in pixels.
const PvwButton kPvwButtons[] = {
    {AFX_ID_PREVIEW_PRINT, "&Print...", 64}, {AFX_ID_PREVIEW_NEXT, "&Next Page", 76},
    {AFX_ID_PREVIEW_PREV, "Pre&v Page", 76}, {AFX_ID_PREVIEW_NUMPAGE, "&Two Page", 76},
    {AFX_ID_PREVIEW_ZOOMIN, "Zoom &In", 64}, {AFX_ID_PREVIEW_ZOOMOUT, "Zoom &Out", 64},
    {AFX_ID_PREVIEW_CLOSE, "&Close", 56},
};

}  // namespace

// The print info is owned from here on; the original view is only borrowed and must outlive the
// preview.
CPreviewView::CPreviewView(CView* original, std::unique_ptr<CPrintInfo> info)
    : m_pOrigView(original), m_pInfo(std::move(info)) {}

CPreviewView::~CPreviewView() = default;

BOOL CPreviewView::Start(CView* original, std::unique_ptr<CPrintInfo> info) {
    CFrameWnd* frame = original ? original->GetParentFrame() : nullptr;
    if (!frame || frame->IsInPreviewMode() || !info)
        return FALSE;
    // Set before OnPreparePrinting, so the view can tell a preview from a real print job.
    info->m_bPreview = TRUE;
    if (!original->OnPreparePrinting(info.get()) || !info->m_pPD->m_pd.hDC)
        return FALSE;
    CDC printer;
    // The CDC only borrows the printer's handle. Without the Detach below, its destructor would
    // delete a DC that the print info still needs for every page.
    printer.Attach(info->m_pPD->m_pd.hDC);
    printer.m_bPrinting = TRUE;
    original->OnBeginPrinting(&printer, info.get());
    printer.Detach();

    auto* preview = new CPreviewView(original, std::move(info));
    // The first page shown is never below the job's minimum: a current page of 1 with a minimum of
    // 3 starts at 3.
    preview->m_nCurrentPage = std::max<UINT>(preview->m_pInfo->m_nCurPage, preview->m_pInfo->GetMinPage());
    preview->m_nPages = preview->m_pInfo->m_nNumPreviewPages == 2 ? 2 : 1;
    // The frame finds its main pane by child id. The original view must give up that id before the
    // preview is created with it, and the old id is kept for ClosePreview.
    preview->m_origId = UINT(GetWindowLongPtr(original->m_hWnd, GWLP_ID));
    SetWindowLongPtr(original->m_hWnd, GWLP_ID, kPvwSavedPane);
    original->ShowWindow(SW_HIDE);
    RECT client;
    frame->GetClientRect(&client);
    const bool made = AfxCreateOwnedWindow(preview, [&] {
        return preview->Create(nullptr, "Print Preview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, frame,
                               AFX_IDW_PANE_FIRST) != FALSE;
    });
    if (!made) {
        // The object went with its window; the frame keeps its view.
        SetWindowLongPtr(original->m_hWnd, GWLP_ID, LONG_PTR(AFX_IDW_PANE_FIRST));
        original->ShowWindow(SW_SHOW);
        return FALSE;
    }
    // The frame records in m_state what it changes for the preview, and ClosePreview hands the
    // same state back. The layout is recalculated last, once the preview is the active view.
    frame->OnSetPreviewMode(TRUE, &preview->m_state);
    frame->SetActiveView(preview);
    frame->RecalcLayout();
    preview->UpdateButtons();
    return TRUE;
}

int CPreviewView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    // Each button starts 4 pixels after the previous one ends: the first at 4, the second at 4 +
    // 64 + 4 = 72, the third at 72 + 76 + 4 = 152.
    int x = 4;
    for (const PvwButton& b : kPvwButtons) {
        HWND button =
            CreateWindowEx(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 3, b.width,
                           kToolbarHeight - 6, m_hWnd, reinterpret_cast<HMENU>(std::uintptr_t(b.id)), nullptr, nullptr);
        // Returning -1 makes the window's creation fail, and Start then gives the pane back to the
        // original view.
        if (!button)
            return -1;
        x += b.width + 4;
    }
    return 0;
}

void CPreviewView::OnSize(UINT, int, int) {
    // Page size and centring depend on the whole client area, so a resize repaints everything, not
    // just the part newly uncovered.
    UpdateScrollBars();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

SIZE CPreviewView::PageSize() const {
    // The fit is measured on the view with its scroll bars taken away, so
    // showing them never changes the zoom.
    RECT client{};
    if (m_hWnd)
        ::win::GetClientRect(m_hWnd, &client);
    const LONG_PTR style = m_hWnd ? GetWindowLongPtr(m_hWnd, GWL_STYLE) : 0;
    // A visible bar's thickness is added back: a client width of 783 beside a 17 pixel bar counts
    // as 800.
    const int viewW = int(client.right) + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int viewH = int(client.bottom) + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    HDC printer = m_pInfo->m_pPD->m_pd.hDC;
    const int pw = GetDeviceCaps(printer, PHYSICALWIDTH), ph = GetDeviceCaps(printer, PHYSICALHEIGHT);
    // Without usable paper dimensions the size is zero; GetPageRect then returns an empty
    // rectangle and DrawPage draws nothing.
    if (pw <= 0 || ph <= 0)
        return SIZE{0, 0};
    // Example: an 800 by 600 view with one page leaves 784 by 556. For paper of 4800 by 6400
    // device units the height is the tighter limit, 556 / 6400 = 0.086875, so the page is about
    // 417 by 556 pixels at zoom 1 and twice that at zoom 2.
    const int availW = std::max(1, viewW - kPvwGap * int(m_nPages + 1));
    const int availH = std::max(1, viewH - kToolbarHeight - 2 * kPvwGap);
    // Zoom 1: the pages fit; each zoom step doubles.
    double scale = std::min(double(availW) / (double(pw) * m_nPages), double(availH) / ph);
    scale *= double(1 << (m_nZoom - 1));
    return SIZE{std::max(1, int(pw * scale)), std::max(1, int(ph * scale))};
}

SIZE CPreviewView::ContentSize() const {
    const SIZE page = PageSize();
    // One gap before the first page and one after each: two pages 400 wide need 8 + 800 + 16 =
    // 824. The height leaves out the toolbar, which does not scroll.
    return SIZE{kPvwGap + int(page.cx) * int(m_nPages) + kPvwGap * int(m_nPages), int(page.cy) + 2 * kPvwGap};
}

RECT CPreviewView::GetPageRect(int slot) const {
    RECT client{};
    if (m_hWnd)
        ::win::GetClientRect(m_hWnd, &client);
    const SIZE page = PageSize();
    if (page.cx <= 0)
        return RECT{};
    const int w = int(page.cx), h = int(page.cy);
    const int total = w * int(m_nPages) + kPvwGap * int(m_nPages - 1);
    // Zoom 1 centres the pages but keeps at least one gap; higher zooms start at the gap and shift
    // by the scroll position. With a client of 800 by 600 and a page of 417 by 556, the page lands
    // at x 191 and y 28 + 8 = 36.
    const int left = m_nZoom == 1 ? std::max(kPvwGap, int(client.right - total) / 2) : kPvwGap - int(m_scroll.x);
    const int top = kToolbarHeight + (m_nZoom == 1 ? std::max(kPvwGap, int(client.bottom - kToolbarHeight - h) / 2)
                                                   : kPvwGap - int(m_scroll.y));
    const int x = left + slot * (w + kPvwGap);
    return RECT{x, top, x + w, top + h};
}

void CPreviewView::UpdateScrollBars() {
    if (!m_hWnd)
        return;
    if (m_nZoom == 1) {
        // Everything fits at zoom 1, and GetScrollPosition promises 0, 0 there.
        m_scroll = POINT{0, 0};
        ::win::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
        return;
    }
    const SIZE content = ContentSize();
    // Twice: a bar that appears narrows the room the other one pages over.
    for (int pass = 0; pass < 2; ++pass) {
        RECT client{};
        ::win::GetClientRect(m_hWnd, &client);
        const int viewH = std::max(0, int(client.bottom) - kToolbarHeight);
        SCROLLINFO h{};
        h.cbSize = sizeof h;
        h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range is inclusive, hence the - 1. Content 850 wide in a client of 800 gives a
        // maximum of 849 and a page of 800, so the furthest position is 849 - 800 + 1 = 50.
        h.nMax = int(content.cx) - 1;
        h.nPage = UINT(std::max(0, int(client.right)));
        h.nPos = int(m_scroll.x);
        // SetScrollInfo returns the position after limiting it to the new range. Storing that
        // keeps m_scroll valid when the content shrinks or the window grows.
        m_scroll.x = ::win::SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
        SCROLLINFO v = h;
        v.nMax = int(content.cy) - 1;
        v.nPage = UINT(viewH);
        v.nPos = int(m_scroll.y);
        m_scroll.y = ::win::SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
    }
}

void CPreviewView::ScrollTo(int bar, int position) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // Only the position is set; range and page size stay as UpdateScrollBars left them.
    si.fMask = SIF_POS;
    si.nPos = position;
    const int now = ::win::SetScrollInfo(m_hWnd, bar, &si, TRUE);
    LONG& at = bar == SB_HORZ ? m_scroll.x : m_scroll.y;
    // The position returned is already limited, so pushing against either end changes nothing and
    // causes no repaint.
    if (at == now)
        return;
    at = now;
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPreviewView::OnScroll(int bar, UINT code) {
    if (m_nZoom == 1)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::win::GetScrollInfo(m_hWnd, bar, &si))
        return;
    constexpr int line = 20;
    // A page step keeps one line of overlap: 500 visible pixels move by 480. It never drops below
    // one line, even in a tiny window.
    const int page = std::max(line, int(si.nPage) - line);
    const ScrollSteps steps{si.nPos, line, page, si.nMin, ::win::scrollLimit(m_hWnd, bar)};
    // The thumb position comes from GetScrollInfo, which holds 32 bits, not from the 16 bits in
    // the scroll message. An empty result leaves the view where it is.
    if (const std::optional<int> to = ::win::scrollTarget(WORD(code), si.nTrackPos, steps))
        ScrollTo(bar, *to);
}

void CPreviewView::OnHScroll(UINT code, UINT, CScrollBar*) { OnScroll(SB_HORZ, code); }
void CPreviewView::OnVScroll(UINT code, UINT, CScrollBar*) { OnScroll(SB_VERT, code); }

LRESULT CPreviewView::OnMouseWheel(WPARAM wParam, LPARAM) {
    // Three lines a notch, as the system's wheel setting has it by default.
    const int notches = short(HIWORD(wParam)) / WHEEL_DELTA;
    for (int i = 0; i < 3 * std::abs(notches); ++i)
        OnScroll(SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
    return 0;
}

bool CPreviewView::PageExists(UINT page) {
    if (page < m_pInfo->GetMinPage() || page > CPrintInfo::kPageLimit)
        return false;
    // 0xFFFF stands for a job whose last page is not known; any other maximum settles the question
    // without asking the view.
    if (m_pInfo->GetMaxPage() != 0xFFFF)
        return page <= m_pInfo->GetMaxPage();
    // Unknown length: ask the view about this page alone.
    CDC dc;
    dc.Attach(m_pInfo->m_pPD->m_pd.hDC);
    dc.m_bPrinting = TRUE;
    // OnPrepareDC may change the mapping mode or origin. Saving and restoring the DC keeps the
    // probe from affecting later use of the printer DC, and the restore must come before Detach,
    // while the CDC still has its handle.
    const int saved = dc.SaveDC();
    const UINT current = m_pInfo->m_nCurPage;
    m_pInfo->m_nCurPage = page;
    // Set first, so that a cleared flag afterwards can only be the view's answer that the page
    // does not exist.
    m_pInfo->m_bContinuePrinting = TRUE;
    m_pOrigView->OnPrepareDC(&dc, m_pInfo.get());
    const bool exists = m_pInfo->m_bContinuePrinting != FALSE;
    m_pInfo->m_nCurPage = current;
    dc.RestoreDC(saved);
    dc.Detach();
    return exists;
}

void CPreviewView::DrawPage(HDC target, UINT page, const RECT& where) {
    const int w = where.right - where.left, h = where.bottom - where.top;
    if (w <= 0 || h <= 0)
        return;
    // The page is drawn on a bitmap of its own, then copied, so that what
    // it draws stays on its sheet.
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, with its first row at the top.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = 32;
    HBITMAP sheet = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HDC canvas = CreateCompatibleDC(nullptr);
    if (!sheet || !canvas) {
        if (canvas)
            DeleteDC(canvas);
        if (sheet)
            DeleteObject(sheet);
        return;
    }
    HGDIOBJ old = SelectObject(canvas, sheet);
    RECT all{0, 0, w, h};
    FillRect(canvas, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HDC printer = m_pInfo->m_pPD->m_pd.hDC;
    const int pw = GetDeviceCaps(printer, PHYSICALWIDTH);
    // Both offsets use the ratio of sheet width to paper width, because the page is scaled evenly:
    // an offset of 150 units on paper 4800 wide becomes 13 pixels on a sheet of 417. The 64-bit
    // product avoids overflow. pw is not zero here, as PageSize then yields an empty rectangle and
    // the size check above has returned.
    const POINT origin{int(std::int64_t(GetDeviceCaps(printer, PHYSICALOFFSETX)) * w / pw),
                       int(std::int64_t(GetDeviceCaps(printer, PHYSICALOFFSETY)) * w / pw)};
    HDC preview = CreatePreviewDC(printer, canvas, w, pw, origin);
    if (preview) {
        CDC dc;
        dc.Attach(preview);
        dc.m_bPrinting = TRUE;
        m_pInfo->m_nCurPage = page;
        m_pInfo->m_bContinuePrinting = TRUE;
        m_pOrigView->OnPrepareDC(&dc, m_pInfo.get());
        // A view that clears the flag ends the job before this page: the sheet stays white and the
        // page is not added to m_drawn.
        if (m_pInfo->m_bContinuePrinting) {
            POINT corners[2] = {{0, 0}, {dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)}};
            // Converted after OnPrepareDC, because the view chooses its mapping there; m_rectDraw
            // is in the view's logical units, not in device units.
            dc.DPtoLP(corners, 2);
            m_pInfo->m_rectDraw = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            m_pOrigView->OnPrint(&dc, m_pInfo.get());
            m_drawn.push_back(page);
        }
        // Detached first so that the handle is deleted once. The preview DC draws on the canvas,
        // so it goes before the canvas does.
        dc.Detach();
        DeleteDC(preview);
    }
    BitBlt(target, where.left, where.top, w, h, canvas, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(canvas, old);
    DeleteDC(canvas);
    DeleteObject(sheet);
    // The sheet's edge and shadow.
    HBRUSH edge = CreateSolidBrush(RGB(0, 0, 0));
    RECT frame{where.left - 1, where.top - 1, where.right + 1, where.bottom + 1};
    FrameRect(target, &frame, edge);
    // The shadow is 3 pixels wide, just outside the frame, and starts 2 pixels in from the corner
    // to look cast down and to the right.
    RECT right{where.right + 1, where.top + 2, where.right + 4, where.bottom + 4};
    RECT below{where.left + 2, where.bottom + 1, where.right + 4, where.bottom + 4};
    FillRect(target, &right, edge);
    FillRect(target, &below, edge);
    DeleteObject(edge);
}

void CPreviewView::OnPaint() {
    CPaintDC paint(this);
    RECT client;
    GetClientRect(&client);
    HBRUSH back = CreateSolidBrush(RGB(128, 128, 128));
    RECT area{0, kToolbarHeight, client.right, client.bottom};
    FillRect(paint.m_hDC, &area, back);
    DeleteObject(back);
    HBRUSH bar = CreateSolidBrush(RGB(212, 208, 200));
    RECT strip{0, 0, client.right, kToolbarHeight};
    FillRect(paint.m_hDC, &strip, bar);
    DeleteObject(bar);
    // Scrolled pages pass under the button row, never over it.
    IntersectClipRect(paint.m_hDC, 0, kToolbarHeight, client.right, client.bottom);
    // DrawPage overwrites the shared current page for each sheet; it is put back after the loop.
    const UINT current = m_pInfo->m_nCurPage;
    for (UINT slot = 0; slot < m_nPages; ++slot) {
        const UINT page = m_nCurrentPage + slot;
        // The first slot is drawn without a probe. The second is left out when the document ends,
        // as when two pages are shown from the last page.
        if (slot > 0 && !PageExists(page))
            break;
        DrawPage(paint.m_hDC, page, GetPageRect(int(slot)));
    }
    m_pInfo->m_nCurPage = current;
}

void CPreviewView::UpdateButtons() {
    if (!m_hWnd)
        return;
    auto enable = [&](UINT id, bool on) { ::win::EnableWindow(::win::GetDlgItem(m_hWnd, int(id)), on); };
    // Asks about the page after the last one shown: with pages 4 and 5 on screen, page 6 decides.
    // For a job of unknown length this calls the view's OnPrepareDC.
    enable(AFX_ID_PREVIEW_NEXT, PageExists(m_nCurrentPage + m_nPages));
    enable(AFX_ID_PREVIEW_PREV, m_nCurrentPage > m_pInfo->GetMinPage());
    enable(AFX_ID_PREVIEW_ZOOMIN, m_nZoom < 3);
    enable(AFX_ID_PREVIEW_ZOOMOUT, m_nZoom > 1);
    ::win::SetWindowText(::win::GetDlgItem(m_hWnd, int(AFX_ID_PREVIEW_NUMPAGE)),
                         m_nPages == 1 ? "&Two Page" : "&One Page");
    UpdateScrollBars();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPreviewView::OnNextPage() {
    // Moves by one page even with two shown, so 4 and 5 become 5 and 6. The check is repeated here
    // because the command can arrive without the button.
    if (PageExists(m_nCurrentPage + m_nPages))
        ++m_nCurrentPage;
    UpdateButtons();
}

void CPreviewView::OnPrevPage() {
    if (m_nCurrentPage > m_pInfo->GetMinPage())
        --m_nCurrentPage;
    UpdateButtons();
}

void CPreviewView::OnNumPageChange() {
    m_nPages = m_nPages == 1 ? 2 : 1;
    m_pInfo->m_nNumPreviewPages = m_nPages;
    // Two pages need a second page: step back when the last one is shown.
    if (m_nPages == 2 && !PageExists(m_nCurrentPage + 1) && m_nCurrentPage > m_pInfo->GetMinPage())
        --m_nCurrentPage;
    UpdateButtons();
}

void CPreviewView::OnZoomIn() {
    m_nZoom = std::min(3, m_nZoom + 1);
    m_scroll = POINT{0, 0};  // from the top-left corner
    UpdateButtons();
}

void CPreviewView::OnZoomOut() {
    // The scroll position is kept here; UpdateScrollBars limits it to the smaller content or
    // resets it at zoom 1.
    m_nZoom = std::max(1, m_nZoom - 1);
    UpdateButtons();
}

void CPreviewView::OnPreviewClose() {
    CDC printer;
    printer.Attach(m_pInfo->m_pPD->m_pd.hDC);
    printer.m_bPrinting = TRUE;
    // This ends in ClosePreview, which destroys the window and the object with it. Afterwards only
    // the local CDC may be touched, no member.
    m_pOrigView->OnEndPrintPreview(&printer, m_pInfo.get(), POINT{}, this);
    printer.Detach();
}

void CPreviewView::OnPreviewPrint() {
    // Read before closing, since the member goes with the preview. The print command is sent
    // afterwards, when the original view is active again and can receive it.
    CView* original = m_pOrigView;
    OnPreviewClose();
    if (CFrameWnd* frame = original->GetParentFrame())
        ::win::SendMessage(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(int(ID_FILE_PRINT), 0), 0);
}

void CPreviewView::ClosePreview() {
    CFrameWnd* frame = GetParentFrame();
    CView* original = m_pOrigView;
    // The preview gives up its pane id before the original view takes it back, so the frame never
    // has two children with the same one.
    SetWindowLongPtr(m_hWnd, GWLP_ID, 0);
    SetWindowLongPtr(original->m_hWnd, GWLP_ID, LONG_PTR(m_origId ? m_origId : AFX_IDW_PANE_FIRST));
    original->ShowWindow(SW_SHOW);
    if (frame) {
        frame->SetActiveView(original);
        frame->OnSetPreviewMode(FALSE, &m_state);
    }
    // Must stay last: m_state and the other members used above go with the window.
    DestroyWindow();
}

// --- The view's side.

void CView::OnFilePrintPreview() { DoPrintPreview(); }

BOOL CView::DoPrintPreview() { return CPreviewView::Start(this, std::make_unique<CPrintInfo>()); }

void CView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT, CPreviewView* view) {
    // Comes before ClosePreview, because the preview owns info and destroys it. An override has to
    // call ClosePreview itself or the base method, or the preview stays open.
    OnEndPrinting(dc, info);
    if (view)
        view->ClosePreview();
}

}  // namespace win
