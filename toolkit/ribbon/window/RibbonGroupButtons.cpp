/*
 * Turns presses on the ribbon's own buttons into calls of the handlers their window installs. A
 * press on a hidden button does nothing, and the option and popup buttons ignore it while disabled
 * too. An empty handler is skipped, so clearing the handlers cuts a button off from its window.
 */
#include "toolkit/ribbon/window/RibbonGroupButtons.h"

namespace VNT {

CSTKRibbonGroupOption::CSTKRibbonGroupOption() { SetTemporary(win::TRUE); }

void CSTKRibbonGroupOption::OnClick(win::BOOL keyboard, win::POINT point) {
    (void)keyboard, (void)point;
    if (!IsVisible() || !GetEnabled())
        return;
    // The handler and the command may take the bar down: the button holds
    // itself while they run.
    InternalAddRef();
    if (onRun)
        onRun();
    // Tested after `onRun`, which may have taken the button out of its bar; without a parent no
    // command is executed.
    if (m_pParent)
        OnExecute();
    InternalRelease();
}

CSTKRibbonGroupControlPopup::CSTKRibbonGroupControlPopup() {
    m_controlType = stkControlButtonPopup;
    SetFlags(kFlags);
    SetTemporary(win::TRUE);
}

void CSTKRibbonGroupControlPopup::OnClick(win::BOOL keyboard, win::POINT point) {
    (void)keyboard, (void)point;
    if (!IsVisible() || !GetEnabled())
        return;
    // Opening runs the popup's message loop: the button holds itself.
    InternalAddRef();
    OnSetPopup(win::TRUE);
    InternalRelease();
}

win::BOOL CSTKRibbonGroupControlPopup::OnSetPopup(win::BOOL popup) {
    if (popup) {
        // With no handler, or one that answers false, the button never enters the popped-up state.
        if (!onOpen || !onOpen())
            return win::FALSE;
        SetPopuped(win::TRUE);
        return win::TRUE;
    }
    SetPopuped(win::FALSE);
    if (onClose)
        onClose();
    return win::TRUE;
}

CSTKRibbonControlGroupsScroll::CSTKRibbonControlGroupsScroll(bool towardStart) : m_towardStart(towardStart) {
    SetFlags(kFlags);
    SetTemporary(win::TRUE);
}

void CSTKRibbonControlGroupsScroll::OnClick(win::BOOL keyboard, win::POINT point) {
    (void)keyboard, (void)point;
    if (IsVisible() && onPress)
        onPress(m_towardStart);
}

}  // namespace VNT
