// The ribbon's own buttons among its window's command-bar controls, which
// the customisation leaves alone (temporary controls): a group's option
// button (its dialog launcher), a collapsed group's popup button and the
// two buttons that scroll the groups row. Each does what a press on it
// asks through a handler its window gives it.
#pragma once

#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/controls/ControlPopup.h"

#include <functional>

namespace VNT {

// A group's option button, with the group's id: a press runs the group's
// command (`onRun` first, then the command bars' execution, which sends
// the id to the frame).
class CSTKRibbonGroupOption : public CSTKControlButton {
public:
    CSTKRibbonGroupOption();
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    std::function<void()> onRun;
};

// A collapsed group's popup button: a press opens the group's popup at
// full size (`onOpen`); closing the popup goes through `onClose`.
class CSTKRibbonGroupControlPopup : public CSTKControlPopup {
public:
    // Left out of the command update.
    static constexpr win::DWORD kFlags = stkFlagManualUpdate;

    CSTKRibbonGroupControlPopup();
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    win::BOOL OnSetPopup(win::BOOL popup) override;
    std::function<bool()> onOpen;
    std::function<void()> onClose;
};

// A button that scrolls the groups row toward its start (shown at the
// left) or its end; pressing it starts the repeating scroll (`onPress`).
class CSTKRibbonControlGroupsScroll : public CSTKControlButton {
public:
    // Never a keyboard stop, never moved by the customisation.
    static constexpr win::DWORD kFlags = stkFlagSkipFocus | stkFlagNoMovable;

    explicit CSTKRibbonControlGroupsScroll(bool towardStart);
    bool TowardStart() const { return m_towardStart; }
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    std::function<void(bool towardStart)> onPress;

private:
    bool m_towardStart;
};

}  // namespace VNT
