/*
 * Prints a three-page demo view to a PDF file, then opens and closes its print preview, adding a
 * fact for each stage. The view's printing callbacks log their names and draw the pages, and the
 * scene counts and joins that log once PrintWith() returns. The frame, bar and view must exist and
 * the view be active before printing, and the preview is tried only after printing has succeeded.
 * The frame and view are deleted with their windows, while the bar, document and application live
 * on the stack.
 */
#include "PrintScene.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/printing/CPreviewView.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <cstdio>

namespace VNT::Probe {

namespace {

using namespace win;

// An empty bar along the frame's top, there so that the scene can check that it is visible again
// after the preview.
class PrintSceneBar : public CControlBar {
public:
    PrintSceneBar() {
        m_sizeFixed = CSize(0, 24);
        m_dwStyle = CBRS_TOP;
    }
    // CControlBar leaves this to its derived classes; with no controls on the bar there is nothing
    // to update.
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

// The demo view: three pages, each step of the loop written down.
class PagesDemoView : public CView {
public:
    std::string output;
    // Callback names in call order. The scene reads them before the preview, which may call the
    // same methods again.
    std::vector<std::string> loop;
    // Horizontal and vertical pixels per inch, then width and height in pixels; all stay 0 if
    // printing never begins.
    int devcaps[4] = {};

    BOOL OnPreparePrinting(CPrintInfo* info) override {
        loop.push_back("OnPreparePrinting");
        // The page range and output file have to be in info before DoPreparePrinting() sets up the
        // job from it.
        info->SetMaxPage(3);
        info->m_strOutput = output.c_str();
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC* dc, CPrintInfo*) override {
        loop.push_back("OnBeginPrinting");
        const int indexes[4] = {LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES};
        for (int i = 0; i < 4; ++i)
            devcaps[i] = dc->GetDeviceCaps(indexes[i]);
    }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
        // The framework also calls this with a null info when it paints the screen, which is not a
        // step of the print loop.
        if (info)
            loop.push_back("OnPrepareDC");
        CView::OnPrepareDC(dc, info);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        loop.push_back("OnPrint");
        // Margins and font are scaled by this one figure, so at 600 pixels per inch the frame lies
        // 600 pixels inside the drawing area.
        const int inch = dc->GetDeviceCaps(LOGPIXELSX);
        const RECT& area = info->m_rectDraw;
        // Without the hollow brush, Rectangle() would also fill the inside of the frame.
        dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(area.left + inch, area.top + inch, area.right - inch, area.bottom - inch);
        // A 14-point heading.
        LOGFONT heading14;
        // A negative height asks for the character height without internal leading. Points are
        // 1/72 inch, so 600 pixels per inch gives 14 * 600 / 72 = 116, rounded down.
        heading14.lfHeight = -(14 * inch / 72);
        heading14.lfWeight = FW_BOLD;
        std::snprintf(heading14.lfFaceName, sizeof heading14.lfFaceName, "%s", "Arial");
        CFont font;
        font.CreateFontIndirect(&heading14);
        CFont* old = dc->SelectObject(&font);
        const std::string title = "Page " + std::to_string(info->m_nCurPage) + " of 3";
        // From a third of an inch down to the frame's top edge: 200 to 600 pixels below the area's
        // top at 600 per inch.
        RECT heading{area.left, area.top + inch / 3, area.right, area.top + inch};
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText(title.c_str(), -1, &heading, DT_CENTER | DT_SINGLELINE);
        // The old font goes back first, because font is destroyed at the end of this method and
        // must not still be selected then.
        dc->SelectObject(old);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { loop.push_back("OnEndPrinting"); }
    // Paints the window only; OnPrint() draws the printed pages without calling it.
    void OnDraw(CDC* dc) override {
        RECT r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(255, 255, 255));
        dc->DrawText("three pages", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

}  // namespace

bool runPrintScene(const std::string& pdf, std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{800, 600});
    CWinApp app("PrintScene");
    CDocument document;
    document.SetTitle("Three pages");
    auto* frame = new CFrameWnd();  // deleted with its window
    if (!frame->Create(nullptr, "Print", WS_POPUP, RECT{0, 0, 640, 480})) {
        delete frame;
        facts->push_back("error the frame was not created");
        return false;
    }
    app.m_pMainWnd = frame;
    PrintSceneBar bar;
    auto* view = new PagesDemoView();  // deleted with its window
    view->SetDocument(&document);
    view->output = pdf;
    // Both are made 1 by 1 because RecalcLayout() sizes them later, finding them by these standard
    // ids. If the bar fails, the view's window is not tried.
    const bool made = bar.CreateEx(0, nullptr, "bar", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, frame->m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_TOOLBAR))) &&
                      view->Create(nullptr, "view", WS_VISIBLE, RECT{0, 0, 1, 1}, frame, AFX_IDW_PANE_FIRST);
    if (!made) {
        // A view that never got a window has nothing to delete it, so that is done by hand; one
        // with a window goes with the frame.
        if (!view->m_hWnd)
            delete view;
        frame->DestroyWindow();
        facts->push_back("error the bar or the view was not created");
        return false;
    }
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    uitest::Screen::pump();

