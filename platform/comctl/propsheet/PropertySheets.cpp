/*
 * Runs a tabbed dialog whose tabs are child dialogs made from templates. PropertySheet gathers the
 * pages into one Sheet record and starts the dialog; at WM_INITDIALOG the window takes the record
 * over through DWLP_USER, and WM_NCDESTROY ends it. Clicks, PSM_ messages and the keyboard hook's
 * posted step meet in handleSheet, which asks the shown page to let go (leaveCurrent) before show
 * brings up another. Pages run their own code inside each notification and may remove pages or
 * destroy the sheet, so the list is searched again and `dead` is tested after such calls.
 */
#include "platform/comctl/propsheet/PropertySheets.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/res/Resources.h"
#include "platform/res/layouts/DialogTemplate.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace win {

// One page: the caller's description, a private copy of its template and the window once made. The
// window's procedure gets a pointer to `desc` at creation, so the record has to outlive the
// window.
struct PropertyPage {
    PROPSHEETPAGE desc;
    std::string title;        // PSP_USETITLE's, copied
    std::vector<BYTE> bytes;  // the template, as a child dialog
    // Read from the template: cx and cy (dialog units) size the sheet, and the title serves as the
    // tab text without PSP_USETITLE.
    DialogTemplate layout;
    // Null until realise makes the window; tellPage answers 0 for such a page without sending
    // anything.
    HWND hwnd = nullptr;
    // Set by PSM_CHANGED, cleared by PSM_UNCHANGED or an accepted PSN_APPLY; one set flag is
    // enough to enable Apply.
    bool changed = false;
};

namespace {

constexpr int kMargin = 7;  // dialog units around the tabs and between buttons
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr std::size_t kMaxPages = 256;
// Posted by the keyboard hook: wParam +1 for the next page, -1 the previous.
constexpr UINT kStepPage = WM_USER + 0x7e0;

// The page's template bytes, or false when it cannot be found or read.
bool loadTemplate(PropertyPage& page) {
    // Data stays null when neither source is given, and the check below then refuses the page.
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (page.desc.dwFlags & PSP_DLGINDIRECT) {
        data = static_cast<const BYTE*>(page.desc.pResource);
        // An explicit size wins; with 0 the pointer has to lie in a resource, as the length is
        // looked up from there.
        size = page.desc.dwTemplateSize ? page.desc.dwTemplateSize : (data ? resourceBytesFrom(data) : 0);
    } else if (page.desc.pszTemplate) {
        if (!findResourceBytes(page.desc.hInstance, page.desc.pszTemplate, RT_DIALOG, &data, &size))
            return false;
    }
    if (!data || size == 0 || !readDialogTemplate(data, size, &page.layout))
        return false;
    // The copy is what gets patched and later used to make the window, so the caller's template
    // stays unchanged and is not needed after this.
    page.bytes.assign(data, data + size);
    // A page is a hidden child dialog the sheet's navigation walks into.
    const std::size_t styleAt = page.layout.extended ? 12 : 0;
    // The style is a DWORD at offset 12 in an extended template (after version, signature, help id
    // and extended style) and at offset 0 in a classic one, so 16 or 4 bytes have to be there
    // before patching.
    if (page.bytes.size() < styleAt + 4)
        return false;
    DWORD style = page.layout.style;
    // WS_POPUP cannot go together with WS_CHILD, and WS_VISIBLE would put the page on screen
    // before show has sent PSN_SETACTIVE and hidden the old page.
    style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER);
    style |= WS_CHILD | DS_CONTROL;
    // Writes the style back low byte first, as templates store it: 0x50000400 becomes 00 04 00 50.
    // Going by bytes needs no alignment.
    for (int i = 0; i < 4; ++i)
        page.bytes[styleAt + static_cast<std::size_t>(i)] = static_cast<BYTE>(style >> (8 * i));
    return true;
}

