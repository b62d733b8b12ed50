// Internal: the web view of the screen the program runs on, when it can
// show pages; null otherwise (the caller then makes the view without a
// screen).
#pragma once

#include "platform/web/WebView.h"

namespace web {

std::unique_ptr<WebView> createScreenWebView(win::HWND island, const WebViewEvents& events);
// Whether this screen's views show pages (the X11 screen with GTK started).
bool screenShowsPages();
// Why views made now show no pages: kNoWebViewState, or the reason the web
// engine could not be loaded.
std::string noPagesReason();

// What the web engine's module (WebKitView.cpp, loaded the first time a
// view is made on the X11 screen) gives the library.
struct WebEngineModule {
    // Starts GTK and the one web context; false when GTK cannot start.
    bool (*start)();
    std::unique_ptr<WebView> (*create)(win::HWND island, const WebViewEvents& events);
};

// The module's entry point, by this name.
using WebEngineModuleEntry = const WebEngineModule* (*)();
constexpr const char* kWebEngineModuleEntry = "vantorWebEngineModule";

}  // namespace web
