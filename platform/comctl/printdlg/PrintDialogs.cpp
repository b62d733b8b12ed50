/*
 * Runs the modal Print, Print Setup and Page Setup dialogs and converts between their state and
 * the DEVMODE and DEVNAMES memory blocks a caller passes in and gets back. PrintDlg and
 * PageSetupDlg check the structure, work out a printer and its settings, build a dialog template
 * in memory and run it with a state object on their own stack, which the dialog procedure reaches
 * through DWLP_USER. On OK the procedure validates the controls before it writes results, and the
 * entry point then swaps the caller's blocks for fresh ones; Cancel leaves those blocks alone. One
 * process-wide answering function, if set, is called once for each dialog after its controls are
 * filled.
 */
#include "platform/comctl/printdlg/PrintDialogs.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/comctl/commdlg/FileDialogBox.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace win {

namespace {

// Returns a reference to a function-local static, so the function exists from its first use and
// setCommonDialogAnswer can replace it in place.
CommonDialogAnswer& pdlgAnswer() {
    static CommonDialogAnswer answer;
    return answer;
}
// Posted to a dialog once it shows: the answering function's turn.
constexpr UINT WM_PDLG_ANSWER = WM_USER + 0x3F0;

// ES_NUMBER limits typing to digits but not to a range, and the edit may be empty, so pdlgNumber
// still checks what it reads. WS_VISIBLE is added where the templates use this.
constexpr DWORD pdlgEditStyle = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;

// Lets an entry point record the extended error and return FALSE in one statement.
BOOL pdlgFail(DWORD error) {
    SetCommDlgExtendedError(error);
    return FALSE;
}

// Posted, not called, so the answering function runs from the dialog's message loop after
// WM_INITDIALOG has returned and the controls hold their starting values.
void pdlgAskAnswer(HWND dialog) { PostMessage(dialog, WM_PDLG_ANSWER, 0, 0); }
// True means the message was the answer message and is used up, even when no function is set.
bool pdlgRunAnswer(HWND dialog, UINT message) {
    if (message != WM_PDLG_ANSWER)
        return false;
    if (pdlgAnswer())
        pdlgAnswer()(dialog);
    return true;
}

// What both print dialogs answer alike: the answering function's turn,
// messages other than commands, and Cancel; kPdlgOwnCommand for a command
// the dialog handles itself.
constexpr INT_PTR kPdlgOwnCommand = -1;
// The state pointer is null until WM_INITDIALOG stores it, and commands that arrive earlier are
// declined here. A caller that gets kPdlgOwnCommand back may therefore use its state without a
// null check. That value must stay different from TRUE and FALSE, which are returned to the dialog
// manager as they are.
INT_PTR pdlgCommonAnswer(HWND dialog, UINT message, WPARAM wParam, const void* state) {
    if (pdlgRunAnswer(dialog, message))
        return TRUE;
    if (message != WM_COMMAND || !state)
        return FALSE;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return kPdlgOwnCommand;
}

// A number of an edit within lo..hi; false (the edit focused and selected)
// otherwise.
bool pdlgNumber(HWND dialog, int id, int lo, int hi, int* value) {
    // GetDlgItemInt clears ok for empty text or a number too large to read, so those fail like a
    // number out of range.
    BOOL ok = FALSE;
    const UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
    // The callers' lower bounds are zero or more, so a value past the int range, such as
    // 3000000000, turns negative in the cast and is refused. The caller's value is written only on
    // success.
    if (ok && int(v) >= lo && int(v) <= hi) {
        *value = int(v);
        return true;
    }
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    // Selecting 0 to -1 marks the whole text, so the next typing replaces the rejected number.
    SendMessage(edit, EM_SETSEL, 0, -1);
    return false;
}

// The printer the blocks passed in name, else the default one.
std::string pdlgPrinter(HGLOBAL devNames, HGLOBAL devMode) {
    // The DEVNAMES name takes precedence; the DEVMODE name is looked at only when there is none.
    std::string name = deviceOfDevNames(devNames);
    DEVMODE m;
    if (name.empty() && devModeOfBlock(devMode, &m))
        name = m.dmDeviceName;
    // The name has to match an installed printer exactly. An unknown name falls through to the
    // first entry, which this code treats as the default printer, so PrinterNames must not return
    // an empty list.
    for (const std::string& p : PrinterNames())
        if (p == name)
            return p;
    return PrinterNames().front();
}

// Keeps the caller's settings when the block is usable, else starts from the printer's defaults.
DEVMODE pdlgSettings(const std::string& printer, HGLOBAL devMode) {
    DEVMODE m;
    if (devModeOfBlock(devMode, &m) && ValidDevMode(m)) {
        // The block may have been made for another printer than the one pdlgPrinter chose, so the
        // settings are relabelled with the chosen name.
        std::strncpy(m.dmDeviceName, printer.c_str(), CCHDEVICENAME - 1);
        return m;
    }
    return DefaultDevMode(printer.c_str());
}

// What the print dialog works on.
struct PdlgState {
    // The caller's own structure. The print dialog writes to it only once OK has passed its
    // checks.
    PRINTDLG* pd = nullptr;
    std::string printer;
    // Belongs to the printer above: when OK finds another printer chosen, both are replaced
    // together.
    DEVMODE mode;
    std::string output;  // the PDF printer's file; empty for another printer
};

// The printer list: every printer, the chosen one selected.
void pdlgFillPrinters(HWND dialog, const std::string& chosen) {
    // Rows are added in PrinterNames order and the templates give the combo box no sort style, so
    // row i is printer i. pdlgChosenPrinter depends on that match when it turns the selected row
    // back into a name.
    const std::vector<std::string> printers = PrinterNames();
    for (std::size_t i = 0; i < printers.size(); ++i) {
        SendDlgItemMessage(dialog, IDC_PRINT_PRINTER, CB_ADDSTRING, 0, LPARAM(printers[i].c_str()));
        if (printers[i] == chosen)
            SendDlgItemMessage(dialog, IDC_PRINT_PRINTER, CB_SETCURSEL, i, 0);
    }
}

// The printer the list shows, else `fallback`.
std::string pdlgChosenPrinter(HWND dialog, const std::string& fallback) {
    // CB_GETCURSEL gives a negative value when nothing is selected. The upper bound covers a
    // printer list that has become shorter since the rows were filled.
    const LRESULT sel = SendDlgItemMessage(dialog, IDC_PRINT_PRINTER, CB_GETCURSEL, 0, 0);
    const std::vector<std::string> printers = PrinterNames();
    return sel >= 0 && std::size_t(sel) < printers.size() ? printers[std::size_t(sel)] : fallback;
}

// The output row counts for the PDF printer alone.
void pdlgShowOutput(HWND dialog) {
    // Asks the list and not the dialog's state, because the state takes on a new printer only at
    // OK, while this has to follow each change of selection.
    const bool pdf = pdlgChosenPrinter(dialog, std::string()) == kPdfPrinterName;
    for (int id : {IDC_PRINT_OUTPUT, IDC_PRINT_BROWSE})
        EnableWindow(GetDlgItem(dialog, id), pdf);
}

// The papers every printer takes, in the order the paper lists show them.
const short pdlgPapers[] = {DMPAPER_A4, DMPAPER_LETTER, DMPAPER_LEGAL};
// Runs parallel to pdlgPapers: a row in the list is an index into both arrays, so a new paper
// needs an entry at the same place in each.
const char* const pdlgPaperNames[] = {"A4", "Letter", "Legal"};

// The paper size and orientation controls (and the source list, where the
// dialog has one) set from a printer's settings.
void pdlgShowPaper(HWND dialog, const DEVMODE& mode) {
    // A paper size outside the table leaves the list without a selection; pdlgReadPaper then keeps
    // the size already in the settings.
    for (std::size_t i = 0; i < std::size(pdlgPapers); ++i) {
        SendDlgItemMessage(dialog, IDC_SETUP_PAPER, CB_ADDSTRING, 0, LPARAM(pdlgPaperNames[i]));
        if (pdlgPapers[i] == mode.dmPaperSize)
            SendDlgItemMessage(dialog, IDC_SETUP_PAPER, CB_SETCURSEL, WPARAM(i), 0);
    }
    // The printers feed from one tray: the source is always chosen for the
    // printer.
    if (GetDlgItem(dialog, IDC_SETUP_SOURCE)) {
        SendDlgItemMessage(dialog, IDC_SETUP_SOURCE, CB_ADDSTRING, 0, LPARAM("Automatically Select"));
        SendDlgItemMessage(dialog, IDC_SETUP_SOURCE, CB_SETCURSEL, 0, 0);
    }
    // CheckRadioButton clears every id between its two bounds, so the two orientation ids must
    // stay next to each other. Any orientation other than landscape is shown as portrait.
    CheckRadioButton(dialog, IDC_SETUP_PORTRAIT, IDC_SETUP_LANDSCAPE,
                     mode.dmOrientation == DMORIENT_LANDSCAPE ? IDC_SETUP_LANDSCAPE : IDC_SETUP_PORTRAIT);
}

// The paper size, source and orientation the controls show, into `mode`.
void pdlgReadPaper(HWND dialog, DEVMODE* mode) {
    const LRESULT sel = SendDlgItemMessage(dialog, IDC_SETUP_PAPER, CB_GETCURSEL, 0, 0);
    if (sel >= 0 && std::size_t(sel) < std::size(pdlgPapers))
        mode->dmPaperSize = pdlgPapers[sel];
    // The Page Setup dialog has no source list, and there the source in the settings stays as it
    // was.
    if (GetDlgItem(dialog, IDC_SETUP_SOURCE)) {
        mode->dmDefaultSource = DMBIN_AUTO;
        mode->dmFields |= DM_DEFAULTSOURCE;
    }
    mode->dmOrientation =
        IsDlgButtonChecked(dialog, IDC_SETUP_LANDSCAPE) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // dmFields tells a reader of the DEVMODE which members count, so each member written here
    // needs its bit.
    mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
}

// The file the PDF printer is to write: the edit's text made absolute
// against the print folder (empty: the printer's own choice there). False
// (the edit focused) when the user will not replace the file that is there.
bool pdlgOutputChosen(HWND dialog, std::string* path) {
    char text[4096] = {};
    GetDlgItemText(dialog, IDC_PRINT_OUTPUT, text, sizeof text);
    *path = text;
    // Only a leading slash counts as absolute: "report.pdf" becomes the print folder, a slash and
    // "report.pdf", while "/tmp/report.pdf" is kept.
    if (!path->empty() && (*path)[0] != '/')
        *path = PrintFolder() + "/" + *path;
    // An empty name has nothing to compare against and is accepted without a question.
    if (path->empty() || !std::filesystem::exists(*path))
        return true;
    const std::string question = *path + " already exists.\nDo you want to replace it?";
    if (MessageBox(dialog, question.c_str(), "Print", MB_YESNO | MB_ICONWARNING) == IDYES)
        return true;
    // The caller returns with the dialog still open, so the user can type another name here.
    SetFocus(GetDlgItem(dialog, IDC_PRINT_OUTPUT));
    return false;
}

// Browse: the file dialog, starting at the edit's file.
void pdlgBrowse(HWND dialog) {
    // Serves both ways: it carries the edit's text in as the starting name and brings the chosen
    // path back.
    char file[4096] = {};
    GetDlgItemText(dialog, IDC_PRINT_OUTPUT, file, sizeof file);
    OPENFILENAMEA ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    // The filter is a list of label and pattern pairs, each ended by a nul. The list ends at an
    // empty string, which the literal's own terminator supplies after the last written nul.
    ofn.lpstrFilter = "PDF Files (*.pdf)\0*.pdf\0All Files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "pdf";
    ofn.lpstrTitle = "Print to File";
    // No overwrite prompt is requested here. pdlgOutputChosen asks on OK, which covers typed names
    // as well as browsed ones and avoids asking twice.
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // When the file dialog is cancelled the edit keeps its text.
    if (GetSaveFileName(&ofn))
        SetDlgItemText(dialog, IDC_PRINT_OUTPUT, file);
}

// OK: checks the numbers and the file, then fills the structure.
INT_PTR pdlgPrintOk(HWND dialog, PdlgState& st) {
    // All checks come before the first write to the structure or the state. A check that fails
    // returns TRUE with the dialog still open and nothing changed.
    PRINTDLG& pd = *st.pd;
    int from = pd.nFromPage, to = pd.nToPage, copies = 1;
    const bool pages = IsDlgButtonChecked(dialog, IDC_PRINT_PAGES) == BST_CHECKED;
    // A zero limit in the structure means no limit, which gives 1 to 0xFFFF, the largest page a
    // WORD can hold.
    const int lo = pd.nMinPage ? pd.nMinPage : 1, hi = pd.nMaxPage ? pd.nMaxPage : 0xFFFF;
    // The first page is read first because it becomes the lower bound of the last one. With limits
    // 2 to 20 and a first page of 5, the last page must lie in 5 to 20.
    if (pages &&
        (!pdlgNumber(dialog, IDC_PRINT_FROM, lo, hi, &from) || !pdlgNumber(dialog, IDC_PRINT_TO, from, hi, &to)))
        return TRUE;
    if (!pdlgNumber(dialog, IDC_PRINT_COPIES, 1, 999, &copies))
        return TRUE;
    const std::string printer = pdlgChosenPrinter(dialog, st.printer);
    std::string output;
    // The file matters for the PDF printer alone; for another printer output stays empty and
    // replaces any earlier file in the state.
    if (printer == kPdfPrinterName && !pdlgOutputChosen(dialog, &output))
        return TRUE;
    // Settings of the old printer are not carried over to a new one. This has to come before the
    // collate and copies values are stored below, or the fresh defaults would overwrite them.
    if (printer != st.printer) {
        st.printer = printer;
        st.mode = DefaultDevMode(st.printer.c_str());
    }
    st.output = output;
    // Clears the choices this dialog decides, then sets those that apply. With neither PD_PAGENUMS
    // nor PD_SELECTION set, the result means all pages.
    pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
    if (pages)
        pd.Flags |= PD_PAGENUMS;
    else if (IsDlgButtonChecked(dialog, IDC_PRINT_SELECTION) == BST_CHECKED)
        pd.Flags |= PD_SELECTION;
    if (IsDlgButtonChecked(dialog, IDC_PRINT_TOFILE) == BST_CHECKED)
        pd.Flags |= PD_PRINTTOFILE;
    const bool collate = IsDlgButtonChecked(dialog, IDC_PRINT_COLLATE) == BST_CHECKED;
    st.mode.dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    // For the other ranges the caller's page numbers stay as they were passed in.
    if (pages) {
        pd.nFromPage = WORD(from);
        pd.nToPage = WORD(to);
    }
    // The count goes into one place and the other is set to 1, so a caller that honours both does
    // not multiply them. For 3 copies, the flag gives dmCopies 3 and nCopies 1; without it
    // dmCopies is 1 and nCopies is 3, and PD_COLLATE then reports collation.
    if (pd.Flags & PD_USEDEVMODECOPIES) {
        st.mode.dmCopies = short(copies);
        pd.nCopies = 1;
    } else {
        st.mode.dmCopies = 1;
        pd.nCopies = WORD(copies);
        if (collate)
            pd.Flags |= PD_COLLATE;
    }
    EndDialog(dialog, IDOK);
    return TRUE;
}

// Fills the controls from the state at WM_INITDIALOG and enables the output row as the printer
// changes; the checking and storing is left to pdlgPrintOk.
INT_PTR pdlgPrintProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* st = reinterpret_cast<PdlgState*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        st = reinterpret_cast<PdlgState*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, LONG_PTR(st));
        const PRINTDLG& pd = *st->pd;
        pdlgFillPrinters(dialog, st->printer);
        // PD_PAGENUMS wins if PD_SELECTION is set as well.
        const int range = (pd.Flags & PD_PAGENUMS)    ? IDC_PRINT_PAGES
                          : (pd.Flags & PD_SELECTION) ? IDC_PRINT_SELECTION
                                                      : IDC_PRINT_ALL;
        // The call clears the radio buttons from the first id to the last, so the selection id has
        // to lie between those of all and pages.
        CheckRadioButton(dialog, IDC_PRINT_ALL, IDC_PRINT_PAGES, range);
        EnableWindow(GetDlgItem(dialog, IDC_PRINT_SELECTION), !(pd.Flags & PD_NOSELECTION));
        const bool pages = !(pd.Flags & PD_NOPAGENUMS);
        for (int id : {IDC_PRINT_PAGES, IDC_PRINT_FROM, IDC_PRINT_TO})
            EnableWindow(GetDlgItem(dialog, id), pages);
        // A zero page number falls back to the matching limit: with a first page of 0 and a
        // minimum of 2 the edit shows 2.
        SetDlgItemInt(dialog, IDC_PRINT_FROM, pd.nFromPage ? pd.nFromPage : pd.nMinPage, FALSE);
        SetDlgItemInt(dialog, IDC_PRINT_TO, pd.nToPage ? pd.nToPage : pd.nMaxPage, FALSE);
        // Reads the count from the same place pdlgPrintOk will store it, chosen by the same flag.
        // A zero nCopies is shown as 1.
        const int copies = (pd.Flags & PD_USEDEVMODECOPIES) ? st->mode.dmCopies : pd.nCopies ? pd.nCopies : 1;
        SetDlgItemInt(dialog, IDC_PRINT_COPIES, UINT(copies), FALSE);
        CheckDlgButton(dialog, IDC_PRINT_COLLATE,
                       (pd.Flags & PD_COLLATE) || st->mode.dmCollate ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_PRINT_TOFILE, (pd.Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
        if (pd.Flags & PD_HIDEPRINTTOFILE)
            ShowWindow(GetDlgItem(dialog, IDC_PRINT_TOFILE), SW_HIDE);
        SetDlgItemText(dialog, IDC_PRINT_OUTPUT, st->output.c_str());
        // Has to follow pdlgFillPrinters, since it looks at the list's selection.
        pdlgShowOutput(dialog);
        pdlgAskAnswer(dialog);
        return TRUE;
    }
    // Past this point the message is a command other than Cancel and st is not null.
    if (const INT_PTR done = pdlgCommonAnswer(dialog, message, wParam, st); done != kPdlgOwnCommand)
        return done;
    const int id = LOWORD(wParam);
    // Handled without returning TRUE: the id is not IDOK, so the command ends in the FALSE below.
    if (id == IDC_PRINT_PRINTER && HIWORD(wParam) == CBN_SELCHANGE)
        pdlgShowOutput(dialog);
    if (id == IDC_PRINT_BROWSE) {
        pdlgBrowse(dialog);
        return TRUE;
    }
    if (id != IDOK)
        return FALSE;
    return pdlgPrintOk(dialog, *st);
}

