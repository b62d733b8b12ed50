// FindText and ReplaceText: the modeless find and replace dialogs, which
// tell their owner what the user asks for with the registered message
// FINDMSGSTRING ("commdlg_FindReplace"; wParam 0, lParam the caller's
// FINDREPLACE).
//
// The caller keeps the record (and its buffers) alive while the dialog is
// up and hands the dialog's keys to IsDialogMessage in its loop. The dialog
// starts with lpstrFindWhat (and lpstrReplaceWith) and the check boxes and
// direction of Flags; FR_HIDE* hide and FR_NO* disable the direction, the
// whole-word and the match-case controls. The find text has the focus,
// selected. Find Next is enabled while the find text is not empty.
//
// Each button rewrites the record, then sends the message: the texts (cut
// to the caller's wFindWhatLen / wReplaceWithLen, NUL included), FR_DOWN,
// FR_WHOLEWORD and FR_MATCHCASE from the controls, and one of FR_FINDNEXT
// (Find Next), FR_REPLACE, FR_REPLACEALL; Close, Escape or WM_CLOSE send
// FR_DIALOGTERM and destroy the dialog, after which the record is not
// touched again. An owner destroyed while the dialog is up takes the
// dialog with it (it is owned), and no message follows.
//
// Templates: FR_ENABLETEMPLATE makes the dialog from lpTemplateName in
// hInstance, whose controls carry the usual ids (below); controls a
// template leaves out are simply not used, and those of its own (another
// check box) are left to the caller. FR_ENABLEHOOK calls lpfnHook with
// every message first (WM_INITDIALOG's lParam is the record); a non-zero
// answer stops the default handling.
//
// Failures answer null with CommDlgExtendedError: CDERR_STRUCTSIZE,
// CDERR_INITIALIZATION (no owner window, no find buffer; for replace no
// replace buffer), FRERR_BUFFERLENGTHZERO (a buffer length of 0),
// CDERR_NOHOOK, CDERR_NOTEMPLATE / CDERR_DIALOGFAILURE (the dialog could
// not be made).
#pragma once

#include "platform/comctl/CommonDialogErrors.h"
#include "platform/window/WinTypes.h"

namespace win {

using LPFRHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct FINDREPLACEA {
    DWORD lStructSize = sizeof(FINDREPLACEA);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    DWORD Flags = 0;
    char* lpstrFindWhat = nullptr;
    char* lpstrReplaceWith = nullptr;
    WORD wFindWhatLen = 0;
    WORD wReplaceWithLen = 0;
    LPARAM lCustData = 0;
    LPFRHOOKPROC lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};
using FINDREPLACE = FINDREPLACEA;

constexpr const char* FINDMSGSTRING = "commdlg_FindReplace";

constexpr DWORD FR_DOWN = 0x00000001;
constexpr DWORD FR_WHOLEWORD = 0x00000002;
constexpr DWORD FR_MATCHCASE = 0x00000004;
constexpr DWORD FR_FINDNEXT = 0x00000008;
constexpr DWORD FR_REPLACE = 0x00000010;
constexpr DWORD FR_REPLACEALL = 0x00000020;
constexpr DWORD FR_DIALOGTERM = 0x00000040;
constexpr DWORD FR_SHOWHELP = 0x00000080;
constexpr DWORD FR_ENABLEHOOK = 0x00000100;
constexpr DWORD FR_ENABLETEMPLATE = 0x00000200;
constexpr DWORD FR_NOUPDOWN = 0x00000400;
constexpr DWORD FR_NOMATCHCASE = 0x00000800;
constexpr DWORD FR_NOWHOLEWORD = 0x00001000;
constexpr DWORD FR_HIDEUPDOWN = 0x00004000;
constexpr DWORD FR_HIDEMATCHCASE = 0x00008000;
constexpr DWORD FR_HIDEWHOLEWORD = 0x00010000;

constexpr DWORD FRERR_BUFFERLENGTHZERO = 0x4001;

// The controls' ids.
constexpr int kFindWhatEdit = 1152;
constexpr int kReplaceWithEdit = 1153;
constexpr int kFindWholeWord = 1040;
constexpr int kFindMatchCase = 1041;
constexpr int kFindDirectionGroup = 1072;
constexpr int kFindUp = 1056;
constexpr int kFindDown = 1057;
constexpr int kFindReplaceButton = 1024;
constexpr int kFindReplaceAllButton = 1025;
constexpr int kFindHelpButton = 1038;

HWND FindText(FINDREPLACEA* fr);
HWND ReplaceText(FINDREPLACEA* fr);

}  // namespace win
