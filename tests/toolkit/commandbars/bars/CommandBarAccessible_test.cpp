// A bar as accessibility clients see it: its controls as children 1 to n,
// names, roles, states and places, the object WM_GETOBJECT picks, and the
// focus and menu events it raises.
#include "toolkit/commandbars/bars/CommandBar.h"

#include "support/AccessibleProbe.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace win;
using namespace VNT;
using namespace bartest;
using acctest::child;

namespace {

// A pop-up bar of the type at screen (100, 50), 300 x 30, with "&New"
// (id 300, shortcut Ctrl+N) at (10, 2, 50, 24) and "&Open" (id 301) at
// (50, 2, 90, 24).
struct TwoButtons {
    // The rectangles are set by hand and no layout runs, so the places the cases expect follow
    // straight from these numbers.
    explicit TwoButtons(int barType = stkBarTypeNormal) {
        bar->SetType(barType);
        bar->SetTitle("Standard");
        // Without a parent the rectangle is in screen coordinates, which gives the bar its origin
        // of (100, 50).
        bar->CreateBar(nullptr, RECT{100, 50, 400, 80});
        CSTKControl* add = bar->GetControls()->Add(stkControlButton, 300);
        add->SetCaption("&New");
        add->SetShortcutText("Ctrl+N");
        add->SetRect(RECT{10, 2, 50, 24});
        CSTKControl* open = bar->GetControls()->Add(stkControlButton, 301);
        open->SetCaption("&Open");
        open->SetRect(RECT{50, 2, 90, 24});
    }
    // The bar leaves the mouse manager before its window goes; the release then gives up the
    // reference that came with new, so bar must not be used afterwards.
    ~TwoButtons() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->DestroyWindow();
        bar->InternalRelease();
    }
    TwoButtons(const TwoButtons&) = delete;
    TwoButtons& operator=(const TwoButtons&) = delete;

    CSTKCommandBar* bar = new CSTKCommandBar;
};

}  // namespace

TEST(CommandBarAccessible, ChildrenOneToNAreTheControls) {
    uitest::Screen screen;
    TwoButtons frame;
    long count = -1;
    ASSERT_EQ(frame.bar->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);

    // GetControl counts from 0 and accessible children from 1, so index 1 is child 2.
    CSTKControl* open = frame.bar->GetControl(1);
    const ULONG refs = open->m_dwRef;
    IUnknown* object = nullptr;
    ASSERT_EQ(frame.bar->get_accChild(child(2), &object), S_OK);
    EXPECT_EQ(object, open->GetAccessibleFace());
    // The answer carries a reference of its own, which the caller has to release; the count must
    // then be back where it started.
    EXPECT_EQ(open->m_dwRef, refs + 1);
    object->Release();
    EXPECT_EQ(open->m_dwRef, refs);

    // An id that is no integer must be refused just like a number out of range.
    VARIANT text{};
    text.vt = VT_BSTR;
    // Child 0 is refused here because it means the bar itself, which is not one of its own
    // children. The next loop leaves 0 out, since name, role, state and location do accept it.
    for (const VARIANT& id : {child(0), child(3), child(-1), text}) {
        object = nullptr;
        EXPECT_EQ(frame.bar->get_accChild(id, &object), E_INVALIDARG);
        EXPECT_EQ(object, nullptr);
    }
    for (const VARIANT& id : {child(3), child(-1), text}) {
        BSTR name = nullptr;
        VARIANT answer{};
        long l = 0, t = 0, w = 0, h = 0;
        EXPECT_EQ(frame.bar->get_accName(id, &name), E_INVALIDARG);
        EXPECT_EQ(frame.bar->get_accRole(id, &answer), E_INVALIDARG);
        EXPECT_EQ(frame.bar->get_accState(id, &answer), E_INVALIDARG);
        EXPECT_EQ(frame.bar->accLocation(&l, &t, &w, &h, id), E_INVALIDARG);
        // A refused call leaves the output null, so a caller has nothing to free.
        EXPECT_EQ(name, nullptr);
    }
}

