// The view of a scriptable HTML window: a browser view without a toolbar
// in a frame of its own, whose page gets the view's callback object (a
// LuaFunction of the window's game, "await external.Call(...)") as its
// window.external, whose body a script may replace and whose input
// elements a script binds to properties (HtmlElementBinder).
//
// DOM work asked for while a navigation the view started is under way
// waits for that document, so "Navigate" followed by "Bind" binds the new
// page's element. With no document at all it fails with "The HtmlDocument
// is not loaded", printed as an error.
#pragma once

#include "web/BrowserView.h"
#include "web/HtmlElementBinder.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

class DataModel;
class Instance;
namespace Lua {
class FunctionRef;
}
namespace Reflection {
class PropertyDescriptor;
}

class CLuaHtmlView;

// What an HTML window and its view share: the view (null once it is gone)
// and the lock that guards it.
struct HtmlViewLink {
    std::recursive_mutex lock;
    CLuaHtmlView* view = nullptr;
    // The window closed: no view is made for it any more.
    bool closed = false;
};

class CLuaHtmlView : public CBrowserView {
    DECLARE_DYNCREATE(CLuaHtmlView)
public:
    CLuaHtmlView();
    ~CLuaHtmlView() override;

    // A hidden frame owned by the program's main window holding a new view
    // of the game; its page's calls run at the identity. Null when the
    // windows cannot be made.
    static CLuaHtmlView* Create(std::shared_ptr<DataModel> dataModel, int identity, std::shared_ptr<HtmlViewLink> link);

    win::CFrameWnd* frame() const;
    void navigateTo(const std::string& url);
    // Replaces the document body's markup.
    void setBody(const std::string& html);
    void setCallback(const Lua::FunctionRef& function);
    void bind(std::shared_ptr<Instance> instance, const Reflection::PropertyDescriptor* property,
              const std::string& elementId);
    void unbindAll();
    HtmlElementBinders& binders() { return *binders_; }
    // Raised with the address of each document that finished loading.
    std::function<void(const std::string& url)> documentComplete;

protected:
    bool hasToolbar() const override { return false; }
    void OnBeforeNavigate(const web::NavigationRequest& request, bool* cancel) override;
    void OnDocumentComplete(const std::string& url) override;
    void OnElementChange(int hook, const std::string& value) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    class PageHooks;
    // Runs the work now, or once the document the view is loading is there;
    // `loaded` tells whether there is a document to work on.
    void whenLoaded(std::function<void(bool loaded)> work);
    void runWaiting();
    void detach();

    std::shared_ptr<DataModel> dataModel_;
    std::shared_ptr<HtmlViewLink> link_;
    std::shared_ptr<PageHooks> hooks_;
    std::unique_ptr<HtmlElementBinders> binders_;
    std::deque<std::function<void(bool)>> waiting_;
    std::string awaited_;  // the address of the load the view started
    bool loading_ = false;
    bool loaded_ = false;
};

}  // namespace VNT
