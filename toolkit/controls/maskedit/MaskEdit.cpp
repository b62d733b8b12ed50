/*
 * Keeps a masked edit in shape by working on m_strWindowText, a copy of the control's text, and
 * writing the result back. WindowProc, OnCommand and PreTranslateMessage lead to the handlers. A
 * handler usually calls RefreshSelection to load text and selection, changes the copy through
 * DeleteSelection, InsertCharAt or PasteText, and ends with Update, which stores the text, the
 * undo state and the caret. m_strLiteral decides where editing is possible, namely where it holds
 * the prompt character, and m_strMask decides what fits there. Both have the same length, and so
 * does the copy between steps.
 */
#include "toolkit/controls/maskedit/MaskEdit.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/controls/CEditView.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cctype>
#include <algorithm>
#include <cstring>

namespace VNT {

using win::CEdit;
IMPLEMENT_DYNAMIC(CSTMaskEdit, CEdit)

namespace {

constexpr int kVkAdd = 0x6B;
constexpr int kVkSubtract = 0x6D;

// The cast matters because the ctype functions are undefined for negative values, which a plain
// char can hold.
bool isDigit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; }
bool isBlank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }
// GetKeyState sets the high bit while a key is down, which makes the result negative.
bool keyDown(int vk) { return win::GetKeyState(vk) < 0; }

void putOnClipboard(win::HWND owner, const std::string& text) {
    if (!win::OpenClipboard(owner))
        return;
    win::EmptyClipboard();
    // CF_TEXT data ends with a NUL, hence the extra byte.
    if (win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE, text.size() + 1)) {
        if (void* bytes = win::GlobalLock(block)) {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            win::GlobalUnlock(block);
            // Once SetClipboardData succeeds the system owns the block, so it is freed only on
            // failure.
            if (!win::SetClipboardData(win::CF_TEXT, block))
                win::GlobalFree(block);
        } else {
            win::GlobalFree(block);
        }
    }
    win::CloseClipboard();
}

// The clipboard's text, at most `limit` bytes (the rest could not fit).
std::string clipboardText(win::HWND owner, std::size_t limit) {
    std::string text;
    if (!win::OpenClipboard(owner))
        return text;
    if (win::HANDLE block = win::GetClipboardData(win::CF_TEXT)) {
        const std::size_t size = win::GlobalSize(block);
        if (const char* bytes = static_cast<const char*>(win::GlobalLock(block))) {
            const std::size_t n = std::min(size, limit);
            // The length is bounded by the block size as well as the limit, because the block need
            // not contain a NUL. The text is copied while the clipboard is open, and the block
            // stays the clipboard's property.
            text.assign(bytes, strnlen(bytes, n));
            win::GlobalUnlock(block);
        }
    }
    win::CloseClipboard();
    return text;
}

}  // namespace

win::BOOL CSTMaskEdit::IsMaskInForce() const {
    return m_bUseMask && GetSafeHwnd() && !(GetStyle() & win::ES_READONLY) && !m_strMask.empty();
}

win::BOOL CSTMaskEdit::SetEditMask(const char* mask, const char* literal, const char* defaultText) {
    const std::string newMask = mask ? mask : "";
    const std::string newLiteral = literal ? literal : "";
    // Equal lengths let any index into the literal be used on the mask as well.
    if (newMask.size() > kMaxMaskLength || newMask.size() != newLiteral.size())
        return win::FALSE;
    m_strMask = newMask;
    m_strLiteral = newLiteral;
    if (defaultText && *defaultText) {
        m_strDefault = defaultText;
        m_strWindowText = m_strDefault;
        // A default of the literal's length is taken as it stands. Another length is poured in:
        // with mask "00/00", literal "__/__" and default "1234" the text becomes "12/34".
        if (m_strDefault.size() != m_strLiteral.size()) {
            m_strWindowText.clear();
            FormatText(m_strDefault, 0, false);
            m_strDefault = m_strWindowText;
        }
    } else {
        m_strDefault = m_strLiteral;
        m_strWindowText = m_strLiteral;
    }
    m_bRedo = win::FALSE;
    m_bModified = win::FALSE;
    if (GetSafeHwnd())
        SetWindowText(m_strWindowText.c_str());
    // Undo starts from the new text, so it cannot bring back text that belonged to the previous
    // mask.
    m_strUndoBuffer = m_strWindowText;
    return win::TRUE;
}

