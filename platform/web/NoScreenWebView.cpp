// Built where WebKit is not installed: no view ever shows a page.
#include "platform/web/WebViewBackends.h"

namespace web {

std::unique_ptr<WebView> createScreenWebView(win::HWND, const WebViewEvents&) { return nullptr; }

bool screenShowsPages() { return false; }

std::string noPagesReason() { return kNoWebViewState; }

}  // namespace web
