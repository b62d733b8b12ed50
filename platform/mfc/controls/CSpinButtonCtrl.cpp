/*
 * Drives an up-down window through UDM_ messages, with range and position each available in a
 * packed 16-bit form and a full 32-bit form. Buddy windows go out as handles and come back as CWnd
 * objects through FromHandle.
 */
#include "platform/mfc/controls/CSpinButtonCtrl.h"

#include "platform/comctl/ControlClasses.h"

namespace win {

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    RegisterControlClasses();
    return CWnd::Create(UPDOWN_CLASS, nullptr, style, rect, parent, id);
}

// The upper limit goes in the low word and the lower one in the high word. A range of 0 to 100 is
// sent as 0x00000064.
void CSpinButtonCtrl::SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    const auto both = static_cast<std::uintptr_t>(SendMessage(UDM_GETRANGE, 0, 0));
    // The cast to short restores the sign of each half: a word of 0xFFFB becomes -5, not 65531.
    upper = static_cast<short>(LOWORD(both));
    lower = static_cast<short>(HIWORD(both));
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    // The control writes both limits straight through these addresses.
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
// Only the low 16 bits of pos are sent, so 70000 would arrive as 4464; SetPos32 carries the full
// value.
int CSpinButtonCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0))); }
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS, 0, 0)); }
int CSpinButtonCtrl::SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
int CSpinButtonCtrl::GetPos32(BOOL* error) const {
    return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    // The answer is the previous buddy, not the one being set.
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0)));
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY, 0, 0)));
}
BOOL CSpinButtonCtrl::SetAccel(int count, UDACCEL* table) {
    return static_cast<BOOL>(SendMessage(UDM_SETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(table)));
}
UINT CSpinButtonCtrl::GetAccel(int count, UDACCEL* table) const {
    return static_cast<UINT>(SendMessage(UDM_GETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(table)));
}
int CSpinButtonCtrl::SetBase(int base) {
    return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base), 0));
}
UINT CSpinButtonCtrl::GetBase() const { return static_cast<UINT>(SendMessage(UDM_GETBASE, 0, 0)); }

}  // namespace win
