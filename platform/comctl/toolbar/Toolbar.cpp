/*
 * Keeps a row of buttons in one record per window, draws it and turns mouse presses into
 * notifications to the parent. Messages arrive in handle, which offers them to the tooltip helper
 * first and then edits the record, answers from it or passes input to the mouse functions. layout
 * computes the rectangles that painting, hit testing and the tip's tools all read, so a change
 * that can move or resize a button has to run it again. A press lives in the record from button
 * down to button up, and the release changes the check state before the parent hears of the
 * command. The pressed and hot fields are positions in the button vector, so inserting or deleting
 * buttons resets both.
 */
#include "platform/comctl/toolbar/Toolbar.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/comctl/tooltip/ControlTips.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/text/Text.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win {

namespace {

// Used for a separator whose image field is zero or negative; a positive one is the width itself.
constexpr int kSeparator = 8;
constexpr int kArrow = 14;  // a drop-down button's arrow part
constexpr std::size_t kMaxButtons = 4096;
// Longer labels are cut here, which also bounds how far the caller's text is read.
constexpr std::size_t kMaxLabel = 1024;
constexpr COLORREF kMaskColor = 0x00C0C0C0;  // the grey of bitmap strips' backgrounds

// The rectangle is in client coordinates and is as fresh as the last layout.
struct ToolButton {
    // An index into the image list, where a negative one draws no image; for a separator, its
    // width in pixels.
    int image = 0;
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    ULONG_PTR data = 0;
    std::string label;
    // Tells an empty label from none: both measure and draw alike, but TB_GETBUTTON answers a
    // pointer for the first and -1 for the second.
    bool hasLabel = false;
    RECT rect{};
};

// The record behind one toolbar.
struct ToolbarControl {
    HWND hwnd = nullptr;
    std::vector<ToolButton> buttons;
    SIZE bitmap{16, 15};
    SIZE button{0, 0};  // TB_SETBUTTONSIZE; 0 for "from the bitmap"
    // Either a list the caller set or the same handle as ownImages; a caller's list is not
    // destroyed with the record.
    HIMAGELIST images = nullptr;
    HIMAGELIST ownImages = nullptr;  // made for TB_ADDBITMAP, destroyed here
    int pressed = -1;                // index under a press
    // Follows the pointer during a press; it decides the sunken look and whether the release
    // counts.
    bool pressInside = false;
    // The index under the pointer, -1 for none. Separators and disabled buttons can be hot too,
    // but are not drawn raised for it.
    int hot = -1;
    HFONT font = nullptr;
    HWND tip = nullptr;                    // TBSTYLE_TOOLTIPS: the buttons' tips
    std::vector<ControlTipTool> tipTools;  // the buttons with a tool
    int busy = 0;
    bool dead = false;
    ~ToolbarControl() {
        if (ownImages)
            ImageList_Destroy(ownImages);
    }
};

DWORD toolbarStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// Layout and painting both take the font from here, so labels are measured in the font they are
// drawn in.
HGDIOBJ toolbarFont(const ToolbarControl& st) {
    return st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT);
}

// An explicit size wins; otherwise the image gets 7 pixels more each way, so the default 16 by 15
// image makes a 23 by 22 button.
SIZE buttonSize(const ToolbarControl& st) {
    if (st.button.cx > 0 && st.button.cy > 0)
        return st.button;
    return SIZE{st.bitmap.cx + 7, st.bitmap.cy + 7};
}

