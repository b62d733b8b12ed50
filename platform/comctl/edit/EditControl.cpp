/*
 * Runs the edit control as a window procedure over one EditState per window. editProc makes the
 * state at WM_NCCREATE, holds it while a message is handled and releases it at WM_NCDESTROY;
 * handle picks the handler, and handleEditMessage takes the EM_ messages and the rest. Typing,
 * pasting, cutting and deleting meet in replaceSelection, which fits the new text in, saves the
 * undo copy, lays out again and notifies the parent. Positions are indices into the decoded text,
 * and the selection lies between anchor and caret in either order. Notifications and focus changes
 * run other code that may destroy the edit, so st.dead is tested before work goes on.
 */
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/edit/Edit.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/edit/EditState.h"
#include "platform/comctl/edit/EditText.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace win {

namespace {

constexpr std::size_t kDefaultLimit = 32767;
// Also stands for "no limit" when EM_LIMITTEXT passes zero.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

// GetKeyState sets the top bit of its 16-bit answer while the key is down, which makes the value
// negative.
bool shift() { return GetKeyState(VK_SHIFT) < 0; }
bool control() { return GetKeyState(VK_CONTROL) < 0; }

// Selecting backwards leaves the caret before the anchor: from 8 back to 3 gives start 3 and end
// 8.
std::size_t selStart(const EditState& st) { return std::min(st.anchor, st.caret); }
std::size_t selEnd(const EditState& st) { return std::max(st.anchor, st.caret); }

// For use after the text, font or size changed. The layout must come first, since scrolling and
// the caret's place are worked out from the lines it makes.
void refresh(EditState& st) {
    relayout(st);
    scrollToCaret(st);
    InvalidateRect(st.hwnd, nullptr, FALSE);
    placeCaret(st);
}

// Moves the caret; with `extend` the anchor stays.
void moveCaret(EditState& st, std::size_t pos, bool extend) {
    pos = std::min(pos, st.text.size());
    st.caret = pos;
    if (!extend)
        st.anchor = pos;
    // Moving the caret ends a run of typing, so the next typed character starts a new undo step.
    st.typing = false;
    scrollToCaret(st);
    InvalidateRect(st.hwnd, nullptr, FALSE);
    placeCaret(st);
}

// One character left or right; CR LF counts as one step.
std::size_t stepLeft(const EditState& st, std::size_t pos) {
    if (pos == 0)
        return 0;
    // In "a" CR LF the caret steps from 3 to 1 and never rests between the two.
    if (pos >= 2 && st.text[pos - 1] == '\n' && st.text[pos - 2] == '\r')
        return pos - 2;
    return pos - 1;
}

std::size_t stepRight(const EditState& st, std::size_t pos) {
    const std::size_t n = st.text.size();
    if (pos >= n)
        return n;
    if (st.text[pos] == '\r' && pos + 1 < n && st.text[pos + 1] == '\n')
        return pos + 2;
    return pos + 1;
}

// The text as the case styles and the line rule of a single-line edit
// have it.
std::u32string shapeInsert(const EditState& st, std::u32string text) {
    const DWORD style = editStyle(st);
    if (!(style & ES_MULTILINE)) {
        const std::size_t brk = text.find_first_of(U"\r\n");
        // Pasting "one", a line break and "two" into a single-line edit leaves "one".
        if (brk != std::u32string::npos)
            text.resize(brk);
    }
    // With both case styles set, upper case wins.
    if (style & ES_UPPERCASE)
        std::transform(text.begin(), text.end(), text.begin(), toUpperChar);
    else if (style & ES_LOWERCASE)
        std::transform(text.begin(), text.end(), text.begin(), toLowerChar);
    return text;
}

}  // namespace

// Sends one EN_ code to the parent and answers whether the edit is still alive afterwards. After
// false a caller must not go on working with the window.
bool notifyParent(EditState& st, WORD code) {
    if (st.rich) {
        // A rich edit sends these codes only when its event mask asks for them. Codes that map to
        // 0, such as EN_SETFOCUS and EN_MAXTEXT, are not filtered.
        const unsigned long need = code == EN_CHANGE                            ? ENM_CHANGE
                                   : code == EN_UPDATE                          ? ENM_UPDATE
                                   : (code == EN_HSCROLL || code == EN_VSCROLL) ? ENM_SCROLL
                                                                                : 0;
        if (need && !(st.eventMask & need))
            return !st.dead;
    }
    HWND parent = GetParent(st.hwnd);
    // For a popup GetParent answers the owner, so the style test keeps commands from going to a
    // window that is not really the parent.
    if (parent && (GetWindowLongPtr(st.hwnd, GWL_STYLE) & WS_CHILD))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(st.hwnd), code), reinterpret_cast<LPARAM>(st.hwnd));
    return !st.dead;
}

