/*
 * Translates the platform's accessibility roles and state bits into the numbers and names of the
 * accessibility bus. Constant tables hold the one-to-one matches and are searched from the top;
 * the functions at the end add the cases a table cannot express, such as a role that depends on a
 * popup or a state that follows from a bit being clear. Nothing here keeps state between calls, so
 * the functions can be called in any order.
 */
#include "platform/access/AtspiNumbers.h"

#include "platform/com/Accessibility.h"

namespace a11y {

using namespace win;

namespace {

struct RoleEntry {
    long system;
    Role role;
};

// Several platform roles may share one bus role: client and pane both become Panel, and the
// drop-down, menu and split buttons become PushButton like the plain one. The way back is
// therefore not unique. Role::Menu has no row, since roleOfSystemRole chooses it from the popup
// flag.
const RoleEntry kRoles[] = {
    {ROLE_SYSTEM_MENUBAR, Role::MenuBar},
    {ROLE_SYSTEM_SCROLLBAR, Role::ScrollBar},
    {ROLE_SYSTEM_WINDOW, Role::Window},
    {ROLE_SYSTEM_CLIENT, Role::Panel},
    {ROLE_SYSTEM_MENUPOPUP, Role::PopupMenu},
    {ROLE_SYSTEM_MENUITEM, Role::MenuItem},
    {ROLE_SYSTEM_TOOLTIP, Role::ToolTip},
    {ROLE_SYSTEM_DOCUMENT, Role::DocumentFrame},
    {ROLE_SYSTEM_PANE, Role::Panel},
    {ROLE_SYSTEM_DIALOG, Role::Dialog},
    {ROLE_SYSTEM_GROUPING, Role::Grouping},
    {ROLE_SYSTEM_SEPARATOR, Role::Separator},
    {ROLE_SYSTEM_TOOLBAR, Role::ToolBar},
    {ROLE_SYSTEM_STATUSBAR, Role::StatusBar},
    {ROLE_SYSTEM_TABLE, Role::Table},
    {ROLE_SYSTEM_ROW, Role::TableRow},
    {ROLE_SYSTEM_CELL, Role::TableCell},
    {ROLE_SYSTEM_LIST, Role::List},
    {ROLE_SYSTEM_LISTITEM, Role::ListItem},
    {ROLE_SYSTEM_OUTLINE, Role::Tree},
    {ROLE_SYSTEM_OUTLINEITEM, Role::TreeItem},
    {ROLE_SYSTEM_PAGETAB, Role::PageTab},
    {ROLE_SYSTEM_STATICTEXT, Role::Label},
    {ROLE_SYSTEM_TEXT, Role::Text},
    {ROLE_SYSTEM_PUSHBUTTON, Role::PushButton},
    {ROLE_SYSTEM_CHECKBUTTON, Role::CheckBox},
    {ROLE_SYSTEM_RADIOBUTTON, Role::RadioButton},
    {ROLE_SYSTEM_COMBOBOX, Role::ComboBox},
    {ROLE_SYSTEM_PROGRESSBAR, Role::ProgressBar},
    {ROLE_SYSTEM_SLIDER, Role::Slider},
    {ROLE_SYSTEM_SPINBUTTON, Role::SpinButton},
    {ROLE_SYSTEM_BUTTONDROPDOWN, Role::PushButton},
    {ROLE_SYSTEM_BUTTONMENU, Role::PushButton},
    {ROLE_SYSTEM_PAGETABLIST, Role::PageTabList},
    {ROLE_SYSTEM_SPLITBUTTON, Role::PushButton},
};

// The two fields count differently: bit is a mask in the platform's word, while state is a bit
// number that StateSet::add shifts into place.
struct StateEntry {
    long bit;
    State state;
};

// Only bits whose being set means a state are listed. Unavailable, invisible and offscreen take
// states away, so statesOfSystemState tests them itself.
const StateEntry kStates[] = {
    {STATE_SYSTEM_SELECTED, State::Selected},     {STATE_SYSTEM_FOCUSED, State::Focused},
    {STATE_SYSTEM_PRESSED, State::Pressed},       {STATE_SYSTEM_CHECKED, State::Checked},
    {STATE_SYSTEM_MIXED, State::Indeterminate},   {STATE_SYSTEM_READONLY, State::ReadOnly},
    {STATE_SYSTEM_DEFAULT, State::IsDefault},     {STATE_SYSTEM_EXPANDED, State::Expanded},
    {STATE_SYSTEM_COLLAPSED, State::Collapsed},   {STATE_SYSTEM_FOCUSABLE, State::Focusable},
    {STATE_SYSTEM_SELECTABLE, State::Selectable}, {STATE_SYSTEM_MULTISELECTABLE, State::Multiselectable},
    {STATE_SYSTEM_HASPOPUP, State::HasPopup},
};

struct NameEntry {
    Role role;
    const char* name;
};

// Every Role but Invalid has a row. A role added to the enum needs one too, or roleName answers an
// empty string for it.
const NameEntry kNames[] = {
    {Role::Application, "application"},
    {Role::CheckBox, "check box"},
    {Role::ComboBox, "combo box"},
    {Role::Dialog, "dialog"},
    {Role::Filler, "filler"},
    {Role::Frame, "frame"},
    {Role::Label, "label"},
    {Role::List, "list"},
    {Role::ListItem, "list item"},
    {Role::Menu, "menu"},
    {Role::MenuBar, "menu bar"},
    {Role::MenuItem, "menu item"},
    {Role::PageTab, "page tab"},
    {Role::PageTabList, "page tab list"},
    {Role::Panel, "panel"},
    {Role::PopupMenu, "popup menu"},
    {Role::ProgressBar, "progress bar"},
    {Role::PushButton, "push button"},
    {Role::RadioButton, "radio button"},
    {Role::ScrollBar, "scroll bar"},
    {Role::Separator, "separator"},
    {Role::Slider, "slider"},
    {Role::SpinButton, "spin button"},
    {Role::StatusBar, "status bar"},
    {Role::Table, "table"},
    {Role::TableCell, "table cell"},
    {Role::Text, "text"},
    {Role::ToolBar, "tool bar"},
    {Role::ToolTip, "tool tip"},
    {Role::Tree, "tree"},
    {Role::Unknown, "unknown"},
    {Role::Window, "window"},
    {Role::DocumentFrame, "document frame"},
    {Role::TableRow, "table row"},
    {Role::TreeItem, "tree item"},
    {Role::Grouping, "grouping"},
};

}  // namespace

Role roleOfSystemRole(long systemRole, bool hasPopup) {
    // This has to come before the search, because the table would turn every menu item into
    // MenuItem. For other roles the popup flag makes no difference.
    if (systemRole == ROLE_SYSTEM_MENUITEM && hasPopup)
        return Role::Menu;
    for (const RoleEntry& e : kRoles)
        if (e.system == systemRole)
            return e.role;
    return Role::Unknown;
}

// Copies the bits in kStates, then adds the states that are implied. With bits 0 and shown true
// the set holds Enabled (8), Sensitive (24), Showing (25) and Visible (30), which makes the word
// 0x43000100.
StateSet statesOfSystemState(long bits, bool shown) {
    StateSet set;
    for (const StateEntry& e : kStates)
        if (bits & e.bit)
            set.add(e.state);
    if (!(bits & STATE_SYSTEM_UNAVAILABLE)) {
        set.add(State::Enabled);
        set.add(State::Sensitive);
    }
    if (!(bits & STATE_SYSTEM_INVISIBLE)) {
        set.add(State::Visible);
        // An offscreen object, or one in a window that is not shown, stays Visible but is not
        // Showing.
        if (shown && !(bits & STATE_SYSTEM_OFFSCREEN))
            set.add(State::Showing);
    }
    // What is checked can be checked.
    if (bits & STATE_SYSTEM_CHECKED)
        set.add(State::Checkable);
    // The table has already added Expanded or Collapsed; either one also means that the object can
    // be expanded.
    if (bits & (STATE_SYSTEM_EXPANDED | STATE_SYSTEM_COLLAPSED))
        set.add(State::Expandable);
    return set;
}

// The result is a string literal and never null, so callers need neither free nor check it.
const char* roleName(Role role) {
    for (const NameEntry& e : kNames)
        if (e.role == role)
            return e.name;
    return "";
}

}  // namespace a11y
