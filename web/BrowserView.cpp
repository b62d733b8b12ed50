/*
 * Hosts a web page in an MFC view, with a toolbar above it, and connects the page to the program.
 * WM_CREATE builds the web view and its event handlers, WM_SIZE places toolbar and page, and
 * WM_DESTROY drops the web view. Toolbar commands and the address box lead to Navigate and its
 * neighbours, while the web view reports back through the events: OnBeforeNavigate filters,
 * OnNavigateComplete resets the bridge and updates the address. Script calls go through bridge_,
 * whose external object is made on first use.
 */
#include "web/BrowserView.h"

#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "platform/mfc/base/CCmdUI.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "web/AutomationObjects.h"

#include <algorithm>

namespace VNT {

using win::CDocument;
using win::CView;

IMPLEMENT_DYNCREATE(CBrowserDoc, CDocument)
namespace {

// Shows the refused address's page (CBrowserView::untrusted_).
constexpr win::UINT kShowUntrustedMessage = win::WM_APP + 0x2D2;

}  // namespace

// The runtime class information lets a frame create these views from a creation context, as
// OpenPopup does with RUNTIME_CLASS.
IMPLEMENT_DYNCREATE(CBrowserView, CView)
IMPLEMENT_DYNCREATE(CIDEBrowserView, CBrowserView)
IMPLEMENT_DYNCREATE(CPlayBrowserView, CBrowserView)

std::function<std::string()>& browserBaseUrlSource() {
    // Returned by reference, so the caller can assign the source. The static is built on first use
    // and does not depend on start-up order.
    static std::function<std::string()> source;
    return source;
}

// Asks the source anew each time; without one the result is empty, and isAdSyndicator then answers
// no without asking a server.
std::string browserBaseUrl() { return browserBaseUrlSource() ? browserBaseUrlSource()() : std::string(); }

std::function<bool(const std::string&)>& openOutsideHook() {
    // The desktop's handler for the address's scheme (the user's browser).
    static std::function<bool(const std::string&)> hook = [](const std::string& url) {
        return web::openWithDesktop(url);
    };
    return hook;
}

CBrowserView::CBrowserView() = default;

CBrowserView::~CBrowserView() = default;

// The home address is fixed at construction, so a source set or changed later does not affect
// views that already exist.
CIDEBrowserView::CIDEBrowserView() { home_ = browserBaseUrl() + "/IDE/Start.aspx"; }

CPlayBrowserView::CPlayBrowserView() { home_ = browserBaseUrl() + "/Start.aspx"; }

void CBrowserView::makeWebView() {
    // The child window that carries the page starts with no size; the WM_SIZE handler gives it its
    // place.
    island_ = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 0,
                                  m_hWnd, nullptr, nullptr, nullptr);
    web::WebViewEvents events;
    // The handlers capture this, so the web view must not outlive the view object; WM_DESTROY
    // releases it.
    events.beforeNavigate = [this](const web::NavigationRequest& r, bool* cancel) { OnBeforeNavigate(r, cancel); };
    events.navigateComplete = [this](const std::string& url) { OnNavigateComplete(url); };
    events.documentComplete = [this](const std::string& url) { OnDocumentComplete(url); };
    events.elementChange = [this](int hook, const std::string& value) { OnElementChange(hook, value); };
    events.titleChange = [this](const std::string& title) { OnTitleChange(title); };
    events.commandStateChange = [this](int command, bool enabled) {
        // Back and forward states are kept here because commandEnabled reads them whenever the
        // toolbar asks.
        if (command == web::kCommandBack)
            canGoBack_ = enabled;
        else if (command == web::kCommandForward)
            canGoForward_ = enabled;
        else if (command == web::kCommandUpdate)
            toolbar_.invalidate();
    };
    // The comparison prevents a loop: if the offline page itself fails to load, it is not
    // requested again.
    events.loadFailed = [this](const std::string& url) {
        // A server that cannot be reached shows the offline page too.
        if (url != browserOfflineUrl() && view_)
            view_->navigate(browserOfflineUrl());
    };
    events.bridgeCall = [this](const web::BridgeCall& call, const std::string& pageUri, web::BridgeReply reply) {
        // Called for its effect: it makes sure the bridge has its root object before the call,
        // which would otherwise fail for lack of one.
        GetExternal();
        web::BridgeValue result;
        std::string error;
        const bool ok = bridge_.call(call, pageUri, &result, &error);
        reply(ok, result, error);
    };
    view_ = web::createWebView(island_, events);
    view_->enableExternal(true);
}

