// A control as accessibility clients see it: names, roles and states, its
// place on the screen, its parent and child, and the actions they run.
#include "toolkit/commandbars/controls/Control.h"

#include "support/AccessibleProbe.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;
using namespace VNT;
using namespace bartest;
using acctest::child;

namespace {

// A pop-up bar of the type at screen position (100, 50), 300 x 30, with one
// button (id 300) at client rectangle (10, 2, 50, 24).
struct PlacedBar {
    // The window sits at (100, 50) on the screen, so a client point becomes a screen point by
    // adding those two numbers. The button's rectangle is set directly, which gives the location
    // tests fixed figures to work from.
    explicit PlacedBar(int barType = stkBarTypeNormal) {
        bar->SetType(barType);
        bar->CreateBar(nullptr, RECT{100, 50, 400, 80});
        button = bar->GetControls()->Add(stkControlButton, 300);
        button->SetRect(RECT{10, 2, 50, 24});
    }
    // Tracking is ended while the bar and its window still exist. The window is destroyed next,
    // and the release then gives up the reference that came with creating the bar.
    ~PlacedBar() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->DestroyWindow();
        bar->InternalRelease();
    }
    // A copy would hold the same bar pointer, and both destructors would then destroy its window
    // and release it.
    PlacedBar(const PlacedBar&) = delete;
    PlacedBar& operator=(const PlacedBar&) = delete;

    CSTKCommandBar* bar = new CSTKCommandBar;
    CSTKControl* button = nullptr;
};

}  // namespace

// The shortcut is the control's keyboard shortcut, never part of its name.
TEST(ControlAccessible, NameIsTheCaptionWithoutMnemonicsOrShortcutElseTheTooltip) {
    struct Case {
        // The first three fields are what the control is given; the last two are the name and the
        // shortcut expected back.
        const char* caption;
        const char* shortcut;
        const char* tooltip;
        const char* name;
        const char* keys;
    };
    // A tab in the caption splits it. "Undo \tCtrl+Z" gives the name "Undo", without the blank
    // before the tab, and the shortcut "Ctrl+Z". The "&Print" row has both a caption and a
    // tooltip, and the caption wins.
    const Case cases[] = {
        {"&Save", "Ctrl+S", "", "Save", "Ctrl+S"},   {"Save &As...", "", "", "Save As...", ""},
        {"&Open\tCtrl+O", "", "", "Open", "Ctrl+O"}, {"Undo \tCtrl+Z", "", "", "Undo", "Ctrl+Z"},
        {"", "", "Zoom in", "Zoom in", ""},          {"&Print", "", "Print the document", "Print", ""},
    };
    for (const Case& c : cases) {
        CSTKControl control;
        control.SetCaption(c.caption);
        // The setter is skipped for rows without a shortcut of their own, so in the rows with a
        // tab the expected keys can come only from the caption.
        if (*c.shortcut)
            control.SetShortcutText(c.shortcut);
        control.SetTooltip(c.tooltip);
        EXPECT_EQ(acctest::name(control), c.name) << c.caption;
        EXPECT_EQ(acctest::keyboardShortcut(control), c.keys) << c.caption;
    }
}

