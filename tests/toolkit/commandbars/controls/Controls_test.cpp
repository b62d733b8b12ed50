/*
 * Checks the collection that creates, numbers, finds, compares and replaces controls. Controls
 * come in by type or from a Win32 menu, in which case the owner site is asked first and may change
 * the item. Position in the collection is the control's index, so the tests check numbering after
 * adding, removing and replacing. Actions are bound during Add, which needs the command bars set
 * and actions enabled beforehand.
 */
#include "toolkit/commandbars/controls/Controls.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Menus.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace controls_test {

using namespace win;
using namespace VNT;

namespace {

// A site that renames the items it is asked about and logs the requests.
class Site : public CWnd {
public:
    // For id 700 the record is changed in place and 1 is returned; other requests get 0 and keep
    // their values. The created message logs -1 if the record carries no control, so the log stays
    // readable in that case too.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_CONTROLCREATE) {
            auto* record = reinterpret_cast<STKCONTROLCREATE*>(lParam);
            log.push_back("10334 " + std::to_string(record->nId));
            if (record->nId == 700) {
                record->nId = 701;
                record->strCaption = "Renamed";
                return 1;
            }
            return 0;
        }
        if (message == STKWM_CONTROLCREATED) {
            auto* record = reinterpret_cast<STKCONTROLCREATE*>(lParam);
            log.push_back("10335 " + std::to_string(record->pControl ? record->pControl->GetID() : -1));
            return 0;
        }
        if (message == STKWM_POPUPBARCREATE) {
            log.push_back("10337");
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> log;
};

}  // namespace

// Ids 9150 and 35001 get no action, while 9099 and 35004 do; all four controls are still created
// and keep their id.
TEST(Controls, AddingByTypeMakesTheControlAndBindsActionsExceptForReservedIds) {
    CSTKCommandBars bars;
    bars.EnableActions(TRUE);
    CSTKControls controls;
    controls.SetCommandBars(&bars);
    struct Case {
        int id;
        bool action;
    };
    for (const Case& c : {Case{9150, false}, Case{35001, false}, Case{9099, true}, Case{35004, true}}) {
        CSTKControl* control = controls.Add(stkControlButton, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetAction() != nullptr, c.action) << c.id;
        EXPECT_EQ(control->GetID(), c.id);
    }
    // Types 0 and 12 are refused with null and add nothing, so the count stays at the four buttons
    // and the next control gets index 4.
    EXPECT_EQ(controls.Add(0, 1), nullptr);
    EXPECT_EQ(controls.Add(12, 1), nullptr);
    EXPECT_EQ(controls.GetCount(), 4);
    // Each type makes its own kind of control, with its index in order.
    CSTKControl* edit = controls.Add(stkControlEdit, 2000);
    EXPECT_NE(dynamic_cast<CSTKControlEdit*>(edit), nullptr);
    EXPECT_EQ(edit->GetType(), stkControlEdit);
    EXPECT_EQ(edit->GetIndex(), 4);
    CSTKControl* split = controls.Add(stkControlSplitButtonPopup, 0);
    EXPECT_EQ(split->GetType(), stkControlSplitButtonPopup);
    // A popup kind has its command bar as soon as it is added; the test does not supply one.
    EXPECT_NE(split->GetCommandBar(), nullptr);
    // Actions off: the control keeps its own id.
    bars.EnableActions(FALSE);
    EXPECT_EQ(controls.Add(stkControlButton, 4000)->GetAction(), nullptr);
}

