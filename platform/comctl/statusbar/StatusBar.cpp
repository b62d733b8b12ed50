/*
 * Draws and runs a status bar: a row of parts with text, an icon or owner drawing, or one simple
 * part across the bar. Messages reach handle with the bar's StatusBarControl record, after
 * controlTipMessage has had the first look at them. Handlers change the record and invalidate the
 * window, and paint later draws from the record. Part rectangles are not stored: partRect works
 * them out from the right edges, the client area and the grip when they are needed. The tip tools
 * do carry rectangles, so changes to size, parts or mode also go through syncTips.
 */
#include "platform/comctl/statusbar/StatusBar.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/comctl/tooltip/ControlTips.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win {

namespace {

constexpr int kBorderX = 0;  // SB_GETBORDERS: left and right
constexpr int kBorderY = 2;  // top and bottom
constexpr int kBetween = 2;  // between parts
// Keeps a text's length within the low word of textInfo's answer; the kind fills the high word.
constexpr std::size_t kMaxText = 0x7fff;

struct StatusPart {
    // Client x where the part ends; -1 reaches to the end of the bar, before the grip.
    int right = -1;
    std::string text;
    // The SBT_ bits, taken from bits 8 to 15 of SB_SETTEXT's wParam; 0 is plain sunken text.
    UINT kind = 0;
    ULONG_PTR data = 0;    // the owner-drawn value
    HICON icon = nullptr;  // the caller's, never destroyed here
    std::string tip;       // SB_SETTIPTEXT
};

// The record behind one status bar.
struct StatusBarControl {
    HWND hwnd = nullptr;
    // Never empty: it starts with one part and setParts refuses a count of 0.
    std::vector<StatusPart> parts = std::vector<StatusPart>(1);
    StatusPart simple;
    bool simpleMode = false;
    int minHeight = 0;
    HFONT font = nullptr;  // the caller's (WM_SETFONT)
    HWND tip = nullptr;    // SBT_TOOLTIPS: the parts' tips
    std::vector<ControlTipTool> tipTools;
    int busy = 0;
    // Read after messages to the parent, whose handler may destroy the bar; once it is set, paint
    // draws no further parts and no grip.
    bool dead = false;
};

DWORD statusStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

int gripSize() { return GetSystemMetrics(SM_CXVSCROLL); }

// The grip also shortens the last part and takes presses, so layout, painting and mouse handling
// must share this one answer.
bool hasGrip(const StatusBarControl& st) {
    if (!(statusStyle(st.hwnd) & SBARS_SIZEGRIP))
        return false;
    // No grip while the top-level cannot be sized or is maximised.
    HWND top = GetAncestor(st.hwnd, GA_ROOT);
    return top && (GetWindowLongPtr(top, GWL_STYLE) & WS_THICKFRAME) && !IsZoomed(top);
}

RECT gripRect(const StatusBarControl& st) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    r.left = r.right - gripSize();
    return r;
}

// The part's rectangle in client coordinates.
RECT partRect(const StatusBarControl& st, int index) {
    RECT client;
    GetClientRect(st.hwnd, &client);
    // The grip takes its width from the end. With a client width of 400, a grip of 17 and right
    // edges 100, 200 and -1, end is 383 and the parts run 0..100, 102..200 and 202..383.
    const int end = client.right - kBorderX - (hasGrip(st) ? gripSize() : 0);
    RECT r{kBorderX, client.top + kBorderY, end, client.bottom - kBorderY};
    if (st.simpleMode)
        return r;
    if (index > 0) {
        const int prev = st.parts[static_cast<std::size_t>(index - 1)].right;
        r.left = prev < 0 ? end : std::min(prev + kBetween, end);
    }
    const int right = st.parts[static_cast<std::size_t>(index)].right;
    r.right = right < 0 ? end : std::min(right, end);
    // Keeps the width from going negative: edges 100 and 100 put the second part's left at 102 and
    // its right at 100, which becomes 102, an empty part.
    r.right = std::max(r.right, r.left);
    return r;
}

HGDIOBJ fontOf(const StatusBarControl& st) {
    return st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT);
}

// The bar's height: the text (or SB_SETMINHEIGHT) inside the borders.
int barHeight(const StatusBarControl& st) {
    HDC dc = GetDC(st.hwnd);
    HGDIOBJ old = SelectObject(dc, fontOf(st));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(st.hwnd, dc);
    // Text 13 high gives 17 inside the borders and 21 in all; a minimum height of 30 gives 34.
    return std::max<int>(tm.tmHeight + 4, st.minHeight) + 2 * kBorderY;
}