// The record of one sheet, behind its dialog's DWLP_USER.
struct Sheet {
    HWND hwnd = nullptr;
    DWORD flags = 0;
    std::string caption;
    std::vector<HPROPSHEETPAGE> pages;
    HWND tab = nullptr;
    // Index of the shown page in `pages`, which runs parallel to the tabs; -1 when none is shown,
    // for instance after dropPage took the shown one.
    int cur = -1;
    HICON icon = nullptr;
    RECT area{};  // where pages go, in the sheet's client coordinates
    // While this is non-zero, WM_NCDESTROY leaves the record undeleted, because a handler further
    // up the stack still uses it.
    int busy = 0;
    // Set once the window is gone. Code that has just called into a page tests it before touching
    // the sheet again.
    bool dead = false;
    // The sheet owns its pages, so whatever is still listed here is freed with it; dropPage takes
    // a page off the list before deleting it itself.
    ~Sheet() {
        for (HPROPSHEETPAGE p : pages)
            delete p;
    }
};

// Null before WM_INITDIALOG has stored the record and after WM_NCDESTROY has cleared it; sheetProc
// ignores messages in both states.
Sheet* sheetOf(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtr(hwnd, DWLP_USER)); }

std::string titleOf(const PropertyPage& page) {
    return (page.desc.dwFlags & PSP_USETITLE) ? page.title : page.layout.title;
}