TEST(Controls, AMenuItemWithASubMenuAndANumberAfterATabIsAPopupOfThatId) {
    uitest::Screen screen;
    Site site;
    site.CreateEx(0, AfxRegisterWndClass(0), "site", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    CSTKCommandBar bar;
    // The create requests go to the owner site, so it is set before any menu item is added.
    bar.SetOwnerSite(&site);

    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 301, "&Inner\tCtrl+I");
    // The separator does not become a control. It marks the next item as the start of a group, so
    // three menu entries give two controls.
    AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
    AppendMenu(sub, MF_STRING, 302, "Second");
    // For MF_POPUP the id argument of AppendMenu holds the submenu handle, which leaves no room
    // for a command id. The number after the tab supplies it: the control gets id 100 and the
    // caption "&Tools".
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Tools\t100");
    AppendMenu(menu, MF_STRING, 700, "Asked");
    AppendMenu(menu, MF_STRING, 0xFF00, "Nothing");

    CSTKControl* popup = bar.GetControls()->AddMenuItem(menu, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetType(), stkControlPopup);
    EXPECT_EQ(popup->GetID(), 100);
    EXPECT_STREQ(popup->GetCaption(), "&Tools");
    CSTKCommandBar* popupBar = popup->GetCommandBar();
    ASSERT_NE(popupBar, nullptr);
    // The bar's title drops the ampersand that the control's caption keeps.
    EXPECT_STREQ(popupBar->GetTitle(), "Tools");
    ASSERT_EQ(popupBar->GetControls()->GetCount(), 2);
    CSTKControl* inner = popupBar->GetControls()->GetAt(0);
    EXPECT_EQ(inner->GetID(), 301);
    EXPECT_STREQ(inner->GetCaption(), "&Inner");
    EXPECT_STREQ(inner->GetShortcutText(), "Ctrl+I");
    EXPECT_TRUE(popupBar->GetControls()->GetAt(1)->GetBeginGroup());

    CSTKControl* asked = bar.GetControls()->AddMenuItem(menu, 1);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->GetID(), 701);
    EXPECT_STREQ(asked->GetCaption(), "Renamed");
    // The item with id 0xFF00 is turned down before the site is asked: it yields null, no control
    // and no log entry.
    EXPECT_EQ(bar.GetControls()->AddMenuItem(menu, 2), nullptr);
    EXPECT_EQ(bar.GetControls()->GetCount(), 2);
    // For the popup, the request comes first, then its bar, then the created message. The second
    // pair shows the changed id, asked as 700 and created as 701. The items inside the submenu do
    // not appear.
    const std::vector<std::string> expected{"10334 100", "10337", "10335 100", "10334 700", "10335 701"};
    EXPECT_EQ(site.log, expected);
    // Destroying a menu also destroys its submenus, so sub needs no call of its own.
    DestroyMenu(menu);
    site.DestroyWindow();
}

