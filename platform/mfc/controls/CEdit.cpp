/*
 * Forwards calls on an edit control object to its window as EM_ and clipboard messages, and
 * converts the answers. Text, selection and undo state live in the window, not in the object. Most
 * methods are a single send; SetSel may follow with a second message to scroll, and GetLine must
 * prepare the caller's buffer before it sends. Positions and line numbers are signed so that -1
 * can carry the special meanings the control gives it.
 */
#include "platform/mfc/controls/CEdit.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"

#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Must precede the creation below, which looks the class up by name.
    RegisterControlClasses();
    return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

BOOL CEdit::CanUndo() const { return SendMessage(EM_CANUNDO) != 0; }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
BOOL CEdit::Undo() { return SendMessage(EM_UNDO) != 0; }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }

DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }

void CEdit::GetSel(int& start, int& end) const {
    DWORD a = 0, b = 0;
    // The control writes both ends through the pointers at full width, where the packed answer of
    // the other GetSel has only 16 bits for each.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    start = static_cast<int>(a);
    end = static_cast<int>(b);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
    // Going through intptr_t keeps -1 as all ones at WPARAM width. A start of 0 with an end of -1
    // selects the whole text; a start of -1 removes the selection.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(start)), end);
    // Setting the selection does not by itself bring the caret into view, so that takes its own
    // message.
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::SetSel(DWORD selection, BOOL noScroll) {
    // The halves are read as signed so that 0xFFFF0000 means 0 to -1, the whole text. Positions
    // above 32767 need the form with two ints.
    const int start = static_cast<std::int16_t>(LOWORD(selection));
    const int end = static_cast<std::int16_t>(HIWORD(selection));
    SetSel(start, end, noScroll);
}

void CEdit::ReplaceSel(const char* text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

// Negative limits become 0, which asks the control for its own default limit rather than
// forbidding input.
void CEdit::LimitText(int chars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars > 0 ? chars : 0)); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)) != 0; }
// The unsigned cast stops a character such as 0x95 from being sign-extended into a huge WPARAM.
void CEdit::SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch)); }
char CEdit::GetPasswordChar() const { return static_cast<char>(SendMessage(EM_GETPASSWORDCHAR)); }
void CEdit::SetMargins(UINT left, UINT right) {
    // Both flags are sent, so both margins change together: left in the low word, right in the
    // high word.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                MAKELPARAM(static_cast<int>(left), static_cast<int>(right)));
}
DWORD CEdit::GetMargins() const { return static_cast<DWORD>(SendMessage(EM_GETMARGINS)); }
BOOL CEdit::GetModify() const { return SendMessage(EM_GETMODIFY) != 0; }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(modified)); }

int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
int CEdit::LineIndex(int line) const {
    // A line of -1 means the line that holds the caret.
    return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(static_cast<std::intptr_t>(line))));
}
int CEdit::LineLength(int index) const {
    // The argument is a character position within the line wanted, not a line number.
    return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(static_cast<std::intptr_t>(index))));
}
int CEdit::LineFromChar(int index) const {
    return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(static_cast<std::intptr_t>(index))));
}

int CEdit::GetLine(int line, char* buffer, int max) const {
    // The buffer must hold at least the two-byte size that is written into it before the call.
    if (!buffer || max < static_cast<int>(sizeof(WORD)) || line < 0)
        return 0;
    // The size must fit in a WORD: without the cap, 70000 would wrap to 4464.
    const WORD size = static_cast<WORD>(max > 0xFFFF ? 0xFFFF : max);
    // EM_GETLINE reads the buffer's capacity from its first bytes and then overwrites them with
    // text. memcpy is used because a char buffer need not be aligned for a WORD.
    std::memcpy(buffer, &size, sizeof size);
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

int CEdit::GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
void CEdit::LineScroll(int lines, int chars) {
    // The message takes the arguments the other way round: characters in WPARAM, lines in LPARAM.
    SendMessage(EM_LINESCROLL, static_cast<WPARAM>(static_cast<std::intptr_t>(chars)), lines);
}

}  // namespace win
