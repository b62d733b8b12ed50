// Printers and printer device contexts.
//
// One printer is always present: "Vantor PDF", which writes each document
// as a PDF file; the system's print queues follow it where a print server
// answers (PrintQueues.h), their documents PDF files handed to the queue. Its pages are drawn as shapes and text (not
// pixels), with text through the same font engine as the screen, so a text measures the same at the printer's
// resolution as it would on a screen of that resolution. The paper is A4, Letter or Legal, portrait or landscape; the
// default paper follows the locale (Letter where the locale's territory
// uses it, and for the C locale; A4 elsewhere). The resolution is 600
// points per inch unless a DEVMODE's dmPrintQuality asks for another
// (72..1200). Device point (0, 0) is the top-left corner of the printable
// area, PHYSICALOFFSETX/Y (1/6 inch) in from the paper's corner.
//
// Documents: StartDoc opens a temporary file next to the output (the
// DOCINFO's lpszOutput, else the PDF printer's file that CreateDC named,
// else "<document name>.pdf" in the print folder, not overwriting a file
// there), EndDoc
// completes and renames it; AbortDoc, a failed write or deleting the DC
// mid-document removes it, so no partial file is ever left. Failures set
// the thread's last error (GetLastError).
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <string>
#include <vector>

namespace win {

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_COLLATE = 0x00008000;
// The display fields (platform/window/DisplayModes.h).
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A4 = 9;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr short DMCOLLATE_FALSE = 0;
constexpr short DMCOLLATE_TRUE = 1;

// A printer's settings, or a display's mode (the fields after dmFormName).
// dmSize must be sizeof(DEVMODE) and dmDriverExtra 0: anything else is
// refused.
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME] = {};
    WORD dmSpecVersion = 0x0401;
    WORD dmDriverVersion = 0;
    WORD dmSize = sizeof(DEVMODE);
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = DMPAPER_LETTER;
    short dmPaperLength = 0;
    short dmPaperWidth = 0;
    short dmScale = 100;
    short dmCopies = 1;
    short dmDefaultSource = 0;
    short dmPrintQuality = 600;
    short dmColor = DMCOLOR_COLOR;
    short dmDuplex = 1;
    short dmYResolution = 600;
    short dmTTOption = 0;
    short dmCollate = DMCOLLATE_TRUE;
    char dmFormName[CCHFORMNAME] = {};
    WORD dmLogPixels = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFlags = 0;
    DWORD dmDisplayFrequency = 0;
};

// Driver, device and output names packed after the header, each at the
// offset (in bytes from the header's start) its field gives.
struct DEVNAMES {
    WORD wDriverOffset = 0;
    WORD wDeviceOffset = 0;
    WORD wOutputOffset = 0;
    WORD wDefault = 0;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

// The printer "Vantor PDF"'s name, and its settings for this locale.
extern const char* const kPdfPrinterName;
DEVMODE DefaultDevMode(const char* printer);
// The paper this locale uses: DMPAPER_LETTER or DMPAPER_A4.
short LocalePaperSize();
// The names of the printers: "Vantor PDF" (the default) first, then the
// system's print queues.
std::vector<std::string> PrinterNames();
// Checks a DEVMODE: size, orientation, paper, copies, colour, collation and
// resolution. False (last error EINVAL) for anything out of range.
bool ValidDevMode(const DEVMODE& mode);

// EnumPrinters: flags and levels.
constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;

struct PRINTER_INFO_1 {
    DWORD Flags = 0;
    char* pDescription = nullptr;
    char* pName = nullptr;
    char* pComment = nullptr;
};
struct PRINTER_INFO_2 {
    char* pServerName = nullptr;
    char* pPrinterName = nullptr;
    char* pShareName = nullptr;
    char* pPortName = nullptr;
    char* pDriverName = nullptr;
    char* pComment = nullptr;
    char* pLocation = nullptr;
    DEVMODE* pDevMode = nullptr;
    char* pSepFile = nullptr;
    char* pPrintProcessor = nullptr;
    char* pDatatype = nullptr;
    char* pParameters = nullptr;
    void* pSecurityDescriptor = nullptr;
    DWORD Attributes = 0;
    DWORD Priority = 0;
    DWORD DefaultPriority = 0;
    DWORD StartTime = 0;
    DWORD UntilTime = 0;
    DWORD Status = 0;
    DWORD cJobs = 0;
    DWORD AveragePPM = 0;
};
struct PRINTER_INFO_4 {
    char* pPrinterName = nullptr;
    char* pServerName = nullptr;
    DWORD Attributes = 0;
};

// Fills `buffer` with `returned` records of the level, their strings (and
// level 2's DEVMODEs) packed after them. `needed` is the size required:
// a buffer smaller than that gets nothing, FALSE and last error ERANGE.
// Levels other than 1, 2 and 4 are refused (EINVAL).
BOOL EnumPrinters(DWORD flags, const char* name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned);
// The default printer's name; `size` is in and out (with the terminating
// zero). FALSE with the size required when it does not fit.
BOOL GetDefaultPrinter(char* buffer, DWORD* size);

// DocumentProperties modes.
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_BUFFER = 8;
// With mode 0 answers sizeof(DEVMODE). Otherwise starts from the printer's
// defaults, takes the fields `in` names (DM_IN_BUFFER) and writes the
// result to `out` (DM_OUT_BUFFER): IDOK (1), or -1 for an unknown printer
// or a DEVMODE refused by ValidDevMode. The window (unused) would own a
// settings dialog; this layer shows none.
LONG DocumentProperties(void* window, void* printer, const char* deviceName, DEVMODE* out, const DEVMODE* in,
                        DWORD mode);

// A DC for a printer by name (the driver, when given, must be "WINSPOOL");
// null for an unknown printer or a refused DEVMODE. `output`, when it is an
// absolute path, is the file the PDF printer writes documents to. An information context
// (CreateIC) answers the same capabilities but prints nothing.
HDC CreateDC(const char* driver, const char* device, const char* output, const DEVMODE* mode);
HDC CreateIC(const char* driver, const char* device, const char* output, const DEVMODE* mode);

struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr;
    const char* lpszDatatype = nullptr;
    DWORD fwType = 0;
};
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
// Called at the end of every page; answering FALSE cancels the document.
using ABORTPROC = BOOL (*)(HDC hdc, int error);

// A job number (> 0), or SP_ERROR: not a printer DC, a document already
// open, or an output that cannot be written.
int StartDoc(HDC hdc, const DOCINFO* info);
// > 0, or SP_ERROR outside a document or inside a page.
int StartPage(HDC hdc);
// > 0; SP_ERROR outside a page; SP_APPABORT when the abort procedure
// cancelled the document (which is then aborted).
int EndPage(HDC hdc);
// > 0 once the file is complete under its name; SP_ERROR otherwise (the
// temporary file removed).
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);
// The file the last completed document of the DC was written to (empty
// before the first one).
std::string GetPrintOutput(HDC hdc);
// Where documents go when nothing names a file: $VANTOR_PRINT_DIR, else
// $HOME, else the current folder.
std::string PrintFolder();

}  // namespace win

namespace win {

// A stand-in for a printer DC that draws on a screen DC: it answers the
// printer's capabilities and takes drawing in the printer's device points,
// and its pixels land on `canvas` scaled by numerator / denominator, device
// point (0, 0) at the canvas point `origin`. Text takes the font at the
// scaled size. The canvas DC must outlive the stand-in. Null when either
// DC is not valid or the scale is not positive.
HDC CreatePreviewDC(HDC printer, HDC canvas, int numerator, int denominator, POINT origin);

}  // namespace win