// The order of the controls is also their tab order, and each label stands right before the
// control its mnemonic should reach. WS_GROUP on "All" and on the "from:" label bounds the three
// radio buttons, so checking one clears the other two. Labels and frames share the id 0xFFFF
// because no code looks them up.
std::vector<BYTE> pdlgPrintTemplate() {
    DialogTemplateWriter t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 176, "Print");
    t.control("STATIC", "&Printer:", 0xFFFF, WS_VISIBLE, 8, 10, 40, 10)
        .control("COMBOBOX", "", IDC_PRINT_PRINTER, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 8, 200,
                 80)
        .control("BUTTON", "Print range", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 8, 28, 130, 80)
        .control("BUTTON", "&All", IDC_PRINT_ALL, WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 40, 110,
                 10)
        .control("BUTTON", "&Selection", IDC_PRINT_SELECTION, WS_VISIBLE | BS_AUTORADIOBUTTON, 16, 54, 110, 10)
        .control("BUTTON", "P&ages", IDC_PRINT_PAGES, WS_VISIBLE | BS_AUTORADIOBUTTON, 16, 68, 110, 10)
        .control("STATIC", "&from:", 0xFFFF, WS_VISIBLE | WS_GROUP, 16, 86, 20, 10)
        .control("EDIT", "", IDC_PRINT_FROM, WS_VISIBLE | pdlgEditStyle, 38, 84, 30, 12)
        .control("STATIC", "&to:", 0xFFFF, WS_VISIBLE, 74, 86, 14, 10)
        .control("EDIT", "", IDC_PRINT_TO, WS_VISIBLE | pdlgEditStyle, 90, 84, 30, 12)
        .control("BUTTON", "Copies", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 146, 28, 106, 80)
        .control("STATIC", "Number of &copies:", 0xFFFF, WS_VISIBLE, 154, 42, 64, 10)
        .control("EDIT", "", IDC_PRINT_COPIES, WS_VISIBLE | pdlgEditStyle, 220, 40, 26, 12)
        .control("BUTTON", "C&ollate", IDC_PRINT_COLLATE, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 154, 62, 90, 10)
        .control("BUTTON", "Print to fi&le", IDC_PRINT_TOFILE, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 8, 116, 120,
                 10)
        .control("STATIC", "Out&put file:", 0xFFFF, WS_VISIBLE, 8, 134, 42, 10)
        .control("EDIT", "", IDC_PRINT_OUTPUT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 50, 132, 146, 12)
        .control("BUTTON", "&Browse...", IDC_PRINT_BROWSE, WS_VISIBLE | WS_TABSTOP, 202, 131, 50, 14)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 146, 154, 50, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 202, 154, 50, 14);
    return t.bytes();
}

