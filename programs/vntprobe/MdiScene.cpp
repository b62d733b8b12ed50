/*
 * Runs an MDI application from start to finish inside one call: it makes a frame, opens three
 * documents through a template, reads facts from the live windows, plays a key chord through the
 * message loop and copies the painted frame. The document, view and child frame classes are
 * created by the template from their runtime classes, so the scene finds them again through the
 * documents. The order matters, since each fact describes the windows at that moment and the
 * pixels must be copied before the frame is destroyed.
 */
#include "MdiScene.h"
#include "TitleView.h"

#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CSplitterWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"

#include <optional>
#include <utility>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr int kKeyF6 = 0x75;

class SceneDoc : public CDocument {
    DECLARE_DYNCREATE(SceneDoc)
};
IMPLEMENT_DYNCREATE(SceneDoc, CDocument)

class SceneView : public TitleView {
    DECLARE_DYNCREATE(SceneView)
public:
    int initialUpdates = 0;
    // Counts the call before passing it on, so initialUpdates can report how often each view
    // received it.
    void OnInitialUpdate() override {
        ++initialUpdates;
        TitleView::OnInitialUpdate();
    }
};
IMPLEMENT_DYNCREATE(SceneView, TitleView)

// The second document's frame splits its pane in two rows.
class SceneChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(SceneChild)
public:
    CSplitterWnd splitter;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override {
        auto* notes = context ? dynamic_cast<CMultiDocTemplate*>(context->m_pNewDocTemplate) : nullptr;
        // The template counts an untitled document only after its frame is made, so the value here
        // is the number opened earlier: 0 for Doc1, 1 for Doc2, 2 for Doc3. Only Doc2 takes the
        // splitter path.
        if (!notes || notes->m_nUntitledCount != 1)
            return CMDIChildWnd::OnCreateClient(cs, context);
        // Both panes use the template's view class on the same document, which gives Doc2 two
        // views. The chain stops at the first failure, and a false result fails the creation of
        // the child frame.
        return splitter.CreateStatic(this, 2, 1) &&
               splitter.CreateView(0, 0, context->m_pNewViewClass, SIZE{0, 100}, context) &&
               splitter.CreateView(1, 0, context->m_pNewViewClass, SIZE{0, 0}, context);
    }
};
IMPLEMENT_DYNCREATE(SceneChild, CMDIChildWnd)

class SceneApp : public CWinApp {
public:
    SceneApp() : CWinApp("MDI") {}
};

std::string activeTitle(CMDIFrameWnd* frame) {
    CMDIChildWnd* child = frame->MDIGetActive();
    return child ? windowText(child->m_hWnd) : std::string("none");
}

// Equal counts collapse to one number: 1 and 1 give "1", while 1 and 0 give "1,0". A document
// without views gives an empty string, because first stays -1.
std::string initialUpdates(CDocument* document) {
    std::string counts;
    bool same = true;
    int first = -1;
    for (POSITION p = document->GetFirstViewPosition(); p;) {
        auto* view = dynamic_cast<SceneView*>(document->GetNextView(p));
        const int n = view ? view->initialUpdates : 0;
        if (first < 0)
            first = n;
        same = same && n == first;
        counts += (counts.empty() ? "" : ",") + std::to_string(n);
    }
    return same && first >= 0 ? std::to_string(first) : counts;
}

}  // namespace

bool runMdiScene(std::vector<std::string>* facts, PixelBuffer* pixels, bool onInstalledScreen) {
    // Declared before the application, so a headless screen outlives it when the function returns.
    std::optional<uitest::Screen> headless;
    if (!onInstalledScreen)
        headless.emplace(SIZE{800, 600});
    SceneApp app;
    auto* frame = new CMDIFrameWnd;  // deleted with its window
    if (!frame->Create(nullptr, "MDI", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480})) {
        facts->push_back("error the frame was not created");
        return false;
    }
    app.m_pMainWnd = frame;
    auto* docs = new CMultiDocTemplate(1, RUNTIME_CLASS(SceneDoc), RUNTIME_CLASS(SceneChild), RUNTIME_CLASS(SceneView));
    // The second field is the document name, from which the template builds the default titles
    // Doc1, Doc2 and Doc3.
    docs->m_strDocStrings = "\nDoc\nDoc\n\n\n\n";
    app.AddDocTemplate(docs);
    std::vector<CDocument*> opened;
    for (int i = 0; i < 3; ++i) {
        CDocument* document = docs->OpenDocumentFile(nullptr);
        if (!document) {
            facts->push_back("error a document was not opened");
            app.CloseAllDocuments(TRUE);
            frame->DestroyWindow();
            return false;
        }
        opened.push_back(document);
    }
    frame->MDICascade();
    uitest::Screen::pump();

    int children = 0;
    for (HWND h = GetWindow(frame->m_hWndMDIClient, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        ++children;
    facts->push_back("mdi children=" + std::to_string(children) + " active=" + activeTitle(frame));
    std::string line = "initialupdate";
    for (CDocument* document : opened)
        line += " " + std::string(document->GetTitle()) + "=" + initialUpdates(document);
    facts->push_back(line);
    // opened[1] is Doc2. The parent frame of its first view is the child window that owns the
    // splitter; if that lookup fails, both splitter numbers are reported as 0.
    POSITION p = opened[1]->GetFirstViewPosition();
    CView* view = opened[1]->GetNextView(p);
    auto* child = view ? dynamic_cast<SceneChild*>(view->GetParentFrame()) : nullptr;
    int row0 = 0, rowMin = 0;
    if (child && child->splitter.m_hWnd)
        child->splitter.GetRowInfo(0, row0, rowMin);
    facts->push_back("splitter rows=" + std::to_string(child ? child->splitter.GetRowCount() : 0) +
                     " row0=" + std::to_string(row0));

    // Ctrl+F6 through the application's own loop, which then quits: the
    // keys enter as input does on any screen, and WM_QUIT comes after them.
    for (const auto& [vk, down] : {std::pair{VK_CONTROL, true}, std::pair{kKeyF6, true}, std::pair{kKeyF6, false},
                                   std::pair{VK_CONTROL, false}}) {
        // Ctrl goes down before F6 and comes up after it, so F6 arrives while Ctrl is held.
        RawInput key;
        key.kind = down ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
        key.vk = vk;
        injectInput(key);
    }
    // Without a pending quit, Run would go on waiting for messages and the scene would not return.
    PostQuitMessage(0);
    app.Run();
    facts->push_back("mdinext active=" + activeTitle(frame));

    UpdateWindow(frame->m_hWnd);
    uitest::Screen::pump();
    // The surface belongs to the frame's window, so its contents are copied before DestroyWindow.
    const PixelBuffer* buffer = topLevelSurface(frame->m_hWnd);
    *pixels = buffer ? *buffer : PixelBuffer();
    app.CloseAllDocuments(TRUE);
    frame->DestroyWindow();
    return true;
}

}  // namespace VNT::Probe
