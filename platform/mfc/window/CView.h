// CView: the pane of a frame that shows a document. It routes commands to
// itself, then to its document.
#pragma once

#include "platform/mfc/window/CWnd.h"

namespace win {

class CDocument;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;

    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* document) { m_pDocument = document; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    // Views are owned by their windows: the object goes with the window.
    void PostNcDestroy() override { delete this; }

    CDocument* m_pDocument = nullptr;
};

}  // namespace win