// Print Setup: the printer, its paper (size and source) and the
// orientation. Another printer starts from its own settings, then takes
// the paper shown.
INT_PTR pdlgSetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Nothing is stored while the user changes the controls; the state is updated only on OK, so
    // Cancel needs no undo.
    auto* st = reinterpret_cast<PdlgState*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        st = reinterpret_cast<PdlgState*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, LONG_PTR(st));
        pdlgFillPrinters(dialog, st->printer);
        pdlgShowPaper(dialog, st->mode);
        pdlgAskAnswer(dialog);
        return TRUE;
    }
    if (const INT_PTR done = pdlgCommonAnswer(dialog, message, wParam, st); done != kPdlgOwnCommand)
        return done;
    const int id = LOWORD(wParam);
    if (id != IDOK)
        return FALSE;
    const std::string printer = pdlgChosenPrinter(dialog, st->printer);
    if (printer != st->printer) {
        st->printer = printer;
        st->mode = DefaultDevMode(printer.c_str());
    }
    // Must come after the possible switch to DefaultDevMode, which would otherwise discard the
    // paper the user picked.
    pdlgReadPaper(dialog, &st->mode);
    EndDialog(dialog, IDOK);
    return TRUE;
}

// The printer list uses the same id as in the print dialog, which lets pdlgFillPrinters and
// pdlgChosenPrinter serve both.
std::vector<BYTE> pdlgSetupTemplate() {
    DialogTemplateWriter t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 114,
                           "Print Setup");
    t.control("BUTTON", "Printer", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 8, 4, 244, 26)
        .control("STATIC", "&Name:", 0xFFFF, WS_VISIBLE, 14, 16, 34, 10)
        .control("COMBOBOX", "", IDC_PRINT_PRINTER, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 14,
                 196, 80)
        .control("BUTTON", "Paper", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 8, 34, 160, 52)
        .control("STATIC", "Si&ze:", 0xFFFF, WS_VISIBLE, 14, 48, 34, 10)
        .control("COMBOBOX", "", IDC_SETUP_PAPER, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 46, 112,
                 60)
        .control("STATIC", "&Source:", 0xFFFF, WS_VISIBLE, 14, 68, 34, 10)
        .control("COMBOBOX", "", IDC_SETUP_SOURCE, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 66, 112,
                 60)
        .control("BUTTON", "Orientation", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 174, 34, 78, 52)
        .control("BUTTON", "P&ortrait", IDC_SETUP_PORTRAIT, WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                 180, 48, 66, 10)
        .control("BUTTON", "L&andscape", IDC_SETUP_LANDSCAPE, WS_VISIBLE | BS_AUTORADIOBUTTON, 180, 66, 66, 10)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 146, 94, 50, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 202, 94, 50, 14);
    return t.bytes();
}

