// Dialog data exchange: CDataExchange and the DDX_/DDV_ calls a dialog's
// DoDataExchange makes. Saving (UpdateData(TRUE)) reads each control into
// its member and validates it; loading writes the members into the
// controls. A value that does not parse or validate shows the standard
// message (AfxMessageBox, MB_ICONEXCLAMATION), puts the focus on the
// control last exchanged (an edit's text selected) and fails the exchange:
// UpdateData answers FALSE and the members after it are left as they were.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/window/WinTypes.h"

namespace win {

class CWnd;

// Thrown by Fail; UpdateData catches it.
struct CDataExchangeFailure {};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    // The control by id (remembered as the last one exchanged); null when
    // the dialog has none.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Focuses the last control and throws CDataExchangeFailure.
    [[noreturn]] void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
// A check box's state: 0, 1 or 2.
void DDX_Check(CDataExchange* dx, int id, int& value);
// `id` is the first radio button of a group: the index of the checked one
// in the group, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minimum, long maximum);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minimum, float maximum);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum);

}  // namespace win
