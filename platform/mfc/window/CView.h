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