// Puts the insertion in place of the selection, or deletes the selection when the insertion is
// empty, and answers whether the text changed. `typed` marks keystrokes that may share one undo
// step; `undoable` false leaves nothing to undo afterwards. Read-only is not tested here, so
// callers acting for the user must do that themselves.
bool replaceSelection(EditState& st, std::u32string insert, bool undoable, bool typed) {
    insert = shapeInsert(st, std::move(insert));
    const std::size_t from = selStart(st), to = selEnd(st);
    const std::size_t kept = st.text.size() - (to - from);
    bool cut = false;
    // The selected characters make room: with a limit of 10, a text of 8 and 3 of them selected, 5
    // are kept and 5 may come in. The text can already be over the limit, as setEditText does not
    // apply it, and then the room is 0 rather than a wrapped subtraction.
    const std::size_t room = st.limit > kept ? st.limit - kept : 0;
    if (insert.size() > room) {
        insert.resize(room);
        cut = true;
    }
    std::u32string next = st.text;
    next.replace(from, to - from, insert);
    if (!textFits(st, next)) {
        // Keep the longest start of the insertion that still fits.
        std::size_t lo = 0, hi = insert.size();
        while (lo < hi) {
            // Rounding up is what ends the search: with lo 0 and hi 1 the middle is 1, while
            // rounding down would try 0 again and again. The search relies on a shorter insertion
            // fitting whenever a longer one does.
            const std::size_t mid = (lo + hi + 1) / 2;
            std::u32string trial = st.text;
            trial.replace(from, to - from, insert.substr(0, mid));
            if (textFits(st, trial))
                lo = mid;
            else
                hi = mid - 1;
        }
        insert.resize(lo);
        next = st.text;
        next.replace(from, to - from, insert);
        cut = true;
        if (!textFits(st, next)) {
            // Even the text without the selection does not fit (the edit
            // shrank): leave it as it is.
            notifyParent(st, EN_MAXTEXT);
            return false;
        }
    }
    // Nothing goes in and nothing goes out, so the undo copy and the modified flag stay as they
    // were.
    if (insert.empty() && from == to) {
        if (cut)
            notifyParent(st, EN_MAXTEXT);
        return false;
    }
    // Within a run of typing the copy from the start of the run is kept, so one undo takes back
    // "abc" typed in a row and not just the "c".
    const bool merge = typed && st.typing && st.canUndo;
    if (!merge) {
        st.undoText = st.text;
        st.undoAnchor = st.anchor;
        st.undoCaret = st.caret;
    }
    // Replacing the text without undo also drops the older step, because its copy no longer
    // belongs to the present text.
    st.canUndo = undoable;
    st.text.swap(next);
    st.anchor = st.caret = from + insert.size();
    st.typing = typed;
    st.modified = true;
    // A negative value makes the next Up or Down measure the caret's column afresh.
    st.desiredX = -1;
    refresh(st);
    // The parent may have destroyed the edit while it heard these codes. The answer is still true,
    // since the text did change.
    if (!notifyParent(st, EN_UPDATE) || !notifyParent(st, EN_CHANGE))
        return true;
    if (cut)
        notifyParent(st, EN_MAXTEXT);
    return true;
}

// Puts the selection on the clipboard as CF_TEXT and answers whether it got there. An edit with a
// password character refuses, which also stops a cut.
bool copySelection(EditState& st) {
    const std::size_t from = selStart(st), to = selEnd(st);
    if (from == to || st.passwordChar)
        return false;
    const std::string bytes = encodeText(st.text, from, to);
    if (!OpenClipboard(st.hwnd))
        return false;
    EmptyClipboard();
    // The extra byte holds the terminating zero that CF_TEXT readers expect.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    bool done = false;
    if (block) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, bytes.c_str(), bytes.size() + 1);
            GlobalUnlock(block);
            // Once SetClipboardData succeeds the block belongs to the clipboard, so it is freed
            // below only when that did not happen.
            done = SetClipboardData(CF_TEXT, block) != nullptr;
        }
        if (!done)
            GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

bool pasteClipboard(EditState& st) {
    if (isReadOnly(st) || !OpenClipboard(st.hwnd))
        return false;
    std::u32string text;
    bool any = false;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        const std::size_t size = GlobalSize(block);
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            // The block need not hold a terminating zero: read within it.
            text = decodeText(p, static_cast<std::ptrdiff_t>(strnlen(p, size)));
            GlobalUnlock(block);
            any = true;
        }
    }
    CloseClipboard();
    // The clipboard is closed before the text goes in, because replaceSelection notifies the
    // parent, whose handler may want to open it.
    return any && replaceSelection(st, std::move(text), true, false);
}

// Swaps the present text and selection with the saved ones. canUndo stays set, so a second undo
// brings the change back.
bool undoEdit(EditState& st) {
    if (!st.canUndo || isReadOnly(st))
        return false;
    st.text.swap(st.undoText);
    std::swap(st.anchor, st.undoAnchor);
    std::swap(st.caret, st.undoCaret);
    // Both ends are brought inside the restored text before the layout uses them.
    st.anchor = std::min(st.anchor, st.text.size());
    st.caret = std::min(st.caret, st.text.size());
    st.typing = false;
    st.modified = true;
    refresh(st);
    if (notifyParent(st, EN_UPDATE))
        notifyParent(st, EN_CHANGE);
    return true;
}

// Sets both ends without scrolling, unlike moveCaret; a caller who wants the caret in view sends
// EM_SCROLLCARET.
void selectRange(EditState& st, std::size_t anchor, std::size_t caret) {
    st.anchor = std::min(anchor, st.text.size());
    st.caret = std::min(caret, st.text.size());
    st.typing = false;
    InvalidateRect(st.hwnd, nullptr, FALSE);
    placeCaret(st);
}