    // A file that cannot be written is reported in a message box: OK it.
    screen.answerNextMessageBox(IDOK);
    CPrintInfo info;
    // Direct printing skips the print dialog, which would wait for an answer.
    info.m_bDirect = TRUE;
    const BOOL printed = view->PrintWith(info);
    int pages = 0;
    for (const std::string& step : view->loop)
        pages += step == "OnPrint";
    facts->push_back("pages " + std::to_string(pages));
    facts->push_back("devcaps " + std::to_string(view->devcaps[0]) + " " + std::to_string(view->devcaps[1]) + " " +
                     std::to_string(view->devcaps[2]) + " " + std::to_string(view->devcaps[3]));
    facts->push_back("loop " + joined(view->loop));
    // Checked only after the log has been reported, so a failed run still shows how far the loop
    // came.
    if (!printed) {
        facts->push_back("error the pages were not printed");
        bar.DestroyWindow();
        frame->DestroyWindow();
        return false;
    }
    facts->push_back("pdf " + std::string(pdf.empty() ? "(spool folder)" : pdf));

    bool ok = view->DoPrintPreview() != FALSE;
    // The preview takes the demo view's place as the active view; if it did not, the cast gives
    // null.
    auto* preview = dynamic_cast<CPreviewView*>(frame->GetActiveView());
    if (!ok || !preview) {
        facts->push_back("error the preview did not show");
        bar.DestroyWindow();
        frame->DestroyWindow();
        return false;
    }
    // The preview opens on page 1, so one Next command leads to page 2.
    SendMessage(preview->m_hWnd, WM_COMMAND, MAKEWPARAM(int(AFX_ID_PREVIEW_NEXT), 0), 0);
    UpdateWindow(frame->m_hWnd);
    uitest::Screen::pump();
    facts->push_back("preview page=" + std::to_string(preview->GetCurrentPage()) +
                     " zoom=" + std::to_string(preview->GetZoom()));
    *pixels = uitest::Screen::snapshot(frame->m_hWnd);

    SendMessage(preview->m_hWnd, WM_COMMAND, MAKEWPARAM(int(AFX_ID_PREVIEW_CLOSE), 0), 0);
    uitest::Screen::pump();
    const bool barsBack = IsWindowVisible(bar.m_hWnd) != FALSE;
    // The demo view has to be the active view again as well as visible.
    const bool viewBack = frame->GetActiveView() == view && IsWindowVisible(view->m_hWnd);
    facts->push_back(std::string("preview-closed ") + (barsBack ? "bars-restored" : "bars-lost") +
                     (viewBack ? "" : " view-lost"));
    ok = barsBack && viewBack;
    // Once the frame's window is destroyed, neither frame nor view may be used, as both objects
    // are deleted with their windows.
    bar.DestroyWindow();
    frame->DestroyWindow();
    return ok;
}

}  // namespace VNT::Probe