TEST(CommandBarAccessible, NamesRolesAndStates) {
    uitest::Screen screen;
    struct Case {
        int barType;
        long role;
    };
    // The bar's role follows its type, with a ribbon sharing the normal bar's 22, while the
    // buttons stay 12 on each type.
    for (const Case c : {Case{stkBarTypeMenuBar, 2}, Case{stkBarTypeNormal, 22}, Case{stkBarTypePopup, 11},
                         Case{stkBarTypeRibbon, 22}}) {
        TwoButtons frame(c.barType);
        EXPECT_EQ(acctest::role(*frame.bar), c.role) << c.barType;
        EXPECT_EQ(acctest::role(*frame.bar, 1), 12) << c.barType;
        EXPECT_EQ(acctest::role(*frame.bar, 2), 12) << c.barType;
    }

    TwoButtons frame;
    EXPECT_EQ(acctest::name(*frame.bar), "Standard");
    // The ampersand that marks the mnemonic is stripped from the name.
    EXPECT_EQ(acctest::name(*frame.bar, 1), "New");
    EXPECT_EQ(acctest::name(*frame.bar, 2), "Open");
    // A child's name has no tooltip fall-back.
    frame.bar->GetControl(1)->SetCaption("");
    frame.bar->GetControl(1)->SetTooltip("Open a file");
    EXPECT_EQ(acctest::name(*frame.bar, 2), "");

    EXPECT_EQ(acctest::state(*frame.bar), 0);
    EXPECT_EQ(acctest::state(*frame.bar, 1), 0x300000);
    EXPECT_EQ(acctest::state(*frame.bar, 2), 0x300000);
    // Index 1 is child 2, so only that child's state changes: 0x86 is added to the idle 0x300000,
    // and child 1 keeps its value.
    frame.bar->SetSelected(1, 1);
    EXPECT_EQ(acctest::state(*frame.bar, 1), 0x300000);
    EXPECT_EQ(acctest::state(*frame.bar, 2), 0x300086);
    frame.bar->ShowBar(FALSE);
    EXPECT_EQ(acctest::state(*frame.bar), 0x8000);
}

TEST(CommandBarAccessible, LocationAndHitTestAreInScreenCoordinates) {
    uitest::Screen screen;
    TwoButtons frame;
    struct Place {
        long id;
        long left, top, width, height;
    };
    // Client rectangles are moved by the bar's origin (100, 50). Child 1 at (10, 2, 50, 24)
    // becomes left 110, top 52, width 50 - 10 = 40 and height 24 - 2 = 22.
    for (const Place p : {Place{0, 100, 50, 300, 30}, Place{1, 110, 52, 40, 22}, Place{2, 150, 52, 40, 22}}) {
        long l = -1, t = -1, w = -1, h = -1;
        ASSERT_EQ(frame.bar->accLocation(&l, &t, &w, &h, child(p.id)), S_OK) << p.id;
        EXPECT_EQ(l, p.left) << p.id;
        EXPECT_EQ(t, p.top) << p.id;
        EXPECT_EQ(w, p.width) << p.id;
        EXPECT_EQ(h, p.height) << p.id;
    }

    struct Hit {
        long x, y;
        long child;
    };
    // Right and bottom edges lie outside a control: (149, 73) is client (49, 23), the last pixel
    // of child 1, and x 150 already belongs to child 2. The bar's empty part answers 0, and so
    // does (20, 10), which is off the bar altogether.
    for (const Hit c : {Hit{110, 52, 1}, Hit{149, 73, 1}, Hit{150, 60, 2}, Hit{300, 60, 0}, Hit{20, 10, 0}}) {
        VARIANT hit{};
        ASSERT_EQ(frame.bar->accHitTest(c.x, c.y, &hit), S_OK) << c.x << "," << c.y;
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, c.child) << c.x << "," << c.y;
    }
    // A hidden control is not hit; the bar is.
    frame.bar->GetControl(1)->SetVisible(FALSE);
    VARIANT hit{};
    ASSERT_EQ(frame.bar->accHitTest(160, 60, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 0);
}

