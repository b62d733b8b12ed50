/*
 * Draws a static control from its style bits and keeps the font and image it was given.
 * staticWindowProc has handle called with the window's StaticState; the text is not in that record
 * but is fetched from the window at each draw. WM_PAINT leads to paint, which sets up the font and
 * colours, asks the parent for a brush where the kind calls for one, and passes on to drawText,
 * drawImage, drawOwner or drawShape. Changes to text, image, size or enabled state just invalidate
 * the window, so the next paint picks them up. controlMnemonic stands apart: it works on the text
 * of any control and needs no record.
 */
#include "platform/comctl/static/Static.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace win {

namespace {

// The record behind one STATIC window.
struct StaticState {
    HWND hwnd = nullptr;
    HFONT font = nullptr;    // the caller's (WM_SETFONT), never deleted here
    HANDLE image = nullptr;  // STM_SETIMAGE's or STM_SETICON's; the caller owns it
    // Holds IMAGE_BITMAP or IMAGE_ICON only; setImage files a cursor under IMAGE_ICON. It decides
    // how the image handle is measured and drawn, so the two must change together.
    UINT imageType = IMAGE_ICON;
    int busy = 0;
    bool dead = false;
};

DWORD staticStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
// The kind is a number in the low bits, not a set of flags, so it has to be compared whole:
// SS_ICON is 3, which contains the bits of both SS_CENTER (1) and SS_RIGHT (2).
DWORD staticKind(HWND hwnd) { return staticStyle(hwnd) & SS_TYPEMASK; }
bool isImageKind(DWORD kind) { return kind == SS_ICON || kind == SS_BITMAP; }

bool isTextKind(DWORD kind) {
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

void notifyParent(const StaticState& st, WORD code) {
    // Without SS_NOTIFY the parent hears nothing, neither clicks nor changes of the enabled state.
    if (!(staticStyle(st.hwnd) & SS_NOTIFY))
        return;
    HWND parent = GetParent(st.hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(st.hwnd), code), reinterpret_cast<LPARAM>(st.hwnd));
}

// Answers 0 by 0 when there is no image or the bitmap cannot be read; fitToImage takes that as a
// reason to leave the window alone.
SIZE imageSize(const StaticState& st) {
    SIZE size{0, 0};
    if (!st.image)
        return size;
    if (st.imageType == IMAGE_BITMAP) {
        BITMAP bm;
        // A height may be negative to mark the row order, so -32 counts as 32.
        if (GetObject(st.image, sizeof bm, &bm))
            size = SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
    } else {
        GetIconSize(static_cast<HICON>(st.image), &size);
    }
    return size;
}

// An image static takes its image's size unless it centres the image
// (SS_CENTERIMAGE) or keeps its own size (SS_REALSIZECONTROL).
void fitToImage(StaticState& st) {
    const DWORD style = staticStyle(st.hwnd);
    if (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))
        return;
    const SIZE size = imageSize(st);
    // Without this test, clearing the image would shrink the window to nothing.
    if (size.cx > 0 && size.cy > 0)
        SetWindowPos(st.hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Builds the DrawText flags in steps whose order matters: alignment and wrapping, then prefixes,
// then ellipsis, which may take wrapping back. SS_CENTER with SS_ENDELLIPSIS starts with DT_CENTER
// and DT_WORDBREAK and ends with DT_CENTER, DT_END_ELLIPSIS and DT_SINGLELINE.
UINT textFormat(DWORD style, bool hideAccel) {
    UINT f = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: f |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: f |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: f |= DT_SINGLELINE; break;
    // Lines are not wrapped, but without DT_SINGLELINE the line breaks in the text still count.
    case SS_LEFTNOWORDWRAP: break;
    default: f |= DT_WORDBREAK; break;
    }
    // SS_NOPREFIX comes first: where "&" is an ordinary character there is no underline to hide.
    if (style & SS_NOPREFIX)
        f |= DT_NOPREFIX;
    else if (hideAccel)
        f |= DT_HIDEPREFIX;
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: f = (f & ~DT_WORDBREAK) | DT_END_ELLIPSIS | DT_SINGLELINE; break;
    case SS_PATHELLIPSIS: f = (f & ~DT_WORDBREAK) | DT_PATH_ELLIPSIS | DT_SINGLELINE; break;
    case SS_WORDELLIPSIS: f = (f & ~DT_WORDBREAK) | DT_WORD_ELLIPSIS | DT_SINGLELINE; break;
    default: break;
    }
    // DrawText honours DT_VCENTER only together with DT_SINGLELINE, so other text stays at the
    // top. This follows the ellipsis step because that step may have made the text a single line.
    if ((style & SS_CENTERIMAGE) && (f & DT_SINGLELINE))
        f |= DT_VCENTER;
    return f;
}

