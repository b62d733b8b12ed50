/*
 * Works a status bar through SB_ messages, whose arguments and answers often pack two values in
 * one word. GetText builds on GetTextLength, which supplies both the buffer size and the part's
 * drawing kind.
 */
#include "platform/mfc/controls/CStatusBarCtrl.h"

#include "platform/comctl/ControlClasses.h"

namespace win {

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

BOOL CStatusBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    RegisterControlClasses();
    return CWnd::Create(STATUSCLASSNAME, nullptr, style, rect, parent, id);
}

BOOL CStatusBarCtrl::SetParts(int count, int* rightEdges) {
    // A count of zero or less fails here without sending anything.
    return count > 0 && SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)) != 0;
}
int CStatusBarCtrl::GetParts(int room, int* rightEdges) const {
    return static_cast<int>(
        SendMessage(SB_GETPARTS, static_cast<WPARAM>(room < 0 ? 0 : room), reinterpret_cast<LPARAM>(rightEdges)));
}
BOOL CStatusBarCtrl::SetText(const char* text, int part, int kind) {
    // The part takes the low byte and the kind the high byte: part 2 with kind 0x0200 is sent as
    // 0x0202.
    return static_cast<BOOL>(
        SendMessage(SB_SETTEXT, static_cast<WPARAM>((part & 0xff) | (kind & 0xff00)), reinterpret_cast<LPARAM>(text)));
}
int CStatusBarCtrl::GetTextLength(int part, int* kind) const {
    // The length is in the low word and the kind in the high word, so 0x02000005 means five
    // characters of kind 0x0200.
    const auto info = static_cast<std::uintptr_t>(SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(part), 0));
    if (kind)
        *kind = HIWORD(info);
    return LOWORD(info);
}
std::string CStatusBarCtrl::GetText(int part, int* kind) const {
    int k = 0;
    const int length = GetTextLength(part, &k);
    if (kind)
        *kind = k;
    // An owner-drawn part holds a value of the application's, not characters to copy. The kind has
    // already been reported by now.
    if (k & SBT_OWNERDRAW)
        return std::string();
    // The extra character makes room for the terminator the control writes; the resize below
    // removes it again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(SB_GETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}
BOOL CStatusBarCtrl::GetRect(int part, RECT* rect) const {
    return static_cast<BOOL>(SendMessage(SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(rect)));
}
BOOL CStatusBarCtrl::GetBorders(int* borders) const {
    return static_cast<BOOL>(SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
}
void CStatusBarCtrl::SetMinHeight(int height) { SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(height), 0); }
BOOL CStatusBarCtrl::SetSimple(BOOL simple) {
    SendMessage(SB_SIMPLE, static_cast<WPARAM>(simple), 0);
    // The message's own answer is not consulted, so the result is TRUE in either mode.
    return TRUE;
}
BOOL CStatusBarCtrl::IsSimple() const { return static_cast<BOOL>(SendMessage(SB_ISSIMPLE, 0, 0)); }
BOOL CStatusBarCtrl::SetIcon(int part, HICON icon) {
    return static_cast<BOOL>(SendMessage(SB_SETICON, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(icon)));
}
HICON CStatusBarCtrl::GetIcon(int part) const {
    return reinterpret_cast<HICON>(SendMessage(SB_GETICON, static_cast<WPARAM>(part), 0));
}

}  // namespace win
