// The view's print loop, the "Printing" box and the application's printer
// defaults.
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/printdlg/PrintDialogs.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/gdi/printing/Printing.h"
#include "platform/win/CRuntime.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace win {

namespace {

// A copy of a global block (null for null).
HGLOBAL vprCopyBlock(HGLOBAL block) {
    // A block of size zero also gives null, so callers have one case to test. The caller owns the
    // copy.
    const std::size_t size = block ? GlobalSize(block) : 0;
    if (!size)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* to = GlobalLock(copy);
    const void* from = GlobalLock(block);
    if (to && from)
        std::memcpy(to, from, size);
    GlobalUnlock(block);
    GlobalUnlock(copy);
    return copy;
}

// Frees what the slot holds, then stores a copy, so slot and source each own their block. The old
// block goes first, so block must not be the slot's own handle.
void vprReplace(HGLOBAL& slot, HGLOBAL block) {
    if (slot)
        GlobalFree(slot);
    slot = vprCopyBlock(block);
}

// The "Printing" box: the document, the page and Cancel. The abort
// procedure lets it take its messages between pages.
constexpr int kVprDocument = 100;
constexpr int kVprPage = 101;
// The abort procedure gets no pointer of the caller's, so the box, the abort procedure and the
// print loop share these two variables. They serve one print job per thread at a time.
thread_local bool vprCancelled = false;
thread_local HWND vprBox = nullptr;

INT_PTR vprBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        // Only raises the flag: the print loop ends the job and takes the box down once it sees
        // it.
        vprCancelled = true;
        EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        return TRUE;
    }
    return FALSE;
}

// Handles waiting messages until the queue is empty or the job is cancelled; FALSE tells the
// printing code to abort.
BOOL vprAbortProc(HDC, int) {
    MSG msg;
    while (!vprCancelled && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PM_REMOVE took WM_QUIT off the queue, so it is posted again for the application's
            // own message loop, and the job ends as cancelled.
            PostQuitMessage(int(msg.wParam));
            vprCancelled = true;
            break;
        }
        // IsDialogMessage gives the box its keyboard handling and dispatches the message itself;
        // dispatching it again would deliver it twice.
        if (vprBox && IsDialogMessage(vprBox, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return vprCancelled ? FALSE : TRUE;
}

// Holds the box and the disabled owner for as long as it lives, so leaving the scope restores the
// owner on each way out of the print loop.
class VprStatusBox {
public:
    VprStatusBox(HWND owner, const char* document) : owner_(owner) {
        DialogTemplateWriter t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 180, 70,
                               "Printing");
        t.control("STATIC", document, kVprDocument, WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 8, 8, 164, 10)
            .control("STATIC", "", kVprPage, WS_VISIBLE | SS_CENTER, 8, 24, 164, 10)
            .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 65, 46, 50, 14);
        // A cancel left from an earlier job on this thread would otherwise stop this one at once.
        vprCancelled = false;
        box_ = createDialogFromBytes(nullptr, t.bytes().data(), t.size(), owner, vprBoxProc, 0);
        vprBox = box_;
        // Like a modal box: the frame takes no input while the pages print.
        if (owner_ && IsWindowEnabled(owner_)) {
            EnableWindow(owner_, FALSE);
            // Remembered so that the destructor does not enable an owner that was already disabled
            // before printing.
            disabled_ = true;
        }
    }
    ~VprStatusBox() {
        // The owner is enabled before the box goes, because a disabled window cannot take the
        // activation back.
        if (disabled_)
            EnableWindow(owner_, TRUE);
        if (box_ && IsWindow(box_))
            DestroyWindow(box_);
        vprBox = nullptr;
    }
    void page(UINT number, const CString& format) {
        char text[64];
        std::snprintf(text, sizeof text, format.GetString(), number);
        if (box_)
            SetDlgItemText(box_, kVprPage, text);
    }

private:
    HWND owner_;
    HWND box_ = nullptr;
    bool disabled_ = false;
};

void vprReport(const std::string& text) { AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION | MB_OK); }

// The file a document prints to: its title (without an extension of its
// own) with ".pdf", no character that cannot stand in a file name.
std::string vprFileName(CDocument* document) {
    std::string name = document ? std::string(document->GetTitle().GetString()) : std::string();
    // "notes.txt" gives "notes.pdf" and "a/b" gives "a_b.pdf". A dot in first place is not an
    // extension: ".profile" stays whole and becomes "Untitled.profile.pdf".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (name.empty() || name[0] == '.')
        name.insert(0, "Untitled");
    return name + ".pdf";
}

}  // namespace

