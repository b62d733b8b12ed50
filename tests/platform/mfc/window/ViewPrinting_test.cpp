/*
 * Drives printing, print preview and the common print dialogs from a view in a frame and checks
 * what comes out. PagesView logs the calls the print loop makes, and PrintSet gives it a frame, a
 * document titled Notes and an output file in a temporary folder. A callback passed to
 * setCommonDialogAnswer plays the dialog's user, so it has to be installed before the call that
 * opens the dialog. The results are read from the call log, the folder's files, the PDF's page
 * count, text and size, and the preview's page rectangles.
 */
#include "FrameFixture.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/printing/CPreviewView.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

using namespace mfctest;

namespace {

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// The top-level window with that caption, or null.
HWND topLevelCalled(const char* caption) {
    // Walks the top-level windows in z-order from the top and returns the first match. The buffer
    // holds 63 characters, so a longer caption is cut and cannot match in full.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char text[64] = {};
        GetWindowText(w, text, sizeof text);
        if (std::string(text) == caption)
            return w;
    }
    return nullptr;
}

// A view whose document has `pages` pages (0: it does not say), each with
// "Page N of P" at its top inside a one-inch frame; it records the calls
// the print loop makes.
class PagesView : public CView {
public:
    UINT pages = 3;
    std::string output;
    std::vector<std::string> calls;
    bool cancelAfterFirst = false;
    // Makes OnPrepareDC skip the base call, which for a document of unknown length ends the loop
    // after page 1, and makes OnPrint count pages instead of drawing them.
    bool neverEnds = false;

    std::string callText() const {
        std::string s;
        for (const std::string& c : calls)
            s += (s.empty() ? "" : " ") + c;
        return s;
    }

    BOOL OnPreparePrinting(CPrintInfo* info) override {
        calls.push_back("prepare");
        // With 0 the maximum page stays unset, so the length remains open. The output is set
        // before DoPreparePrinting, which is the step that may show the print dialog.
        if (pages)
            info->SetMaxPage(pages);
        info->m_strOutput = output.c_str();
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { calls.push_back("begin"); }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
        // CPrintInfo is null when the DC is prepared for the screen, so ordinary painting leaves
        // no entry in the log.
        if (!info)
            return;
        if (!neverEnds) {
            calls.push_back("dc" + std::to_string(info->m_nCurPage));
            CView::OnPrepareDC(dc, info);
        }
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        if (neverEnds) {
            ++endlessPages;
            return;
        }
        calls.push_back("print" + std::to_string(info->m_nCurPage));
        // One inch in device units. At 600 per inch the frame is inset 600 from each side of
        // m_rectDraw, and the text line runs from 300 to 600 below its top, just above the frame.
        const int inch = dc->GetDeviceCaps(LOGPIXELSX);
        const RECT& r = info->m_rectDraw;
        dc->Rectangle(r.left + inch, r.top + inch, r.right - inch, r.bottom - inch);
        const std::string text = "Page " + std::to_string(info->m_nCurPage) + " of " + std::to_string(pages);
        RECT line{r.left, r.top + inch / 2, r.right, r.top + inch};
        dc->DrawText(text.c_str(), -1, &line, DT_CENTER | DT_SINGLELINE);
        if (cancelAfterFirst && info->m_nCurPage == 1) {
            // Cancel is sent from inside the drawing of page 1, while the Printing box is up and
            // the loop is in progress. The ::win:: prefix picks the free functions, since CWnd
            // members of the same names hide them here.
            HWND box = topLevelCalled("Printing");
            EXPECT_NE(box, nullptr);
            if (box)
                EXPECT_TRUE(::win::IsWindowVisible(::win::GetDlgItem(box, IDCANCEL)));
            if (box)
                ::win::SendMessage(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("end"); }
    void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* view) override {
        // Logged before the base call, so the log shows it ahead of the closing end entry.
        calls.push_back("endpreview");
        CView::OnEndPrintPreview(dc, info, point, view);
    }
    int endlessPages = 0;
};

// The fixture's frame, with a PagesView as its view.
struct PrintSet {
    uitest::Screen scr{SIZE{800, 600}};
    TestApp app;
    TestDoc doc;
    TestFrame* frame = new TestFrame();
    TestBar bar;
    PagesView* view = new PagesView();
    testing_support::TempFolder folder;