// Sends a page a PSN_ code; its answer (DWLP_MSGRESULT through the dialog).
LRESULT tellPage(Sheet& st, HPROPSHEETPAGE page, UINT code, LPARAM param = 0) {
    // The 0 answered for a page without a window reads as consent: it lets go, accepts Apply and
    // does not stop Cancel.
    if (!page->hwnd || !IsWindow(page->hwnd))
        return 0;
    PSHNOTIFY n;
    n.hdr.hwndFrom = st.hwnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = param;
    // SendMessage returns only after the page has handled the code, so the notification can live
    // on the stack. By then the page may have changed the list or destroyed the sheet.
    return SendMessage(page->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void addTab(Sheet& st, int index) {
    std::string title = titleOf(*st.pages[static_cast<std::size_t>(index)]);
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessage(st.tab, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// Removes a page with its tab and window and frees it. The page leaves the list first, so messages
// sent during the steps below no longer find it there.
void dropPage(Sheet& st, int index) {
    HPROPSHEETPAGE page = st.pages[static_cast<std::size_t>(index)];
    st.pages.erase(st.pages.begin() + index);
    SendMessage(st.tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    // Keeps `cur` on the same page: with page 3 shown, dropping page 1 makes it 2. Dropping the
    // shown page leaves -1, and the caller has to show another.
    if (st.cur == index)
        st.cur = -1;
    else if (st.cur > index)
        --st.cur;
    if (page->hwnd && IsWindow(page->hwnd))
        DestroyWindow(page->hwnd);
    delete page;
}

// Makes the page's window on first use; false when it cannot be made.
bool realise(Sheet& st, HPROPSHEETPAGE page) {
    if (page->hwnd)
        return true;
    // The page's WM_INITDIALOG gets its own PROPSHEETPAGE as lParam, pointing into the page record
    // and not at the caller's structure.
    page->hwnd = createDialogFromBytes(page->desc.hInstance, page->bytes.data(), static_cast<DWORD>(page->bytes.size()),
                                       st.hwnd, page->desc.pfnDlgProc, reinterpret_cast<LPARAM>(&page->desc));
    if (!page->hwnd)
        return false;
    // HWND_TOP lifts the page above the tab control, which is its sibling and covers the same
    // area. The size stays the template's own.
    SetWindowPos(page->hwnd, HWND_TOP, st.area.left, st.area.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

// Shows page `index` (made now if need be), hiding the shown one; pages that
// cannot be made are dropped and the next tried. No PSN_KILLACTIVE here.
bool show(Sheet& st, int index) {
    // Each failed try removes a page, so the loop ends. The next page slides into the same index;
    // if the last of four (index 3) fails, the clamp moves on to index 2.
    while (!st.pages.empty()) {
        index = std::clamp(index, 0, static_cast<int>(st.pages.size()) - 1);
        HPROPSHEETPAGE page = st.pages[static_cast<std::size_t>(index)];
        if (realise(st, page))
            break;
        dropPage(st, index);
    }
    if (st.pages.empty() || st.dead)
        return false;
    // Looked up only after the loop, since dropPage may have shifted or cleared `cur`.
    HWND old = st.cur >= 0 ? st.pages[static_cast<std::size_t>(st.cur)]->hwnd : nullptr;
    // Set before PSN_SETACTIVE goes out, so a page that asks for the current page while handling
    // it gets itself.
    st.cur = index;
    SendMessage(st.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    HPROPSHEETPAGE page = st.pages[static_cast<std::size_t>(index)];
    tellPage(st, page, PSN_SETACTIVE);
    if (st.dead || !IsWindow(page->hwnd))
        return false;
    if (old && old != page->hwnd && IsWindow(old))
        ShowWindow(old, SW_HIDE);
    ShowWindow(page->hwnd, SW_SHOW);
    return true;
}

HPROPSHEETPAGE current(const Sheet& st) {
    return st.cur >= 0 && st.cur < static_cast<int>(st.pages.size()) ? st.pages[static_cast<std::size_t>(st.cur)]
                                                                     : nullptr;
}

// True when the shown page lets go (PSN_KILLACTIVE answered 0).
bool leaveCurrent(Sheet& st) {
    HPROPSHEETPAGE page = current(st);
    // With no page shown there is nobody to refuse. A page that destroyed the sheet while
    // answering counts as a refusal, which stops the callers from going on.
    return !page || (tellPage(st, page, PSN_KILLACTIVE) == 0 && !st.dead);
}

void updateApply(Sheet& st) {
    bool any = false;
    for (HPROPSHEETPAGE p : st.pages)
        any = any || p->changed;
    if (HWND apply = GetDlgItem(st.hwnd, ID_APPLY_NOW))
        EnableWindow(apply, any ? TRUE : FALSE);
}

// PSN_APPLY to every page made; false when one refuses.
bool applyAll(Sheet& st, bool closing) {
    if (!leaveCurrent(st))
        return false;
    const std::vector<HPROPSHEETPAGE> pages = st.pages;  // a page may remove pages
    for (HPROPSHEETPAGE p : pages) {
        // A page missing from the live list was removed by an earlier one and is already freed, so
        // the copied pointer is only compared, not followed.
        if (std::find(st.pages.begin(), st.pages.end(), p) == st.pages.end())
            continue;
        const LRESULT answer = tellPage(st, p, PSN_APPLY, closing ? TRUE : FALSE);
        if (st.dead)
            return false;
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE)
            return false;
        p->changed = false;
    }
    updateApply(st);
    return true;
}

void finish(Sheet& st, INT_PTR result) {
    // A modeless sheet has no modal loop to end, so its window is destroyed here, which sets
    // `dead` before this returns. A modal one hands `result` to the loop that PropertySheet waits
    // in.
    if (st.flags & PSH_MODELESS)
        DestroyWindow(st.hwnd);
    else
        EndDialog(st.hwnd, result);
}

// The one path for real buttons (WM_COMMAND) and for PSM_PRESSBUTTON, so both follow the same
// rules.
void press(Sheet& st, WPARAM button) {
    switch (button) {
    case PSBTN_OK:
        if (applyAll(st, true))
            finish(st, 1);
        break;
    case PSBTN_APPLYNOW:
        // The button's own state is the gate: nothing happens while no page has changed, or when
        // PSH_NOAPPLYNOW left the button out. PSM_APPLY goes straight to applyAll and skips this
        // test.
        if (IsWindowEnabled(GetDlgItem(st.hwnd, ID_APPLY_NOW)))
            applyAll(st, false);
        break;
    case PSBTN_CANCEL: {
        HPROPSHEETPAGE page = current(st);
        // Only the shown page can veto; the PSN_RESET round below ignores the answers.
        if (page && (tellPage(st, page, PSN_QUERYCANCEL) != 0 || st.dead))
            break;
        const std::vector<HPROPSHEETPAGE> pages = st.pages;
        for (HPROPSHEETPAGE p : pages) {
            if (std::find(st.pages.begin(), st.pages.end(), p) != st.pages.end())
                tellPage(st, p, PSN_RESET);
            if (st.dead)
                return;
        }
        finish(st, 0);
        break;
    }
    case PSBTN_HELP:
        if (HPROPSHEETPAGE page = current(st))
            tellPage(st, page, PSN_HELP);
        break;
    default: break;
    }
}

int indexOf(const Sheet& st, WPARAM index, LPARAM page) {
    // A page handle takes precedence over the index. An unknown handle gives -1 and does not fall
    // back to the index.
    if (page) {
        auto it = std::find(st.pages.begin(), st.pages.end(), reinterpret_cast<HPROPSHEETPAGE>(page));
        return it == st.pages.end() ? -1 : static_cast<int>(it - st.pages.begin());
    }
    // An index past the end gives -1 and a negative one comes back negative, so callers test for
    // less than 0.
    return static_cast<int>(index) < static_cast<int>(st.pages.size()) ? static_cast<int>(index) : -1;
}

void setTitle(Sheet& st, WPARAM flags, const char* text) {
    std::string title = text ? text : "";
    if (flags & PSH_PROPTITLE)
        title += " Properties";
    SetWindowText(st.hwnd, title.c_str());
}

HPROPSHEETPAGE pageOfWindow(const Sheet& st, HWND hwnd) {
    for (HPROPSHEETPAGE p : st.pages)
        if (p->hwnd == hwnd)
            return p;
    return nullptr;
}

// Places the tab control over the largest page and the buttons under it,
// and sizes the sheet to hold them.
void layoutSheet(Sheet& st) {
    int cx = 0, cy = 0;
    for (HPROPSHEETPAGE p : st.pages) {
        // The largest width and height are taken separately, so a 200x100 page and a 150x180 page
        // give an area of 200x180 dialog units.
        cx = std::max(cx, p->layout.cx);
        cy = std::max(cy, p->layout.cy);
    }
    RECT page{0, 0, cx, cy};
    MapDialogRect(st.hwnd, &page);
    // Not a rectangle but four measures converted in one call: `left` gives the margin and `right`
    // and `bottom` the button's width and height in pixels.
    RECT unit{kMargin, kMargin, kButtonWidth, kButtonHeight};
    MapDialogRect(st.hwnd, &unit);
    const int margin = unit.left;
    RECT tabRect{0, 0, page.right, page.bottom};
    // TRUE turns the wanted page area into the size of the tab control around it; the call with
    // FALSE below goes the other way and gives the place for the pages inside the control.
    SendMessage(st.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tabRect));
    tabRect = RECT{margin, margin, margin + tabRect.right - tabRect.left, margin + tabRect.bottom - tabRect.top};
    MoveWindow(st.tab, tabRect.left, tabRect.top, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top, TRUE);
    st.area = tabRect;
    SendMessage(st.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&st.area));
    const int width = tabRect.right + margin;
    const int buttonsTop = tabRect.bottom + margin;
    int x = width;
    // Runs from right to left, so the buttons read OK, Cancel, Apply, Help; a button that was not
    // made leaves no gap. With width 400, margin 12 and 75-pixel buttons, and no Help, Apply
    // starts at 319, Cancel at 238 and OK at 157.
    for (int id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
        HWND b = GetDlgItem(st.hwnd, id);
        if (!b)
            continue;
        x -= margin / 2 + unit.right;
        MoveWindow(b, x, buttonsTop, unit.right, unit.bottom, TRUE);
    }
    // The client area is grown by the frame and caption. The result starts at negative
    // coordinates, so the window's size is the difference of the edges.
    RECT client{0, 0, width, buttonsTop + unit.bottom + margin};
    AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_EXSTYLE)));
    SetWindowPos(st.hwnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The sheets alive on this thread, and the one keyboard hook that gives
// them Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp wherever the
// focus is inside them.
std::vector<HWND>& liveSheets() {
    static std::vector<HWND> sheets;
    return sheets;
}
HHOOK& sheetKeyHook() {
    static HHOOK hook = nullptr;
    return hook;
}

LRESULT sheetKeys(int code, WPARAM vk, LPARAM flags) {
    // Bit 31 of a keyboard hook's lParam is set when the key goes up; without this test one key
    // press would step twice.
    const bool down = (static_cast<std::uintptr_t>(flags) & 0x80000000u) == 0;
    if (code >= 0 && down && GetKeyState(VK_CONTROL) < 0 && (vk == VK_TAB || vk == VK_NEXT || vk == VK_PRIOR)) {
        HWND focus = GetFocus();
        for (HWND sheet : liveSheets()) {
            if (focus && (focus == sheet || IsChild(sheet, focus))) {
                // Shift reverses Tab only; PageUp and PageDown carry their own direction.
                const bool back = vk == VK_PRIOR || (vk == VK_TAB && GetKeyState(VK_SHIFT) < 0);
                // Posted, so the page change runs from the message loop and not inside the hook.
                // Returning 1 then swallows the key, and the focused control does not see it.
                PostMessage(sheet, kStepPage, back ? static_cast<WPARAM>(-1) : 1, 0);
                return 1;
            }
        }
    }
    return CallNextHookEx(sheetKeyHook(), code, vk, flags);
}

void enlist(HWND sheet) {
    liveSheets().push_back(sheet);
    // The first sheet installs the hook and later ones share it; delist removes it with the last
    // one.
    if (!sheetKeyHook())
        sheetKeyHook() = SetWindowsHookEx(WH_KEYBOARD, &sheetKeys, nullptr, 0);
}

void delist(HWND sheet) {
    auto& sheets = liveSheets();
    sheets.erase(std::remove(sheets.begin(), sheets.end(), sheet), sheets.end());
    if (sheets.empty() && sheetKeyHook()) {
        UnhookWindowsHookEx(sheetKeyHook());
        sheetKeyHook() = nullptr;
    }
}

// The keys' page change: as a click on the neighbouring tab (wrapping),
// with the focus moving into the new page when it was in the old one.
void stepPage(Sheet& st, int dir) {
    const int n = static_cast<int>(st.pages.size());
    // With a single page a step would come back to the same page, and without a shown page there
    // is no neighbour to count from.
    if (n < 2 || st.cur < 0)
        return;
    HPROPSHEETPAGE old = current(st);
    HWND focus = GetFocus();
    // Noted before the switch, because afterwards the old page is hidden. Focus on the tabs or a
    // button stays where it is.
    const bool inPage = old && old->hwnd && focus && IsChild(old->hwnd, focus);
    if (!leaveCurrent(st))
        return;
    // Adding n keeps the remainder from going negative: of three pages, a step back from 0 gives
    // (0 - 1 + 3) % 3 = 2, and a step on from 2 gives 0.
    if (!show(st, (st.cur + dir + n) % n))
        return;
    HPROPSHEETPAGE now = current(st);
    if (inPage && now && now->hwnd)
        if (HWND first = GetNextDlgTabItem(now->hwnd, nullptr, FALSE))
            SetFocus(first);
}

void makeButton(HWND sheet, const char* text, int id, DWORD style) {
    // The position and size are placeholders; layoutSheet finds the button by its id and places
    // it.
    HWND b = CreateWindowEx(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 10, 10, sheet,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    SendMessage(b, WM_SETFONT, SendMessage(sheet, WM_GETFONT, 0, 0), 0);
}

BOOL initSheet(HWND hwnd, Sheet* st, UINT start) {
    // The handle and DWLP_USER are set before any control is made, so messages that reach the
    // sheet during the set-up already find the record.
    st->hwnd = hwnd;
    SetWindowLongPtr(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(st));
    enlist(hwnd);
    st->tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                             hwnd, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0x3020)), nullptr, nullptr);
    SendMessage(st->tab, WM_SETFONT, SendMessage(hwnd, WM_GETFONT, 0, 0), 0);
    // The order of creation is the tab order: tab control, OK, Cancel, Apply, Help.
    makeButton(hwnd, "OK", IDOK, BS_DEFPUSHBUTTON);
    makeButton(hwnd, "Cancel", IDCANCEL, BS_PUSHBUTTON);
    if (!(st->flags & PSH_NOAPPLYNOW))
        makeButton(hwnd, "&Apply", ID_APPLY_NOW, BS_PUSHBUTTON);
    if (st->flags & PSH_HASHELP)
        makeButton(hwnd, "Help", IDHELP, BS_PUSHBUTTON);
    updateApply(*st);
    for (int i = 0; i < static_cast<int>(st->pages.size()); ++i)
        addTab(*st, i);
    setTitle(*st, st->flags & PSH_PROPTITLE, st->caption.c_str());
    if ((st->flags & PSH_USEHICON) && st->icon)
        SendMessage(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(st->icon));
    // Has to run before show, since realise places a page at the `area` worked out here, and after
    // the buttons exist, since it moves only those it finds.
    layoutSheet(*st);
    if (!show(*st, static_cast<int>(start)))
        return FALSE;
    if (HPROPSHEETPAGE page = current(*st))
        if (HWND first = GetNextDlgTabItem(page->hwnd, nullptr, FALSE))
            SetFocus(first);
    return TRUE;
}

// The sheet's answer to a message, through DWLP_MSGRESULT.
INT_PTR answer(HWND hwnd, LRESULT value) {
    SetWindowLongPtr(hwnd, DWLP_MSGRESULT, value);
    return TRUE;
}

INT_PTR handleSheet(Sheet& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: press(st, PSBTN_OK); return TRUE;
        case IDCANCEL: press(st, PSBTN_CANCEL); return TRUE;
        case ID_APPLY_NOW: press(st, PSBTN_APPLYNOW); return TRUE;
        case IDHELP: press(st, PSBTN_HELP); return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr || hdr->hwndFrom != st.tab)
            return FALSE;
        // A non-zero answer makes the tab control keep its old tab, so a page that refuses
        // PSN_KILLACTIVE stays shown.
        if (hdr->code == TCN_SELCHANGING)
            return answer(st.hwnd, leaveCurrent(st) ? 0 : 1);
        // The old page has already agreed during TCN_SELCHANGING, so it is not asked a second
        // time.
        if (hdr->code == TCN_SELCHANGE)
            show(st, static_cast<int>(SendMessage(st.tab, TCM_GETCURSEL, 0, 0)));
        return TRUE;
    }
    // The hook sends 1 or -1 in an unsigned wParam; anything other than 1 counts as a step back.
    case kStepPage: stepPage(st, static_cast<int>(wParam) == 1 ? 1 : -1); return TRUE;
    case PSM_GETTABCONTROL: return answer(st.hwnd, reinterpret_cast<LRESULT>(st.tab));
    case PSM_GETCURRENTPAGEHWND: {
        HPROPSHEETPAGE page = current(st);
        return answer(st.hwnd, reinterpret_cast<LRESULT>(page ? page->hwnd : nullptr));
    }
    case PSM_SETCURSEL: {
        const int index = indexOf(st, wParam, lParam);
        // Selecting the page already shown sends no PSN_KILLACTIVE, though show still sends it
        // PSN_SETACTIVE again.
        if (index < 0 || (index != st.cur && !leaveCurrent(st)))
            return answer(st.hwnd, FALSE);
        return answer(st.hwnd, show(st, index) ? TRUE : FALSE);
    }
    case PSM_ADDPAGE: {
        auto* page = reinterpret_cast<HPROPSHEETPAGE>(lParam);
        if (!page || st.pages.size() >= kMaxPages)
            return answer(st.hwnd, FALSE);
        st.pages.push_back(page);
        addTab(st, static_cast<int>(st.pages.size()) - 1);
        return answer(st.hwnd, TRUE);
    }
    case PSM_REMOVEPAGE: {
        const int index = indexOf(st, wParam, lParam);
        if (index < 0)
            return answer(st.hwnd, 0);
        if (index == st.cur && st.pages.size() > 1) {
            const int neighbour = index + 1 < static_cast<int>(st.pages.size()) ? index + 1 : index - 1;
            show(st, neighbour);
            if (st.dead)
                return TRUE;
        }
        const int at = indexOf(st, 0,
                               reinterpret_cast<LPARAM>(index < static_cast<int>(st.pages.size())
                                                            ? st.pages[static_cast<std::size_t>(index)]
                                                            : nullptr));
        if (at >= 0)
            dropPage(st, at);
        updateApply(st);
        return answer(st.hwnd, 0);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        if (HPROPSHEETPAGE page = pageOfWindow(st, reinterpret_cast<HWND>(wParam))) {
            page->changed = message == PSM_CHANGED;
            updateApply(st);
        }
        return answer(st.hwnd, 0);
    case PSM_APPLY: return answer(st.hwnd, applyAll(st, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON: press(st, wParam); return answer(st.hwnd, 0);
    case PSM_SETTITLE: setTitle(st, wParam, reinterpret_cast<const char*>(lParam)); return answer(st.hwnd, 0);
    default: return FALSE;
    }
}

// What PropertySheet hands the sheet's window; `adopted` once the window
// owns the record (and deletes it when it goes).
struct SheetInit {
    Sheet* sheet = nullptr;
    UINT start = 0;
    bool adopted = false;
};

INT_PTR sheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* init = reinterpret_cast<SheetInit*>(lParam);
        // Set before the set-up runs: even if that fails and the window is destroyed, WM_NCDESTROY
        // frees the record and PropertySheet must not free it again.
        init->adopted = true;
        if (!initSheet(hwnd, init->sheet, init->start))
            DestroyWindow(hwnd);
        return FALSE;  // the focus is set on the page
    }
    Sheet* st = sheetOf(hwnd);
    if (!st || st->dead)
        return FALSE;
    if (message == WM_NCDESTROY) {
        delist(hwnd);
        // Cleared so that a later message finds no record instead of a freed one.
        SetWindowLongPtr(hwnd, DWLP_USER, 0);
        st->dead = true;
        if (st->busy == 0)
            delete st;
        return FALSE;
    }
    RecordHold<Sheet> hold(st);
    return handleSheet(*st, message, wParam, lParam);
}

}  // namespace

