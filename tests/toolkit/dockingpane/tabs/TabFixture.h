// A tab strip on the headless screen for the strip's tests: a top-level
// window holding one strip window, with helpers to fill it.
#pragma once

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "toolkit/dockingpane/tabs/TabStripWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace tabs_test {

// Records the clicks the strip makes and can run an action inside the
// click notification.
class RecordingStrip : public VNT::CSTKTabStripWindow {
public:
    void OnItemClick(VNT::CSTKTabManagerItem* item) override {
        clicked.push_back(item);
        VNT::CSTKTabStripWindow::OnItemClick(item);
    }
    win::BOOL OnBeforeItemClick(VNT::CSTKTabManagerItem* item) override {
        if (beforeClick)
            beforeClick(item);
        return win::TRUE;
    }
    std::vector<VNT::CSTKTabManagerItem*> clicked;
    std::function<void(VNT::CSTKTabManagerItem*)> beforeClick;
};

struct TabHost {
    explicit TabHost(win::SIZE size = win::SIZE{400, 120}) {
        win::WNDCLASS wc{};
        if (!win::GetClassInfo(nullptr, "TabTestHost", &wc)) {
            wc.lpfnWndProc = win::DefWindowProc;
            wc.lpszClassName = "TabTestHost";
            win::RegisterClass(&wc);
        }
        top = win::CreateWindowEx(0, "TabTestHost", "tabs", win::WS_POPUP | win::WS_VISIBLE, 0, 0, size.cx, size.cy,
                                  nullptr, nullptr, nullptr, nullptr);
        win::SetActiveWindow(top);
    }
    // Creates the strip window over the whole host.
    void create(int position = 0, int layout = 0) { attach(strip, position, layout); }
    // Another strip over the same host window (one screen per test).
    void attach(VNT::CSTKTabStripWindow& other, int position = 0, int layout = 0) {
        other.GetPaintManager()->SetPosition(position);
        other.GetPaintManager()->SetLayout(layout);
        win::RECT rc{};
        win::GetClientRect(top, &rc);
        other.Create(top, rc, 100);
    }
    void fill(const std::vector<std::string>& captions) { fill(strip, captions); }
    static void fill(VNT::CSTKTabStripWindow& other, const std::vector<std::string>& captions) {
        for (const std::string& caption : captions)
            other.InsertItem(-1)->SetCaption(caption.c_str());
    }
    win::POINT centre(int index) {
        const win::RECT& rc = strip.GetItem(index)->GetRect();
        return win::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    uitest::Screen screen;
    win::HWND top = nullptr;
    RecordingStrip strip;
};

}  // namespace tabs_test
