/*
 * Runs a popup that paints through one callback and judges presses through another, on top of the
 * popup bar's tracking. `Open` records the size and the owner and has the mouse manager allow the
 * owner's window; `Close`, the destructor or a failed opening withdraws that. Each copied control
 * is paired with its ribbon control in `m_copies`, which syncing, drawing and hit testing go
 * through. A press the click handler accepts only hides the window and sets `closeRequested`; the
 * opener still has to release the popup.
 */
#include "toolkit/ribbon/window/RibbonPopupWnd.h"

#include "platform/mfc/window/CDC.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/ribbon/window/RibbonBarControls.h"

namespace VNT {

CSTKRibbonPopupWnd::CSTKRibbonPopupWnd(DrawHandler draw, ClickHandler click)
    : m_draw(std::move(draw)), m_click(std::move(click)) {
    SetShadowEnabled(win::FALSE);
}

CSTKRibbonPopupWnd::~CSTKRibbonPopupWnd() {
    // The popup bar takes its window down; only the trust is given back.
    if (m_owner)
        CSTKMouseManager::Instance().DisallowWindow(m_owner);
}

win::BOOL CSTKRibbonPopupWnd::Open(win::CWnd* owner, win::POINT screen, win::SIZE size) {
    // Stored before `PopupAt`, because `CalcDynamicLayout` and `DrawCommandBar` both work from
    // this size.
    m_size = size;
    m_owner = owner ? owner->GetSafeHwnd() : nullptr;
    SetOwnerSite(owner);
    // Clicks on the ribbon are the ribbon's to judge (a click on the
    // button that opened the popup only closes it).
    if (m_owner)
        CSTKMouseManager::Instance().AllowWindow(m_owner);
    const win::BOOL opened = PopupAt(screen.x, screen.y);
    if (!opened && m_owner)
        CSTKMouseManager::Instance().DisallowWindow(m_owner);
    return opened;
}

void CSTKRibbonPopupWnd::Close() {
    if (m_owner) {
        CSTKMouseManager::Instance().DisallowWindow(m_owner);
        // Cleared so that the destructor, or a second `Close`, does not withdraw the permission
        // again.
        m_owner = nullptr;
    }
    // Ending the tracking may make others let go of the popup, so it holds itself until the window
    // is down as well.
    InternalAddRef();
    if (GetTrackingMode() != 0)
        SetTrackingMode(0);
    if (m_hWnd)
        destroyPopupWindow();
    InternalRelease();
}

CSTKControl* CSTKRibbonPopupWnd::AddCopy(const CSTKControl* source, const STKRibbonControlPtr& ribbonControl) {
    if (!ribbonControl)
        return nullptr;
    CSTKControl* copy = source ? GetControls()->AddClone(source)
                               : GetControls()->Add(RibbonBarControlType(ribbonControl->type), ribbonControl->id);
    if (!copy)
        return nullptr;
    m_copies.emplace_back(copy, ribbonControl);
    RibbonApplyToBarControl(*ribbonControl, *copy);
    return copy;
}

void CSTKRibbonPopupWnd::SyncCopies() {
    for (const auto& [copy, ribbonControl] : m_copies)
        if (copy->GetControls() == GetControls())
            RibbonApplyToBarControl(*ribbonControl, *copy);
}

void CSTKRibbonPopupWnd::DrawCopies(win::CDC* dc, CSTKPaintManager* paintManager) {
    for (const auto& [copy, ribbonControl] : m_copies) {
        if (copy->GetControls() != GetControls() || !copy->IsVisible())
            continue;
        if (paintManager)
            paintManager->DrawControl(dc, copy, win::TRUE);
        else
            copy->Draw(dc);
    }
}

STKRibbonControlPtr CSTKRibbonPopupWnd::RibbonControlOf(const CSTKControl* copy) const {
    for (const auto& [control, ribbonControl] : m_copies)
        if (control == copy && control->GetControls() == GetControls())
            return ribbonControl;
    return nullptr;
}

STKRibbonControlPtr CSTKRibbonPopupWnd::RibbonControlAt(int x, int y) const {
    // Where no control is hit the lookup finds no pair, as `AddCopy` never records a null copy,
    // and the answer is null.
    return RibbonControlOf(GetControls()->HitTest(win::POINT{x, y}));
}

win::SIZE CSTKRibbonPopupWnd::CalcDynamicLayout(int, win::DWORD) { return m_size; }

void CSTKRibbonPopupWnd::DrawCommandBar(win::CDC* dc, const win::RECT&) {
    const win::RECT all{0, 0, m_size.cx, m_size.cy};
    dc->FillSolidRect(&all, win::RGB(255, 255, 255));
    if (m_draw)
        m_draw(dc, m_size, *this);
}

int CSTKRibbonPopupWnd::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    // Without a live owner window there is nobody to forward to, so the popup bar handles the key
    // itself.
    if (!m_owner || !win::IsWindow(m_owner))
        return CSTKPopupBar::OnHookKeyDown(key, keyData);
    // The ribbon may close (and release) this popup while it handles the key.
    InternalAddRef();
    win::SendMessage(m_owner, win::WM_KEYDOWN, static_cast<win::WPARAM>(key), keyData);
    InternalRelease();
    // Reported as used whatever the ribbon did with the key.
    return 1;
}

win::LRESULT CSTKRibbonPopupWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Ending the tracking as the window goes (its owner frame closing with
    // the popup open) tells the ribbon, which lets go of the popup: the
    // popup holds itself until its handling of the message is over.
    InternalAddRef();
    const win::LRESULT result = handleMessage(message, wParam, lParam);
    InternalRelease();
    return result;
}

win::LRESULT CSTKRibbonPopupWnd::handleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_LBUTTONDOWN:
        if (m_click && m_click(win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam), *this)) {
            closeRequested = true;
            // Hidden rather than destroyed, since the window is still handling this very press.
            win::ShowWindow(m_hWnd, win::SW_HIDE);
        } else {
            // The handler may have changed what the popup shows; no erase is needed, as
            // `DrawCommandBar` fills the whole area first.
            win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
        }
        return 0;
    case win::WM_LBUTTONUP:
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONUP:
        // The popup's clicks are judged on the press.
        return 0;
    default: break;
    }
    return CSTKPopupBar::WindowProc(message, wParam, lParam);
}

void STKRibbonPopupRelease::operator()(CSTKRibbonPopupWnd* popup) const {
    if (!popup)
        return;
    // The ribbon's reference is dropped last, because `Close` still works on the object; other
    // holders keep it alive after that.
    popup->Close();
    popup->InternalRelease();
}

}  // namespace VNT
