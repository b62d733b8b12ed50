/*
 * Implements the tooltip window: it finds the tool under the pointer, waits, then measures,
 * shapes, places and paints its text. Pointer messages come by TTM_RELAYEVENT, from the owner or
 * from subclassProc, and reach onPointer, which notes a pending tool and starts a timer; onTimer
 * then calls showTip, which gets the text and calls layoutTip. State is held per window in
 * ToolTipState, except the table of subclassed windows, which the tips share. The shown, pending
 * and suppressed tools are indexes into the tool list, so removeTool renumbers them. Notifications
 * run other windows' code midway, so copies are taken before and state is checked after.
 */
#include "platform/comctl/tooltip/ToolTip.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/res/Strings.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace win {

namespace {

constexpr std::size_t kMaxTipText = 4096;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
// Milliseconds between checks of the cursor while a tip shows. Polling is needed because a pointer
// that moves on to another window sends the tool's window no further mouse move.
constexpr UINT kLeavePoll = 100;
// The balloon's corner radius, stem height and stem base width.
constexpr int kRadius = 8;
constexpr int kStemHeight = 12;
constexpr int kStemWidth = 14;

// Where a tool's text comes from; setToolText decides it from the value of the text pointer. A
// Callback tool turns Plain when the answer carries TTF_DI_SETITEM.
enum class TextKind { Plain, Callback, Resource };

// The tip's own copy of a TOOLINFO. The pair hwnd and id identifies a tool. With TTF_IDISHWND the
// id is itself a window handle and rect plays no part in finding the tool.
struct TipTool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    TextKind kind = TextKind::Plain;
    std::string text;
    UINT resource = 0;
    LPARAM lParam = 0;
};

// One tip's state. `dead` is tested after notifications, because the window that receives one may
// destroy the tip before answering.
struct ToolTipState {
    HWND hwnd = nullptr;
    int busy = 0;
    bool dead = false;
    std::vector<TipTool> tools;
    HFONT font = nullptr;      // the caller's, never deleted here
    HFONT boldFont = nullptr;  // ours, for the title
    bool active = true;
    // Slot 0, TTDT_AUTOMATIC, is no delay of its own and stays 0; then come reshow, autopop and
    // initial, in milliseconds.
    int delays[4] = {0, 100, 5000, 500};  // indexed by TTDT_*
    // Negative means no limit and a single line; 0 or more turns on word breaking.
    int maxWidth = -1;
    RECT margin{};
    COLORREF back = 0, fore = 0;
    bool ownBack = false, ownFore = false;
    std::string title;
    WPARAM titleIcon = TTI_NONE;
    int shown = -1;       // the tool whose tip shows
    int pending = -1;     // the tool waiting for its delay
    int suppressed = -1;  // the tool a button or key sent away
    bool tracking = false;
    POINT trackPos{};
    // Means nothing until everHidden is set. A tick count of 0 is a real time, so it could not
    // stand for "never hidden".
    DWORD hideTick = 0;
    bool everHidden = false;
    std::string shownText;
    std::vector<std::pair<int, int>> rows;  // the tip's shape: [left, right) per row
    RECT content{};                         // where the title and text go
};

DWORD tipStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// The size tells how much of the caller's record exists, so it is checked before other fields are
// read. Null is refused here too, which spares the callers a test of their own.
bool validSize(const TOOLINFO* ti) {
    return ti &&
           (ti->cbSize == TTTOOLINFO_V1_SIZE || ti->cbSize == TTTOOLINFO_V2_SIZE || ti->cbSize == TTTOOLINFO_V3_SIZE);
}

// Looks at no more than `limit` bytes, so a text without a terminator within that length is cut
// there. Null gives an empty string.
std::string boundedCopy(const char* text, std::size_t limit) {
    return text ? std::string(text, strnlen(text, limit)) : std::string();
}

// The pointer's value picks the kind. The callback mark is compared first, as it is no address to
// read from. A value that fits in 16 bits is a string id: 101 means string 101 of `hinst`. Null
// passes both tests by and becomes an empty plain text.
void setToolText(TipTool& tool, const char* text, HINSTANCE hinst) {
    tool.hinst = hinst;
    if (text == LPSTR_TEXTCALLBACK) {
        tool.kind = TextKind::Callback;
        tool.text.clear();
    } else if (text && IS_INTRESOURCE(text)) {
        tool.kind = TextKind::Resource;
        tool.resource = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(text));
        tool.text.clear();
    } else {
        tool.kind = TextKind::Plain;
        tool.text = boundedCopy(text, kMaxTipText);
    }
}