namespace {

bool clipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT) != FALSE; }

// Replaces the whole text and starts afresh: caret and scroll at the beginning, no undo, not
// modified. The character limit is not applied here.
void setEditText(EditState& st, const char* text) {
    st.text = shapeInsert(st, decodeText(text));
    st.anchor = st.caret = 0;
    st.scrollX = 0;
    st.topLine = 0;
    st.canUndo = false;
    st.typing = false;
    st.modified = false;
    st.undoText.clear();
    refresh(st);
    if (notifyParent(st, EN_UPDATE))
        notifyParent(st, EN_CHANGE);
}

// Deletes the character before (Backspace) or after (Delete) the caret, or
// the selection.
void deleteChar(EditState& st, bool before) {
    if (isReadOnly(st))
        return;
    if (st.anchor == st.caret) {
        const std::size_t other = before ? stepLeft(st, st.caret) : stepRight(st, st.caret);
        // At the start or end of the text there is no neighbour to delete.
        if (other == st.caret)
            return;
        // The neighbour becomes the selection, so deleting one character and deleting a selection
        // take the same path. A CR LF pair goes in one stroke.
        st.anchor = other;
    }
    replaceSelection(st, std::u32string(), true, true);
}

void cutSelection(EditState& st) {
    // The deletion depends on the copy: when the clipboard cannot be opened, the text stays.
    if (!isReadOnly(st) && copySelection(st))
        replaceSelection(st, std::u32string(), true, false);
}

// Moves the caret by `delta` lines, stopping at the first and last line. The horizontal place is
// remembered in desiredX, so passing through a short line does not lose the column.
void lineMove(EditState& st, long delta, bool extend) {
    if (st.desiredX < 0)
        st.desiredX = pointOfChar(st, st.caret).x;
    const int keep = st.desiredX;
    const long last = static_cast<long>(st.lines.size()) - 1;
    const auto row =
        static_cast<std::size_t>(std::clamp<long>(static_cast<long>(lineOf(st, st.caret)) + delta, 0, last));
    const auto rows = static_cast<std::size_t>(visibleLineCount(st));
    if (row < st.topLine)
        st.topLine = row;
    else if (row >= st.topLine + rows)
        st.topLine = row - rows + 1;
    const RECT f = formatRect(st);
    const int y = f.top + static_cast<int>(row - st.topLine) * st.lineHeight;
    moveCaret(st, charAtPoint(st, POINT{keep, y}), extend);
    st.desiredX = keep;
}

void onKeyDown(EditState& st, int vk) {
    const bool multi = isMultiLine(st);
    const bool ext = shift();
    const bool ctrl = control();
    // Any key but the vertical ones forgets the column that lineMove keeps.
    if (vk != VK_UP && vk != VK_DOWN && vk != VK_PRIOR && vk != VK_NEXT)
        st.desiredX = -1;
    switch (vk) {
    case VK_LEFT:
        // Without Shift an arrow first folds the selection to its edge on that side and moves no
        // further.
        if (!ext && st.anchor != st.caret)
            moveCaret(st, selStart(st), false);
        else
            moveCaret(st, ctrl ? wordLeft(st.text, st.caret) : stepLeft(st, st.caret), ext);
        break;
    case VK_RIGHT:
        if (!ext && st.anchor != st.caret)
            moveCaret(st, selEnd(st), false);
        else
            moveCaret(st, ctrl ? wordRight(st.text, st.caret) : stepRight(st, st.caret), ext);
        break;
    case VK_UP:
    case VK_DOWN:
        // In a single-line edit Up and Down act as Left and Right.
        if (multi)
            lineMove(st, vk == VK_UP ? -1 : 1, ext);
        else
            moveCaret(st, vk == VK_UP ? stepLeft(st, st.caret) : stepRight(st, st.caret), ext);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (multi)
            lineMove(st, (vk == VK_PRIOR ? -1 : 1) * static_cast<long>(visibleLineCount(st)), ext);
        break;
    case VK_HOME: moveCaret(st, ctrl ? 0 : st.lines[lineOf(st, st.caret)].start, ext); break;
    case VK_END: {
        const EditLine& line = st.lines[lineOf(st, st.caret)];
        std::size_t end = line.end;
        // Equal `end` and `next` mean that the line was wrapped and has no line break of its own.
        if (line.end == line.next && line.next < st.text.size() && end > line.start)
            --end;  // a wrapped line ends before the next line's first character
        moveCaret(st, ctrl ? st.text.size() : end, ext);
        break;
    }
    case VK_DELETE:
        // Shift+Delete cuts. In a read-only edit it still copies but deletes nothing.
        if (ext) {
            if (copySelection(st) && !isReadOnly(st))
                replaceSelection(st, std::u32string(), true, false);
        } else {
            deleteChar(st, false);
        }
        break;
    case VK_INSERT:
        if (ctrl)
            copySelection(st);
        else if (ext)
            pasteClipboard(st);
        break;
    default: break;
    }
}

