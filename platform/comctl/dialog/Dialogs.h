// The dialog manager: dialogs built from templates (platform/res's DIALOG
// and DIALOGEX forms), their default procedure, keyboard navigation, modal
// loops and the item calls.
//
// Creation (CreateDialogIndirectParam and the forms over it): the template
// is read whole first; a template whose counts, classes or sizes do not fit
// its bytes, with a negative size, a control class nobody registered, or a
// child dialog (DS_CONTROL) nested more than eight dialogs deep fails with
// null and GetLastError set (ERROR_INVALID_DATA,
// ERROR_CANNOT_FIND_WND_CLASS, ERROR_NESTING_TOO_DEEP). Sizes are dialog
// units of the template's font (DS_SETFONT; else the system font): x * base
// x / 4, y * base y / 8, the base units measured from the pinned face
// (platform/res/DialogUnits.h). Order: the dialog window (hidden), WM_SETFONT
// to it, each control in template order (WS_CHILD, WS_EX_NOPARENTNOTIFY, the
// dialog's font), WM_INITDIALOG (wParam the first tab stop, lParam the
// caller's parameter; answering TRUE puts the focus on wParam), then with
// WS_VISIBLE the dialog shows. A top-level dialog's x and y count from its
// owner's client area; DS_CENTER centres it on the work area of the owner's
// monitor (the primary one without an owner). DS_MODALFRAME gives
// WS_EX_DLGMODALFRAME; DS_CONTROL makes a child without caption that the
// navigation walks into (WS_EX_CONTROLPARENT).
//
// DefDlgProc asks the dialog procedure first; FALSE from it gets the
// default handling: WM_CLOSE sends IDCANCEL (unless that button is
// disabled); focus leaving and coming back with activation restores the
// control that had it; DM_GETDEFID/DM_SETDEFID keep the default button's id;
// while a push button has the focus it is drawn as the default and the
// registered one loses its bold frame, which comes back when the focus
// moves to a control that is not a push button; WM_NEXTDLGCTL moves the
// focus (a handle with lParam TRUE, else the next or previous tab stop),
// selecting an edit's text.
//
// IsDialogMessage takes every message for the dialog or its descendants,
// asks the focused control WM_GETDLGCODE, and handles: Tab and Shift+Tab
// through visible, enabled WS_TABSTOP controls in template order (wrapping);
// arrows through a WS_GROUP group (an auto radio button reached this way is
// clicked); Enter clicks the default button (the focused push button, else
// DM_GETDEFID's, else IDOK); Escape sends IDCANCEL; a character (Alt held,
// or plain when the control does not want characters) matching a control's
// "&" mnemonic clicks that button or, for a static, focuses the next tab
// stop after it. Everything else is translated and dispatched there, and
// TRUE answered. A dialog destroyed by a handler during this is not touched
// afterwards.
//
// Modal dialogs (DialogBoxIndirectParam and forms) disable the owner, show
// the dialog and pump messages through IsDialogMessage until EndDialog; the
// owner gets WM_ENTERIDLE (MSGF_DIALOGBOX, the dialog) each time the queue
// empties. The loop runs inside the dialog's own procedure, so the headless
// screen reports an exhausted script as a modal loop instead of hanging.
// Answers: EndDialog's result; -1 when the dialog cannot be made, when it
// is destroyed without EndDialog, or when the owner dies while it runs.
// WM_QUIT ends the loop (answer -1) and is posted again.
#pragma once

#include "platform/res/layouts/DialogTemplate.h"
#include "platform/window/WinTypes.h"
#include "platform/window/WindowConstants.h"

namespace win {

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog class and its window extra bytes: DWLP_MSGRESULT (the answer a
// procedure returning TRUE gives), DWLP_DLGPROC, DWLP_USER.
constexpr const char* WC_DIALOG = "#32770";
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LONG_PTR));
constexpr int DWLP_USER = static_cast<int>(2 * sizeof(LONG_PTR));
constexpr int DLGWINDOWEXTRA = static_cast<int>(3 * sizeof(LONG_PTR));

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WPARAM MSGF_DIALOGBOX = 0;  // WM_ENTERIDLE's wParam for a dialog
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

constexpr int ERROR_INVALID_DATA = 13;
constexpr int ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr int ERROR_NESTING_TOO_DEEP = 215;
constexpr int ERROR_INVALID_WINDOW_HANDLE = 1400;

// How deep child dialogs (DS_CONTROL) may nest inside each other.
constexpr int kMaxDialogNesting = 8;

// Registers the dialog class (once); RegisterControlClasses calls it.
void RegisterDialogClass();

// `tmpl` points at a template; its size comes from the resource it lies in
// (resourceBytesFrom) or, for a template built in memory, `size`.
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* tmpl, HWND parent, DLGPROC proc, LPARAM param);
HWND createDialogFromBytes(HINSTANCE instance, const BYTE* tmpl, DWORD size, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogParam(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const void* tmpl, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR dialogBoxFromBytes(HINSTANCE instance, const BYTE* tmpl, DWORD size, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// Ends a modal dialog's loop with the result (a modeless dialog is hidden);
// FALSE for a window that is not (or no longer) a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The system font's base units: MAKELONG(x, y).
LONG GetDialogBaseUnits();

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading and trailing blanks are allowed; anything else, an empty text or
// a value out of range answers 0 with *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

}  // namespace win