win::BOOL CSTMaskEdit::IsAlphaChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // A character that has another case in the current locale counts as a letter even if isalpha
    // says no.
    return std::isalpha(c) || std::toupper(c) != c || std::tolower(c) != c;
}

win::BOOL CSTMaskEdit::IsPrintableChar(char ch) {
    return std::isprint(static_cast<unsigned char>(ch)) || IsAlphaChar(ch);
}

// Tests one character against the mask class at pos. The reference lets '<' and '>' change the
// case: 'a' under '>' is accepted and becomes 'A'. Mask characters without a case here accept
// nothing.
win::BOOL CSTMaskEdit::CheckChar(char& ch, int pos) {
    if (pos < 0 || pos >= static_cast<int>(m_strMask.size()))
        return win::FALSE;
    const auto c = static_cast<unsigned char>(ch);
    switch (m_strMask[pos]) {
    case '#': return isDigit(ch) || isBlank(ch) || ch == '-' || ch == '+';
    case '&': return IsPrintableChar(ch);
    case '0': return isDigit(ch);
    case '9': return isDigit(ch) || isBlank(ch);
    case '<':
        if (!IsAlphaChar(ch))
            return win::FALSE;
        ch = static_cast<char>(std::tolower(c));
        return win::TRUE;
    case '>':
        if (!IsAlphaChar(ch))
            return win::FALSE;
        ch = static_cast<char>(std::toupper(c));
        return win::TRUE;
    case 'A': return std::isalnum(c) || IsAlphaChar(ch);
    case 'H': return std::isxdigit(c) != 0;
    case 'L': return IsAlphaChar(ch);
    case 'X': return std::isxdigit(c) || isBlank(ch);
    case 'a': return std::isalnum(c) || IsAlphaChar(ch) || isBlank(ch);
    case '?': return IsAlphaChar(ch) || isBlank(ch);
    case 'd': return isDigit(ch) || isBlank(ch) || ch == '+' || ch == ',' || ch == '-' || ch == '.';
    default: return win::FALSE;
    }
}

win::BOOL CSTMaskEdit::CanInsertChar(char& ch, int pos) {
    if (!IsMaskInForce())
        return win::FALSE;
    // Control characters pass, so that OnChar can hand them to the edit control instead of
    // reporting them as invalid.
    if (!IsPrintableChar(ch))
        return win::TRUE;
    return isEditable(pos) && CheckChar(ch, pos);
}

std::string CSTMaskEdit::windowText() const {
    const win::HWND hwnd = GetSafeHwnd();
    const int n = hwnd ? win::GetWindowTextLength(hwnd) : 0;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    // GetWindowText also writes a terminator, which needs n + 1 bytes. The string is then cut to
    // the count really copied, as the reported length may be larger.
    if (n > 0)
        text.resize(static_cast<std::size_t>(win::GetWindowText(hwnd, &text[0], n + 1)));
    else
        text.clear();
    return text;
}

// Restores the rule that the copy is as long as the literal: with "__/__", "12" is completed to
// "12/__" and longer text is cut.
void CSTMaskEdit::correctLength() {
    if (m_strWindowText.size() > m_strLiteral.size())
        m_strWindowText.resize(m_strLiteral.size());
    else if (m_strWindowText.size() < m_strLiteral.size())
        m_strWindowText += m_strLiteral.substr(m_strWindowText.size());
}

void CSTMaskEdit::readText() {
    m_strWindowText = windowText();
    correctLength();
}

