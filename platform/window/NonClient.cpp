// Frames drawn by the window layer: the non-client size of each style, the
// hit codes of its parts, the classic caption with its buttons, borders and
// edges, and the press of a caption button.
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

namespace win {

namespace {

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask must match; testing for
// nonzero would take a plain border for a caption.
bool hasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The order matters because the styles overlap: a captioned window carries the WS_BORDER bit too
// and must get the dialog or sizing width, so the thin border is tested last.
int frameWidth(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// The parts of a frame in window coordinates.
struct FrameLayout {
    // Width of the outer border on each side, without the sunken client edge.
    int frame = 0;
    RECT caption;                    // empty without a caption; the bar without its bottom line
    RECT icon;                       // empty without a system-menu icon
    RECT close, maximize, minimize;  // empty when absent
    RECT menuBar;
    RECT vscroll, hscroll;
    RECT client;
};

// Works inward from the outer rectangle: border, caption, menu bar, client edge, scroll bars, and
// what remains is the client area. Sizing, painting and hit testing all take their geometry from
// here, so a change shows in all three alike. It reads the styles, the menu and the outer
// rectangle but not the stored client rectangle, which lets defaultNonClient call it before one
// exists.
FrameLayout layoutOf(const Window* w) {
    FrameLayout l;
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    l.frame = frameWidth(w->style, w->exStyle);
    const int inner = l.frame + ((w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0);
    int top = l.frame;
    if (hasCaption(w->style)) {
        const bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
        const int h = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
        // The caption metric includes the line below the bar. With a frame of 4 and a metric of
        // 19, the bar covers rows 4 to 21, the line is row 22, and the next part starts at 23.
        l.caption = RECT{l.frame, top, width - l.frame, top + h - 1};
        top += h;
        if (w->style & WS_SYSMENU) {
            const int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
            const int bh = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE) - 4;
            // Centres the buttons in the bar: a button 14 high in a bar of 18 starts 2 pixels
            // down.
            const int by = l.caption.top + (l.caption.bottom - l.caption.top - bh) / 2;
            l.close = RECT{l.caption.right - 2 - bw, by, l.caption.right - 2, by + bh};
            // Either style reserves room for both buttons; drawCaption then greys the one whose
            // style is missing. The two touch each other and stand 2 pixels clear of the close
            // button.
            if (!tool && (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
                l.maximize = RECT{l.close.left - 2 - bw, by, l.close.left - 2, by + bh};
                l.minimize = RECT{l.maximize.left - bw, by, l.maximize.left, by + bh};
            }
            // Tool windows and dialog frames keep their system menu style but show no icon, so
            // their title starts further left.
            if (!tool && !(w->exStyle & WS_EX_DLGMODALFRAME)) {
                const int s = GetSystemMetrics(SM_CYSMICON);
                const int iy = l.caption.top + (l.caption.bottom - l.caption.top - s) / 2;
                l.icon = RECT{l.caption.left + 2, iy, l.caption.left + 2 + s, iy + s};
            }
        }
    }
    // A child window gets no menu bar even when its menu field is set: in Win32 that value is a
    // child's control identifier.
    if (w->menu && !(w->style & WS_CHILD)) {
        const int h = GetSystemMetrics(SM_CYMENU);
        l.menuBar = RECT{l.frame, top, width - l.frame, top + h};
        top += h;
    }
    // The top already includes the frame, so just the client edge is added to it. With a frame of
    // 4, an edge of 2 and a caption of 19, the client area starts at x = 6 and y = 25.
    RECT c{inner, top + (inner - l.frame), width - inner, height - inner};
    if ((w->style & WS_VSCROLL) && (w->exStyle & (WS_EX_LEFTSCROLLBAR | WS_EX_LAYOUTRTL))) {
        // The client area gives up the strip first, and the bar then fills what was vacated.
        // Either of the two extended styles puts the bar on the left.
        c.left += GetSystemMetrics(SM_CXVSCROLL);
        l.vscroll = RECT{c.left - GetSystemMetrics(SM_CXVSCROLL), c.top, c.left, c.bottom};
    } else if (w->style & WS_VSCROLL) {
        c.right -= GetSystemMetrics(SM_CXVSCROLL);
        l.vscroll = RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    }
    if (w->style & WS_HSCROLL) {
        c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
        // Spans the client width that the vertical bar has left over, and the vertical bar is then
        // cut to the new bottom. This leaves the square between them that drawFrame fills and
        // defaultNcHitTest reports as HTSIZE.
        l.hscroll = RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
        if (w->style & WS_VSCROLL)
            l.vscroll.bottom = c.bottom;
    }
    // In a window smaller than its frame this rectangle can be inverted, with right below left;
    // defaultNonClient corrects that for its callers.
    l.client = c;
    return l;
}

// TRIVERTEX takes 16-bit channels, so each 8-bit value moves to the high byte: 0xFF becomes
// 0xFF00.
TRIVERTEX vertex(int x, int y, COLORREF c) {
    TRIVERTEX v;
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
    return v;
}

void drawCaption(HDC dc, const Window* w, const FrameLayout& l, bool active) {
    const RECT& c = l.caption;
    // The classic caption: a gradient from the caption colour to its
    // gradient colour, and a line of the face colour below it.
    const TRIVERTEX v[2] = {
        vertex(c.left, c.top, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)),
        vertex(c.right, c.bottom, GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION))};
    // Indices into the vertex array: the upper left corner, then the lower right one.
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
    const RECT line{c.left, c.bottom, c.right, c.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));