int findTool(const ToolTipState& st, HWND hwnd, UINT_PTR id) {
    for (std::size_t i = 0; i < st.tools.size(); ++i)
        if (st.tools[i].hwnd == hwnd && st.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// A null or wrongly sized record reads as "not found", so callers that test the index may then use
// the record.
int findTool(const ToolTipState& st, const TOOLINFO* ti) {
    return validSize(ti) ? findTool(st, ti->hwnd, ti->uId) : -1;
}

// The window whose mouse messages matter to the tool. Notifications still go to tool.hwnd, which
// is a different window when the id names a child.
HWND subclassTarget(const TipTool& tool) {
    return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

// The tool under a point of a window's client area: a whole-window tool of
// that window, or a rectangle of it; tracking tools never answer.
int toolAt(const ToolTipState& st, HWND hwnd, POINT pt) {
    // Where rectangles overlap, the tool added first wins.
    for (std::size_t i = 0; i < st.tools.size(); ++i) {
        const TipTool& t = st.tools[i];
        if (t.flags & TTF_TRACK)
            continue;
        if ((t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) == hwnd : (t.hwnd == hwnd && ptInRect(t.rect, pt)))
            return static_cast<int>(i);
    }
    return -1;
}

// The tool's area on the screen.
RECT toolScreenRect(const TipTool& t) {
    RECT r{};
    if (t.flags & TTF_IDISHWND) {
        GetWindowRect(reinterpret_cast<HWND>(t.id), &r);
        return r;
    }
    r = t.rect;
    // Moves the client rectangle by the client area's origin: {10, 5, 60, 25} in a window whose
    // client area starts at (100, 200) becomes {110, 205, 160, 225}.
    POINT origin{0, 0};
    ClientToScreen(t.hwnd, &origin);
    return offsetRect(r, origin.x, origin.y);
}

// Asks for the cursor as it is now, not as the last relayed message had it. A window that is gone
// counts as not under the cursor and is tested first, before its rectangle is asked for.
bool cursorOverTool(const TipTool& t) {
    POINT p;
    GetCursorPos(&p);
    return IsWindow(subclassTarget(t)) && ptInRect(toolScreenRect(t), p);
}

// --- Subclassing of tool windows (TTF_SUBCLASS) ---

struct TipSubclass {
    // The procedure found when the window was first hooked. It belongs to the window, not to a
    // tip, so tips that share a window share one entry.
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
};

// One entry per hooked window, from the first hookWindow until unhookWindow restores the procedure
// or the window gets WM_NCDESTROY.
std::map<HWND, TipSubclass>& subclasses() {
    static std::map<HWND, TipSubclass> map;
    return map;
}

// Keys are included because they dismiss a tip, and WM_NCMOUSEMOVE because a whole-window tool
// also covers the frame.
bool relayed(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
           m == WM_NCMOUSEMOVE;
}

LRESULT subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = subclasses().find(hwnd);
    if (it == subclasses().end())
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Taken out of the entry now: the entry may be erased below, or by a tip while it handles the
    // relayed message, and the last line still needs the procedure.
    WNDPROC previous = it->second.previous;
    if (message == WM_NCDESTROY) {
        // This is the window's last message. The entry has to go with it, or a later window given
        // the same handle value would find an old procedure.
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        subclasses().erase(it);
    } else if (relayed(message)) {
        // A copy, because handling the relayed event may hook or unhook this window and change the
        // list during the loop. The IsWindow test below covers a tip destroyed by an earlier turn.
        const std::vector<HWND> tips = it->second.tips;
        MSG msg{};
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = GetTickCount();
        GetCursorPos(&msg.pt);
        for (HWND tip : tips)
            if (IsWindow(tip))
                SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    return CallWindowProc(previous, hwnd, message, wParam, lParam);
}

void hookWindow(HWND tip, HWND target) {
    if (!IsWindow(target))
        return;
    auto it = subclasses().find(target);
    if (it == subclasses().end()) {
        TipSubclass sc;
        sc.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(target, GWLP_WNDPROC));
        // The entry is stored before the procedure is swapped, so subclassProc finds it from its
        // first message on.
        it = subclasses().emplace(target, sc).first;
        SetWindowLongPtr(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc));
    }
    std::vector<HWND>& tips = it->second.tips;
    // A tip is listed once however many tools it has in the window; otherwise each event would
    // reach it several times.
    if (std::find(tips.begin(), tips.end(), tip) == tips.end())
        tips.push_back(tip);
}

// Lets go of a window when no tool of this tip subclasses it any more; the
// window's procedure is restored when no tip is left and nobody subclassed
// it after us (otherwise our procedure stays, passing everything on).
void unhookWindow(const ToolTipState& st, HWND target) {
    // The tool being dropped must already be out of st.tools, or it would itself keep the hook.
    // removeTool erases it first and onDestroy empties the list first.
    for (const TipTool& t : st.tools)
        if ((t.flags & TTF_SUBCLASS) && subclassTarget(t) == target)
            return;
    auto it = subclasses().find(target);
    if (it == subclasses().end())
        return;
    std::vector<HWND>& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), st.hwnd), tips.end());
    if (tips.empty() && IsWindow(target) &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtr(target, GWLP_WNDPROC)) == &subclassProc) {
        SetWindowLongPtr(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
        subclasses().erase(it);
    }
}

// --- Notifications ---

LRESULT notifyTool(ToolTipState& st, const TipTool& tool, NMHDR* hdr, UINT code) {
    // `hdr` may be the head of a larger record, which the receiver recognises by the code. The
    // send returns only when the receiver has answered, and by then it may have changed the tool
    // list, so references into st.tools must not be used afterwards. A tool window that is gone
    // answers 0, the same as one that does nothing.
    hdr->hwndFrom = st.hwnd;
    hdr->idFrom = tool.id;
    hdr->code = code;
    if (!IsWindow(tool.hwnd))
        return 0;
    return SendMessage(tool.hwnd, WM_NOTIFY, static_cast<WPARAM>(tool.id), reinterpret_cast<LPARAM>(hdr));
}

std::string loadText(HINSTANCE hinst, UINT id) {
    // One byte more than the limit, for the terminator, which the count LoadString answers does
    // not include. A missing string gives 0 and so an empty text.
    char buffer[kMaxTipText + 1];
    const int n = LoadString(hinst, id, buffer, static_cast<int>(sizeof buffer));
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The tool's text now; a callback text is asked of the tool's window. A
// tool deleted while it is asked reads as empty (and `index` becomes -1).
std::string toolText(ToolTipState& st, int& index) {
    TipTool& tool = st.tools[static_cast<std::size_t>(index)];
    if (tool.kind == TextKind::Plain)
        return tool.text;
    if (tool.kind == TextKind::Resource)
        return loadText(tool.hinst, tool.resource);
    // Kept aside because the notification may add or delete tools and leave `tool` pointing at
    // nothing.
    const HWND hwnd = tool.hwnd;
    const UINT_PTR id = tool.id;
    NMTTDISPINFO di;
    di.hinst = tool.hinst;
    di.uFlags = tool.flags;
    di.lParam = tool.lParam;
    notifyTool(st, tool, &di.hdr, TTN_GETDISPINFO);
    // Looked up again, since the position may have moved: if tool 0 is deleted while tool 2 is
    // asked, tool 2 is now tool 1.
    index = findTool(st, hwnd, id);
    if (index < 0)
        return std::string();
    std::string text;
    // No pointer, the callback mark and the record's own buffer all mean that the answer is in
    // szText. A small value is a string id in di.hinst. Anything else is the receiver's own
    // string, copied at once, so it need not outlast this call.
    if (!di.lpszText || di.lpszText == LPSTR_TEXTCALLBACK || di.lpszText == di.szText)
        text = boundedCopy(di.szText, sizeof di.szText);
    else if (IS_INTRESOURCE(di.lpszText))
        text = loadText(di.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(di.lpszText)));
    else
        text = boundedCopy(di.lpszText, kMaxTipText);
    // From here on the tool is Plain and its window is not asked again.
    if (di.uFlags & TTF_DI_SETITEM) {
        TipTool& kept = st.tools[static_cast<std::size_t>(index)];
        kept.kind = TextKind::Plain;
        kept.text = text;
    }
    return text;
}