// Common end of both dialogs: fresh blocks for what was chosen.
bool pdlgReplaceBlocks(HGLOBAL* devMode, HGLOBAL* devNames, const std::string& printer, const DEVMODE& mode,
                       const std::string& output = std::string()) {
    // Both new blocks are made before either old one is freed, so after a failure the caller still
    // holds its original, valid handles. The printer counts as the default when it is first in
    // PrinterNames.
    HGLOBAL m = devModeBlock(mode), n = devNamesBlock(printer.c_str(), printer == PrinterNames().front(),
                                                      output.empty() ? nullptr : output.c_str());
    if (!m || !n) {
        GlobalFree(m);
        GlobalFree(n);
        return false;
    }
    // On success the old handles are dead, so the caller must not keep copies of them. The new
    // blocks belong to the caller.
    if (*devMode)
        GlobalFree(*devMode);
    if (*devNames)
        GlobalFree(*devNames);
    *devMode = m;
    *devNames = n;
    return true;
}

}  // namespace

// Hands back the function that was set before, so a caller can put it back when done.
CommonDialogAnswer setCommonDialogAnswer(CommonDialogAnswer answer) {
    CommonDialogAnswer previous = std::move(pdlgAnswer());
    pdlgAnswer() = std::move(answer);
    return previous;
}