    PrintSet() {
        frame->Create(nullptr, "Test", WS_POPUP, RECT{0, 0, 400, 300});
        app.m_pMainWnd = frame;
        bar.CreateEx(0, nullptr, "bar", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd,
                     reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_TOOLBAR)));
        doc.SetTitle("Notes");
        view->SetDocument(&doc);
        view->Create(nullptr, "view", WS_VISIBLE, RECT{0, 0, 10, 10}, frame, AFX_IDW_PANE_FIRST);
        view->output = folder.path + "/out.pdf";
        frame->SetActiveView(view);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        uitest::Screen::pump();
    }
    ~PrintSet() {
        // Answers capture test locals by reference, and locals declared after the set are already
        // gone when this runs, so the answer is dropped before any window is destroyed.
        setCommonDialogAnswer(nullptr);
        bar.DestroyWindow();
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    RECT childRect(CWnd& child) const { return childRectIn(frame->m_hWnd, child); }
    // Null unless the active view is a preview; click dereferences the result, so it may be used
    // only between a successful DoPrintPreview and the close.
    CPreviewView* preview() const { return dynamic_cast<CPreviewView*>(frame->GetActiveView()); }
    void click(UINT id) { SendMessage(preview()->m_hWnd, WM_COMMAND, MAKEWPARAM(int(id), BN_CLICKED), 0); }
};

}  // namespace

TEST(ViewPrinting, TheLoopCallsTheViewInOrderForEachWayOfPrinting) {
    struct Case {
        const char* name;
        bool direct;
        std::function<void(HWND)> answer;  // the print dialog's user
        std::string calls;
        int pdfPages;  // -1: no file
    };
    // A cancelled dialog ends at prepare, with no begin and so no end either. The case for pages 2
    // to 3 skips page 1 altogether, including its OnPrepareDC.
    const Case cases[] = {
        {"direct", true, nullptr, "prepare begin dc1 print1 dc2 print2 dc3 print3 end", 3},
        {"dialog, all pages", false, [](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); },
         "prepare begin dc1 print1 dc2 print2 dc3 print3 end", 3},
        {"dialog, pages 2 to 3", false,
         [](HWND d) {
             CheckRadioButton(d, IDC_PRINT_ALL, IDC_PRINT_PAGES, IDC_PRINT_PAGES);
             SetDlgItemInt(d, IDC_PRINT_FROM, 2, FALSE);
             SetDlgItemInt(d, IDC_PRINT_TO, 3, FALSE);
             SendMessage(d, WM_COMMAND, IDOK, 0);
         },
         "prepare begin dc2 print2 dc3 print3 end", 2},
        {"dialog cancelled", false, [](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); }, "prepare", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSet set;
        setCommonDialogAnswer(c.answer);
        if (c.direct)
            set.view->OnFilePrintDirect();
        else
            set.view->OnFilePrint();
        EXPECT_EQ(set.view->callText(), c.calls);
        const bool written = std::filesystem::exists(set.view->output);
        EXPECT_EQ(written, c.pdfPages >= 0);
        if (c.pdfPages < 0)
            EXPECT_TRUE(filesIn(set.folder.path).empty());
        if (written && testing_support::havePdfTools()) {
            EXPECT_EQ(testing_support::pdfPageCount(set.view->output), c.pdfPages);
            // This reads the file's first sheet, which is not always the document's page 1: for
            // the range 2 to 3 it carries "Page 2 of 3", as the total stays the document's.
            const std::string first = testing_support::pdfText(set.view->output, 1, 1);
            const std::string expected = c.pdfPages == 2 ? "Page 2 of 3" : "Page 1 of 3";
            EXPECT_NE(first.find(expected), std::string::npos) << first;
        }
        // The frame takes input again.
        EXPECT_TRUE(IsWindowEnabled(set.frame->m_hWnd));
    }
}

