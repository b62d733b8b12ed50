/*
 * Runs a status bar on top of the common status control: it keeps the list of panes, turns their
 * widths and styles into control parts, and draws them through a paint manager when one is in use.
 * The pane list is the source of truth, and UpdateAllPanes carries it to the control, numbering
 * the visible panes and marking their texts as pending. sendText clears that mark, and a text left
 * pending goes out at the next paint. OnWndMsg ties this to sizing, painting and the mouse, where
 * the hot pane found on a move is the one a press tracks.
 */
#include "toolkit/commandbars/status/StatusBar.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/common/tips/ToolTipContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace VNT {

using win::CControlBar;
IMPLEMENT_DYNAMIC(CSTKStatusBar, CControlBar)

namespace {

// The frame each pane draws around its text.
constexpr int kPaneFrame = 6;
// The CBRS_ bits of a Create style, and the window bit that never reaches
// the control.
constexpr win::DWORD kStatusBarStyleBits = 0x0040FFFF;
constexpr win::DWORD kStatusDropStyle = 0x00400000;
constexpr win::DWORD kStatusNoDivider = 0x0040;
constexpr win::LRESULT kHitBottomRight = 17;
constexpr win::LRESULT kHitClient = 1;
constexpr win::UINT kPrintClient = 0x0318;
constexpr win::DWORD kStatusAlignBorderBits = 0xFF00;
constexpr win::DWORD kStatusBorderAnd3DBits = 0x0F80;
// A paint manager of this theme draws the frame around the bar too: the
// frame's non-client area is refreshed when the bar is shown or hidden.
constexpr int kStatusFramedTheme = 6;
constexpr win::UINT kStatusShowHideFlags = win::SWP_SHOWWINDOW | win::SWP_HIDEWINDOW;

// The right and bottom edges are outside, so a point on the border of two adjoining panes hits one
// of them.
bool paneContains(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The update of one pane at idle: it changes the pane through the bar.
class StatusPaneCmdUI : public win::CCmdUI {
public:
    explicit StatusPaneCmdUI(CSTKStatusBar* bar) : bar_(bar) {}
    // m_bEnableChanged tells the MFC update logic that a handler has decided the state. The
    // disabled bit is the one changed; the other style bits of the pane are kept.
    void Enable(win::BOOL on) override {
        m_bEnableChanged = win::TRUE;
        const win::UINT style = bar_->GetPaneStyle(static_cast<int>(m_nIndex));
        bar_->SetPaneStyle(static_cast<int>(m_nIndex), on ? style & ~STK_SBPS_DISABLED : style | STK_SBPS_DISABLED);
    }
    // A checked command is shown by the pop-out style, as a pane has no check mark of its own.
    void SetCheck(int check) override {
        const win::UINT style = bar_->GetPaneStyle(static_cast<int>(m_nIndex));
        bar_->SetPaneStyle(static_cast<int>(m_nIndex), check ? style | STK_SBPS_POPOUT : style & ~STK_SBPS_POPOUT);
    }
    void SetText(const char* text) override {
        bar_->SetPaneText(static_cast<int>(m_nIndex), win::CString(text ? text : ""));
    }

private:
    CSTKStatusBar* bar_;
};

// Applied wherever this class stores a pane text, so the stored text and the one sent to the
// control agree in length.
win::CString cutPaneText(const win::CString& text) {
    if (text.GetLength() <= kStatusPaneMaxText)
        return text;
    std::fprintf(stderr, "status bar: a pane text of %d characters is cut at %d\n", text.GetLength(),
                 kStatusPaneMaxText);
    return text.Left(kStatusPaneMaxText);
}

}  // namespace

CSTKStatusBar::CSTKStatusBar() { m_dwStyle = win::CBRS_BOTTOM; }

CSTKStatusBar::~CSTKStatusBar() { removeAllPanes(); }

// The hot pane points into the list, so it is dropped before the panes are released. Releasing
// instead of deleting lets a pane live on while TrackButtonPane holds its own reference.
void CSTKStatusBar::removeAllPanes() {
    m_pHotPane = nullptr;
    for (CSTKStatusBarPane* pane : m_panes)
        pane->InternalRelease();
    m_panes.clear();
}

win::BOOL CSTKStatusBar::Create(win::CWnd* parent, win::DWORD style, win::UINT id) {
    return CreateEx(parent, 0, style, id);
}

// Needs a parent that already has a window. Panes may be set before this call: UpdateAllPanes does
// nothing without a window, and a later WM_SIZE lays them out.
win::BOOL CSTKStatusBar::CreateEx(win::CWnd* parent, win::DWORD controlStyle, win::DWORD style, win::UINT id) {
    if (!parent || !parent->GetSafeHwnd())
        return win::FALSE;
    win::RegisterControlClasses();
    m_dwStyle = style & kStatusBarStyleBits;
    // A bottom bar with only the top border, the usual status bar, has no
    // border at all.
    if ((m_dwStyle & kStatusAlignBorderBits) == (win::CBRS_ALIGN_BOTTOM | win::CBRS_BORDER_TOP))
        m_dwStyle &= ~kStatusBorderAnd3DBits;
    // The frame places the bar: the control keeps where it is put.
    win::DWORD windowStyle = (style & ~kStatusBarStyleBits & ~kStatusDropStyle) | controlStyle | win::CCS_NOMOVEY |
                             win::CCS_NORESIZE | win::CCS_NOPARENTALIGN | kStatusNoDivider;
    // The size grip is for a parent that can be resized by its frame.
    if ((parent->GetStyle() & win::WS_THICKFRAME) && m_bShowGripper)
        windowStyle |= win::SBARS_SIZEGRIP;
    if (!win::CWnd::Create(win::STATUSCLASSNAME, nullptr, windowStyle, win::RECT{0, 0, 0, 0}, parent, id))
        return win::FALSE;
    win::NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    // If the system font cannot be read, the measuring code falls back on the default GUI font.
    if (win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_fontStatus.CreateFontIndirect(&metrics.lfStatusFont);
    if (m_fontStatus.GetSafeHandle())
        SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(m_fontStatus.GetSafeHandle()), 0);
    // This goes through OnWndMsg, which also stores the 20 in m_nMinHeight, where CalcFixedLayout
    // picks it up as the lower limit.
    SendMessage(win::SB_SETMINHEIGHT, 20, 0);
    return win::TRUE;
}

void CSTKStatusBar::SetBarStyle(win::DWORD style) {
    const win::DWORD before = m_dwStyle;
    win::CControlBar::SetBarStyle(style);
    // Changed borders alter the non-client area. The frame-changed flag makes the system ask for
    // WM_NCCALCSIZE again, without which the client area would keep its old size.
    if (((before ^ style) & win::CBRS_BORDER_ANY) && m_hWnd)
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              win::SWP_FRAMECHANGED);
}

