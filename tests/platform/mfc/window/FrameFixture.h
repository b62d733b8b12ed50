// A small application for the window-layer tests: a frame with a 24-px top
// bar and a view over a document. Every command target records when its
// command map is consulted, so routing order can be read back.
#pragma once

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"

#include <map>
#include <string>
#include <vector>

namespace mfctest {

using namespace win;

constexpr UINT ID_APP_ONLY = 32771;
// No message map of the fixture has an entry for this ID, so the bar's item for it stands for a
// command without a handler.
constexpr UINT ID_NOBODY = 32772;
constexpr UINT ID_DOC_CMD = 32773;
constexpr UINT ID_VIEW_CMD = 32774;

// The names of targets whose maps were consulted while recording.
inline std::vector<std::string>*& visits() {
    // A static inside an inline function is one object across all translation units, so every test
    // file shares this pointer. Null means recording is off; a test that points it at its own
    // vector must reset it before that vector dies.
    static std::vector<std::string>* log = nullptr;
    return log;
}

template <class Base>
class Visited : public Base {
public:
    explicit Visited(const char* name) : name_(name) {}

protected:
    // The name goes into the log before the base's map is returned, so the log's order is the
    // order of lookup, and a target asked twice appears twice.
    const AFX_MSGMAP* GetMessageMap() const override {
        if (visits())
            visits()->push_back(name_);
        return Base::GetMessageMap();
    }

private:
    // Only the pointer is kept, so the text must outlive the object; FrameSet passes string
    // literals.
    const char* name_;
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("MfcTest") {}
    int appCommands = 0;
    std::vector<LONG> idleCounts;
    BOOL OnIdle(LONG count) override {
        idleCounts.push_back(count);
        return CWinApp::OnIdle(count);
    }

protected:
    void OnAppOnly() { ++appCommands; }
    DECLARE_MESSAGE_MAP()
};

class TestDoc : public CDocument {
public:
    int docCommands = 0;

protected:
    void OnDocCmd() { ++docCommands; }
    DECLARE_MESSAGE_MAP()
};

class TestView : public CView {
public:
    int viewCommands = 0;

protected:
    void OnViewCmd() { ++viewCommands; }
    DECLARE_MESSAGE_MAP()
};

// One recorded state per item the bar updates.
struct ItemState {
    // -1 means no update has set the value, which keeps it apart from 0 for disabled or unchecked.
    int enabled = -1;
    int checked = -1;
};

class BarCmdUI : public CCmdUI {
public:
    explicit BarCmdUI(ItemState* state) : state_(state) {}
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        state_->enabled = on ? 1 : 0;
    }
    void SetCheck(int check) override { state_->checked = check; }

private:
    ItemState* state_;
};

class TestBar : public CControlBar {
public:
    TestBar() {
        // In a 400×300 client this leaves the view the rectangle 0,24 to 400,300.
        m_sizeFixed = CSize(0, 24);
        m_dwStyle = CBRS_TOP;
    }
    std::vector<UINT> ids{ID_NOBODY, ID_DOC_CMD};
    std::map<UINT, ItemState> states;
    int idleUpdates = 0;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override {
        ++idleUpdates;
        for (UINT id : ids) {
            // operator[] creates the state on an ID's first update, and map nodes stay put, so the
            // pointer remains valid while later IDs are inserted.
            BarCmdUI ui(&states[id]);
            ui.m_nID = id;
            ui.DoUpdate(target, disableIfNoHandler);
        }
    }
};

class TestFrame : public CFrameWnd {
public:
    int idleUpdates = 0;
    int layouts = 0;
    int fileNew = 0;
    void RecalcLayout(BOOL notify = TRUE) override {
        ++layouts;
        CFrameWnd::RecalcLayout(notify);
    }

protected:
    void OnIdleUpdateCmdUI() override {
        ++idleUpdates;
        CFrameWnd::OnIdleUpdateCmdUI();
    }
    void OnFileNew() { ++fileNew; }
    DECLARE_MESSAGE_MAP()
};

// A child's rectangle in its frame's client coordinates.
inline RECT childRectIn(HWND frame, CWnd& child) {
    RECT r;
    child.GetWindowRect(&r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(frame, &tl);
    ScreenToClient(frame, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

// The whole set, made visible in a popup frame whose client is 400×300.
struct FrameSet {
    // Declared first, so it exists before any window is made and is destroyed after all the other
    // members.
    uitest::Screen scr{SIZE{800, 600}};
    Visited<TestApp> app{"app"};
    Visited<TestDoc> doc{"document"};
    Visited<TestFrame>* frame = new Visited<TestFrame>("frame");
    TestBar bar;
    Visited<TestView>* view = new Visited<TestView>("view");

    FrameSet() {
        RECT r{0, 0, 400, 300};
        frame->Create(nullptr, "Test", WS_POPUP, r);
        app.m_pMainWnd = frame;
        bar.CreateEx(0, nullptr, "bar", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd,
                     reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_TOOLBAR)));
        view->SetDocument(&doc);
        view->Create(nullptr, "view", WS_VISIBLE, RECT{0, 0, 10, 10}, frame, AFX_IDW_PANE_FIRST);
        frame->SetActiveView(view);
        frame->ShowWindow(SW_SHOW);
        // Both children were created at 10×10; this call gives them their real places.
        frame->RecalcLayout();
        uitest::Screen::pump();
    }
    ~FrameSet() {
        // The bar is a member, not a heap object like the frame and view, so its window is
        // destroyed here, while the frame still exists.
        bar.DestroyWindow();
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();  // deletes the frame and the view
    }
    // A copy would hold the same frame and view pointers and destroy their windows twice.
    FrameSet(const FrameSet&) = delete;
    FrameSet& operator=(const FrameSet&) = delete;

    RECT childRect(CWnd& child) const { return childRectIn(frame->m_hWnd, child); }
};

}  // namespace mfctest
