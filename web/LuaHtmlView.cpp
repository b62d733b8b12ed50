/*
 * Turns the requests of an HTML window into scripts run in its page, holding back those that need
 * a document until one is there. whenLoaded is the gate: it runs work at once, or queues it while
 * a load started by navigateTo is under way, and the queue is emptied when a document completes or
 * that load is refused. Create equips the view with its hooks, binders and callback object before
 * it publishes it through the link. detach takes this apart again, on WM_DESTROY or in the
 * destructor, after which late calls find nothing to act on.
 */
#include "web/LuaHtmlView.h"

#include "core/StandardOut.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinThread.h"
#include "platform/web/ElementHooks.h"
#include "platform/window/Windows.h"
#include "web/AutomationObjects.h"
#include "world/model/DataModel.h"

namespace VNT {

// Lets the frame make the view by itself from the runtime class that Create puts into the creation
// context.
IMPLEMENT_DYNCREATE(CLuaHtmlView, CBrowserView)

namespace {

constexpr const char* kNotLoaded = "The HtmlDocument is not loaded";

// A new window's outer size until a script resizes it.
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;

}  // namespace

// The binders' DOM calls, made as page scripts of the view; they answer
// nothing once the view is gone.
class CLuaHtmlView::PageHooks : public HtmlInputHooks {
public:
    // A plain back pointer that does not own the view; detach sets it to null, so the methods test
    // it before use.
    explicit PageHooks(CLuaHtmlView* view) : view(view) {}

    void hook(const std::string& id, int fresh, Hooked done) override {
        if (!view) {
            done(0, kNotLoaded);
            return;
        }
        // Work still waiting when the view detaches is discarded, and done is then not called at
        // all.
        view->whenLoaded([this, id, fresh, done](bool loaded) {
            // The view is looked up again because this may run long after the test above.
            web::WebView* page = view ? view->webView() : nullptr;
            if (!loaded || !page) {
                done(0, kNotLoaded);
                return;
            }
            // The answer comes later, so the inner closure captures just the id and done and needs
            // neither the hooks nor the view to exist by then.
            page->evaluate(web::hookInputScript(id, fresh), [id, done](bool ok, const std::string& result) {
                if (!ok) {
                    done(0, kNotLoaded);
                    return;
                }
                const web::HookAnswer answer = web::parseHookAnswer(result);
                switch (answer.kind) {
                // The number passed on is the page's, not fresh: with fresh 5 and an element
                // already hooked as 2, done gets 2 and an empty error. The failure cases pass 0
                // with a text.
                case web::HookAnswer::Kind::Hooked: done(answer.hook, std::string()); break;
                case web::HookAnswer::Kind::Missing: done(0, id + " not found"); break;
                case web::HookAnswer::Kind::NotInput: done(0, id + " is not an input element"); break;
                default: done(0, "attachEvent failed"); break;
                }
            });
        });
    }

    void unhook(int hook) override {
        // Does not go through whenLoaded: the script runs on whatever page is there now, and
        // without one the call does nothing.
        if (web::WebView* page = view ? view->webView() : nullptr)
            page->evaluate(web::unhookInputScript(hook), nullptr);
    }

    void setValue(int hook, const std::string& text) override {
        if (web::WebView* page = view ? view->webView() : nullptr)
            page->evaluate(web::setInputValueScript(hook, text), nullptr);
    }

    CLuaHtmlView* view;
};

CLuaHtmlView::CLuaHtmlView() = default;

// Usually the second call, after WM_DESTROY; detach accepts being run again.
CLuaHtmlView::~CLuaHtmlView() { detach(); }

CLuaHtmlView* CLuaHtmlView::Create(std::shared_ptr<DataModel> dataModel, int identity,
                                   std::shared_ptr<HtmlViewLink> link) {
    // Not deleted here: an MFC frame deletes itself when its window is destroyed, which is also
    // how the failure path below gets rid of it.
    auto* frame = new win::CFrameWnd;
    win::CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CLuaHtmlView);
    win::CWinThread* thread = win::AfxGetThread();
    win::CWnd* owner = thread ? thread->GetMainWnd() : nullptr;
    if (!frame->Create(nullptr, "", win::WS_OVERLAPPEDWINDOW, win::CFrameWnd::rectDefault, owner, nullptr, 0, &context))
        return nullptr;  // the frame deleted itself with its window
    // The frame created the view, so it is fetched back as a child window. FromHandlePermanent
    // returns an existing object and makes no temporary wrapper, and the cast gives null for
    // another class.
    auto* view =
        dynamic_cast<CLuaHtmlView*>(win::CWnd::FromHandlePermanent(win::GetDlgItem(frame->GetSafeHwnd(), 0xE900)));
    if (!view) {
        frame->DestroyWindow();
        return nullptr;
    }
    view->dataModel_ = dataModel;
    // The view owns the hooks and the binders get a weak reference, so the hooks must be stored
    // before the binders are made.
    view->hooks_ = std::make_shared<PageHooks>(view);
    view->binders_ = std::make_unique<HtmlElementBinders>(dataModel, view->hooks_);
    win::IDispatch* callback = nullptr;
    // The object returned carries a reference for the caller, given up by Release once the view
    // has been handed the object. setCallback reaches it later through GetExternal.
    if (win::SUCCEEDED(CreateLuaFunctionObject(dataModel, nullptr, identity, &callback)) && callback) {
        view->SetExternal(callback);
        callback->Release();
    }
    win::SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, kDefaultWidth, kDefaultHeight,
                      win::SWP_NOMOVE | win::SWP_NOZORDER);
    // FALSE leaves the frame hidden after its first update; DHTMLWindow::show makes it visible.
    frame->InitialUpdateFrame(nullptr, win::FALSE);
    {
        // Publishing comes last, so whoever finds the view in the link finds it with its hooks and
        // binders in place.
        std::lock_guard<std::recursive_mutex> guard(link->lock);
        link->view = view;
    }
    view->link_ = std::move(link);
    return view;
}

