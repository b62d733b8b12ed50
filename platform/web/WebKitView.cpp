// The web view on the X11 screen: a WebKit page in a GTK plug inside the
// view's island (platform/gtk). Built as the web engine's module, which the
// library loads the first time it makes a view (WebEngineLoader.cpp); its
// entry point is all it exports.
#include "platform/web/WebViewBackends.h"

#include "platform/gtk/GtkIsland.h"

#include "platform/web/ElementHooks.h"
#include "platform/win/CloseSignals.h"

#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>

namespace web {

namespace {

// The script that gives every top-level page its window.external: each
// member access is a message to the program and its answer a Promise.
// `await external.IsVantorIDE` reads a property, `await external.GetApp()`
// calls a method; objects the program hands back are proxies of the same
// kind. A call the program would not take (a message past its size bound,
// more calls than it holds at once) is refused here, so that every Promise
// is settled: externalScript() passes the bounds.
constexpr const char* kExternalScript = R"JS(
(function (maxMessage, maxPending) {
  if (!window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.vntExternal) return;
  var port = window.webkit.messageHandlers.vntExternal;
  var pending = new Map();
  var next = 1;
  function wrap(v) {
    if (v === undefined || v === null) return null;
    if (typeof v === 'function' || typeof v === 'object') {
      var h = v.__vntHandle;
      if (typeof h === 'number') return { handle: h };
      throw new TypeError('only numbers, texts, booleans and the program\'s objects can be passed');
    }
    return v;
  }
  function send(handle, member, kind, args) {
    return new Promise(function (resolve, reject) {
      var id = next++;
      var message;
      try {
        message = JSON.stringify({ call: id, handle: handle, member: member, kind: kind, args: args.map(wrap) });
      } catch (e) { reject(e); return; }
      if (message.length > maxMessage ||
          (message.length * 3 > maxMessage && new TextEncoder().encode(message).length > maxMessage)) {
        reject(new Error('the call is too large'));
        return;
      }
      if (pending.size >= maxPending) {
        reject(new Error('too many external calls are waiting'));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      port.postMessage(message);
    });
  }
  function unwrap(v) {
    if (v && typeof v === 'object' && typeof v.handle === 'number') return proxy(v.handle);
    return v;
  }
  function proxy(handle) {
    return new Proxy(function () {}, {
      get: function (target, name) {
        if (name === '__vntHandle') return handle;
        if (typeof name !== 'string' || name === 'then') return undefined;
        var member = function () { return send(handle, name, 'call', Array.prototype.slice.call(arguments)); };
        member.then = function (ok, bad) { return send(handle, name, 'get', []).then(ok, bad); };
        return member;
      },
      set: function (target, name, value) {
        if (typeof name === 'string') send(handle, name, 'put', [value]);
        return true;
      }
    });
  }
  Object.defineProperty(window, '__vntExternal', { value: Object.freeze({
    settle: function (id, ok, value) {
      var p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      if (ok) p.resolve(unwrap(value)); else p.reject(new Error(value));
    }
  }) });
  Object.defineProperty(window, 'external', { value: proxy(0), configurable: false });
})
)JS";

// The page's share: the call with the program and the ones queued.
std::string externalScript() {
    return std::string(kExternalScript) + "(" + std::to_string(kBridgeMessageMax) + ", " +
           std::to_string(kBridgeQueueLimit + 1) + ");";
}

WebKitWebContext* sharedContext = nullptr;

void serveResourceScheme(WebKitURISchemeRequest* request, gpointer) {
    std::string html;
    if (!resourcePage(webkit_uri_scheme_request_get_uri(request), &html)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page in the program");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GBytes* bytes = g_bytes_new(html.data(), html.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(html.size()), "text/html");
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// GTK, and the one web context (one web process for every view); false
// when GTK cannot start.
bool startWebKit() {
    if (sharedContext)
        return true;
    if (!win::startGtk())
        return false;
    // The engine starts its processes from this thread: they start with no
    // signal blocked, as from a shell, and the program's close still comes
    // in order.
    win::passCloseSignalsToWatch();
    sharedContext = webkit_web_context_new();
    webkit_web_context_set_cache_model(sharedContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(sharedContext, "res", serveResourceScheme, nullptr, nullptr);
    // Pages of the program are trusted as local ones and reach no other scheme.
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(sharedContext), "res");
    return true;
}

// window.close() of a top-level page reaches the program whatever the page's
// history (the engine itself lets a page close its window only while its
// history holds one page); the program decides what closing means.
constexpr const char* kCloseScript = R"JS(
(function () {
  if (!window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.vntClose) return;
  var port = window.webkit.messageHandlers.vntClose;
  window.close = function () { port.postMessage(''); };
})();
)JS";

// The engine's shared script context of this process, which holds the
// values of script results and page messages, is kept for the whole run:
// released, it is torn down from an idle callback, and that teardown trips
// the sanitized build's checks on the standard library it shares with us.
void keepScriptContext(JSCValue* value) {
    static JSCContext* kept = nullptr;
    if (!kept && value)
        kept = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
}

class WebKitView final : public WebView {
public:
    WebKitView(win::HWND island, const WebViewEvents& events)
        : island_(island), events_(events), scripts_([this](const std::string& s) { runScript(s); }) {
        content_ = webkit_user_content_manager_new();
        g_signal_connect(content_, "script-message-received::vntExternal", G_CALLBACK(onBridgeMessage), this);
        webkit_user_content_manager_register_script_message_handler(content_, "vntExternal");
        g_signal_connect(content_, "script-message-received::vntClose", G_CALLBACK(onCloseMessage), this);
        webkit_user_content_manager_register_script_message_handler(content_, "vntClose");
        g_signal_connect(content_, "script-message-received::vntElement", G_CALLBACK(onElementMessage), this);
        webkit_user_content_manager_register_script_message_handler(content_, "vntElement");
        installScripts();
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedContext, "user-content-manager",
                                             content_, nullptr));
        g_object_ref_sink(view_);
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
        g_signal_connect(view_, "notify::title", G_CALLBACK(onTitle), this);
        g_signal_connect(view_, "close", G_CALLBACK(onClose), this);
        g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(onHistory), this);
        // A window not shown yet has no X window: the page loads meanwhile
        // and shows once the island has one.
        plug_ = std::make_unique<win::IslandPlug>(island_, GTK_WIDGET(view_));
    }

