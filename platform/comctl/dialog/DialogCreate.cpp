// Dialogs from templates: the dialog class, the records and creation.
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/dialog/DialogState.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/window/Input.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/res/layouts/DialogTemplate.h"
#include "platform/win/CRuntime.h"
#include "platform/window/Messaging.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstring>
#include <map>
#include <string>

namespace win {

namespace {

using DialogStateMap = std::map<HWND, std::shared_ptr<DialogState>>;

// Builds dialog windows from template bytes and keeps a DialogState for each on the thread that
// made it. The public creators find the bytes and their size; createDialogFromBytes then reads the
// template, makes the font, places and creates the window hidden, attaches the state, adds the
// controls, sends WM_INITDIALOG, and last shows and focuses. The font comes early because the
// template's sizes are measured in units of it. Window and dialog procedures run during these
// steps and can destroy the dialog, hence the repeated IsWindow checks. The map is per thread, so
// a dialog of another thread is not found.
DialogStateMap& dialogStates() {
    thread_local DialogStateMap map;
    return map;
}

// The classes a template names by ordinal.
const char* ordinalClass(WORD ordinal) {
    // An unknown ordinal gives null, which createControls reports as a missing class.
    switch (ordinal) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
    default: return nullptr;
    }
}

LRESULT dialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(hwnd, message, wParam, lParam);
}

// Dialog units of the template's font, with the font itself; the system
// font's units when the template names none or its face cannot be made.
void makeFont(const DialogTemplate& t, DialogState* st) {
    // Set first, so that each early return leaves st with usable units and no font.
    st->units = systemBaseUnits();
    if (!(t.style & DS_SETFONT) || t.face.empty() || t.pointSize <= 0 || t.pointSize >= 0x7FFF)
        return;
    // Measured once per face and size on the thread.
    thread_local std::map<std::pair<std::string, int>, DialogBaseUnits> measured;
    const auto key = std::make_pair(t.face, t.pointSize);
    auto found = measured.find(key);
    if (found == measured.end()) {
        DialogBaseUnits units;
        // A failed measurement is not stored, so the next dialog with this face tries again.
        if (!dialogBaseUnits(t.face.c_str(), t.pointSize, &units))
            return;
        // The cache is bounded by dropping it whole. No iterator outlives this, as found is set
        // anew by emplace.
        if (measured.size() >= 64)
            measured.clear();
        found = measured.emplace(key, units).first;
    }
    const DialogBaseUnits units = found->second;
    LOGFONT lf;
    // Points to pixels at 96 dpi, with 36 added to round: 8 points give (768 + 36) / 72 = 11. The
    // negative sign asks for character height rather than cell height.
    lf.lfHeight = -((t.pointSize * 96 + 36) / 72);
    lf.lfWeight = t.weight > 0 && t.weight <= 1000 ? t.weight : FW_NORMAL;
    std::strncpy(lf.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    st->font = CreateFontIndirect(&lf);
    // Font and units change together. Without the font the text would appear in another one, and
    // the measured units would not fit it.
    if (st->font)
        st->units = units;
}

// How many dialogs contain the window (itself included).
int dialogDepth(HWND hwnd) {
    int depth = 0;
    // Climbs through parents and stops at the first window without WS_CHILD, because an owner does
    // not contain the dialog. Counting ends once the limit is passed, which is enough for the
    // caller's comparison.
    for (HWND h = hwnd; h && depth <= kMaxDialogNesting;
         h = (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
        if (dialogState(h))
            ++depth;
    return depth;
}

// The dialog's window rectangle: template units mapped, the frame added,
// placed from the owner's client origin or centred on the owner's monitor.
RECT placeDialog(const DialogTemplate& t, const DialogState& st, DWORD style, DWORD exStyle, HWND parent) {
    RECT r{t.x, t.y, t.x + t.cx, t.y + t.cy};
    mapDialogUnits(st.units, &r);
    // The template gives the client size and the frame is added around it. Only the resulting
    // width and height are used, so x and y place the outer corner of the window.
    RECT frame{0, 0, r.right - r.left, r.bottom - r.top};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    POINT at{r.left, r.top};
    if (!(style & WS_CHILD)) {
        if (t.style & DS_CENTER) {
            HMONITOR monitor = parent ? MonitorFromWindow(parent, MONITOR_DEFAULTTONEAREST)
                                      : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
            MONITORINFO info;
            // Stands in when the monitor's work area cannot be read.
            RECT work{0, 0, 1280, 1024};
            if (monitor && GetMonitorInfo(monitor, &info))
                work = info.rcWork;
            // A work area from 0 to 1280 and a width of 400 give x = (1280 - 400) / 2 = 440.
            at.x = work.left + (work.right - work.left - width) / 2;
            at.y = work.top + (work.bottom - work.top - height) / 2;
        } else if (parent) {
            // The template's position is relative to the owner's client area, while a top-level
            // window is placed on the screen. Without an owner it is taken as a screen position.
            ClientToScreen(parent, &at);
        }
    } else if (t.style & DS_CENTER) {
        RECT client;
        GetClientRect(parent, &client);
        // A child is placed in its parent's client coordinates, so no screen conversion follows.
        at.x = (client.right - width) / 2;
        at.y = (client.bottom - height) / 2;
    }
    return RECT{at.x, at.y, at.x + width, at.y + height};
}

bool failWith(int error) {
    SetLastError(error);
    return false;
}

// Larger sizes are no dialog a template can mean; they would only ask for
// huge buffers.
constexpr int kLargestSide = 16384;

bool createControls(HWND dialog, const DialogTemplate& t, DialogState& st, HINSTANCE instance) {
    for (const DialogTemplateItem& item : t.items) {
        const char* cls = item.classOrdinal ? ordinalClass(item.classOrdinal) : item.className.c_str();
        WNDCLASS info;
        if (!cls || !*cls || !GetClassInfo(instance, cls, &info))
            return failWith(ERROR_CANNOT_FIND_WND_CLASS);
        if (item.cx < 0 || item.cy < 0)
            return failWith(ERROR_INVALID_DATA);
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        mapDialogUnits(st.units, &r);
        // A title given by ordinal names a resource ("#N"), as for an icon.
        const std::string title = item.titleOrdinal ? "#" + std::to_string(item.titleOrdinal) : item.title;
        // Points into the template, which lives only until createDialogFromBytes returns; a
        // control has to copy what it wants to keep.
        void* creation = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
        // Each item becomes a child whatever the template says, and WS_POPUP goes because it
        // conflicts with WS_CHILD.
        const DWORD style = (item.style | WS_CHILD) & ~WS_POPUP;
        HWND control =
            CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, cls, title.c_str(), style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, dialog,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)), instance, creation);
        // Tested before the control's own handle, since messages during creation can destroy the
        // dialog and its controls with it. st stays valid because the caller holds a shared
        // pointer to it.
        if (!IsWindow(dialog))
            return failWith(ERROR_INVALID_WINDOW_HANDLE);
        if (!control)
            return failWith(ERROR_CANNOT_FIND_WND_CLASS);
        if (st.font)
            SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), FALSE);
        // The first default push button wins. An id of 0 counts as none, so a later button can
        // still take the place.
        if (!st.defaultId && (dialogCode(control, nullptr) & DLGC_DEFPUSHBUTTON))
            st.defaultId = item.id;
    }
    return true;
}

}  // namespace