win::CFrameWnd* CLuaHtmlView::frame() const { return GetParentFrame(); }

void CLuaHtmlView::navigateTo(const std::string& url) {
    web::WebView* page = webView();
    // Leaving before the flags change matters: loading_ set without a load would keep later work
    // waiting for a document that never comes.
    if (!page || !page->available())
        return;
    // Both are set before Navigate, so a notification raised during that call can already be
    // matched against the awaited address.
    awaited_ = url;
    loading_ = true;
    Navigate(url);
}

void CLuaHtmlView::setBody(const std::string& html) {
    whenLoaded([this, html](bool loaded) {
        web::WebView* page = webView();
        if (!loaded || !page) {
            StandardOut::singleton()->print(MessageType::Error, "%s", kNotLoaded);
            return;
        }
        page->evaluate(web::setBodyScript(html), [](bool ok, const std::string& result) {
            if (!ok)
                StandardOut::singleton()->print(MessageType::Error, "%s", kNotLoaded);
            else if (result != "\"ok\"")
                StandardOut::singleton()->print(MessageType::Error, "The HtmlDocument does not contain a body");
        });
    });
}

void CLuaHtmlView::setCallback(const Lua::FunctionRef& function) { SetLuaFunctionTarget(GetExternal(), function); }

void CLuaHtmlView::bind(std::shared_ptr<Instance> instance, const Reflection::PropertyDescriptor* property,
                        const std::string& elementId) {
    if (binders_)
        binders_->bind(std::move(instance), property, elementId);
}

void CLuaHtmlView::unbindAll() {
    if (binders_)
        binders_->unbindAll();
}

void CLuaHtmlView::whenLoaded(std::function<void(bool)> work) {
    web::WebView* page = webView();
    // Three outcomes: no usable page runs the work with false, a load under way queues it, and
    // otherwise it runs now with loaded_, which is false until a first document has completed.
    if (!page || !page->available()) {
        work(false);
        return;
    }
    if (loading_) {
        waiting_.push_back(std::move(work));
        return;
    }
    work(loaded_);
}

void CLuaHtmlView::runWaiting() {
    std::deque<std::function<void(bool)>> ready;
    // The queue is swapped out first, so work that calls whenLoaded again adds to waiting_ and not
    // to the container being walked.
    ready.swap(waiting_);
    for (auto& work : ready)
        work(loaded_);
}

void CLuaHtmlView::OnBeforeNavigate(const web::NavigationRequest& request, bool* cancel) {
    // The blank page is the window's own (the default of "Navigate").
    if (request.url == "about:blank" && request.targetFrame.empty())
        return;
    // A refused address is only refused here: a script's window never
    // opens the user's browser.
    const std::string base = browserBaseUrl();
    // A new-window target is refused even for an address that would be allowed. The base handler
    // sees only what passes and gets the same cancel pointer, so the test further down also covers
    // a refusal made there.
    if (!navigationAllowed(request.url, request.targetFrame,
                           [&base](const std::string& url) { return isAdSyndicator(url, base); }) ||
        request.targetFrame == "_blank") {
        *cancel = true;
    } else {
        CBrowserView::OnBeforeNavigate(request, cancel);
    }
    // The load the view waited for will not come: what waited runs on the
    // document that is there.
    if (*cancel && loading_ && request.url == awaited_) {
        // Comparing with the awaited address keeps the refusal of some other address from ending
        // the wait. The flag is cleared before the work runs, so a nested whenLoaded runs at once
        // instead of queueing.
        loading_ = false;
        runWaiting();
    }
}

void CLuaHtmlView::OnDocumentComplete(const std::string& url) {
    // Both flags change before the queue runs, because runWaiting passes loaded_ to the work. The
    // listener is told last, after the waiting work has been started.
    loaded_ = true;
    loading_ = false;
    runWaiting();
    if (documentComplete)
        documentComplete(url);
}

void CLuaHtmlView::OnElementChange(int hook, const std::string& value) {
    // The binders are gone after detach, and a change event arriving then is dropped.
    if (binders_)
        binders_->elementChanged(hook, value);
}

win::LRESULT CLuaHtmlView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Detaching precedes the base class's handling, so the link already shows no view while the
    // window is being torn down.
    if (message == win::WM_DESTROY)
        detach();
    return CBrowserView::WindowProc(message, wParam, lParam);
}

void CLuaHtmlView::detach() {
    if (link_) {
        // The guard ends with this block, before the reference is dropped below; releasing the
        // last one under the lock would destroy a mutex still held.
        std::lock_guard<std::recursive_mutex> guard(link_->lock);
        link_->view = nullptr;
    }
    link_.reset();
    waiting_.clear();
    documentComplete = nullptr;
    // The hooks lose their view before the binders are destroyed, so an unhook or setValue made
    // during that destruction reaches no page. Anyone still sharing the hooks sees the null view
    // too.
    if (hooks_)
        hooks_->view = nullptr;
    binders_.reset();
    hooks_.reset();
}

}  // namespace VNT
