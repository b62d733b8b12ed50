#include "web/DHtmlDialog.h"

#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "web/BrowserNavigation.h"
#include "web/TrustPolicy.h"

#include <cctype>

namespace VNT {

namespace {

// Posted to a web dialog to end it with the result in wParam.
constexpr win::UINT kEndWebDialogMessage = win::WM_APP + 0x2D1;

}  // namespace

const char* dialogResultScript() {
    // The value is percent-encoded, so the answer is a plain JSON string of
    // safe characters whatever the page wrote.
    return "(function () { var e = document.getElementById('DialogResult'); if (!e) return '';"
           " var v = ('value' in e) ? e.value : e.textContent; return encodeURIComponent(String(v)); })()";
}

std::string dialogResultText(const std::string& json) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"')
        return std::string();
    const std::string encoded = json.substr(1, json.size() - 2);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && hex(encoded[i + 1]) >= 0 && hex(encoded[i + 2]) >= 0) {
            text += static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
            i += 2;
        } else {
            text += encoded[i];
        }
    }
    return text;
}

CVantorDHtmlDialog::CVantorDHtmlDialog(win::UINT templateId, const std::string& url, win::CWnd* parent)
    : CDialog(templateId, parent), url_(url), resource_(kDialogContactingPage) {}

CVantorDHtmlDialog::CVantorDHtmlDialog(win::UINT templateId, int htmlResource, win::CWnd* parent)
    : CDialog(templateId, parent), resource_(htmlResource) {}

CVantorDHtmlDialog::~CVantorDHtmlDialog() = default;

void CVantorDHtmlDialog::makeWebView() {
    win::RECT client{};
    win::GetClientRect(m_hWnd, &client);
    island_ = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_CHILD | win::WS_VISIBLE, 0, 0,
                                  client.right, client.bottom, m_hWnd, nullptr, nullptr, nullptr);
    web::WebViewEvents events;
    events.beforeNavigate = [this](const web::NavigationRequest& r, bool* cancel) { OnBeforeNavigate(r, cancel); };
    events.documentComplete = [this](const std::string& url) { OnDocumentComplete(url); };
    events.closeRequested = [this] { OnWindowClosing(); };
    events.bridgeCall = [this](const web::BridgeCall& call, const std::string& pageUri, web::BridgeReply reply) {
        web::BridgeValue result;
        std::string error;
        const bool ok = bridge_.call(call, pageUri, &result, &error);
        reply(ok, result, error);
    };
    events.navigateComplete = [this](const std::string&) { bridge_.newPage(); };
    view_ = web::createWebView(island_, events);
    view_->enableExternal(bridge_.external() != nullptr);
}

win::BOOL CVantorDHtmlDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    makeWebView();
    view_->navigate(web::resourcePageUrl(resource_));
    if (url_.empty())
        return win::TRUE;
    // A screen without web views never completes the first page: the URL
    // is asked for at once there.
    if (!view_->available()) {
        urlStarted_ = true;
        view_->navigate(url_);
    }
    return win::FALSE;
}

void CVantorDHtmlDialog::OnBeforeNavigate(const web::NavigationRequest& r, bool* cancel) {
    // The dialog's own pages, and trusted web sites; anything else (other
    // sites, other schemes) stays out and nothing opens elsewhere.
    const bool web = r.url.compare(0, 7, "http://") == 0 || r.url.compare(0, 8, "https://") == 0;
    if (!isProgramResourceUrl(r.url) && (!web || win::FAILED(CheckUrlTrust(r.url))))
        *cancel = true;
    // A new window is never opened from a dialog.
    if (r.targetFrame == "_blank")
        *cancel = true;
}

void CVantorDHtmlDialog::OnDocumentComplete(const std::string&) {
    // The contacting page is up: now the server's page.
    if (!url_.empty() && !urlStarted_) {
        urlStarted_ = true;
        view_->navigate(url_);
    }
}

void CVantorDHtmlDialog::OnWindowClosing() {
    if (closing_ || !view_)
        return;
    closing_ = true;
    // The dialog ends from its own message: ending it here would destroy
    // the view inside its own callback.
    const win::HWND self = m_hWnd;
    view_->evaluate(dialogResultScript(), [self](bool ok, const std::string& answer) {
        const int result = ok && dialogResultIsOk(dialogResultText(answer)) ? win::IDOK : win::IDCANCEL;
        win::PostMessage(self, kEndWebDialogMessage, static_cast<win::WPARAM>(result), 0);
    });
}

win::LRESULT CVantorDHtmlDialog::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case kEndWebDialogMessage: EndDialog(static_cast<int>(wParam)); return 0;
    case win::WM_SIZE:
        if (island_)
            win::MoveWindow(island_, 0, 0, win::LOWORD(lParam), win::HIWORD(lParam), win::TRUE);
        break;
    case win::WM_DESTROY:
        // Waiting scripts go with the view, so none calls back into a
        // dialog that is gone.
        view_.reset();
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

CSaveToVantorDialog::CSaveToVantorDialog(win::IDispatch* external, const std::string& url, win::CWnd* parent)
    : CVantorDHtmlDialog(kSaveToVantorDialogTemplate, url, parent) {
    SetExternal(external);
}

}  // namespace VNT
