// A web page filling a pane's window: a plain child window (the island)
// that the web view draws in, kept at the owner's client size. The owner's
// window procedure makes it on WM_CREATE and hands it its other messages.
#pragma once

#include "platform/web/WebView.h"
#include "platform/window/WinTypes.h"

#include <memory>

namespace VNT {

class WebIsland {
public:
    // Makes the island as a child of the owner and a web view in it; false
    // when the island window cannot be made (no view then).
    bool create(win::HWND owner, web::WebViewEvents events);
    // The owner's messages that concern the island: WM_SIZE fits it to the
    // new client size, WM_DESTROY lets the view go. True for WM_ERASEBKGND,
    // which the page answers (the owner returns 1 without erasing).
    bool handle(win::UINT message, win::LPARAM lParam);

    web::WebView* view() const { return view_.get(); }

private:
    std::unique_ptr<web::WebView> view_;
    win::HWND island_ = nullptr;
};

}  // namespace VNT
