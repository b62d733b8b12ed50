/*
 * Moves values between a dialog's controls and variables, and checks them. CDataExchange's
 * m_bSaveAndValidate sets the direction: TRUE reads the controls, FALSE fills them. Each DDX_
 * function first calls PrepareCtrl or PrepareEditCtrl, which record the control last handled; a
 * DDV_ check has no id of its own and relies on that record, so it must directly follow the DDX_
 * call for the same control. A bad value shows a message and ends in Fail, which throws
 * CDataExchangeFailure, so the exchanges after it do not run and variables already read keep their
 * new values.
 */
#include "platform/mfc/dialogs/DataExchange.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace win {

namespace {

constexpr const char* kParseInt = "Please enter an integer.";
constexpr const char* kParseUInt = "Please enter a positive integer.";
constexpr const char* kParseReal = "Please enter a number.";

void complain(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION); }

// The message comes first, so that Fail moves the focus after the box has closed.
[[noreturn]] void failWithMessage(CDataExchange* dx, const std::string& text) {
    complain(text);
    dx->Fail();
}

// The cast matters: isspace is undefined for negative char values, which bytes above 127 can be.
bool onlyBlanks(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return *p == 0;
}

// A whole number with optional blanks around it, within [low, high].
bool parseWhole(const std::string& text, long long low, long long high, long long* out) {
    const char* p = text.c_str();
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // With a low bound of 0 a minus sign is refused at once; otherwise "-0" would parse as 0 and
    // pass.
    if (!*p || (low >= 0 && *p == '-'))
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    // " 12 " passes, while "12a" fails on the rest and "4294967296" fails against UINT_MAX.
    if (end == p || errno || !onlyBlanks(end) || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// strtod skips leading blanks itself. It also accepts "inf" and "nan", which isfinite refuses, and
// sets errno for an overflow such as "1e999".
bool parseReal(const std::string& text, double* out) {
    const char* p = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p, &end);
    if (end == p || errno || !onlyBlanks(end) || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Reading through PrepareEditCtrl records the control, so a parse failure afterwards selects the
// right text.
std::string controlText(CDataExchange* dx, int id) { return windowText(dx->PrepareEditCtrl(id)); }

void setControlText(CDataExchange* dx, int id, const std::string& text) {
    SetWindowText(dx->PrepareEditCtrl(id), text.c_str());
}

// Carries the whole-number DDX_Text overloads. The text is checked as long long against the target
// type's limits before the cast, so the cast cannot change the number; on failure value keeps what
// it had.
template <class T>
void exchangeWhole(CDataExchange* dx, int id, T& value, long long low, long long high, const char* message) {
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!parseWhole(controlText(dx, id), low, high, &v))
            failWithMessage(dx, message);
        value = static_cast<T>(v);
    } else {
        setControlText(dx, id, std::to_string(value));
    }
}

std::string formatReal(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

std::string rangeMessage(const std::string& low, const std::string& high) {
    return "Please enter an integer between " + low + " and " + high + ".";
}

}  // namespace

// The id is recorded even when the control does not exist. The edit flag is cleared, so Fail does
// not send EM_SETSEL to a button.
HWND CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return m_pDlgWnd ? ::win::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears it.
    m_bEditLastControl = TRUE;
    return h;
}

// Throws in both directions, but moves the focus only when saving and when the control is found.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_pDlgWnd && IsWindow(m_pDlgWnd->m_hWnd)) {
        HWND control = ::win::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
        if (control) {
            ::win::SendMessage(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
            // Checked again because moving the focus runs the dialog's handlers, which may destroy
            // the control. The range 0 to -1 selects the whole text, ready to be typed over.
            if (m_bEditLastControl && IsWindow(control))
                ::win::SendMessage(control, EM_SETSEL, 0, -1);
        }
    }
    throw CDataExchangeFailure{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (dx->m_bSaveAndValidate)
        value = CString(controlText(dx, id).c_str());
    else
        setControlText(dx, id, static_cast<const char*>(value));
}

