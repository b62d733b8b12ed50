// The desktop theme's table of classes, parts and states, and its answer on
// a screen that is not the X11 one.
#include "platform/uxtheme/DesktopTheme.h"
#include "platform/uxtheme/ThemeParts.h"
#include "platform/window/Modules.h"

#include <gtest/gtest.h>

namespace {

using namespace win::theme;

// The list is split at semicolons and the first name the theme draws wins, whatever its case, and
// is answered in capitals. GLOBALS is passed over because nothing is drawn for it. "BUTTONS;"
// shows that a name must match whole and not by its beginning, and a null list is answered like an
// empty one.
TEST(ThemeParts, ClassListsNameTheFirstClassTheThemeDraws) {
    struct Case {
        const char* list;
        const char* expected;
    };
    const Case cases[] = {
        {"BUTTON", "BUTTON"},
        {"toolbar", "TOOLBAR"},
        {"GLOBALS;EDIT", "EDIT"},
        {"Edit; ComboBox", "EDIT"},
        {"GLOBALS", ""},
        {"", ""},
        {nullptr, ""},
        {"EXPLORERBAR", "EXPLORERBAR"},
        {"BUTTONS;", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(themeClassOf(c.list), c.expected) << (c.list ? c.list : "(null)");
}

TEST(ThemeParts, PartsAndStatesMapToNodesAndStates) {
    struct Case {
        const char* cls;
        int part, state;
        const char* leaf;
        // Compared exactly, so a flag too many fails just as a missing one does.
        unsigned nodeState;
        Drawn drawn;
    };
    // Check boxes and options count their states in fours: normal, hot, pressed, disabled. With 1
    // to 4 unchecked, 5 to 8 checked and 9 to 12 mixed, 6 is checked and hot, and 12 mixed and
    // disabled. The default push button, state 5, is told by its node and not by a flag.
    const Case cases[] = {
        {"BUTTON", 1, 2, "button.text-button", stateHot, Drawn::box},
        {"BUTTON", 1, 5, "button.text-button.default", stateNormal, Drawn::box},
        {"BUTTON", 3, 6, "check", stateChecked | stateHot, Drawn::check},
        {"BUTTON", 3, 12, "check", stateMixed | stateDisabled, Drawn::check},
        {"BUTTON", 2, 7, "radio", stateChecked | statePressed, Drawn::option},
        {"TOOLBAR", 0, 0, "toolbar.horizontal", stateNormal, Drawn::fill},
        {"TOOLBAR", 1, 6, "button.flat", stateChecked | stateHot, Drawn::box},
        {"TOOLBAR", 1, 4, "button.flat", stateDisabled, Drawn::box},
        {"TOOLBAR", 5, 0, "separator", stateNormal, Drawn::separator},
        {"REBAR", 1, 1, "separator", stateNormal, Drawn::grip},
        {"TAB", 1, 3, "tab", stateChecked, Drawn::box},
        {"HEADER", 1, 3, "button", statePressed, Drawn::box},
        {"SCROLLBAR", 3, 2, "slider", stateHot, Drawn::box},
        {"COMBOBOX", 1, 3, "button.combo", statePressed, Drawn::arrow},
        {"EDIT", 1, 5, "entry", stateFocused, Drawn::box},
        {"TREEVIEW", 2, 2, "treeview.view.expander", stateChecked, Drawn::expander},
        {"PROGRESS", 3, 1, "progress", stateNormal, Drawn::box},
        {"STATUS", 0, 0, "statusbar", stateNormal, Drawn::panel},
        {"SPIN", 2, 4, "button.down", stateDisabled, Drawn::arrow},
        {"WINDOW", 2, 2, "headerbar.titlebar", stateInactive, Drawn::fill},
        {"WINDOW", 19, 5, "button.titlebutton.close", stateInactive, Drawn::glyph},
        {"EXPLORERBAR", 3, 5, "button.flat", stateHot, Drawn::glyph},
    };
    for (const Case& c : cases) {
        PartLook look;
        const std::string name = std::string(c.cls) + " " + std::to_string(c.part) + "/" + std::to_string(c.state);
        // These two are assertions because back() on an empty list is undefined; a failure ends
        // the test at this case.
        ASSERT_TRUE(lookOf(c.cls, c.part, c.state, &look)) << name;
        ASSERT_FALSE(look.nodes.empty()) << name;
        // The nodes run from the outermost to the part itself, so the last one is the leaf; the
        // arrow test below looks at the first.
        EXPECT_EQ(look.nodes.back(), c.leaf) << name;
        EXPECT_EQ(look.state, c.nodeState) << name;
        EXPECT_EQ(look.drawn, c.drawn) << name;
    }
}

TEST(ThemeParts, ArrowsPointWhereTheirPartSays) {
    struct Case {
        const char* cls;
        int part, state;
        Direction direction;
        const char* bar;
    };
    // Scroll bar arrows share part 1 and take their direction from the state, in fours: 1 to 4 up,
    // 5 to 8 down, 9 to 12 left, 13 to 16 right. Spin buttons take it from the part.
    const Case cases[] = {
        {"SCROLLBAR", 1, 1, Direction::up, "scrollbar.vertical"},
        {"SCROLLBAR", 1, 8, Direction::down, "scrollbar.vertical"},
        {"SCROLLBAR", 1, 10, Direction::left, "scrollbar.horizontal"},
        {"SCROLLBAR", 1, 16, Direction::right, "scrollbar.horizontal"},
        {"SPIN", 1, 1, Direction::up, "spinbutton.vertical"},
        {"SPIN", 3, 1, Direction::right, "spinbutton.horizontal"},
        {"HEADER", 4, 2, Direction::down, "treeview.view"},
    };
    for (const Case& c : cases) {
        // A fresh look for each case, so nothing left from the previous one can satisfy the
        // checks.
        PartLook look;
        ASSERT_TRUE(lookOf(c.cls, c.part, c.state, &look)) << c.cls << " " << c.state;
        EXPECT_EQ(look.direction, c.direction) << c.cls << " " << c.state;
        EXPECT_EQ(look.nodes.front(), c.bar) << c.cls << " " << c.state;
    }
}

TEST(ThemeParts, PartsAClassLacksAreRefused) {
    PartLook look;
    // Part 0 is the bar itself for TOOLBAR and STATUS, but BUTTON has no such part.
    EXPECT_FALSE(lookOf("BUTTON", 0, 1, &look));
    EXPECT_FALSE(lookOf("TOOLBAR", 7, 1, &look));
    EXPECT_FALSE(lookOf("SPIN", 5, 1, &look));
    EXPECT_FALSE(lookOf("GLOBALS", 1, 1, &look));
    // Class, part and state are all valid here, so the refusal is due to the null result pointer
    // alone.
    EXPECT_FALSE(lookOf("BUTTON", 1, 1, nullptr));
}

// Without the X11 screen the library is there but offers no theme, so the
// toolkit draws its classic look.
TEST(DesktopTheme, OffTheX11ScreenThereIsNoTheme) {
    // Registered before the load, so that LoadLibrary can find the library by its name.
    win::registerDesktopTheme();
    const win::HMODULE module = win::LoadLibrary("UXTHEME.DLL");
    ASSERT_NE(module, nullptr);
    using Open = void* (*)(win::HWND, const char*);
    using Active = win::BOOL (*)();
    // GetProcAddress gives an untyped pointer, so the compiler cannot check these signatures
    // against the library's.
    auto open = reinterpret_cast<Open>(win::GetProcAddress(module, "OpenThemeData"));
    auto active = reinterpret_cast<Active>(win::GetProcAddress(module, "IsThemeActive"));
    ASSERT_TRUE(open && active);
    EXPECT_EQ(open(nullptr, "BUTTON"), nullptr);
    EXPECT_EQ(active(), win::FALSE);
    // A function the library does not offer is answered with null, which lets a caller test for it
    // before use.
    EXPECT_EQ(win::GetProcAddress(module, "BeginBufferedPaint"), nullptr);
}

}  // namespace
