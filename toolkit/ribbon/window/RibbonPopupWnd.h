// A popup window of the ribbon (a collapsed group at full size, a
// minimised ribbon's tab, the system popup, the quick-access overflow and
// menus): it draws through a callback and hands clicks to another; the
// ribbon window closes it on the next click elsewhere or on Escape. The
// popup holds what it shows by shared reference, so whatever the opener
// does while messages are dispatched leaves it sound.
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "toolkit/ribbon/bar/RibbonBar.h"

#include <functional>
#include <memory>

namespace VNT {

class CSTKRibbonPopupWnd : public win::CWnd {
public:
    using DrawHandler = std::function<void(win::CDC* dc, win::SIZE size)>;
    // A click at client (x, y); true closes the popup.
    using ClickHandler = std::function<bool(int x, int y)>;

    // A key while the popup is open: 0 not used, 1 used, 2 used and the
    // popup closes.
    using KeyHandler = std::function<int(int key, bool shift)>;

    CSTKRibbonPopupWnd(DrawHandler draw, ClickHandler click);
    ~CSTKRibbonPopupWnd() override;

    // Opens at `screen` (top-left) with `size`, owned by `owner`.
    win::BOOL Open(win::HWND owner, win::POINT screen, win::SIZE size);
    // Keeps alive whatever the popup shows.
    std::shared_ptr<void> keep;
    // The popup's own keys (none: the opener's handling only).
    KeyHandler keys;
    // Set once a click asked it to close; the owner then destroys it.
    bool closeRequested = false;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    DrawHandler m_draw;
    ClickHandler m_click;
    win::SIZE m_size{0, 0};
};

}  // namespace VNT