void DDX_Text(CDataExchange* dx, int id, int& value) { exchangeWhole(dx, id, value, INT_MIN, INT_MAX, kParseInt); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { exchangeWhole(dx, id, value, 0, UINT_MAX, kParseUInt); }
void DDX_Text(CDataExchange* dx, int id, long& value) { exchangeWhole(dx, id, value, LONG_MIN, LONG_MAX, kParseInt); }

void DDX_Text(CDataExchange* dx, int id, float& value) {
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        // Checked while still a double: "1e39" is a valid double but lies beyond a float's range.
        if (!parseReal(controlText(dx, id), &v) || std::fabs(v) > FLT_MAX)
            failWithMessage(dx, kParseReal);
        value = static_cast<float>(v);
    } else {
        setControlText(dx, id, formatReal(value, FLT_DIG));
    }
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!parseReal(controlText(dx, id), &v))
            failWithMessage(dx, kParseReal);
        value = v;
    } else {
        setControlText(dx, id, formatReal(value, DBL_DIG));
    }
}

// The value is the button's state: 0 unchecked, 1 checked, 2 indeterminate. A number outside that
// range is shown as unchecked, and a missing control leaves the value alone.
void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::win::SendMessage(control, BM_GETCHECK, 0, 0));
    else
        ::win::SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value), 0);
}

// id names the first button of a group, and value is the zero-based place of the checked one among
// its radio buttons.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    if (!first || !dx->m_pDlgWnd)
        return;
    HWND dialog = dx->m_pDlgWnd->m_hWnd;
    // Stays -1 when no button in the group is checked.
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    HWND control = first;
    do {
        // Other controls in the group are passed over without taking an index: for radio, label,
        // checked radio, the value is 1.
        if (::win::SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                if (::win::SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    value = index;
            } else {
                ::win::SendMessage(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        // The group ends at the next sibling with WS_GROUP or at the last one. The test comes
        // after the step because the first button normally carries WS_GROUP itself and would end
        // the walk at once.
        control = GetWindow(control, GW_HWNDNEXT);
    } while (control && !(GetWindowLongPtr(control, GWL_STYLE) & WS_GROUP) && GetParent(control) == dialog);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
    if (dx->m_bSaveAndValidate && value.GetLength() > count)
        failWithMessage(dx, "Please enter no more than " + std::to_string(count) + " characters.");
    // When filling the dialog, the edit control is given the limit, so typing cannot exceed it.
    if (!dx->m_bSaveAndValidate && dx->m_pDlgWnd && dx->m_bEditLastControl)
        ::win::SendDlgItemMessage(dx->m_pDlgWnd->m_hWnd, dx->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count),
                                  0);
}

// Both limits are allowed values. Nothing is checked while filling the dialog, so a value out of
// range is still shown and is refused only on saving.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
    if (dx->m_bSaveAndValidate && (value < minimum || value > maximum))
        failWithMessage(dx, rangeMessage(std::to_string(minimum), std::to_string(maximum)));
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum) {
    if (dx->m_bSaveAndValidate && (value < minimum || value > maximum))
        failWithMessage(dx, rangeMessage(std::to_string(minimum), std::to_string(maximum)));
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minimum, long maximum) {
    if (dx->m_bSaveAndValidate && (value < minimum || value > maximum))
        failWithMessage(dx, rangeMessage(std::to_string(minimum), std::to_string(maximum)));
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float minimum, float maximum) {
    // Written as "not inside" because comparisons with NaN are false: this form refuses NaN, where
    // testing for below or above would let it through.
    if (dx->m_bSaveAndValidate && !(value >= minimum && value <= maximum))
        failWithMessage(dx, "Please enter a number between " + formatReal(minimum, FLT_DIG) + " and " +
                                formatReal(maximum, FLT_DIG) + ".");
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum) {
    if (dx->m_bSaveAndValidate && !(value >= minimum && value <= maximum))
        failWithMessage(dx, "Please enter a number between " + formatReal(minimum, DBL_DIG) + " and " +
                                formatReal(maximum, DBL_DIG) + ".");
}

}  // namespace win