TEST(ControlAccessible, RolesAndStatesFollowTheBarAndTheControl) {
    uitest::Screen screen;
    enum Kind { Plain, Checked, Disabled, Hidden, Pressed, Selected, GroupStart, Popup };
    struct Case {
        const char* name;
        int barType;
        Kind kind;
        long role;
        long state;
    };
    // The plain button's state is 0x100000 and the other kinds add bits to it: 0x10 when checked,
    // 0x8000 when hidden, 0x86 when selected. Starting a group adds none. The role depends on the
    // bar as well as on the control: the same plain button gives 43 in a tool bar or ribbon and 12
    // in a menu.
    const Case cases[] = {
        {"button", stkBarTypeNormal, Plain, 43, 0x100000},
        {"checked button", stkBarTypeNormal, Checked, 43, 0x100010},
        {"disabled button", stkBarTypeNormal, Disabled, 43, 0x100001},
        {"hidden button", stkBarTypeNormal, Hidden, 43, 0x108000},
        {"pressed button", stkBarTypeNormal, Pressed, 43, 0x100008},
        {"selected button", stkBarTypeNormal, Selected, 43, 0x100086},
        {"button starting a group", stkBarTypeNormal, GroupStart, 43, 0x100000},
        {"popup in a tool bar", stkBarTypeNormal, Popup, 57, 0x40100000},
        {"button in a ribbon", stkBarTypeRibbon, Plain, 43, 0x100000},
        {"popup in a menu bar", stkBarTypeMenuBar, Popup, 12, 0x40100000},
        {"item of a menu", stkBarTypePopup, Plain, 12, 0x100000},
        {"checked item of a menu", stkBarTypePopup, Checked, 12, 0x100010},
    };
    for (const Case& c : cases) {
        // Each row gets a new bar, so a state set for one row can't show up in the next.
        PlacedBar placed(c.barType);
        CSTKControl* control = placed.button;
        switch (c.kind) {
        case Plain: break;
        case Checked: control->SetChecked(TRUE); break;
        case Disabled: control->SetEnabled(FALSE); break;
        case Hidden: control->SetVisible(FALSE); break;
        case Pressed: control->SetPressed(1); break;
        // Selection is set through the bar, by the control's index, while the other states are set
        // on the control itself.
        case Selected: placed.bar->SetSelected(control->GetIndex(), 1); break;
        case GroupStart:
            placed.bar->GetControls()->Add(stkControlButton, 301)->SetBeginGroup(TRUE);
            // The fixture's own button has index 0, so the one just added is at index 1, and it is
            // the one examined.
            control = placed.bar->GetControl(1);
            break;
        case Popup: control = addPopup(placed.bar, "&File", makeMenu(nullptr, 2)); break;
        }
        EXPECT_EQ(acctest::role(*control), c.role) << c.name;
        EXPECT_EQ(acctest::state(*control), c.state) << c.name;
    }
    // Without a bar a control is a menu item.
    CSTKControl loose;
    EXPECT_EQ(acctest::role(loose), 12);
}

TEST(ControlAccessible, AHiddenBarMakesItsControlsInvisible) {
    uitest::Screen screen;
    PlacedBar placed;
    placed.bar->ShowBar(FALSE);
    // The button itself was not hidden, so this bit has to come from the bar. The mask leaves the
    // other state bits out of the comparison.
    EXPECT_EQ(acctest::state(*placed.button) & 0x8000, 0x8000);
}

TEST(ControlAccessible, LocationAndHitTestAreInScreenCoordinates) {
    uitest::Screen screen;
    PlacedBar placed;
    // None of the expected values is -1, so an output the call failed to write would be noticed.
    long left = -1, top = -1, width = -1, height = -1;
    ASSERT_EQ(placed.button->accLocation(&left, &top, &width, &height, child(0)), S_OK);
    // The client rectangle (10, 2, 50, 24) moves by the bar's origin: 100 + 10 = 110 and 50 + 2 =
    // 52. The size is the difference of the edges, 50 - 10 = 40 by 24 - 2 = 22.
    EXPECT_EQ(left, 110);
    EXPECT_EQ(top, 52);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 22);

    struct Case {
        long x, y;
        HRESULT result;
        VARTYPE vt;
    };
    // The right and bottom edges lie outside the control. On the screen they are x = 150 and y =
    // 74, so (149, 73) is the last point that hits.
    const Case cases[] = {
        {110, 52, S_OK, VT_I4},        // its top-left corner
        {149, 73, S_OK, VT_I4},        // its last pixel
        {149, 74, S_FALSE, VT_EMPTY},  // just below it
        {150, 60, S_FALSE, VT_EMPTY},  // just right of it
        {20, 10, S_FALSE, VT_EMPTY},   // the client point, taken as a screen point
    };
    for (const Case& c : cases) {
        VARIANT hit{};
        // The type starts as something neither outcome produces, so a miss has to set VT_EMPTY
        // itself and can't pass by leaving the variant alone.
        hit.vt = VT_BSTR;
        EXPECT_EQ(placed.button->accHitTest(c.x, c.y, &hit), c.result) << c.x << "," << c.y;
        EXPECT_EQ(hit.vt, c.vt) << c.x << "," << c.y;
        if (c.vt == VT_I4) {
            // Child id 0 stands for the control itself.
            EXPECT_EQ(hit.lVal, 0);
        }
    }

    // A hidden control and a control without a bar window have no place.
    placed.button->SetVisible(FALSE);
    EXPECT_EQ(placed.button->accLocation(&left, &top, &width, &height, child(0)), S_FALSE);
    // The width was 40 after the first call, so 0 here shows that the outputs are cleared even
    // when there is no place to report.
    EXPECT_EQ(width, 0);
    CSTKControl loose;
    // The rectangle contains the point (5, 5) tested below, so the miss is due to the absent bar
    // window and not to the geometry.
    loose.SetRect(RECT{0, 0, 10, 10});
    EXPECT_EQ(loose.accLocation(&left, &top, &width, &height, child(0)), S_FALSE);
    VARIANT hit{};
    EXPECT_EQ(loose.accHitTest(5, 5, &hit), S_FALSE);
}

