// The popups that show ribbon groups: one collapsed group at full size,
// and a minimised ribbon's tab; and the timing of a held scroll button.
#pragma once

#include "toolkit/ribbon/bar/RibbonBar.h"

#include <memory>

namespace VNT {

// A collapsed group opened in a popup: a private copy of the group whose
// controls are laid out at their full size. The popup holds the source
// group by shared reference for as long as it is open, so a nested message
// loop that removes the group from its tab leaves the popup sound.
class CSTKRibbonGroupPopup {
public:
    CSTKRibbonGroupPopup(const STKRibbonGroupPtr& source, const STKRibbonMetrics& metrics, int groupsHeight);

    CSTKRibbonGroup& Group() { return *m_copy; }
    const STKRibbonGroupPtr& Source() const { return m_source; }
    // The popup's size: borders (2, 2, 3, group caption height + 1) around
    // the group's width, and the groups height - 7.
    win::SIZE GetSize() const { return m_size; }
    win::RECT GetBorders() const { return m_borders; }

    // The copy's controls in keyboard order.
    std::vector<CSTKRibbonControl*> Controls() const;
    // The copy's control standing where `source` stands in the source
    // group (none when the group no longer holds it).
    CSTKRibbonControl* CopyOf(const CSTKRibbonControl* source) const;
    // Runs a control of the copy: the command runs on the ribbon's own
    // control too (found by its place in the group).
    void Run(CSTKRibbonControl* control);
    // The keyboard tips of the copied group (the popup's first level).
    std::vector<STKRibbonKeyboardTip> CreateKeyboardTips(int groupCaptionHeight) const;

    // The keyboard selection inside the popup (none at first).
    CSTKRibbonControl* selected = nullptr;
    // Opened from the keyboard (the first control is then selected).
    bool keyboard = false;

private:
    STKRibbonGroupPtr m_source;
    std::unique_ptr<CSTKRibbonGroup> m_copy;
    win::SIZE m_size{0, 0};
    win::RECT m_borders{0, 0, 0, 0};
};

// Where a minimised ribbon's tab popup opens (screen coordinates): the
// ribbon's width under the tab row, narrowed to stay 4 px inside the work
// area, above the tab when it would not fit below.
win::RECT RibbonTabPopupRect(const win::RECT& tabScreen, const win::RECT& ribbonScreen, const win::RECT& workArea,
                             int groupsHeight);

// A held group-scroll button repeats first after 4/5 of the double-click
// time, then every tenth of it.
struct STKRibbonScrollRepeat {
    static int FirstDelay(int doubleClickTime) { return doubleClickTime * 4 / 5; }
    static int NextDelay(int doubleClickTime) { return doubleClickTime / 10; }
};

}  // namespace VNT
