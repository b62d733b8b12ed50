/*
 * Shows the toolbox page in a web view and keeps the keyboard focus out of it. The toolbox window
 * holds an island window, and the view is made inside that island while WM_CREATE is handled, so
 * navigation works only between WM_CREATE and WM_DESTROY. Calls from the page go through the
 * bridge to the external object, and a finished navigation makes the bridge drop what the old page
 * held. Both windows answer focus and mouse messages by passing the focus to the same target.
 */
#include "web/WebToolbox.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "web/BrowserNavigation.h"
#include "web/BrowserView.h"

namespace VNT {

namespace {

// The island the toolbox's page shows in. The page's own clicks ask the
// embedder for the focus, which lands here: it goes on to the toolbox's
// focus target instead.
class WebToolboxIsland : public win::CWnd {
public:
    explicit WebToolboxIsland(CWebToolbox& toolbox) : toolbox_(toolbox) {}

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        switch (message) {
        case win::WM_SETFOCUS:
        case win::WM_LBUTTONUP:
            // The default handling runs first so that the focus change made afterwards is the one
            // that lasts.
            CWnd::WindowProc(message, wParam, lParam);
            toolbox_.focusTheTarget();
            return 0;
        // MA_NOACTIVATE keeps the window inactive but still lets the click through to the page.
        case win::WM_MOUSEACTIVATE: toolbox_.focusTheTarget(); return win::MA_NOACTIVATE;
        // Claims the background is already erased, so nothing is painted under the page.
        case win::WM_ERASEBKGND: return 1;
        default: break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // The toolbox holds this window in island_ and so outlives it.
    CWebToolbox& toolbox_;
};

const char kNoSitePage[] =
    "<html><body style=\"font: 13px sans-serif; margin: 12px\"><p>The toolbox shows the parts and models of the "
    "site the studio works with.</p><p>Start the studio with <b>-BaseUrl</b> followed by the site's address "
    "(for example <code>vantor -BaseUrl http://www.example.com</code>) to fill it.</p></body></html>";

}  // namespace

CWebToolbox::CWebToolbox() = default;

CWebToolbox::~CWebToolbox() = default;

std::string CWebToolbox::toolboxUrl() { return browserBaseUrl() + "/IDE/ClientToolbox.aspx"; }

std::string CWebToolbox::categoryUrl(int category) { return toolboxUrl() + "?Category=" + std::to_string(category); }

// The window starts with no size; its owner's later resize reaches the island through WM_SIZE. The
// island and the view already exist when this returns true, since WM_CREATE is handled inside
// CreateEx.
bool CWebToolbox::CreateToolbox(win::CWnd* parent, win::UINT id) {
    const char* cls = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
    // For a child window the menu argument carries the control's id.
    return CreateEx(0, cls, "Toolbox", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN, 0, 0, 0, 0,
                    parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<win::HMENU>(static_cast<win::UINT_PTR>(id)));
}

void CWebToolbox::focusTheTarget() {
    // The target belongs to someone else and may be destroyed at any time, hence the IsWindow
    // test. A target that already has the focus is left alone, which spares it needless focus
    // messages.
    if (focusTarget_ && win::IsWindow(focusTarget_) && win::GetFocus() != focusTarget_)
        win::SetFocus(focusTarget_);
}

void CWebToolbox::SetExternal(win::IDispatch* external) {
    // Setting the same object again must not drop the objects the current page still uses.
    if (external == bridge_.external())
        return;
    bridge_.newPage();
    bridge_.setExternal(external);
}

win::IDispatch* CWebToolbox::GetExternal() {
    focusTheTarget();
    return bridge_.external();
}

void CWebToolbox::OnInitialUpdate() { navigate(toolboxUrl()); }

void CWebToolbox::InitialUpdateLater() {
    // Posting, not sending, lets the caller finish placing the window before the page loads.
    // Without a window the request is dropped.
    if (m_hWnd)
        win::PostMessage(m_hWnd, kInitialUpdateLater, 0, 0);
}

void CWebToolbox::ShowCategory(int category) { navigate(categoryUrl(category)); }

void CWebToolbox::navigate(const std::string& url) {
    // There is no view before WM_CREATE or after WM_DESTROY, and a request made then is dropped,
    // not remembered.
    if (!view_)
        return;
    // The toolbox's pages come from the site: without its address there is
    // nothing to load, and the panel says what it needs instead of staying
    // blank.
    if (browserBaseUrl().empty()) {
        view_->loadHtml(kNoSitePage, "about:blank");
        return;
    }
    view_->navigate(url);
}

win::LRESULT CWebToolbox::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_CREATE: {
        // An answer of -1 to WM_CREATE makes the creation fail, so CreateToolbox returns false.
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        auto island = std::make_unique<WebToolboxIsland>(*this);
        if (!island->CreateEx(0, win::AfxRegisterWndClass(0), "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                              nullptr))
            return -1;
        island_ = std::move(island);
        web::WebViewEvents events;
        events.beforeNavigate = [](const web::NavigationRequest& r, bool* cancel) {
            // The base URL is read at each navigation, so the filter follows a change of site.
            const std::string base = browserBaseUrl();
            // A new window is never opened from the toolbox.
            if (r.targetFrame == "_blank" || !navigationAllowed(r.url, r.targetFrame, [&base](const std::string& url) {
                    return isAdSyndicator(url, base);
                }))
                *cancel = true;
        };
        events.navigateComplete = [this](const std::string&) {
            // A new page holds none of the old page's objects.
            bridge_.newPage();
        };
        events.bridgeCall = [this](const web::BridgeCall& call, const std::string& pageUri, web::BridgeReply reply) {
            // Called only for its effect on the focus: a page that calls out has usually just been
            // clicked. The bridge finds the external object itself.
            GetExternal();
            web::BridgeValue result;
            std::string error;
            const bool ok = bridge_.call(call, pageUri, &result, &error);
            reply(ok, result, error);
        };
        // The view needs the island's window handle, so the island has to be created first.
        view_ = web::createWebView(island_->GetSafeHwnd(), events);
        view_->enableExternal(true);
        return 0;
    }
    case win::WM_SIZE:
        // The island fills the client area, whose width is in the low word and height in the high
        // word.
        if (island_ && island_->GetSafeHwnd())
            win::MoveWindow(island_->GetSafeHwnd(), 0, 0, win::LOWORD(lParam), win::HIWORD(lParam), win::TRUE);
        break;
    case win::WM_ERASEBKGND: return 1;
    case kInitialUpdateLater: OnInitialUpdate(); return 0;
    case win::WM_MOUSEACTIVATE:
        // Clicking the toolbox never activates it.
        focusTheTarget();
        return win::MA_NOACTIVATE;
    case win::WM_SETFOCUS:
    case win::WM_LBUTTONUP:
    case win::WM_ACTIVATE: {
        // As in the island, the default handling goes first and its result is kept, because moving
        // the focus must come last.
        const win::LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        focusTheTarget();
        return r;
    }
    case win::WM_GETMINMAXINFO: {
        const win::LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        // The base call fills in the defaults first; then the maximized height alone is cut to 50
        // pixels.
        if (auto* info = reinterpret_cast<win::MINMAXINFO*>(lParam))
            info->ptMaxSize.y = 50;
        return r;
    }
    // The view's callbacks hold a pointer to this object, so the view goes now, before
    // PostNcDestroy deletes the object.
    case win::WM_DESTROY: view_.reset(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Runs after the window's last message, so the toolbox must be made with new and not used once its
// window is destroyed.
void CWebToolbox::PostNcDestroy() { delete this; }

}  // namespace VNT