void drawText(const StaticState& st, HDC dc, const RECT& r, HBRUSH brush) {
    const DWORD style = staticStyle(st.hwnd);
    if ((style & SS_TYPEMASK) != SS_SIMPLE || brush)
        FillRect(dc, &r, brush);
    const std::string text = windowText(st.hwnd);
    const bool hideAccel = (SendMessage(st.hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
    // DrawText takes a rectangle it may change, so it gets a copy.
    RECT box = r;
    // Keeps the character cells from painting the background colour over the brush just used.
    SetBkMode(dc, TRANSPARENT);
    // Comes after the parent has been asked for colours, so a disabled static is grey whatever
    // text colour the parent chose.
    if (!IsWindowEnabled(st.hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), -1, &box, textFormat(style, hideAccel));
}

void drawImage(const StaticState& st, HDC dc, const RECT& r, HBRUSH brush) {
    // WM_ERASEBKGND paints nothing here, so the area around the image, or all of it when there is
    // none, is filled first.
    FillRect(dc, &r, brush);
    if (!st.image)
        return;
    const SIZE size = imageSize(st);
    const bool centre = (staticStyle(st.hwnd) & SS_CENTERIMAGE) != 0;
    // A 32 pixel image in a width of 100 starts at (0 + 100 - 32) / 2 = 34. One wider than the
    // control starts at a negative x and loses the same amount on both sides.
    const int x = centre ? (r.left + r.right - size.cx) / 2 : r.left;
    const int y = centre ? (r.top + r.bottom - size.cy) / 2 : r.top;
    const UINT kind = st.imageType == IMAGE_BITMAP ? DST_BITMAP : DST_ICON;
    DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(st.image), 0, x, y, size.cx, size.cy,
              kind | (IsWindowEnabled(st.hwnd) ? DSS_NORMAL : DSS_DISABLED));
}

void drawShape(HDC dc, RECT r, DWORD kind) {
    switch (kind) {
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_3DHILIGHT)); break;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_3DHILIGHT)); break;
    case SS_ETCHEDHORZ: {
        // An etched line is two pixels thick, so the strip is two high and the line stays at the
        // top however tall the control is.
        RECT line{r.left, r.top, r.right, r.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT line{r.left, r.top, r.left + 2, r.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
    default: break;
    }
}

// The parent draws the whole item, background included, within what a sunken edge has left of the
// client area. The record lives on this stack frame, which is enough because SendMessage returns
// only after the parent has handled it.
void drawOwner(const StaticState& st, HDC dc, const RECT& r) {
    HWND parent = GetParent(st.hwnd);
    if (!parent)
        return;
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_STATIC;
    d.CtlID = static_cast<UINT>(GetDlgCtrlID(st.hwnd));
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = IsWindowEnabled(st.hwnd) ? 0u : ODS_DISABLED;
    d.hwndItem = st.hwnd;
    d.hDC = dc;
    d.rcItem = r;
    SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
}

void paint(StaticState& st, HDC dc) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    const DWORD style = staticStyle(st.hwnd);
    const DWORD kind = style & SS_TYPEMASK;
    if (style & SS_SUNKEN) {
        // BF_ADJUST shrinks r by the edge, so what is drawn next stays inside it.
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    HGDIOBJ oldFont = SelectObject(dc, st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT));
    // These are defaults and must be set before the parent is asked, or they would undo the
    // colours it sets in the DC.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    // Text and images ask the parent for colours; shapes draw in the
    // system's.
    HBRUSH brush = nullptr;
    if (isTextKind(kind) || isImageKind(kind) || kind == SS_OWNERDRAW) {
        brush = askParentColors(st.hwnd, dc, WM_CTLCOLORSTATIC);
        // A parent that supplies no brush gets the dialog face colour.
        if (!brush)
            brush = GetSysColorBrush(COLOR_3DFACE);
    }
    if (isTextKind(kind))
        drawText(st, dc, r, brush);
    else if (isImageKind(kind))
        drawImage(st, dc, r, brush);
    else if (kind == SS_OWNERDRAW)
        drawOwner(st, dc, r);
    else
        drawShape(dc, r, kind);
    // Puts the former font back so that the caller's font does not stay selected in the DC, where
    // it could not be deleted.
    SelectObject(dc, oldFont);
}

