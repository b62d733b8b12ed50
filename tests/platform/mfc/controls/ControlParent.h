// A framework window to host the control classes in their tests: it records
// the notification codes its controls send by WM_COMMAND.
#pragma once

#include "platform/mfc/window/CWnd.h"

#include <vector>

namespace mfctest {

class ControlParent : public win::CWnd {
public:
    std::vector<win::WORD> codes;

    win::BOOL make() {
        return CreateEx(0, win::AfxRegisterWndClass(0), "controls", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300,
                        nullptr, nullptr);
    }
    int count(win::WORD code) const {
        int n = 0;
        for (win::WORD c : codes)
            n += c == code ? 1 : 0;
        return n;
    }

protected:
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override {
        codes.push_back(win::HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

}  // namespace mfctest