void insertTyped(EditState& st, char32_t c) {
    if (isReadOnly(st))
        return;
    // ES_NUMBER holds back typed characters only; pasted text goes to replaceSelection without
    // this test.
    if ((editStyle(st) & ES_NUMBER) && (c < '0' || c > '9'))
        return;
    replaceSelection(st, std::u32string(1, c), true, true);
}

// Takes either one byte of a UTF-8 sequence, a control code standing for a shortcut, or a whole
// character.
void onChar(EditState& st, WPARAM wParam) {
    const auto ch = static_cast<char32_t>(wParam);
    if (ch >= 0x80 && ch <= 0xFF) {
        // One byte of a UTF-8 character: the character goes in once whole.
        st.pendingBytes.push_back(static_cast<char>(ch));
        const auto lead = static_cast<unsigned char>(st.pendingBytes[0]);
        // The first byte tells the length: for E2 82 AC the lead E2 asks for 3, so two messages
        // only store their byte and the third inserts the character.
        const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (st.pendingBytes.size() < need)
            return;
        const std::u32string decoded = decodeText(st.pendingBytes.data(), static_cast<std::ptrdiff_t>(need));
        st.pendingBytes.clear();
        if (!decoded.empty())
            insertTyped(st, decoded[0]);
        return;
    }
    // Any other character drops a sequence that was left unfinished.
    st.pendingBytes.clear();
    switch (ch) {
    case 0x01:  // Ctrl+A
        selectRange(st, 0, st.text.size());
        return;
    case 0x03:  // Ctrl+C
        copySelection(st);
        return;
    case 0x16:  // Ctrl+V
        pasteClipboard(st);
        return;
    case 0x18:  // Ctrl+X
        cutSelection(st);
        return;
    case 0x1A:  // Ctrl+Z
        undoEdit(st);
        return;
    case 0x08: deleteChar(st, true); return;
    case '\t':
        if (isMultiLine(st))
            insertTyped(st, '\t');
        return;
    case '\r':
    case '\n': {
        if (!isMultiLine(st))
            return;
        // dialogMode is set once the edit was asked WM_GETDLGCODE; outside a dialog Enter goes on
        // to insert a break.
        if (st.dialogMode && !(editStyle(st) & ES_WANTRETURN)) {
            HWND parent = GetParent(st.hwnd);
            const LRESULT def = parent ? SendMessage(parent, DM_GETDEFID, 0, 0) : 0;
            // The parent's answer carries DC_HASDEFID in its high word and the button's id in the
            // low one. Asking it ran foreign code, so the edit may be gone by now.
            if (!st.dead && HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID) {
                const WORD id = LOWORD(static_cast<std::uintptr_t>(def));
                SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
            }
            // Without a default button Enter does nothing, and no line break goes in either.
            return;
        }
        if (!isReadOnly(st))
            replaceSelection(st, U"\r\n", true, true);
        return;
    }
    default: break;
    }
    // Control codes without a meaning above, DEL, surrogates and values beyond Unicode are not
    // text.
    if (ch < 0x20 || ch == 0x7F || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return;
    insertTyped(st, ch);
}

void onContextMenu(EditState& st, LPARAM lParam) {
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    // SetFocus sends messages to other windows and EN_SETFOCUS to the parent, any of which may
    // destroy the edit.
    if (st.dead)
        return;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Coordinates of -1 mean that the menu was asked for by keyboard, so it opens at the caret.
    if (lParam == -1 || (p.x == -1 && p.y == -1)) {
        p = pointOfChar(st, st.caret);
        ClientToScreen(st.hwnd, &p);
    }
    const bool readOnly = isReadOnly(st);
    const bool sel = st.anchor != st.caret;
    const UINT off = MF_GRAYED;
    HMENU menu = CreatePopupMenu();
    // Each command's id is the message that carries it out, so the choice can be sent to the edit
    // as it is.
    AppendMenu(menu, st.canUndo && !readOnly ? MF_STRING : off, WM_UNDO, "&Undo");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, sel && !readOnly && !st.passwordChar ? MF_STRING : off, WM_CUT, "Cu&t");
    AppendMenu(menu, sel && !st.passwordChar ? MF_STRING : off, WM_COPY, "&Copy");
    AppendMenu(menu, clipboardHasText() && !readOnly ? MF_STRING : off, WM_PASTE, "&Paste");
    AppendMenu(menu, sel && !readOnly ? MF_STRING : off, WM_CLEAR, "&Delete");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    const bool all = selStart(st) == 0 && selEnd(st) == st.text.size();
    AppendMenu(menu, !st.text.empty() && !all ? MF_STRING : off, EM_SETSEL, "Select &All");
    // TPM_RETURNCMD makes the call answer the chosen id instead of posting a command; 0 means the
    // menu was dismissed.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, p.x, p.y, 0, st.hwnd, nullptr));
    DestroyMenu(menu);
    // Select All is the one choice that needs parameters: from 0 to -1, the end of the text.
    if (chosen == EM_SETSEL)
        SendMessage(st.hwnd, EM_SETSEL, 0, -1);
    else if (chosen)
        SendMessage(st.hwnd, chosen, 0, 0);
}