// --- The application's printer defaults.

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pd) {
    if (!pd)
        return FALSE;
    // The default printer is asked for only while one of the two blocks is missing; later calls
    // copy what is kept, including a choice DoPrintDialog stored.
    if (!m_hDevMode || !m_hDevNames) {
        CPrintDialog defaults(FALSE);
        if (!defaults.GetDefaults())
            return FALSE;
        vprReplace(m_hDevMode, defaults.m_pd.hDevMode);
        vprReplace(m_hDevNames, defaults.m_pd.hDevNames);
    }
    // The handles in pd are overwritten, not freed, so callers free theirs first. They get copies,
    // which they can free without touching the application's defaults.
    pd->hDevMode = vprCopyBlock(m_hDevMode);
    pd->hDevNames = vprCopyBlock(m_hDevNames);
    return pd->hDevMode && pd->hDevNames;
}

// Runs the dialog on copies of the application's defaults and, on OK, makes the chosen settings
// the new defaults. Blocks the caller had put in the dialog are dropped.
INT_PTR CWinApp::DoPrintDialog(CPrintDialog* dialog) {
    PRINTDLG& pd = dialog->m_pd;
    if (pd.hDevMode)
        GlobalFree(pd.hDevMode);
    if (pd.hDevNames)
        GlobalFree(pd.hDevNames);
    pd.hDevMode = pd.hDevNames = nullptr;
    GetPrinterDeviceDefaults(&pd);
    // The PDF printer offers the document's name in the folder printed to
    // last; the folder is remembered with the defaults.
    if (!dialog->m_strFileName.IsEmpty() && pd.hDevNames) {
        const std::string last = fileOfDevNames(pd.hDevNames);
        // "/home/a/x.pdf" gives "/home/a". For "/x.pdf" the slash is at 0, so the minimum length
        // of 1 keeps "/", and the next line turns that into "" to avoid a double slash.
        const std::string folder =
            last.empty() ? PrintFolder() : last.substr(0, std::max<std::size_t>(1, last.rfind('/')));
        const std::string file = (folder == "/" ? "" : folder) + "/" + dialog->m_strFileName.GetString();
        const std::string device = deviceOfDevNames(pd.hDevNames);
        // The old names are freed only once the new block exists; if it cannot be made, the dialog
        // still has the remembered ones.
        if (HGLOBAL names = devNamesBlock(device.c_str(), device == PrinterNames().front(), file.c_str())) {
            GlobalFree(pd.hDevNames);
            pd.hDevNames = names;
        }
    }
    if (!pd.hwndOwner && m_pMainWnd)
        pd.hwndOwner = m_pMainWnd->m_hWnd;
    const INT_PTR answer = dialog->DoModal();
    if (answer == IDOK) {
        // Stored as copies, because the dialog object keeps its own blocks. A cancel or a failure
        // leaves the defaults as they were.
        vprReplace(m_hDevMode, pd.hDevMode);
        vprReplace(m_hDevNames, pd.hDevNames);
    }
    return answer;
}

void CWinApp::OnFilePrintSetup() {
    CPrintDialog dialog(TRUE);
    // The answer is not needed here: DoPrintDialog has already kept the settings on OK.
    DoPrintDialog(&dialog);
}

// --- The view's print loop.

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
// The page number is not passed on, so a view that overrides only OnDraw repeats the same drawing
// on each page of the range.
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

void CView::OnPrepareDC(CDC*, CPrintInfo* info) {
    // With no known last page only page 1 prints: page 2 clears the flag and the loop ends. A
    // longer document sets its maximum or overrides this.
    if (info && info->GetMaxPage() == 0xFFFF)
        info->m_bContinuePrinting = info->m_nCurPage == 1;
}

// Fills the print dialog's data and obtains the printer DC, silently for preview and direct
// printing, else by asking the user. FALSE means that nothing should be printed.
BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    CWinApp* app = AfxGetApp();
    if (!info || !app)
        return FALSE;
    PRINTDLG& pd = info->m_pPD->m_pd;
    if (info->m_bPreview || info->m_bDirect) {
        if (pd.hDevMode)
            GlobalFree(pd.hDevMode);
        if (pd.hDevNames)
            GlobalFree(pd.hDevNames);
        pd.hDevMode = pd.hDevNames = nullptr;
        if (!app->GetPrinterDeviceDefaults(&pd))
            return FALSE;
        if (!pd.hDC && !info->m_pPD->CreatePrinterDC())
            return FALSE;
        return TRUE;
    }
    pd.hwndOwner = m_hWnd ? GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    info->m_pPD->m_strFileName = vprFileName(m_pDocument).c_str();
    // PrintWith draws on the returned DC, so an information context, which cannot be drawn on, is
    // ruled out.
    pd.Flags |= PD_RETURNDC;
    pd.Flags &= ~PD_RETURNIC;
    if (pd.nMaxPage != 0xFFFF)
        pd.Flags &= ~PD_NOPAGENUMS;
    if (app->DoPrintDialog(info->m_pPD.get()) != IDOK)
        return FALSE;
    return pd.hDC != nullptr;
}

void CView::OnFilePrint() {
    CPrintInfo info;
    PrintWith(info);
}