win::IDispatch* CBrowserView::GetExternal() {
    // Made on first request; without a module lock, so that a page's
    // object does not keep the server running.
    if (!bridge_.external() && !externalMade_) {
        // Set before the attempt, so a failed creation is not repeated on every later call.
        externalMade_ = true;
        win::IDispatch* external = nullptr;
        if (win::SUCCEEDED(CreateBrowserViewExternalObject(isStudioPage(), false, &external)) && external) {
            bridge_.setExternal(external);
            // setExternal took a reference of its own, so the one from the creation is given back.
            external->Release();
        }
    }
    return bridge_.external();
}

win::LRESULT CBrowserView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_CREATE: {
        const win::LRESULT r = CView::WindowProc(message, wParam, lParam);
        // The base class refused the window, so neither web view nor toolbar is made.
        if (r == -1)
            return -1;
        makeWebView();
        if (hasToolbar())
            toolbar_.create(this);
        return r;
    }
    case win::WM_SIZE: {
        // The toolbar across the top, the page below it.
        const int width = win::LOWORD(lParam);
        const int height = win::HIWORD(lParam);
        // The minimum keeps the page's height from going negative: in a view 20 high with a bar of
        // 26, top is 20 and the page gets 0.
        const int top = hasToolbar() ? std::min(toolbar_.layout(width), height) : 0;
        if (island_)
            win::SetWindowPos(island_, nullptr, 0, top, width, height - top,
                              win::SWP_NOZORDER | win::SWP_NOREDRAW | win::SWP_NOACTIVATE);
        break;
    }
    case STKWM_CONTROLCREATE: {
        auto* record = reinterpret_cast<STKCONTROLCREATE*>(lParam);
        // Returning 1 tells the bar that the record has been filled in; for other ids 0 leaves the
        // control to the bar.
        if (record && record->nId == static_cast<int>(kBrowserAddress)) {
            record->pControl = toolbar_.makeControl(record->nId);
            return 1;
        }
        return 0;
    }
    case STKWM_CONTROLNOTIFY: {
        auto* record = reinterpret_cast<STKNMHDR_CONTROL*>(lParam);
        // Executing the address box does the same as the Go button. The cast makes sure the sender
        // really is a combo box.
        if (wParam == kBrowserAddress && record && record->code == static_cast<win::UINT>(STKN_EXECUTE) &&
            dynamic_cast<CSTKControlComboBox*>(record->pControl)) {
            OnGo(toolbar_.addressText());
            return 1;
        }
        return 0;
    }
    // Posted by OnBeforeNavigate. If two refusals come before the first message is handled, the
    // first shows the later address and clears it, and the second finds it empty and does nothing.
    case kShowUntrustedMessage:
        if (view_ && !untrusted_.empty())
            view_->loadHtml(browserUntrustedPage(untrusted_), browserOfflineUrl());
        untrusted_.clear();
        return 0;
    // Reports the background as erased, since the toolbar and the page cover the view; painting it
    // first would only flicker.
    case win::WM_ERASEBKGND: return 1;
    // The web view goes while the window still exists. Later calls to Navigate, GoBack and the
    // like find view_ null and do nothing.
    case win::WM_DESTROY: view_.reset(); break;
    default: break;
    }
    return CView::WindowProc(message, wParam, lParam);
}