// The shared pointer lets a caller finish with the state even if the window goes meanwhile;
// detachDialogState then has set destroyed.
std::shared_ptr<DialogState> dialogState(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto it = dialogStates().find(hwnd);
    if (it == dialogStates().end())
        return nullptr;
    if (!IsWindow(hwnd)) {
        // A handle reused after its window went without WM_NCDESTROY here.
        dialogStates().erase(it);
        return nullptr;
    }
    return it->second;
}

void attachDialogState(HWND hwnd, std::shared_ptr<DialogState> state) { dialogStates()[hwnd] = std::move(state); }

void detachDialogState(HWND hwnd) {
    auto it = dialogStates().find(hwnd);
    if (it == dialogStates().end())
        return;
    // This copy keeps the state alive past the erase. The entry goes first, so dialogState no
    // longer finds the dialog during the remaining steps.
    std::shared_ptr<DialogState> st = it->second;
    dialogStates().erase(it);
    st->destroyed = true;
    // A modal loop waiting for its next message wakes to see the dialog gone.
    if (st->modal)
        PostMessage(nullptr, WM_NULL, 0, 0);
    if (st->font) {
        DeleteObject(st->font);
        st->font = nullptr;
    }
}

DialogBaseUnits systemBaseUnits() {
    thread_local DialogBaseUnits units;
    // An x of 0 means not yet measured. The fallback is stored too, so a failed measurement is not
    // repeated on this thread.
    if (units.x == 0 && !dialogBaseUnits("MS Shell Dlg", 8, &units))
        units = DialogBaseUnits{6, 13};
    return units;
}

