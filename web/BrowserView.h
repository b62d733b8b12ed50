// The program's browser views: a web page of the server in a view, with
// the navigation filter (refused pages open outside, in the desktop's
// browser, never inside a view that holds the external object), the
// offline page, the visited-URL list, the typed addresses and the page's
// window.external (IsVantorIDE, GetApp).
//
// CIDEBrowserView shows the studio's start page (base URL +
// "/IDE/Start.aspx") and its pages see IsVantorIDE true; CPlayBrowserView
// the player's (base URL + "/Start.aspx"). CBrowserDoc is the document
// that pairs with them: never modified, never asks to save.
#pragma once

#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CView.h"
#include "platform/web/WebView.h"
#include "web/BrowserExternal.h"
#include "web/BrowserNavigation.h"
#include "web/BrowserToolbar.h"

#include <functional>
#include <memory>
#include <string>

namespace VNT {

class CBrowserView;

// The base URL of the server (the shell fills it).
std::function<std::string()>& browserBaseUrlSource();
std::string browserBaseUrl();
// Where refused URLs go: the desktop's URI handler unless a test records
// them instead. Answers whether the address opened.
std::function<bool(const std::string& url)>& openOutsideHook();

class CBrowserDoc : public win::CDocument {
    DECLARE_DYNCREATE(CBrowserDoc)
public:
    win::BOOL IsModified() const override { return win::FALSE; }
    win::BOOL SaveModified() override { return win::TRUE; }
    CBrowserView* view = nullptr;
};

class CBrowserView : public win::CView {
    DECLARE_DYNCREATE(CBrowserView)
public:
    CBrowserView();
    ~CBrowserView() override;

    // A tool-window frame owned by the parent, placed at the rectangle (in
    // the parent's client coordinates), holding a view on the URL whose
    // page gets `external` (or the view's own external object when null).
    static CBrowserView* OpenPopup(const win::RECT& rect, win::CWnd* parent, const std::string& url,
                                   win::IDispatch* external);

    void Navigate(const std::string& url);
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();
    void GoHome();
    // The address box's Go: the text joins the typed list and is loaded.
    void OnGo(const std::string& text);

    const std::string& homeUrl() const { return home_; }
    void SetHomeUrl(const std::string& url) { home_ = url; }
    // The page's external object (one reference taken).
    void SetExternal(win::IDispatch* external) { bridge_.setExternal(external); }
    // The object handed to pages, made on first request.
    win::IDispatch* GetExternal();
    web::WebView* webView() const { return view_.get(); }
    const std::string& addressText() const { return address_; }
    const CBrowserToolbar& toolbar() const { return toolbar_; }
    const TypedAddresses& typedAddresses() const { return typed_; }
    const VisitedUrls& visitedUrls() const { return visited_; }
    bool canGoBack() const { return canGoBack_; }
    bool canGoForward() const { return canGoForward_; }

    void OnInitialUpdate() override;
    // The toolbar's commands and their states.
    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;
    // Whether the toolbar's command is enabled now.
    bool commandEnabled(win::UINT id) const;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    virtual bool isStudioPage() const { return false; }
    // Whether the view shows toolbar 147 above its page.
    virtual bool hasToolbar() const { return true; }
    virtual void OnBeforeNavigate(const web::NavigationRequest& request, bool* cancel);
    virtual void OnNavigateComplete(const std::string& url);
    virtual void OnDocumentComplete(const std::string& url) {}
    virtual void OnTitleChange(const std::string& title);
    // An input element the view hooked changed (see platform/web/ElementHooks).
    virtual void OnElementChange(int hook, const std::string& value) {}

    std::string home_;

private:
    void makeWebView();

    std::unique_ptr<web::WebView> view_;
    win::HWND island_ = nullptr;
    CBrowserToolbar toolbar_;
    CBrowserExternalBridge bridge_;
    VisitedUrls visited_;
    TypedAddresses typed_;
    std::string address_;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    bool externalMade_ = false;
    // The last refused address, until the view shows that it is not
    // trusted.
    std::string untrusted_;
};

class CIDEBrowserView : public CBrowserView {
    DECLARE_DYNCREATE(CIDEBrowserView)
public:
    CIDEBrowserView();

protected:
    bool isStudioPage() const override { return true; }
};

class CPlayBrowserView : public CBrowserView {
    DECLARE_DYNCREATE(CPlayBrowserView)
public:
    CPlayBrowserView();
};

}  // namespace VNT