    int textLeft = c.left + 2;
    if (!isRectEmpty(l.icon)) {
        // The window's own icons go before those of its class, and at each level the small one is
        // preferred; a large one is scaled down to the icon rectangle.
        HICON icon = w->smallIcon ? w->smallIcon : w->bigIcon;
        if (!icon && w->cls)
            icon = w->cls->smallIcon ? w->cls->smallIcon : w->cls->icon;
        if (icon)
            DrawIconEx(dc, l.icon.left, l.icon.top, icon, l.icon.right - l.icon.left, l.icon.bottom - l.icon.top, 0,
                       nullptr, DI_NORMAL);
        textLeft = l.icon.right + 2;
    }
    const LOGFONT lf = captionFont((w->exStyle & WS_EX_TOOLWINDOW) != 0);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The title ends 2 pixels before the leftmost button present. The list below runs from left to
    // right, so the first rectangle that is not empty is the one to stop at.
    int textRight = c.right - 2;
    for (const RECT* b : {&l.minimize, &l.maximize, &l.close})
        if (!isRectEmpty(*b)) {
            textRight = b->left - 2;
            break;
        }
    RECT text{textLeft, c.top, textRight, c.bottom};
    // DT_NOPREFIX shows an ampersand in the title as it is instead of underlining the next letter.
    DrawText(dc, w->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The font must be out of the DC before it is deleted, because GDI does not delete an object
    // that is still selected.
    SelectObject(dc, old);
    DeleteObject(font);

    // Draws one caption button, or nothing when the layout left it out. pressedButton holds a hit
    // code, so the button whose code equals it appears pushed; trackCaptionButton sets and clears
    // that field.
    auto button = [&](const RECT& r, UINT kind, LRESULT hit, bool enabled) {
        if (isRectEmpty(r))
            return;
        RECT b = r;
        UINT state = kind | (w->pressedButton == hit ? DFCS_PUSHED : 0u) | (enabled ? 0u : DFCS_INACTIVE);
        DrawFrameControl(dc, &b, DFC_CAPTION, state);
    };
    button(l.minimize, DFCS_CAPTIONMIN, HTMINBUTTON, (w->style & WS_MINIMIZEBOX) != 0);
    button(l.maximize, (w->style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, HTMAXBUTTON,
           (w->style & WS_MAXIMIZEBOX) != 0);
    // A class with CS_NOCLOSE gets a greyed button. Greying affects the drawing alone:
    // defaultNcHitTest still answers HTCLOSE there.
    button(l.close, DFCS_CAPTIONCLOSE, HTCLOSE, !(w->cls && (w->cls->style & CS_NOCLOSE)));
}

void drawFrame(HDC dc, const Window* w, const FrameLayout& l, bool active) {
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    RECT r{0, 0, width, height};
    if (w->style & (WS_THICKFRAME | WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
        // BF_ADJUST shrinks the rectangle by the two-pixel edge just drawn, which is why the loop
        // below starts at 2. A frame of 4 gets two more rings of one pixel each.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        HBRUSH fill = GetSysColorBrush((w->style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                                  : COLOR_3DFACE);
        for (int i = 2; i < l.frame; ++i) {
            FrameRect(dc, &r, fill);
            r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
    } else if (w->style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        const int e = GetSystemMetrics(SM_CXEDGE);
        // The sunken edge encloses the scroll bars as well. The client rectangle has already lost
        // their strips, so each side with a bar is moved out to the bar's far side.
        RECT edge{l.client.left - e, l.client.top - e, l.client.right + e, l.client.bottom + e};
        if (!isRectEmpty(l.vscroll) && l.vscroll.left < l.client.left)
            edge.left = l.vscroll.left - e;
        else if (!isRectEmpty(l.vscroll))
            edge.right = l.vscroll.right + e;
        if (!isRectEmpty(l.hscroll))
            edge.bottom = l.hscroll.bottom + e;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    if (!isRectEmpty(l.caption))
        drawCaption(dc, w, l, active);
    if (!isRectEmpty(l.menuBar))
        FillRect(dc, &l.menuBar, GetSysColorBrush(COLOR_MENU));
    const bool enabled = !(w->style & WS_DISABLED);
    if (!isRectEmpty(l.vscroll))
        drawScrollBar(dc, w->vbar, l.vscroll, true, enabled, nullptr);
    if (!isRectEmpty(l.hscroll))
        drawScrollBar(dc, w->hbar, l.hscroll, false, enabled, nullptr);
    // The size box between two bars.
    if (!isRectEmpty(l.vscroll) && !isRectEmpty(l.hscroll)) {
        const RECT corner{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
    }
}

}  // namespace

// Gives the client rectangle for a window rectangle, in the same coordinates as r. It runs
// layoutOf on a temporary Window, so no real window is needed.
RECT defaultNonClient(DWORD style, DWORD exStyle, RECT r, bool menu) {
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    probe.rect = r;
    // layoutOf just tests the menu for null, so any nonzero value will do; it must not be used as
    // a real handle.
    probe.menu = menu ? reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(1)) : nullptr;
    const FrameLayout l = layoutOf(&probe);
    RECT c = offsetRect(l.client, r.left, r.top);
    // A rectangle too small for its frame gives an empty client area, not an inverted one: left 6
    // and right -2 become 6 and 6.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

// Takes a screen point and tests the parts in order of precedence: outside, client area, sizing
// border, caption with its buttons, menu bar, scroll bars. The parts come from the same layout
// that drawFrame paints, so what is seen and what is hit agree.
LRESULT defaultNcHitTest(Window* w, POINT screen) {
    const RECT wr = windowRectOnScreen(w);
    if (!ptInRect(wr, screen))
        return HTNOWHERE;
    if (ptInRect(clientRectOnScreen(w), screen))
        return HTCLIENT;
    const POINT p{screen.x - wr.left, screen.y - wr.top};
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    const FrameLayout l = layoutOf(w);
    // A maximized or minimized window cannot be sized by its border, so its edge falls through to
    // the later tests and ends as HTBORDER.
    if ((w->style & WS_THICKFRAME) && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        const int f = l.frame;
        // Sizing corners reach along the edges as far as a caption button.
        const int corner = GetSystemMetrics(SM_CXSIZE) + f;
        const bool left = p.x < f, right = p.x >= width - f, top = p.y < f, bottom = p.y >= height - f;
        if (left || right || top || bottom) {
            const bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
            const bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
            // Corners are tested before edges, as each corner zone overlaps two of them. With a
            // frame of 4 and a button width of 18 the zone is 22 long: on the top border, x = 15
            // gives HTTOPLEFT and x = 30 gives HTTOP.
            if ((top && nearLeft) || (left && nearTop))
                return HTTOPLEFT;
            if ((top && nearRight) || (right && nearTop))
                return HTTOPRIGHT;
            if ((bottom && nearLeft) || (left && nearBottom))
                return HTBOTTOMLEFT;
            if ((bottom && nearRight) || (right && nearBottom))
                return HTBOTTOMRIGHT;
            if (left)
                return HTLEFT;
            if (right)
                return HTRIGHT;
            if (top)
                return HTTOP;
            return HTBOTTOM;
        }
    }
    // The bottom is included here because the caption rectangle leaves out the line below the bar,
    // which should drag the window too.
    if (!isRectEmpty(l.caption) && p.y >= l.caption.top && p.y <= l.caption.bottom && p.x >= l.caption.left &&
        p.x < l.caption.right) {
        if (ptInRect(l.icon, p))
            return HTSYSMENU;
        if (ptInRect(l.close, p))
            return HTCLOSE;
        if (ptInRect(l.maximize, p))
            return HTMAXBUTTON;
        if (ptInRect(l.minimize, p))
            return HTMINBUTTON;
        return HTCAPTION;
    }
    if (ptInRect(l.menuBar, p))
        return HTMENU;
    if (!isRectEmpty(l.vscroll) && !isRectEmpty(l.hscroll) &&
        ptInRect(RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom}, p))
        return HTSIZE;
    if (ptInRect(l.vscroll, p))
        return HTVSCROLL;
    if (ptInRect(l.hscroll, p))
        return HTHSCROLL;
    // What is left is a border that does not size, the client edge, or a similar strip.
    return HTBORDER;
}

// Redraws the whole frame directly. Nothing happens for a stale handle, the desktop, a window that
// is not really visible, or one whose client area fills it and so has no frame.
void paintNonClient(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop || !reallyVisible(w) || w->rect == w->client)
        return;
    // The frame only: the client area is excluded.
    BandRegion client(offsetRect(w->client, -w->rect.left, -w->rect.top));
    // The DC covers the whole window with its origin at the window's corner, so the excluded
    // client region is given relative to that corner as well.
    HDC dc = GetDCEx(hwnd, &client, DCX_WINDOW | DCX_EXCLUDERGN | DCX_CACHE);
    if (!dc)
        return;
    const bool active = w->ncActive;
    drawFrame(dc, w, layoutOf(w), active);
    ReleaseDC(hwnd, dc);
}

// The answer is in window coordinates, and empty when the window lacks that bar. Values other than
// SB_VERT mean the horizontal bar.
RECT nonClientScrollRect(const Window* w, int bar) {
    const FrameLayout l = layoutOf(w);
    return bar == SB_VERT ? l.vscroll : l.hscroll;
}

// Redraws the bars without the caption and borders, so that dragging a thumb does not repaint the
// whole frame.
void paintNonClientScrollBars(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop || !reallyVisible(w) || !(w->style & (WS_VSCROLL | WS_HSCROLL)))
        return;
    BandRegion client(offsetRect(w->client, -w->rect.left, -w->rect.top));
    HDC dc = GetDCEx(hwnd, &client, DCX_WINDOW | DCX_EXCLUDERGN | DCX_CACHE);
    if (!dc)
        return;
    const FrameLayout l = layoutOf(w);
    const bool enabled = !(w->style & WS_DISABLED);
    if (!isRectEmpty(l.vscroll))
        drawScrollBar(dc, w->vbar, l.vscroll, true, enabled, nullptr);
    if (!isRectEmpty(l.hscroll))
        drawScrollBar(dc, w->hbar, l.hscroll, false, enabled, nullptr);
    ReleaseDC(hwnd, dc);
}

namespace {

// Context for the four callbacks below. It keeps the handle and not a Window pointer, because the
// window can be destroyed while its bar is being tracked.
struct NonClientBar {
    HWND hwnd;
    int bar;
};

// Looks the window up on each call and answers null once it is gone.
ScrollBarState* fetchNonClientBar(void* context) {
    const auto* c = static_cast<NonClientBar*>(context);
    Window* w = lookup(c->hwnd);
    if (!w)
        return nullptr;
    return c->bar == SB_VERT ? &w->vbar : &w->hbar;
}

void repaintNonClientBar(void* context) { paintNonClientScrollBars(static_cast<NonClientBar*>(context)->hwnd); }

RECT rectOfNonClientBar(void* context) {
    const auto* c = static_cast<NonClientBar*>(context);
    const Window* w = lookup(c->hwnd);
    // An empty rectangle stands for a window that no longer exists.
    return w ? nonClientScrollRect(w, c->bar) : RECT{};
}

// Converts to the window coordinates that rectOfNonClientBar uses, so the two can be compared
// directly.
POINT toNonClientBar(void* context, POINT screen) {
    const Window* w = lookup(static_cast<NonClientBar*>(context)->hwnd);
    if (!w)
        return screen;
    const RECT wr = windowRectOnScreen(w);
    return POINT{screen.x - wr.left, screen.y - wr.top};
}

}  // namespace

void trackNonClientScrollBar(HWND hwnd, int bar, POINT screen) {
    // Lives on this stack frame, so the pointer stored in the tracking record must not be used
    // after this function returns.
    NonClientBar context{hwnd, bar};
    ScrollBarTracking t;
    t.captureWindow = hwnd;
    t.owner = hwnd;
    t.message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    t.vertical = bar == SB_VERT;
    t.fetch = &fetchNonClientBar;
    t.repaint = &repaintNonClientBar;
    t.rectOf = &rectOfNonClientBar;
    t.toBar = &toNonClientBar;
    t.context = &context;
    // The bars of a disabled window are drawn but do not respond to a press.
    if (Window* w = lookup(hwnd); w && !(w->style & WS_DISABLED))
        trackScrollBar(t, toNonClientBar(&context, screen));
}

// Runs its own message loop from the press of a caption button to its release, and answers whether
// the button was really clicked. It carries out no command itself; that is left to the caller.
bool trackCaptionButton(HWND hwnd, LRESULT hit) {
    Window* w = lookup(hwnd);
    if (!w)
        return false;
    w->pressedButton = static_cast<int>(hit);
    paintNonClient(hwnd);
    SetCapture(hwnd);
    // Starts as true because the press is taken to have begun on the button, so a release without
    // any movement counts as a click.
    bool inside = true, released = false;
    MSG msg;
    // Ends when the window is destroyed, when it loses the capture, or when GetMessage answers 0
    // for WM_QUIT. In these cases released stays false and the result is no click.
    while (lookup(hwnd) && GetCapture() == hwnd && GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
            released = true;
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            Window* now = lookup(hwnd);
            // msg.pt is in screen coordinates, as the hit test expects, whichever window or area
            // the move was reported for.
            const bool over = now && defaultNcHitTest(now, msg.pt) == hit;
            // Repaints just when the pointer crosses the button's boundary. Leaving the button
            // raises it again, and coming back pushes it in once more.
            if (over != inside && now) {
                inside = over;
                now->pressedButton = over ? static_cast<int>(hit) : 0;
                paintNonClient(hwnd);
            }
            continue;
        }
        // Keyboard messages are swallowed while the button is held. Escape cancels: it clears
        // inside, so the function answers false.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
                inside = false;
                break;
            }
            continue;
        }
        // Other messages go to their windows, so painting and timers continue. Their handlers may
        // destroy this window, hence the lookup at the top of each round.
        DispatchMessage(&msg);
    }
    // Releases the capture if this window still has it; otherwise a capture that another window
    // has taken meanwhile would be lost.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // The pointer from the start may be stale after the loop, so it must be fetched again before
    // it is used.
    if (!(w = lookup(hwnd)))
        return false;
    w->pressedButton = 0;
    paintNonClient(hwnd);
    return released && inside;
}

}  // namespace win