// Used both to reserve the border in WM_NCCALCSIZE and to paint it, so the two agree. With a
// system border of 1 an edge takes 2 pixels.
win::RECT CSTKStatusBar::borderInsets() const {
    const int edge = 2 * win::GetSystemMetrics(win::SM_CYBORDER);
    return win::RECT{(m_dwStyle & win::CBRS_BORDER_LEFT) ? edge : 0, (m_dwStyle & win::CBRS_BORDER_TOP) ? edge : 0,
                     (m_dwStyle & win::CBRS_BORDER_RIGHT) ? edge : 0, (m_dwStyle & win::CBRS_BORDER_BOTTOM) ? edge : 0};
}

void CSTKStatusBar::paintNonClient() {
    // The border strips: an etched line, the button shadow outside and
    // the highlight inside, on the button face.
    const win::RECT inset = borderInsets();
    if (inset.left == 0 && inset.top == 0 && inset.right == 0 && inset.bottom == 0)
        return;
    win::RECT r{};
    win::GetWindowRect(m_hWnd, &r);
    // A window DC has its origin at the window's corner, so the strips are given from 0,0 and not
    // in screen coordinates.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const win::HDC dc = win::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    const win::RECT strips[4] = {
        {0, 0, inset.left, h}, {0, 0, w, inset.top}, {w - inset.right, 0, w, h}, {0, h - inset.bottom, w, h}};
    // A side without a border gives an empty strip, which is skipped.
    for (const win::RECT& strip : strips)
        if (strip.right > strip.left && strip.bottom > strip.top)
            win::FillRect(dc, &strip, win::GetSysColorBrush(win::COLOR_BTNFACE));
    const win::HBRUSH shadow = win::GetSysColorBrush(win::COLOR_BTNSHADOW);
    const win::HBRUSH light = win::GetSysColorBrush(win::COLOR_BTNHIGHLIGHT);
    auto line = [&](win::RECT lineRect, win::HBRUSH brush) { win::FillRect(dc, &lineRect, brush); };
    if (inset.top) {
        line(win::RECT{0, 0, w, 1}, shadow);
        line(win::RECT{0, 1, w, 2}, light);
    }
    if (inset.bottom) {
        line(win::RECT{0, h - 2, w, h - 1}, shadow);
        line(win::RECT{0, h - 1, w, h}, light);
    }
    if (inset.left) {
        line(win::RECT{0, 0, 1, h}, shadow);
        line(win::RECT{1, 0, 2, h}, light);
    }
    if (inset.right) {
        line(win::RECT{w - 2, 0, w - 1, h}, shadow);
        line(win::RECT{w - 1, 0, w, h}, light);
    }
    win::ReleaseDC(m_hWnd, dc);
}

