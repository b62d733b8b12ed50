/*
 * Carries printed messages from the thread that prints them to a web page. onEvent queues a
 * message under mutex_ and posts kShowMessages; ShowWaiting then takes the queue apart on the
 * window's thread, formats each message and hands it to AppendLine, which stores it in lines_ and
 * runs a script in the page. The page loads after the window is made, so lines that come earlier
 * are stored and replayed by onDocumentComplete. mutex_ guards only waiting_; lines_ and the
 * counters have no lock and belong to the window's thread.
 */
#include "studio/panes/OutputView.h"

#include "studio/panes/OutputFormat.h"

#include "platform/web/BridgeMessage.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

namespace {

constexpr int kOutputTemplate = 134;
// The view built last; it is not owned here.
CStandardOutputView* liveOutputView = nullptr;

// Appends one line to the page's "output" element and keeps the last 250;
// a page without the element shows nothing.
std::string outputAppendScript(const std::string& html) {
    // The line goes in through jsonString because its FONT tags hold double quotes, which would
    // end a plain literal. The page is cut to the same limit as lines_, so that both drop the same
    // old lines and accSelect can find a line by its index.
    return "(function(h){var o=document.getElementById('output');if(!o)return false;"
           "var d=document.createElement('DIV');d.innerHTML=h;o.appendChild(d);d.scrollIntoView(false);"
           "while(o.childNodes.length>" +
           std::to_string(kOutputLinesKept) + ")o.removeChild(o.firstChild);return true;})(" + web::jsonString(html) +
           ")";
}

}  // namespace

COutputView::COutputView() = default;

COutputView::~COutputView() = default;

bool COutputView::CreateView(win::CWnd* parent, win::UINT id) {
    const char* cls = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
    return CreateEx(0, cls, "Output", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN, 0, 0, 0, 0,
                    parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<win::HMENU>(static_cast<win::UINT_PTR>(id)));
}

win::LRESULT COutputView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_CREATE) {
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        // The handler is set before navigate, so the page's completion cannot be missed. OnCreated
        // comes last, when the island is there to take lines.
        web::WebViewEvents events;
        events.documentComplete = [this](const std::string& url) { onDocumentComplete(url); };
        if (!island_.create(m_hWnd, std::move(events)))
            return -1;
        island_.view()->navigate(web::resourcePageUrl(kOutputTemplate));
        OnCreated();
        return 0;
    }
    if (message == win::WM_GETOBJECT && static_cast<long>(lParam) == OBJID_CLIENT)
        return onGetObject(wParam);
    if (island_.handle(message, lParam))
        return 1;
    return CWnd::WindowProc(message, wParam, lParam);
}

// This is the window's last call, so the view must come from new and nothing may touch it
// afterwards.
void COutputView::PostNcDestroy() { delete this; }

void COutputView::onDocumentComplete(const std::string& url) {
    if (url != web::resourcePageUrl(kOutputTemplate))
        return;
    documentReady_ = true;
    // Lines that came before the page was there are shown now rather than lost.
    for (const std::string& line : lines_)
        sendToPage(line);
}

void COutputView::AppendLine(const std::string& html) {
    // The count never goes down, so the oldest kept line has the number appended_ - lines_.size().
    // After 252 lines with 250 kept that is 2, and a chosen_ of 5 is index 3.
    ++appended_;
    lines_.push_back(html);
    if (lines_.size() > kOutputLinesKept)
        lines_.pop_front();
    if (documentReady_)
        sendToPage(html);
}

void COutputView::sendToPage(const std::string& html) {
    if (web::WebView* view = island_.view())
        view->evaluate(outputAppendScript(html), nullptr);
}

CStandardOutputView::CStandardOutputView() : sink_(StandardOut::singleton()) {
    // Messages can arrive from here on, before there is a window; they wait in the queue until
    // OnCreated.
    sink_->addListener(this);
    liveOutputView = this;
}

CStandardOutputView::~CStandardOutputView() {
    sink_->removeListener(this);
    // A newer view may have taken the pointer, and then it must stay.
    if (liveOutputView == this)
        liveOutputView = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.clear();
}

void CStandardOutputView::onEvent(StandardOut*, const StandardOutMessage& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    // One post wakes the view for a whole burst.
    if (waiting_.empty())
        if (win::HWND hwnd = window_.load())
            win::PostMessage(hwnd, kShowMessages, 0, 0);
    // The post above may be handled at once, but ShowWaiting needs the same lock and so finds this
    // message.
    waiting_.push_back(message);
    if (waiting_.size() > kOutputLinesKept)
        waiting_.pop_front();
}

void CStandardOutputView::ShowWaiting() {
    // Messages that arrive during the loop are shown too; a wake-up left over from them finds the
    // queue empty and does nothing.
    for (;;) {
        StandardOutMessage message;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (waiting_.empty())
                return;
            while (waiting_.size() > kOutputLinesKept)
                waiting_.pop_front();
            message = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Shown without the lock, so a print from here does not block.
        AppendLine(formatOutputLine(message));
    }
}

void CStandardOutputView::OnCreated() {
    // window_ is set before the queue is checked. A message queued while it was still null is
    // found by the check, and a later one posts for itself; the other order could leave a message
    // waiting with no wake-up.
    window_ = m_hWnd;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!waiting_.empty())
        win::PostMessage(m_hWnd, kShowMessages, 0, 0);
}

win::LRESULT CStandardOutputView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == kShowMessages) {
        ShowWaiting();
        return 0;
    }
    if (message == win::WM_DESTROY)
        window_ = nullptr;
    return COutputView::WindowProc(message, wParam, lParam);
}

win::HWND createOutputPane(win::CWnd* parent) {
    auto* view = new CStandardOutputView;
    if (!view->CreateView(parent, 192)) {
        delete view;
        return nullptr;
    }
    return view->GetSafeHwnd();
}

CStandardOutputView* currentOutputView() { return liveOutputView; }

}  // namespace VNT