TEST(ViewPrinting, PrintToFileAsksForTheFileFirst) {
    struct Case {
        const char* name;
        const char* typed;  // into the file dialog; null: Escape
        std::string calls;
    };
    const Case cases[] = {
        {"a name", "chosen.pdf", "prepare begin dc1 print1 dc2 print2 dc3 print3 end"},
        {"cancelled", nullptr, "prepare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSet set;
        // With no output named by the view, the file has to come from the dialog.
        set.view->output.clear();
        const std::string chosen = set.folder.path + "/" + (c.typed ? c.typed : "");
        // OK leads on to the file dialog, which has to find its keys waiting, so they are put on
        // the script before OK is sent.
        setCommonDialogAnswer([&](HWND d) {
            CheckDlgButton(d, IDC_PRINT_TOFILE, BST_CHECKED);
            // The file dialog that follows gets the keys once it shows.
            if (c.typed)
                set.scr.script().chars(chosen.c_str()).key(VK_RETURN);
            else
                set.scr.script().key(VK_ESCAPE);
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        set.view->OnFilePrint();
        EXPECT_EQ(set.view->callText(), c.calls);
        EXPECT_EQ(filesIn(set.folder.path).size(), c.typed ? 1u : 0u);
        if (c.typed) {
            EXPECT_TRUE(std::filesystem::exists(chosen));
            if (testing_support::havePdfTools())
                EXPECT_EQ(testing_support::pdfPageCount(chosen), 3);
        }
    }
}

TEST(ViewPrinting, CancelInThePrintingBoxAbortsAndLeavesNoFile) {
    PrintSet set;
    set.view->cancelAfterFirst = true;
    set.view->OnFilePrintDirect();
    // Page 2 is never prepared, yet end still follows, so a view can release in OnEndPrinting what
    // it took in OnBeginPrinting after an abort too.
    EXPECT_EQ(set.view->callText(), "prepare begin dc1 print1 end");
    EXPECT_TRUE(filesIn(set.folder.path).empty());
    EXPECT_EQ(topLevelCalled("Printing"), nullptr);
    // The user's own cancel is no error, so no message box reports it.
    EXPECT_TRUE(set.scr.backend().messageBoxesShown().empty());
}

TEST(ViewPrinting, ALoopThatNeverEndsStopsAtThePageLimitWithAnError) {
    PrintSet set;
    set.view->pages = 0;
    // Both settings are needed: no maximum page leaves the length open, and neverEnds keeps the
    // default OnPrepareDC from ending the loop after page 1.
    set.view->neverEnds = true;
    // The answer is set beforehand, because the error box opens and waits inside the print call.
    set.scr.answerNextMessageBox(IDOK);
    set.view->OnFilePrintDirect();
    // Exactly kPageLimit pages are drawn before the loop gives up, and no file is left behind.
    EXPECT_EQ(set.view->endlessPages, int(CPrintInfo::kPageLimit));
    ASSERT_EQ(set.scr.backend().messageBoxesShown().size(), 1u);
    EXPECT_NE(set.scr.backend().messageBoxesShown()[0].find("10000 pages"), std::string::npos);
    EXPECT_TRUE(filesIn(set.folder.path).empty());
}

TEST(ViewPrinting, AnUnwritableOutputSaysWhyAndPrintsNothing) {
    PrintSet set;
    set.view->output = set.folder.path + "/missing/out.pdf";
    set.scr.answerNextMessageBox(IDOK);
    set.view->OnFilePrintDirect();
    // begin is logged before the output fails, so end must still follow, with no dc or print entry
    // between them.
    EXPECT_EQ(set.view->callText(), "prepare begin end");
    ASSERT_EQ(set.scr.backend().messageBoxesShown().size(), 1u);
    EXPECT_NE(set.scr.backend().messageBoxesShown()[0].find("could not be printed"), std::string::npos);
    EXPECT_TRUE(filesIn(set.folder.path).empty());
}

TEST(ViewPrinting, ThePrintDialogChecksItsNumbersAndFillsTheStructure) {
    uitest::Screen scr{SIZE{800, 600}};
    RegisterControlClasses();
    struct Case {
        const char* name;
        DWORD flags;
        int from, to, copies;
        bool ok;
        WORD wantFrom, wantTo, wantCopies;
    };
    // Pages run from 1 to 5 here, so 4 to 2 fails for its order and 1 to 9 for its end; the wanted
    // numbers of refused rows are not compared.
    const Case cases[] = {
        {"pages 2-4, 3 copies", 0, 2, 4, 3, true, 2, 4, 3},
        {"devmode copies", PD_USEDEVMODECOPIES, 1, 1, 5, true, 1, 1, 1},
        {"to before from", 0, 4, 2, 1, false, 0, 0, 0},
        {"beyond the last page", 0, 1, 9, 1, false, 0, 0, 0},
        {"no copies", 0, 1, 2, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRINTDLG pd;
        pd.Flags = c.flags | PD_RETURNDC;
        pd.nMinPage = 1;
        pd.nMaxPage = 5;
        bool stayedOpen = false, controlsShown = false;
        setCommonDialogAnswer([&](HWND d) {
            controlsShown =
                IsWindowVisible(GetDlgItem(d, IDC_PRINT_PRINTER)) && IsWindowVisible(GetDlgItem(d, IDC_PRINT_COPIES));
            CheckRadioButton(d, IDC_PRINT_ALL, IDC_PRINT_PAGES, IDC_PRINT_PAGES);
            SetDlgItemInt(d, IDC_PRINT_FROM, UINT(c.from), FALSE);
            SetDlgItemInt(d, IDC_PRINT_TO, UINT(c.to), FALSE);
            SetDlgItemInt(d, IDC_PRINT_COPIES, UINT(c.copies), FALSE);
            SendMessage(d, WM_COMMAND, IDOK, 0);
            // A refused number takes the focus to its edit.
            const HWND focus = GetFocus();
            stayedOpen = focus && GetParent(focus) == d && GetDlgCtrlID(focus) >= IDC_PRINT_FROM &&
                         GetDlgCtrlID(focus) <= IDC_PRINT_COPIES;
            // A refused OK leaves the modal dialog running; without this Cancel PrintDlg would not
            // return.
            if (stayedOpen)
                SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        const BOOL answered = PrintDlg(&pd);
        setCommonDialogAnswer(nullptr);
        EXPECT_EQ(answered != FALSE, c.ok);
        EXPECT_EQ(stayedOpen, !c.ok);
        EXPECT_TRUE(controlsShown);
        if (c.ok) {
            EXPECT_NE(pd.Flags & PD_PAGENUMS, 0u);
            EXPECT_EQ(pd.nFromPage, c.wantFrom);
            EXPECT_EQ(pd.nToPage, c.wantTo);
            EXPECT_EQ(pd.nCopies, c.wantCopies);
            DEVMODE m;
            ASSERT_TRUE(devModeOfBlock(pd.hDevMode, &m));
            // With PD_USEDEVMODECOPIES the count goes to the DEVMODE and nCopies stays 1: typing 5
            // gives dmCopies 5 and nCopies 1. Without the flag, typing 3 gives nCopies 3 and
            // dmCopies 1.
            EXPECT_EQ(m.dmCopies, (c.flags & PD_USEDEVMODECOPIES) ? c.copies : 1);
            EXPECT_EQ(deviceOfDevNames(pd.hDevNames), "Vantor PDF");
            ASSERT_NE(pd.hDC, nullptr);
            EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 600);
            // PD_RETURNDC hands the DC to the caller, who must delete it; the two memory blocks
            // below are the caller's as well.
            DeleteDC(pd.hDC);
        }
        GlobalFree(pd.hDevMode);
        GlobalFree(pd.hDevNames);
    }
    // Defaults without a dialog need no blocks passed in.
    PRINTDLG pd;
    pd.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlg(&pd));
    // pd still holds the blocks from the first call, and PD_RETURNDEFAULT requires both handles to
    // be null, so the second call is refused.
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    pd = PRINTDLG();
    pd.lStructSize = 12;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST(ViewPrinting, PageSetupCountsInTheLocalesUnits) {
    uitest::Screen scr{SIZE{800, 600}};
    RegisterControlClasses();
    struct Case {
        const char* lang;
        DWORD flags;
        DWORD unitFlag;
        POINT paper;  // A4 portrait in those units
        LONG defaultMargin;
    };
    // The German locale counts in metric units when no unit is asked for, while an explicit flag
    // wins over it. A4 is 210 by 297 mm, about 21000 by 29700 hundredths of a millimetre or 8268
    // by 11693 thousandths of an inch. Both default margins are one inch: 25.40 mm and 1000
    // thousandths.
    const Case cases[] = {
        {"de_DE.UTF-8", 0, PSD_INHUNDREDTHSOFMILLIMETERS, {21001, 29701}, 2540},
        {"de_DE.UTF-8", PSD_INTHOUSANDTHSOFINCHES, PSD_INTHOUSANDTHSOFINCHES, {8268, 11693}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        testing_support::ScopedEnv all("LC_ALL", c.lang);
        CPageSetupDialog dialog(c.flags);
        setCommonDialogAnswer([](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_NE(dialog.m_psd.Flags & c.unitFlag, 0u);
        EXPECT_NEAR(dialog.GetPaperSize().cx, c.paper.x, 2);
        EXPECT_NEAR(dialog.GetPaperSize().cy, c.paper.y, 2);
        RECT margins;
        dialog.GetMargins(&margins, nullptr);
        EXPECT_EQ(margins.left, c.defaultMargin);
    }
    // Margins that leave nothing of the page keep the dialog open; landscape
    // turns the paper.
    CPageSetupDialog dialog(PSD_INTHOUSANDTHSOFINCHES);
    bool stayedOpen = false, controlsShown = false;
    setCommonDialogAnswer([&](HWND d) {
        controlsShown =
            IsWindowVisible(GetDlgItem(d, IDC_SETUP_SAMPLE)) && IsWindowVisible(GetDlgItem(d, IDC_SETUP_LEFT));
        // Two margins of 5000 thousandths take 10 inches, more than A4 or Letter is wide in
        // portrait, so the first OK is refused and the focus goes to the right margin's edit. At
        // 500 each they take one inch, and the second OK closes the dialog, which DoModal needs to
        // return.
        SetDlgItemInt(d, IDC_SETUP_LEFT, 5000, FALSE);
        SetDlgItemInt(d, IDC_SETUP_RIGHT, 5000, FALSE);
        SendMessage(d, WM_COMMAND, IDOK, 0);
        stayedOpen = GetFocus() == GetDlgItem(d, IDC_SETUP_RIGHT);
        SetDlgItemInt(d, IDC_SETUP_LEFT, 500, FALSE);
        SetDlgItemInt(d, IDC_SETUP_RIGHT, 500, FALSE);
        CheckRadioButton(d, IDC_SETUP_PORTRAIT, IDC_SETUP_LANDSCAPE, IDC_SETUP_LANDSCAPE);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    setCommonDialogAnswer(nullptr);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(controlsShown);
    EXPECT_GT(dialog.GetPaperSize().cx, dialog.GetPaperSize().cy);
    DEVMODE m;
    ASSERT_TRUE(devModeOfBlock(dialog.m_psd.hDevMode, &m));
    EXPECT_EQ(m.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST(PrintPreview, PagesStepWithinTheDocumentAndTwoPagesShowSideBySide) {
    PrintSet set;
    ASSERT_TRUE(set.view->DoPrintPreview());
    CPreviewView* preview = set.preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(IsWindowVisible(set.bar.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(set.view->m_hWnd));
    EXPECT_TRUE(set.frame->IsInPreviewMode());

    struct Step {
        UINT command;
        UINT page;
    };
    // The first and fourth steps press against an end of the three pages and must leave the page
    // where it is.
    const Step steps[] = {{AFX_ID_PREVIEW_PREV, 1}, {AFX_ID_PREVIEW_NEXT, 2}, {AFX_ID_PREVIEW_NEXT, 3},
                          {AFX_ID_PREVIEW_NEXT, 3}, {AFX_ID_PREVIEW_PREV, 2}, {AFX_ID_PREVIEW_PREV, 1}};
    for (const Step& s : steps) {
        set.click(s.command);
        EXPECT_EQ(preview->GetCurrentPage(), s.page) << "after command " << s.command;
    }
    set.view->calls.clear();
    set.click(AFX_ID_PREVIEW_NUMPAGE);
    // Painting is what lays pages out, so it is forced here before the drawn pages are read.
    UpdateWindow(preview->m_hWnd);
    EXPECT_EQ(preview->GetPagesShown(), 2u);
    EXPECT_EQ(preview->GetDrawnPages(), (std::vector<UINT>{1, 2}));
    const RECT left = preview->GetPageRect(0), right = preview->GetPageRect(1);
    EXPECT_LT(left.right, right.left);
    EXPECT_EQ(left.top, right.top);
    // The page's text reaches the screen: dark pixels inside the first sheet.
    const PixelBuffer pixels = uitest::Screen::snapshot(preview->m_hWnd);
    // One colour channel is enough: white paper has 0xFF in the low byte and black ink 0x00.
    // PagesView's frame lines count as dark as well as its text.
    int dark = 0;
    for (int y = left.top; y < left.bottom; ++y)
        for (int x = left.left; x < left.right; ++x)
            if ((pixels.pixel(x, y) & 0xFF) < 0x80)
                ++dark;
    EXPECT_GT(dark, 0);

    // Zoom steps double the sheet, between 1 and 3.
    set.click(AFX_ID_PREVIEW_NUMPAGE);
    // The click before this switched back to one page, so this is the width at zoom 1, the base
    // for the steps below.
    const LONG fitWidth = preview->GetPageRect(0).right - preview->GetPageRect(0).left;
    struct Zoom {
        UINT command;
        int zoom;
    };
    // Zoom 1, 2 and 3 scale the fitted sheet by 1, 2 and 4: a sheet 150 pixels wide is expected at
    // 300 and then 600. The first and fourth rows press against the limits and must change
    // nothing.
    const Zoom zooms[] = {{AFX_ID_PREVIEW_ZOOMOUT, 1},
                          {AFX_ID_PREVIEW_ZOOMIN, 2},
                          {AFX_ID_PREVIEW_ZOOMIN, 3},
                          {AFX_ID_PREVIEW_ZOOMIN, 3},
                          {AFX_ID_PREVIEW_ZOOMOUT, 2}};
    for (const Zoom& z : zooms) {
        set.click(z.command);
        EXPECT_EQ(preview->GetZoom(), z.zoom);
        const LONG width = preview->GetPageRect(0).right - preview->GetPageRect(0).left;
        // Whole pixels at each zoom: within one pixel per step of the fit.
        const double expected = double(fitWidth) * (1 << (z.zoom - 1));
        EXPECT_NEAR(double(width), expected, 1.0 + (1 << (z.zoom - 1)));
    }
    set.click(AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(set.view->calls.back(), "end");
    EXPECT_NE(std::find(set.view->calls.begin(), set.view->calls.end(), "endpreview"), set.view->calls.end());
    EXPECT_EQ(set.frame->GetActiveView(), set.view);
    EXPECT_TRUE(IsWindowVisible(set.view->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(set.bar.m_hWnd));
    // The view has its pane ID again, by which the frame's layout finds the child that fills the
    // space left by the bar, here all below 24.
    EXPECT_EQ(GetDlgCtrlID(set.view->m_hWnd), int(AFX_IDW_PANE_FIRST));
    EXPECT_FALSE(set.frame->IsInPreviewMode());
    EXPECT_EQ(set.childRect(*set.view), (RECT{0, 24, 400, 300}));
}

TEST(PrintPreview, AZoomedPageScrollsOverWhatDoesNotFit) {
    PrintSet set;
    ASSERT_TRUE(set.view->DoPrintPreview());
    CPreviewView* preview = set.preview();
    ASSERT_NE(preview, nullptr);
    HWND w = preview->m_hWnd;
    auto style = [&] { return GetWindowLongPtr(w, GWL_STYLE); };
    EXPECT_FALSE(style() & (WS_VSCROLL | WS_HSCROLL));
    const RECT fit = preview->GetPageRect(0);
    set.click(AFX_ID_PREVIEW_ZOOMIN);
    set.click(AFX_ID_PREVIEW_ZOOMIN);
    ASSERT_EQ(preview->GetZoom(), 3);
    // Four times the fitted page: both bars, and the page starts at the
    // top-left corner with its size unchanged by the bars.
    EXPECT_TRUE(style() & WS_VSCROLL);
    EXPECT_TRUE(style() & WS_HSCROLL);
    const RECT start = preview->GetPageRect(0);
    EXPECT_NEAR(double(start.right - start.left), 4.0 * double(fit.right - fit.left), 5.0);
    RECT client;
    GetClientRect(w, &client);
    struct Step {
        UINT message;
        UINT code;
        const char* expect;  // where the page's edge must be afterwards
    };
    // The order matters, since each row is compared with where the one before left the page. The
    // second SB_LINEDOWN comes at the bottom and must not move it.
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, "down 20"}, {WM_VSCROLL, SB_PAGEDOWN, "down more"}, {WM_VSCROLL, SB_BOTTOM, "bottom"},
        {WM_VSCROLL, SB_LINEDOWN, "bottom"},  {WM_HSCROLL, SB_BOTTOM, "right"},       {WM_VSCROLL, SB_TOP, "top"},
        {WM_HSCROLL, SB_TOP, "left"},
    };
    RECT before = start;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.expect);
        // SB_TOP and SB_BOTTOM have the same values as SB_LEFT and SB_RIGHT, so they serve for the
        // horizontal bar too.
        SendMessage(w, s.message, MAKEWPARAM(s.code, 0), 0);
        const RECT now = preview->GetPageRect(0);
        const std::string e = s.expect;
        if (e == "down 20")
            EXPECT_EQ(now.top, before.top - 20);
        if (e == "down more")
            EXPECT_LT(now.top, before.top - 20);
        // At the end of the range the page's far edge and its gap meet the
        // view's edge, and further steps stay there.
        if (e == "bottom")
            EXPECT_EQ(now.bottom + 8, client.bottom);
        if (e == "right")
            EXPECT_EQ(now.right + 8, client.right);
        if (e == "top")
            EXPECT_EQ(now.top, start.top);
        if (e == "left")
            EXPECT_EQ(now.left, start.left);
        before = now;
    }
    // The wheel: a notch down is three lines.
    SendMessage(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    // The delta travels in the high word: -120 becomes 0xFF88 and is read back as signed. The page
    // was last scrolled to the top, so three lines of 20 pixels put it 60 above start.
    EXPECT_EQ(preview->GetPageRect(0).top, start.top - 60);
    // The page drawn under the button row leaves the row as it was.
    UpdateWindow(w);
    const PixelBuffer pixels = uitest::Screen::snapshot(w);
    // This point, 30 pixels in from the right edge and one below the top, lies in the button row,
    // over which the scrolled page would otherwise paint. The mask drops the top byte, which is no
    // part of the colour.
    EXPECT_EQ(pixels.pixel(client.right - 30, 1) & 0x00FFFFFF, 0x00D4D0C8u);
    // Back to the fit: no bars, nothing scrolled.
    set.click(AFX_ID_PREVIEW_ZOOMOUT);
    set.click(AFX_ID_PREVIEW_ZOOMOUT);
    EXPECT_FALSE(style() & (WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(preview->GetScrollPosition().x, 0);
    EXPECT_EQ(preview->GetScrollPosition().y, 0);
    EXPECT_EQ(preview->GetPageRect(0).top, fit.top);
    set.click(AFX_ID_PREVIEW_CLOSE);
}

TEST(PrintPreview, APageIsLaidOutOnlyWhenShown) {
    PrintSet set;
    set.view->pages = 100;
    ASSERT_TRUE(set.view->DoPrintPreview());
    CPreviewView* preview = set.preview();
    // The preview starts at page 1, so 49 clicks reach page 50 of 100.
    for (int i = 1; i < 50; ++i)
        set.click(AFX_ID_PREVIEW_NEXT);
    // The log is emptied before the forced paint, so it shows only what that paint lays out: page
    // 50 and none of the pages stepped over.
    set.view->calls.clear();
    UpdateWindow(preview->m_hWnd);
    EXPECT_EQ(preview->GetCurrentPage(), 50u);
    EXPECT_EQ(set.view->callText(), "dc50 print50");
    set.click(AFX_ID_PREVIEW_CLOSE);
}

// The page size pdfinfo reads for page 1, in whole points ("W x H"), empty
// when it reads none.
std::string pdfPageSize(const std::string& file) {
    std::smatch m;
    const std::string info = testing_support::commandOutput("pdfinfo '" + file + "' 2>/dev/null");
    if (!std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")))
        return "";
    // Rounding absorbs the fractions of metric paper: 595.28 x 841.89 becomes "595 x 842".
    return std::to_string(std::lround(std::stod(m[1]))) + " x " + std::to_string(std::lround(std::stod(m[2])));
}

// Print Setup shows the printer, the paper (size and source) and the
// orientation, no range, copies or file; what it chooses becomes the
// application's printer defaults, and Print then writes pages of that
// paper in that orientation.
TEST(ViewPrinting, PrintSetupChoosesThePaperThatPrintThenUses) {
    struct Case {
        const char* paper;
        int orientation;
        short wantPaper, wantOrientation;
        const char* wantPoints;
    };
    // A point is 1/72 inch. Legal is 8.5 by 14 inches, 612 by 1008 points, and Letter 8.5 by 11,
    // 612 by 792; landscape swaps the two numbers.
    const Case cases[] = {
        {"Legal", IDC_SETUP_LANDSCAPE, DMPAPER_LEGAL, DMORIENT_LANDSCAPE, "1008 x 612"},
        {"A4", IDC_SETUP_PORTRAIT, DMPAPER_A4, DMORIENT_PORTRAIT, "595 x 842"},
        {"Letter", IDC_SETUP_LANDSCAPE, DMPAPER_LETTER, DMORIENT_LANDSCAPE, "792 x 612"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        PrintSet set;
        set.view->pages = 1;
        std::string caption;
        // Both start at the value that fails, so the test also fails if the dialog never opens.
        bool setupControls = false, printControls = true;
        setCommonDialogAnswer([&](HWND d) {
            char text[64] = {};
            GetWindowText(d, text, sizeof text);
            caption = text;
            setupControls = true;
            for (int id :
                 {IDC_PRINT_PRINTER, IDC_SETUP_PAPER, IDC_SETUP_SOURCE, IDC_SETUP_PORTRAIT, IDC_SETUP_LANDSCAPE})
                setupControls = setupControls && IsWindowVisible(GetDlgItem(d, id));
            printControls = false;
            for (int id : {IDC_PRINT_ALL, IDC_PRINT_FROM, IDC_PRINT_COPIES, IDC_PRINT_TOFILE, IDC_PRINT_OUTPUT,
                           IDC_PRINT_BROWSE})
                printControls = printControls || GetDlgItem(d, id) != nullptr;
            // An index of -1 starts the search at the top of the list, and the exact match keeps a
            // paper from being taken for another whose name only begins the same.
            const LRESULT at = SendDlgItemMessage(d, IDC_SETUP_PAPER, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(c.paper));
            SendDlgItemMessage(d, IDC_SETUP_PAPER, CB_SETCURSEL, WPARAM(at), 0);
            CheckRadioButton(d, IDC_SETUP_PORTRAIT, IDC_SETUP_LANDSCAPE, c.orientation);
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        set.app.OnFilePrintSetup();
        EXPECT_EQ(caption, "Print Setup");
        EXPECT_TRUE(setupControls);
        EXPECT_FALSE(printControls);
        DEVMODE kept;
        ASSERT_TRUE(devModeOfBlock(set.app.m_hDevMode, &kept));
        EXPECT_EQ(kept.dmPaperSize, c.wantPaper);
        EXPECT_EQ(kept.dmOrientation, c.wantOrientation);
        EXPECT_EQ(kept.dmDefaultSource, DMBIN_AUTO);

        // This answer only accepts what the dialog already shows, so paper and orientation can
        // come only from the stored defaults.
        setCommonDialogAnswer([](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); });
        set.view->OnFilePrint();
        ASSERT_TRUE(std::filesystem::exists(set.view->output));
        if (testing_support::havePdfTools())
            EXPECT_EQ(pdfPageSize(set.view->output), c.wantPoints);
    }
}

// Print asks where the PDF printer writes: the dialog offers the document's
// name in the print folder, then in the folder printed to last.
TEST(ViewPrinting, ThePdfPrinterAsksForItsFileInTheFolderPrintedToLast) {
    PrintSet set;
    set.view->output.clear();
    set.view->pages = 1;
    std::filesystem::create_directory(set.folder.path + "/sub");
    const std::string chosen = set.folder.path + "/sub/Chosen.pdf";
    std::string offered;
    // Builds an answer that notes the offered path, then types a name or, for an empty one,
    // cancels. typed is captured by copy because the argument is gone when the dialog runs;
    // offered is shared with the test.
    auto answer = [&](const std::string& typed) {
        return [&offered, typed](HWND d) {
            char text[1024] = {};
            GetDlgItemText(d, IDC_PRINT_OUTPUT, text, sizeof text);
            offered = text;
            if (typed.empty()) {
                SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SetDlgItemText(d, IDC_PRINT_OUTPUT, typed.c_str());
            SendMessage(d, WM_COMMAND, IDOK, 0);
        };
    };
    setCommonDialogAnswer(answer(chosen));
    set.view->OnFilePrint();
    EXPECT_EQ(offered, PrintFolder() + "/Notes.pdf");
    EXPECT_TRUE(std::filesystem::exists(chosen));
    // The second dialog is cancelled because only its offer matters: the folder comes from
    // Chosen.pdf, the file name still from the document.
    setCommonDialogAnswer(answer(""));
    set.view->OnFilePrint();
    EXPECT_EQ(offered, set.folder.path + "/sub/Notes.pdf");
}

TEST(PrintPreview, AnUnknownLengthIsCountedByAskingThePages) {
    // The view does not say how many pages there are; its OnPrepareDC (the
    // default) ends the document after page 1.
    PrintSet set;
    set.view->pages = 0;
    ASSERT_TRUE(set.view->DoPrintPreview());
    // Next asks for a page 2 that does not exist, so the page stays at 1 and the button is
    // disabled.
    set.click(AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(set.preview()->GetCurrentPage(), 1u);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(set.preview()->m_hWnd, int(AFX_ID_PREVIEW_NEXT))));
    set.click(AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(set.frame->GetActiveView(), set.view);
}
