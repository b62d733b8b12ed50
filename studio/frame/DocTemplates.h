// The studio's document templates and document manager. The place
// template makes studio documents in child frames, each showing a
// studio view (or, with No3D, the view of no3DViewClass); making a frame
// first makes sure the main frame exists. Every
// failed creation step leaves its text as the template's last failure, and
// a view that fails while it is being made passes its text up through the
// pending document error.
#pragma once

#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CView.h"

#include <string>

namespace VNT {

// The resource of the place template's document strings and frame.
constexpr unsigned kPlaceTemplateResource = 129;

// A document window of the studio: the first document window of the MDI
// client opens maximised, the others as they are asked to. It has no menu
// of its own, its system menu cannot restore, minimise, maximise, move or
// size it, and its view has no border.
class CChildFrame : public win::CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    void ActivateFrame(int cmdShow = -1) override;

protected:
    int OnCreate(win::LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()
};

// The frame of a studio document's game window.
class CVntChildFrame : public CChildFrame {
    DECLARE_DYNCREATE(CVntChildFrame)
};

// The view of No3D documents while the studio's panes have given none.
class CNo3DView : public win::CView {
    DECLARE_DYNCREATE(CNo3DView)
};

// The view class of studio documents opened without 3D output: the
// statistics report view once the studio's panes are registered, else
// CNo3DView. Read when the document manager is made.
win::CRuntimeClass*& no3DViewClass();

class CVntDocTemplate : public win::CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    // The main frame first (shown, or made in play mode), then the frame.
    win::CFrameWnd* CreateNewFrame(win::CDocument* document, win::CFrameWnd* other) override;
};

class CVntPlayDocTemplate : public CVntDocTemplate {
public:
    explicit CVntPlayDocTemplate(bool no3D);

    // The framework's creation with a text for every failed step.
    win::CDocument* OpenDocumentFile(const char* path, win::BOOL makeVisible = win::TRUE) override;
    void RemoveDocument(win::CDocument* document) override;

    // The one studio document handed to automation: the existing one asked
    // to save its changes and made new again (the panes following it bound
    // to its new game), or a new one. Throws std::runtime_error: "User
    // cancelled", a view's failure, or the failed step's text.
    win::CDocument* OpenPlayDocument();

    const std::string& lastFailure() const { return failure; }
    win::CDocument* playDocument() const { return play; }

private:
    win::CDocument* play = nullptr;
    std::string failure;
};

class CIDEDocManager : public win::CDocManager {
public:
    explicit CIDEDocManager(bool no3D);

    CVntPlayDocTemplate* studioTemplate() const { return studio; }
    // A new studio document; a failure (also one a view reported) is
    // logged, shown, and the half-made document closed.
    void OnFileNew() override;

private:
    CVntPlayDocTemplate* studio;
};

}  // namespace VNT
