// The command-bar controls of a ribbon. The ribbon's window keeps one
// command-bar control for the system button, for every quick-access control,
// then for every control of every group of every tab, in tab, group and
// control order, each of a group knowing its group; a control of a tab that
// is not selected carries the ribbon-tab hide bit, a quick-access control
// that did not fit the wrap bit. They follow the ribbon's layout (place,
// size style, hide bits, state) after each layout, so the command bars
// find, draw and drag them like the controls of any bar: a group's control
// dragged off in customise mode is copied to the bar it is dropped on, and
// a move takes it out of its group too.
#pragma once

#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/ribbon/bar/RibbonBar.h"

#include <functional>
#include <memory>
#include <vector>

namespace VNT {

// The command-bar control type that shows a ribbon control of `type`.
int RibbonBarControlType(int type);

// Gives a command-bar control the look of a ribbon control: caption, tips,
// group start, size style, hide bits, state and place.
void RibbonApplyToBarControl(const CSTKRibbonControl& control, CSTKControl& barControl);

// The window's own controls in the list: the tab row and the two
// group-scroll buttons (none: left out).
struct STKRibbonBarFixedControls {
    CSTKControl* tabControl = nullptr;
    CSTKControl* scrollLeft = nullptr;
    CSTKControl* scrollRight = nullptr;
};

class CSTKRibbonBarControls : public CSTKControls {
public:
    // Brings the list in line with the ribbon (made, moved, taken out) and
    // its last layout, in this order: the system button, the quick-access
    // controls, the tab row (9604), the quick-access customise (9603) and
    // overflow (9611) buttons, the two group-scroll buttons, then for every
    // group of every tab its controls, its option button and its popup
    // button. The fixed controls must already be in the list. What the
    // user changed on the customise selection (its group start, its style)
    // goes to its ribbon control first; true when that changed the ribbon
    // (its layout is then stale).
    bool Sync(const CSTKRibbonBar& bar, const STKRibbonBarFixedControls& fixed = {});
    // The ribbon control a command-bar control of this list stands for
    // (none for other controls or one whose ribbon control is gone).
    STKRibbonControlPtr RibbonControlOf(const CSTKControl* control) const;
    // A control taken out by the user (dragged away in customise mode)
    // leaves its group too; `onRemoved` then runs.
    void Remove(CSTKControl* control) override;
    std::function<void()> onRemoved;
    // Any way a control leaves the list (also when the bar goes), its
    // ribbon control lets go of it.
    void OnControlRemoved(CSTKControl* control) override;
    // Told of every group option or popup button the list makes, so that
    // its window gives it its handlers.
    std::function<void(CSTKControl*)> onMade;

private:
    struct Record {
        CSTKControl* control = nullptr;
        std::weak_ptr<CSTKRibbonControl> ribbonControl;
        // The values last given to the control, to tell the user's changes.
        bool beginGroup = false;
        int customStyle = -1;
    };
    // The command-bar control that shows `control` at `at`.
    CSTKControl* make(const CSTKRibbonControl& control, int at);
    const Record* find(const CSTKControl* control) const;
    Record* find(const CSTKControl* control);

    std::vector<Record> m_records;
};

}  // namespace VNT
