// Web dialogs: a modal dialog frame whose whole client is a web page. The
// page ends the dialog by writing its answer into an element with the id
// "DialogResult" and calling window.close(): the number 1 ends it with OK,
// anything else (or no such element) with Cancel.
//
// A dialog made with a URL first shows the program's "contacting the
// server" page (resource 114), then loads the URL; one made with an HTML
// resource shows that page and navigates nowhere. Every navigation to a URL
// that fails the trust test is cancelled and nothing opens elsewhere.
// CSaveToVantorDialog hands its page an external object (window.external).
#pragma once

#include "platform/mfc/dialogs/CDialog.h"
#include "platform/web/WebView.h"
#include "web/BrowserExternal.h"

#include <memory>
#include <string>

namespace VNT {

// The first page of a dialog that loads a URL, and the dialog templates.
constexpr int kDialogContactingPage = 114;
constexpr win::UINT kSaveToVantorDialogTemplate = 113;
constexpr win::UINT kReportAbuseDialogTemplate = 123;

// The script that reads a page's "DialogResult" element: its value (or its
// text for an element without one) percent-encoded in a JSON string, ""
// when the element is missing. dialogResultText decodes that answer.
const char* dialogResultScript();
std::string dialogResultText(const std::string& json);

class CVantorDHtmlDialog : public win::CDialog {
public:
    // A dialog that loads the URL (after the contacting page).
    CVantorDHtmlDialog(win::UINT templateId, const std::string& url, win::CWnd* parent);
    // A dialog on one of the program's HTML resource pages.
    CVantorDHtmlDialog(win::UINT templateId, int htmlResource, win::CWnd* parent);
    ~CVantorDHtmlDialog() override;

    const std::string& url() const { return url_; }
    web::WebView* webView() const { return view_.get(); }
    // The page's window.external (one reference taken); none by default.
    void SetExternal(win::IDispatch* external) { bridge_.setExternal(external); }

    // TRUE (the default focus) for a resource page; FALSE once it has
    // started loading its URL.
    win::BOOL OnInitDialog() override;

    // The page asked to close: reads "DialogResult" and ends the dialog.
    void OnWindowClosing();

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // A page finished loading (its URL).
    virtual void OnDocumentComplete(const std::string& url);
    void OnBeforeNavigate(const web::NavigationRequest& request, bool* cancel);

private:
    void makeWebView();

    std::string url_;
    int resource_ = 0;
    bool urlStarted_ = false;
    bool closing_ = false;
    win::HWND island_ = nullptr;
    std::unique_ptr<web::WebView> view_;
    CBrowserExternalBridge bridge_;
};

// A web dialog (template 113) whose page gets the given object as its
// window.external; the publish and upload dialogs are made of it.
class CSaveToVantorDialog : public CVantorDHtmlDialog {
public:
    CSaveToVantorDialog(win::IDispatch* external, const std::string& url, win::CWnd* parent);
};

}  // namespace VNT
