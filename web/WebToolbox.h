// The web toolbox: a page of the server ("/IDE/ClientToolbox.aspx" under
// the base URL) offering models to insert, talking to a document's
// Workspace object through window.external. The toolbox never keeps the
// keyboard focus: a click, an activation or a call from its page hands the
// focus to the focus target (the game window beside it), so the game goes
// on receiving keys while the user picks models.
//
// The page passes the navigation filter of every web view; a refused
// navigation, and a page's request for a new window, are only cancelled
// (the toolbox holds the document's Workspace object and opens nothing
// elsewhere).
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "platform/web/WebView.h"
#include "web/BrowserExternal.h"

#include <memory>
#include <string>

namespace VNT {

class CWebToolbox : public win::CWnd {
public:
    CWebToolbox();
    ~CWebToolbox() override;

    // The toolbox page's address: base URL + "/IDE/ClientToolbox.aspx",
    // with "?Category=N" for a category.
    static std::string toolboxUrl();
    static std::string categoryUrl(int category);

    // Makes the window as a child of the parent; the window deletes this
    // object when it is destroyed.
    bool CreateToolbox(win::CWnd* parent, win::UINT id);

    // The window that takes the keyboard focus (null: none).
    void SetFocusTarget(win::HWND target) { focusTarget_ = target; }
    win::HWND focusTarget() const { return focusTarget_; }
    // The page's external object (one reference taken; null: none). The
    // objects the page got from the old one are let go.
    void SetExternal(win::IDispatch* external);
    // Gives the focus to the focus target and answers the external object.
    win::IDispatch* GetExternal();

    // Loads the toolbox page.
    void OnInitialUpdate();
    // Loads it once the window has settled where its owner puts it (a pane
    // moves the window into its frame after making it).
    static constexpr win::UINT kInitialUpdateLater = 1126;
    void InitialUpdateLater();
    void ShowCategory(int category);

    web::WebView* webView() const { return view_.get(); }

    // Hands the keyboard focus to the focus target when it is a live window.
    void focusTheTarget();

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void navigate(const std::string& url);

    std::unique_ptr<web::WebView> view_;
    std::unique_ptr<win::CWnd> island_;
    CBrowserExternalBridge bridge_;
    win::HWND focusTarget_ = nullptr;
};

}  // namespace VNT
