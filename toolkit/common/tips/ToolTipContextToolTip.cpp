/*
 * Implements the tip window the toolkit draws itself, driven by the same kind of messages as the
 * common controls' tooltip. A relayed mouse event picks the tool under the cursor, which is shown
 * at once or held pending until the delay timer confirms it; ShowTool then measures, places and
 * shows the window, and painting looks the tool up again. The current, pending and suppressed
 * tools are kept as window and id, not as pointers into the tool list, so items can be freed
 * independently. Fonts, colours, margins and styles are read from the context, which must outlive
 * the window.
 */
#include "toolkit/common/tips/ToolTipContextToolTip.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/system/MultiMonitor.h"
#include "toolkit/common/tips/ToolTipContext.h"

#include <cstdint>
#include <vector>

namespace VNT {

namespace {

// The id WM_TIMER is checked against; other timers go on to the base window procedure.
constexpr win::UINT_PTR kDelayTimer = 1;
// The rows under the cursor's hot spot when its image is not read.
constexpr int kCursorHeight = 21;

// The rows of the current cursor from its hot spot to its last row that is
// not transparent (a row with a pixel the AND mask keeps or the XOR mask
// inverts); 21 when the image cannot be read.
int cursorHeight() {
    win::ICONINFO info;
    const win::HCURSOR cursor = win::GetCursor();
    if (!cursor || !win::GetIconInfo(cursor, &info))
        return kCursorHeight;
    int result = kCursorHeight;
    win::BITMAP mask{};
    // Masks beyond these sizes are not read and the default stands. 512 rows leave room for a
    // 256-row cursor whose mask holds two halves.
    if (info.hbmMask && win::GetObject(info.hbmMask, sizeof mask, &mask) > 0 && mask.bmWidth > 0 && mask.bmHeight > 0 &&
        mask.bmWidth <= 256 && mask.bmHeight <= 512) {
        win::BITMAPINFO bi;
        bi.bmiHeader.biWidth = mask.bmWidth;
        // A negative height asks for the rows from the top down, so y in the scan below counts
        // from the top of the cursor.
        bi.bmiHeader.biHeight = -mask.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = win::BI_RGB;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(mask.bmWidth) * mask.bmHeight);
        win::HDC screen = win::GetDC(nullptr);
        const int lines = screen ? win::GetDIBits(screen, info.hbmMask, 0, static_cast<win::UINT>(mask.bmHeight),
                                                  pixels.data(), &bi, win::DIB_RGB_COLORS)
                                 : 0;
        if (screen)
            win::ReleaseDC(nullptr, screen);
        // A failed or partial read leaves the default height.
        if (lines == mask.bmHeight) {
            // Without a colour image the mask holds the AND half above the XOR half.
            const int rows = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
            const auto at = [&](int x, int y) {
                // The fourth byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off
                // before comparing.
                return pixels[static_cast<std::size_t>(y) * mask.bmWidth + x] & 0xFFFFFFu;
            };
            int last = -1;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < mask.bmWidth; ++x)
                    if (at(x, y) == 0 || (!info.hbmColor && at(x, y + rows) != 0))
                        last = y;
            // With the last drawn row at 18 and the hot spot in row 0 the result is 19, which is
            // the first row below the image. A mask with nothing drawn keeps the default.
            if (last >= 0)
                result = last - static_cast<int>(info.yHotspot) + 1;
        }
    }
    // GetIconInfo hands out new bitmaps that the caller must delete, whether or not they could be
    // read.
    if (info.hbmMask)
        win::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        win::DeleteObject(info.hbmColor);
    return result;
}

// The tip whose mouse hook runs; one hook serves the whole process.
CSTKToolTipContextToolTip* g_hookOwner = nullptr;
// Set and cleared together with g_hookOwner.
win::HHOOK g_hook = nullptr;

// 0x200 to 0x20A run from the mouse move to the wheel; 0xA0 to 0xA9 are the non-client moves and
// buttons.
bool isMouseMessage(win::UINT m) { return (m >= 0x200 && m <= 0x20A) || (m >= 0xA0 && m <= 0xA9); }