// Walks the buttons with a running x, then hands the new rectangles to the tip. It does not
// repaint; callers invalidate the window themselves or go through relayout.
void layout(ToolbarControl& st) {
    HDC dc = GetDC(st.hwnd);
    HGDIOBJ old = SelectObject(dc, toolbarFont(st));
    const SIZE base = buttonSize(st);
    const bool list = (toolbarStyle(st.hwnd) & TBSTYLE_LIST) != 0;
    int x = 0;
    for (ToolButton& b : st.buttons) {
        if (b.state & TBSTATE_HIDDEN) {
            // An empty rectangle: hitButton leaves out the right edge, so no point can match it,
            // and the next button starts at the same x.
            b.rect = RECT{x, 0, x, 0};
            continue;
        }
        int w = base.cx;
        if (b.style & BTNS_SEP) {
            w = b.image > 0 ? b.image : kSeparator;
        } else {
            if (b.hasLabel && !b.label.empty()) {
                SIZE ext{0, 0};
                GetTextExtentPoint32(dc, b.label.c_str(), static_cast<int>(b.label.size()), &ext);
                // With a base width of 23, a label 40 pixels wide gives 23 + 40 + 4 = 67 in list
                // style, where it stands beside the image, and max(23, 46) = 46 otherwise, where
                // it shares the image's width.
                w = list ? base.cx + ext.cx + 4 : std::max<int>(base.cx, ext.cx + 6);
            }
            if (b.style & BTNS_DROPDOWN)
                w += kArrow;
        }
        b.rect = RECT{x, 2, x + w, 2 + base.cy};
        x += w;
    }
    // The old font goes back before the device context is released, as GDI expects.
    SelectObject(dc, old);
    ReleaseDC(st.hwnd, dc);
    if (st.tip) {
        // One tool per visible button, asking the parent for its text.
        std::vector<ControlTipTool> tools;
        for (const ToolButton& b : st.buttons)
            if (!(b.style & BTNS_SEP) && !(b.state & TBSTATE_HIDDEN)) {
                ControlTipTool tool;
                // Going through unsigned keeps a negative command from being sign-extended in a
                // 64-bit id: -1 becomes 0xFFFFFFFF.
                tool.id = static_cast<UINT_PTR>(static_cast<unsigned>(b.command));
                tool.rect = b.rect;
                tools.push_back(tool);
            }
        setControlTipTools(st.tip, st.hwnd, tools, &st.tipTools);
    }
}

