// The output pane: a web page (HTML resource 134) whose "output" element
// holds one line per message, newest at the bottom, at most 250 lines.
// CStandardOutputView listens to the engine's message sink on any thread,
// queues what it hears and shows it on the user-interface thread.
#pragma once

#include "core/StandardOut.h"
#include "studio/panes/WebIsland.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/web/WebView.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

class COutputView : public win::CWnd {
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

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void PostNcDestroy() override;
    virtual void OnCreated() {}

private:
    void onDocumentComplete(const std::string& url);
    void sendToPage(const std::string& html);

    WebIsland island_;
    std::deque<std::string> lines_;
    bool documentReady_ = false;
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