void CView::OnFilePrintDirect() {
    CPrintInfo info;
    // Must be set before PrintWith, since DoPreparePrinting reads it to skip the dialog.
    info.m_bDirect = TRUE;
    PrintWith(info);
}

// Runs one job: OnPreparePrinting, OnBeginPrinting, StartDoc, then OnPrepareDC, StartPage, OnPrint
// and EndPage for each page, then EndDoc or AbortDoc, and OnEndPrinting. TRUE only when EndDoc
// succeeded. The early returns come before OnBeginPrinting, so they owe no OnEndPrinting.
BOOL CView::PrintWith(CPrintInfo& info) {
    if (!OnPreparePrinting(&info))
        return FALSE;
    HDC hdc = info.m_pPD->m_pd.hDC;
    if (!hdc)
        return FALSE;
    // "Print to file" in the print dialog: the file is asked for before
    // anything starts, and no name means nothing is printed.
    if ((info.m_pPD->m_pd.Flags & PD_PRINTTOFILE) && info.m_strOutput.IsEmpty()) {
        CFileDialog ask(FALSE, "pdf", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                        "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||", this);
        ask.m_ofn.lpstrTitle = "Print to File";
        if (ask.DoModal() != IDOK)
            return FALSE;
        info.m_strOutput = ask.GetPathName();
    }
    CDC dc;
    dc.Attach(hdc);
    dc.m_bPrinting = TRUE;
    OnBeginPrinting(&dc, &info);

    std::string title = m_pDocument ? std::string(m_pDocument->GetTitle().GetString()) : std::string();
    if (title.empty())
        title = "Untitled";
    DOCINFO doc;
    doc.lpszDocName = title.c_str();
    // DOCINFO holds bare pointers, so title and output are locals that last until the document is
    // closed.
    const std::string output = info.m_strOutput.GetString();
    doc.lpszOutput = output.empty() ? nullptr : output.c_str();

    HWND owner = m_hWnd ? GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    BOOL printed = FALSE;
    {
        // Built before the abort procedure is set, so the cancel flag is already reset when that
        // is first called.
        VprStatusBox box(owner, title.c_str());
        dc.SetAbortProc(vprAbortProc);
        if (dc.StartDoc(&doc) <= 0) {
            // Read before any other call can change the last error.
            const int error = GetLastError();
            std::string reason;
            systemErrorText(error, reason);
            vprReport("The document could not be printed: " + reason);
        } else {
            std::string failure;
            UINT printedPages = 0;
            // GetToPage is asked again on each pass, so a view can call SetMaxPage during printing
            // once it knows where the document ends.
            for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= info.GetToPage(); ++info.m_nCurPage) {
                info.m_bContinuePrinting = TRUE;
                OnPrepareDC(&dc, &info);
                if (!info.m_bContinuePrinting)
                    break;
                // Tested after OnPrepareDC, so a document of exactly 10000 pages that ends itself
                // at page 10001 finishes normally. It counts printed pages, not page numbers.
                if (printedPages == CPrintInfo::kPageLimit) {
                    failure = "Printing stopped after " + std::to_string(CPrintInfo::kPageLimit) +
                              " pages: the document did not say where it ends.";
                    break;
                }
                box.page(info.m_nCurPage, info.m_strPageDesc);
                if (dc.StartPage() <= 0) {
                    failure = "A page could not be started.";
                    break;
                }
                // Worked out for each page, because OnPrepareDC may have changed the mapping
                // between device and logical units.
                POINT corners[2] = {{0, 0}, {dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)}};
                dc.DPtoLP(corners, 2);
                info.m_rectDraw = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
                OnPrint(&dc, &info);
                const int ended = dc.EndPage();
                ++printedPages;
                // The flag is tested too, for a cancel that EndPage's result does not show. The
                // text "cancelled" is a marker that keeps the message box away below.
                if (ended == SP_APPABORT || vprCancelled) {
                    failure = "cancelled";
                    break;
                }
                if (ended <= 0) {
                    std::string reason;
                    systemErrorText(GetLastError(), reason);
                    failure = "The page could not be written: " + reason;
                    break;
                }
                if (info.m_nCurPage == 0xFFFF)
                    break;
            }
            if (!failure.empty()) {
                dc.AbortDoc();
                if (failure != "cancelled")
                    vprReport(failure);
            } else if (dc.EndDoc() <= 0) {
                std::string reason;
                systemErrorText(GetLastError(), reason);
                vprReport("The document could not be written: " + reason);
            } else {
                printed = TRUE;
            }
        }
    }
    // Also reached when StartDoc failed, so it pairs with OnBeginPrinting; the DC is still
    // attached for the view's cleanup.
    OnEndPrinting(&dc, &info);
    // The handle belongs to info, whose destructor deletes it; detaching keeps dc from doing so as
    // well.
    dc.Detach();
    return printed;
}

}  // namespace win