// The optional pointers receive the full positions, while each half of the returned value stops at
// 65535. Long texts therefore need the pointers.
LRESULT getSel(const EditState& st, WPARAM wParam, LPARAM lParam) {
    const auto a = static_cast<DWORD>(selStart(st)), b = static_cast<DWORD>(selEnd(st));
    if (auto* p = reinterpret_cast<DWORD*>(wParam))
        *p = a;
    if (auto* p = reinterpret_cast<DWORD*>(lParam))
        *p = b;
    return MAKELPARAM(static_cast<int>(std::min<DWORD>(a, 0xFFFF)), static_cast<int>(std::min<DWORD>(b, 0xFFFF)));
}

// EM_GETLINE: the first WORD of the buffer is its size in bytes; the line is
// copied without a terminating zero, never splitting a character.
LRESULT getLine(const EditState& st, WPARAM line, LPARAM lParam) {
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || line >= st.lines.size())
        return 0;
    WORD size = 0;
    // The size has to be read before the text overwrites it.
    std::memcpy(&size, buffer, sizeof size);
    const EditLine& l = st.lines[line];
    std::string bytes;
    for (std::size_t i = l.start; i < l.end; ++i) {
        const std::string c = encodeChar(st.text[i]);
        if (bytes.size() + c.size() > size)
            break;
        bytes += c;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<LRESULT>(bytes.size());
}

// `size` counts the terminating zero. With a size of 4, characters of 1, 2 and 3 bytes yield the
// first two, 3 bytes and the zero. The answer leaves the zero out.
LRESULT getText(const EditState& st, WPARAM size, LPARAM lParam) {
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || size == 0)
        return 0;
    std::string bytes;
    for (char32_t c : st.text) {
        const std::string one = encodeChar(c);
        if (bytes.size() + one.size() > size - 1)
            break;
        bytes += one;
    }
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return static_cast<LRESULT>(bytes.size());
}

// Moves the view only; the caret keeps its position in the text. The last line may be scrolled up
// to the top, but not beyond it.
void scrollLines(EditState& st, long lines, int chars) {
    if (!isMultiLine(st))
        lines = 0;
    const long top = std::clamp<long>(static_cast<long>(st.topLine) + lines, 0,
                                      std::max<long>(0, static_cast<long>(st.lines.size()) - 1));
    st.topLine = static_cast<std::size_t>(top);
    if (chars) {
        TEXTMETRIC tm;
        GetTextMetrics(st.measure, &tm);
        // Characters are turned into a distance by the average width, at least 1, and the view
        // does not go left of 0.
        st.scrollX = std::max(0, st.scrollX + chars * std::max<int>(1, tm.tmAveCharWidth));
    }
    InvalidateRect(st.hwnd, nullptr, FALSE);
    placeCaret(st);
}

// Down, the edit scrolls by lines to its last line; across, by the average
// character's width (a page of eight) to the end its bar shows.
ScrollSteps scrollSteps(const EditState& st, bool vertical) {
    if (vertical)
        return ScrollSteps{static_cast<int>(st.topLine), 1, visibleLineCount(st), 0,
                           std::max(0, static_cast<int>(st.lines.size()) - 1)};
    TEXTMETRIC tm;
    GetTextMetrics(st.measure, &tm);
    const int width = std::max<int>(1, tm.tmAveCharWidth);
    return ScrollSteps{st.scrollX, width, 8 * width, 0, horizontalScrollLimit(st)};
}

void onScroll(EditState& st, bool vertical, WPARAM wParam) {
    // The scroll request becomes an absolute position; without one there is nothing to move or to
    // report.
    const std::optional<int> to = scrollTarget(LOWORD(wParam), HIWORD(wParam), scrollSteps(st, vertical));
    if (!to)
        return;
    if (vertical) {
        // scrollLines wants a distance, so the present top line is subtracted.
        scrollLines(st, *to - static_cast<long>(st.topLine), 0);
    } else {
        st.scrollX = *to;
        InvalidateRect(st.hwnd, nullptr, FALSE);
        placeCaret(st);
    }
    notifyParent(st, vertical ? EN_VSCROLL : EN_HSCROLL);
}