// Null means that the control draws itself, and the paint messages in OnWndMsg test for that.
// Otherwise the manager of the attached command bars comes before the global one.
CSTKPaintManager* CSTKStatusBar::GetPaintManager() const {
    if (!m_bDrawWithPaintManager)
        return nullptr;
    if (m_pCommandBars)
        return m_pCommandBars->GetPaintManager();
    return CSTKPaintManager::Instance();
}

void CSTKStatusBar::EnablePaintManagerDrawing(win::BOOL on) {
    m_bDrawWithPaintManager = on ? win::TRUE : win::FALSE;
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

// Measures with the font order pane, bar, default GUI font. The result is 0 without a window, so a
// pane added before Create gets no room for its text here.
int CSTKStatusBar::textWidth(CSTKStatusBarPane* pane) const {
    if (!m_hWnd || !pane || pane->m_strText.IsEmpty())
        return 0;
    win::HDC dc = win::GetDC(m_hWnd);
    win::CFont* own = pane->GetTextFont();
    win::HGDIOBJ font = own ? own->GetSafeHandle() : m_fontStatus.GetSafeHandle();
    win::HGDIOBJ old = win::SelectObject(dc, font ? font : win::GetStockObject(win::DEFAULT_GUI_FONT));
    win::SIZE extent{0, 0};
    win::GetTextExtentPoint32(dc, pane->m_strText.GetString(), pane->m_strText.GetLength(), &extent);
    // The old font goes back before the DC is released, so no font stays selected in it.
    win::SelectObject(dc, old);
    win::ReleaseDC(m_hWnd, dc);
    return extent.cx;
}

// Example: a text of 40 with margins of 3 and 3 and an icon of 16 needs 40 + 6 + 16 + 2 = 64.
// Without text the 2 pixels between icon and text fall away, leaving 22. The pane must not be
// null.
int CSTKStatusBar::contentWidth(CSTKStatusBarPane* pane) const {
    int width = textWidth(pane) + pane->m_rcMargins.left + pane->m_rcMargins.right;
    if (CSTKImageManagerIcon* icon = pane->GetImage())
        width += icon->GetWidth() + (pane->m_strText.IsEmpty() ? 0 : 2);
    return width;
}

void CSTKStatusBar::UpdatePaneWidth(int index) {
    if (CSTKStatusBarPane* pane = GetPane(index))
        SetPaneWidth(index, contentWidth(pane));
}

// The arguments are checked before the old panes go, so a refused call leaves the bar as it was. A
// count of zero is valid and empties it.
win::BOOL CSTKStatusBar::SetIndicators(const win::UINT* ids, int count) {
    if (count < 0 || (count > 0 && !ids) || count > win::kMaxStatusParts)
        return win::FALSE;
    removeAllPanes();
    for (int i = 0; i < count; ++i) {
        auto* pane = new CSTKStatusBarPane;
        pane->m_nID = ids[i];
        pane->m_bTextPending = win::TRUE;
        if (pane->m_nID == 0) {
            // An id of 0 has no string to measure, so the pane starts at a quarter of the screen,
            // 480 on a screen 1920 wide. In first place it also stretches over the free space.
            pane->m_cxText = win::GetSystemMetrics(win::SM_CXSCREEN) / 4;
            if (i == 0)
                pane->m_nStyle = STK_SBPS_NOBORDERS | STK_SBPS_STRETCH;
        } else {
            // A missing string leaves this pane empty; the others stay.
            win::BOOL failed = win::FALSE;
            const win::CString text = CSTKResourceManager::Instance().LoadString(pane->m_nID, &failed);
            if (failed)
                std::fprintf(stderr, "status bar: no string for indicator %u, its pane stays empty\n", pane->m_nID);
            else
                pane->m_strText = cutPaneText(text);
            // Wide enough for the string inside the pane's margins, as
            // the pane draws it.
            pane->m_cxText = contentWidth(pane);
        }
        m_panes.push_back(pane);
    }
    UpdateAllPanes(win::TRUE, win::TRUE);
    return win::TRUE;
}

// An index of -1 appends. The returned pane still belongs to the bar. Unlike in SetIndicators, a
// pane with id 0 does not get the stretch style here, even in first place.
CSTKStatusBarPane* CSTKStatusBar::AddIndicator(win::UINT id, int index) {
    if (index == -1)
        index = GetPaneCount();
    if (index < 0 || index > GetPaneCount() || GetPaneCount() >= win::kMaxStatusParts)
        return nullptr;
    auto* pane = new CSTKStatusBarPane;
    pane->m_nID = id;
    if (id != 0)
        pane->m_strText = cutPaneText(CSTKResourceManager::Instance().LoadString(id));
    pane->m_cxText = id == 0 ? win::GetSystemMetrics(win::SM_CXSCREEN) / 4 : contentWidth(pane);
    // The panes behind the new one move up by one; UpdateAllPanes below renumbers them.
    m_panes.insert(m_panes.begin() + index, pane);
    UpdateAllPanes(win::TRUE, win::TRUE);
    return pane;
}

int CSTKStatusBar::GetVisiblePaneCount() const {
    return static_cast<int>(
        std::count_if(m_panes.begin(), m_panes.end(), [](const CSTKStatusBarPane* p) { return p->m_bVisible; }));
}

// A bad index gives null, so the -1 of CommandToIndex can be passed on without a test.
CSTKStatusBarPane* CSTKStatusBar::GetPane(int index) const {
    return index >= 0 && index < GetPaneCount() ? m_panes[static_cast<std::size_t>(index)] : nullptr;
}

// Gives the first match when several panes share an id. OnWndMsg looks for id 0 to find the pane
// that stands for the window text.
int CSTKStatusBar::CommandToIndex(win::UINT id) const {
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i]->m_nID == id)
            return static_cast<int>(i);
    return -1;
}

