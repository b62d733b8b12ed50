// Painting of the BUTTON class in the classic look: push buttons with the
// default frame, check boxes and radio buttons with their text, group
// boxes, images, and owner drawing by the parent.
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/button/ButtonState.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/ImageResources.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <string>

namespace win {

namespace {

constexpr int kCheckSize = 13;  // the box of a check box or radio button
constexpr int kCheckGap = 4;    // between the box and the text

// The cue state is asked of the window at each paint; onKeyDown clears the hiding of the focus cue
// at the first key.
bool hideFocus(const ButtonState& st) { return (SendMessage(st.hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0; }
bool hideAccel(const ButtonState& st) { return (SendMessage(st.hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0; }

// The parent's brush and colours: WM_CTLCOLORBTN for push buttons and
// owner-drawn ones, WM_CTLCOLORSTATIC for the others.
HBRUSH background(const ButtonState& st, HDC dc, bool pushKind) {
    // The defaults go into the device context before the parent is asked, so that colours it sets
    // in its handler replace them. Without a brush from the parent the dialog face colour is used.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    if (HBRUSH chosen = askParentColors(st.hwnd, dc, pushKind ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC))
        return chosen;
    return GetSysColorBrush(COLOR_3DFACE);
}

// Where the content goes inside `box` by the BS_ alignment (its default
// given by the kind) and the DrawText flags that say so.
UINT textFlags(DWORD style, bool centreByDefault) {
    UINT flags = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the mask gives 0 when no alignment was asked
    // for and the kind's default applies. Left needs no flag, as DT_LEFT is 0.
    const DWORD h = style & BS_CENTER;
    if (h == BS_CENTER || (h == 0 && centreByDefault))
        flags |= DT_CENTER;
    else if (h == BS_RIGHT)
        flags |= DT_RIGHT;
    if (!(style & BS_MULTILINE))
        flags |= DT_SINGLELINE;
    else
        flags |= DT_WORDBREAK;
    return flags;
}

// Lays the text (or image) into `box` with the BS_ vertical alignment;
// answers the rectangle it took.
RECT drawContent(const ButtonState& st, HDC dc, RECT box, bool centreByDefault) {
    const DWORD style = buttonStyle(st);
    const bool enabled = IsWindowEnabled(st.hwnd) != FALSE;
    // BS_VCENTER is likewise BS_TOP and BS_BOTTOM together; both bits or neither mean centred.
    const DWORD v = style & BS_VCENTER;
    // Both are needed, the handle and the style bit. With either missing, the window text is
    // drawn.
    if (st.image && (style & (BS_ICON | BS_BITMAP))) {
        SIZE size{0, 0};
        if (st.imageType == IMAGE_ICON) {
            GetIconSize(static_cast<HICON>(st.image), &size);
        } else {
            BITMAP bm;
            // If the bitmap can't be read, size stays 0 by 0 and the returned rectangle is empty.
            if (GetObject(st.image, sizeof bm, &bm))
                size = SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
        }
        const DWORD h = style & BS_CENTER;
        // Centring takes half of what is left over: a 32 wide icon in a box from 10 to 110 starts
        // at (10 + 110 - 32) / 2 = 44.
        int x = (h == BS_LEFT || (h == 0 && !centreByDefault)) ? box.left
                : h == BS_RIGHT                                ? box.right - size.cx
                                                               : (box.left + box.right - size.cx) / 2;
        int y = v == BS_TOP ? box.top : v == BS_BOTTOM ? box.bottom - size.cy : (box.top + box.bottom - size.cy) / 2;
        const UINT kind = st.imageType == IMAGE_ICON ? DST_ICON : DST_BITMAP;
        DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(st.image), 0, x, y, size.cx, size.cy,
                  kind | (enabled ? DSS_NORMAL : DSS_DISABLED));
        return RECT{x, y, x + size.cx, y + size.cy};
    }
    const std::string text = windowText(st.hwnd);
    // DT_HIDEPREFIX still takes the ampersand out of the text but leaves off the underline.
    UINT flags = textFlags(style, centreByDefault) | (hideAccel(st) ? DT_HIDEPREFIX : 0u);
    // Measured on a copy, because DT_CALCRECT overwrites the rectangle. The copy keeps the box's
    // width, which decides where multiline text wraps.
    RECT measured = box;
    DrawText(dc, text.c_str(), -1, &measured, flags | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    RECT r = box;
    if (v == BS_TOP)
        r.bottom = r.top + height;
    else if (v == BS_BOTTOM)
        r.top = r.bottom - height;
    else {
        // With a box from 3 to 20 and text 13 high, top is 3 + (17 - 13) / 2 = 5 and bottom 18.
        // The full width stays for now, so that DrawText can align the lines within it.
        r.top = box.top + (box.bottom - box.top - height) / 2;
        r.bottom = r.top + height;
    }
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) {
        // Disabled text: embossed in the highlight, then the shadow.
        const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        // The highlight copy lies one pixel right and down and is drawn first, so the grey text
        // covers it except along that edge.
        RECT shifted{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        DrawText(dc, text.c_str(), -1, &shifted, flags);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), -1, &r, flags);
        SetTextColor(dc, old);
    } else {
        DrawText(dc, text.c_str(), -1, &r, flags);
    }
    // The text's own extent, for the focus rectangle.
    const int width = std::min<int>(measured.right - measured.left, box.right - box.left);
    // DrawText aligned the text by itself; this works out where it went. Text 40 wide centred in a
    // box from 20 to 120 took 50 to 90. The width was limited to the box, so the result does not
    // stick out sideways.
    if (flags & DT_CENTER)
        r.left = box.left + (box.right - box.left - width) / 2;
    else if (flags & DT_RIGHT)
        r.left = box.right - width;
    r.right = r.left + width;
    return r;
}

// down is separate from st.pushed because a push-like check box also stays down while it is
// checked or indeterminate.
void drawPush(ButtonState& st, HDC dc, RECT r, bool down) {
    const DWORD type = buttonType(st);
    const bool isDefault = type == BS_DEFPUSHBUTTON;
    if (isDefault) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The default frame costs one pixel on each side, and everything below is placed inside
        // the smaller rectangle.
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    RECT face = r;
    if (down) {
        // Pressed: a shadow frame, the face inside it.
        FrameRect(dc, &face, GetSysColorBrush(COLOR_3DSHADOW));
        face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
        FillRect(dc, &face, GetSysColorBrush(COLOR_3DFACE));
    } else {
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    RECT content{r.left + 4, r.top + 3, r.right - 4, r.bottom - 3};
    // Moves the content one pixel right and down for the pressed look. The focus rectangle below
    // is taken from r and does not move.
    if (down)
        content = RECT{content.left + 1, content.top + 1, content.right + 1, content.bottom + 1};
    drawContent(st, dc, content, true);
    if (st.focused && !hideFocus(st)) {
        RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        DrawFocusRect(dc, &focus);
    }
}

void drawCheck(ButtonState& st, HDC dc, RECT r) {
    const DWORD style = buttonStyle(st);
    const DWORD type = style & BS_TYPEMASK;
    const bool radio = isRadioKind(type);
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    const DWORD v = style & BS_VCENTER;
    // Centred in a client area 20 high, the box starts at (0 + 20 - 13) / 2 = 3 and ends at 16.
    const int boxTop = v == BS_TOP      ? r.top
                       : v == BS_BOTTOM ? r.bottom - kCheckSize
                                        : (r.top + r.bottom - kCheckSize) / 2;
    RECT box = leftText ? RECT{r.right - kCheckSize, boxTop, r.right, boxTop + kCheckSize}
                        : RECT{r.left, boxTop, r.left + kCheckSize, boxTop + kCheckSize};
    UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (st.check == BST_CHECKED)
        state |= DFCS_CHECKED;
    if (st.check == BST_INDETERMINATE)
        state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (st.pushed)
        state |= DFCS_PUSHED;
    if (!IsWindowEnabled(st.hwnd))
        state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    RECT text = leftText ? RECT{r.left, r.top, box.left - kCheckGap, r.bottom}
                         : RECT{box.right + kCheckGap, r.top, r.right, r.bottom};
    const RECT took = drawContent(st, dc, text, false);
    // Without text or image there is nothing to put the focus rectangle around, so none is drawn.
    if (st.focused && !hideFocus(st) && took.right > took.left) {
        RECT focus{took.left - 1, took.top - 1, took.right + 1, took.bottom + 1};
        // The added pixel can pass the client area when the content fills it, so the rectangle is
        // cut back to r.
        focus = intersectRects(focus, r);
        DrawFocusRect(dc, &focus);
    }
}

void drawGroupBox(ButtonState& st, HDC dc, RECT r, HBRUSH brush) {
    const std::string text = windowText(st.hwnd);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // Starts half a text height down, so that the top line meets the label at its middle: 6 pixels
    // for a height of 13.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    // Without a label the frame stays unbroken.
    if (text.empty())
        return;
    RECT label{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    RECT measured = label;
    DrawText(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    // The label ends 4 pixels after its text, or 8 before the right edge if the text is too long.
    label.right = std::min(label.right, measured.right + 4);
    RECT back{label.left - 2, label.top, label.right, label.bottom};
    // Clears the piece of the frame behind the label; otherwise the etched line would run through
    // the text.
    FillRect(dc, &back, brush);
    RECT inner{label.left, label.top, label.right, label.bottom};
    drawContent(st, dc, inner, false);
}

void drawOwner(ButtonState& st, HDC dc, const RECT& r) {
    HWND parent = GetParent(st.hwnd);
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_BUTTON;
    d.CtlID = static_cast<UINT>(GetDlgCtrlID(st.hwnd));
    // ownerAction is 0 when the paint did not come from redraw, as when the window is uncovered;
    // the parent must then draw everything.
    d.itemAction = st.ownerAction ? st.ownerAction : ODA_DRAWENTIRE;
    d.itemState = (st.pushed ? ODS_SELECTED : 0u) | (st.focused ? ODS_FOCUS : 0u) |
                  (IsWindowEnabled(st.hwnd) ? 0u : ODS_DISABLED) | (hideFocus(st) ? ODS_NOFOCUSRECT : 0u) |
                  (hideAccel(st) ? ODS_NOACCEL : 0u);
    d.hwndItem = st.hwnd;
    d.hDC = dc;
    d.rcItem = r;
    if (parent)
        SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
}

}  // namespace

// Sets up font, colours and brush once, then picks the drawing by kind. An owner-drawn button
// counts as pushKind, so its parent is asked with WM_CTLCOLORBTN, and its area is filled before
// the parent draws on it.
void paintButton(ButtonState& st, HDC dc) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    const DWORD style = buttonStyle(st);
    const DWORD type = style & BS_TYPEMASK;
    const bool pushLike = isCheckKind(type) && (style & BS_PUSHLIKE);
    const bool pushKind = !isCheckKind(type) && type != BS_GROUPBOX;
    HGDIOBJ oldFont = SelectObject(dc, st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT));
    HBRUSH brush = background(st, dc, pushKind || pushLike);
    if (type == BS_OWNERDRAW) {
        FillRect(dc, &r, brush);
        drawOwner(st, dc, r);
    } else if (type == BS_GROUPBOX) {
        // A group box leaves its inside to the controls it holds: only the
        // frame's band and the label are drawn.
        drawGroupBox(st, dc, r, brush);
    } else {
        FillRect(dc, &r, brush);
        if (pushKind)
            drawPush(st, dc, r, st.pushed);
        else if (pushLike)
            drawPush(st, dc, r, st.pushed || st.check != BST_UNCHECKED);
        else
            drawCheck(st, dc, r);
    }
    // Ends the gathering of reasons in redraw; the next one starts afresh.
    st.ownerAction = 0;
    // The device context may belong to the sender of WM_PAINT, so it must not keep a font that can
    // be deleted later.
    SelectObject(dc, oldFont);
}

}  // namespace win
