/*
 * Translates a theme class, part number and state number into a PartLook: the style nodes, the
 * state bits and the way to draw them. themeClassOf picks a known class from the caller's list;
 * lookOf then finds that class in kClasses and calls its function, which chooses by part and
 * builds the look with make, arrow or glyph. A part the class does not know returns false and
 * leaves the look untouched. No drawing is done here, and the tables are constant, so one call
 * does not affect another.
 */
#include "platform/uxtheme/ThemeParts.h"

#include <cctype>
#include <cstring>

namespace win::theme {

namespace {

using Nodes = std::vector<std::string>;

// The usual four states: 1 normal, 2 hot, 3 pressed, 4 disabled; 0 and any
// other value count as normal.
unsigned fourStates(int state) {
    // Callers rely on the fallback: state 5 of a push button comes out normal here, and its node
    // name alone carries the difference.
    switch (state) {
    case 2: return stateHot;
    case 3: return statePressed;
    case 4: return stateDisabled;
    default: return stateNormal;
    }
}

// Nodes run from the outermost to the part itself, and an empty list means the window's own face.
// Direction and glyph keep their initial values, which matter only to looks made by arrow and
// glyph.
PartLook make(Nodes nodes, unsigned state, Drawn drawn = Drawn::box) {
    PartLook look;
    look.nodes = std::move(nodes);
    look.state = state;
    look.drawn = drawn;
    return look;
}

PartLook arrow(Nodes nodes, unsigned state, Direction direction) {
    PartLook look = make(std::move(nodes), state, Drawn::arrow);
    look.direction = direction;
    return look;
}

PartLook glyph(Nodes nodes, unsigned state, Glyph which) {
    PartLook look = make(std::move(nodes), state, Drawn::glyph);
    look.glyph = which;
    return look;
}

// Check boxes: unchecked 1-4, checked 5-8, mixed 9-12 (normal, hot, pressed,
// disabled each); radio buttons the first eight of them.
unsigned checkStates(int state) {
    // Zero and negative states end here, so the arithmetic below works on numbers from 0 up.
    if (state < 1)
        return stateNormal;
    // Each group of four is one check value and the remainder is the usual state. State 7 gives
    // group 1 and usual state 3, so checked and pressed.
    const int group = (state - 1) / 4;
    const unsigned base = fourStates((state - 1) % 4 + 1);
    return base | (group == 1 ? stateChecked : group == 2 ? stateMixed : 0u);
}

bool button(int part, int state, PartLook* look) {
    switch (part) {
    case 1:  // push button; 5 is the default button
        *look = make({state == 5 ? "button.text-button.default" : "button.text-button"}, fourStates(state));
        return true;
    // Radio buttons have no mixed group, so a state above 8 is turned into 0, which draws normal
    // and unchecked.
    case 2: *look = make({"radiobutton", "radio"}, checkStates(state > 8 ? 0 : state), Drawn::option); return true;
    case 3: *look = make({"checkbutton", "check"}, checkStates(state), Drawn::check); return true;
    // State 2 means disabled for this part, so it must not pass through fourStates, which would
    // make it hot.
    case 4: *look = make({"frame", "border"}, state == 2 ? stateDisabled : stateNormal); return true;
    case 5: *look = make({"button.text-button"}, fourStates(state)); return true;
    default: return false;
    }
}

// Tool-bar buttons: 1 normal, 2 hot, 3 pressed, 4 disabled, 5 checked, 6 hot
// and checked.
unsigned toolbarStates(int state) {
    switch (state) {
    case 5: return stateChecked;
    case 6: return stateChecked | stateHot;
    default: return fourStates(state);
    }
}

bool toolbar(int part, int state, PartLook* look) {
    const Nodes bar{"toolbar.horizontal"};
    // The whole chain matters, because themes often style a button by the nodes around it.
    const Nodes item{"toolbar.horizontal", "toolbutton", "button.flat"};
    switch (part) {
    case 0: *look = make(bar, stateNormal, Drawn::fill); return true;
    case 1:
    case 2:
    case 3: *look = make(item, toolbarStates(state)); return true;
    case 4: *look = arrow(item, toolbarStates(state), Direction::down); return true;
    case 5:
    // One look serves both parts, as the painter takes the line's direction from the shape of the
    // rectangle.
    case 6: *look = make({"toolbar.horizontal", "separator"}, stateNormal, Drawn::separator); return true;
    default: return false;
    }
}

bool rebar(int part, int state, PartLook* look) {
    const Nodes bar{"toolbar.horizontal"};
    switch (part) {
    case 0:
    case 3: *look = make(bar, stateNormal, Drawn::fill); return true;
    case 1:
    // Both parts share this look; the painter runs the dots along the longer side.
    case 2: *look = make({"toolbar.horizontal", "separator"}, stateNormal, Drawn::grip); return true;
    case 4:
    case 5:
        *look = arrow({"toolbar.horizontal", "toolbutton", "button.flat"}, fourStates(state),
                      part == 4 ? Direction::down : Direction::right);
        return true;
    default: return false;
    }
}

bool tab(int part, int state, PartLook* look) {
    // Items 1 to 8 (plain, at the left or right edge, on top); 1 normal, 2
    // hot, 3 selected, 4 disabled, 5 focused.
    if (part >= 1 && part <= 8) {
        // GTK marks the current tab as checked. State 3 has to be caught before fourStates, which
        // would read it as pressed.
        const unsigned s = state == 3 ? stateChecked : state == 5 ? stateFocused : fourStates(state);
        *look = make({"notebook", "header.top", "tabs", "tab"}, s);
        return true;
    }
    // Drawn as a panel, so the window's face lies beneath a frame that may have no background of
    // its own.
    if (part == 9) {  // the pane under the tabs, framed
        *look = make({"frame", "border"}, stateNormal, Drawn::panel);
        return true;
    }
    // No nodes and a plain fill give the bare window face, without a border.
    if (part == 0 || part == 10) {
        *look = make({}, stateNormal, Drawn::fill);
        return true;
    }
    return false;
}

bool header(int part, int state, PartLook* look) {
    const Nodes item{"treeview.view", "header", "button"};
    switch (part) {
    case 0:
    case 1:
    case 2:
    case 3: *look = make(item, fourStates(state)); return true;
    // The state chooses the direction and not the look, so the button stays normal, and any state
    // but 2 points up.
    case 4:  // the sort arrow: 1 up, 2 down
        *look = arrow({"treeview.view", "header", "button"}, stateNormal, state == 2 ? Direction::down : Direction::up);
        return true;
    default: return false;
    }
}

bool scrollBar(int part, int state, PartLook* look) {
    switch (part) {
    case 1: {  // arrows: up 1-4, down 5-8, left 9-12, right 13-16
        // State 10 gives group 2, left, with usual state 2, hot. States out of range fall into
        // group 0, which also keeps the index inside the four directions.
        const int group = state >= 1 && state <= 16 ? (state - 1) / 4 : 0;
        static const Direction kDirections[] = {Direction::up, Direction::down, Direction::left, Direction::right};
        // Groups 0 and 1 are up and down, which belong to a vertical bar.
        const char* bar = group < 2 ? "scrollbar.vertical" : "scrollbar.horizontal";
        *look =
            arrow({bar, "contents", "button"}, fourStates(state >= 1 ? (state - 1) % 4 + 1 : 1), kDirections[group]);
        return true;
    }
    case 2:
    case 3: {
        const char* bar = part == 2 ? "scrollbar.horizontal" : "scrollbar.vertical";
        *look = make({bar, "contents", "trough", "slider"}, fourStates(state));
        return true;
    }
    case 4:
    case 5:
    case 6:
    case 7: {
        // Parts 4 and 5 belong to the horizontal bar, 6 and 7 to the vertical one. A panel is used
        // because a theme may leave the bar's background partly transparent.
        const char* bar = part <= 5 ? "scrollbar.horizontal" : "scrollbar.vertical";
        *look = make({bar}, fourStates(state), Drawn::panel);
        return true;
    }
    case 8:
    // One look for both directions, since the painter follows the rectangle's longer side; the
    // dots take the slider's foreground colour.
    case 9: *look = make({"scrollbar.vertical", "contents", "trough", "slider"}, stateNormal, Drawn::grip); return true;
    case 10: *look = make({"statusbar"}, stateNormal, Drawn::panel); return true;
    default: return false;
    }
}

bool comboBox(int part, int state, PartLook* look) {
    // The field is the entry within the combo box's linked box, and part 1 below is the button
    // beside it.
    if (part == 0) {
        *look = make({"combobox", "box.linked", "entry.combo"}, fourStates(state));
        return true;
    }
    if (part != 1)
        return false;
    *look = arrow({"combobox", "box.linked", "button.combo"}, fourStates(state), Direction::down);
    return true;
}

bool edit(int part, int state, PartLook* look) {
    // Both parts share one look. State 3 is handled apart from fourStates because here it means
    // selected text, not a press.
    if (part != 0 && part != 1)
        return false;
    // 1 normal, 2 hot, 3 selected, 4 disabled, 5 focused, 6 read-only.
    const unsigned s = state == 3   ? stateSelected
                       : state == 5 ? stateFocused
                       : state == 6 ? stateNormal
                                    : fourStates(state);
    *look = make({"entry"}, s);
    return true;
}

bool treeView(int part, int state, PartLook* look) {
    switch (part) {
    case 0: *look = make({"treeview.view"}, stateNormal, Drawn::fill); return true;
    case 1: {  // items: 1 normal, 2 hot, 3 selected, 4 disabled, 5 selected without focus
        // Selected items look the same with and without the focus.
        const unsigned s = state == 3 || state == 5 ? stateSelected : fourStates(state);
        *look = make({"treeview.view"}, s, Drawn::fill);
        return true;
    }
    // Open is passed on as the checked state, which the painter shows as a triangle pointing down;
    // a closed one points right.
    case 2:  // expander: 1 closed, 2 open
        *look = make({"treeview.view.expander"}, state == 2 ? stateChecked : stateNormal, Drawn::expander);
        return true;
    default: return false;
    }
}

// The state is ignored. The bar's chain runs through the trough, so theme rules for a bar inside
// its trough apply, and parts 5 and 6 look like 3 and 4.
bool progress(int part, int, PartLook* look) {
    switch (part) {
    case 1: *look = make({"progressbar.horizontal", "trough"}, stateNormal); return true;
    case 2: *look = make({"progressbar.vertical", "trough"}, stateNormal); return true;
    case 3:
    case 5: *look = make({"progressbar.horizontal", "trough", "progress"}, stateNormal); return true;
    case 4:
    case 6: *look = make({"progressbar.vertical", "trough", "progress"}, stateNormal); return true;
    default: return false;
    }
}

// The state is ignored here too; part 3 is drawn as a row of dots and not as a box.
bool status(int part, int, PartLook* look) {
    switch (part) {
    case 0:
    case 1:
    case 2: *look = make({"statusbar"}, stateNormal, Drawn::panel); return true;
    case 3: *look = make({"statusbar", "separator"}, stateNormal, Drawn::grip); return true;
    default: return false;
    }
}

bool spin(int part, int state, PartLook* look) {
    // Indexed by part less one, so the range check below must come before its use. The horizontal
    // pair has right first, because part 3 is the button that counts up.
    static const Direction kDirections[] = {Direction::up, Direction::down, Direction::right, Direction::left};
    if (part < 1 || part > 4)
        return false;
    const char* box = part <= 2 ? "spinbutton.vertical" : "spinbutton.horizontal";
    // Odd parts count up and even ones down: part 3 becomes button.up in spinbutton.horizontal,
    // pointing right.
    const char* node = part % 2 == 1 ? "button.up" : "button.down";
    *look = arrow({box, node}, fourStates(state), kDirections[part - 1]);
    return true;
}

// Caption buttons: 1 normal, 2 hot, 3 pushed, 4 disabled, then the same four
// for a window that is not active.
unsigned captionButtonStates(int state) {
    // State 6 becomes usual state 2, hot, plus inactive. The inactive bit also makes contextOf put
    // the surrounding title bar in the backdrop state.
    if (state >= 5 && state <= 8)
        return fourStates(state - 4) | stateInactive;
    return fourStates(state);
}

bool window(int part, int state, PartLook* look) {
    const Nodes caption{"headerbar.titlebar"};
    // Captions (1 to 6) and frames (7 to 12), in the caption's colour: 1
    // active, 2 inactive, 3 disabled.
    const unsigned frameState = state == 2 ? stateInactive : state == 3 ? stateDisabled : stateNormal;
    // Captions and frames share the title bar's plain fill, so they join without a visible edge
    // between them.
    if (part >= 1 && part <= 12) {
        *look = make(caption, frameState, Drawn::fill);
        return true;
    }
    struct Button {
        int part;
        const char* node;
        Glyph glyph;
    };
    // Several parts share a node and a glyph; the part number alone selects the row, so the order
    // of rows does not matter as long as no number appears twice.
    static const Button kButtons[] = {
        {13, "button.titlebutton", Glyph::minimize},
        {14, "button.titlebutton", Glyph::minimize},
        {15, "button.titlebutton.minimize", Glyph::minimize},
        {16, "button.titlebutton.minimize", Glyph::minimize},
        {17, "button.titlebutton.maximize", Glyph::maximize},
        {18, "button.titlebutton.close", Glyph::close},
        {19, "button.titlebutton.close", Glyph::close},
        {20, "button.titlebutton.close", Glyph::close},
        {21, "button.titlebutton.maximize", Glyph::restore},
        {22, "button.titlebutton.maximize", Glyph::restore},
        {23, "button.titlebutton", Glyph::help},
        {24, "button.titlebutton", Glyph::help},
    };
    // Numbers 25 to 28 are not in the table and end up at the false below.
    for (const Button& b : kButtons)
        if (b.part == part) {
            *look = glyph({"headerbar.titlebar", b.node}, captionButtonStates(state), b.glyph);
            return true;
        }
    if (part == 29) {  // a dialog's face
        *look = make({}, stateNormal, Drawn::fill);
        return true;
    }
    return false;
}

bool explorerBar(int part, int state, PartLook* look) {
    const Nodes button{"toolbar.horizontal", "button.flat"};
    switch (part) {
    case 0:
    case 1:
    case 8:
    case 12: *look = make({"toolbar.horizontal"}, stateNormal, Drawn::fill); return true;
    case 2: *look = glyph(button, fourStates(state), Glyph::close); return true;
    // States above 3 are the pinned ones, moved down by 3: state 5 is drawn as pinned and hot.
    case 3:  // pin: 1-3 normal, hot, pressed; 4-6 the same pinned
        *look = glyph(button, fourStates(state > 3 ? state - 3 : state), state > 3 ? Glyph::pinned : Glyph::pin);
        return true;
    case 4: *look = arrow(button, fourStates(state), Direction::down); return true;
    case 5:
    case 9: *look = make({"frame", "border"}, stateNormal); return true;
    // The part number itself says open or closed here, so the state passed in is ignored: 6 and 10
    // point down, 7 and 11 point right.
    case 6:
    case 10: *look = make({"treeview.view.expander"}, stateChecked, Drawn::expander); return true;
    case 7:
    case 11: *look = make({"treeview.view.expander"}, stateNormal, Drawn::expander); return true;
    default: return false;
    }
}

// Ties a class name to the function that knows its parts. Such a function returns false for an
// unknown part and writes the look only when it returns true.
struct ThemeClass {
    const char* name;
    bool (*look)(int part, int state, PartLook* look);
};

// Names must be in capitals and without spaces, since themeClassOf brings the caller's names into
// that form and the comparison is exact. A new class needs a row here to be found.
const ThemeClass kClasses[] = {
    {"BUTTON", &button},     {"TOOLBAR", &toolbar},         {"REBAR", &rebar},       {"TAB", &tab},
    {"HEADER", &header},     {"SCROLLBAR", &scrollBar},     {"COMBOBOX", &comboBox}, {"EDIT", &edit},
    {"TREEVIEW", &treeView}, {"PROGRESS", &progress},       {"STATUS", &status},     {"SPIN", &spin},
    {"WINDOW", &window},     {"EXPLORERBAR", &explorerBar},
};

// Returns a pointer into the constant table, or null; an empty name matches no row.
const ThemeClass* classNamed(const std::string& name) {
    for (const ThemeClass& c : kClasses)
        if (name == c.name)
            return &c;
    return nullptr;
}

}  // namespace

// Returns the first known class of a list separated by semicolons, or an empty string if there is
// none or the list is null.
std::string themeClassOf(const char* classList) {
    if (!classList)
        return std::string();
    std::string name;
    // The loop has no end test of its own: the closing zero is treated as a separator first, so
    // the last name is still checked, and then ends it. For "Foo;Button", FOO is unknown and
    // dropped, and BUTTON is returned at the end.
    for (const char* p = classList;; ++p) {
        if (*p == ';' || *p == '\0') {
            if (classNamed(name))
                return name;
            if (*p == '\0')
                return std::string();
            name.clear();
        } else if (*p != ' ') {
            // The cast is needed because toupper is undefined for negative values, which a plain
            // char can hold. Spaces are left out wherever they stand, so "Tool Bar" reads as
            // TOOLBAR.
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        }
    }
}

// Expects a name as themeClassOf returns it; one in small letters is not found. An unknown class
// or a null look gives false before the class's function is called.
bool lookOf(const std::string& themeClass, int part, int state, PartLook* look) {
    const ThemeClass* c = classNamed(themeClass);
    return c && look && c->look(part, state, look);
}

}  // namespace win::theme