// Moves pos to an editable position, leaving it alone if it is on one. FALSE means the search
// found none in that direction and pos is at a fallback. With the literal "(__)-", going back from
// 3 gives 2 and TRUE.
win::BOOL CSTMaskEdit::AdjustMaskPos(int& pos, bool forward) const {
    if (isEditable(pos))
        return win::TRUE;
    if (forward) {
        for (int p = std::max(pos + 1, 0); p < length(); ++p) {
            if (isEditable(p)) {
                pos = p;
                return win::TRUE;
            }
        }
        // Forward, the fallback is the place just after the last editable position, where a caret
        // can rest: 3 for "(__)-". It is 0 if nothing is editable.
        pos = length();
        while (pos > 0 && !isEditable(pos - 1))
            --pos;
        return win::FALSE;
    }
    for (int p = std::min(pos - 1, length() - 1); p >= 0; --p) {
        if (isEditable(p)) {
            pos = p;
            return win::TRUE;
        }
    }
    // Backward, the fallback is the first editable position: from 0 in "(__)-" it is 1.
    pos = 0;
    while (pos < length() && !isEditable(pos))
        ++pos;
    return win::FALSE;
}

// The control holds the real text and selection, so handlers call this before using the members,
// which may be stale. Adjusting moves both ends forward off literals: in "12/34" a selection of 0
// to 2 becomes 0 to 3, and its editable characters are still "12".
void CSTMaskEdit::RefreshSelection(bool adjust) {
    GetSel(m_nStartChar, m_nEndChar);
    readText();
    if (adjust) {
        AdjustMaskPos(m_nStartChar, true);
        AdjustMaskPos(m_nEndChar, true);
        if (m_nEndChar < m_nStartChar)
            m_nEndChar = m_nStartChar;
    }
}

// Keeps the text before pos and pours the given characters into the editable positions from there
// on, adding literals in passing. What remains is filled from the literal. DeleteSelection and
// InsertCharAt rest on this to shift the tail.
void CSTMaskEdit::FormatText(const std::string& text, int pos, bool update) {
    pos = std::max(0, std::min(pos, length()));
    // A copy that is too short is padded from the literal first, so the resize only ever cuts and
    // never adds NULs.
    if (static_cast<int>(m_strWindowText.size()) > pos)
        m_strWindowText.resize(static_cast<std::size_t>(pos));
    else
        correctLength(), m_strWindowText.resize(static_cast<std::size_t>(pos));
    std::size_t next = 0;
    for (int p = pos; p < length() && next < text.size(); ++p) {
        if (!isEditable(p)) {
            m_strWindowText += m_strLiteral[p];
            continue;
        }
        // A copy, because CheckChar may change its case. The prompt is accepted under any mask
        // class, so gaps survive when the tail is shifted.
        char ch = text[next];
        if (ch == m_chPrompt || CheckChar(ch, p)) {
            m_strWindowText += ch;
            ++next;
        } else {
            // The same character is tried at the next position.
            m_strWindowText += m_chPrompt;
        }
    }
    correctLength();
    if (update)
        Update(win::FALSE);
}

// A negative end means the end of the text. Literals are dropped but prompts are kept: "12/3_"
// gives "123_".
std::string CSTMaskEdit::GetMaskedText(int start, int end) const {
    const int last =
        end < 0 ? static_cast<int>(m_strWindowText.size()) : std::min(end, static_cast<int>(m_strWindowText.size()));
    std::string text;
    for (int p = std::max(start, 0); p < last; ++p)
        if (isEditable(p))
            text += m_strWindowText[p];
    return text;
}

void CSTMaskEdit::DeleteSelection() {
    if (m_nStartChar == m_nEndChar)
        return;
    // The editable characters behind the selection are poured back from its start. Deleting the 2
    // from "12/34" pours "34" in at 1 and gives "13/4_".
    FormatText(GetMaskedText(m_nEndChar, -1), m_nStartChar, false);
    m_nEndChar = m_nStartChar;
}

void CSTMaskEdit::InsertCharAt(int pos, char ch) {
    if (pos < 0 || pos >= length())
        return;
    // The new character goes ahead of the old tail, and what no longer fits drops off: inserting 9
    // at 1 in "12/34" gives "19/23".
    FormatText(std::string(1, ch) + GetMaskedText(pos, -1), pos, false);
}

void CSTMaskEdit::ProcessChar(char ch) {
    if (m_nStartChar >= length()) {
        NotifyPosNotInRange();
        return;
    }
    DeleteSelection();
    AdjustMaskPos(m_nStartChar, true);
    if (m_nStartChar < length()) {
        // Overtyping stores the character unchecked, so callers must have matched it to the mask
        // first.
        if (m_bOverType)
            m_strWindowText[m_nStartChar] = ch;
        else
            InsertCharAt(m_nStartChar, ch);
        ++m_nStartChar;
    }
    // Carries the caret over literals: after a digit typed at 1 in "12/34" it goes from 2 to 3.
    AdjustMaskPos(m_nStartChar, true);
    m_nEndChar = m_nStartChar;
}

