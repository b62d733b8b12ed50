// What the desktop theme draws for a visual-style class, part and state:
// the chain of the desktop toolkit's style nodes that holds the part's look,
// the state those nodes are in, and what is drawn over their box (a check
// mark, an arrow, a caption button's glyph). Plain data, so the table is
// read and tested without the toolkit.
#pragma once

#include <string>
#include <vector>

namespace win::theme {

// The states a node may be in; the painter turns them into the toolkit's.
enum NodeState : unsigned {
    stateNormal = 0,
    stateHot = 1u << 0,
    statePressed = 1u << 1,
    stateDisabled = 1u << 2,
    stateChecked = 1u << 3,
    stateSelected = 1u << 4,
    stateFocused = 1u << 5,
    stateInactive = 1u << 6,  // a window that is not the active one
    stateMixed = 1u << 7,
};

enum class Drawn {
    box,        // background and border of the last node
    fill,       // its background alone
    panel,      // the window's face, then the box of the last node
    check,      // a check box: the box, and a tick or a dash by the state
    option,     // a radio button: the box, and a dot when checked
    arrow,      // the box and an arrow pointing `direction`
    expander,   // a tree's expander: a triangle, down when open (checked)
    separator,  // a one-pixel line across the narrow side's middle
    grip,       // dots of a gripper along the long side
    glyph,      // the box and a caption button's glyph
};

enum class Direction { up, down, left, right };
enum class Glyph { close, pin, pinned, minimize, maximize, restore, help };

struct PartLook {
    // Style nodes, outermost first, each "name" or "name.class.class"; the
    // window's own node comes before them all.
    std::vector<std::string> nodes;
    unsigned state = stateNormal;  // of the last node
    Drawn drawn = Drawn::box;
    Direction direction = Direction::down;
    Glyph glyph = Glyph::close;
};

// The first class of a list ("EDIT;COMBOBOX" or one name, in any case) that
// the desktop theme draws, upper-cased; empty when it draws none of them.
std::string themeClassOf(const char* classList);

// The look of `part` in `state` of a class themeClassOf answered; false for a
// part the class does not have. Part 0 is the class's background where the
// class has one.
bool lookOf(const std::string& themeClass, int part, int state, PartLook* look);

}  // namespace win::theme
