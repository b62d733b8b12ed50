// The output pane: a web page (HTML resource 134) whose "output" element
// holds one line per message, newest at the bottom, at most 250 lines.
// CStandardOutputView listens to the engine's message sink on any thread,
// queues what it hears and shows it on the user-interface thread.
// Assistive programs read the pane as a list of its lines
// (OutputAccessible.cpp).
#pragma once

#include "core/StandardOut.h"
#include "studio/panes/WebIsland.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/web/WebView.h"
#include "toolkit/common/system/Accessible.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

class COutputView : public win::CWnd, public CSTKAccessible {
    DECLARE_INTERFACE_MAP()

public:
    COutputView();
    ~COutputView() override;

    // Makes the pane's window as a child of the parent; the window deletes
    // this object when it is destroyed.
    bool CreateView(win::CWnd* parent, win::UINT id);

    // Appends a line (its inner HTML) and keeps the last 250.
    void AppendLine(const std::string& html);
    // The lines the page holds, oldest first.
    const std::deque<std::string>& lines() const { return lines_; }
    web::WebView* webView() const { return island_.view(); }
    bool documentComplete() const { return documentReady_; }
    // The line an assistive program chose (its index in lines(), -1 for
    // none); it stays chosen while older lines go.
    long chosenLine() const;

    // Accessibility: the pane is a list; child i is line i - 1, named by
    // the text it shows, whose default action chooses it (selected and
    // focused) and scrolls it into view.
    win::CCmdTarget* GetAccessibleOwner() override { return this; }
    win::HRESULT get_accParent(win::IUnknown** parent) override;
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
    win::HRESULT accSelect(long flags, win::VARIANT child) override;
    win::HRESULT accDoDefaultAction(win::VARIANT child) override;
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void PostNcDestroy() override;
    virtual void OnCreated() {}

private:
    void onDocumentComplete(const std::string& url);
    void sendToPage(const std::string& html);
    // The line a child id names (-1 for none), and WM_GETOBJECT's answer
    // for the client area.
    long accessibleLine(const win::VARIANT& child) const;
    win::LRESULT onGetObject(win::WPARAM wParam);

    WebIsland island_;
    std::deque<std::string> lines_;
    bool documentReady_ = false;
    // Lines ever appended, and the number (in that count) of the chosen
    // one; -1 for none.
    long long appended_ = 0;
    long long chosen_ = -1;
};

class CStandardOutputView : public COutputView, public Listener<StandardOut, StandardOutMessage> {
public:
    // The message that wakes the view for a burst of messages.
    static constexpr win::UINT kShowMessages = 1125;

    CStandardOutputView();
    ~CStandardOutputView() override;

    // Any thread: queues the message (at most 250 wait; the oldest go).
    void onEvent(StandardOut* source, const StandardOutMessage& message) override;
    // User-interface thread: shows every waiting message.
    void ShowWaiting();

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnCreated() override;

private:
    std::mutex mutex_;
    std::deque<StandardOutMessage> waiting_;
    std::atomic<win::HWND> window_{nullptr};
    std::shared_ptr<StandardOut> sink_;
};

// The output pane's window under the parent (pane 192); null when it
// cannot be made.
win::HWND createOutputPane(win::CWnd* parent);
// The live output views, for the diagnostics.
CStandardOutputView* currentOutputView();

}  // namespace VNT