// Writes the copy back if it differs from the control. A forced update stands alone for undo;
// unforced ones are joined into a run.
void CSTMaskEdit::Update(win::BOOL forced) {
    const win::HWND hwnd = GetSafeHwnd();
    if (!hwnd)
        return;
    const std::string old = windowText();
    correctLength();
    win::HideCaret(hwnd);
    if (old != m_strWindowText) {
        SetWindowText(m_strWindowText.c_str());
        // A run of typed characters is undone as one step.
        if (forced || m_bLastUpdateForced)
            m_strUndoBuffer = old;
        m_bRedo = win::FALSE;
        m_bModified = win::TRUE;
    }
    m_bLastUpdateForced = forced;
    // Setting the window text resets the selection, so it is put back afterwards.
    SetSel(m_nStartChar, m_nEndChar);
    SendMessage(win::EM_SCROLLCARET, 0, 0);
    win::ShowCaret(hwnd);
}

void CSTMaskEdit::OnChar(char ch) {
    if (ch == 8 || ch == ' ')
        return;  // OnKeyDown handled them
    RefreshSelection(true);
    if (!isEditable(m_nStartChar)) {
        NotifyPosNotInRange();
        return;
    }
    // The check may change the case of ch, and it is the changed character that gets inserted.
    if (!CanInsertChar(ch, m_nStartChar)) {
        NotifyInvalidCharacter(ch, m_strMask[m_nStartChar]);
        return;
    }
    if (IsPrintableChar(ch)) {
        ProcessChar(ch);
        Update(win::FALSE);
        return;
    }
    // Ctrl+Backspace arrives as 127 and is dropped; other control characters go on to the edit
    // control.
    if (ch != 127)
        Default();
}

void CSTMaskEdit::OnKeyDown(int key) {
    const bool shift = keyDown(win::VK_SHIFT);
    const bool ctrl = keyDown(win::VK_CONTROL);
    switch (key) {
    case win::VK_BACK:
        RefreshSelection(false);
        if (m_nStartChar <= 0 || m_nStartChar > length()) {
            NotifyPosNotInRange();
            return;
        }
        if (m_nStartChar == m_nEndChar) {
            // Steps back over literals. With the caret at 3 in "12/34", the start goes to 2 and
            // then 1, so 1 to 3 is deleted and "13/4_" remains.
            --m_nStartChar;
            AdjustMaskPos(m_nStartChar, false);
            if (m_bOverType) {
                // When overtyping, the position gets its default character back. Making the
                // selection empty turns the DeleteSelection below into a no-op, so the tail does
                // not shift.
                if (m_nStartChar < static_cast<int>(m_strDefault.size()))
                    m_strWindowText[m_nStartChar] = m_strDefault[m_nStartChar];
                m_nEndChar = m_nStartChar;
            }
        }
        DeleteSelection();
        Update(win::TRUE);
        return;
    case win::VK_SPACE: {
        RefreshSelection(true);
        if (!isEditable(m_nStartChar)) {
            NotifyPosNotInRange();
            return;
        }
        char blank = ' ';
        // Where the mask takes no blank, the space bar enters a prompt instead, leaving the
        // position unfilled.
        ProcessChar(CheckChar(blank, m_nStartChar) ? blank : m_chPrompt);
        Update(win::TRUE);
        return;
    }
    case win::VK_END:
    case win::VK_RIGHT:
    case win::VK_DOWN: {
        // The edit control moves the caret first, and only then is it corrected. Moving right from
        // 1 in "12/34" reaches 2, which becomes 3; with Shift held, only the end of the selection
        // moves.
        Default();
        RefreshSelection(false);
        int end = m_nEndChar;
        AdjustMaskPos(end, true);
        if (end != m_nEndChar) {
            m_nEndChar = end;
            if (!shift)
                m_nStartChar = end;
        }
        Update(win::TRUE);
        return;
    }
    case win::VK_HOME:
    case win::VK_LEFT:
    case win::VK_UP: {
        // The mirror case: moving left from 3 in "12/34" reaches the literal at 2, which becomes
        // 1.
        Default();
        RefreshSelection(false);
        int start = m_nStartChar;
        AdjustMaskPos(start, false);
        if (start != m_nStartChar) {
            m_nStartChar = start;
            if (!shift)
                m_nEndChar = start;
        }
        Update(win::TRUE);
        return;
    }
    case win::VK_INSERT:
        if (ctrl)
            OnCopy();
        else if (shift)
            OnPaste();
        else
            m_bOverType = !m_bOverType;
        return;
    case win::VK_DELETE:
        RefreshSelection(true);
        // Without a selection, the one character at the caret is taken. With one, Shift+Delete
        // acts as a cut and has to copy before the text is removed.
        if (m_nStartChar == m_nEndChar)
            m_nEndChar = std::min(m_nStartChar + 1, length());
        else if (shift)
            OnCopy();
        DeleteSelection();
        Update(win::TRUE);
        return;
    default: Default();
    }
}

