// Internal: the web view of the screen the program runs on, when it can
// show pages; null otherwise (the caller then makes the view without a
// screen).
#pragma once

#include "platform/web/WebView.h"

namespace web {

std::unique_ptr<WebView> createScreenWebView(win::HWND island, const WebViewEvents& events);
// Whether this screen's views show pages (the X11 screen with GTK started).
bool screenShowsPages();

}  // namespace web