void CBrowserView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // A view opened by OpenPopup gets no document from its context; the cast then gives null and
    // the step is skipped.
    if (auto* doc = dynamic_cast<CBrowserDoc*>(GetDocument()))
        doc->view = this;
    if (!home_.empty())
        Navigate(home_);
}

void CBrowserView::Navigate(const std::string& url) {
    if (view_)
        view_->navigate(url);
}

void CBrowserView::GoBack() {
    if (view_)
        view_->goBack();
}

void CBrowserView::GoForward() {
    if (view_)
        view_->goForward();
}

void CBrowserView::Stop() {
    if (view_)
        view_->stop();
}

void CBrowserView::Refresh() {
    if (view_)
        view_->refresh();
}

void CBrowserView::GoHome() {
    if (!home_.empty())
        Navigate(home_);
}

void CBrowserView::OnGo(const std::string& text) {
    // The text is recorded before the navigation starts, so it stays in the list even if the page
    // is refused or cannot load.
    typed_.typed(text);
    toolbar_.remember(text);
    address_ = text;
    Navigate(text);
    toolbar_.selectAddress();
}

bool CBrowserView::commandEnabled(win::UINT id) const {
    switch (id) {
    case kBrowserBack: return canGoBack_;
    case kBrowserForward: return canGoForward_;
    // Stop is available only while a page is loading, so this answer changes without any command
    // being given.
    case kBrowserStop: return view_ && view_->busy();
    case kBrowserRefresh: return true;
    case kBrowserHome: return !home_.empty();
    case kBrowserAddress: return true;
    case kBrowserGo: return toolbar_.addressBox() != nullptr;
    default: return false;
    }
}

win::BOOL CBrowserView::OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    const bool mine = id == kBrowserBack || id == kBrowserForward || id == kBrowserStop || id == kBrowserRefresh ||
                      id == kBrowserHome || id == kBrowserGo;
    // With handlerInfo set, the framework is only asking who would handle the command, so nothing
    // may run and the base class answers.
    if (mine && !handlerInfo) {
        if (code == win::CN_UPDATE_COMMAND_UI && extra) {
            static_cast<win::CCmdUI*>(extra)->Enable(commandEnabled(id) ? win::TRUE : win::FALSE);
            return win::TRUE;
        }
        if (code == win::CN_COMMAND) {
            // The state is checked again, as a command can arrive without its button. A disabled
            // one still returns TRUE, which ends the routing without an action.
            if (!commandEnabled(id))
                return win::TRUE;
            switch (id) {
            case kBrowserBack: GoBack(); break;
            case kBrowserForward: GoForward(); break;
            case kBrowserStop: Stop(); break;
            case kBrowserRefresh: Refresh(); break;
            case kBrowserHome: GoHome(); break;
            case kBrowserGo: OnGo(toolbar_.addressText()); break;
            default: break;
            }
            return win::TRUE;
        }
    }
    return CView::OnCmdMsg(id, code, extra, handlerInfo);
}

// Runs the steps in order, and the first one that cancels ends the function. *cancel is set here
// but not cleared, so a navigation already cancelled on entry stays so.
void CBrowserView::OnBeforeNavigate(const web::NavigationRequest& r, bool* cancel) {
    // 1. Without a network every page but the offline page becomes it.
    if (!web::networkAvailable() && r.url != browserOfflineUrl()) {
        *cancel = true;
        // This navigation comes back through the same handler, where the address now equals the
        // offline page and passes the first step.
        if (view_)
            view_->navigate(browserOfflineUrl());
        return;
    }
    // 2. The trust filter.
    const std::string base = browserBaseUrl();
    if (!navigationAllowed(r.url, r.targetFrame, [&base](const std::string& url) { return isAdSyndicator(url, base); }))
        *cancel = true;
    // 3. A refused page, and any page asking for a new window, opens outside,
    // never in this view (which holds the external object). A refused page
    // that did not open outside (a page's script went there by itself, or
    // the desktop has no handler) gives the offline page saying that the
    // address is not trusted: the view is never left empty without a word.
    if (*cancel || r.targetFrame == "_blank") {
        // Saved before *cancel is overwritten, to tell a refused page from an allowed one that
        // merely wants a new window. "_blank" is a named target, so the filter lets it pass and
        // this branch catches it.
        const bool refused = *cancel;
        *cancel = true;
        // Without a user gesture the hook is not called. A refused page then leads to the notice
        // below, while an allowed "_blank" request is dropped silently.
        const bool outside = r.userGesture && openOutsideHook() && openOutsideHook()(r.url);
        // Shown once the browser has finished refusing: a load started
        // inside its decision would be cancelled with the refused one.
        if (refused && !outside && m_hWnd) {
            // The message carries no data, so the address waits in the member until the handler
            // reads it.
            untrusted_ = r.url;
            win::PostMessage(m_hWnd, kShowUntrustedMessage, 0, 0);
        }
        return;
    }
    // 4. Other sites' addresses are remembered, so the address box does not
    // show them.
    visited_.navigated(r.url);
}