TEST(ControlAccessible, ChildIdsOtherThanItselfAreRefused) {
    uitest::Screen screen;
    PlacedBar placed;
    CSTKControl* button = placed.button;
    // This id is refused for its type: it is a string variant and not an integer.
    VARIANT text{};
    text.vt = VT_BSTR;
    for (const VARIANT& id : {child(1), child(2), child(-1), text}) {
        // Both pointers start as null and must still be null after the refused calls, so a caller
        // has nothing to free or release.
        BSTR out = nullptr;
        VARIANT answer{};
        long l = 0, t = 0, w = 0, h = 0;
        IUnknown* object = nullptr;
        EXPECT_EQ(button->get_accName(id, &out), E_INVALIDARG);
        EXPECT_EQ(button->get_accDescription(id, &out), E_INVALIDARG);
        EXPECT_EQ(button->get_accDefaultAction(id, &out), E_INVALIDARG);
        EXPECT_EQ(button->get_accRole(id, &answer), E_INVALIDARG);
        EXPECT_EQ(button->get_accState(id, &answer), E_INVALIDARG);
        EXPECT_EQ(button->accLocation(&l, &t, &w, &h, id), E_INVALIDARG);
        EXPECT_EQ(button->accSelect(0, id), E_INVALIDARG);
        EXPECT_EQ(button->accDoDefaultAction(id), E_INVALIDARG);
        EXPECT_EQ(button->get_accChild(id, &object), E_INVALIDARG);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(object, nullptr);
    }
    // The refused accSelect and accDoDefaultAction must also have had no effect: the bar isn't
    // tracking and the button isn't pressed.
    EXPECT_EQ(placed.bar->GetTrackingMode(), 0);
    EXPECT_EQ(button->GetPressed(), 0);
}