// Swaps the image and answers the old handle without freeing it, so the sender can dispose of it.
// An unknown type answers 0 and changes nothing. A null image clears the picture but keeps the
// window's size.
LRESULT setImage(StaticState& st, WPARAM type, LPARAM image) {
    if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR)
        return 0;
    HANDLE old = st.image;
    st.image = reinterpret_cast<HANDLE>(image);
    st.imageType = type == IMAGE_BITMAP ? IMAGE_BITMAP : IMAGE_ICON;
    fitToImage(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT getImage(const StaticState& st, WPARAM type) {
    // Any type but IMAGE_BITMAP is taken as an icon, matching how setImage stores cursors. Asking
    // for the other kind than the one held answers 0.
    const UINT asked = type == IMAGE_BITMAP ? IMAGE_BITMAP : IMAGE_ICON;
    return asked == st.imageType ? reinterpret_cast<LRESULT>(st.image) : 0;
}

// An image static's text names its image resource (a resource id as
// "#123" or a name) in the module that made the window.
void onCreate(StaticState& st, const CREATESTRUCT* cs) {
    const DWORD kind = staticKind(st.hwnd);
    // An image static made without a name starts empty and can be given its picture later by
    // STM_SETIMAGE or STM_SETICON.
    if (!isImageKind(kind) || !cs || !cs->lpszName || !cs->lpszName[0])
        return;
    const char* name = cs->lpszName;
    // "#101" becomes the integer resource id 101; other text is used as the resource's name.
    if (name[0] == '#')
        name = MAKEINTRESOURCE(std::atoi(name + 1));
    if (kind == SS_ICON) {
        // LR_SHARED leaves the icon's lifetime to the system, so it must not be destroyed. Zero
        // sizes with LR_DEFAULTSIZE mean the system's icon size, whereas the bitmap below keeps
        // the size of its resource.
        st.image = LoadImage(cs->hInstance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
        st.imageType = IMAGE_ICON;
    } else {
        st.image = LoadImage(cs->hInstance, name, IMAGE_BITMAP, 0, 0, 0);
        st.imageType = IMAGE_BITMAP;
    }
    fitToImage(st);
}

LRESULT handle(StaticState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: onCreate(st, reinterpret_cast<const CREATESTRUCT*>(lParam)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paintControl(st, paint);
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the sender's redraw flag.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)))
            InvalidateRect(st.hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_SETTEXT: {
        // Image statics accept new text but drop it: for them text only names the resource, and
        // that is read once, at creation.
        if (isImageKind(staticKind(st.hwnd)))
            return TRUE;
        // Stores the text before invalidating, since drawing reads it back from the window.
        const LRESULT r = DefWindowProc(st.hwnd, message, wParam, lParam);
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(st.hwnd, nullptr, TRUE);
        notifyParent(st, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_SIZE:
    case WM_UPDATEUISTATE: {
        // DefWindowProc has to update the cue state first, because drawText queries it to decide
        // whether the mnemonic's underline shows.
        const LRESULT r = message == WM_SIZE ? 0 : DefWindowProc(st.hwnd, message, wParam, lParam);
        // Wrapping and centring depend on the full size, so the whole window is redrawn and not
        // just the part uncovered.
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return r;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY a static lets the mouse through to what is below.
        if (!(staticStyle(st.hwnd) & SS_NOTIFY))
            return HTTRANSPARENT;
        break;
    case WM_LBUTTONDOWN: notifyParent(st, STN_CLICKED); return 0;
    case WM_LBUTTONDBLCLK: notifyParent(st, STN_DBLCLK); return 0;
    case STM_SETICON: return setImage(st, IMAGE_ICON, static_cast<LPARAM>(wParam));
    case STM_GETICON: return getImage(st, IMAGE_ICON);
    case STM_SETIMAGE: return setImage(st, wParam, lParam);
    case STM_GETIMAGE: return getImage(st, wParam);
    default: break;
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT staticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<StaticState>(hwnd, message, wParam, lParam, &handle);
}

char controlMnemonic(HWND control) {
    // A longer class name is cut to fit, which cannot turn it into "STATIC".
    char cls[16] = {};
    GetClassName(control, cls, sizeof cls);
    // The style test is for statics alone, as the same bits mean other things in other classes.
    if (std::string(cls) == "STATIC") {
        const DWORD style = staticStyle(control);
        if ((style & SS_NOPREFIX) || !isTextKind(style & SS_TYPEMASK))
            return 0;
    }
    const std::string text = windowText(control);
    // Stopping one short of the end keeps text[i + 1] in range, so a trailing "&" and an empty
    // text give no mnemonic. In "Save && E&xit" the pair is skipped and the answer is 'x'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;  // "&&" is an ampersand
            continue;
        }
        const char c = text[i + 1];
        // Only A to Z are lowered: "&File" gives 'F' (70) + 32 = 'f' (102), while a digit comes
        // back as it is.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return 0;
}

void registerStaticClass() { registerControlClass("STATIC", &staticWindowProc, LoadCursor(nullptr, IDC_ARROW)); }

}  // namespace win