void CSTMaskEdit::OnSetFocus() {
    // The edit control must process the focus first, as the caret is placed afterwards. Any
    // selection collapses to its start, moved on to an editable position.
    Default();
    RefreshSelection(false);
    int pos = m_nStartChar;
    AdjustMaskPos(pos, true);
    m_nStartChar = m_nEndChar = pos;
    SetSel(pos, pos);
}

void CSTMaskEdit::OnCopy() {
    RefreshSelection(true);
    putOnClipboard(GetSafeHwnd(), GetMaskedText(m_nStartChar, m_nEndChar));
}

void CSTMaskEdit::OnCut() {
    OnCopy();
    // OnCopy changes neither text nor selection in the control, so OnClear reads the same range
    // again.
    OnClear();
}

void CSTMaskEdit::OnClear() {
    RefreshSelection(true);
    DeleteSelection();
    Update(win::TRUE);
}

void CSTMaskEdit::OnPaste() {
    RefreshSelection(true);
    // More than the mask's length could never be placed.
    PasteText(clipboardText(GetSafeHwnd(), kMaxMaskLength * 4));
    Update(win::TRUE);
}

// Inserts the characters one by one at a moving position, skipping those that do not fit, whereas
// FormatText would leave prompts for them. Pasting "12/34" into an empty "__/__" of digits puts 1
// and 2 in place, moves to 3, rejects the slash there and goes on with 3 and 4.
void CSTMaskEdit::PasteText(const std::string& text) {
    DeleteSelection();
    if (m_nStartChar >= static_cast<int>(m_strWindowText.size()))
        return;
    int pos = m_nStartChar;
    for (char ch : text) {
        if (pos >= static_cast<int>(m_strWindowText.size()))
            break;
        // Control characters (line ends) are skipped like any character
        // that does not fit: poured into the mask they would push prompts
        // over every following character.
        if (ch != m_chPrompt && !IsPrintableChar(ch))
            continue;
        // Each insertion pushes the existing text to the right, so pasting shifts the tail even
        // when overtyping is on.
        if (ch == m_chPrompt || CanInsertChar(ch, pos)) {
            InsertCharAt(pos, ch);
            ++pos;
            AdjustMaskPos(pos, true);
        }
    }
    AdjustMaskPos(pos, true);
    m_nStartChar = m_nEndChar = pos;
}

// Swaps between two texts: the first call saves the current text for redo, the next brings it
// back. The text is set directly because Update would replace the undo buffer; a later change
// through Update clears m_bRedo and starts afresh.
void CSTMaskEdit::OnUndo() {
    RefreshSelection(false);
    if (!m_bRedo) {
        m_strRedoBuffer = windowText();
        SetWindowText(m_strUndoBuffer.c_str());
    } else {
        SetWindowText(m_strRedoBuffer.c_str());
    }
    m_bModified = win::TRUE;
    m_bRedo = !m_bRedo;
    SetSel(m_nStartChar, m_nStartChar);
}