// 1 stands for inches and 0 for metric, judged by whether the locale's paper is Letter.
// PageSetupDlg uses it when the caller names no unit.
int LocaleMeasure() { return LocalePaperSize() == DMPAPER_LETTER ? 1 : 0; }

// The size is checked before copying, so a block too small for a DEVMODE is never read past its
// end. On false the contents of mode must not be used: it may be untouched, or hold a copy whose
// dmSize did not match.
bool devModeOfBlock(HGLOBAL block, DEVMODE* mode) {
    if (!block || GlobalSize(block) < sizeof(DEVMODE))
        return false;
    const void* p = GlobalLock(block);
    if (!p)
        return false;
    std::memcpy(mode, p, sizeof(DEVMODE));
    GlobalUnlock(block);
    return mode->dmSize == sizeof(DEVMODE);
}

// The caller owns the block. The result is null when the allocation fails, which pdlgReplaceBlocks
// tests for.
HGLOBAL devModeBlock(const DEVMODE& mode) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODE));
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, &mode, sizeof(DEVMODE));
        GlobalUnlock(block);
    }
    return block;
}

// Lays out a DEVNAMES header followed by the driver, device and output strings, each with its nul;
// the 3 in the size counts those nuls. With an 8-byte header and a device named "PDF", the driver
// is at 8, the device at 8 + 8 + 1 = 17 and the output at 17 + 3 + 1 = 21; "FILE:" then ends the
// block at 27 bytes.
HGLOBAL devNamesBlock(const char* printer, bool isDefault, const char* file) {
    const std::string driver = "WINSPOOL", device = printer ? printer : "", output = file && *file ? file : "FILE:";
    const std::size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p)
        return block;
    DEVNAMES names;
    // Offsets count from the start of the block and are WORDs, so the header and the strings
    // before the output must fit in 16 bits.
    names.wDriverOffset = WORD(sizeof(DEVNAMES));
    names.wDeviceOffset = WORD(names.wDriverOffset + driver.size() + 1);
    names.wOutputOffset = WORD(names.wDeviceOffset + device.size() + 1);
    names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    std::memcpy(p, &names, sizeof names);
    std::memcpy(p + names.wDriverOffset, driver.c_str(), driver.size() + 1);
    std::memcpy(p + names.wDeviceOffset, device.c_str(), device.size() + 1);
    std::memcpy(p + names.wOutputOffset, output.c_str(), output.size() + 1);
    GlobalUnlock(block);
    return block;
}

