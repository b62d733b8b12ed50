// The browser control: one web page shown in an island of the window
// layer, with the navigation events the views above build on, queued
// script evaluation for DOM access and the window.external bridge.
//
// On a screen that can show pages (the X11 back end) a view is a web page
// in a GTK plug embedded in the island; every view of the process shares
// one web context (one web process). Elsewhere a view shows nothing: it
// reports the state "no web view on this screen", answers every script
// with that error and refuses navigation; nothing crashes.
#pragma once

#include "platform/web/BridgeMessage.h"
#include "platform/web/WebQueues.h"
#include "platform/window/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace web {

constexpr const char* kNoWebViewState = "no web view on this screen";
// The state of views on the X11 screen when the web engine's module could
// not be loaded.
constexpr const char* kNoWebEngineState = "the web engine could not be loaded";

// Command-state events, as numbered by the views above.
constexpr int kCommandUpdate = -1;
constexpr int kCommandForward = 1;
constexpr int kCommandBack = 2;

// Answers one bridge call: the value, or an error that rejects the page's
// Promise. May be called later, but exactly once.
using BridgeReply = std::function<void(bool ok, const BridgeValue& value, const std::string& error)>;

struct NavigationRequest {
    std::string url;
    // "_blank" for a page's request of a new window; empty otherwise.
    std::string targetFrame;
    // The program's own navigation, or one the user started (a click):
    // false for what a page's script or a frame does by itself.
    bool userGesture = true;
};

struct WebViewEvents {
    // Before a navigation (links, scripts, redirects, the program's own):
    // setting *cancel stops it.
    std::function<void(const NavigationRequest& request, bool* cancel)> beforeNavigate;
    // A load that did not reach its page (no server, no network).
    std::function<void(const std::string& url)> loadFailed;
    // The page at the address committed; the same page done loading.
    std::function<void(const std::string& url)> navigateComplete;
    std::function<void(const std::string& url)> documentComplete;
    std::function<void(const std::string& title)> titleChange;
    std::function<void(int command, bool enabled)> commandStateChange;
    std::function<void(bool busy)> busyChange;
    // The page called window.close(); the view stays.
    std::function<void()> closeRequested;
    // A window.external call, with the URI of the page that made it at the
    // time it made it. Calls are handed over one at a time in order.
    std::function<void(const BridgeCall& call, const std::string& pageUri, BridgeReply reply)> bridgeCall;
    // An input element hooked through ElementHooks changed: its hook
    // number and its new value.
    std::function<void(int hook, const std::string& value)> elementChange;
};

class WebView {
public:
    virtual ~WebView();

    // False on a screen without web views.
    virtual bool available() const = 0;
    // The island the page shows in.
    virtual win::HWND window() const = 0;

    // An empty target frame navigates this view; "_blank" asks the
    // beforeNavigate handler's owner to open it elsewhere (the view itself
    // never loads a "_blank" navigation). A navigation made while the
    // last one is still starting goes once that one has committed, failed
    // or been refused, the latest of them alone.
    virtual void navigate(const std::string& url) = 0;
    virtual void loadHtml(const std::string& html, const std::string& baseUri) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void stop() = 0;
    virtual void refresh() = 0;

    virtual std::string uri() const = 0;
    virtual std::string title() const = 0;
    virtual bool busy() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // "ready", "loading", kNoWebViewState or kNoWebEngineState.
    virtual std::string state() const = 0;

    // Evaluates the script in the page after every script asked for before
    // it; done gets its value as JSON text, or the error. A view destroyed
    // first drops its waiting scripts without calling their done.
    virtual void evaluate(std::string script, ScriptDone done) = 0;

    // Whether window.external exists in this view's pages.
    virtual void enableExternal(bool on) = 0;

    // Gives the keyboard focus to the page.
    virtual void focus() = 0;

    int id() const { return id_; }

protected:
    WebView();

private:
    int id_;
};

// A view in `island` (a child window made an island by the caller, or made
// one here when it is not yet). On the X11 screen it is a web page;
// elsewhere the view without a screen.
std::unique_ptr<WebView> createWebView(win::HWND island, WebViewEvents events);

// Whether views made now show pages (false on a screen without web views).
bool webViewsShowPages();

// The process's live views, oldest first (for the diagnostics).
std::vector<WebView*> liveWebViews();
WebView* findWebView(int id);

// Whether the network can reach the Internet, from GLib's network monitor
// (true when no monitor answers). Tests override it.
bool networkAvailable();
void overrideNetworkAvailable(int state);  // -1 real, 0 down, 1 up

// Hands the address to the desktop's handler for its scheme (the user's
// browser for web pages); false when none takes it.
bool openWithDesktop(const std::string& url);

// The pages of the "res" scheme: res://HOST/ID serves the program's HTML
// resource ID (the host names the module and is not otherwise used).
std::string resourcePageUrl(int id);
// The resource's bytes for a res:// URI; false when there is none.
bool resourcePage(const std::string& uri, std::string* html);

}  // namespace web
