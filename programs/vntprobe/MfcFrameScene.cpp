/*
 * Builds a frame, a control bar and a view on a test screen, lets the application's loop idle
 * once, then sends a command and reports what was observed. The idle pass drives the bar's update,
 * which leaves its result in the bar for the last fact. Wrapped application, document, frame and
 * view classes append their names to one shared route list, which is set just around the sent
 * command, so lookups during creation and idling stay out of it. Layout, idle pass, command,
 * snapshot and teardown must keep this order.
 */
#include "MfcFrameScene.h"

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"

#include <map>

namespace VNT::Probe {

namespace {

using namespace win;

// The first id is in the application's message map alone, so routing has to pass the other targets
// before it is handled. The second is in none of the maps here, which leaves its update without a
// handler.
constexpr UINT kAppOnly = 32771;
constexpr UINT kNobody = 32772;

// The targets whose command maps were consulted while a command routes.
std::vector<std::string>* g_route = nullptr;

// Routing asks a target for its map through this virtual call, so overriding it logs the visit
// without changing the outcome. The name pointer is kept, not copied, so it must outlive the
// object; the scene passes literals.
template <class Base>
class Traced : public Base {
public:
    explicit Traced(const char* name) : name_(name) {}

protected:
    const AFX_MSGMAP* GetMessageMap() const override {
        if (g_route)
            g_route->push_back(name_);
        return Base::GetMessageMap();
    }

private:
    const char* name_;
};

class SceneApp : public CWinApp {
public:
    SceneApp() : CWinApp("MfcFrame") {}

protected:
    // The empty handler matters by existing: its map entry is what ends the route at the
    // application.
    void OnAppOnly() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SceneApp, CWinApp)
    ON_COMMAND(kAppOnly, OnAppOnly)
END_MESSAGE_MAP()

class SceneFrame : public CFrameWnd {
public:
    int idleUpdates = 0;

protected:
    void OnIdleUpdateCmdUI() override {
        ++idleUpdates;
        CFrameWnd::OnIdleUpdateCmdUI();
    }
};

// Catches the enable state that an update decides on, without needing a real menu item or button.
// The base call runs first so that its own bookkeeping is still done.
class EnableRecord : public CCmdUI {
public:
    explicit EnableRecord(int* enabled) : enabled_(enabled) {}
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        *enabled_ = on ? 1 : 0;
    }

private:
    int* enabled_;
};

class SceneBar : public CControlBar {
public:
    SceneBar() {
        // A width of 0 leaves the horizontal extent to the frame's layout; the height of 24 is
        // what pushes the view down.
        m_sizeFixed = CSize(0, 24);
        m_dwStyle = CBRS_TOP;
    }
    int idleUpdates = 0;
    // Stays -1 until an update calls Enable, then holds 0 or 1.
    int nobodyEnabled = -1;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override {
        ++idleUpdates;
        // The record lives on the stack for one update and writes through to the member, so the
        // result survives this call.
        EnableRecord ui(&nobodyEnabled);
        ui.m_nID = kNobody;
        ui.DoUpdate(target, disableIfNoHandler);
    }

protected:
    void OnPaint() {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(212, 208, 200));
        // One-pixel line along the bottom: with a client height of 24 it fills row 23.
        RECT line{r.left, r.bottom - 1, r.right, r.bottom};
        dc.FillSolidRect(&line, RGB(128, 128, 128));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SceneBar, CControlBar)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class SceneView : public CView {
protected:
    void OnPaint() {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.DrawText("view", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SceneView, CView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

std::string rectText(HWND frame, HWND child) {
    // Both corners are mapped from screen to client coordinates of the frame. Right and bottom are
    // exclusive, so a 24-pixel bar at the top ends at 24, where the view starts.
    RECT r;
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(frame, &tl);
    ScreenToClient(frame, &br);
    return std::to_string(tl.x) + "," + std::to_string(tl.y) + "," + std::to_string(br.x) + "," + std::to_string(br.y);
}

}  // namespace

bool runMfcFrameScene(std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{800, 600});
    Traced<SceneApp> app("app");
    Traced<CDocument> document("document");
    auto* frame = new Traced<SceneFrame>("frame");  // deleted with its window
    if (!frame->Create(nullptr, "Frame", WS_POPUP, RECT{0, 0, 400, 300})) {
        // Without a window there is no destruction message to delete the frame, so it is deleted
        // here.
        delete frame;
        facts->push_back("error the frame was not created");
        return false;
    }
    app.m_pMainWnd = frame;
    SceneBar bar;
    auto* view = new Traced<SceneView>("view");  // deleted with its window
    view->SetDocument(&document);
    // The 1 by 1 sizes are placeholders that the layout replaces. If the bar fails, the view's
    // creation is skipped.
    const bool made = bar.CreateEx(0, nullptr, "bar", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, frame->m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_TOOLBAR))) &&
                      view->Create(nullptr, "view", WS_VISIBLE, RECT{0, 0, 1, 1}, frame, AFX_IDW_PANE_FIRST);
    if (!made) {
        // A view that never got a window must be deleted by hand; one that did goes with the
        // frame's window.
        if (!view->m_hWnd)
            delete view;
        frame->DestroyWindow();
        facts->push_back("error the bar or the view was not created");
        return false;
    }
    // The active view is how the frame's command routing reaches the view and, through it, the
    // document.
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    uitest::Screen::pump();

    HWND frameWnd = frame->m_hWnd;
    facts->push_back("bar " + rectText(frameWnd, bar.m_hWnd));
    facts->push_back("view " + rectText(frameWnd, view->m_hWnd));

    // One idle pass of the application's own loop, which then quits.
    screen.script().call([] { PostQuitMessage(0); });
    // The quit is scripted instead of posted up front, because a quit message already waiting
    // could end the loop before it idles. This pass also fills the bar's recorded enable state.
    app.Run();
    facts->push_back("idle frame=" + std::to_string(frame->idleUpdates) + " bar=" + std::to_string(bar.idleUpdates));

    std::vector<std::string> route;
    g_route = &route;
    // SendMessage returns after the routing is over, so the list is complete and the pointer to
    // this local vector can be cleared at once.
    SendMessage(frameWnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(kAppOnly), 0), 0);
    g_route = nullptr;
    std::string line = "route " + std::to_string(kAppOnly);
    for (const std::string& target : route)
        line += " " + target;
    facts->push_back(line);
    facts->push_back(std::string("cmdui ") + std::to_string(kNobody) +
                     (bar.nobodyEnabled == 0 ? " disabled" : " enabled"));

    *pixels = uitest::Screen::snapshot(frameWnd);
    // The bar is a local object, so its window is destroyed explicitly. The frame's window follows
    // and takes the frame and view objects with it, while the document they use is still alive.
    bar.DestroyWindow();
    frame->DestroyWindow();
    return true;
}

}  // namespace VNT::Probe