void onFocus(EditState& st, bool gained) {
    st.focused = gained;
    if (gained) {
        // The system has one caret shared by all windows, so it is made when the focus comes and
        // destroyed when it goes.
        CreateCaret(st.hwnd, nullptr, 1, st.lineHeight);
        placeCaret(st);
        ShowCaret(st.hwnd);
    } else {
        DestroyCaret();
        // Losing the focus in the middle of a drag ends the selecting.
        st.selecting = false;
    }
    InvalidateRect(st.hwnd, nullptr, FALSE);
    notifyParent(st, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

void onButtonDown(EditState& st, LPARAM lParam, bool doubleClick) {
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    if (st.dead)
        return;
    const std::size_t pos = charAtPoint(st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (doubleClick) {
        std::size_t a = 0, b = 0;
        wordAt(st.text, pos, &a, &b);
        // A double click selects the word under the mouse and starts no drag.
        selectRange(st, a, b);
        return;
    }
    // With Shift down the anchor stays, and the click extends the selection.
    moveCaret(st, pos, shift());
    st.desiredX = -1;
    st.selecting = true;
    // With the capture the moves and the button's release arrive even when the mouse leaves the
    // edit.
    SetCapture(st.hwnd);
}

// Window messages.

LRESULT onCreate(EditState& st, LPARAM lParam) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // Scroll bars imply scrolling that way.
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE));
    DWORD implied = style;
    if (style & ES_MULTILINE) {
        if (style & WS_HSCROLL)
            implied |= ES_AUTOHSCROLL;
        if (style & WS_VSCROLL)
            implied |= ES_AUTOVSCROLL;
    }
    if (implied != style) {
        style = implied;
        // Written back to the window, so that later readers of its style see the scrolling bits as
        // well.
        SetWindowLongPtr(st.hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    }
    if (style & ES_PASSWORD)
        st.passwordChar = '*';
    // The first text goes in directly: the parent hears no EN_ code, nothing can be undone and the
    // edit does not count as modified.
    if (cs && cs->lpszName)
        st.text = shapeInsert(st, decodeText(cs->lpszName));
    relayout(st);
    return 0;
}

void onSetFont(EditState& st, WPARAM wParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
    // The new font is measured first, because the layout and the caret use its line height.
    measureFont(st);
    refresh(st);
    if (st.focused) {
        // A caret's height is fixed when it is created, so a focused edit needs a new one for the
        // new font.
        CreateCaret(st.hwnd, nullptr, 1, st.lineHeight);
        placeCaret(st);
        ShowCaret(st.hwnd);
    }
}

LRESULT onGetDlgCode(EditState& st, LPARAM lParam) {
    // The question itself is the sign that a dialog drives this edit; onChar treats Enter
    // accordingly from then on.
    st.dialogMode = true;
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (isMultiLine(st)) {
        // Asking for all keys lets Tab reach a multi-line edit, where onChar inserts it.
        code |= DLGC_WANTALLKEYS;
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        // Enter without ES_WANTRETURN and Escape stay the dialog's.
        if (m && m->message == WM_KEYDOWN &&
            ((m->wParam == VK_RETURN && !(editStyle(st) & ES_WANTRETURN)) || m->wParam == VK_ESCAPE))
            code &= ~DLGC_WANTALLKEYS;
    }
    return code;
}

void onMouseMove(EditState& st, LPARAM lParam) {
    // Both tests are needed, since another window may have taken the capture since the button went
    // down.
    if (st.selecting && GetCapture() == st.hwnd) {
        const std::size_t pos = charAtPoint(st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (pos != st.caret)
            moveCaret(st, pos, true);
    }
}

void onButtonUp(EditState& st) {
    if (st.selecting) {
        st.selecting = false;
        if (GetCapture() == st.hwnd)
            ReleaseCapture();
    }
}

// The I-beam over the client area; false leaves the rest to the default.
bool onSetCursor(LPARAM lParam) {
    // The low word of lParam is the hit-test code; borders and scroll bars keep their own cursors.
    if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT)
        return false;
    SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    return true;
}

// A multi-line edit scrolls three lines a notch; false leaves the wheel to
// the default (which passes it to the parent).
bool onMouseWheel(EditState& st, WPARAM wParam) {
    if (!isMultiLine(st))
        return false;
    // The distance is signed, and without the cast turning the wheel down would look like a large
    // positive number.
    const auto delta = static_cast<std::int16_t>(HIWORD(wParam));
    // A notch is 120: turning up by one gives -3 lines, and -240 gives 6 lines down. Less than a
    // full notch scrolls nothing.
    scrollLines(st, -(delta / 120) * 3, 0);
    notifyParent(st, EN_VSCROLL);
    return true;
}

// Deletes the selection without touching the clipboard, as an undo step of its own.
void clearSelection(EditState& st) {
    if (!isReadOnly(st) && st.anchor != st.caret)
        replaceSelection(st, std::u32string(), true, false);
}

// The edit's own messages.

void emptyUndo(EditState& st) {
    st.canUndo = false;
    st.typing = false;
    st.undoText.clear();
}

// EM_SETSEL: a negative end is the end of the text; a start of -1 keeps
// the caret and drops the selection.
void setSel(EditState& st, WPARAM wParam, LPARAM lParam) {
    const auto start = static_cast<std::intptr_t>(wParam);
    const auto end = static_cast<std::intptr_t>(lParam);
    const std::size_t n = st.text.size();
    // This case comes before the negative ones below, which would take -1 for the end of the text.
    if (start == -1) {
        selectRange(st, st.caret, st.caret);
        return;
    }
    const std::size_t a = start < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(start), n);
    const std::size_t b = end < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(end), n);
    // The second value becomes the caret, so a start of 5 and an end of 2 select the same
    // characters as 2 and 5 but leave the caret in front.
    selectRange(st, a, b);
}

void showCaret(EditState& st) {
    if (scrollToCaret(st))
        InvalidateRect(st.hwnd, nullptr, FALSE);
    placeCaret(st);
}

// Text already longer than the new limit is not cut; replaceSelection only admits less from now
// on.
void setLimit(EditState& st, WPARAM wParam) {
    const std::size_t limit = wParam ? static_cast<std::size_t>(wParam) : kLargestLimit;
    st.limit = std::min(limit, kLargestLimit);
}

