// The web views of the X11 screen, from the web engine's module: loaded the
// first time a view is made or asked whether it shows pages, so that a
// start without pages loads none of the engine's libraries.
#include "platform/web/WebViewBackends.h"

#include "platform/gtk/GtkModule.h"
#include "platform/window/x11/X11Backend.h"

namespace web {

namespace {

// Null when the module cannot be loaded (reported once by the loader).
const WebEngineModule* engine() {
    static const WebEngineModule* module = [] {
        auto entry =
            reinterpret_cast<WebEngineModuleEntry>(win::gtkModuleEntry("webkit", kWebEngineModuleEntry, "Web pages"));
        return entry ? entry() : nullptr;
    }();
    return module;
}

bool engineStarted() {
    const WebEngineModule* module = engine();
    return module && module->start();
}

}  // namespace

bool screenShowsPages() { return win::x11Installed() && engineStarted(); }

std::string noPagesReason() {
    if (win::x11Installed() && !engine())
        return kNoWebEngineState;
    return kNoWebViewState;
}

std::unique_ptr<WebView> createScreenWebView(win::HWND island, const WebViewEvents& events) {
    if (!island || !win::x11Installed() || !engineStarted())
        return nullptr;
    return engine()->create(island, events);
}

}  // namespace web