// Follows the parent's client area: full width at its bottom (or top).
void place(StatusBarControl& st) {
    const DWORD style = statusStyle(st.hwnd);
    HWND parent = GetParent(st.hwnd);
    if (!parent || (style & CCS_NORESIZE) || (style & CCS_NOPARENTALIGN))
        return;
    RECT pc;
    GetClientRect(parent, &pc);
    const int h = barHeight(st);
    // CCS_BOTTOM is 3 and covers both placement bits, so CCS_TOP (1) has to match exactly, and a
    // style with neither bit counts as bottom.
    const bool top = (style & CCS_BOTTOM) == CCS_TOP;
    // The rectangle depends on the parent, the font and the minimum height, not on the bar's
    // present size, so a WM_SIZE caused by this move works out the same rectangle again.
    MoveWindow(st.hwnd, 0, top ? 0 : pc.bottom - h, pc.right, h, TRUE);
}

// The pieces share one rectangle and differ in alignment alone, so long ones can overlap. "Ln
// 4\tINS" puts "Ln 4" at the left and "INS" in the centre; "\t\tINS" has two empty pieces and puts
// "INS" at the right.
void drawText(HDC dc, RECT r, const std::string& text) {
    // Tabs split the text: left, then centred, then right.
    const UINT aligns[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    std::size_t start = 0;
    // start may equal the length, as after a trailing tab; substr then gives an empty piece.
    for (int piece = 0; piece < 3 && start <= text.size(); ++piece) {
        std::size_t tab = text.find('\t', start);
        // The third piece takes the rest of the text, further tabs included.
        if (piece == 2)
            tab = std::string::npos;
        const std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        RECT box = r;
        DrawText(dc, part.c_str(), static_cast<int>(part.size()), &box,
                 aligns[piece] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
}

void paintPart(StatusBarControl& st, HDC dc, const StatusPart& part, int index) {
    RECT r = partRect(st, index);
    if (!(part.kind & SBT_NOBORDERS)) {
        RECT edge = r;
        DrawEdge(dc, &edge, (part.kind & SBT_POPOUT) ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT);
    }
    if (part.kind & SBT_OWNERDRAW) {
        HWND parent = GetParent(st.hwnd);
        if (!parent)
            return;
        DRAWITEMSTRUCT di;
        di.CtlID = static_cast<UINT>(GetDlgCtrlID(st.hwnd));
        di.itemID = static_cast<UINT>(index);
        di.itemAction = ODA_DRAWENTIRE;
        di.hwndItem = st.hwnd;
        di.hDC = dc;
        // One pixel in on each side, within the edge drawn above.
        di.rcItem = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        di.itemData = part.data;
        SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    RECT inner{r.left + 3, r.top + 1, r.right - 3, r.bottom - 1};
    if (part.icon) {
        // A low bar shrinks the icon. With an inner height of 18 and 16-pixel icons, 2 pixels are
        // spare and the icon starts 1 below the top.
        const int size = std::min<int>(GetSystemMetrics(SM_CXSMICON), inner.bottom - inner.top);
        DrawIconEx(dc, inner.left, inner.top + (inner.bottom - inner.top - size) / 2, part.icon, size, size, 0, nullptr,
                   DI_NORMAL);
        inner.left += size + 2;
    }
    drawText(dc, inner, part.text);
}

void paint(StatusBarControl& st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    RECT client;
    GetClientRect(st.hwnd, &client);
    // WM_ERASEBKGND answers 1 without painting, so the whole background has to be filled here.
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = SelectObject(dc, fontOf(st));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (st.simpleMode) {
        // partRect ignores the index in simple mode; an owner-drawing parent gets this 0 as
        // itemID.
        paintPart(st, dc, st.simple, 0);
    } else {
        // A parent may change the parts while it draws one.
        const std::vector<StatusPart> parts = st.parts;
        for (std::size_t i = 0; i < parts.size() && !st.dead; ++i)
            paintPart(st, dc, parts[i], static_cast<int>(i));
    }
    if (!st.dead && hasGrip(st)) {
        RECT g = gripRect(st);
        DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    SelectObject(dc, old);
    EndPaint(st.hwnd, &ps);
}

// Takes the low byte as the part and leaves the kind bits above it out: 0x1002 means part 2, drawn
// by its owner. Null means there is no such part. The pointer may lead into the vector, so it must
// not be kept across setParts.
StatusPart* partAt(StatusBarControl& st, WPARAM which) {
    const UINT index = static_cast<UINT>(which) & 0xff;
    if (index == SB_SIMPLEID)
        return &st.simple;
    return index < st.parts.size() ? &st.parts[index] : nullptr;
}

LRESULT setText(StatusBarControl& st, WPARAM wParam, LPARAM lParam) {
    StatusPart* part = partAt(st, wParam);
    if (!part)
        return FALSE;
    // The kind is replaced along with the text, so a later plain SB_SETTEXT ends owner drawing.
    part->kind = static_cast<UINT>(wParam) & 0xff00;
    if (part->kind & SBT_OWNERDRAW) {
        part->data = static_cast<ULONG_PTR>(lParam);
        part->text.clear();
    } else {
        const char* text = reinterpret_cast<const char*>(lParam);
        part->text.assign(text ? text : "", text ? strnlen(text, kMaxText) : 0);
        part->data = 0;
    }
    InvalidateRect(st.hwnd, nullptr, FALSE);
    return TRUE;
}

// Serves SB_GETTEXT and, with a null out, SB_GETTEXTLENGTH. For "Ready" in an SBT_POPOUT part the
// answer is 0x02000005. An owner-drawn part answers its data value, or a length of 0 with its kind
// when out is null.
LRESULT textInfo(StatusBarControl& st, WPARAM which, char* out) {
    StatusPart* part = partAt(st, which);
    if (!part)
        return 0;
    if (part->kind & SBT_OWNERDRAW)
        return out ? static_cast<LRESULT>(part->data) : MAKELPARAM(0, static_cast<int>(part->kind));
    // Writes the length plus 1 chars, so the caller must size the buffer beforehand, by
    // SB_GETTEXTLENGTH for instance.
    if (out) {
        part->text.copy(out, part->text.size());
        out[part->text.size()] = '\0';
    }
    return MAKELPARAM(static_cast<int>(part->text.size()), static_cast<int>(part->kind));
}

// Right edges must not go back (-1, "to the end", only last).
LRESULT setParts(StatusBarControl& st, WPARAM count, const int* edges) {
    if (!edges || count == 0 || count > static_cast<WPARAM>(kMaxStatusParts))
        return FALSE;
    // Checks the whole list before touching the parts, so a refusal changes nothing. Edges 100,
    // 100, -1 pass; 100, 50 and 100, -1, 200 are refused.
    for (WPARAM i = 0; i < count; ++i) {
        if (edges[i] == -1) {
            if (i + 1 != count)
                return FALSE;
        } else if (edges[i] < 0 || (i > 0 && edges[i] < edges[i - 1])) {
            return FALSE;
        }
    }
    // Parts that remain keep their text, icon and tip; added ones start empty.
    st.parts.resize(count);
    for (WPARAM i = 0; i < count; ++i)
        st.parts[i].right = edges[i];
    InvalidateRect(st.hwnd, nullptr, FALSE);
    return TRUE;
}

// Copies at most room edges but answers the full count. In simple mode the answer is 1, though the
// edges copied are still those of the parts.
LRESULT getParts(const StatusBarControl& st, WPARAM room, int* out) {
    if (out)
        for (std::size_t i = 0; i < std::min<std::size_t>(room, st.parts.size()); ++i)
            out[i] = st.parts[i].right;
    return st.simpleMode ? 1 : static_cast<LRESULT>(st.parts.size());
}

void onButtonDown(StatusBarControl& st, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT g = gripRect(st);
    // hasGrip also makes sure that the top-level window exists, which the lines below rely on.
    if (!hasGrip(st) || p.x < g.left)
        return;
    HWND top = GetAncestor(st.hwnd, GA_ROOT);
    ClientToScreen(st.hwnd, &p);
    // HTBOTTOMRIGHT is 17 and HTLEFT 10, so this is SC_SIZE + 8, sizing from the bottom right
    // corner. The message takes screen coordinates, hence ClientToScreen.
    SendMessage(top, WM_SYSCOMMAND, SC_SIZE + (HTBOTTOMRIGHT - HTLEFT + 1), MAKELPARAM(p.x, p.y));
}

// WM_SETCURSOR carries no position, so the cursor's own is asked for.
bool overGrip(const StatusBarControl& st) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(st.hwnd, &p);
    return hasGrip(st) && p.x >= gripRect(st).left;
}

// One tool per part with a tip text, over the part.
void syncTips(StatusBarControl& st) {
    if (!st.tip)
        return;
    // Stays empty in simple mode, so that no part's tip is offered over the simple text.
    std::vector<ControlTipTool> tools;
    if (!st.simpleMode)
        for (std::size_t i = 0; i < st.parts.size(); ++i)
            if (!st.parts[i].tip.empty()) {
                ControlTipTool tool;
                tool.id = i;
                tool.rect = partRect(st, static_cast<int>(i));
                tool.callback = false;
                tool.text = st.parts[i].tip;
                tools.push_back(tool);
            }
    setControlTipTools(st.tip, st.hwnd, tools, &st.tipTools);
}

// The text is stored even without a tooltip window, when syncTips does nothing. There is no case
// for SB_SIMPLEID as in partAt: tips belong to the parts.
LRESULT setTipText(StatusBarControl& st, WPARAM which, const char* text) {
    const std::size_t index = which & 0xff;
    if (index >= st.parts.size())
        return FALSE;
    st.parts[index].tip.assign(text ? text : "", text ? strnlen(text, kMaxText) : 0);
    syncTips(st);
    return TRUE;
}

// The low word is the part, the high word the buffer size with its terminator. The tip "Caps Lock"
// with room for 5 yields "Caps" and answers 4.
LRESULT getTipText(const StatusBarControl& st, WPARAM which, char* out) {
    const std::size_t index = LOWORD(which);
    const std::size_t room = HIWORD(which);
    if (!out || room == 0 || index >= st.parts.size())
        return 0;
    const std::string& tip = st.parts[index].tip;
    const std::size_t n = std::min(tip.size(), room - 1);
    tip.copy(out, n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT handle(StatusBarControl& st, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT tipAnswer = 0;
    const bool tips = (statusStyle(st.hwnd) & SBT_TOOLTIPS) != 0;
    if (controlTipMessage(&st.tip, st.hwnd, tips, message, wParam, lParam, &tipAnswer))
        return tipAnswer;
    switch (message) {
    case WM_CREATE: place(st); return 0;
    case SB_SETTIPTEXT: return setTipText(st, wParam, reinterpret_cast<const char*>(lParam));
    case SB_GETTIPTEXT: return getTipText(st, wParam, reinterpret_cast<char*>(lParam));
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(st); return 0;
    case WM_SIZE:
        // The size in the message is not used, as place reads the parent's client area. syncTips
        // comes after it because the tip rectangles follow from the new size.
        place(st);
        syncTips(st);
        InvalidateRect(st.hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        place(st);
        if (lParam)
            InvalidateRect(st.hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    // Makes part 0 plain sunken text, whatever kind it had.
    case WM_SETTEXT: setText(st, 0, lParam); return TRUE;
    case WM_LBUTTONDOWN: onButtonDown(st, lParam); return 0;
    case WM_SETCURSOR:
        if (overGrip(st)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        break;
    case SB_SETTEXT: return setText(st, wParam, lParam);
    case SB_GETTEXT: return textInfo(st, wParam, reinterpret_cast<char*>(lParam));
    case SB_GETTEXTLENGTH: return textInfo(st, wParam, nullptr);
    case SB_SETPARTS: {
        const LRESULT set = setParts(st, wParam, reinterpret_cast<const int*>(lParam));
        syncTips(st);
        return set;
    }
    case SB_GETPARTS: return getParts(st, wParam, reinterpret_cast<int*>(lParam));
    case SB_GETBORDERS:
        if (int* b = reinterpret_cast<int*>(lParam)) {
            b[0] = kBorderX;
            b[1] = kBorderY;
            b[2] = kBetween;
            return TRUE;
        }
        return FALSE;
    // Stored only: the height changes at the next place, on WM_SIZE or WM_SETFONT. A value that is
    // negative as an int becomes 0.
    case SB_SETMINHEIGHT: st.minHeight = std::clamp(static_cast<int>(wParam), 0, 0x7fff); return 0;
    case SB_SIMPLE:
        st.simpleMode = wParam != 0;
        syncTips(st);
        InvalidateRect(st.hwnd, nullptr, FALSE);
        return 0;
    case SB_ISSIMPLE: return st.simpleMode ? TRUE : FALSE;
    case SB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        const int index = static_cast<int>(wParam);
        // partRect indexes the vector unchecked, so the range is settled here; simple mode has
        // just index 0.
        if (!out || index < 0 || (st.simpleMode ? index > 0 : index >= static_cast<int>(st.parts.size())))
            return FALSE;
        *out = partRect(st, index);
        return TRUE;
    }
    case SB_SETICON:
        if (StatusPart* part = partAt(st, wParam)) {
            // The handle itself is kept, so the caller must keep the icon alive while the part
            // shows it; null removes it.
            part->icon = reinterpret_cast<HICON>(lParam);
            InvalidateRect(st.hwnd, nullptr, FALSE);
            return TRUE;
        }
        return FALSE;
    case SB_GETICON: {
        StatusPart* part = partAt(st, wParam);
        return reinterpret_cast<LRESULT>(part ? part->icon : nullptr);
    }
    default: break;
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT statusBarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<StatusBarControl>(hwnd, message, wParam, lParam, &handle);
}

void registerStatusBarClass() {
    registerControlClass(STATUSCLASSNAME, &statusBarWindowProc, LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace win