// --- Layout and painting ---

HFONT textFont(const ToolTipState& st) {
    return st.font ? st.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Made on first use from the text font with weight 700, then kept. It depends on the text font, so
// onSetFont has to throw it away.
HFONT titleFont(ToolTipState& st) {
    if (!st.boldFont) {
        LOGFONT lf{};
        GetObject(textFont(st), sizeof lf, &lf);
        lf.lfWeight = 700;
        st.boldFont = CreateFontIndirect(&lf);
    }
    return st.boldFont;
}

// Used for measuring, for painting and in the custom draw record alike; if these differed, the
// text would not fit the box layoutTip made for it. Without TTS_NOPREFIX, ampersand prefixes are
// dropped and no underline is drawn.
UINT textFormat(const ToolTipState& st) {
    UINT f = DT_EXPANDTABS | ((tipStyle(st.hwnd) & TTS_NOPREFIX) ? DT_NOPREFIX : DT_HIDEPREFIX);
    return f | (st.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
}

SIZE measure(HDC dc, HFONT font, const std::string& text, UINT format, int maxWidth) {
    HGDIOBJ old = SelectObject(dc, font);
    // DT_CALCRECT draws nothing and resizes this rectangle to the text. A limit of 0 is raised to
    // 1 so that the box given to word breaking has a width.
    RECT r{0, 0, maxWidth >= 0 ? std::max(maxWidth, 1) : 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

bool balloon(const ToolTipState& st) { return (tipStyle(st.hwnd) & TTS_BALLOON) != 0; }

// The title's icon: none, a drawn standard one (small or large), or the
// caller's icon at 16 x 16.
int titleIconSize(const ToolTipState& st) {
    if (st.titleIcon == TTI_NONE)
        return 0;
    return st.titleIcon >= TTI_INFO_LARGE && st.titleIcon <= TTI_ERROR_LARGE ? 32 : 16;
}

void drawTitleIcon(const ToolTipState& st, HDC dc, int x, int y) {
    const int size = titleIconSize(st);
    if (size == 0)
        return;
    // Values above the standard ones are the caller's icon handle.
    if (st.titleIcon > TTI_ERROR_LARGE) {
        DrawIconEx(dc, x, y, reinterpret_cast<HICON>(st.titleIcon), 16, 16, 0, nullptr, DI_NORMAL);
        return;
    }
    // The large icons follow the small ones three places on: TTI_WARNING_LARGE, 5, becomes
    // TTI_WARNING, 2.
    const WPARAM kind = st.titleIcon > TTI_ERROR ? st.titleIcon - 3 : st.titleIcon;
    const COLORREF disc =
        kind == TTI_ERROR ? RGB(200, 30, 30) : (kind == TTI_WARNING ? RGB(230, 170, 0) : RGB(0, 90, 200));
    const char* sign = kind == TTI_ERROR ? "x" : (kind == TTI_WARNING ? "!" : "i");
    HBRUSH brush = CreateSolidBrush(disc);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Ellipse leaves out the right and bottom edge, and with no pen the shape is a pixel smaller
    // again, hence the + 1.
    Ellipse(dc, x, y, x + size + 1, y + size + 1);
    // Both old objects go back first; a brush must not be deleted while it is selected in a device
    // context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    const COLORREF before = SetTextColor(dc, RGB(255, 255, 255));
    RECT mark{x, y, x + size, y + size};
    DrawText(dc, sign, 1, &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // paintTip draws the title right after this and relies on its own text colour.
    SetTextColor(dc, before);
}

// The inset of a rounded corner's row `y` (0 at the body's edge).
int cornerInset(int y) {
    if (y >= kRadius)
        return 0;
    // Takes the circle at the middle of the row, hence the half. Row 0 has dy 7.5 and an inset of
    // 8 - 2.78, rounded to 5; row 3 gives 1 and row 7 gives 0.
    const double dy = kRadius - y - 0.5;
    return static_cast<int>(std::lround(kRadius - std::sqrt(double(kRadius) * kRadius - dy * dy)));
}

// The balloon's rows: a rounded body and a stem whose tip is at column
// `stemX`, above the body (`stemUp`) or below it.
std::vector<std::pair<int, int>> balloonRows(int width, int bodyHeight, bool stemUp, int stemX) {
    std::vector<std::pair<int, int>> rows;
    auto stemRow = [&](int fromTip) {
        // Half the stem's width at this distance from its tip. At 0 it is 0, a single pixel; at 11
        // it is 154 / 24 = 6, so the row is 13 pixels wide.
        const int half = (fromTip * kStemWidth) / (2 * kStemHeight);
        rows.emplace_back(std::max(0, stemX - half), std::min(width, stemX + half + 1));
    };
    if (stemUp)
        for (int i = 0; i < kStemHeight; ++i)
            stemRow(i);
    for (int y = 0; y < bodyHeight; ++y) {
        // The distance to the nearer of the body's top and bottom edges, so one formula rounds all
        // four corners.
        const int inset = cornerInset(std::min(y, bodyHeight - 1 - y));
        rows.emplace_back(inset, width - inset);
    }
    if (!stemUp)
        for (int i = kStemHeight - 1; i >= 0; --i)
            stemRow(i);
    return rows;
}

RECT tipWorkArea() {
    RECT work{};
    // Falls back to the whole primary screen when the work area cannot be read or is empty.
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) || isRectEmpty(work))
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return work;
}

// When `hi` is below `lo` the answer is `lo`, so a tip too large for the screen keeps its left or
// top edge visible.
int clampTip(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Sizes, shapes and places the tip for the shown tool; answers false when
// there is nothing to show.
bool layoutTip(ToolTipState& st, int index, const std::string& text) {
    HDC dc = GetDC(st.hwnd);
    const UINT format = textFormat(st);
    // An empty text must count as 0 by 0, so that neither a gap nor a line of height is kept for
    // it.
    SIZE textSize = text.empty() ? SIZE{0, 0} : measure(dc, textFont(st), text, format, st.maxWidth);
    SIZE titleSize{0, 0};
    if (!st.title.empty()) {
        titleSize = measure(dc, titleFont(st), st.title, DT_SINGLELINE | DT_NOPREFIX, -1);
        if (const int icon = titleIconSize(st)) {
            // The 4 pixels between icon and title are repeated in paintTip; the two must agree.
            titleSize.cx += icon + 4;
            titleSize.cy = std::max<int>(titleSize.cy, icon);
        }
    }
    ReleaseDC(st.hwnd, dc);
    // Answered before the rows, the content box or the window are touched, so the last layout
    // stays whole.
    if (textSize.cx == 0 && titleSize.cx == 0)
        return false;
    const bool round = balloon(st);
    const int padX = (round ? 8 : 4), padY = (round ? 6 : 2);
    const int contentW = std::max(textSize.cx, titleSize.cx);
    const int gap = (titleSize.cy && textSize.cy) ? 4 : 0;
    const int contentH = titleSize.cy + gap + textSize.cy;
    // A text of 100 by 13 without title or margins gives a plain tip of 108 by 17. As a balloon it
    // is 116 wide with a body of 25, and 37 high with the stem.
    const int width = contentW + 2 * padX + st.margin.left + st.margin.right;
    const int bodyH = contentH + 2 * padY + st.margin.top + st.margin.bottom;
    const int height = bodyH + (round ? kStemHeight : 0);

    const TipTool& tool = st.tools[static_cast<std::size_t>(index)];
    const RECT work = tipWorkArea();
    POINT anchor;
    // A tracking position goes before TTF_CENTERTIP and the cursor.
    if (st.tracking) {
        anchor = st.trackPos;
    } else if (tool.flags & TTF_CENTERTIP) {
        const RECT r = toolScreenRect(tool);
        anchor = POINT{(r.left + r.right) / 2, r.bottom};
    } else {
        GetCursorPos(&anchor);
        // Starts a plain tip below the cursor image: 24 pixels down for a cursor 32 high. A
        // balloon keeps the exact point, as its stem touches it.
        if (!round)
            anchor.y += GetSystemMetrics(SM_CYCURSOR) * 3 / 4;
    }
    int x, y;
    bool stemUp = true;
    if (round) {
        // With a height of 37 and a work area ending at 1040, an anchor at 1000 fits below. One at
        // 1010 does not, so y becomes 1010 - 37 + 1 = 974 and the last row, the stem's tip, lies
        // on 1010.
        stemUp = anchor.y + height <= work.bottom;
        y = stemUp ? anchor.y : anchor.y - height + 1;
        // Shifted left by 22 pixels, so the stem normally stands just right of the rounded corner.
        x = clampTip(anchor.x - kRadius - kStemWidth, work.left, std::max(work.left, work.right - width));
    } else {
        x = (tool.flags & TTF_CENTERTIP) && !st.tracking ? anchor.x - width / 2 : anchor.x;
        y = anchor.y;
        // The anchor already lies three quarters of a cursor below the pointer, so a full cursor
        // height is taken off. With a 32-pixel cursor at 900 and a tip 17 high, the anchor is 924
        // and y 875, and the tip ends 8 pixels above the pointer. A tracking tip is not flipped,
        // only kept inside the work area.
        if (y + height > work.bottom && !st.tracking)
            y = anchor.y - height - GetSystemMetrics(SM_CYCURSOR);
        x = clampTip(x, work.left, std::max(work.left, work.right - width));
        y = clampTip(y, work.top, std::max(work.top, work.bottom - height));
    }

    const int bodyTop = round && stemUp ? kStemHeight : 0;
    st.content = RECT{padX + st.margin.left, bodyTop + padY + st.margin.top, width - padX - st.margin.right,
                      bodyTop + padY + st.margin.top + contentH};
    if (round) {
        // From screen to tip column, kept clear of the rounded corners: a width of 116 allows 15
        // to 100. When x was pushed left at the screen's edge, the stem moves right within the tip
        // and still points at the anchor.
        const int stemX = clampTip(anchor.x - x, kRadius + kStemWidth / 2, width - kRadius - kStemWidth / 2 - 1);
        st.rows = balloonRows(width, bodyH, stemUp, stemX);
    } else {
        // A plain tip gets full-width rows, so paintTip needs no case of its own for it.
        st.rows.assign(static_cast<std::size_t>(height), std::make_pair(0, width));
    }
    SetWindowPos(st.hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (round) {
        BandRegion shape;
        for (std::size_t r = 0; r < st.rows.size(); ++r)
            shape.unite(RECT{st.rows[r].first, static_cast<int>(r), st.rows[r].second, static_cast<int>(r) + 1});
        SetWindowRgn(st.hwnd, &shape, FALSE);
    } else {
        // Takes away a shape that an earlier balloon layout may have left.
        SetWindowRgn(st.hwnd, nullptr, FALSE);
    }
    return true;
}

// A flag tells whether the caller set a colour, because 0 is black and a colour like others. Until
// then the system colour is read afresh each time.
COLORREF backColor(const ToolTipState& st) { return st.ownBack ? st.back : GetSysColor(COLOR_INFOBK); }
COLORREF foreColor(const ToolTipState& st) { return st.ownFore ? st.fore : GetSysColor(COLOR_INFOTEXT); }

void fillSpan(HDC dc, int left, int right, int y, HBRUSH brush) {
    // paintTip passes spans that come out empty or reversed; they draw nothing.
    if (left >= right)
        return;
    RECT r{left, y, right, y + 1};
    FillRect(dc, &r, brush);
}

void paintTip(ToolTipState& st, HDC dc) {
    HBRUSH back = CreateSolidBrush(backColor(st));
    HBRUSH edge = CreateSolidBrush(foreColor(st));
    const int n = static_cast<int>(st.rows.size());
    for (int y = 0; y < n; ++y) {
        const auto [l, r] = st.rows[static_cast<std::size_t>(y)];
        // The whole row is filled first, then one pixel at each end in the edge colour.
        fillSpan(dc, l, r, y, back);
        fillSpan(dc, l, std::min(l + 1, r), y, edge);
        fillSpan(dc, std::max(r - 1, l), r, y, edge);
        // Where the row above or below is narrower (or absent), this row is an edge.
        for (int side : {-1, 1}) {
            const int ny = y + side;
            // A row that is not there counts as empty at 0, so the first and last rows are edged
            // over their full width.
            const std::pair<int, int> other =
                ny >= 0 && ny < n ? st.rows[static_cast<std::size_t>(ny)] : std::make_pair(0, 0);
            // Edges only what the neighbour does not cover. Body row [5, 111) under a stem row
            // [16, 29) is edged over [5, 16) and [29, 111), which leaves the stem open to the
            // body.
            fillSpan(dc, l, std::min(r, other.first), y, edge);
            fillSpan(dc, std::max(l, other.second), r, y, edge);
        }
    }
    DeleteObject(back);
    DeleteObject(edge);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, foreColor(st));
    HGDIOBJ oldFont = SelectObject(dc, textFont(st));
    // The tool's window may draw the content itself or change its colour.
    NMTTCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = st.content;
    cd.uDrawFlags = textFormat(st);
    // A copy, because the notification may delete the tool, and the same record is needed again
    // for CDDS_POSTPAINT.
    const TipTool tool = st.shown >= 0 ? st.tools[static_cast<std::size_t>(st.shown)] : TipTool{};
    const LRESULT answer = st.shown >= 0 ? notifyTool(st, tool, &cd.nmcd.hdr, NM_CUSTOMDRAW) : CDRF_DODEFAULT;
    // The old font goes back on this way out as well, whether the tip was destroyed or the
    // receiver drew the content itself.
    if (st.dead || (answer & CDRF_SKIPDEFAULT)) {
        SelectObject(dc, oldFont);
        return;
    }
    // A font the receiver selected stays only when it says so with CDRF_NEWFONT.
    if (!(answer & CDRF_NEWFONT))
        SelectObject(dc, textFont(st));
    // Remembered because the title selects the bold font, after which the text needs this one
    // again.
    HGDIOBJ textFontNow = GetCurrentObject(dc, OBJ_FONT);
    RECT box = st.content;
    if (!st.title.empty()) {
        const int icon = titleIconSize(st);
        RECT t = box;
        SelectObject(dc, titleFont(st));
        DrawText(dc, st.title.c_str(), -1, &t, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        const int rowH = std::max<int>(t.bottom - t.top, icon);
        // Centres the icon in the title row: 16 pixels in a row of 20 start 2 down.
        drawTitleIcon(st, dc, box.left, box.top + (rowH - icon) / 2);
        t = RECT{box.left + (icon ? icon + 4 : 0), box.top, box.right, box.top + rowH};
        DrawText(dc, st.title.c_str(), -1, &t, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        // The same 4 pixels as the gap in layoutTip.
        box.top += rowH + 4;
        SelectObject(dc, textFontNow);
    }
    DrawText(dc, st.shownText.c_str(), static_cast<int>(st.shownText.size()), &box, textFormat(st));
    SelectObject(dc, oldFont);
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        notifyTool(st, tool, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

// --- Showing and hiding ---

void hideTip(ToolTipState& st) {
    KillTimer(st.hwnd, kAutoPopTimer);
    KillTimer(st.hwnd, kLeaveTimer);
    if (st.shown < 0)
        return;
    // Copied, and `shown` cleared, before the window hides and TTN_POP goes out. The receiver may
    // delete the tool or hide the tip again, and a nested call then finds nothing left to do.
    const TipTool tool = st.tools[static_cast<std::size_t>(st.shown)];
    st.shown = -1;
    st.tracking = false;
    ShowWindow(st.hwnd, SW_HIDE);
    // onPointer measures the reshow delay from here.
    st.hideTick = GetTickCount();
    st.everHidden = true;
    NMHDR hdr;
    notifyTool(st, tool, &hdr, TTN_POP);
}

void cancelPending(ToolTipState& st) {
    st.pending = -1;
    KillTimer(st.hwnd, kShowTimer);
}

void showTip(ToolTipState& st, int index, bool tracking) {
    cancelPending(st);
    std::string text = toolText(st, index);
    // While its text was asked for, the tool may have been deleted or the tip destroyed.
    if (index < 0 || st.dead)
        return;
    // Set before the layout, which reads it to choose between trackPos and the cursor.
    st.tracking = tracking;
    if (!layoutTip(st, index, text)) {
        st.tracking = false;
        return;
    }
    st.shown = index;
    st.shownText = std::move(text);
    const TipTool tool = st.tools[static_cast<std::size_t>(index)];
    NMHDR hdr;
    // Sent when the tip has its size and place but is not yet raised. The SetWindowPos below moves
    // nothing, so a place the receiver gives the tip stands.
    notifyTool(st, tool, &hdr, TTN_SHOW);
    if (st.dead || st.shown < 0)
        return;
    SetWindowPos(st.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    // A tracking tip gets no timers; it does not go away by itself. With an autopop delay of 0, an
    // ordinary tip stays until something else hides it.
    if (!tracking) {
        if (st.delays[TTDT_AUTOPOP] > 0)
            SetTimer(st.hwnd, kAutoPopTimer, static_cast<UINT>(st.delays[TTDT_AUTOPOP]), nullptr);
        SetTimer(st.hwnd, kLeaveTimer, kLeavePoll, nullptr);
    }
}

bool ownerActive(const ToolTipState& st, const TipTool& tool) {
    // Without this style a tip shows only while the tool's top-level window is the active one.
    if (tipStyle(st.hwnd) & TTS_ALWAYSTIP)
        return true;
    HWND active = GetActiveWindow();
    return active && active == GetAncestor(subclassTarget(tool), GA_ROOT);
}

void onPointer(ToolTipState& st, HWND hwnd, POINT pt) {
    if (!st.active)
        return;
    const int tool = toolAt(st, hwnd, pt);
    if (tool < 0) {
        // Leaving the tools ends the suppression, so coming back to the same tool can show its tip
        // again.
        st.suppressed = -1;
        cancelPending(st);
        if (!st.tracking)
            hideTip(st);
        return;
    }
    // Further moves within the same tool must not restart its timer, or a pointer that keeps
    // moving would never see the tip.
    if (tool == st.suppressed || tool == st.pending || (tool == st.shown && !st.tracking))
        return;
    st.suppressed = -1;
    if (!ownerActive(st, st.tools[static_cast<std::size_t>(tool)]))
        return;
    // Worked out before hideTip, which clears `shown`. The subtraction is unsigned and holds when
    // the tick count wraps: hidden at 0xFFFFFFF0 and now at 0x10 gives 32 ms.
    const bool quick = (st.shown >= 0 && !st.tracking) ||
                       (st.everHidden && GetTickCount() - st.hideTick < static_cast<DWORD>(st.delays[TTDT_RESHOW]));
    if (!st.tracking)
        hideTip(st);
    st.pending = tool;
    const int delay = quick ? st.delays[TTDT_RESHOW] : st.delays[TTDT_INITIAL];
    // Setting a timer whose id is in use replaces it, so moving from a pending tool to another
    // starts the wait anew.
    SetTimer(st.hwnd, kShowTimer, static_cast<UINT>(std::max(delay, 1)), nullptr);
}

void onDismiss(ToolTipState& st) {
    if (st.tracking)
        return;
    // Noted before the two calls below clear the indexes. With nothing shown or pending the
    // earlier value stays, so a second click does not lift the suppression.
    if (st.shown >= 0 || st.pending >= 0)
        st.suppressed = st.shown >= 0 ? st.shown : st.pending;
    cancelPending(st);
    hideTip(st);
}

void relayEvent(ToolTipState& st, const MSG* msg) {
    if (!msg)
        return;
    const UINT m = msg->message;
    if (m == WM_MOUSEMOVE) {
        onPointer(st, msg->hwnd, POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
    } else if (m == WM_NCMOUSEMOVE) {
        POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        // WM_NCMOUSEMOVE carries screen coordinates and WM_MOUSEMOVE client ones; toolAt expects
        // client ones.
        ScreenToClient(msg->hwnd, &p);
        onPointer(st, msg->hwnd, p);
    } else if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
               m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK || (m >= WM_KEYFIRST && m <= WM_KEYLAST)) {
        onDismiss(st);
    }
}

void onTimer(ToolTipState& st, UINT_PTR id) {
    if (id == kShowTimer) {
        // Window timers repeat until killed, and this one is meant to fire once.
        KillTimer(st.hwnd, kShowTimer);
        const int tool = st.pending;
        st.pending = -1;
        // The pointer may have left during the delay without a message reaching the tip, so the
        // real cursor decides.
        if (tool >= 0 && cursorOverTool(st.tools[static_cast<std::size_t>(tool)]))
            showTip(st, tool, false);
    } else if (id == kAutoPopTimer) {
        // Taken before hideTip clears `shown`. Without it the next move inside the tool would
        // bring the timed-out tip straight back.
        st.suppressed = st.shown;
        hideTip(st);
    } else if (id == kLeaveTimer) {
        if (st.shown >= 0 && !st.tracking && !cursorOverTool(st.tools[static_cast<std::size_t>(st.shown)]))
            hideTip(st);
    }
}

// --- TipTool records in and out ---

void readTool(TipTool& tool, const TOOLINFO* ti) {
    tool.flags = ti->uFlags;
    tool.hwnd = ti->hwnd;
    tool.id = ti->uId;
    tool.rect = ti->rect;
    setToolText(tool, ti->lpszText, ti->hinst);
    // The smallest record ends before lParam, so the field must not be read from it.
    tool.lParam = ti->cbSize >= TTTOOLINFO_V2_SIZE ? ti->lParam : 0;
}

// Fills the caller's record; a plain text is copied into the caller's
// buffer (lpszText, 80 bytes as for TTN_GETDISPINFO) when it gives one.
void writeTool(const TipTool& tool, TOOLINFO* ti) {
    ti->uFlags = tool.flags;
    ti->hwnd = tool.hwnd;
    ti->uId = tool.id;
    ti->rect = tool.rect;
    ti->hinst = tool.hinst;
    if (tool.kind == TextKind::Callback) {
        ti->lpszText = LPSTR_TEXTCALLBACK;
    } else if (tool.kind == TextKind::Resource) {
        // The id goes back in the pointer's place, the same form in which setToolText takes it.
        ti->lpszText = reinterpret_cast<char*>(static_cast<std::uintptr_t>(tool.resource));
    } else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti->lpszText)) {
        // At most 79 characters and the terminator, to fill no more than 80 bytes.
        const std::size_t n = std::min<std::size_t>(tool.text.size(), 79);
        std::memcpy(ti->lpszText, tool.text.data(), n);
        ti->lpszText[n] = 0;
    }
    if (ti->cbSize >= TTTOOLINFO_V2_SIZE)
        ti->lParam = tool.lParam;
}

void removeTool(ToolTipState& st, int index) {
    if (st.shown == index)
        hideTip(st);
    if (st.pending == index)
        cancelPending(st);
    // A copy, since the flags and the window are still needed after the erase.
    const TipTool tool = st.tools[static_cast<std::size_t>(index)];
    st.tools.erase(st.tools.begin() + index);
    // Keeps the three indexes on their tools: when tool 1 goes, a pending 3 becomes 2 and a
    // suppressed 1 becomes -1.
    for (int* slot : {&st.shown, &st.pending, &st.suppressed}) {
        if (*slot == index)
            *slot = -1;
        else if (*slot > index)
            --*slot;
    }
    // Only after the erase, as unhookWindow keeps the hook while a listed tool wants it.
    if (tool.flags & TTF_SUBCLASS)
        unhookWindow(st, subclassTarget(tool));
}

LRESULT addTool(ToolTipState& st, const TOOLINFO* ti) {
    if (!validSize(ti))
        return FALSE;
    // A tool with the same window and id is overwritten, not added twice, so the pair stays unique
    // for findTool.
    int index = findTool(st, ti);
    if (index < 0) {
        st.tools.emplace_back();
        index = static_cast<int>(st.tools.size()) - 1;
    }
    readTool(st.tools[static_cast<std::size_t>(index)], ti);
    if (ti->uFlags & TTF_SUBCLASS)
        hookWindow(st.hwnd, subclassTarget(st.tools[static_cast<std::size_t>(index)]));
    return TRUE;
}

void setDelay(ToolTipState& st, WPARAM kind, LPARAM lParam) {
    // The low word is read as signed, so 0xFFFF is -1, which asks for the default.
    int ms = static_cast<std::int16_t>(LOWORD(lParam));
    if (kind == TTDT_AUTOMATIC) {
        // One value sets all three: 200 gives an initial delay of 200, autopop 2000 and reshow 40.
        const int base = ms < 0 ? 500 : ms;
        st.delays[TTDT_INITIAL] = base;
        st.delays[TTDT_AUTOPOP] = base * 10;
        st.delays[TTDT_RESHOW] = base / 5;
        return;
    }
    // Also keeps the index inside the arrays; the value is unsigned, so there is no lower bound to
    // test.
    if (kind > TTDT_INITIAL)
        return;
    static const int defaults[4] = {500, 100, 5000, 500};
    st.delays[kind] = ms < 0 ? defaults[kind] : ms;
}

void onDestroy(ToolTipState& st) {
    cancelPending(st);
    KillTimer(st.hwnd, kAutoPopTimer);
    KillTimer(st.hwnd, kLeaveTimer);
    std::vector<TipTool> tools;
    // Empties the state's list first, so unhookWindow finds no tool that still wants its window.
    tools.swap(st.tools);
    st.shown = st.pending = st.suppressed = -1;
    for (const TipTool& t : tools)
        if (t.flags & TTF_SUBCLASS)
            unhookWindow(st, subclassTarget(t));
    if (st.boldFont)
        DeleteObject(st.boldFont);
    st.boldFont = nullptr;
}

void onSetFont(ToolTipState& st, WPARAM wParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
    // The bold font was derived from the old text font; titleFont makes a new one when next
    // needed. The caller's font is not deleted.
    if (st.boldFont)
        DeleteObject(st.boldFont);
    st.boldFont = nullptr;
}

LRESULT onHitTest(const ToolTipState& st) {
    // Lets the mouse through to the window below, so the tip does not come between the pointer and
    // its tool.
    if (st.shown >= 0 && (st.tools[static_cast<std::size_t>(st.shown)].flags & TTF_TRANSPARENT))
        return HTTRANSPARENT;
    return HTCLIENT;
}

void activate(ToolTipState& st, WPARAM wParam) {
    st.active = wParam != 0;
    // Takes down a tracking tip too. Turning the tip on shows nothing until the next pointer move
    // or TTM_TRACKACTIVATE.
    if (!st.active) {
        cancelPending(st);
        hideTip(st);
    }
}

void delTool(ToolTipState& st, LPARAM lParam) {
    const int i = findTool(st, reinterpret_cast<const TOOLINFO*>(lParam));
    if (i >= 0)
        removeTool(st, i);
}

void newToolRect(ToolTipState& st, LPARAM lParam) {
    const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
    const int i = findTool(st, ti);
    // A tip that shows stays where it is; the new rectangle counts from the next look at the
    // cursor.
    if (i >= 0)
        st.tools[static_cast<std::size_t>(i)].rect = ti->rect;
}

// TTM_GETTOOLINFO and TTM_GETCURRENTTOOL.
LRESULT getToolInfo(const ToolTipState& st, UINT message, LPARAM lParam) {
    auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
    const int i = message == TTM_GETCURRENTTOOL ? st.shown : findTool(st, ti);
    if (i < 0)
        return FALSE;
    // For TTM_GETCURRENTTOOL the record may be null: the answer then only tells whether a tip
    // shows.
    if (validSize(ti))
        writeTool(st.tools[static_cast<std::size_t>(i)], ti);
    return TRUE;
}

LRESULT enumTools(const ToolTipState& st, WPARAM wParam, LPARAM lParam) {
    auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
    if (!validSize(ti) || wParam >= st.tools.size())
        return FALSE;
    writeTool(st.tools[wParam], ti);
    return TRUE;
}

void setToolInfo(ToolTipState& st, LPARAM lParam) {
    const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
    const int i = findTool(st, ti);
    if (i >= 0)
        readTool(st.tools[static_cast<std::size_t>(i)], ti);
}

LRESULT hitTest(const ToolTipState& st, LPARAM lParam) {
    auto* hi = reinterpret_cast<TTHITTESTINFO*>(lParam);
    if (!hi)
        return FALSE;
    const int i = toolAt(st, hi->hwnd, hi->pt);
    if (i < 0)
        return FALSE;
    // The record is filled only when its size is valid, but the hit is reported either way.
    if (validSize(&hi->ti))
        writeTool(st.tools[static_cast<std::size_t>(i)], &hi->ti);
    return TRUE;
}

LRESULT getText(ToolTipState& st, WPARAM wParam, LPARAM lParam) {
    auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
    int i = findTool(st, ti);
    if (i < 0 || !ti->lpszText)
        return 0;
    // The caller's buffer size with its terminator, 80 when not given. It is thus at least 1 and
    // `size - 1` cannot wrap; a size of 10 copies 9 characters.
    const std::size_t size = wParam ? wParam : 80;
    // May ask the tool's window. If the tool is deleted meanwhile, the caller gets an empty text
    // and 0.
    const std::string text = toolText(st, i);
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(ti->lpszText, text.data(), n);
    ti->lpszText[n] = 0;
    return static_cast<LRESULT>(n);
}

void updateTipText(ToolTipState& st, LPARAM lParam) {
    const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
    int i = findTool(st, ti);
    if (i < 0)
        return;
    setToolText(st.tools[static_cast<std::size_t>(i)], ti->lpszText, ti->hinst);
    // Goes through the whole of showTip, so the size follows the new text, TTN_SHOW is sent again
    // and an ordinary tip's autopop time starts over.
    if (i == st.shown)
        showTip(st, i, st.tracking);
}

void update(ToolTipState& st) {
    if (st.shown >= 0)
        showTip(st, st.shown, st.tracking);
}

LRESULT windowFromPoint(LPARAM lParam) {
    const auto* p = reinterpret_cast<const POINT*>(lParam);
    return p ? reinterpret_cast<LRESULT>(WindowFromPoint(*p)) : 0;
}

void trackActivate(ToolTipState& st, WPARAM wParam, LPARAM lParam) {
    if (!wParam) {
        // Only a tracking tip is hidden; one the pointer brought up stays.
        if (st.tracking)
            hideTip(st);
        return;
    }
    const int i = findTool(st, reinterpret_cast<const TOOLINFO*>(lParam));
    if (i < 0 || !st.active)
        return;
    // Whatever shows is hidden first, so its tool hears TTN_POP before the new one hears TTN_SHOW.
    hideTip(st);
    showTip(st, i, true);
}

void trackPosition(ToolTipState& st, LPARAM lParam) {
    // Kept even when nothing is tracked, so the position may be given before the tip is activated.
    // The words are signed, as screen coordinates can be negative.
    st.trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Moves the tip with the text it already has, without asking the tool's window again.
    if (st.tracking && st.shown >= 0)
        layoutTip(st, st.shown, st.shownText);
}

void setBackColor(ToolTipState& st, WPARAM wParam) {
    st.back = static_cast<COLORREF>(wParam);
    st.ownBack = true;
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void setTextColor(ToolTipState& st, WPARAM wParam) {
    st.fore = static_cast<COLORREF>(wParam);
    st.ownFore = true;
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

LRESULT setMaxTipWidth(ToolTipState& st, LPARAM lParam) {
    const int old = st.maxWidth;
    // Takes effect at the next layout; a tip that shows keeps its size.
    st.maxWidth = static_cast<int>(lParam);
    return old;
}

void setMargin(ToolTipState& st, LPARAM lParam) {
    // Negative sides count as 0, and a null pointer leaves the margin as it was.
    if (const auto* r = reinterpret_cast<const RECT*>(lParam))
        st.margin = RECT{std::max(0, r->left), std::max(0, r->top), std::max(0, r->right), std::max(0, r->bottom)};
}

void getMargin(const ToolTipState& st, LPARAM lParam) {
    if (auto* r = reinterpret_cast<RECT*>(lParam))
        *r = st.margin;
}

// Unlike onDismiss this suppresses no tool, so the next pointer move may bring the tip back, and
// it hides a tracking tip as well.
void pop(ToolTipState& st) {
    cancelPending(st);
    hideTip(st);
}

void setTitle(ToolTipState& st, WPARAM wParam, LPARAM lParam) {
    st.titleIcon = wParam;
    st.title = lParam ? boundedCopy(reinterpret_cast<const char*>(lParam), 99) : std::string();
}

// The tip's own messages, one line a message.
LRESULT handleTipMessage(ToolTipState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TTM_ACTIVATE: activate(st, wParam); return 0;
    case TTM_SETDELAYTIME: setDelay(st, wParam, lParam); return 0;
    // The unsigned comparison keeps the index within the four slots.
    case TTM_GETDELAYTIME: return wParam <= TTDT_INITIAL ? st.delays[wParam] : 0;
    case TTM_ADDTOOL: return addTool(st, reinterpret_cast<const TOOLINFO*>(lParam));
    case TTM_DELTOOL: delTool(st, lParam); return 0;
    case TTM_NEWTOOLRECT: newToolRect(st, lParam); return 0;
    case TTM_RELAYEVENT: relayEvent(st, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_GETTOOLINFO:
    case TTM_GETCURRENTTOOL: return getToolInfo(st, message, lParam);
    case TTM_ENUMTOOLS: return enumTools(st, wParam, lParam);
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(st.tools.size());
    case TTM_SETTOOLINFO: setToolInfo(st, lParam); return 0;
    case TTM_HITTEST: return hitTest(st, lParam);
    case TTM_GETTEXT: return getText(st, wParam, lParam);
    case TTM_UPDATETIPTEXT: updateTipText(st, lParam); return 0;
    case TTM_UPDATE: update(st); return 0;
    case TTM_WINDOWFROMPOINT: return windowFromPoint(lParam);
    case TTM_TRACKACTIVATE: trackActivate(st, wParam, lParam); return 0;
    case TTM_TRACKPOSITION: trackPosition(st, lParam); return 0;
    case TTM_SETTIPBKCOLOR: setBackColor(st, wParam); return 0;
    case TTM_SETTIPTEXTCOLOR: setTextColor(st, wParam); return 0;
    case TTM_GETTIPBKCOLOR: return static_cast<LRESULT>(backColor(st));
    case TTM_GETTIPTEXTCOLOR: return static_cast<LRESULT>(foreColor(st));
    case TTM_SETMAXTIPWIDTH: return setMaxTipWidth(st, lParam);
    case TTM_GETMAXTIPWIDTH: return st.maxWidth;
    case TTM_SETMARGIN: setMargin(st, lParam); return 0;
    case TTM_GETMARGIN: getMargin(st, lParam); return 0;
    case TTM_POP: pop(st); return 0;
    case TTM_SETTITLE: setTitle(st, wParam, lParam); return TRUE;
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

// One line a message; the tip's own messages go on to handleTipMessage.
LRESULT handle(ToolTipState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Adds the two styles whatever the creator passed, which keeps the tip off the taskbar and
        // above ordinary windows.
        SetWindowLongPtr(st.hwnd, GWL_EXSTYLE,
                         GetWindowLongPtr(st.hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
        return 0;
    case WM_DESTROY: onDestroy(st); return 0;
    case WM_SETFONT: onSetFont(st, wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    // A click on the tip must not take the activation from the tool's window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return onHitTest(st);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The pointer has reached the tip itself, which then gets out of the way; a tracking tip
        // stays, as its owner moves it.
        if (!st.tracking)
            onDismiss(st);
        return 0;
    case WM_TIMER: onTimer(st, wParam); return 0;
    // Nothing is erased beforehand, because paintTip fills every row of the shape; this avoids
    // flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return paintControl(st, paintTip);
    default: return handleTipMessage(st, message, wParam, lParam);
    }
}

}  // namespace

LRESULT toolTipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<ToolTipState>(hwnd, message, wParam, lParam, &handle);
}

void registerToolTipClass() { registerControlClass(TOOLTIPS_CLASS, &toolTipWindowProc, nullptr); }

}  // namespace win
