#include "toolkit/commandbars/bars/CustomizeDrag.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlCustom.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <cstdlib>

namespace VNT {

namespace {

// The cursor of the drag's current answer: the toolkit's copy, move and
// no-drop cursors (the system's arrow and no-entry sign when they are
// missing).
void showDragCursor(int agreed) {
    const win::UINT id = agreed == kDropNone   ? kDragCursorNoDrop
                         : agreed == kDropCopy ? kDragCursorCopy
                                               : kDragCursorMove;
    win::HCURSOR cursor = CSTKResourceManager::Instance().LoadCursor(id);
    if (!cursor)
        cursor = win::LoadCursor(nullptr, agreed == kDropNone ? win::IDC_NO : win::IDC_ARROW);
    win::SetCursor(cursor);
}

// The bar whose window (or a window inside it) lies under the screen point.
CSTKCommandBar* barAt(win::POINT screen) {
    for (win::HWND hwnd = win::WindowFromPoint(screen); hwnd; hwnd = win::GetParent(hwnd))
        if (auto* bar = dynamic_cast<CSTKCommandBar*>(win::CWnd::FromHandlePermanent(hwnd)))
            return bar;
    return nullptr;
}

win::POINT toClient(const CSTKCommandBar* bar, win::POINT screen) {
    win::ScreenToClient(bar->GetSafeHwnd(), &screen);
    return screen;
}

// Whether the dragged control may land on the bar at all: a hosted window
// and the lists that expand in menus (every one but the workspace actions)
// belong in popup bars only.
bool dropAvailable(CSTKControl* control, CSTKCommandBar* bar, win::POINT client) {
    if (auto* custom = dynamic_cast<CSTKControlCustom*>(control)) {
        int effect = kDropMove;
        return custom->IsCustomizeDragOverAvail(bar, client, effect) != 0;
    }
    const bool menuList = dynamic_cast<CSTKControlWindowList*>(control) ||
                          dynamic_cast<CSTKControlRecentFileList*>(control) ||
                          dynamic_cast<CSTKControlOleItems*>(control) || dynamic_cast<CSTKControlToolbars*>(control);
    return !menuList || bar->GetType() == stkBarTypePopup;
}

bool isInput(win::UINT message) {
    return (message >= win::WM_KEYFIRST && message <= win::WM_KEYLAST) ||
           (message >= win::WM_MOUSEFIRST && message <= win::WM_MOUSELAST);
}

// The bar under the pointer during the drag, held so that a bar destroyed
// while the loop dispatches stays a valid object until it is left.
class DragTarget {
public:
    ~DragTarget() { leave(); }
    CSTKCommandBar* get() const { return m_pBar; }
    // Follows the pointer: leaves the old bar, enters or passes over the
    // new one; answers the effect the bar under the pointer agrees to.
    int follow(CSTKControl* control, win::POINT screen, int proposed) {
        CSTKCommandBar* bar = barAt(screen);
        // A bar the control may not land on is never asked: it shows no
        // drop place, and a release over it keeps the control.
        const bool refused = bar && bar->GetSafeHwnd() && !dropAvailable(control, bar, toClient(bar, screen));
        if (bar != m_pBar) {
            leave();
            if (!bar)
                return kDropNone;
            bar->InternalAddRef();
            m_pBar = bar;
            return refused ? kDropNone : bar->OnCustomizeDragEnter(control, toClient(bar, screen), proposed);
        }
        if (!bar || !bar->GetSafeHwnd() || refused)
            return kDropNone;
        return bar->OnCustomizeDragOver(control, toClient(bar, screen), proposed);
    }
    void leave() {
        if (!m_pBar)
            return;
        CSTKCommandBar* bar = m_pBar;
        m_pBar = nullptr;
        if (bar->GetSafeHwnd())
            bar->OnCustomizeDragLeave();
        bar->InternalRelease();
    }

private:
    CSTKCommandBar* m_pBar = nullptr;
};

}  // namespace

int STKCustomizeDragDrop(CSTKControl* control, win::POINT start) {
    CSTKCommandBar* source = control ? control->GetParent() : nullptr;
    if (!source || !source->GetSafeHwnd())
        return kDropKept;
    win::CWnd* site = source->GetSite();
    const win::HWND capture = site && site->GetSafeHwnd() ? site->GetSafeHwnd() : source->GetSafeHwnd();
    control->InternalAddRef();
    win::SetCapture(capture);
    DragTarget target;
    // The drag starts once the pointer left the system's drag rectangle: a
    // plain click touches no bar (a menu title clicked stays open).
    const int slackX = win::GetSystemMetrics(win::SM_CXDRAG);
    const int slackY = win::GetSystemMetrics(win::SM_CYDRAG);
    bool started = false;
    int agreed = kDropNone;
    int result = kDropKept;
    while (win::IsWindow(capture) && win::GetCapture() == capture) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        const int proposed = win::GetKeyState(win::VK_CONTROL) < 0 ? kDropCopy : kDropMove;
        win::POINT cursor{0, 0};
        win::GetCursorPos(&cursor);
        if (msg.message == win::WM_MOUSEMOVE || msg.message == win::WM_LBUTTONUP)
            started = started || std::abs(cursor.x - start.x) > slackX || std::abs(cursor.y - start.y) > slackY;
        if (!started && msg.message == win::WM_LBUTTONUP)
            break;
        if (msg.message == win::WM_MOUSEMOVE) {
            if (!started)
                continue;
            agreed = target.follow(control, cursor, proposed);
            showDragCursor(agreed);
            continue;
        }
        if (msg.message == win::WM_LBUTTONUP) {
            agreed = target.follow(control, cursor, proposed);
            CSTKCommandBar* bar = target.get();
            if (!bar) {
                // Dropped off every bar: the control is taken away.
                result = kDropNone;
            } else if (agreed > 0 && bar->GetSafeHwnd() && bar->GetCommandBars()) {
                CSTKCommandBars* bars = bar->GetCommandBars();
                bars->SetDragControl(control);
                const int effect = bar->OnCustomizeDrop(control, agreed, toClient(bar, cursor), toClient(bar, start));
                // No copy became the selection: it landed on itself.
                result = (effect == kDropKept || bars->GetDragControl() == control) ? kDropKept : effect;
            }
            // A bar that refused the control leaves it where it was.
            break;
        }
        // Escape cancels, also with Alt held (an Alt-drag).
        const bool keyDown = msg.message == win::WM_KEYDOWN || msg.message == win::WM_SYSKEYDOWN;
        if ((keyDown && msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) || msg.message == win::WM_RBUTTONDOWN)
            break;
        // Other input belongs to nobody during the drag.
        if (isInput(msg.message))
            continue;
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    target.leave();
    if (win::IsWindow(capture) && win::GetCapture() == capture)
        win::ReleaseCapture();
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
    control->InternalRelease();
    return result;
}

}  // namespace VNT