namespace {

// One of the names a DEVNAMES block holds: the member gives its offset.
std::string pdlgNameOf(HGLOBAL block, WORD DEVNAMES::*offset) {
    const std::size_t size = block ? GlobalSize(block) : 0;
    // A block with no byte after the header cannot hold a name.
    if (size <= sizeof(DEVNAMES))
        return "";
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    if (!p)
        return "";
    DEVNAMES names;
    std::memcpy(&names, p, sizeof names);
    // The offset comes from the caller's block, so it is used only if it points past the header
    // and inside the block.
    const WORD at = names.*offset;
    std::string name;
    // The name must end inside the block.
    if (at >= sizeof(DEVNAMES) && at < size && std::memchr(p + at, 0, size - at))
        name.assign(reinterpret_cast<const char*>(p + at));
    // The name has been copied into a string by now, so nothing points into the block once it is
    // unlocked.
    GlobalUnlock(block);
    return name;
}

}  // namespace

std::string deviceOfDevNames(HGLOBAL block) { return pdlgNameOf(block, &DEVNAMES::wDeviceOffset); }

// Only an absolute path counts as a file. The "FILE:" that devNamesBlock writes when there is no
// file therefore reads back as empty.
std::string fileOfDevNames(HGLOBAL block) {
    const std::string output = pdlgNameOf(block, &DEVNAMES::wOutputOffset);
    return !output.empty() && output[0] == '/' ? output : std::string();
}

BOOL PrintDlg(PRINTDLG* pd) {
    // Cleared first, so that after a FALSE return a zero extended error means the user cancelled.
    SetCommDlgExtendedError(0);
    if (!pd)
        return pdlgFail(CDERR_INITIALIZATION);
    if (pd->lStructSize != sizeof(PRINTDLG))
        return pdlgFail(CDERR_STRUCTSIZE);
    PdlgState st;
    st.pd = pd;
    if (pd->Flags & PD_RETURNDEFAULT) {
        // Defaults are returned without a dialog, and the caller must pass both handles as null,
        // so there is no block whose contents would be ignored.
        if (pd->hDevMode || pd->hDevNames)
            return pdlgFail(PDERR_RETDEFFAILURE);
        st.printer = PrinterNames().front();
        st.mode = DefaultDevMode(st.printer.c_str());
    } else {
        // The printer is settled first because pdlgSettings puts its name into the settings or
        // asks for its defaults.
        st.printer = pdlgPrinter(pd->hDevNames, pd->hDevMode);
        st.mode = pdlgSettings(st.printer, pd->hDevMode);
        st.output = fileOfDevNames(pd->hDevNames);
        const bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
        const std::vector<BYTE> tmpl = setup ? pdlgSetupTemplate() : pdlgPrintTemplate();
        // The call returns only after the dialog has closed, so the template bytes and the state
        // can be locals.
        const INT_PTR answer = dialogBoxFromBytes(nullptr, tmpl.data(), DWORD(tmpl.size()), pd->hwndOwner,
                                                  setup ? pdlgSetupProc : pdlgPrintProc, LPARAM(&st));
        if (answer == IDCANCEL)
            return FALSE;
        // Neither OK nor Cancel means the dialog did not run to a normal end.
        if (answer != IDOK)
            return pdlgFail(CDERR_DIALOGFAILURE);
    }
    if (!pdlgReplaceBlocks(&pd->hDevMode, &pd->hDevNames, st.printer, st.mode, st.output))
        return pdlgFail(CDERR_INITIALIZATION);
    // Made from the final printer, file and settings, after the blocks are already replaced.
    // PD_RETURNDC wins if both flags are set; with neither, hDC is not touched.
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        const char* file = st.output.empty() ? nullptr : st.output.c_str();
        pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDC("WINSPOOL", st.printer.c_str(), file, &st.mode)
                                            : CreateIC("WINSPOOL", st.printer.c_str(), file, &st.mode);
        if (!pd->hDC)
            return pdlgFail(PDERR_PRINTERNOTFOUND);
    }
    return TRUE;
}

