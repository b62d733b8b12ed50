// The numbers of the accessibility bus: roles, states and coordinate kinds,
// and how the platform's roles and state bits translate into them.
#pragma once

#include <cstdint>

namespace a11y {

enum class Role : std::uint32_t {
    Invalid = 0,
    CheckBox = 7,
    ComboBox = 11,
    Dialog = 16,
    Filler = 20,
    Frame = 23,
    Label = 29,
    List = 31,
    ListItem = 32,
    Menu = 33,
    MenuBar = 34,
    MenuItem = 35,
    PageTab = 37,
    PageTabList = 38,
    Panel = 39,
    PopupMenu = 41,
    ProgressBar = 42,
    PushButton = 43,
    RadioButton = 44,
    ScrollBar = 48,
    Separator = 50,
    Slider = 51,
    SpinButton = 52,
    StatusBar = 54,
    Table = 55,
    TableCell = 56,
    Text = 61,
    ToolBar = 63,
    ToolTip = 64,
    Tree = 65,
    Unknown = 67,
    Window = 69,
    Application = 75,
    DocumentFrame = 82,
    TableRow = 90,
    TreeItem = 91,
    Grouping = 99,
};

enum class State : unsigned {
    Active = 1,
    Checked = 4,
    Collapsed = 5,
    Editable = 7,
    Enabled = 8,
    Expandable = 9,
    Expanded = 10,
    Focusable = 11,
    Focused = 12,
    Modal = 16,
    MultiLine = 17,
    Multiselectable = 18,
    Pressed = 20,
    Selectable = 22,
    Selected = 23,
    Sensitive = 24,
    Showing = 25,
    SingleLine = 26,
    Visible = 30,
    Indeterminate = 32,
    IsDefault = 39,
    Checkable = 41,
    HasPopup = 42,
    ReadOnly = 43,
};

// A set of states as the bus sends it: two 32-bit words, bit n for state n.
struct StateSet {
    std::uint64_t bits = 0;
    void add(State s) { bits |= std::uint64_t{1} << static_cast<unsigned>(s); }
    void remove(State s) { bits &= ~(std::uint64_t{1} << static_cast<unsigned>(s)); }
    bool has(State s) const { return (bits >> static_cast<unsigned>(s)) & 1u; }
};

// Coordinates a component call speaks in.
enum class CoordType : std::uint32_t { Screen = 0, Window = 1, Parent = 2 };

// The bus's role for a platform role (Unknown for one it has no match for).
// A menu item that opens a popup is a menu.
Role roleOfSystemRole(long systemRole, bool hasPopup);
// The bus's states for platform state bits; `shown` says whether the window
// that holds the object is on the screen.
StateSet statesOfSystemState(long bits, bool shown);
// The bus's name of a role ("push button"), empty for one without a name here.
const char* roleName(Role role);

}  // namespace a11y