void relayout(ToolbarControl& st) {
    layout(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

// The first match wins when buttons share a command. Separators are passed over, so their command
// value is never found.
int indexOfCommand(const ToolbarControl& st, WPARAM command) {
    for (std::size_t i = 0; i < st.buttons.size(); ++i)
        if (!(st.buttons[i].style & BTNS_SEP) && st.buttons[i].command == static_cast<int>(command))
            return static_cast<int>(i);
    return -1;
}

// Left and top edges count, right and bottom do not, so an x shared by two neighbours belongs to
// the right one. Separators match as well; callers that need a real button ask takesPresses.
int hitButton(const ToolbarControl& st, POINT p) {
    for (std::size_t i = 0; i < st.buttons.size(); ++i) {
        const RECT& r = st.buttons[i].rect;
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Asked both at button down and at release, because the state can change while the button is held.
bool takesPresses(const ToolButton& b) {
    return !(b.style & BTNS_SEP) && (b.state & TBSTATE_ENABLED) && !(b.state & TBSTATE_HIDDEN);
}

// Relies on paint having selected the font and set the transparent background mode.
void paintButton(ToolbarControl& st, HDC dc, int index) {
    const ToolButton& b = st.buttons[static_cast<std::size_t>(index)];
    if (b.state & TBSTATE_HIDDEN)
        return;
    RECT r = b.rect;
    if (b.style & BTNS_SEP) {
        // A strip two pixels wide in the middle: a separator from 23 to 31 has its centre at 27
        // and the line from 26 to 28.
        RECT line{(r.left + r.right) / 2 - 1, r.top, (r.left + r.right) / 2 + 1, r.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    // Down has two sources: the stored state bits, and a mouse press whose pointer is still over
    // the button.
    const bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) || (index == st.pressed && st.pressInside);
    const bool flat = (toolbarStyle(st.hwnd) & TBSTYLE_FLAT) != 0;
    if (down)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (!flat)
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    else if (index == st.hot && takesPresses(b))
        DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
    // Image and label move one pixel right and down with the sunken edge.
    const int shift = down ? 1 : 0;
    const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
    RECT face = r;
    if (b.style & BTNS_DROPDOWN) {
        // Taking the arrow off the face first keeps the image and label centred in what remains.
        face.right -= kArrow;
        RECT arrow{face.right, r.top, r.right, r.bottom};
        DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT | (enabled ? 0 : DFCS_INACTIVE));
    }
    const bool list = (toolbarStyle(st.hwnd) & TBSTYLE_LIST) != 0;
    const SIZE base = buttonSize(st);
    // For a plain button 23 wide with a 16 pixel image, (23 - 16) / 2 puts the image 3 pixels in,
    // the same as the fixed inset of list style.
    const int ix = list ? face.left + 3 : face.left + (face.right - face.left - st.bitmap.cx) / 2;
    const int iy = face.top + (base.cy - st.bitmap.cy) / 2;
    if (st.images && b.image >= 0)
        ImageList_Draw(st.images, b.image, dc, ix + shift, iy + shift, enabled ? ILD_TRANSPARENT : ILD_BLEND50);
    if (b.hasLabel && !b.label.empty()) {
        // List style starts the text 2 pixels after the image; otherwise it has the whole face and
        // sits centred at the bottom.
        RECT text = list ? RECT{ix + st.bitmap.cx + 2, face.top, face.right, face.bottom} : face;
        text.left += shift;
        text.top += shift;
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        DrawText(dc, b.label.c_str(), -1, &text,
                 (list ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_BOTTOM) | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void paint(ToolbarControl& st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    RECT client;
    GetClientRect(st.hwnd, &client);
    // The background is filled here because WM_ERASEBKGND is answered without drawing.
    if (!(toolbarStyle(st.hwnd) & TBSTYLE_TRANSPARENT))
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = SelectObject(dc, toolbarFont(st));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < static_cast<int>(st.buttons.size()); ++i)
        paintButton(st, dc, i);
    SelectObject(dc, old);
    EndPaint(st.hwnd, &ps);
}

void fromRecord(ToolButton& b, const TBBUTTON& in) {
    b.image = in.iBitmap;
    b.command = in.idCommand;
    b.state = in.fsState;
    b.style = in.fsStyle;
    b.data = in.dwData;
    const auto s = static_cast<std::uintptr_t>(in.iString);
    // Values up to 0xffff, the default 0 among them, are not followed as pointers, since Windows
    // uses that range for integer identifiers.
    b.hasLabel = in.iString != -1 && s > 0xffff;
    if (b.hasLabel) {
        const char* text = reinterpret_cast<const char*>(in.iString);
        // The text is copied, so the caller's buffer need not outlive the message.
        b.label.assign(text, strnlen(text, kMaxLabel));
    }
}

// Converts all records before touching the button list, then inserts them in one step.
LRESULT insertButtons(ToolbarControl& st, std::size_t at, std::size_t count, const TBBUTTON* in) {
    if (!in || count == 0 || st.buttons.size() + count > kMaxButtons)
        return FALSE;
    // A position past the end means append.
    at = std::min(at, st.buttons.size());
    std::vector<ToolButton> added(count);
    for (std::size_t i = 0; i < count; ++i)
        fromRecord(added[i], in[i]);
    st.buttons.insert(st.buttons.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    // Indexes may have shifted, so a press in progress is dropped. The capture stays until the
    // release, where onButtonUp lets it go and sends nothing.
    st.pressed = -1;
    st.hot = -1;
    relayout(st);
    return TRUE;
}

// Answers the index of the first image added, or -1. The count is only checked for zero; the image
// list works out the number of images from the strip's width.
LRESULT addBitmap(ToolbarControl& st, WPARAM count, const TBADDBITMAP* add) {
    if (!add || count == 0)
        return -1;
    HBITMAP bitmap = add->hInst ? LoadBitmap(add->hInst, MAKEINTRESOURCE(static_cast<WORD>(add->nID)))
                                : reinterpret_cast<HBITMAP>(add->nID);
    if (!bitmap)
        return -1;
    if (!st.images) {
        // The list takes its image size at creation, so a bitmap size set afterwards does not
        // change it.
        st.ownImages = ImageList_Create(st.bitmap.cx, st.bitmap.cy, ILC_COLOR24 | ILC_MASK, 8, 8);
        st.images = st.ownImages;
    }
    const int first = st.images ? ImageList_AddMasked(st.images, bitmap, kMaskColor) : -1;
    // The list has its own copy of the pixels, so a bitmap loaded here can go; a handle passed in
    // stays the caller's.
    if (add->hInst)
        DeleteObject(bitmap);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return first;
}

// SendMessage returns only after the parent has handled the command, so the parent may have
// changed the buttons by then.
void notifyCommand(ToolbarControl& st, int command) {
    if (HWND parent = GetParent(st.hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(st.hwnd));
}

// Toggles a check button, or checks a check-group one and unchecks its run.
void toggle(ToolbarControl& st, int index) {
    ToolButton& b = st.buttons[static_cast<std::size_t>(index)];
    // Both bits must be set; with BTNS_CHECK alone the comparison fails and the button simply
    // flips below.
    if ((b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
        // A run ends at the first button of another style or at the end of the row. With
        // separators at 1 and 5, a click on 3 clears 2 and 4 and goes no further.
        auto inRun = [&](int i) {
            return i >= 0 && i < static_cast<int>(st.buttons.size()) &&
                   (st.buttons[static_cast<std::size_t>(i)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP;
        };
        for (int i = index - 1; inRun(i); --i)
            st.buttons[static_cast<std::size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
        for (int i = index + 1; inRun(i); ++i)
            st.buttons[static_cast<std::size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
        // Set rather than flipped, so clicking the checked button of a run leaves it checked.
        b.state |= TBSTATE_CHECKED;
    } else if (b.style & BTNS_CHECK) {
        b.state ^= TBSTATE_CHECKED;
    }
}

void onButtonDown(ToolbarControl& st, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int index = hitButton(st, p);
    if (index < 0 || !takesPresses(st.buttons[static_cast<std::size_t>(index)]))
        return;
    const ToolButton& b = st.buttons[static_cast<std::size_t>(index)];
    // The arrow is the last 14 pixels: on a drop-down from 0 to 37 it starts at x = 23.
    if ((b.style & BTNS_DROPDOWN) && ((b.style & BTNS_WHOLEDROPDOWN) || p.x >= b.rect.right - kArrow)) {
        NMTOOLBAR nm;
        nm.hdr.hwndFrom = st.hwnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
        nm.hdr.code = TBN_DROPDOWN;
        nm.iItem = b.command;
        nm.rcButton = b.rect;
        if (HWND parent = GetParent(st.hwnd))
            SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        // No press has been recorded, so the release that follows sends no WM_COMMAND.
        return;
    }
    st.pressed = index;
    st.pressInside = true;
    // With the capture, the release arrives here even when the pointer has left the window.
    SetCapture(st.hwnd);
    InvalidateRect(st.hwnd, &st.buttons[static_cast<std::size_t>(index)].rect, TRUE);
}

void onButtonUp(ToolbarControl& st) {
    const int index = st.pressed;
    const bool inside = st.pressInside;
    // Copied and cleared before the capture is released, because ReleaseCapture sends
    // WM_CAPTURECHANGED back to this window, and its handler then finds no press to cancel.
    st.pressed = -1;
    st.pressInside = false;
    if (GetCapture() == st.hwnd)
        ReleaseCapture();
    if (index < 0 || index >= static_cast<int>(st.buttons.size()))
        return;
    InvalidateRect(st.hwnd, nullptr, TRUE);
    if (!inside || !takesPresses(st.buttons[static_cast<std::size_t>(index)]))
        return;
    // Toggling comes first so that a parent asking TB_ISBUTTONCHECKED in its command handler gets
    // the new state.
    toggle(st, index);
    notifyCommand(st, st.buttons[static_cast<std::size_t>(index)].command);
}

void onMouseMove(ToolbarControl& st, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int index = hitButton(st, p);
    // While a button is held the hot index stays put; only entering or leaving the held button
    // matters.
    if (st.pressed >= 0) {
        const bool inside = index == st.pressed;
        if (inside != st.pressInside) {
            st.pressInside = inside;
            InvalidateRect(st.hwnd, nullptr, TRUE);
        }
        return;
    }
    if (index != st.hot) {
        st.hot = index;
        InvalidateRect(st.hwnd, nullptr, TRUE);
        // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again whenever the
        // hot button changes.
        TRACKMOUSEEVENT t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = st.hwnd;
        TrackMouseEvent(&t);
    }
}

// Across the top of the parent, as tall as a button and its margins.
void autoSize(ToolbarControl& st) {
    HWND parent = GetParent(st.hwnd);
    if (!parent)
        return;
    RECT pc;
    GetClientRect(parent, &pc);
    // A button 22 high makes a bar of 26: layout starts buttons at y = 2, which leaves 2 pixels
    // below as well.
    MoveWindow(st.hwnd, 0, 0, pc.right, buttonSize(st).cy + 4, TRUE);
}

// Sets or clears the bits of mask and keeps the others; an unknown command answers FALSE. The
// parent is not notified.
LRESULT setStateOf(ToolbarControl& st, WPARAM command, BYTE mask, bool on) {
    const int index = indexOfCommand(st, command);
    if (index < 0)
        return FALSE;
    BYTE& state = st.buttons[static_cast<std::size_t>(index)].state;
    state = on ? static_cast<BYTE>(state | mask) : static_cast<BYTE>(state & ~mask);
    // Of the state bits only this one affects the rectangles, so the others need just a repaint.
    if (mask & TBSTATE_HIDDEN)
        layout(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT handle(ToolbarControl& st, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT tipAnswer = 0;
    const bool tips = (toolbarStyle(st.hwnd) & TBSTYLE_TOOLTIPS) != 0;
    // The tip helper sees each message first, and one it answers does not reach the switch.
    if (controlTipMessage(&st.tip, st.hwnd, tips, message, wParam, lParam, &tipAnswer))
        return tipAnswer;
    switch (message) {
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(st.tip);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(st); return 0;
    // Buttons do not wrap or stretch, so their places do not depend on the window's size.
    case WM_SIZE: return 0;
    case WM_SETFONT:
        // Only the handle is kept and it is not deleted here; a null one brings back the default
        // GUI font.
        st.font = reinterpret_cast<HFONT>(wParam);
        relayout(st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click, and treating it as a press makes
    // both clicks count.
    case WM_LBUTTONDBLCLK: onButtonDown(st, lParam); return 0;
    case WM_LBUTTONUP: onButtonUp(st); return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press. When lParam is this window the
        // capture has not moved away, so the press stands.
        if (st.pressed >= 0 && reinterpret_cast<HWND>(lParam) != st.hwnd) {
            st.pressed = -1;
            st.pressInside = false;
            InvalidateRect(st.hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_MOUSEMOVE: onMouseMove(st, lParam); return 0;
    case WM_MOUSELEAVE:
        if (st.hot >= 0) {
            st.hot = -1;
            InvalidateRect(st.hwnd, nullptr, TRUE);
        }
        return 0;
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_ADDBUTTONS: return insertButtons(st, st.buttons.size(), wParam, reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_INSERTBUTTON:
        return insertButtons(st, static_cast<std::size_t>(wParam), 1, reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_DELETEBUTTON:
        if (wParam >= st.buttons.size())
            return FALSE;
        st.buttons.erase(st.buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
        st.pressed = -1;
        st.hot = -1;
        // Ends a press that was under way; pressed is already -1, so the resulting
        // WM_CAPTURECHANGED changes nothing.
        if (GetCapture() == st.hwnd)
            ReleaseCapture();
        relayout(st);
        return TRUE;
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(lParam);
        if (!out || wParam >= st.buttons.size())
            return FALSE;
        const ToolButton& b = st.buttons[wParam];
        *out = TBBUTTON{};
        out->iBitmap = b.image;
        out->idCommand = b.command;
        out->fsState = b.state;
        out->fsStyle = b.style;
        out->dwData = b.data;
        // Points into the stored label, so the caller should copy the text before the buttons
        // change.
        out->iString = b.hasLabel ? reinterpret_cast<INT_PTR>(b.label.c_str()) : -1;
        return TRUE;
    }
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(st.buttons.size());
    case TB_COMMANDTOINDEX: return indexOfCommand(st, wParam);
    case TB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || wParam >= st.buttons.size())
            return FALSE;
        *out = st.buttons[wParam].rect;
        return TRUE;
    }
    case TB_SETSTATE: {
        const int index = indexOfCommand(st, wParam);
        if (index < 0)
            return FALSE;
        // Replaces the whole state byte: a value without TBSTATE_ENABLED disables the button, and
        // the hidden bit may change too, hence the full relayout.
        st.buttons[static_cast<std::size_t>(index)].state =
            static_cast<BYTE>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        relayout(st);
        return TRUE;
    }
    case TB_GETSTATE: {
        const int index = indexOfCommand(st, wParam);
        return index < 0 ? -1 : st.buttons[static_cast<std::size_t>(index)].state;
    }
    case TB_ENABLEBUTTON:
        return setStateOf(st, wParam, TBSTATE_ENABLED, LOWORD(static_cast<std::uintptr_t>(lParam)) != 0);
    case TB_CHECKBUTTON:
        return setStateOf(st, wParam, TBSTATE_CHECKED, LOWORD(static_cast<std::uintptr_t>(lParam)) != 0);
    case TB_PRESSBUTTON:
        return setStateOf(st, wParam, TBSTATE_PRESSED, LOWORD(static_cast<std::uintptr_t>(lParam)) != 0);
    case TB_HIDEBUTTON: return setStateOf(st, wParam, TBSTATE_HIDDEN, LOWORD(static_cast<std::uintptr_t>(lParam)) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
        const int index = indexOfCommand(st, wParam);
        if (index < 0)
            return 0;
        const BYTE mask = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED;
        return (st.buttons[static_cast<std::size_t>(index)].state & mask) ? TRUE : FALSE;
    }
    case TB_ADDBITMAP: return addBitmap(st, wParam, reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE: {
        // The low word is the width and the high word the height. Both are unsigned, so the test
        // below in effect refuses zero.
        const SIZE s{static_cast<LONG>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                     static_cast<LONG>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
        if (s.cx <= 0 || s.cy <= 0)
            return FALSE;
        (message == TB_SETBUTTONSIZE ? st.button : st.bitmap) = s;
        relayout(st);
        return TRUE;
    }
    case TB_AUTOSIZE: autoSize(st); return 0;
    case TB_GETHOTITEM: return st.hot;
    case TB_SETIMAGELIST: {
        HIMAGELIST old = st.images;
        st.images = reinterpret_cast<HIMAGELIST>(lParam);
        if (st.images) {
            // The list's own image size replaces the stored one, so default button sizes and image
            // centring follow it; a null list leaves the size as it was.
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(st.images, &cx, &cy) && cx > 0 && cy > 0)
                st.bitmap = SIZE{cx, cy};
        }
        relayout(st);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(st.images);
    default: break;
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT toolbarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<ToolbarControl>(hwnd, message, wParam, lParam, &handle);
}

void registerToolbarClass() {
    registerControlClass(TOOLBARCLASSNAME, &toolbarWindowProc, LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace win