namespace {

// What the Page Setup dialog works on; psdProc receives it by pointer and updates mode as the
// controls change.
struct PsdState {
    PAGESETUPDLG* psd = nullptr;
    std::string printer;
    DEVMODE mode;
    // True for thousandths of an inch, false for hundredths of a millimetre. Margins and paper
    // size are both in this unit.
    bool inches = true;
};

// The paper's size in the dialog's units.
POINT psdPaper(const PsdState& st) {
    // An information context is enough to ask for the paper's measures, and it reflects the size
    // and orientation in st.mode. If none can be made, the result is 0 by 0.
    HDC ic = CreateIC("WINSPOOL", st.printer.c_str(), nullptr, &st.mode);
    POINT p{};
    if (ic) {
        const int dpi = GetDeviceCaps(ic, LOGPIXELSX);
        const int per = st.inches ? 1000 : 2540;
        // Converts device pixels to units, with half the divisor added to round to nearest. At 600
        // dpi a width of 5100 pixels gives 5100 * 1000 / 600 = 8500 thousandths of an inch, or
        // 21590 hundredths of a millimetre. The product is 64 bits wide so that a large pixel
        // count cannot overflow it.
        p.x = int((std::int64_t(GetDeviceCaps(ic, PHYSICALWIDTH)) * per + dpi / 2) / dpi);
        p.y = int((std::int64_t(GetDeviceCaps(ic, PHYSICALHEIGHT)) * per + dpi / 2) / dpi);
        DeleteDC(ic);
    }
    return p;
}

void psdDrawSample(HWND dialog, const PsdState& st) {
    HWND sample = GetDlgItem(dialog, IDC_SETUP_SAMPLE);
    if (!sample)
        return;
    RECT box;
    GetClientRect(sample, &box);
    const POINT paper = psdPaper(st);
    // Also keeps the scale below from dividing by zero.
    if (paper.x <= 0 || paper.y <= 0)
        return;
    // The page at the largest scale that fits, centred, its margins framed.
    const double scale = std::min(double(box.right - 8) / paper.x, double(box.bottom - 8) / paper.y);
    // The 8 pixels held back from each side of the box leave a border of about 4 around the page.
    // For 8500 by 11000 paper in a 158 by 118 box the height decides: 110 / 11000 = 0.01, so the
    // page is 85 by 110 pixels at x 36, y 4.
    const int w = int(paper.x * scale), h = int(paper.y * scale);
    const int x = (box.right - w) / 2, y = (box.bottom - h) / 2;
    HDC dc = GetDC(sample);
    FillRect(dc, &box, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, x, y, x + w, y + h);
    // The margins are in the same unit as the paper, so the one scale fits both.
    const RECT& m = st.psd->rtMargin;
    HGDIOBJ oldPen = SelectObject(dc, CreatePen(PS_DOT, 1, RGB(128, 128, 128)));
    // The hollow brush keeps the margin frame from painting over the page. The brush it displaces
    // is a stock object and needs no cleanup.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, x + int(m.left * scale), y + int(m.top * scale), x + w - int(m.right * scale),
              y + h - int(m.bottom * scale));
    // Putting the old pen back returns the dotted one, which can be deleted now that the context
    // no longer holds it.
    DeleteObject(SelectObject(dc, oldPen));
    SelectObject(dc, oldBrush);
    ReleaseDC(sample, dc);
}

// Handles its messages itself instead of through pdlgCommonAnswer, which would turn away the
// painting messages needed for the sample.
INT_PTR psdProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* st = reinterpret_cast<PsdState*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        st = reinterpret_cast<PsdState*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, LONG_PTR(st));
        pdlgShowPaper(dialog, st->mode);
        const RECT& m = st->psd->rtMargin;
        SetDlgItemInt(dialog, IDC_SETUP_LEFT, UINT(m.left), FALSE);
        SetDlgItemInt(dialog, IDC_SETUP_TOP, UINT(m.top), FALSE);
        SetDlgItemInt(dialog, IDC_SETUP_RIGHT, UINT(m.right), FALSE);
        SetDlgItemInt(dialog, IDC_SETUP_BOTTOM, UINT(m.bottom), FALSE);
        pdlgAskAnswer(dialog);
        return TRUE;
    }
    if (pdlgRunAnswer(dialog, message))
        return TRUE;
    if (!st)
        return FALSE;
    if (message == WM_PAINT) {
        // The sample is drawn after the dialog's own painting.
        PostMessage(dialog, WM_PDLG_ANSWER + 1, 0, 0);
        // FALSE lets the normal painting go ahead; the posted message is handled after it and
        // draws on top.
        return FALSE;
    }
    if (message == WM_PDLG_ANSWER + 1) {
        psdDrawSample(dialog, *st);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    // Choosing a paper or orientation updates the state at once and invalidates the dialog; the
    // WM_PAINT that follows posts the message that redraws the sample with the new page.
    if (id == IDC_SETUP_PAPER || id == IDC_SETUP_PORTRAIT || id == IDC_SETUP_LANDSCAPE) {
        pdlgReadPaper(dialog, &st->mode);
        InvalidateRect(dialog, nullptr, TRUE);
        return TRUE;
    }
    if (id != IDOK)
        return FALSE;
    pdlgReadPaper(dialog, &st->mode);
    // Measured after the controls are read, so the margins are checked against the paper and
    // orientation now chosen.
    const POINT paper = psdPaper(*st);
    RECT m;
    int v[4];
    // The order matches the members of RECT. Even places are horizontal and are checked against
    // the paper's width, odd ones against its height.
    const int ids[4] = {IDC_SETUP_LEFT, IDC_SETUP_TOP, IDC_SETUP_RIGHT, IDC_SETUP_BOTTOM};
    for (int i = 0; i < 4; ++i)
        if (!pdlgNumber(dialog, ids[i], 0, (i % 2 ? paper.y : paper.x), &v[i]))
            return TRUE;
    m = RECT{v[0], v[1], v[2], v[3]};
    // The margins must leave some of the page to print on.
    if (m.left + m.right >= paper.x) {
        // No number lies within 0 to -1, so this call is bound to fail; it is made to focus and
        // select the edit. On paper 8500 wide, a left margin of 4000 and a right one of 4500 each
        // pass alone but together leave nothing.
        pdlgNumber(dialog, IDC_SETUP_RIGHT, 0, -1, &v[2]);
        return TRUE;
    }
    if (m.top + m.bottom >= paper.y) {
        pdlgNumber(dialog, IDC_SETUP_BOTTOM, 0, -1, &v[3]);
        return TRUE;
    }
    // Reached only when all four margins hold, so the caller never receives a partly checked set.
    st->psd->rtMargin = m;
    EndDialog(dialog, IDOK);
    return TRUE;
}