    ~WebKitView() override {
        // Waiting scripts go unanswered: their callbacks may belong to
        // whoever is destroying the view.
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
        g_signal_handlers_disconnect_by_data(content_, this);
        webkit_user_content_manager_unregister_script_message_handler(content_, "vntExternal");
        webkit_user_content_manager_unregister_script_message_handler(content_, "vntClose");
        webkit_user_content_manager_unregister_script_message_handler(content_, "vntElement");
        if (failedIdle_)
            g_source_remove(failedIdle_);
        if (waitingSource_)
            g_source_remove(waitingSource_);
        plug_.reset();
        g_object_unref(view_);
        g_object_unref(content_);
    }

    bool available() const override { return true; }
    win::HWND window() const override { return island_; }
    // The engine can lose both of two loads of the program made back to
    // back (the second before the first has committed, as while its web
    // process starts): the view then stays empty and idle. So a load made
    // while the program's last is still starting waits, the latest alone,
    // until that one commits, fails or is refused, or kStartingBound has
    // passed, and then replaces it.
    void navigate(const std::string& url) override {
        if (starting_) {
            waiting_ = url;
            hasWaiting_ = true;
            if (!waitingSource_)
                waitingSource_ = g_timeout_add(kStartingBound, startWaiting, this);
            return;
        }
        start(url);
    }
    void loadHtml(const std::string& html, const std::string& baseUri) override {
        webkit_web_view_load_html(view_, html.c_str(), baseUri.empty() ? nullptr : baseUri.c_str());
    }
    void goBack() override { webkit_web_view_go_back(view_); }
    void goForward() override { webkit_web_view_go_forward(view_); }
    void stop() override { webkit_web_view_stop_loading(view_); }
    void refresh() override { webkit_web_view_reload(view_); }
    std::string uri() const override {
        const char* u = webkit_web_view_get_uri(view_);
        return u ? u : "";
    }
    std::string title() const override {
        const char* t = webkit_web_view_get_title(view_);
        return t ? t : "";
    }
    bool busy() const override { return webkit_web_view_is_loading(view_); }
    bool canGoBack() const override { return webkit_web_view_can_go_back(view_); }
    bool canGoForward() const override { return webkit_web_view_can_go_forward(view_); }
    std::string state() const override { return busy() ? "loading" : "ready"; }
    void evaluate(std::string script, ScriptDone done) override { scripts_.submit(std::move(script), std::move(done)); }
    void enableExternal(bool on) override {
        if (on == external_)
            return;
        external_ = on;
        installScripts();
    }
    void focus() override { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

private:
    static constexpr guint kStartingBound = 10000;  // milliseconds

    void start(const std::string& url) {
        starting_ = true;
        ++ownLoads_;
        webkit_web_view_load_uri(view_, url.c_str());
    }

    // The program's last load is past its start: a waiting one goes next,
    // from the main loop (a load made inside the engine's signal is lost).
    void started() {
        starting_ = false;
        if (hasWaiting_) {
            if (waitingSource_)
                g_source_remove(waitingSource_);
            waitingSource_ = g_idle_add(startWaiting, this);
        }
    }

    static gboolean startWaiting(gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        self->waitingSource_ = 0;
        if (self->hasWaiting_) {
            self->hasWaiting_ = false;
            self->start(self->waiting_);
        }
        return G_SOURCE_REMOVE;
    }

    struct Pending {
        WebKitView* view;
        int id;  // ids are never reused, addresses may be
    };

    void runScript(const std::string& script) {
        auto* pending = new Pending{this, id()};
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, onScriptDone,
                                            pending);
    }