LRESULT lineIndex(const EditState& st, WPARAM wParam) {
    const auto line = static_cast<std::intptr_t>(wParam);
    // A negative line number asks about the caret's line.
    const std::size_t li = line < 0 ? lineOf(st, st.caret) : static_cast<std::size_t>(line);
    return li < st.lines.size() ? static_cast<LRESULT>(st.lines[li].start) : -1;
}

LRESULT lineLength(const EditState& st, WPARAM wParam) {
    const auto pos = static_cast<std::intptr_t>(wParam);
    if (pos < 0) {
        // The characters of the selection's lines that are not selected.
        const EditLine& a = st.lines[lineOf(st, selStart(st))];
        const EditLine& b = st.lines[lineOf(st, selEnd(st))];
        // With a line from 0 to 10 and 3 to 5 selected, this gives 3 + 5 = 8. The inner minimum
        // keeps the subtraction from wrapping when the selection ends past the line's last
        // character, inside its line break.
        return static_cast<LRESULT>((selStart(st) - a.start) + (b.end - std::min(b.end, selEnd(st))));
    }
    // The parameter is a character position, not a line number; one past the end counts as the
    // last line.
    const EditLine& l = st.lines[lineOf(st, std::min<std::size_t>(static_cast<std::size_t>(pos), st.text.size()))];
    return static_cast<LRESULT>(l.end - l.start);
}

LRESULT lineFromChar(const EditState& st, WPARAM wParam) {
    const auto pos = static_cast<std::intptr_t>(wParam);
    return static_cast<LRESULT>(
        lineOf(st, pos < 0 ? st.caret : std::min<std::size_t>(static_cast<std::size_t>(pos), st.text.size())));
}

void setStyleBit(EditState& st, DWORD bit, bool on) {
    const auto style = static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE));
    SetWindowLongPtr(st.hwnd, GWL_STYLE, static_cast<LONG_PTR>(on ? (style | bit) : (style & ~bit)));
}

// A multi-line edit shows no password characters.
void setPasswordChar(EditState& st, WPARAM wParam) {
    if (isMultiLine(st))
        return;
    // Zero turns the hiding off, and the style bit follows, so the window's style and the state
    // agree.
    st.passwordChar = static_cast<char32_t>(wParam);
    setStyleBit(st, ES_PASSWORD, wParam != 0);
    refresh(st);
}

void setReadOnly(EditState& st, WPARAM wParam) {
    setStyleBit(st, ES_READONLY, wParam != 0);
    InvalidateRect(st.hwnd, nullptr, FALSE);
}

void setMargins(EditState& st, WPARAM wParam, LPARAM lParam) {
    const WORD left = LOWORD(static_cast<std::uintptr_t>(lParam));
    const WORD right = HIWORD(static_cast<std::uintptr_t>(lParam));
    // The bits of wParam say which sides to change; the other margin keeps its value.
    // EC_USEFONTINFO becomes 1 here.
    if (wParam & EC_LEFTMARGIN)
        st.leftMargin = left == EC_USEFONTINFO ? 1 : left;
    if (wParam & EC_RIGHTMARGIN)
        st.rightMargin = right == EC_USEFONTINFO ? 1 : right;
    refresh(st);
}

void getRect(const EditState& st, LPARAM lParam) {
    if (auto* r = reinterpret_cast<RECT*>(lParam))
        *r = formatRect(st);
}

LRESULT posFromChar(const EditState& st, WPARAM wParam) {
    // The position just after the last character is valid, being where the caret stands at the
    // end.
    if (wParam > st.text.size())
        return -1;
    const POINT p = pointOfChar(st, static_cast<std::size_t>(wParam));
    return MAKELPARAM(p.x, p.y);
}

LRESULT charFromPos(const EditState& st, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const std::size_t pos = charAtPoint(st, p);
    // The low word is the character and the high word its line, each held at 65535.
    return MAKELPARAM(static_cast<int>(std::min<std::size_t>(pos, 0xFFFF)),
                      static_cast<int>(std::min<std::size_t>(lineOf(st, pos), 0xFFFF)));
}