bool anyButtonDown() {
    return win::GetKeyState(win::VK_LBUTTON) < 0 || win::GetKeyState(win::VK_RBUTTON) < 0 ||
           win::GetKeyState(win::VK_MBUTTON) < 0;
}

void offset(win::RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Right and bottom are exclusive, so two tools that touch do not both claim the shared edge.
bool contains(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

CSTKToolTipContextToolTip::CSTKToolTipContextToolTip(CSTKToolTipContext* context) : m_pContext(context) {}

// The hook goes first, so that it cannot reach a tip that is being torn down. Destroying the
// window already empties the tool list through OnDestroyTip; the last call covers an object
// without a window.
CSTKToolTipContextToolTip::~CSTKToolTipContextToolTip() {
    RemoveHook();
    if (m_hWnd)
        DestroyWindow();
    DeleteAllTools();
}

win::BOOL CSTKToolTipContextToolTip::Create(win::CWnd* owner, win::DWORD styles) {
    win::UINT classStyle = win::CS_SAVEBITS | win::CS_OWNDC;
    // The shadow is a style of the window class, so it is settled at creation. ChangeTipStyles
    // destroys the window on a change for that reason among others.
    if (!(styles & STK_TTS_NOSHADOW))
        classStyle |= 0x20000;  // drop shadow
    const char* cls = win::AfxRegisterWndClass(classStyle, win::LoadCursor(nullptr, win::IDC_ARROW));
    // Position and size are left open here; ShowTool sets both each time it shows the tip.
    return CreateEx(win::WS_EX_TOOLWINDOW, cls, "", win::WS_POPUP | styles | 3, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                    win::CW_USEDEFAULT, win::CW_USEDEFAULT, owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

// The pointer is valid only until the list changes, so state kept between messages uses a ToolRef
// and looks the item up again. An empty reference finds nothing.
CSTKToolTipContextToolTip::TOOLITEM* CSTKToolTipContextToolTip::FindTool(const ToolRef& tool) const {
    if (tool.none())
        return nullptr;
    for (win::INT_PTR i = 0; i < m_arrTools.GetSize(); ++i) {
        TOOLITEM* item = m_arrTools.GetAt(i);
        if (item->hwnd == tool.hwnd && item->id == tool.id)
            return item;
    }
    return nullptr;
}

void CSTKToolTipContextToolTip::DeleteAllTools() {
    for (win::INT_PTR i = 0; i < m_arrTools.GetSize(); ++i)
        delete m_arrTools.GetAt(i);
    m_arrTools.RemoveAll();
}

// Returns the text ready for display, asking the tool's window first if the text was left open.
// CalcTipSize calls this before anything is painted, so the question normally goes out during
// measuring.
win::CString CSTKToolTipContextToolTip::GetToolText(TOOLITEM* tool) {
    if (!tool)
        return win::CString();
    // The flag is cleared before the message is sent, so a nested call while the window is
    // answering does not ask again.
    if (tool->textNeeded && win::IsWindow(tool->hwnd)) {
        // Asked once, when first needed.
        tool->textNeeded = false;
        STKToolTipDispInfo info;
        info.hdr.hwndFrom = m_hWnd;
        info.hdr.idFrom = tool->id;
        info.hdr.code = STK_TTN_GETDISPINFO;
        info.uFlags = tool->flags;
        info.lParam = tool->param;
        // Points at the record's own buffer beforehand, so a window that only fills szText has
        // answered correctly.
        info.lpszText = info.szText;
        win::SendMessage(tool->hwnd, win::WM_NOTIFY, tool->id, reinterpret_cast<win::LPARAM>(&info));
        const auto answer = reinterpret_cast<std::uintptr_t>(info.lpszText);
        // Ends the string even if the window filled all 80 characters.
        info.szText[sizeof info.szText - 1] = 0;
        if (answer != 0 && answer <= 0xFFFF)
            tool->text = CSTKResourceManager::Instance().LoadString(static_cast<win::UINT>(answer));
        else
            tool->text = info.lpszText ? info.lpszText : "";
    }
    // Marks are stripped from a copy; the item keeps the text as it was given.
    win::CString text = tool->text;
    if (!(m_pContext->GetTipStyles() & STK_TTS_NOPREFIX))
        CSTKDrawHelpers::StripMnemonics(text);
    return text;
}

// Climbs one level at most: a child that answers 1 gives way to its parent, so tools registered on
// the parent are found with the mouse over that child.
win::HWND CSTKToolTipContextToolTip::WindowFromPoint(win::POINT screen) const {
    win::HWND hwnd = win::WindowFromPoint(screen);
    if (hwnd && (win::GetWindowLongPtr(hwnd, win::GWL_STYLE) & win::WS_CHILD) &&
        win::SendMessage(hwnd, STK_WM_TIPHITPARENT, 0, 0) == 1)
        hwnd = win::GetParent(hwnd);
    return hwnd;
}

// Tests the tools in the order they were added and returns the first hit, or an empty reference.
CSTKToolTipContextToolTip::ToolRef CSTKToolTipContextToolTip::ToolFromPoint(win::POINT screen) const {
    const win::HWND under = WindowFromPoint(screen);
    for (win::INT_PTR i = 0; i < m_arrTools.GetSize(); ++i) {
        const TOOLITEM* item = m_arrTools.GetAt(i);
        if (!win::IsWindow(item->hwnd))
            continue;
        win::RECT r{};
        // Here the id is itself a window and its whole screen rectangle counts. Unlike the branch
        // below, this does not check which window lies under the mouse.
        if (item->flags & STK_TTF_IDISHWND) {
            win::GetWindowRect(reinterpret_cast<win::HWND>(item->id), &r);
        } else {
            if (item->hwnd != under)
                continue;
            // The corners are mapped to the screen one by one: {10, 10, 50, 30} in a window whose
            // client area starts at (100, 200) becomes {110, 210, 150, 230}.
            r = item->rect;
            win::POINT tl{r.left, r.top}, br{r.right, r.bottom};
            win::ClientToScreen(item->hwnd, &tl);
            win::ClientToScreen(item->hwnd, &br);
            r = win::RECT{tl.x, tl.y, br.x, br.y};
        }
        if (contains(r, screen))
            return ToolRef{item->hwnd, item->id};
    }
    return ToolRef{};
}

// Clears each reference to a tool whose window no longer exists before freeing the item, so
// nothing stays current, pending or suppressed for a tool that has gone.
void CSTKToolTipContextToolTip::DropDeadTools() {
    // Runs backwards because RemoveAt moves the later items down, and those have been checked
    // already.
    for (win::INT_PTR i = m_arrTools.GetSize() - 1; i >= 0; --i) {
        TOOLITEM* item = m_arrTools.GetAt(i);
        if (win::IsWindow(item->hwnd))
            continue;
        const ToolRef ref{item->hwnd, item->id};
        if (ref == m_current)
            HideTip();
        if (ref == m_pending) {
            m_pending = ToolRef{};
            if (m_nTimer) {
                KillTimerOf();
            }
        }
        if (ref == m_suppressed)
            m_suppressed = ToolRef{};
        delete item;
        m_arrTools.RemoveAt(i);
    }
}

void CSTKToolTipContextToolTip::KillTimerOf() {
    if (m_nTimer && m_hWnd)
        win::KillTimer(m_hWnd, kDelayTimer);
    m_nTimer = 0;
}

// Decides from one mouse message which tool the tip should serve. Of the message only its kind is
// used; the position comes from GetCursorPos, so callers need not fill in exact coordinates.
void CSTKToolTipContextToolTip::RelayEvent(const win::MSG& msg) {
    if (!m_bActive || !isMouseMessage(msg.message))
        return;
    DropDeadTools();
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    // A held button leaves no candidate, which hides the tip. The left press itself still looks
    // the tool up, because the code below must know which one to suppress.
    ToolRef candidate;
    if (!anyButtonDown() || msg.message == win::WM_LBUTTONDOWN)
        candidate = ToolFromPoint(cursor);
    // A click dismisses the tip: the clicked tool is suppressed, so moving on within it does not
    // bring the tip back. ShowTool lifts this once another tool's tip appears.
    if (msg.message == win::WM_LBUTTONDOWN) {
        if (!candidate.none())
            m_suppressed = candidate;
        candidate = ToolRef{};
    } else if (!candidate.none() && candidate == m_suppressed) {
        candidate = ToolRef{};
    }
    // The mouse has left the tool that was being waited for, so its timer must not run on.
    if (!m_pending.none() && m_pending != candidate) {
        m_pending = ToolRef{};
        KillTimerOf();
    }
    if (candidate.none()) {
        // An empty reference matches no item, so this hides whatever shows.
        ShowTool(ToolRef{});
        return;
    }
    if (candidate == m_current)
        return;
    // Before any tip was shown or hidden the previous one is long past.
    const win::DWORD since = win::GetTickCount() - m_dwLastChange;
    // Soon after a change the next tip shows without waiting, as when the mouse slides along a row
    // of buttons. With a reshow delay of 100, a tip hidden 40 ms ago lets the next one show at
    // once; after 150 ms the initial delay applies.
    if (!m_bChanged || since >= static_cast<win::DWORD>(m_nReshowDelay)) {
        // Further moves over the pending tool do not restart the timer, so the delay counts from
        // the first event over it.
        if (m_pending != candidate) {
            m_pending = candidate;
            m_nTimer = win::SetTimer(m_hWnd, kDelayTimer, static_cast<win::UINT>(m_nInitialDelay), nullptr);
        }
    } else {
        ShowTool(candidate);
    }
}

void CSTKToolTipContextToolTip::OnDelayTimer() {
    DropDeadTools();
    // Copied before the reset below. The timer would repeat, so its first tick stops it whatever
    // the outcome.
    const ToolRef pending = m_pending;
    KillTimerOf();
    m_pending = ToolRef{};
    if (pending.none())
        return;
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    // The mouse may have moved on or a button gone down since the timer was set, so both are
    // checked again before showing.
    if (ToolFromPoint(cursor) == pending && !anyButtonDown())
        ShowTool(pending);
}

// Replaces the current tip with that of the given tool; an unknown tool, or one without text, only
// hides the current one. Showing the current tool again changes nothing.
void CSTKToolTipContextToolTip::ShowTool(const ToolRef& tool) {
    if (tool == m_current)
        return;
    TOOLITEM* item = FindTool(tool);
    if (!item) {
        HideTip();
        return;
    }
    const win::SIZE size = CalcTipSize(item);
    // CalcTipSize answers 0 by 0 for a tool whose text is empty.
    if (size.cx == 0 && size.cy == 0) {
        HideTip();
        return;
    }
    HideTip();

    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    // Starts below the drawn part of the cursor, so that the pointer does not cover the tip.
    win::POINT at{cursor.x, cursor.y + cursorHeight()};
    // With an excluded rectangle the tip sits right below it, aligned with the tool's left edge: a
    // rectangle ending at 60 and a tool starting at 20 give the client point (20, 60).
    if (item->exclude.right > item->exclude.left && item->exclude.bottom > item->exclude.top) {
        win::POINT tl{item->rect.left, item->exclude.bottom};
        win::ClientToScreen(item->hwnd, &tl);
        at = tl;
    } else if (win::GetWindowLongPtr(item->hwnd, win::GWL_EXSTYLE) & STKWsExLayoutRtl) {
        // For a right-to-left window the tip opens to the left, with its right edge at the cursor.
        at.x -= size.cx;
    }
    win::RECT r{at.x, at.y, at.x + size.cx, at.y + size.cy};
    const win::RECT work = CSTKMultiMonitor::Instance().GetWorkArea(cursor);
    // Four pixels stay free at the right and bottom. The left edge is checked after the right one,
    // so a tip wider than the work area starts at its left edge.
    if (r.right > work.right - 4)
        offset(r, work.right - 4 - r.right, 0);
    if (r.left < work.left)
        offset(r, work.left - r.left, 0);
    // A tip that would run off the bottom flips above the cursor instead of sliding up beneath it:
    // with the cursor at y 1060 its bottom edge lands at 1057.
    if (r.bottom > work.bottom - 4)
        offset(r, 0, (cursor.y - 3) - r.bottom);

    // The tool becomes current before the window shows, so that the first
    // paint draws it.
    m_current = tool;
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, r.left, r.top, size.cx, size.cy,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
    // The same window serves one tool after another, so its old content is discarded and the new
    // painted at once. No erase is asked for, since painting covers the background.
    win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
    win::UpdateWindow(m_hWnd);
    InstallHook();
    m_suppressed = ToolRef{};
    m_dwLastChange = win::GetTickCount();
    m_bChanged = true;
    OnTipShown(win::TRUE);
}

void CSTKToolTipContextToolTip::HideTip() {
    // Without a current tool nothing is touched, so the time of the last change, from which
    // RelayEvent measures the reshow delay, moves only on a real change.
    if (m_current.none())
        return;
    if (m_hWnd)
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOACTIVATE | win::SWP_NOMOVE | win::SWP_NOSIZE |
                              win::SWP_NOZORDER);
    RemoveHook();
    m_pending = ToolRef{};
    KillTimerOf();
    m_current = ToolRef{};
    m_dwLastChange = win::GetTickCount();
    m_bChanged = true;
    // Called last, when the tip already counts as hidden and its hook and timer are gone.
    OnTipShown(win::FALSE);
}

void CSTKToolTipContextToolTip::InstallHook() {
    if (g_hook)
        return;
    g_hook = win::SetWindowsHookEx(win::WH_MOUSE, &MouseHook, nullptr, 0);
    g_hookOwner = this;
}

void CSTKToolTipContextToolTip::RemoveHook() {
    // Only the tip that owns the hook may take it down, so other tips can call this freely.
    if (g_hookOwner != this)
        return;
    if (g_hook)
        win::UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_hookOwner = nullptr;
}

win::LRESULT CSTKToolTipContextToolTip::MouseHook(int code, win::WPARAM wParam, win::LPARAM lParam) {
    // Both globals are read first: RelayEvent may hide the tip, and RemoveHook then clears them
    // while the handle is still needed for CallNextHookEx.
    const win::HHOOK hook = g_hook;
    CSTKToolTipContextToolTip* tip = g_hookOwner;
    if (code >= 0 && tip && !tip->m_current.none() && lParam) {
        const auto* info = reinterpret_cast<const win::MOUSEHOOKSTRUCT*>(lParam);
        // Events over the tool's own window are expected from the normal relaying. Those over
        // another window are passed on as a plain move, which lets the tip hide when the mouse has
        // gone to a window that relays nothing.
        if (info->hwnd != tip->m_current.hwnd) {
            win::MSG msg;
            msg.hwnd = info->hwnd;
            msg.message = win::WM_MOUSEMOVE;
            msg.pt = info->pt;
            tip->RelayEvent(msg);
        }
    }
    return win::CallNextHookEx(hook, code, wParam, lParam);
}

// Returns the size of the whole window: text, title, image, margins and an inset of 3 pixels on
// each side. Its numbers must stay in step with DrawTipContent, which lays out the same parts.
win::SIZE CSTKToolTipContextToolTip::CalcTipSize(TOOLITEM* tool) {
    const win::CString text = GetToolText(tool);
    if (text.IsEmpty())
        return win::SIZE{0, 0};
    const win::RECT& margin = m_pContext->GetMargin();
    int maxWidth = m_pContext->GetMaxTipWidth();
    if (maxWidth == -1)
        maxWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
    // The 6 is the inset on both sides: a maximum of 400 with margins of 2 and 2 leaves 390 for
    // the content.
    const int available = maxWidth - (margin.left + margin.right + 6);

    win::CClientDC dc(this);
    win::CFont* old = dc.SelectObject(&m_pContext->GetFont());
    win::RECT body{0, 0, available, 0};
    dc.DrawText(text, text.GetLength(), &body, win::DT_CALCRECT | win::DT_NOPREFIX | win::DT_WORDBREAK);
    int w = body.right - body.left;
    int h = body.bottom - body.top;
    const int iconW = m_pImage ? m_pImage->GetWidth() : 0;
    const int iconH = m_pImage ? m_pImage->GetHeight() : 0;
    // An image of up to 16 rows stands beside the title, or beside the text when there is no
    // title. A taller one always stands beside the text.
    const bool smallIcon = m_pImage && iconH <= 16;
    if (m_pImage) {
        if (!smallIcon)
            w += iconW + 5;
        else if (m_strTitle.IsEmpty())
            w += iconW + 3;
        h = std::max(h, iconH);
    }
    if (!m_strTitle.IsEmpty()) {
        dc.SelectObject(&m_pContext->GetBoldFont());
        win::RECT title{0, 0, available - 25, 0};
        dc.DrawText(m_strTitle, m_strTitle.GetLength(), &title,
                    win::DT_CALCRECT | win::DT_NOPREFIX | win::DT_SINGLELINE);
        // DrawTipContent uses 12 of these 20 rows above the body, which leaves 8 below it. The 25
        // columns are the body's side insets of 10 and 15.
        h += (title.bottom - title.top) + 20;
        w += 25;
        // The 4 covers the title's inset of 2 on each side, and the wider of title and body wins.
        // A body of 120 becomes 145 with its insets; a title of 180 needs 184, so without a small
        // image the width is 184.
        int t = std::min(available, static_cast<int>(title.right - title.left) + 4);
        if (smallIcon)
            t += iconW + 1;
        if (t >= w)
            w = t;
    }
    // The window class has its own device context (CS_OWNDC), which keeps selections between uses,
    // so the old font is put back.
    dc.SelectObject(old);
    return win::SIZE{w + margin.left + margin.right + 6, h + margin.top + margin.bottom + 6};
}

void CSTKToolTipContextToolTip::DrawTipContent(win::CDC* dc, TOOLITEM* tool, const win::RECT& client) {
    const win::RECT& margin = m_pContext->GetMargin();
    win::RECT content{client.left + margin.left + 3, client.top + margin.top + 3, client.right - margin.right - 3,
                      client.bottom - margin.bottom - 3};
    // The reading direction is taken from the tool's window, not from the tip.
    const bool rtl = (win::GetWindowLongPtr(tool->hwnd, win::GWL_EXSTYLE) & STKWsExLayoutRtl) != 0;
    const win::UINT align = rtl ? (win::DT_RIGHT | win::DT_RTLREADING) : 0;
    win::RECT bodyRect = content;
    const int iconW = m_pImage ? m_pImage->GetWidth() : 0;
    const int iconH = m_pImage ? m_pImage->GetHeight() : 0;
    const bool smallIcon = m_pImage && iconH <= 16;
    // The leading side: left, or right in a right-to-left window.
    const auto fromLeading = [rtl](win::RECT& r, int by) { (rtl ? r.right : r.left) += rtl ? -by : by; };
    const auto iconAt = [rtl, iconW](const win::RECT& r) { return win::POINT{rtl ? r.right - iconW : r.left, r.top}; };
    win::RECT titleRect{content.left + 2, content.top + 2, content.right - 2, content.bottom};
    if (smallIcon) {
        m_pImage->Draw(dc->GetSafeHdc(), iconAt(content), win::SIZE{iconW, iconH});
        if (!m_strTitle.IsEmpty())
            fromLeading(titleRect, iconW + 1);
        else
            fromLeading(bodyRect, iconW + 3);
    }
    if (!m_strTitle.IsEmpty()) {
        win::CFont* old = dc->SelectObject(&m_pContext->GetBoldFont());
        // Measuring overwrites the rectangle, so it is done on a copy and titleRect keeps its full
        // width for aligning the title.
        win::RECT measure = titleRect;
        dc->DrawText(m_strTitle, m_strTitle.GetLength(), &measure,
                     win::DT_CALCRECT | win::DT_SINGLELINE | win::DT_NOPREFIX);
        dc->DrawText(m_strTitle, m_strTitle.GetLength(), &titleRect, win::DT_SINGLELINE | win::DT_NOPREFIX | align);
        dc->SelectObject(old);
        bodyRect.top += (measure.bottom - measure.top) + 12;
        // The leading side gets 10 and the trailing side 15, together the 25 that CalcTipSize
        // added.
        if (rtl) {
            bodyRect.right -= 10;
            bodyRect.left += 15;
        } else {
            bodyRect.left += 10;
            bodyRect.right -= 15;
        }
    }
    // Handled after the title has pushed bodyRect down, so a tall image stands below the title and
    // beside the text.
    if (m_pImage && !smallIcon) {
        m_pImage->Draw(dc->GetSafeHdc(), iconAt(bodyRect), win::SIZE{iconW, iconH});
        fromLeading(bodyRect, iconW + 5);
    }
    const win::CString text = GetToolText(tool);
    dc->DrawText(text, text.GetLength(), &bodyRect, win::DT_WORDBREAK | win::DT_NOPREFIX | align);
}

void CSTKToolTipContextToolTip::DrawTipBackground(win::CDC* dc, const win::RECT& client) {
    dc->FillSolidRect(&client, m_pContext->GetTipBkColor());
    // The light style changes only the top and left edges; bottom and right are black either way.
    const win::COLORREF topLeft =
        (m_pContext->GetTipStyles() & STK_TTS_LIGHTBORDER) ? win::GetSysColor(win::COLOR_BTNFACE) : 0;
    const win::RECT top{client.left, client.top, client.right, client.top + 1};
    const win::RECT left{client.left, client.top, client.left + 1, client.bottom};
    const win::RECT bottom{client.left, client.bottom - 1, client.right, client.bottom};
    const win::RECT right{client.right - 1, client.top, client.right, client.bottom};
    dc->FillSolidRect(&top, topLeft);
    dc->FillSolidRect(&left, topLeft);
    // Filled after the top and left edges, so black wins the corners they share.
    dc->FillSolidRect(&bottom, 0);
    dc->FillSolidRect(&right, 0);
}

void CSTKToolTipContextToolTip::OnPaint() {
    // Built even when no tool is found, because this is what validates the window; otherwise
    // WM_PAINT would keep coming.
    win::CPaintDC dc(this);
    win::RECT client{};
    GetClientRect(&client);
    DrawTipBackground(&dc, client);
    TOOLITEM* tool = FindTool(m_current);
    if (!tool)
        return;
    // DrawTipContent relies on the colour, transparent mode and body font set here, and itself
    // switches only to the bold font and back.
    dc.SetTextColor(m_pContext->GetTipTextColor());
    dc.SetBkMode(win::TRANSPARENT);
    win::CFont* old = dc.SelectObject(&m_pContext->GetFont());
    DrawTipContent(&dc, tool, client);
    dc.SelectObject(old);
}

// Takes copies of all it needs, so the sender may free the record and its text afterwards.
// Duplicates are not looked for, and lookups return the earlier entry, so a tool should be deleted
// before it is added again.
win::BOOL CSTKToolTipContextToolTip::OnAddTool(const STKToolInfo* info) {
    if (!info)
        return win::FALSE;
    auto* item = new TOOLITEM;
    item->textNeeded = info->lpszText == STKTextCallback();
    if (!item->textNeeded && info->lpszText)
        item->text = info->lpszText;
    item->flags = info->uFlags;
    item->param = info->lParam;
    item->hwnd = info->hwnd;
    item->id = info->uId;
    item->rect = info->rect;
    // The extra pointer is read only when the size announces it. ShowTool places the tip below the
    // rectangle taken from here.
    if (info->cbSize == STK_TOOLINFO_EX_SIZE && info->extra)
        item->exclude = info->extra->rcControl;
    m_arrTools.Add(item);
    return win::TRUE;
}

// A removed tool is no longer shown, suppressed or pending.
void CSTKToolTipContextToolTip::OnDelTool(const STKToolInfo* info) {
    if (!info)
        return;
    const ToolRef ref{info->hwnd, info->uId};
    if (ref == m_current)
        HideTip();
    if (ref == m_suppressed)
        m_suppressed = ToolRef{};
    if (ref == m_pending) {
        m_pending = ToolRef{};
        KillTimerOf();
    }
    for (win::INT_PTR i = 0; i < m_arrTools.GetSize(); ++i) {
        TOOLITEM* item = m_arrTools.GetAt(i);
        if (item->hwnd == ref.hwnd && item->id == ref.id) {
            delete item;
            m_arrTools.RemoveAt(i);
            break;
        }
    }
}

// Changes the stored text only; a tip already on screen is neither measured nor painted again by
// this. The context sends it before it activates the tip.
void CSTKToolTipContextToolTip::OnUpdateTipText(const STKToolInfo* info) {
    if (TOOLITEM* item = info ? FindTool(ToolRef{info->hwnd, info->uId}) : nullptr) {
        item->textNeeded = info->lpszText == STKTextCallback();
        item->text = (!item->textNeeded && info->lpszText) ? info->lpszText : "";
    }
}

// Only the low 16 bits count, so a delay is at most 65535 milliseconds. Kinds other than reshow
// and initial change nothing.
void CSTKToolTipContextToolTip::OnSetDelayTime(win::WPARAM which, win::LPARAM delay) {
    if (which == STK_TTDT_RESHOW)
        m_nReshowDelay = static_cast<int>(delay & 0xFFFF);
    else if (which == STK_TTDT_INITIAL)
        m_nInitialDelay = static_cast<int>(delay & 0xFFFF);
}

void CSTKToolTipContextToolTip::OnRelayEvent(const win::MSG* msg) {
    if (msg)
        RelayEvent(*msg);
}

win::LRESULT CSTKToolTipContextToolTip::OnWindowFromPoint(const win::POINT* screen) const {
    return screen ? reinterpret_cast<win::LRESULT>(WindowFromPoint(*screen)) : 0;
}

// Deactivated, the tips drop what is pending and hide what shows.
void CSTKToolTipContextToolTip::OnActivateTips(bool active) {
    m_bActive = active ? win::TRUE : win::FALSE;
    if (!m_bActive) {
        // Cleared separately because HideTip does nothing while no tip shows, and a tool may still
        // be waiting.
        KillTimerOf();
        m_pending = ToolRef{};
        HideTip();
    }
}

// The window handle is still valid here, so the timer can be stopped. The current tool is cleared
// without HideTip, so OnTipShown is not called on this path.
void CSTKToolTipContextToolTip::OnDestroyTip() {
    KillTimerOf();
    m_current = m_suppressed = m_pending = ToolRef{};
    DeleteAllTools();
    m_strTitle.Empty();
    m_pImage = nullptr;
    m_bActive = win::FALSE;
    RemoveHook();
}

// One line a message. A case that breaks out of the switch has the window
// class's procedure hear the message too.
win::LRESULT CSTKToolTipContextToolTip::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Meaningful only for the first three messages; the other cases cast lParam to what they
    // expect.
    const auto* info = reinterpret_cast<const STKToolInfo*>(lParam);
    switch (message) {
    case STK_TTM_ADDTOOL: return OnAddTool(info);
    case STK_TTM_DELTOOL: OnDelTool(info); return 0;
    case STK_TTM_UPDATETIPTEXT: OnUpdateTipText(info); return 0;
    case STK_TTM_SETTITLE: m_strTitle = lParam ? reinterpret_cast<const char*>(lParam) : ""; return win::TRUE;
    // Keeps the pointer itself, unlike the title, so the image must stay alive until it is
    // replaced or the window is destroyed.
    case STK_TTM_SETIMAGE: m_pImage = reinterpret_cast<CSTKImageManagerIcon*>(lParam); return 0;
    case STK_TTM_SETDELAYTIME: OnSetDelayTime(wParam, lParam); return 0;
    case STK_TTM_ACTIVATE: OnActivateTips(wParam != 0); return 0;
    case STK_TTM_RELAYEVENT: OnRelayEvent(reinterpret_cast<const win::MSG*>(lParam)); return 0;
    case STK_TTM_WINDOWFROMPOINT: return OnWindowFromPoint(reinterpret_cast<const win::POINT*>(lParam));
    case win::WM_PAINT: OnPaint(); return 0;
    // Claims the erasing as done, since painting covers the whole client area and a separate erase
    // would flicker.
    case win::WM_ERASEBKGND: return win::TRUE;
    // Lets the mouse through to the window of the same thread beneath, so the tip does not get
    // between the cursor and its tool.
    case win::WM_NCHITTEST: return win::HTTRANSPARENT;
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    case win::WM_MOUSEMOVE: HideTip(); return 0;
    case win::WM_TIMER:
        if (wParam != kDelayTimer)
            break;
        OnDelayTimer();
        return 0;
    case win::WM_DESTROY: OnDestroyTip(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