LONG GetDialogBaseUnits() {
    const DialogBaseUnits u = systemBaseUnits();
    // x goes into the low word and y into the high one: 6 and 13 give 0x000D0006.
    return static_cast<LONG>(MAKELPARAM(u.x, u.y));
}

void RegisterDialogClass() {
    WNDCLASS wc;
    // Runs for each dialog created, so a class that is already known ends it here.
    if (GetClassInfo(nullptr, WC_DIALOG, &wc))
        return;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = dialogClassProc;
    // Reserves the window slots behind DWLP_DLGPROC and DWLP_USER, which are written once the
    // window exists.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
}

HWND createDialogFromBytes(HINSTANCE instance, const BYTE* bytes, DWORD size, HWND parent, DLGPROC proc, LPARAM param) {
    RegisterDialogClass();
    DialogTemplate t;
    if (!bytes || !readDialogTemplate(bytes, size, &t) || t.cx < 0 || t.cy < 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The window starts hidden, so the user does not see it before its controls exist and
    // WM_INITDIALOG has filled them. t.style keeps the bit for the later ShowWindow.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (t.style & DS_CONTROL) {
        // DS_CONTROL makes a dialog that sits inside another one: it loses its caption and becomes
        // a child, and WS_EX_CONTROLPARENT lets Tab travel through its controls.
        style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    if ((style & WS_CHILD) && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The new dialog would lie one level below parent, so a parent already at the limit is
    // refused.
    if ((style & WS_CHILD) && dialogDepth(parent) >= kMaxDialogNesting) {
        SetLastError(ERROR_NESTING_TOO_DEEP);
        return nullptr;
    }
    const char* cls = WC_DIALOG;
    if (t.classOrdinal)
        cls = nullptr;  // classes by atom are not registered here
    else if (!t.className.empty())
        cls = t.className.c_str();
    WNDCLASS info;
    if (!cls || !GetClassInfo(instance, cls, &info)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto st = std::make_shared<DialogState>();
    // Until attachDialogState runs, the font belongs to this function and each failure has to
    // delete it; afterwards detachDialogState does.
    makeFont(t, st.get());
    const RECT r = placeDialog(t, *st, style, exStyle, parent);
    if (r.right - r.left > kLargestSide || r.bottom - r.top > kLargestSide) {
        if (st->font)
            DeleteObject(st->font);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // A top-level dialog's owner is the owner's top-level.
    HWND owner = parent;
    if (!(style & WS_CHILD) && owner)
        owner = GetAncestor(owner, GA_ROOT);
    HWND dialog = CreateWindowEx(exStyle, cls, t.title.c_str(), style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, owner, nullptr, instance, nullptr);
    if (!dialog) {
        if (st->font)
            DeleteObject(st->font);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    st->self = dialog;
    attachDialogState(dialog, st);
    // Set after CreateWindowEx, so the dialog procedure does not see the messages of the window's
    // own creation, such as WM_CREATE.
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (st->font)
        SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
    if (!IsWindow(dialog) || !createControls(dialog, t, *st, instance)) {
        // Read before DestroyWindow, whose messages can change the last error.
        const int error = GetLastError();
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        SetLastError(error);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // wParam proposes the control for the focus. Non-zero accepts it; zero says the procedure has
    // placed the focus itself, as frdProc does.
    const LRESULT focusFirst = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (focusFirst && first)
        st->savedFocus = first;
    if (t.style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (!IsWindow(dialog))
            return nullptr;
    }
    // Showing the dialog runs other code, so the control is tested again. In a dialog that is
    // still hidden the choice just stays in savedFocus.
    if (focusFirst && first && IsWindow(first) && IsWindowVisible(dialog) && GetFocus() != first)
        dialogSetFocus(dialog, first);
    return dialog;
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* tmpl, HWND parent, DLGPROC proc, LPARAM param) {
    // A bare pointer carries no length, so the size is looked up to give the template reader its
    // bound; 0 fails.
    const DWORD size = resourceBytesFrom(tmpl);
    if (!size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return createDialogFromBytes(instance, static_cast<const BYTE*>(tmpl), size, parent, proc, param);
}

HWND CreateDialogParam(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM param) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!findResourceBytes(instance, name, RT_DIALOG, &data, &size)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return createDialogFromBytes(instance, data, size, parent, proc, param);
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    std::shared_ptr<DialogState> st = dialogState(dialog);
    if (!st || !rect)
        return FALSE;
    // Uses the units of this dialog's own font, so the same rectangle can map differently in two
    // dialogs.
    mapDialogUnits(st->units, rect);
    return TRUE;
}

}  // namespace win