// The empty static control at the top is the area psdDrawSample paints on. There is no source
// list, which is why the shared paper functions look for that control before using it. The margin
// edits are tabbed left, right, top, bottom.
std::vector<BYTE> psdTemplate() {
    DialogTemplateWriter t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 180,
                           "Page Setup");
    t.control("STATIC", "", IDC_SETUP_SAMPLE, WS_VISIBLE, 80, 6, 100, 70)
        .control("STATIC", "Paper si&ze:", 0xFFFF, WS_VISIBLE, 8, 86, 50, 10)
        .control("COMBOBOX", "", IDC_SETUP_PAPER, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 60, 84, 190,
                 60)
        .control("BUTTON", "Orientation", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 8, 102, 80, 48)
        .control("BUTTON", "P&ortrait", IDC_SETUP_PORTRAIT, WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14,
                 114, 70, 10)
        .control("BUTTON", "L&andscape", IDC_SETUP_LANDSCAPE, WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 130, 70, 10)
        .control("BUTTON", "Margins", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 96, 102, 156, 48)
        .control("STATIC", "&Left:", 0xFFFF, WS_VISIBLE | WS_GROUP, 102, 116, 24, 10)
        .control("EDIT", "", IDC_SETUP_LEFT, WS_VISIBLE | pdlgEditStyle, 128, 114, 40, 12)
        .control("STATIC", "&Right:", 0xFFFF, WS_VISIBLE, 176, 116, 24, 10)
        .control("EDIT", "", IDC_SETUP_RIGHT, WS_VISIBLE | pdlgEditStyle, 204, 114, 40, 12)
        .control("STATIC", "&Top:", 0xFFFF, WS_VISIBLE, 102, 132, 24, 10)
        .control("EDIT", "", IDC_SETUP_TOP, WS_VISIBLE | pdlgEditStyle, 128, 130, 40, 12)
        .control("STATIC", "&Bottom:", 0xFFFF, WS_VISIBLE, 176, 132, 26, 10)
        .control("EDIT", "", IDC_SETUP_BOTTOM, WS_VISIBLE | pdlgEditStyle, 204, 130, 40, 12)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 146, 158, 50, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 202, 158, 50, 14);
    return t.bytes();
}

}  // namespace

BOOL PageSetupDlg(PAGESETUPDLG* psd) {
    SetCommDlgExtendedError(0);
    if (!psd)
        return pdlgFail(CDERR_INITIALIZATION);
    if (psd->lStructSize != sizeof(PAGESETUPDLG))
        return pdlgFail(CDERR_STRUCTSIZE);
    PsdState st;
    st.psd = psd;
    // An explicit inch flag wins, then the millimetre flag, and with neither the locale decides.
    st.inches = (psd->Flags & PSD_INTHOUSANDTHSOFINCHES) ||
                (!(psd->Flags & PSD_INHUNDREDTHSOFMILLIMETERS) && LocaleMeasure() == 1);
    // Exactly one unit flag is set from here on, so the caller can tell which unit the margins and
    // paper size are in.
    psd->Flags &= ~(PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS);
    psd->Flags |= st.inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
    // As in PrintDlg, defaults are given only when both handles come in null.
    if (psd->Flags & PSD_RETURNDEFAULT) {
        if (psd->hDevMode || psd->hDevNames)
            return pdlgFail(PDERR_RETDEFFAILURE);
        st.printer = PrinterNames().front();
        st.mode = DefaultDevMode(st.printer.c_str());
    } else {
        st.printer = pdlgPrinter(psd->hDevNames, psd->hDevMode);
        st.mode = pdlgSettings(st.printer, psd->hDevMode);
    }
    // One inch (25.4 mm) by default.
    if (!(psd->Flags & PSD_MARGINS)) {
        // Set before the dialog starts, because the margin edits and the sample read their values
        // from here.
        const int inch = st.inches ? 1000 : 2540;
        psd->rtMargin = RECT{inch, inch, inch, inch};
    }
    if (!(psd->Flags & PSD_RETURNDEFAULT)) {
        const std::vector<BYTE> tmpl = psdTemplate();
        const INT_PTR answer =
            dialogBoxFromBytes(nullptr, tmpl.data(), DWORD(tmpl.size()), psd->hwndOwner, psdProc, LPARAM(&st));
        // The paper size and the blocks are filled in only after this point, so Cancel leaves them
        // as they were.
        if (answer == IDCANCEL)
            return FALSE;
        if (answer != IDOK)
            return pdlgFail(CDERR_DIALOGFAILURE);
    }
    // Taken after the dialog, so it reflects the paper and orientation the user settled on.
    psd->ptPaperSize = psdPaper(st);
    // No output name is passed, so the new DEVNAMES block carries "FILE:".
    if (!pdlgReplaceBlocks(&psd->hDevMode, &psd->hDevNames, st.printer, st.mode))
        return pdlgFail(CDERR_INITIALIZATION);
    return TRUE;
}

}  // namespace win