void CSTMaskEdit::OnSelectAll() {
    int first = 0;
    if (IsMaskInForce())
        AdjustMaskPos(first, true);
    // An end of -1 selects to the end of the text. Under a mask the selection starts after any
    // leading literals.
    SetSel(first, -1);
    SendMessage(win::EM_SCROLLCARET, 0, 0);
}

void CSTMaskEdit::SetPromptChar(char ch, win::BOOL update) {
    if (ch == m_chPrompt)
        return;
    if (update) {
        // Must run while the old prompt is in effect, since editable positions are found by
        // comparing the literal with m_chPrompt. The literal, the text and the prompt then change
        // together.
        RefreshSelection(true);
        for (char& c : m_strLiteral)
            if (c == m_chPrompt)
                c = ch;
        for (char& c : m_strWindowText)
            if (c == m_chPrompt)
                c = ch;
        m_chPrompt = ch;
        Update(win::TRUE);
    }
    m_chPrompt = ch;
}

win::LRESULT CSTMaskEdit::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (!IsMaskInForce())
        return CEdit::WindowProc(message, wParam, lParam);
    // The handlers read the message being handled through Default().
    win::AFX_THREAD_STATE* state = win::AfxGetThreadState();
    const win::MSG saved = state->m_lastSentMsg;
    state->m_lastSentMsg.hwnd = GetSafeHwnd();
    state->m_lastSentMsg.message = message;
    state->m_lastSentMsg.wParam = wParam;
    state->m_lastSentMsg.lParam = lParam;
    bool handled = true;
    win::LRESULT result = 0;
    switch (message) {
    case win::WM_KEYDOWN: OnKeyDown(static_cast<int>(wParam)); break;
    case win::WM_CHAR: OnChar(static_cast<char>(wParam)); break;
    case win::WM_SETFOCUS: OnSetFocus(); break;
    case win::WM_CUT: OnCut(); break;
    case win::WM_COPY: OnCopy(); break;
    case win::WM_PASTE: OnPaste(); break;
    case win::WM_CLEAR: OnClear(); break;
    case win::WM_UNDO:
        OnUndo();
        result = 1;
        break;
    default: handled = false;
    }
    // Handlers can send further messages that come back through here. Restoring the saved message
    // on the way out lets the outer handler's Default() still see its own.
    state->m_lastSentMsg = saved;
    return handled ? result : CEdit::WindowProc(message, wParam, lParam);
}

win::BOOL CSTMaskEdit::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    const win::UINT id = static_cast<win::UINT>(wParam & 0xFFFF);
    // Select all works with or without a mask; the other commands go to the base class when the
    // mask is not in force.
    if (id == win::ID_EDIT_SELECT_ALL) {
        OnSelectAll();
        return win::TRUE;
    }
    if (IsMaskInForce()) {
        switch (id) {
        case win::ID_EDIT_CLEAR: OnClear(); return win::TRUE;
        case win::ID_EDIT_COPY: OnCopy(); return win::TRUE;
        case win::ID_EDIT_CUT: OnCut(); return win::TRUE;
        case win::ID_EDIT_PASTE: OnPaste(); return win::TRUE;
        case win::ID_EDIT_UNDO: OnUndo(); return win::TRUE;
        default: break;
        }
    }
    return CEdit::OnCommand(wParam, lParam);
}

win::BOOL CSTMaskEdit::PreTranslateMessage(win::MSG* msg) {
    if (msg->message == win::WM_KEYDOWN && IsMaskInForce()) {
        if (keyDown(kVkSubtract)) {
            OnChar('-');
            // Returning TRUE consumes the key press, so it is not translated into a WM_CHAR that
            // would enter the sign again.
            return win::TRUE;
        }
        if (keyDown(kVkAdd)) {
            OnChar('+');
            return win::TRUE;
        }
        if (keyDown(win::VK_CONTROL)) {
            // Virtual key codes of letters equal their capital ASCII codes, so the case of the
            // typed letter does not matter.
            switch (static_cast<int>(msg->wParam)) {
            case 'C': OnCopy(); return win::TRUE;
            case 'V': OnPaste(); return win::TRUE;
            case 'X': OnCut(); return win::TRUE;
            case 'Z': OnUndo(); return win::TRUE;
            default: break;
            }
        }
    }
    return CEdit::PreTranslateMessage(msg);
}

}  // namespace VNT