TEST(ControlAccessible, ParentIsTheBarAndTheOnlyChildIsThePopupBarBothCounted) {
    uitest::Screen screen;
    PlacedBar placed;
    CSTKControlPopup* popup = addPopup(placed.bar, "&File", makeMenu(nullptr, 2));
    CSTKCommandBar* menu = popup->GetCommandBar();

    long count = -1;
    EXPECT_EQ(placed.button->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(popup->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 1);

    // The count is compared with its value just before the call, so the test doesn't depend on how
    // many references the bar already has.
    const ULONG barRefs = placed.bar->m_dwRef;
    IUnknown* parent = nullptr;
    ASSERT_EQ(popup->get_accParent(&parent), S_OK);
    EXPECT_EQ(parent, placed.bar->GetAccessibleFace());
    // The caller receives a reference of its own, counted on the bar, and the Release below gives
    // it back.
    EXPECT_EQ(placed.bar->m_dwRef, barRefs + 1);
    parent->Release();
    EXPECT_EQ(placed.bar->m_dwRef, barRefs);

    const ULONG menuRefs = menu->m_dwRef;
    IUnknown* object = nullptr;
    // Child ids start at 1, and the pop-up bar is child 1 of the control that opens it. The
    // reference handed out is counted on that bar in the same way as the parent's.
    ASSERT_EQ(popup->get_accChild(child(1), &object), S_OK);
    EXPECT_EQ(object, menu->GetAccessibleFace());
    EXPECT_EQ(menu->m_dwRef, menuRefs + 1);
    object->Release();
    EXPECT_EQ(menu->m_dwRef, menuRefs);

    CSTKControl loose;
    EXPECT_EQ(loose.get_accParent(&parent), E_FAIL);
    // The variable still held the pointer released above, so null here shows that the failing call
    // clears its output.
    EXPECT_EQ(parent, nullptr);
}

TEST(ControlAccessible, TheFaceRoutesToTheControlAndItsCount) {
    // The control is created on the heap because its last release deletes it.
    auto* control = new CSTKControl;
    control->SetCaption("&Undo");
    void* face = nullptr;
    ASSERT_EQ(control->ExternalQueryInterface(&IID_IAccessible, &face), S_OK);
    auto* accessible = static_cast<IAccessible*>(face);
    EXPECT_EQ(control->m_dwRef, 2u);
    BSTR text = nullptr;
    ASSERT_EQ(accessible->get_accName(child(0), &text), S_OK);
    EXPECT_EQ(Utf8FromBstr(text), "Undo");
    SysFreeString(text);
    void* again = nullptr;
    ASSERT_EQ(accessible->QueryInterface(IID_IUnknown, &again), S_OK);
    // Asking the face for IUnknown returns the same pointer, as COM identity requires, yet still
    // adds a reference: the count goes from 1 to 2 with the first query and to 3 with this one.
    EXPECT_EQ(again, face);
    EXPECT_EQ(control->m_dwRef, 3u);
    accessible->Release();
    accessible->Release();
    EXPECT_EQ(control->m_dwRef, 1u);
    // The last release through the face frees the control (the sanitizer
    // reports a leak otherwise).
    accessible->AddRef();
    // The count was raised to 2 just above. This drops the creating reference and leaves 1, held
    // through the face, so the next Release deletes the control and neither pointer may be used
    // after it.
    control->InternalRelease();
    accessible->Release();
}

TEST(ControlAccessible, DescriptionAndDefaultActionAndTheDefaultActionExecutes) {
    uitest::Screen screen;
    BarOnSite frame(stkControlButton, 300, "&Go");
    CSTKControl* go = frame.first();
    // Only the part of the prompt before the line break is the description; "Go" is left out.
    go->SetPrompt("Goes there\nGo");
    BSTR text = nullptr;
    ASSERT_EQ(go->get_accDescription(child(0), &text), S_OK);
    EXPECT_EQ(Utf8FromBstr(text), "Goes there");
    SysFreeString(text);
    ASSERT_EQ(go->get_accDefaultAction(child(0), &text), S_OK);
    EXPECT_EQ(Utf8FromBstr(text), "Click");
    SysFreeString(text);

    // The default action reaches the site as an ordinary command carrying the control's id, 300.
    EXPECT_EQ(go->accDoDefaultAction(child(0)), S_OK);
    ASSERT_EQ(frame.site.commands.size(), 1u);
    EXPECT_EQ(frame.site.commands[0], 300);

    // A disabled control does nothing.
    go->SetEnabled(FALSE);
    // The call still reports S_OK for a disabled control, so the unchanged number of commands is
    // what shows that nothing ran.
    EXPECT_EQ(go->accDoDefaultAction(child(0)), S_OK);
    EXPECT_EQ(frame.site.commands.size(), 1u);
}

TEST(ControlAccessible, SelectMakesTheBarTrackByKeyboardWithTheControlSelected) {
    uitest::Screen screen;
    BarOnSite frame;
    frame.bar->GetControls()->Add(stkControlButton, 301)->SetCaption("Next");
    frame.layout();
    CSTKControl* second = frame.bar->GetControl(1);
    // The log must exist before accSelect is called, or the focus event would be missed.
    acctest::EventLog log;
    EXPECT_EQ(second->accSelect(0, child(0)), S_OK);
    EXPECT_EQ(frame.bar->GetTrackingMode(), 1);
    EXPECT_EQ(frame.bar->GetSelected(), 1);
    EXPECT_TRUE(frame.bar->IsKeyboardSelected());
    // These are the bits a selected button adds to a plain one in the table of roles and states.
    EXPECT_EQ(acctest::state(*second) & 0x86, 0x86);
    // Selecting while the bar tracks tells the clients where the focus is.
    ASSERT_FALSE(log.events().empty());
    // The event names the control by a child id counted from 1, so the control at index 1 is
    // reported as 2.
    EXPECT_EQ(log.events().back(), (acctest::Event{EVENT_OBJECT_FOCUS, frame.bar->GetSafeHwnd(), OBJID_MENU, 2}));
    // Keyboard tracking is ended here, before the fixture goes away.
    frame.bar->SetTrackingMode(0);

    CSTKControl loose;
    // Without a bar there is nothing to put into tracking, so the call fails.
    EXPECT_EQ(loose.accSelect(0, child(0)), E_FAIL);
}