// The EM_ messages; the others go to the default procedure.
LRESULT handleEditMessage(EditState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_CANUNDO: return st.canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: emptyUndo(st); return 0;
    case EM_GETSEL: return getSel(st, wParam, lParam);
    case EM_SETSEL: setSel(st, wParam, lParam); return 0;
    case EM_REPLACESEL:
        // This works on a read-only edit too, since neither this case nor replaceSelection tests
        // for it.
        replaceSelection(st, decodeText(reinterpret_cast<const char*>(lParam)), wParam != 0, false);
        return 0;
    case EM_SCROLLCARET: showCaret(st); return TRUE;
    case EM_LIMITTEXT: setLimit(st, wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(st.limit);
    case EM_GETLINECOUNT: return isMultiLine(st) ? static_cast<LRESULT>(st.lines.size()) : 1;
    case EM_LINEINDEX: return lineIndex(st, wParam);
    case EM_LINELENGTH: return lineLength(st, wParam);
    case EM_LINEFROMCHAR: return lineFromChar(st, wParam);
    case EM_GETLINE: return getLine(st, wParam, lParam);
    // A single-line edit answers 0 here and 1 for the line count, whatever its state holds.
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(isMultiLine(st) ? st.topLine : 0);
    case EM_LINESCROLL:
        // lParam carries the lines and wParam the characters.
        scrollLines(st, static_cast<long>(lParam), static_cast<int>(static_cast<std::intptr_t>(wParam)));
        return TRUE;
    case EM_GETMODIFY: return st.modified ? TRUE : FALSE;
    case EM_SETMODIFY: st.modified = wParam != 0; return 0;
    case EM_SETPASSWORDCHAR: setPasswordChar(st, wParam); return 0;
    case EM_GETPASSWORDCHAR: return static_cast<LRESULT>(st.passwordChar);
    case EM_SETREADONLY: setReadOnly(st, wParam); return TRUE;
    case EM_SETMARGINS: setMargins(st, wParam, lParam); return 0;
    case EM_GETMARGINS: return MAKELPARAM(st.leftMargin, st.rightMargin);
    case EM_GETRECT: getRect(st, lParam); return 0;
    case EM_POSFROMCHAR: return posFromChar(st, wParam);
    case EM_CHARFROMPOS: return charFromPos(st, lParam);
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

// One line a message. A case that breaks out of the switch has the default
// procedure hear the message after the edit.
LRESULT handle(EditState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return onCreate(st, lParam);
    case WM_SETTEXT: setEditText(st, reinterpret_cast<const char*>(lParam)); return TRUE;
    case WM_GETTEXT: return getText(st, wParam, lParam);
    // The length is in bytes of UTF-8, not characters, and without the zero, so a caller adds one
    // for its WM_GETTEXT buffer.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(encodeText(st.text).size());
    case WM_SETFONT: onSetFont(st, wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_SIZE: refresh(st); return 0;
    case WM_STYLECHANGED: InvalidateRect(st.hwnd, nullptr, FALSE); break;
    case WM_ENABLE: InvalidateRect(st.hwnd, nullptr, FALSE); break;
    // Claims the background as erased, which leaves the whole drawing to WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paintEdit(st); return 0;
    case WM_SETFOCUS: onFocus(st, true); return 0;
    case WM_KILLFOCUS: onFocus(st, false); return 0;
    case WM_GETDLGCODE: return onGetDlgCode(st, lParam);
    case WM_KEYDOWN: onKeyDown(st, static_cast<int>(wParam)); break;
    case WM_CHAR: onChar(st, wParam); return 0;
    case WM_LBUTTONDOWN: onButtonDown(st, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: onButtonDown(st, lParam, true); return 0;
    case WM_MOUSEMOVE: onMouseMove(st, lParam); return 0;
    case WM_LBUTTONUP: onButtonUp(st); return 0;
    // The capture was taken away or given back, so the drag is over either way.
    case WM_CAPTURECHANGED: st.selecting = false; return 0;
    case WM_SETCURSOR:
        if (onSetCursor(lParam))
            return TRUE;
        break;
    case WM_CONTEXTMENU: onContextMenu(st, lParam); return 0;
    case WM_MOUSEWHEEL:
        if (onMouseWheel(st, wParam))
            return 0;
        break;
    case WM_VSCROLL: onScroll(st, true, wParam); return 0;
    case WM_HSCROLL: onScroll(st, false, wParam); return 0;
    case WM_CUT: cutSelection(st); return 0;
    case WM_COPY: copySelection(st); return 0;
    case WM_PASTE: pasteClipboard(st); return 0;
    case WM_CLEAR: clearSelection(st); return 0;
    case WM_UNDO: return undoEdit(st) ? TRUE : FALSE;
    case EM_UNDO: return undoEdit(st) ? TRUE : FALSE;
    default: return handleEditMessage(st, message, wParam, lParam);
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

// Serves both the plain and the rich class; `rich` is stored in the state and also decides whether
// handleRichMessage sees a message first.
LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool rich) {
    if (message == WM_NCCREATE) {
        auto* st = new EditState;
        st->hwnd = hwnd;
        st->rich = rich;
        st->limit = kDefaultLimit;
        st->measure = CreateCompatibleDC(nullptr);
        measureFont(*st);
        attachRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto* st = controlRecord<EditState>(hwnd);
    // Messages can arrive before WM_NCCREATE has attached a state, or after it is dead, and then
    // only the default procedure answers.
    if (!st || st->dead)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // The last message of the window. What the state owns goes first: the caret if it is shown,
    // the measuring DC and a font it made itself. Only then is the record released.
    if (message == WM_NCDESTROY) {
        if (st->focused)
            DestroyCaret();
        DeleteDC(st->measure);
        if (st->ownFont)
            DeleteObject(st->ownFont);
        releaseRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Handlers read st.dead after calls that may destroy the window, so the state has to outlast
    // this call.
    RecordHold<EditState> hold(st);
    if (rich) {
        LRESULT result = 0;
        // A message the rich part does not take goes on to the common handling.
        if (handleRichMessage(*st, message, wParam, lParam, &result))
            return result;
    }
    return handle(*st, message, wParam, lParam);
}

}  // namespace

LRESULT editWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return editProc(hwnd, message, wParam, lParam, false);
}

LRESULT richEditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return editProc(hwnd, message, wParam, lParam, true);
}

void registerEditClass() { registerControlClass("EDIT", &editWindowProc, LoadCursor(nullptr, IDC_IBEAM)); }

}  // namespace win
