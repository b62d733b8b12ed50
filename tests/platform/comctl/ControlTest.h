// A fixture for the controls' tests: a visible top-level parent on the
// headless screen that records what its controls tell it (WM_COMMAND codes,
// owner-draw requests) and answers colour, default-button and compare
// requests as a test sets.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/uitest/Screen.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ctltest {

// Taken from WM_COMMAND: the low word of wParam is the control's id, the high word the
// notification code. The sender may since have been destroyed, so compare the handle rather than
// use it.
struct Command {
    win::WORD id;
    win::WORD code;
    win::HWND from;
};

// The fields are copied out because the DRAWITEMSTRUCT belongs to the sender of WM_DRAWITEM and
// need not outlive the message.
struct Drawn {
    win::UINT itemID;
    win::UINT state;
    win::RECT rect;
    win::UINT ctlType = 0;
    win::UINT action = 0;
};

// A WM_VSCROLL or WM_HSCROLL the parent heard, at the clock's time.
struct ScrollRequest {
    win::UINT message;
    win::WORD code;
    // The high word of wParam, so it ranges from 0 to 65535.
    int pos;
    win::HWND from;
    win::DWORD tick;
};

// What the parent heard, and what it answers.
struct ParentRecord {
    std::vector<Command> commands;
    std::vector<win::UINT> measured;  // itemIDs of WM_MEASUREITEM
    std::vector<Drawn> drawn;
    std::vector<win::ULONG_PTR> deleted;  // itemData of WM_DELETEITEM
    std::vector<win::UINT> colorRequests;
    std::vector<ScrollRequest> scrolls;
    std::vector<win::UINT> notifications;  // WM_NOTIFY codes
    // Answers a WM_NOTIFY (0 when unset).
    std::function<win::LRESULT(const win::NMHDR&)> answerNotify;
    bool followScrolls = true;  // a control's requests move its bar
    // Runs first for every WM_COMMAND and scroll request (a test destroys
    // the sender from here).
    std::function<void(win::UINT, win::WPARAM, win::LPARAM)> hook;
    int compares = 0;
    int itemHeight = 20;               // answered to WM_MEASUREITEM
    win::HBRUSH colorBrush = nullptr;  // answered to WM_CTLCOLOR*
    win::LRESULT defaultId = 0;        // answered to DM_GETDEFID

    // Counts by notification code alone, whichever control sent it.
    int count(win::WORD code) const {
        int n = 0;
        for (const Command& c : commands)
            n += c.code == code ? 1 : 0;
        return n;
    }
};

// A window procedure gets no pointer to the fixture, so the running test's record is reached
// through this one static. It is null when no fixture is alive, and parentProc then passes
// messages straight to DefWindowProc.
inline ParentRecord*& record() {
    static ParentRecord* r = nullptr;
    return r;
}

// Moves a SCROLLBAR control as an owner does on its requests: a line is
// 1, a page the bar's page.
inline void followScroll(win::HWND bar, win::WORD code, int thumb) {
    using namespace win;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &si);
    // An empty result leaves the bar where it is.
    const std::optional<int> pos =
        scrollTarget(code, thumb, {si.nPos, 1, static_cast<int>(si.nPage), si.nMin, si.nMax});
    if (pos)
        SetScrollPos(bar, SB_CTL, *pos, TRUE);
}