win::UINT CSTKStatusBar::GetPaneStyle(int index) const {
    const CSTKStatusBarPane* pane = GetPane(index);
    return pane ? pane->m_nStyle : 0;
}

// The idle update calls this again and again, so an unchanged style returns early and causes no
// repaint.
void CSTKStatusBar::SetPaneStyle(int index, win::UINT style) {
    CSTKStatusBarPane* pane = GetPane(index);
    if (!pane || pane->m_nStyle == style)
        return;
    // Only the stretch bit affects the widths; other bits need no new layout.
    const bool relayout = ((pane->m_nStyle ^ style) & STK_SBPS_STRETCH) != 0;
    pane->m_nStyle = style;
    if (relayout)
        UpdateAllPanes(win::TRUE, win::FALSE);
    // The text is the same, but the style decides how and whether it is shown. Without the pending
    // mark SetPaneText would see an equal text and send nothing.
    pane->m_bTextPending = win::TRUE;
    SetPaneText(index, pane->m_strText, win::TRUE);
}

// The width is that of the contents; the layout adds the frame and the gap. A negative width is
// stored as 0.
void CSTKStatusBar::SetPaneWidth(int index, int width) {
    CSTKStatusBarPane* pane = GetPane(index);
    if (!pane || pane->m_cxText == width)
        return;
    pane->m_cxText = std::max(width, 0);
    UpdateAllPanes(win::TRUE, win::FALSE);
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

win::CString CSTKStatusBar::GetPaneText(int index) const {
    const CSTKStatusBarPane* pane = GetPane(index);
    return pane ? pane->m_strText : win::CString();
}

// FALSE means no such pane or a hidden one. A hidden pane still keeps the new text, which is sent
// once a layout finds it visible. With update off, the text waits for the next paint.
win::BOOL CSTKStatusBar::SetPaneText(int index, const win::CString& text, win::BOOL update) {
    CSTKStatusBarPane* pane = GetPane(index);
    if (!pane)
        return win::FALSE;
    const win::CString cut = cutPaneText(text);
    // An equal text is ignored only when the control already has it; a pending one goes on to be
    // sent.
    if (!pane->m_bTextPending && pane->m_strText == cut)
        return win::TRUE;
    pane->m_strText = cut;
    if (!pane->m_bVisible)
        return win::FALSE;
    pane->m_bTextPending = win::TRUE;
    if (update) {
        sendText(pane);
        invalidatePane(pane);
    }
    return win::TRUE;
}

// The control counts visible parts, so the visible index is used and not the place in the list. It
// is -1 for a hidden pane, which has no part to receive the text.
void CSTKStatusBar::sendText(CSTKStatusBarPane* pane) {
    if (!m_hWnd || pane->m_nVisibleIndex < 0)
        return;
    // A disabled pane shows nothing; the style's kind bits go with the text.
    const char* shown = pane->IsEnabled() ? pane->m_strText.GetString() : "";
    SendMessage(win::SB_SETTEXT, static_cast<win::WPARAM>(pane->m_nVisibleIndex) | (pane->m_nStyle & 0xFF00),
                reinterpret_cast<win::LPARAM>(shown));
    pane->m_bTextPending = win::FALSE;
}

// A maximized parent cannot be resized at its corner, so it counts as having no grip even though
// the style bit is set.
bool CSTKStatusBar::hasGripper() const {
    win::CWnd* parent = GetParent();
    return m_hWnd && (GetStyle() & win::SBARS_SIZEGRIP) && parent && !win::IsZoomed(parent->GetSafeHwnd());
}

void CSTKStatusBar::CalcInsideRect(win::RECT& rect) const {
    rect = win::RECT{0, 0, 0, 0};
    if (!m_hWnd)
        return;
    GetClientRect(&rect);
    if (hasGripper()) {
        int borders[3] = {0, 0, 0};
        SendMessage(win::SB_GETBORDERS, 0, reinterpret_cast<win::LPARAM>(borders));
        // Keeps the panes clear of the grip. With a system border of 1, a control border of 0 and
        // a scroll bar width of 17, this takes 2 + 0 + 17 = 19 pixels off the right.
        rect.right -=
            2 * win::GetSystemMetrics(win::SM_CXBORDER) + borders[0] + win::GetSystemMetrics(win::SM_CXVSCROLL);
    }
}

// Example: 500 pixels, a gap of 2, no side border, a stretching pane of 100 and a plain one of 50.
// The free space is 502 - 108 - 58 = 336, so the first pane ends at 100 + 6 + 336 = 442. The
// second starts at 444 and ends at 444 + 50 + 6 = 500, the full width.
void CSTKStatusBar::UpdateAllPanes(win::BOOL updateRects, win::BOOL updateTexts) {
    if (!m_hWnd)
        return;
    if (updateRects) {
        win::RECT inside;
        CalcInsideRect(inside);
        int borders[3] = {0, 0, 0};
        SendMessage(win::SB_GETBORDERS, 0, reinterpret_cast<win::LPARAM>(borders));
        const int gap = borders[2];
        // One gap is added in advance because the loop subtracts one after the last pane too,
        // where none is needed.
        int free = (inside.right - inside.left) + gap;
        int stretchers = 0;
        int visible = 0;
        for (std::size_t i = 0; i < m_panes.size(); ++i) {
            CSTKStatusBarPane* pane = m_panes[i];
            pane->m_nIndex = static_cast<int>(i);
            // Hidden panes get no part, so the number given to the control can be lower than the
            // place in the list.
            pane->m_nVisibleIndex = pane->m_bVisible ? visible++ : -1;
            if (!pane->m_bVisible)
                continue;
            free -= pane->m_cxText + gap + kPaneFrame;
            if (pane->m_nStyle & STK_SBPS_STRETCH)
                ++stretchers;
        }
        std::vector<int> rights;
        int x = borders[0];
        for (CSTKStatusBarPane* pane : m_panes) {
            if (!pane->m_bVisible)
                continue;
            int right = x + pane->m_cxText + kPaneFrame;
            // Each stretch pane takes its share of what is left; the last
            // one takes the remainder.
            if ((pane->m_nStyle & STK_SBPS_STRETCH) && free > 0 && stretchers > 0) {
                // Dividing by the panes still waiting spreads the rounding: 10 pixels over three
                // panes give 3, 3 and 4. When the panes do not fit, free is not positive and they
                // keep their own widths.
                const int share = free / stretchers;
                right += share;
                free -= share;
                --stretchers;
            }
            rights.push_back(right);
            x = right + gap;
        }
        // With no visible pane the control still gets one part; -1 lets it run to the right edge.
        if (rights.empty())
            rights.push_back(-1);
        SendMessage(win::SB_SETPARTS, static_cast<win::WPARAM>(rights.size()),
                    reinterpret_cast<win::LPARAM>(rights.data()));
        for (CSTKStatusBarPane* pane : m_panes) {
            // The parts were replaced: every text is sent again.
            pane->m_bTextPending = win::TRUE;
            if (!pane->m_hwndChild || !win::IsWindow(pane->m_hwndChild))
                continue;
            // The rectangle comes from the control, so this must follow SB_SETPARTS; earlier it
            // would describe the old parts.
            win::RECT r = paneRect(pane);
            if (pane->HasBorders()) {
                const int edge = win::GetSystemMetrics(win::SM_CXEDGE);
                // The child window stays inside the pane's border so that it does not cover it.
                r = win::RECT{r.left + edge, r.top + edge, r.right - edge, r.bottom - edge};
            }
            win::MoveWindow(pane->m_hwndChild, r.left, r.top, r.right - r.left, r.bottom - r.top, win::TRUE);
        }
        updateTexts = win::TRUE;
    }
    if (updateTexts)
        for (CSTKStatusBarPane* pane : m_panes)
            if (pane->m_bVisible && pane->m_bTextPending)
                sendText(pane);
}

// Without a window, a pane or a visible part the rectangle is empty. Such a rectangle contains no
// point and draws nothing, so callers need no test of their own.
win::RECT CSTKStatusBar::paneRect(const CSTKStatusBarPane* pane) const {
    win::RECT r{0, 0, 0, 0};
    if (!m_hWnd || !pane || pane->m_nVisibleIndex < 0)
        return r;
    if (!SendMessage(win::SB_GETRECT, static_cast<win::WPARAM>(pane->m_nVisibleIndex),
                     reinterpret_cast<win::LPARAM>(&r)))
        return win::RECT{0, 0, 0, 0};
    return r;
}

void CSTKStatusBar::GetItemRect(int index, win::RECT* rect) const {
    if (rect)
        *rect = paneRect(GetPane(index));
}

CSTKStatusBarPane* CSTKStatusBar::HitTest(win::POINT point, win::RECT* rect) const {
    for (CSTKStatusBarPane* pane : m_panes) {
        if (!pane->m_bVisible)
            continue;
        const win::RECT r = paneRect(pane);
        if (paneContains(r, point)) {
            if (rect)
                *rect = r;
            return pane;
        }
    }
    return nullptr;
}

// Example: a font height of 16 with internal leading 3, a system border of 1 and a control border
// of 2 gives 16 - 3 - 1 + 2 * 3 + 2 = 20. The stored minimum and that of the paint manager can
// raise this. Without a window those two alone decide.
win::CSize CSTKStatusBar::CalcFixedLayout(win::BOOL, win::BOOL) {
    int height = 0;
    if (m_hWnd) {
        int borders[3] = {0, 0, 0};
        SendMessage(win::SB_GETBORDERS, 0, reinterpret_cast<win::LPARAM>(borders));
        win::HDC dc = win::GetDC(m_hWnd);
        win::HGDIOBJ font = m_fontStatus.GetSafeHandle();
        win::HGDIOBJ old = win::SelectObject(dc, font ? font : win::GetStockObject(win::DEFAULT_GUI_FONT));
        win::TEXTMETRIC tm{};
        win::GetTextMetrics(dc, &tm);
        win::SelectObject(dc, old);
        win::ReleaseDC(m_hWnd, dc);
        // The bar's own top border of 2 pixels comes on top.
        height =
            tm.tmHeight - tm.tmInternalLeading - 1 + 2 * (win::GetSystemMetrics(win::SM_CYBORDER) + borders[1]) + 2;
    }
    height = std::max(height, m_nMinHeight);
    if (CSTKPaintManager* pm = GetPaintManager())
        height = std::max(height, pm->GetStatusBarMinHeight());
    // The huge width asks the frame to stretch the bar over its whole length.
    return win::CSize(32767, height);
}

void CSTKStatusBar::OnUpdateCmdUI(win::CFrameWnd* target, win::BOOL disableIfNoHandler) {
    static_cast<void>(disableIfNoHandler);
    StatusPaneCmdUI state(this);
    state.m_nIndexMax = static_cast<win::UINT>(m_panes.size());
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        state.m_nIndex = static_cast<win::UINT>(i);
        state.m_nID = m_panes[i]->m_nID;
        // The bar's own handlers come first, and the target is asked if they do not deal with the
        // id. The base class is named outright, so an override of OnCmdMsg is bypassed here.
        if (win::CWnd::OnCmdMsg(state.m_nID, win::CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // A pane without a handler stays enabled.
        state.DoUpdate(target, win::FALSE);
    }
}

void CSTKStatusBar::invalidatePane(CSTKStatusBarPane* pane) {
    if (!m_hWnd || !pane)
        return;
    const win::RECT r = paneRect(pane);
    win::InvalidateRect(m_hWnd, &r, win::FALSE);
}

// Both the old and the new hot pane are repainted, as each changes its look. Leave tracking is
// requested anew for a new hot pane, since the system delivers one WM_MOUSELEAVE per request;
// without it the pane would stay hot after the pointer left the bar.
void CSTKStatusBar::setHotPane(CSTKStatusBarPane* pane) {
    if (pane == m_pHotPane)
        return;
    if (m_pHotPane) {
        m_pHotPane->m_bHot = win::FALSE;
        invalidatePane(m_pHotPane);
    }
    m_pHotPane = pane;
    if (pane) {
        pane->m_bHot = win::TRUE;
        invalidatePane(pane);
        win::TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = win::TME_LEAVE;
        track.hwndTrack = m_hWnd;
        win::TrackMouseEvent(&track);
    }
}

// Runs its own message loop until the button is released, the press is cancelled or the capture is
// lost. The result is TRUE when the release came over the pane, and then the command has been
// sent.
win::BOOL CSTKStatusBar::TrackButtonPane(CSTKStatusBarPane* pane) {
    if (!pane || !pane->m_bButton || !pane->IsEnabled() || !m_hWnd)
        return win::FALSE;
    const win::HWND hwnd = m_hWnd;
    const win::UINT id = pane->m_nID;
    // The loop dispatches messages, and one of them may remove the pane from the bar. The extra
    // reference keeps it alive until the release below; the id is copied above because it is used
    // after that.
    pane->InternalAddRef();
    pane->m_bPressed = win::TRUE;
    invalidatePane(pane);
    win::SetCapture(hwnd);
    win::BOOL released = win::FALSE;
    while (win::GetCapture() == hwnd) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // These break off the press with released still FALSE, so no command follows.
        if (msg.message == win::WM_CANCELMODE || msg.message == win::WM_RBUTTONDOWN ||
            (msg.message == win::WM_KEYDOWN && msg.wParam == win::VK_ESCAPE))
            break;
        if (msg.message == win::WM_MOUSEMOVE || msg.message == win::WM_LBUTTONUP) {
            // The coordinates are signed: with the mouse captured, a point left of or above the
            // window is negative.
            win::POINT at{static_cast<short>(msg.lParam & 0xFFFF), static_cast<short>((msg.lParam >> 16) & 0xFFFF)};
            if (msg.hwnd != hwnd) {
                win::ClientToScreen(msg.hwnd, &at);
                win::ScreenToClient(hwnd, &at);
            }
            // The pane looks pressed just while the pointer is over it, so the user can drag off
            // to change their mind.
            const win::BOOL inside = paneContains(paneRect(pane), at) ? win::TRUE : win::FALSE;
            if (inside != pane->m_bPressed) {
                pane->m_bPressed = inside;
                invalidatePane(pane);
            }
            if (msg.message == win::WM_LBUTTONUP) {
                released = pane->m_bPressed;
                break;
            }
            // Mouse moves are not dispatched, so the hot pane stays as it was during the press.
            continue;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    if (win::IsWindow(hwnd) && win::GetCapture() == hwnd)
        win::ReleaseCapture();
    pane->m_bPressed = win::FALSE;
    if (win::IsWindow(hwnd))
        invalidatePane(pane);
    pane->InternalRelease();
    // The command goes last, after the capture and the pressed look are undone, because its
    // handler can run for long or close the window. From here on the members are no longer needed,
    // and the result is a local.
    if (released && win::IsWindow(hwnd)) {
        win::CWnd* frame = GetParentFrame();
        if (!frame)
            frame = GetParent();
        if (frame)
            frame->SendMessage(win::WM_COMMAND, id, 0);
    }
    return released;
}

void CSTKStatusBar::DrawBar(win::CDC* dc) {
    CSTKPaintManager* pm = GetPaintManager();
    if (!pm || !dc)
        return;
    // The background goes first since it covers the whole bar; borders, contents and the grip are
    // drawn over it.
    pm->FillStatusBar(dc, this);
    // The last visible pane is found beforehand because a hidden one may follow it in the list,
    // and the border painter is told which pane ends the row.
    CSTKStatusBarPane* last = nullptr;
    for (CSTKStatusBarPane* pane : m_panes)
        if (pane->m_bVisible)
            last = pane;
    for (CSTKStatusBarPane* pane : m_panes) {
        if (!pane->m_bVisible)
            continue;
        const win::RECT r = paneRect(pane);
        if (pane->HasBorders())
            pm->DrawStatusBarPaneBorder(dc, r, pane, pane == last ? win::TRUE : win::FALSE);
        pm->DrawStatusBarPaneEntry(dc, r, pane);
    }
    win::CWnd* parent = GetParent();
    if (hasGripper() && parent && (parent->GetStyle() & win::WS_THICKFRAME)) {
        win::RECT client;
        GetClientRect(&client);
        pm->DrawStatusBarGripper(dc, client);
    }
}

// The result -1 means no tip here. Otherwise the pane's id identifies the tip, and its rectangle
// tells how far that tip applies.
win::INT_PTR CSTKStatusBar::OnToolHitTest(win::CPoint point, void* toolInfo) const {
    win::RECT r{0, 0, 0, 0};
    CSTKStatusBarPane* pane = HitTest(win::POINT{point.x, point.y}, &r);
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!pane || pane->m_strToolTip.IsEmpty() || !info)
        return -1;
    CSTKToolTipContext::FillInToolInfo(info, m_hWnd, r, pane->m_nID, pane->m_strToolTip.GetString());
    return static_cast<win::INT_PTR>(pane->m_nID);
}

// Returning TRUE means that the result is set and handling ends here. A case that breaks out goes
// on to the base class, which is how the control paints itself when there is no paint manager.
win::BOOL CSTKStatusBar::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    // The tips see a message before the bar acts on it, except during destruction.
    if (message != win::WM_DESTROY && message != win::WM_NCDESTROY)
        m_toolTips.FilterToolTipMessage(this, message, wParam, lParam);
    switch (message) {
    case win::WM_SETTEXT: {
        // The window text is that of the pane with id 0. The answer is -1 when there is no such
        // pane, or when it is hidden, even though its text is then stored.
        const int index = CommandToIndex(0);
        *result = index >= 0 && SetPaneText(index, win::CString(reinterpret_cast<const char*>(lParam))) ? 0 : -1;
        return win::TRUE;
    }
    case win::WM_GETTEXT: {
        // The count of characters copied, without the terminating zero.
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0) {
            *result = 0;
            return win::TRUE;
        }
        const win::CString text = GetPaneText(CommandToIndex(0));
        // One place is kept for the closing zero: a buffer of 5 takes 4 characters of a longer
        // text.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), wParam - 1);
        std::memcpy(out, text.GetString(), n);
        out[n] = '\0';
        *result = static_cast<win::LRESULT>(n);
        return win::TRUE;
    }
    case win::WM_GETTEXTLENGTH: *result = GetPaneText(CommandToIndex(0)).GetLength(); return win::TRUE;
    case STKSB_ISTHEMED: {
        CSTKPaintManager* pm = GetPaintManager();
        *result = pm && pm->IsStatusBarThemed() ? 1 : 0;
        return win::TRUE;
    }
    case win::SB_SETMINHEIGHT:
        *result = DefWindowProc(message, wParam, lParam);
        // The control keeps its minimum to itself, so a copy is stored for CalcFixedLayout.
        m_nMinHeight = static_cast<int>(wParam);
        return win::TRUE;
    case win::WM_SIZE:
        if (!win::CControlBar::OnWndMsg(message, wParam, lParam, result))
            *result = DefWindowProc(message, wParam, lParam);
        // The control handles the new size first; the layout then reads its client area, and the
        // stretching panes take up the change.
        UpdateAllPanes(win::TRUE, win::FALSE);
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
        return win::TRUE;
    case win::WM_PAINT: {
        // Pending texts go out before painting, which matters most when the control draws them
        // itself.
        UpdateAllPanes(win::FALSE, win::TRUE);
        if (!GetPaintManager())
            break;
        win::CPaintDC paint(this);
        // Declared after the paint DC and so destroyed before it, while that DC is still there to
        // receive the buffer.
        CSTKBufferDC buffer(paint);
        DrawBar(&buffer);
        *result = 0;
        return win::TRUE;
    }
    case kPrintClient:
        if (!GetPaintManager())
            break;
        DrawBar(win::CDC::FromHandle(reinterpret_cast<win::HDC>(wParam)));
        *result = 0;
        return win::TRUE;
    // Reported as erased without drawing, because DrawBar fills the background itself; erasing
    // here as well would flicker.
    case win::WM_ERASEBKGND:
        if (!GetPaintManager())
            break;
        *result = win::TRUE;
        return win::TRUE;
    case win::WM_MOUSEMOVE: {
        const win::POINT at{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        CSTKStatusBarPane* pane = HitTest(at);
        // Only an enabled button pane can become hot, which also limits what a press can track.
        setHotPane(pane && pane->m_bButton && pane->IsEnabled() ? pane : nullptr);
        break;
    }
    case win::WM_MOUSELEAVE: setHotPane(nullptr); break;
    case win::WM_LBUTTONDOWN:
        if (!win::CControlBar::OnWndMsg(message, wParam, lParam, result))
            *result = DefWindowProc(message, wParam, lParam);
        // The hot pane is read after the default handling, which may have changed it.
        // TrackButtonPane checks again that the pane can be pressed.
        if (CSTKStatusBarPane* pane = m_pHotPane)
            TrackButtonPane(pane);
        return win::TRUE;
    case win::WM_NCHITTEST:
        *result = DefWindowProc(message, wParam, lParam) == kHitBottomRight ? kHitBottomRight : kHitClient;
        return win::TRUE;
    case win::WM_NCCALCSIZE: {
        // The border bits of the bar style take 2 pixels on their side.
        auto* rect = reinterpret_cast<win::RECT*>(lParam);
        const win::RECT inset = borderInsets();
        rect->left += inset.left;
        rect->top += inset.top;
        // The far edge is held at the near one, so a window smaller than its borders gets an empty
        // client area and not a reversed one.
        rect->right = std::max(rect->left, rect->right - inset.right);
        rect->bottom = std::max(rect->top, rect->bottom - inset.bottom);
        *result = 0;
        return win::TRUE;
    }
    case win::WM_NCPAINT:
        paintNonClient();
        *result = 0;
        return win::TRUE;
    case win::WM_WINDOWPOSCHANGED: {
        if (!win::CControlBar::OnWndMsg(message, wParam, lParam, result))
            *result = DefWindowProc(message, wParam, lParam);
        const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(lParam);
        CSTKPaintManager* pm = GetPaintManager();
        win::CWnd* parent = GetParent();
        // Tested after the default handling, so the bar is already shown or hidden when the parent
        // redraws its frame. Plain moves and sizes carry neither flag and leave the parent alone.
        if (pos && pm && pm->GetCurrentTheme() == kStatusFramedTheme && (pos->flags & kStatusShowHideFlags) && parent &&
            parent->GetSafeHwnd())
            win::SetWindowPos(parent->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                              win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
        return win::TRUE;
    }
    default: break;
    }
    return win::CControlBar::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
