// Message boxes drawn as modal dialogs: an icon, the text wrapped at three
// quarters of the work area's width, and the buttons of the type, centred
// on the owner's monitor.
#include "platform/comctl/dialog/MessageBoxes.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/dialog/DialogState.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/res/layouts/DialogTemplate.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Monitors.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace win {

namespace {

// Child id of the text static. It lies apart from the button ids, so GetDlgItem with a button's id
// never finds the text.
constexpr int kTextId = 0xFFFF;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

struct BoxButton {
    int id;
    const char* text;
};

// The order here is both the order on screen, left to right, and the order the MB_DEFBUTTON index
// counts in. A type outside the listed ones gets a single OK.
std::vector<BoxButton> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// What one box shows. It lives on the stack of drawnMessageBox, and the dialog keeps only a raw
// pointer to it in DWLP_USER, which holds good because the modal loop runs inside that same call.
// The icon rectangle is empty until layOut sets it, and WM_PAINT reads it later.
struct Box {
    std::string text;
    UINT type = 0;
    std::vector<BoxButton> buttons;
    RECT icon{0, 0, 0, 0};
};

// The answer Escape (IDCANCEL) gives: Cancel's, a single OK's, or none.
int escapeAnswer(const Box& box) {
    for (const BoxButton& b : box.buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    // Zero means that the close request is ignored: a Yes/No box has neither Cancel nor a lone OK,
    // so Escape leaves it open.
    return box.buttons.size() == 1 && box.buttons[0].id == IDOK ? IDOK : 0;
}

// Takes the type already masked with MB_ICONMASK; zero draws nothing. An icon value without a
// branch of its own, such as MB_ICONASTERISK, keeps the blue disc with "i".
void paintIcon(HDC dc, const RECT& r, UINT icon) {
    if (!icon)
        return;
    COLORREF fill = RGB(0, 80, 200);
    const char* mark = "i";
    if (icon == MB_ICONHAND) {
        fill = RGB(200, 30, 30);
        mark = "X";
    } else if (icon == MB_ICONQUESTION) {
        mark = "?";
    } else if (icon == MB_ICONEXCLAMATION) {
        fill = RGB(230, 180, 0);
        mark = "!";
    }
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The null pen leaves the disc without an outline.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldPen);
    // The brush must be out of the DC before DeleteObject, as a GDI object should not be deleted
    // while it is selected.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT text = r;
    DrawText(dc, mark, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Makes one visible control and hands it the box's own font, so the text is drawn in the font
// layOut measured it with. For a child window the menu argument of CreateWindowEx carries the
// control id.
HWND makeChild(HWND box, const char* cls, const char* text, DWORD style, const RECT& r, int id) {
    HWND h = CreateWindowEx(WS_EX_NOPARENTNOTIFY, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, box,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    if (h)
        SendMessage(h, WM_SETFONT, SendMessage(box, WM_GETFONT, 0, 0), FALSE);
    return h;
}

// Sizes the box to its text and buttons and makes its controls.
void layOut(HWND dialog, Box& box) {
    // This work area stays in use when no monitor is found or GetMonitorInfo fails.
    RECT work{0, 0, 1280, 1024};
    MONITORINFO info;
    HWND owner = GetWindow(dialog, GW_OWNER);
    HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                             : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && GetMonitorInfo(monitor, &info))
        work = info.rcWork;
    const bool hasIcon = (box.type & MB_ICONMASK) != 0;
    const int textLeft = kMargin + (hasIcon ? kIconSize + kMargin : 0);
    // On a work area 1280 wide with an icon, textLeft is 12 + 32 + 12 = 56 and the limit is 960 -
    // 56 - 12 = 892. The floor of 100 keeps a very narrow work area from giving a useless or
    // negative width.
    const int widest = std::max(100, (work.right - work.left) * 3 / 4 - textLeft - kMargin);
    RECT text{0, 0, widest, 0};
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing: it wraps at the given width and writes the needed size back into
    // the rectangle. The flags that shape the text, such as DT_NOPREFIX, match the static's
    // SS_NOPREFIX, so an "&" is measured as it is shown.
    DrawText(dc, box.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    const int textHeight = std::max<int>(text.bottom, 13);
    // A single word longer than the limit makes DrawText widen the rectangle, hence the cap.
    const int textWidth = std::min<int>(text.right, widest);
    const int n = static_cast<int>(box.buttons.size());
    // Three buttons take 3 * 75 + 2 * 6 = 237, so such a box is at least 237 + 24 = 261 wide
    // however short its text is.
    const int row = n * kButtonWidth + (n - 1) * kButtonGap;
    const int top = std::max(textHeight, hasIcon ? kIconSize : 0);
    const int width = std::max(textLeft + textWidth + kMargin, row + 2 * kMargin);
    const int height = kMargin + top + kMargin + kButtonHeight + kMargin;
    box.icon = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    // Text lower than the icon is centred beside it: a height of 13 starts at 12 + (32 - 13) / 2 =
    // 21. Taller text starts at the margin.
    const int textTop = kMargin + (hasIcon && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);
    makeChild(dialog, "STATIC", box.text.c_str(), SS_LEFT | SS_NOPREFIX,
              RECT{textLeft, textTop, textLeft + textWidth, textTop + textHeight}, kTextId);
    int x = (width - row) / 2;
    const int y = kMargin + top + kMargin;
    for (int i = 0; i < n; ++i) {
        // Only the first button opens a group, so the arrow keys walk through all the buttons as
        // one group.
        const DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON;
        makeChild(dialog, "BUTTON", box.buttons[static_cast<std::size_t>(i)].text, style,
                  RECT{x, y, x + kButtonWidth, y + kButtonHeight}, box.buttons[static_cast<std::size_t>(i)].id);
        x += kButtonWidth + kButtonGap;
    }
    // Width and height so far are those of the client area; the frame and caption are added before
    // the window is sized and centred.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtr(dialog, GWL_EXSTYLE)));
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs the box once Titled::proc has handed over. DWLP_USER is null until WM_INITDIALOG stores the
// Box, so the other messages test the pointer first.
INT_PTR boxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        box = reinterpret_cast<Box*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        // The controls must exist before the default button is looked up by its id below.
        layOut(dialog, *box);
        // MB_DEFBUTTON2 is 0x100 and gives index 1, so a Yes/No box starts on No. MB_DEFBUTTON3
        // gives 2, which a Yes/No box does not have, and the first button is taken instead.
        std::size_t index = ((box->type & MB_DEFMASK) >> 8);
        if (index >= box->buttons.size())
            index = 0;
        const int id = box->buttons[index].id;
        SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
        // The default button takes the focus when the box shows.
        if (std::shared_ptr<DialogState> st = dialogState(dialog))
            st->savedFocus = GetDlgItem(dialog, id);
        // FALSE keeps the manager from putting the focus on wParam, so the choice saved above
        // stands.
        return FALSE;
    }
    case WM_COMMAND: {
        if (!box)
            return FALSE;
        int id = LOWORD(wParam);
        if (id == IDCANCEL)
            id = escapeAnswer(*box);
        // Only the id of a button the box really has ends the loop; other commands are swallowed
        // by the TRUE below.
        if (id && std::any_of(box->buttons.begin(), box->buttons.end(), [&](const BoxButton& b) { return b.id == id; }))
            EndDialog(dialog, id);
        return TRUE;
    }
    case WM_PAINT: {
        if (!box)
            return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        paintIcon(dc, box->icon, box->type & MB_ICONMASK);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

// Blocks until the box is answered. The Box, the template bytes and the start pair are all locals
// that the dialog uses by pointer while the loop runs.
int drawnMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    RegisterControlClasses();
    Box box;
    box.text = text ? text : "";
    box.type = type;
    box.buttons = buttonsOf(type);
    // No controls in the template: the box makes its own.
    const DialogTemplateWriter tmpl(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 0, "");
    // The caption comes in through the creation's WM_INITDIALOG: the title
    // is set before the box shows.
    struct Titled {
        // Serves only up to WM_INITDIALOG, where lParam is the pair of Box and caption. It then
        // installs boxProc for the later messages and passes this one on with the Box alone, which
        // is what boxProc expects in lParam.
        static INT_PTR proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_INITDIALOG) {
                auto* b = reinterpret_cast<std::pair<Box*, const char*>*>(lParam);
                SetWindowText(dialog, b->second);
                SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&boxProc));
                return boxProc(dialog, message, wParam, reinterpret_cast<LPARAM>(b->first));
            }
            return FALSE;
        }
    };
    std::pair<Box*, const char*> start{&box, caption && *caption ? caption : "Error"};
    const INT_PTR answer = dialogBoxFromBytes(nullptr, tmpl.bytes().data(), tmpl.size(), owner, &Titled::proc,
                                              reinterpret_cast<LPARAM>(&start));
    // The loop's -1 for a failure becomes 0, the value that stands for no answer.
    return static_cast<int>(answer < 0 ? 0 : answer);
}

void installDrawnMessageBoxes() { setMessageBoxProvider(&drawnMessageBox); }

}  // namespace win