inline win::LRESULT parentProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    using namespace win;
    ParentRecord* r = record();
    // The hook comes first, so a message is still recorded after the hook has destroyed its
    // sender.
    if (r && r->hook && (m == WM_COMMAND || m == WM_VSCROLL || m == WM_HSCROLL))
        r->hook(m, w, l);
    if (r) {
        switch (m) {
        case WM_COMMAND: r->commands.push_back(Command{LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l)}); return 0;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            r->notifications.push_back(hdr->code);
            return r->answerNotify ? r->answerNotify(*hdr) : 0;
        }
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
            r->measured.push_back(mi->itemID);
            // The height travels back in the sender's own struct; the return value just says that
            // the message was handled.
            mi->itemHeight = static_cast<UINT>(r->itemHeight);
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            r->drawn.push_back(Drawn{di->itemID, di->itemState, di->rcItem, di->CtlType, di->itemAction});
            return TRUE;
        }
        case WM_DELETEITEM: r->deleted.push_back(reinterpret_cast<const DELETEITEMSTRUCT*>(l)->itemData); return TRUE;
        case WM_COMPAREITEM: {
            const auto* ci = reinterpret_cast<const COMPAREITEMSTRUCT*>(l);
            ++r->compares;
            // Orders items by their data, ascending: 100 against 300 answers -1.
            return ci->itemData1 < ci->itemData2 ? -1 : (ci->itemData1 > ci->itemData2 ? 1 : 0);
        }
        case WM_VSCROLL:
        case WM_HSCROLL: {
            HWND from = reinterpret_cast<HWND>(l);
            r->scrolls.push_back(ScrollRequest{m, LOWORD(w), static_cast<int>(HIWORD(w)), from, GetTickCount()});
            // A null handle means that a window's own scroll bar sent the request, so there is no
            // control to move.
            if (r->followScrolls && from)
                followScroll(from, LOWORD(w), HIWORD(w));
            return 0;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSCROLLBAR: r->colorRequests.push_back(m); return reinterpret_cast<LRESULT>(r->colorBrush);
        case DM_GETDEFID: return r->defaultId;
        default: break;
        }
    }
    return DefWindowProc(h, m, w, l);
}

class ControlTest : public ::testing::Test {
protected:
    ControlTest() {
        win::WNDCLASS wc;
        // The class may still be registered from an earlier test, and a second registration under
        // the same name would fail.
        if (!win::GetClassInfo(nullptr, "ControlParent", &wc)) {
            wc.lpfnWndProc = parentProc;
            wc.lpszClassName = "ControlParent";
            win::RegisterClass(&wc);
        }
        // Set before the window exists, so that messages sent during its creation already find the
        // record.
        record() = &parent;
        frame = win::CreateWindowEx(0, "ControlParent", "parent", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr, nullptr, nullptr);
        scr.log().name(frame, "parent");
    }
    ~ControlTest() override {
        // A test may have destroyed the frame itself. The record is detached after this step, so
        // what the controls send while they go down is still recorded.
        if (win::IsWindow(frame))
            win::DestroyWindow(frame);
        record() = nullptr;
    }

    // The rectangle's edges become a position and a size in the frame's client area: {10, 10, 110,
    // 40} makes a control 100 by 30. A child window has no menu, so its id travels in that
    // argument.
    win::HWND make(const char* cls, win::DWORD style, win::RECT r, int id = 100, const char* text = "") {
        return win::CreateWindowEx(0, cls, text, win::WS_CHILD | win::WS_VISIBLE | style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, frame,
                                   reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    }

    static std::string text(win::HWND h) { return win::windowText(h); }

    // The clipboard's CF_TEXT, or "(none)".
    static std::string clipboardText() {
        std::string out = "(none)";
        if (!win::OpenClipboard(nullptr))
            return out;
        if (win::HANDLE block = win::GetClipboardData(win::CF_TEXT)) {
            const char* p = static_cast<const char*>(win::GlobalLock(block));
            // The block need not end in a zero byte, so its size bounds the search.
            out.assign(p, strnlen(p, win::GlobalSize(block)));
            win::GlobalUnlock(block);
        }
        win::CloseClipboard();
        return out;
    }

    static void setClipboardBytes(const char* bytes, std::size_t size) {
        ASSERT_TRUE(win::OpenClipboard(nullptr));
        win::EmptyClipboard();
        win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE, size);
        std::memcpy(win::GlobalLock(block), bytes, size);
        win::GlobalUnlock(block);
        // From here the clipboard owns the block, so it is not freed here.
        win::SetClipboardData(win::CF_TEXT, block);
        win::CloseClipboard();
    }

    // Members are built before the constructor's body and destroyed after the destructor's, so the
    // screen is there for as long as the frame is.
    uitest::Screen scr;
    ParentRecord parent;
    win::HWND frame = nullptr;
};

}  // namespace ctltest
