// CCreateContext: what a frame being made for a document needs to make its
// views, handed through CREATESTRUCT's lpCreateParams (for an MDI child,
// through the MDICREATESTRUCT's lParam).
#pragma once

namespace win {

struct CRuntimeClass;
class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

}  // namespace win