TEST(CommandBarAccessible, GetObjectPicksTheControlOfItsIdOrTheBar) {
    uitest::Screen screen;
    TwoButtons frame;
    // This control really is on the bar with that id, yet the lookup below must answer null for
    // it; 0xFFFFFE, one less, is still found.
    CSTKControl* outOfRange = frame.bar->GetControls()->Add(stkControlButton, 0xFFFFFF);
    ASSERT_EQ(outOfRange->GetID(), 0xFFFFFF);
    CSTKControl* last = frame.bar->GetControls()->Add(stkControlButton, 0xFFFFFE);
    struct Case {
        long objectId;
        // Controls and bars both convert to this base, so one pointer comparison serves either.
        CSTKAccessible* expected;
    };
    const Case cases[] = {
        {300, frame.bar->GetControl(0)},
        {301, frame.bar->GetControl(1)},
        {0xFFFFFE, last},
        {0xFFFFFF, nullptr},
        {302, nullptr},
        {OBJID_CLIENT, frame.bar},
        {OBJID_MENU, frame.bar},
        {OBJID_WINDOW, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame.bar->GetAccessibleObject(c.objectId), c.expected) << c.objectId;

    // The message asks the accessibility library for a chosen object (which
    // answers E_FAIL here); other ids get the default handling.
    const HWND hwnd = frame.bar->GetSafeHwnd();
    // Object ids such as OBJID_CLIENT are negative. Going through 32 unsigned bits keeps the sign
    // from spreading into a 64-bit LPARAM, so -4 travels as 0xFFFFFFFC.
    const auto objectId = [](long id) { return static_cast<LPARAM>(static_cast<std::uint32_t>(id)); };
    EXPECT_EQ(SendMessage(hwnd, WM_GETOBJECT, 0, objectId(OBJID_CLIENT)), static_cast<LRESULT>(E_FAIL));
    EXPECT_EQ(SendMessage(hwnd, WM_GETOBJECT, 0, objectId(300)), static_cast<LRESULT>(E_FAIL));
    // An id the bar does not pick must give just what DefWindowProc gives for the same message.
    EXPECT_EQ(SendMessage(hwnd, WM_GETOBJECT, 0, objectId(OBJID_WINDOW)),
              DefWindowProc(hwnd, WM_GETOBJECT, 0, objectId(OBJID_WINDOW)));
}

TEST(CommandBarAccessible, APopupBarsParentIsItsOpenerOtherBarsAskTheWindow) {
    uitest::Screen screen;
    TwoButtons frame;
    CSTKControlPopup* file = addPopup(frame.bar, "&File", makeMenu(nullptr, 2));
    CSTKCommandBar* menu = file->GetCommandBar();
    IUnknown* parent = nullptr;
    ASSERT_EQ(menu->get_accParent(&parent), S_OK);
    // A menu's parent is the control that opens it, not the bar that holds the control. The answer
    // is a counted reference, hence the release.
    EXPECT_EQ(parent, file->GetAccessibleFace());
    parent->Release();
    // No accessibility library on this system: the window's standard
    // object is unavailable.
    parent = nullptr;
    EXPECT_EQ(frame.bar->get_accParent(&parent), E_FAIL);
    EXPECT_EQ(parent, nullptr);
}

TEST(CommandBarAccessible, TrackingBarsRaiseFocusEventsAndPopupsTheirStartAndEnd) {
    uitest::Screen screen;
    TwoButtons frame;
    CSTKControlPopup* file = addPopup(frame.bar, "&File", makeMenu(nullptr, 3));
    file->SetRect(RECT{90, 2, 130, 24});
    acctest::EventLog log;
    const HWND barHwnd = frame.bar->GetSafeHwnd();
    // This is a reference, so it shows new events as they arrive; an iterator into it is good only
    // until the next one is raised.
    auto& events = log.events();

    // Not tracking: a hot control raises nothing.
    frame.bar->SetSelected(0, 0);
    EXPECT_TRUE(events.empty());
    frame.bar->SetSelected(-1);

    // From here the bar is tracking, and a selection raises a focus event with the child id, one
    // more than the index: index 1 gives 2.
    frame.bar->SetTrackingMode(1, FALSE, TRUE);
    frame.bar->SetSelected(1, 2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (acctest::Event{EVENT_OBJECT_FOCUS, barHwnd, OBJID_MENU, 2}));

    frame.bar->SetSelected(file->GetIndex(), 1);
    ASSERT_TRUE(frame.bar->SetPopuped(file->GetIndex(), TRUE));
    CSTKCommandBar* menu = file->GetCommandBar();
    const HWND menuHwnd = menu->GetSafeHwnd();
    ASSERT_NE(menuHwnd, nullptr);
    const acctest::Event start{EVENT_SYSTEM_MENUPOPUPSTART, menuHwnd, OBJID_MENU, CHILDID_SELF};
    const acctest::Event firstItem{EVENT_OBJECT_FOCUS, menuHwnd, OBJID_MENU, 1};
    // The events are searched rather than read by position, because selecting the File control on
    // the bar raises events of its own before the menu opens.
    const auto startAt = std::find(events.begin(), events.end(), start);
    ASSERT_NE(startAt, events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), firstItem), events.end());
    // Opening must announce the menu once, even though it also selects an item.
    EXPECT_EQ(std::count(events.begin(), events.end(), start), 1);

    // Counting from here shows that moving inside the open menu raises exactly one event, with the
    // menu's window and not the bar's.
    const std::size_t open = events.size();
    menu->SetSelected(1, 2);
    ASSERT_EQ(events.size(), open + 1);
    EXPECT_EQ(events.back(), (acctest::Event{EVENT_OBJECT_FOCUS, menuHwnd, OBJID_MENU, 2}));

    // Closing through the parent bar must end the menu's tracking and raise one end event, which
    // carries the window handle saved while the menu was open.
    frame.bar->SetPopuped(-1);
    const acctest::Event end{EVENT_SYSTEM_MENUPOPUPEND, menuHwnd, OBJID_MENU, CHILDID_SELF};
    EXPECT_EQ(std::count(events.begin(), events.end(), end), 1);
    EXPECT_EQ(menu->GetTrackingMode(), 0);
}
