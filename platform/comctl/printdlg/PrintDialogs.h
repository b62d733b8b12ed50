// The print and page-setup dialogs, drawn by the dialog manager.
//
// PrintDlg: the printer (a drop-down list of PrinterNames), the range (All
// pages, Selection, Pages from/to), copies, collation and "Print to file".
// OK checks the numbers: pages within nMinPage..nMaxPage with from <= to,
// copies 1..999; a bad number keeps the dialog open with the edit focused.
// On OK the structure gets the range flag, the pages, the copies (in the
// DEVMODE instead, nCopies 1, with PD_USEDEVMODECOPIES), fresh hDevMode and
// hDevNames blocks (GlobalAlloc; blocks passed in are read for the starting
// printer and settings, then freed) and, with PD_RETURNDC/PD_RETURNIC, a
// printer DC or IC. PD_RETURNDEFAULT shows nothing and answers the default
// printer's settings; it needs hDevMode and hDevNames null. With the PDF
// printer chosen the dialog asks for the output file (an edit and Browse),
// starting from the file hDevNames passed in names (fileOfDevNames); a
// relative name lies in PrintFolder, none leaves the choice to the printer
// (Printing.h); OK asks before an existing file is replaced; the file goes into hDevNames's output and the
// DC made writes there. PD_PRINTSETUP makes it "Print Setup": the printer,
// the paper (size and source) and the orientation, which go into the
// hDevMode handed back; no range, copies or file.
//
// PageSetupDlg: the paper (A4, Letter, Legal), the orientation, the four
// margins and a sample of the page with its margins. Margins are in
// thousandths of an inch (PSD_INTHOUSANDTHSOFINCHES) or hundredths of a
// millimetre (PSD_INHUNDREDTHSOFMILLIMETERS); with neither flag, by the
// locale's measurement system (LocaleMeasure: Letter-paper territories
// count in inches). ptPaperSize answers the paper in those units; margins
// must leave a printable area, else OK keeps the dialog open.
//
// Both answer TRUE for OK; FALSE for Cancel (CommDlgExtendedError 0) or a
// failure (CommDlgExtendedError: CDERR_STRUCTSIZE, CDERR_INITIALIZATION,
// PDERR_RETDEFFAILURE, PDERR_PRINTERNOTFOUND, CDERR_DIALOGFAILURE).
//
// A process without a person at the screen answers them through
// setCommonDialogAnswer: the function gets the live dialog once it shows
// and acts on it as a user would (setting controls, pressing OK or Cancel).
#pragma once

#include "platform/comctl/CommonDialogErrors.h"
#include "platform/gdi/printing/Printing.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/WinTypes.h"

#include <functional>

namespace win {

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = PD_USEDEVMODECOPIES;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 1;
    LPARAM lCustData = 0;
};

constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_RETURNDEFAULT = 0x00000400;

struct PAGESETUPDLG {
    DWORD lStructSize = sizeof(PAGESETUPDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    DWORD Flags = 0;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;
    LPARAM lCustData = 0;
};

// The DEVMODE's paper source: the printers here feed from one tray, which
// they choose themselves.
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr short DMBIN_AUTO = 7;

constexpr DWORD PDERR_RETDEFFAILURE = 0x1009;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;

// The control ids of the dialogs, for the answering function.
constexpr int IDC_PRINT_PRINTER = 1139;
constexpr int IDC_PRINT_ALL = 1056;
constexpr int IDC_PRINT_SELECTION = 1057;
constexpr int IDC_PRINT_PAGES = 1058;
constexpr int IDC_PRINT_FROM = 1152;
constexpr int IDC_PRINT_TO = 1153;
constexpr int IDC_PRINT_COPIES = 1154;
constexpr int IDC_PRINT_COLLATE = 1041;
constexpr int IDC_PRINT_TOFILE = 1040;
constexpr int IDC_PRINT_OUTPUT = 1166;
constexpr int IDC_PRINT_BROWSE = 1167;
constexpr int IDC_SETUP_PAPER = 1137;
constexpr int IDC_SETUP_SOURCE = 1138;
constexpr int IDC_SETUP_PORTRAIT = 1056 + 32;
constexpr int IDC_SETUP_LANDSCAPE = 1057 + 32;
constexpr int IDC_SETUP_LEFT = 1155;
constexpr int IDC_SETUP_TOP = 1156;
constexpr int IDC_SETUP_RIGHT = 1157;
constexpr int IDC_SETUP_BOTTOM = 1158;
constexpr int IDC_SETUP_SAMPLE = 1080;

BOOL PrintDlg(PRINTDLG* pd);
BOOL PageSetupDlg(PAGESETUPDLG* psd);

// 0 metric, 1 inches: the measurement system of the locale's territory.
int LocaleMeasure();

// The DEVMODE of an hDevMode block, and fresh blocks for a DEVMODE and for
// DEVNAMES naming a printer (the caller frees them with GlobalFree).
bool devModeOfBlock(HGLOBAL block, DEVMODE* mode);
HGLOBAL devModeBlock(const DEVMODE& mode);
// `file`: the output, the file the PDF printer writes (null: "FILE:").
HGLOBAL devNamesBlock(const char* printer, bool isDefault, const char* file = nullptr);
// The device name an hDevNames block holds; empty for a bad block.
std::string deviceOfDevNames(HGLOBAL block);
// The output file an hDevNames block names: an absolute path, else empty.
std::string fileOfDevNames(HGLOBAL block);

// The function answering the dialogs (empty: a person does); answers the
// previous one.
using CommonDialogAnswer = std::function<void(HWND dialog)>;
CommonDialogAnswer setCommonDialogAnswer(CommonDialogAnswer answer);

}  // namespace win
