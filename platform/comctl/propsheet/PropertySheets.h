// Property sheets: a dialog holding a tab control whose tabs are pages
// (child dialogs, DS_CONTROL, made from their templates when first shown),
// with OK, Cancel, Apply (unless PSH_NOAPPLYNOW) and Help (PSH_HASHELP).
//
// Pages hear WM_NOTIFY with a PSHNOTIFY (hwndFrom the sheet): switching
// pages sends PSN_KILLACTIVE to the old page (a non-zero answer keeps it)
// then PSN_SETACTIVE to the new one; OK sends PSN_KILLACTIVE to the current
// page, then PSN_APPLY (lParam TRUE) to every page made so far (an answer of
// PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open);
// Apply does the same with lParam FALSE and leaves the sheet open; Cancel
// sends PSN_QUERYCANCEL to the current page (non-zero keeps the sheet) then
// PSN_RESET to every page made. Pages answer through DWLP_MSGRESULT.
// A page whose template cannot be read or made is dropped, with its tab,
// and the sheet goes on with the others; PropertySheet fails (-1) only when
// no page can be shown. PSM_REMOVEPAGE of the shown page shows a neighbour
// first. A sheet destroyed by a page while it hears a notification is not
// touched afterwards.
//
// Ctrl+Tab and Ctrl+PageDown show the next page, Ctrl+Shift+Tab and
// Ctrl+PageUp the previous one (wrapping, as a click on that tab), wherever
// the focus is inside the sheet; the focus follows into the new page.
//
// Modal sheets (PropertySheet without PSH_MODELESS) run the dialog
// manager's loop and answer 1 after OK, 0 after Cancel; a modeless one
// answers its window and destroys itself at OK or Cancel.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/gdi/GdiTypes.h"

namespace win {

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;

struct PROPSHEETPAGE {
    DWORD dwSize = sizeof(PROPSHEETPAGE);
    DWORD dwFlags = PSP_DEFAULT;
    HINSTANCE hInstance = nullptr;
    const char* pszTemplate = nullptr;  // a resource name (MAKEINTRESOURCE too)
    const void* pResource = nullptr;    // with PSP_DLGINDIRECT
    // The size of a PSP_DLGINDIRECT template built in memory; 0 when it lies
    // in a resource (its size is the resource's).
    DWORD dwTemplateSize = 0;
    const char* pszTitle = nullptr;  // with PSP_USETITLE; else the template's caption
    DLGPROC pfnDlgProc = nullptr;
    LPARAM lParam = 0;
};

struct PropertyPage;  // a page made by CreatePropertySheetPage
using HPROPSHEETPAGE = PropertyPage*;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_USEHICON = 0x0002;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;

struct PROPSHEETHEADER {
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = PSH_DEFAULT;
    HWND hwndParent = nullptr;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;  // with PSH_USEHICON
    const char* pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
    const PROPSHEETPAGE* ppsp = nullptr;  // with PSH_PROPSHEETPAGE
    HPROPSHEETPAGE* phpage = nullptr;     // otherwise
};

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};

constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
constexpr UINT PSN_RESET = static_cast<UINT>(-203);
constexpr UINT PSN_HELP = static_cast<UINT>(-205);
constexpr UINT PSN_QUERYCANCEL = static_cast<UINT>(-209);
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

constexpr UINT PSM_SETCURSEL = WM_USER + 101;   // wParam index (or lParam the page)
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;  // wParam index (or lParam the page)
constexpr UINT PSM_ADDPAGE = WM_USER + 103;     // lParam HPROPSHEETPAGE
constexpr UINT PSM_CHANGED = WM_USER + 104;     // wParam the page's window
constexpr UINT PSM_UNCHANGED = WM_USER + 109;   // wParam the page's window
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETTITLE = WM_USER + 111;     // wParam PSH_PROPTITLE or 0, lParam text
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;  // wParam PSBTN_
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

constexpr WPARAM PSBTN_OK = 3;
constexpr WPARAM PSBTN_APPLYNOW = 4;
constexpr WPARAM PSBTN_CANCEL = 5;
constexpr WPARAM PSBTN_HELP = 6;

constexpr int ID_APPLY_NOW = 0x3021;
constexpr int IDHELP = 9;

// Copies the description; null for a page without a procedure or template.
HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGE* page);
// For a page never given to a sheet (PropertySheet owns the pages it is
// given from then on, also when it fails).
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
INT_PTR PropertySheet(const PROPSHEETHEADER* header);

}  // namespace win
