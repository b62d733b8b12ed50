// A frame with two tools, A at client (10, 10)-(60, 40) reading "&File" and
// B at (70, 10)-(120, 40) reading "B", that hands its mouse and key
// messages to a tooltip context; the context's tip windows log the
// tooltip messages they get and the virtual time they showed at.
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/common/tips/ToolTipContextToolTip.h"

#include <string>
#include <vector>

namespace tiptest {

using namespace win;
using namespace VNT;

// The log and the time are borrowed pointers, not owned: whoever supplies them must outlive the
// tip.
class LoggingTip : public CSTKOffice2007ToolTip {
public:
    LoggingTip(CSTKToolTipContext* context, std::vector<UINT>* log, DWORD* shownAt)
        : CSTKOffice2007ToolTip(context), log_(log), shownAt_(shownAt) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The range starts at WM_USER, where the tooltip control's messages lie. Each is logged
        // before the base handles it, so the log keeps the order of arrival, nested messages
        // included.
        if (message >= 0x400 && message < 0x500)
            log_->push_back(message);
        return CSTKOffice2007ToolTip::WindowProc(message, wParam, lParam);
    }
    // One class serves both looks: the qualified call in the else branch skips the Office 2007
    // drawing and goes to the class above it.
    void DrawTipBackground(CDC* dc, const RECT& client) override {
        if (office2007_)
            CSTKOffice2007ToolTip::DrawTipBackground(dc, client);
        else
            CSTKToolTipContextToolTip::DrawTipBackground(dc, client);
    }
    // Hiding leaves the time alone, so it still tells when the tip last showed.
    void OnTipShown(BOOL shown) override {
        if (shown)
            *shownAt_ = GetTickCount();
    }
    bool office2007_ = false;

private:
    std::vector<UINT>* log_;
    DWORD* shownAt_;
};

class LoggingContext : public CSTKToolTipContext {
public:
    // Four styles get the tip the base class makes, and those write nothing to the log. For the
    // rest, the style is read once at creation, so a later style change does not alter the look of
    // an existing tip.
    CWnd* CreateToolTip(CWnd* owner) override {
        if (GetStyle() == Standard || GetStyle() == Balloon || GetStyle() == Html || GetStyle() == RichText)
            return CSTKToolTipContext::CreateToolTip(owner);
        auto* tip = new LoggingTip(this, &log, &shownAt);
        tip->office2007_ = GetStyle() == Office2007;
        return tip;
    }
    // Null when there is no tip yet or when the window is not of this type.
    CSTKToolTipContextToolTip* tip() const { return dynamic_cast<CSTKToolTipContextToolTip*>(GetToolTip()); }
    std::vector<UINT> log;
    DWORD shownAt = 0;
};

class ToolFrame : public CWnd {
public:
    explicit ToolFrame(CSTKToolTipContext* context) : context_(context) {}

    // Tools answer with a title and a description when set.
    const char* title = nullptr;
    const char* description = nullptr;

    // Left and top edges are inside, right and bottom are outside: (10, 10) hits the first tool,
    // (60, 20) hits nothing. The third rectangle is a tool with empty text. On a miss the result
    // is -1 and toolInfo stays untouched.
    INT_PTR OnToolHitTest(CPoint point, void* toolInfo) const override {
        struct Tool {
            RECT rect;
            const char* text;
        };
        const Tool tools[] = {{{10, 10, 60, 40}, "&File"}, {{70, 10, 120, 40}, "B"}, {{130, 10, 180, 40}, ""}};
        for (std::size_t i = 0; i < 3; ++i) {
            const RECT& r = tools[i].rect;
            if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
                // Ids are the index plus one, so 0 is never a tool. Title and description are read
                // at each hit, so a test can change them between moves.
                CSTKToolTipContext::FillInToolInfoEx(static_cast<STKToolInfo*>(toolInfo), m_hWnd, r, i + 1,
                                                     tools[i].text, title, description, nullptr);
                return static_cast<INT_PTR>(i + 1);
            }
        }
        return -1;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Mouse messages from WM_MOUSEMOVE to WM_MOUSEWHEEL and the key messages from WM_KEYDOWN
        // on go to the context first. It only watches: the frame still handles each of them
        // afterwards.
        if ((message >= 0x200 && message <= 0x20A) || (message >= 0x100 && message <= 0x108))
            context_->FilterToolTipMessage(this, message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CSTKToolTipContext* context_;
};

}  // namespace tiptest