void CBrowserView::OnNavigateComplete(const std::string& url) {
    // A new page holds none of the old page's objects.
    bridge_.newPage();
    // For a remembered address the box keeps its former text, such as what the user typed for
    // OnGo.
    if (!visited_.contains(url)) {
        address_ = url;
        toolbar_.setAddressText(url);
    }
}

void CBrowserView::OnTitleChange(const std::string& title) {
    // With a document the title goes through it; a popup has none, so its frame takes the title
    // directly.
    if (win::CDocument* doc = GetDocument())
        doc->SetTitle(title.c_str());
    else if (win::CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(title.c_str());
}

// Builds a frame whose context creates the view, then prepares the view before its initial update.
// The home address and any external object have to be set by then, because that update starts the
// first page.
CBrowserView* CBrowserView::OpenPopup(const win::RECT& rect, win::CWnd* parent, const std::string& url,
                                      win::IDispatch* external) {
    auto* frame = new win::CFrameWnd;
    win::CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CBrowserView);
    if (!frame->Create(nullptr, "", win::WS_OVERLAPPEDWINDOW, win::CFrameWnd::rectDefault, parent, nullptr,
                       win::WS_EX_TOOLWINDOW, &context)) {
        return nullptr;  // the frame deleted itself with its window
    }
    const win::HWND frameWindow = frame->GetSafeHwnd();
    win::SetWindowLongPtr(
        frameWindow, win::GWL_EXSTYLE,
        (win::GetWindowLongPtr(frameWindow, win::GWL_EXSTYLE) & ~win::LONG_PTR(win::WS_EX_CLIENTEDGE)) |
            win::WS_EX_TOOLWINDOW);
    // The frame made the view itself, so it is looked up by its child id. FromHandlePermanent
    // returns only an existing object, and the cast rejects a child of another class.
    auto* view =
        dynamic_cast<CBrowserView*>(win::CWnd::FromHandlePermanent(win::GetDlgItem(frame->GetSafeHwnd(), 0xE900)));
    if (!view) {
        // Destroying the window also deletes the frame object, so there is no delete here.
        frame->DestroyWindow();
        return nullptr;
    }
    if (external)
        view->SetExternal(external);
    view->SetHomeUrl(url);
    win::RECT screen = rect;
    // The two corners are converted as two points from the parent's client area to the screen:
    // with the parent's client origin at (100, 50), a left and top of (10, 10) become (110, 60).
    // Without a parent the rectangle is taken as screen coordinates.
    if (parent)
        win::MapWindowPoints(parent->GetSafeHwnd(), nullptr, reinterpret_cast<win::POINT*>(&screen), 2);
    win::SetWindowPos(frameWindow, nullptr, screen.left, screen.top, screen.right - screen.left,
                      screen.bottom - screen.top, win::SWP_NOZORDER);
    // The initial update navigates the view to its home URL and shows the frame.
    frame->InitialUpdateFrame(nullptr, win::TRUE);
    return view;
}

}  // namespace VNT
