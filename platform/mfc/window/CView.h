// CView: the pane of a frame that shows a document. It routes commands to
// itself, then to its document.
//
// A view made with a CCreateContext joins the context's document. Once the
// frame has its views, WM_INITIALUPDATE reaches each (OnInitialUpdate, by
// default OnUpdate). The frame tells its views about activation through
// OnActivateView; a press in a view makes it the frame's active view.
// A view lives by its reference count: its window holds one reference
// (given up after WM_NCDESTROY) and each message it handles one more, so a
// view whose handler destroys it is deleted only after that handler.
#pragma once

#include "platform/mfc/window/CWnd.h"

namespace win {

class CDC;
class CDocument;
class CPrintInfo;
class CPreviewView;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Points the view at a document without joining its view list.
    void SetDocument(CDocument* document) { m_pDocument = document; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    virtual void OnActivateFrame(UINT, CFrameWnd*) {}
    // Paints the document; OnPaint calls it with the paint DC.
    virtual void OnDraw(CDC*) {}

    // Printing (platform/mfc/printing/ViewPrinting.cpp). OnFilePrint (for
    // ID_FILE_PRINT and ID_FILE_PRINT_DIRECT, which skips the dialog) runs
    // OnPreparePrinting, OnBeginPrinting, then per page from GetFromPage:
    // OnPrepareDC (which may clear m_bContinuePrinting), StartPage, OnPrint,
    // EndPage; then OnEndPrinting. A "Printing" box with Cancel shows while
    // it runs; Cancel, a failed page or CPrintInfo::kPageLimit pages without
    // an end abort the document (no file is left) and say why. The view
    // maps the commands it offers (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT,
    // ID_FILE_PRINT_PREVIEW) to these handlers.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    // Screen painting passes no info. With an unknown page count (0xFFFF)
    // the default ends the loop after page 1.
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* view);
    // The printer: the dialog (the application's printer defaults filled
    // in), or those defaults alone for direct printing and preview. FALSE
    // when cancelled or no printer DC could be made.
    BOOL DoPreparePrinting(CPrintInfo* info);
    // Replaces the frame's view with a preview of the pages (CPreviewView,
    // platform/mfc/printing): OnPreparePrinting with m_bPreview set,
    // OnBeginPrinting, then OnPrepareDC and OnPrint for each page shown;
    // closing it calls OnEndPrintPreview, whose default calls
    // OnEndPrinting and gives the frame its view and bars back.
    BOOL DoPrintPreview();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Prints with `info` as OnFilePrint does; FALSE when nothing was
    // printed (cancelled, refused or failed).
    BOOL PrintWith(CPrintInfo& info);

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;
    void ActivateOnPress();

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDocument;
};

}  // namespace win