// Index 1 skips the keyboard focus and index 2 is hidden, which leaves 0 and 3. Going forward from
// 0 therefore gives 3, and from 3 it wraps to 0. A start of -1 means no current control: forward
// gives the first usable one, backward the last.
TEST(Controls, GetNextWalksInKeyboardOrderAndWrapsOnce) {
    CSTKControls controls;
    for (int id = 1; id <= 4; ++id)
        controls.Add(stkControlButton, id);
    controls.GetAt(1)->SetFlags(stkFlagSkipFocus);
    controls.GetAt(2)->SetVisible(FALSE);
    struct Case {
        int from;
        int direction;
        int expected;
    };
    const Case cases[] = {
        {-1, +1, 0}, {0, +1, 3}, {3, +1, 0}, {-1, -1, 3}, {0, -1, 3}, {3, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controls.GetNext(c.from, c.direction), c.expected) << c.from << " " << c.direction;
    // Without the keyboard flag the skipped control counts.
    EXPECT_EQ(controls.GetNext(0, +1, FALSE), 1);
    // Only the start is left: the walk comes back to it.
    controls.GetAt(3)->SetVisible(FALSE);
    EXPECT_EQ(controls.GetNext(0, +1), 0);
    // Nothing visible.
    controls.GetAt(0)->SetVisible(FALSE);
    controls.GetAt(1)->SetVisible(FALSE);
    // With no usable control and no start to come back to, the result is -1 in both directions, as
    // for an empty collection.
    EXPECT_EQ(controls.GetNext(-1, +1), -1);
    EXPECT_EQ(controls.GetNext(-1, -1), -1);
    CSTKControls empty;
    EXPECT_EQ(empty.GetNext(-1, +1), -1);
}

TEST(Controls, OriginalControlsDecideWhetherABarChanged) {
    CSTKControls controls;
    controls.Add(stkControlButton, 10)->SetCaption("Ten");
    controls.Add(stkControlButton, 11);
    // Before originals are created a filled collection counts as changed; CreateOriginalControls
    // sets the state that later comparisons use.
    EXPECT_TRUE(controls.IsChanged());
    controls.CreateOriginalControls();
    EXPECT_FALSE(controls.IsChanged());
    // Temporary controls are not compared.
    controls.Add(stkControlButton, 12, CString(), -1, TRUE);
    EXPECT_FALSE(controls.IsChanged());
    controls.GetAt(0)->SetCaption("Changed");
    EXPECT_TRUE(controls.IsChanged());

    CSTKControls* copy = controls.Duplicate();
    // Two of three controls are copied, as the temporary one is left out. The caller owns the copy
    // and releases it.
    EXPECT_EQ(copy->GetCount(), 2);
    EXPECT_STREQ(copy->GetAt(0)->GetCaption(), "Changed");
    EXPECT_TRUE(copy->IsChanged());
    copy->InternalRelease();

    controls.RemoveAll();
    EXPECT_EQ(controls.GetCount(), 0);
    EXPECT_TRUE(controls.IsChanged());
}

TEST(Controls, RemovingAControlUnbindsItAndRenumbersTheRest) {
    CSTKCommandBars bars;
    bars.EnableActions(TRUE);
    CSTKControls controls;
    controls.SetCommandBars(&bars);
    CSTKControl* first = controls.Add(stkControlButton, 1);
    controls.Add(stkControlButton, 2);
    CSTKControlAction* action = first->GetAction();
    ASSERT_NE(action, nullptr);
    // Removal drops the collection's reference, so the test holds its own in order to inspect the
    // control afterwards.
    first->InternalAddRef();
    controls.Remove(first);
    EXPECT_EQ(action->GetCount(), 0);
    EXPECT_EQ(first->GetControls(), nullptr);
    // The control with id 2 was at index 1 and moves up to 0.
    EXPECT_EQ(controls.GetAt(0)->GetIndex(), 0);
    EXPECT_EQ(controls.FindControl(2), controls.GetAt(0));
    EXPECT_EQ(controls.FindControl(1), nullptr);
    first->InternalRelease();
}

// A button turned into a combo box becomes a new object in the same place, index 1, with id and
// caption carried over, so callers must go on with the returned pointer. Between popup and split
// button only the type changes and the pointer stays the same.
TEST(Controls, ChangingTheTypeReplacesTheControlUnlessBothArePopupKinds) {
    CSTKControls controls;
    controls.Add(stkControlButton, 1);
    CSTKControl* button = controls.Add(stkControlButton, 2);
    button->SetCaption("Two");
    controls.Add(stkControlButton, 3);
    CSTKControl* combo = controls.SetControlType(button, stkControlComboBox);
    ASSERT_NE(combo, nullptr);
    EXPECT_NE(dynamic_cast<CSTKControlComboBox*>(combo), nullptr);
    EXPECT_EQ(combo->GetType(), stkControlComboBox);
    EXPECT_EQ(combo->GetID(), 2);
    EXPECT_STREQ(combo->GetCaption(), "Two");
    EXPECT_EQ(controls.GetCount(), 3);
    EXPECT_EQ(controls.GetAt(1), combo);
    EXPECT_EQ(combo->GetIndex(), 1);

    CSTKControl* popup = controls.Add(stkControlPopup, 0);
    EXPECT_EQ(controls.SetControlType(popup, stkControlSplitButtonPopup), popup);
    EXPECT_EQ(popup->GetType(), stkControlSplitButtonPopup);
    // Index 7 is beyond the four controls and type 12 cannot be created. Both calls return null
    // and leave the collection as it was.
    EXPECT_EQ(controls.SetControlType(7, stkControlButton), nullptr);
    EXPECT_EQ(controls.SetControlType(0, 12), nullptr);
    EXPECT_EQ(controls.GetCount(), 4);
}

}  // namespace controls_test