// Checks and copies the description but does not read the template yet. The template name or
// memory it points to therefore has to stay valid until PropertySheet loads it.
HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGE* desc) {
    if (!desc || !desc->pfnDlgProc)
        return nullptr;
    if ((desc->dwFlags & PSP_DLGINDIRECT) ? !desc->pResource : !desc->pszTemplate)
        return nullptr;
    auto page = std::make_unique<PropertyPage>();
    page->desc = *desc;
    if ((desc->dwFlags & PSP_USETITLE) && desc->pszTitle)
        page->title = desc->pszTitle;
    // Points at the page's own copy, so the caller's title buffer may go away; without
    // PSP_USETITLE it is an empty string, not null.
    page->desc.pszTitle = page->title.c_str();
    return page.release();
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    delete page;
    return page ? TRUE : FALSE;
}

INT_PTR PropertySheet(const PROPSHEETHEADER* header) {
    if (!header)
        return -1;
    if (header->nPages > kMaxPages) {
        // The sheet owns the pages it is given, made or not.
        if (!(header->dwFlags & PSH_PROPSHEETPAGE) && header->phpage)
            for (UINT i = 0; i < header->nPages; ++i)
                DestroyPropertySheetPage(header->phpage[i]);
        return -1;
    }
    auto st = std::make_unique<Sheet>();
    st->flags = header->dwFlags;
    st->caption = header->pszCaption ? header->pszCaption : "";
    for (UINT i = 0; i < header->nPages; ++i) {
        // Descriptions become pages here, while handles are taken over as they are. Null entries
        // are skipped, so a page's index in the sheet can be lower than in the header.
        HPROPSHEETPAGE page = (header->dwFlags & PSH_PROPSHEETPAGE)
                                  ? (header->ppsp ? CreatePropertySheetPage(&header->ppsp[i]) : nullptr)
                                  : (header->phpage ? header->phpage[i] : nullptr);
        if (!page)
            continue;
        // A page whose template cannot be read is left out, never half made.
        if (!loadTemplate(*page)) {
            delete page;
            continue;
        }
        st->pages.push_back(page);
    }
    if (st->pages.empty())
        return -1;
    // The list is not empty here, so the subtraction cannot wrap. With three pages left, a start
    // page of 7 becomes 2.
    const UINT start = std::min<UINT>(header->nStartPage, static_cast<UINT>(st->pages.size()) - 1);
    // The template holds no controls and its 100 by 50 size is provisional: initSheet makes the
    // controls and layoutSheet sets the final size.
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_CLIPCHILDREN, 0, 0, 100,
                           50, st->caption);
    st->icon = header->hIcon;
    SheetInit init;
    init.sheet = st.get();
    init.start = start;
    INT_PTR result;
    if (header->dwFlags & PSH_MODELESS) {
        HWND sheet = createDialogFromBytes(header->hInstance, t.bytes().data(), t.size(), header->hwndParent,
                                           &sheetProc, reinterpret_cast<LPARAM>(&init));
        if (sheet)
            ShowWindow(sheet, SW_SHOW);
        result = sheet ? reinterpret_cast<INT_PTR>(sheet) : -1;
    } else {
        result = dialogBoxFromBytes(header->hInstance, t.bytes().data(), t.size(), header->hwndParent, &sheetProc,
                                    reinterpret_cast<LPARAM>(&init));
    }
    // If the window was not created far enough to get WM_INITDIALOG, `adopted` stays false and the
    // unique_ptr frees the record with its pages.
    if (init.adopted)
        st.release();  // the sheet's window deleted it or still owns it
    return result;
}

}  // namespace win
