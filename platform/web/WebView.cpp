#include "platform/web/WebView.h"

#include "platform/res/Resources.h"
#include "platform/web/WebViewBackends.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace web {

namespace {

// Built on first use, so a view made during static initialization still finds the lock and the
// list ready.
std::mutex& viewsLock() {
    static std::mutex m;
    return m;
}

std::vector<WebView*>& viewList() {
    static std::vector<WebView*> views;
    return views;
}

std::atomic<int> nextViewId{1};
// Negative means no override; 1 forces the network on, and 0 or a larger number forces it off.
std::atomic<int> networkOverride{-1};

// A view on a screen that cannot show pages: it keeps the address it was
// sent to (after the navigation handler let it through) so the program's
// logic runs the same, and reports its state plainly (why no page shows).
class ScreenlessWebView final : public WebView {
public:
    ScreenlessWebView(win::HWND island, WebViewEvents events, std::string state)
        : island_(island), events_(std::move(events)), state_(std::move(state)) {}

    bool available() const override { return false; }
    win::HWND window() const override { return island_; }
    void navigate(const std::string& url) override {
        bool cancel = false;
        if (events_.beforeNavigate)
            events_.beforeNavigate(NavigationRequest{url, std::string(), true}, &cancel);
        if (!cancel)
            uri_ = url;
    }
    void loadHtml(const std::string&, const std::string& baseUri) override { uri_ = baseUri; }
    void goBack() override {}
    void goForward() override {}
    void stop() override {}
    void refresh() override {}
    std::string uri() const override { return uri_; }
    std::string title() const override { return std::string(); }
    bool busy() const override { return false; }
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    std::string state() const override { return state_; }
    void evaluate(std::string, ScriptDone done) override {
        // Answers before evaluate returns, with the state text as the error.
        if (done)
            done(false, state_);
    }
    void enableExternal(bool) override {}
    void focus() override {}

private:
    win::HWND island_;
    WebViewEvents events_;
    std::string state_;
    std::string uri_;
};

}  // namespace

WebView::WebView() : id_(nextViewId++) {
    std::lock_guard<std::mutex> lock(viewsLock());
    viewList().push_back(this);
}

WebView::~WebView() {
    std::lock_guard<std::mutex> lock(viewsLock());
    auto& v = viewList();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::unique_ptr<WebView> createWebView(win::HWND island, WebViewEvents events) {
    // Passed without a move, because the fallback below still needs the events when the screen
    // gives no view.
    if (std::unique_ptr<WebView> view = createScreenWebView(island, events))
        return view;
    return std::make_unique<ScreenlessWebView>(island, std::move(events), noPagesReason());
}

bool webViewsShowPages() { return screenShowsPages(); }

// Returns a copy, so views may come and go while the caller walks it. The lock covers the list and
// not the views: a pointer can outlive its view.
std::vector<WebView*> liveWebViews() {
    std::lock_guard<std::mutex> lock(viewsLock());
    return viewList();
}

WebView* findWebView(int id) {
    std::lock_guard<std::mutex> lock(viewsLock());
    for (WebView* v : viewList())
        if (v->id() == id)
            return v;
    return nullptr;
}

bool networkAvailable() {
    int forced = networkOverride.load();
    if (forced >= 0)
        return forced == 1;
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    return !monitor || g_network_monitor_get_network_available(monitor);
}

void overrideNetworkAvailable(int state) { networkOverride = state; }

bool openWithDesktop(const std::string& url) {
    GError* error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    if (error)
        g_error_free(error);
    return opened;
}

std::string resourcePageUrl(int id) { return "res://vantor/" + std::to_string(id); }

bool resourcePage(const std::string& uri, std::string* html) {
    const std::string scheme = "res://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return false;
    std::size_t slash = uri.find('/', scheme.size());
    if (slash == std::string::npos)
        return false;
    std::string digits = uri.substr(slash + 1);
    // Only a plain number of at most five digits names a resource.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Five digits cannot overflow a long, but they can exceed 16 bits: 99999 gets this far and is
    // refused here, while 00101 counts as 101.
    long id = std::strtol(digits.c_str(), nullptr, 10);
    if (id <= 0 || id > 0xFFFF)
        return false;
    const win::BYTE* data = nullptr;
    win::DWORD size = 0;
    if (!win::findResourceBytes(win::applicationResourceModule(), win::MAKEINTRESOURCE(unsigned(id)), win::RT_HTML,
                                &data, &size))
        return false;
    // Copied by size, so zero bytes inside the page survive. On every failure above, html is left
    // untouched.
    html->assign(reinterpret_cast<const char*>(data), size);
    return true;
}

}  // namespace web