    static void onScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        keepScriptContext(value);
        bool ok = value != nullptr;
        std::string text;
        if (value) {
            if (jsc_value_is_undefined(value)) {
                text = "null";
            } else {
                char* json = jsc_value_to_json(value, 0);
                text = json ? json : "null";
                g_free(json);
            }
            g_object_unref(value);
        } else {
            text = error ? error->message : "the script failed";
        }
        if (error)
            g_error_free(error);
        // The view may have gone while the script ran; its queue went with it.
        if (stillLive(pending->view, pending->id))
            pending->view->scripts_.finished(ok, text);
        delete pending;
    }

    static bool stillLive(WebKitView* view, int id) { return findWebView(id) == view; }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        NavigationRequest r;
        r.url = uri ? uri : "";
        r.targetFrame = newWindow ? "_blank" : "";
        // The program's own loads count as the user's.
        const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
        r.userGesture = webkit_navigation_action_is_user_gesture(action) || kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        const bool own = self->ownLoads_ > 0 && !newWindow && kind != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        if (own) {
            --self->ownLoads_;
            r.userGesture = true;
        }
        bool cancel = false;
        if (self->events_.beforeNavigate)
            self->events_.beforeNavigate(r, &cancel);
        // A new window never opens inside the program: whoever handles the
        // event opens it elsewhere.
        if (cancel && own)
            self->started();  // refused: it never starts
        if (cancel || newWindow)
            webkit_policy_decision_ignore(decision);
        else
            webkit_policy_decision_use(decision);
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        const char* u = webkit_web_view_get_uri(view);
        std::string uri = u ? u : "";
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            if (self->events_.busyChange)
                self->events_.busyChange(true);
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->committedUri_ = uri;
            self->started();
            if (self->events_.navigateComplete)
                self->events_.navigateComplete(uri);
            break;
        case WEBKIT_LOAD_FINISHED:
            if (self->events_.busyChange)
                self->events_.busyChange(false);
            // The page that finished is the committed one: the view's
            // address may already name a load made since.
            if (self->events_.documentComplete)
                self->events_.documentComplete(self->committedUri_.empty() ? uri : self->committedUri_);
            break;
        default: break;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        self->started();
        if (self->events_.busyChange)
            self->events_.busyChange(false);
        // A cancelled load (our own policy, a new navigation) is not a failure.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            return FALSE;
        if (!self->events_.loadFailed)
            return FALSE;
        // The program shows its own page, once the engine is done with the
        // failed load (a navigation started inside this signal is dropped);
        // the engine's error page is not shown.
        self->failedUri_ = uri ? uri : "";
        if (!self->failedIdle_)
            self->failedIdle_ = g_idle_add(reportLoadFailed, self);
        return TRUE;
    }

    static gboolean reportLoadFailed(gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        self->failedIdle_ = 0;
        if (self->events_.loadFailed)
            self->events_.loadFailed(self->failedUri_);
        return G_SOURCE_REMOVE;
    }

    static void onTitle(WebKitWebView* view, GParamSpec*, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        const char* t = webkit_web_view_get_title(view);
        if (self->events_.titleChange)
            self->events_.titleChange(t ? t : "");
    }

    static void onClose(WebKitWebView*, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        if (self->events_.closeRequested)
            self->events_.closeRequested();
    }

    static void onHistory(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        if (!self->events_.commandStateChange)
            return;
        self->events_.commandStateChange(kCommandBack, self->canGoBack());
        self->events_.commandStateChange(kCommandForward, self->canGoForward());
        self->events_.commandStateChange(kCommandUpdate, true);
    }

    // The scripts every top-level page gets before its own: the closing
    // hook, and window.external when it is on.
    void installScripts() {
        webkit_user_content_manager_remove_all_scripts(content_);
        const std::string external = external_ ? externalScript() : std::string();
        for (const char* source : {kCloseScript, external_ ? external.c_str() : nullptr}) {
            if (!source)
                continue;
            WebKitUserScript* script =
                webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(content_, script);
            webkit_user_script_unref(script);
        }
    }

    static void onCloseMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
        onClose(nullptr, data);
    }

    static void onBridgeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        keepScriptContext(value);
        if (!jsc_value_is_string(value))
            return;
        char* text = jsc_value_to_string(value);
        std::string message = text ? text : "";
        g_free(text);
        self->receive(message);
    }

    // A hooked input element changed ("HOOK:VALUE"); anything else, or a
    // value past the bridge's message bound, is dropped.
    static void onElementMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        keepScriptContext(value);
        if (!jsc_value_is_string(value) || !self->events_.elementChange)
            return;
        char* text = jsc_value_to_string(value);
        const std::string message = text ? text : "";
        g_free(text);
        int hook = 0;
        std::string changed;
        if (message.size() > kBridgeMessageMax || !parseElementChange(message, &hook, &changed)) {
            std::fprintf(stderr, "web view %d: a page sent a bad element change\n", self->id());
            return;
        }
        self->events_.elementChange(hook, changed);
    }

    // One call from the page: parsed, queued (or refused when the queue is
    // full) and handed over in order.
    void receive(const std::string& message) {
        std::string error;
        std::optional<BridgeCall> call = parseBridgeCall(message, &error);
        if (!call) {
            std::fprintf(stderr, "web view %d: a page sent a bad external call (%s)\n", id(), error.c_str());
            std::uint32_t number = 0;
            if (bridgeCallNumber(message, &number))
                settle(bridgeRejectScript(number, "a bad external call: " + error));
            return;
        }
        const std::uint32_t id = call->call;
        if (!bridge_.push(std::move(*call))) {
            settle(bridgeRejectScript(id, "too many external calls are waiting"));
            return;
        }
        pumpBridge();
    }

    // Settles a page's Promise. Not through the script queue, whose bound
    // would drop an answer: there is one answer per call the page sent.
    void settle(const std::string& script) {
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void pumpBridge() {
        while (!bridgeBusy_) {
            BridgeCall call;
            if (!bridge_.pop(&call))
                return;
            if (!events_.bridgeCall) {
                settle(bridgeRejectScript(call.call, "this page has no external object"));
                continue;
            }
            bridgeBusy_ = true;
            const std::uint32_t id = call.call;
            const int self = this->id();
            events_.bridgeCall(call, uri(),
                               [this, id, self](bool ok, const BridgeValue& value, const std::string& error) {
                                   if (!stillLive(this, self))
                                       return;
                                   settle(ok ? bridgeResolveScript(id, value) : bridgeRejectScript(id, error));
                                   bridgeBusy_ = false;
                                   pumpBridge();
                               });
        }
    }

    win::HWND island_;
    WebViewEvents events_;
    ScriptQueue scripts_;
    BridgeQueue bridge_;
    bool bridgeBusy_ = false;
    int ownLoads_ = 0;       // program loads whose policy check is still to come
    bool starting_ = false;  // the program's last load has not committed, failed or been refused yet
    std::string waiting_;    // the load made meanwhile (the latest)
    bool hasWaiting_ = false;
    guint waitingSource_ = 0;
    std::string committedUri_;  // the address of the page last committed
    bool external_ = false;
    // A failed load waiting to be reported.
    guint failedIdle_ = 0;
    std::string failedUri_;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<win::IslandPlug> plug_;
};

std::unique_ptr<WebView> createWebKitView(win::HWND island, const WebViewEvents& events) {
    return std::make_unique<WebKitView>(island, events);
}

constexpr WebEngineModule kWebKitEngine = {startWebKit, createWebKitView};

}  // namespace

}  // namespace web

extern "C" __attribute__((visibility("default"))) const web::WebEngineModule* vantorWebEngineModule() {
    return &web::kWebKitEngine;
}
