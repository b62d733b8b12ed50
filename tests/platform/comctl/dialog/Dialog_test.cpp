// The dialog manager on the headless screen: sizes from templates, keyboard
// navigation, the default button, modal loops, message boxes and bad
// templates.
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/res/DialogUnits.h"
#include "platform/res/layouts/DialogTemplate.h"
#include "platform/uitest/Screen.h"
#include "platform/win/CRuntime.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

// Builds dialog templates in memory, runs them on a headless screen and checks focus, defaults,
// results and errors. Modal tests queue their keys and probes before runModal, which returns only
// when the dialog has ended, so anything about the open dialog must be captured by a step.
// Modeless tests create the dialog, call the dialog functions on it directly and destroy it. The
// dialog and owner procedures report through g_heard, which the fixture points at its own record.
constexpr WORD kLabel = 1000;
constexpr WORD kName = 1001;
constexpr WORD kCheck = 1002;
constexpr WORD kRadio1 = 1003;
constexpr WORD kRadio2 = 1004;
constexpr WORD kList = 1005;

// The demo form: a label and its edit, a check box, two radio buttons in a
// group, a list, OK (default) and Cancel.
DialogTemplateWriter demoTemplate(DWORD extraStyle = 0) {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | extraStyle, 10, 10, 186,
                           120, "Demo");
    // Positions and sizes are in dialog units, and the order of the calls is the order of keyboard
    // navigation. The label must come directly before its edit for Alt+N to land there. WS_GROUP
    // on the first radio button opens the group and the one on the list closes it, so the arrow
    // keys circle between two buttons. The second radio button has no WS_TABSTOP, so Tab passes it
    // by.
    t.control("STATIC", "&Name:", kLabel, WS_VISIBLE, 7, 9, 30, 8)
        .control("EDIT", "", kName, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 40, 7, 100, 12)
        .control("BUTTON", "&Check", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 24, 60, 10)
        .control("BUTTON", "&First", kRadio1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 38, 60, 10)
        .control("BUTTON", "&Second", kRadio2, WS_VISIBLE | BS_AUTORADIOBUTTON, 7, 50, 60, 10)
        .control("LISTBOX", "", kList, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_BORDER, 80, 24, 60, 40)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 75, 100, 50, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 129, 100, 50, 14);
    return t;
}

// What the dialog procedure heard, and what a test makes it do.
struct Heard {
    std::vector<int> commands;
    std::function<void(HWND, int)> onCommand;  // default: EndDialog on IDOK and IDCANCEL
    // Raised by ownerProc, so it counts only while the dialog has that owner.
    int idles = 0;
};
Heard* g_heard = nullptr;

INT_PTR demoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // TRUE lets the dialog manager place the initial focus on the first tab stop.
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && g_heard) {
        const int id = LOWORD(wParam);
        // Keeps edit and list notifications out of the record, while OK and Cancel count with any
        // notification code.
        if (HIWORD(wParam) == BN_CLICKED || id == IDOK || id == IDCANCEL)
            g_heard->commands.push_back(id);
        // The handler gets every WM_COMMAND, also the notifications left out above, so it has to
        // check the id. Once set, it replaces the default, and the dialog ends only if the handler
        // ends it.
        if (g_heard->onCommand)
            g_heard->onCommand(dialog, id);
        else if (id == IDOK || id == IDCANCEL)
            EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

// A modal loop sends WM_ENTERIDLE to the owner when its queue runs empty. The message is counted
// and still passed on.
LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && g_heard)
        ++g_heard->idles;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Dialogs : public ::testing::Test {
protected:
    Dialogs() {
        WNDCLASS wc;
        // The lookup keeps a second test from registering the same class again.
        if (!GetClassInfo(nullptr, "DialogOwner", &wc)) {
            wc.lpfnWndProc = ownerProc;
            wc.lpszClassName = "DialogOwner";
            RegisterClass(&wc);
        }
        // Must be set before a test opens a dialog, because both procedures skip their recording
        // while it is null.
        g_heard = &heard;
        owner = CreateWindowEx(0, "DialogOwner", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr,
                               nullptr, nullptr);
    }
    ~Dialogs() override {
        if (IsWindow(owner))
            DestroyWindow(owner);
        g_heard = nullptr;
    }

    // Blocks until the dialog is gone and gives EndDialog's value, or -1 if the dialog failed or
    // died without one. Steps queued afterwards would come too late.
    INT_PTR runModal(const DialogTemplateWriter& t) {
        return dialogBoxFromBytes(nullptr, t.bytes().data(), t.size(), owner, demoProc, 0);
    }

    // The focused control's id, 0 for none.
    static int focusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

    // First member, so it is constructed before the owner window and destroyed after the other
    // members.
    uitest::Screen scr;
    Heard heard;
    HWND owner = nullptr;
};

// runModal never hands out the dialog's handle, so steps find the dialog as the active window.
HWND activeDialog() { return GetActiveWindow(); }

TEST_F(Dialogs, SizeFollowsTheMeasuredBaseUnitsAndCentreUsesTheOwnersWorkArea) {
    // The top of 40 makes the work area differ from the screen, so centring on the full screen
    // would fail the last check.
    scr.backend().setWorkArea(RECT{0, 40, 1280, 1000});
    DialogTemplateWriter t(WS_POPUP | DS_CENTER, 0, 0, 186, 52, "", "MS Shell Dlg", 8);
    HWND dialog = createDialogFromBytes(nullptr, t.bytes().data(), t.size(), owner, demoProc, 0);
    ASSERT_TRUE(dialog);
    DialogBaseUnits units;
    ASSERT_TRUE(dialogBaseUnits("MS Shell Dlg", 8, &units));
    RECT expected{0, 0, 186, 52};
    mapDialogUnits(units, &expected);
    RECT mapped{0, 0, 186, 52};
    ASSERT_TRUE(MapDialogRect(dialog, &mapped));
    EXPECT_EQ(mapped.right, expected.right);
    EXPECT_EQ(mapped.bottom, expected.bottom);
    // Horizontal units are quarters of the base width, rounded to nearest by the added 2. With a
    // base of 7, 186 units are 1302 / 4 = 325.5 and give 1304 / 4 = 326.
    EXPECT_EQ(mapped.right, (186 * units.x + 2) / 4);
    RECT client;
    GetClientRect(dialog, &client);
    // The template's size is that of the client area; any frame is added outside it.
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    RECT window;
    GetWindowRect(dialog, &window);
    EXPECT_EQ(window.left, (1280 - (window.right - window.left)) / 2);
    // The work area is 1000 - 40 = 960 high. A window 100 high would start at 40 + 430 = 470.
    EXPECT_EQ(window.top, 40 + (960 - (window.bottom - window.top)) / 2);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, ControlsAnswerTheirDialogCodes) {
    HWND dialog =
        createDialogFromBytes(nullptr, demoTemplate().bytes().data(), demoTemplate().size(), owner, demoProc, 0);
    ASSERT_TRUE(dialog);
    const struct {
        WORD id;
        LRESULT code;
    } cases[] = {
        {kLabel, DLGC_STATIC},
        {kName, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
        {kCheck, DLGC_BUTTON},
        {kRadio1, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {kList, DLGC_WANTARROWS | DLGC_WANTCHARS},
        {IDOK, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {IDCANCEL, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendDlgItemMessage(dialog, c.id, WM_GETDLGCODE, 0, 0), c.code) << c.id;
    DestroyWindow(dialog);
}

// One keyboard step of the demo form: the keys, then the focus expected.
struct Step {
    const char* what;
    std::vector<int> keys;  // a negative value holds the key (-VK down), 0 releases every held key
    int focus;
};

// All steps run in one modal session and each starts from the focus the last one left. Inserting
// or moving a step changes what the following ones must expect.
TEST_F(Dialogs, KeyboardNavigation) {
    const Step steps[] = {
        {"first tab stop", {}, kName},
        {"tab", {VK_TAB}, kCheck},
        {"tab into the group", {VK_TAB}, kRadio1},
        {"down checks the next auto radio", {VK_DOWN}, kRadio2},
        {"down wraps in the group", {VK_DOWN}, kRadio1},
        {"tab leaves the group", {VK_TAB}, kList},
        {"tab", {VK_TAB}, IDOK},
        {"tab", {VK_TAB}, IDCANCEL},
        {"tab wraps", {VK_TAB}, kName},
        {"shift+tab wraps back", {-VK_SHIFT, VK_TAB, 0}, IDCANCEL},
        {"alt+n: the edit after the label", {-VK_MENU, 'N', 0}, kName},
        {"alt+c: the check box", {-VK_MENU, 'C', 0}, kCheck},
    };
    std::vector<std::string> seen;
    std::vector<int> held;
    for (const Step& s : steps) {
        for (int k : s.keys) {
            if (k < 0) {
                // For {-VK_SHIFT, VK_TAB, 0}, Shift goes down, Tab is pressed while it is held,
                // and the 0 lets Shift go.
                scr.script().keyDown(-k);
                held.push_back(-k);
            } else if (k == 0) {
                for (int h : held)
                    scr.script().keyUp(h);
                held.clear();
            } else {
                scr.script().key(k);
            }
        }
        // Queued after the step's keys, so it sees the focus they produced. The reference to s
        // stays valid because steps outlives runModal. Recording the name with the id makes a
        // mismatch show which step failed.
        scr.script().call(
            [&seen, &s] { seen.push_back(std::string(s.what) + " -> " + std::to_string(Dialogs::focusId())); });
    }
    std::vector<std::string> expected;
    for (const Step& s : steps)
        expected.push_back(std::string(s.what) + " -> " + std::to_string(s.focus));
    // -1 is no button state, so a probe that never ran can't pass for an unchecked button.
    int radio1 = -1, radio2 = -1, check = -1;
    // The states are read before Enter ends the dialog, as the controls don't exist afterwards.
    scr.script().call([&] {
        HWND dialog = activeDialog();
        radio1 = static_cast<int>(IsDlgButtonChecked(dialog, kRadio1));
        radio2 = static_cast<int>(IsDlgButtonChecked(dialog, kRadio2));
        check = static_cast<int>(IsDlgButtonChecked(dialog, kCheck));
    });
    // Enter while the check box has the focus: IDOK through the default button.
    scr.script().key(VK_RETURN);
    EXPECT_EQ(runModal(demoTemplate()), IDOK);
    EXPECT_EQ(seen, expected);
    // The second Down wrapped back to the first radio button, which took the check from the other.
    EXPECT_EQ(radio1, 1);
    EXPECT_EQ(radio2, 0);
    EXPECT_EQ(check, 1);  // Alt+C clicked it
    // Only that the owner was told at all matters; the number depends on how often the loop ran
    // dry.
    EXPECT_GT(heard.idles, 0);
}

TEST_F(Dialogs, AFocusedPushButtonTakesTheDefaultFrame) {
    LRESULT okOnCancel = 0, cancelOnCancel = 0, okBack = 0;
    // From the name edit, five tabs pass the check box, the first radio button, the list and OK,
    // then reach Cancel.
    scr.script().key(VK_TAB).key(VK_TAB).key(VK_TAB).key(VK_TAB).key(VK_TAB);  // to Cancel
    scr.script().call([&] {
        HWND dialog = activeDialog();
        okOnCancel = SendDlgItemMessage(dialog, IDOK, WM_GETDLGCODE, 0, 0);
        cancelOnCancel = SendDlgItemMessage(dialog, IDCANCEL, WM_GETDLGCODE, 0, 0);
    });
    // The sixth Tab wraps to the name edit. With no push button focused, OK gets the default back
    // and answers the Enter that follows.
    scr.script().key(VK_TAB).call([&] { okBack = SendDlgItemMessage(activeDialog(), IDOK, WM_GETDLGCODE, 0, 0); });
    scr.script().key(VK_RETURN);
    EXPECT_EQ(runModal(demoTemplate()), IDOK);
    // The default and non-default codes are separate bits, so each check shows which state the
    // button reported.
    EXPECT_TRUE(okOnCancel & DLGC_UNDEFPUSHBUTTON) << okOnCancel;
    EXPECT_TRUE(cancelOnCancel & DLGC_DEFPUSHBUTTON) << cancelOnCancel;
    EXPECT_TRUE(okBack & DLGC_DEFPUSHBUTTON) << okBack;
}

TEST_F(Dialogs, EnterOnAFocusedPushButtonClicksIt) {
    // Shift is released before Enter, so it affects only the Tab, which wraps from the first tab
    // stop back to Cancel.
    scr.script().keyDown(VK_SHIFT).key(VK_TAB).keyUp(VK_SHIFT).key(VK_RETURN);  // Cancel, then Enter
    EXPECT_EQ(runModal(demoTemplate()), IDCANCEL);
}

TEST_F(Dialogs, EscapeSendsCancelAndDmSetDefIdMovesTheDefault) {
    scr.script().key(VK_ESCAPE);
    EXPECT_EQ(runModal(demoTemplate()), IDCANCEL);
    // The step runs inside the next runModal, once there is an active dialog to receive it. Enter
    // then gives IDCANCEL, where the unchanged template would give IDOK.
    scr.script().call([] { SendMessage(activeDialog(), DM_SETDEFID, IDCANCEL, 0); }).key(VK_RETURN);
    heard.commands.clear();
    scr.script().call([] {}, "settle");
    // With a check box focused, the new default answers Enter.
    EXPECT_EQ(runModal(demoTemplate()), IDCANCEL);
}

TEST_F(Dialogs, AnExhaustedScriptFailsTheModalLoopInsteadOfHanging) {
    // Tab leaves the dialog open with no step left to end it. The loop then throws, so a test with
    // too short a script fails at once.
    scr.script().key(VK_TAB);
    EXPECT_THROW(runModal(demoTemplate()), HeadlessScriptError);
}

TEST_F(Dialogs, ADialogDestroyedByItsOwnHandlerIsNotTouchedAfterwards) {
    // During the modal loop's IsDialogMessage: Enter's WM_COMMAND destroys it.
    heard.onCommand = [](HWND dialog, int id) {
        if (id == IDOK)
            DestroyWindow(dialog);
    };
    scr.script().key(VK_RETURN);
    // The handler destroyed the dialog without EndDialog, so there is no result to return and the
    // call gives -1.
    EXPECT_EQ(runModal(demoTemplate()), -1);
    // The owner is disabled during a modal loop and must be usable again on this path too.
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A modeless one, fed by hand.
    HWND dialog =
        createDialogFromBytes(nullptr, demoTemplate().bytes().data(), demoTemplate().size(), owner, demoProc, 0);
    ASSERT_TRUE(dialog);
    MSG msg;
    // A real key message is addressed to the focused control, not to the dialog, so the hand-made
    // one names the edit.
    msg.hwnd = GetDlgItem(dialog, kName);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    // The message counts as handled even though handling it destroyed the dialog. Afterwards the
    // old handle is refused by EndDialog.
    EXPECT_TRUE(IsDialogMessage(dialog, &msg));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(EndDialog(dialog, IDOK));
}

TEST_F(Dialogs, AModalLoopWhoseOwnerDiesAnswersMinusOne) {
    // Destroying the owner takes the dialog it owns along, which leaves the loop without a result.
    scr.script().call([this] { DestroyWindow(owner); }, "the owner goes");
    EXPECT_EQ(runModal(demoTemplate()), -1);
    EXPECT_FALSE(IsWindow(owner));
}

// No steps are queued, so if the loop were entered it would run out of script and throw instead of
// returning 42.
TEST_F(Dialogs, EndDialogDuringInitDialogSkipsTheLoop) {
    DialogTemplateWriter t(WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, "");
    const INT_PTR result = dialogBoxFromBytes(
        nullptr, t.bytes().data(), t.size(), owner,
        [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
            if (message == WM_INITDIALOG)
                EndDialog(dialog, 42);
            return FALSE;
        },
        0);
    EXPECT_EQ(result, 42);
}

TEST_F(Dialogs, ItemCalls) {
    HWND dialog =
        createDialogFromBytes(nullptr, demoTemplate().bytes().data(), demoTemplate().size(), owner, demoProc, 0);
    ASSERT_TRUE(dialog);
    // The limits are tested on both sides: 4294967295 is the largest unsigned value and one more
    // is refused, while 2147483648 is one too many when signed. A minus sign needs isSigned, and
    // trailing letters or an empty text fail with value 0.
    const struct {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    } ints[] = {
        {"12", FALSE, TRUE, 12},
        {" 7 ", TRUE, TRUE, 7},
        {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
        {"-5", FALSE, FALSE, 0},
        {"12a", TRUE, FALSE, 0},
        {"", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
    };
    for (const auto& c : ints) {
        SetDlgItemText(dialog, kName, c.text);
        // 2 is neither TRUE nor FALSE, so a call that leaves the flag unwritten is caught.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, kName, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dialog, kName, static_cast<UINT>(-3), TRUE);
    char text[16];
    // The length returned leaves out the terminator: "-3" gives 2.
    EXPECT_EQ(GetDlgItemText(dialog, kName, text, sizeof text), 2u);
    EXPECT_STREQ(text, "-3");
    // Checks the third id and clears the rest of the range from the first id to the second.
    CheckRadioButton(dialog, kRadio1, kRadio2, kRadio2);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio1), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio2), 1u);
    CheckDlgButton(dialog, kCheck, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), 1u);
    // The second radio button is the last of its group, so the next item wraps to the first.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, kRadio2), FALSE), GetDlgItem(dialog, kRadio1));
    // The search may start from a control that is no tab stop itself, here the label.
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, kLabel), FALSE), GetDlgItem(dialog, kName));
    DestroyWindow(dialog);
}

TEST_F(Dialogs, TabWalksIntoAChildDialog) {
    DialogTemplateWriter outer(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, "");
    outer.control("EDIT", "", 10, WS_VISIBLE | WS_TABSTOP, 5, 5, 50, 12)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 80, 50, 14);
    HWND dialog = createDialogFromBytes(nullptr, outer.bytes().data(), outer.size(), owner, demoProc, 0);
    ASSERT_TRUE(dialog);
    // The style names neither WS_CHILD nor the control parent style. The checks after creation
    // show that DS_CONTROL still gives a child without a caption whose controls Tab can enter.
    DialogTemplateWriter page(DS_CONTROL | WS_VISIBLE, 60, 5, 100, 60, "");
    page.control("EDIT", "", 20, WS_VISIBLE | WS_TABSTOP, 5, 5, 50, 12)
        .control("BUTTON", "&Page", 21, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 20, 50, 10);
    HWND child = createDialogFromBytes(nullptr, page.bytes().data(), page.size(), dialog, demoProc, 0);
    ASSERT_TRUE(child);
    EXPECT_EQ(GetParent(child), dialog);
    EXPECT_FALSE(GetWindowLongPtr(child, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // The page's controls sit after the dialog's own, in creation order.
    std::vector<int> order;
    HWND at = GetDlgItem(dialog, 10);
    // There are four tab stops in all, so four moves visit each one and end where they began.
    for (int i = 0; i < 4; ++i) {
        at = GetNextDlgTabItem(dialog, at, FALSE);
        order.push_back(GetDlgCtrlID(at));
    }
    EXPECT_EQ(order, (std::vector<int>{IDOK, 20, 21, 10}));
    // Going back from the first stop wraps to the last one, which lies inside the page.
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, 10), TRUE), GetDlgItem(child, 21));
    DestroyWindow(dialog);
}

TEST_F(Dialogs, BadTemplatesFailWithAnError) {
    const DialogTemplateWriter good = demoTemplate();
    const std::vector<BYTE>& bytes = good.bytes();
    // Cut anywhere: never a dialog, never a read past the end (ASan watches).
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{30}, bytes.size() / 2, bytes.size() - 1}) {
        // A copy of exactly the cut length makes any read past the end leave the allocation, where
        // ASan can see it.
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // Cleared first, so an error left by an earlier call can't satisfy the check.
        SetLastError(0);
        EXPECT_EQ(createDialogFromBytes(nullptr, part.data(), static_cast<DWORD>(part.size()), owner, demoProc, 0),
                  nullptr)
            << cut;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << cut;
    }
    // A bare pointer outside every resource has no known end: refused.
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParam(nullptr, bytes.data(), owner, demoProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // The modal form reports failure as -1, not as null, since 0 could be a dialog's result.
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, bytes.data(), owner, demoProc, 0), -1);
    // A count larger than the bytes hold.
    std::vector<BYTE> counted = bytes;
    // Byte 8 is the low byte of the control count, after two 4-byte style fields. It goes from 8
    // to 255 while the bytes still describe eight controls.
    counted[8] = 0xFF;
    EXPECT_EQ(createDialogFromBytes(nullptr, counted.data(), static_cast<DWORD>(counted.size()), owner, demoProc, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // A class nobody registered.
    DialogTemplateWriter unknown(WS_POPUP, 0, 0, 50, 20, "");
    unknown.control("NoSuchClass", "", 5, WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EQ(createDialogFromBytes(nullptr, unknown.bytes().data(), unknown.size(), owner, demoProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // Child dialogs nest eight deep, not nine.
    DialogTemplateWriter child(DS_CONTROL | WS_VISIBLE, 0, 0, 40, 20, "");
    HWND parent = owner;
    // Each new dialog becomes the parent of the next, starting from the owner, which is no dialog
    // and takes up no level. After the loop parent is the deepest one allowed.
    for (int depth = 1; depth <= kMaxDialogNesting; ++depth) {
        parent = createDialogFromBytes(nullptr, child.bytes().data(), child.size(), parent, demoProc, 0);
        ASSERT_TRUE(parent) << depth;
    }
    EXPECT_EQ(createDialogFromBytes(nullptr, child.bytes().data(), child.size(), parent, demoProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NESTING_TOO_DEEP);
}

TEST_F(Dialogs, ExtendedTemplatesAreRead) {
    // DIALOGEX: version 1, 0xFFFF, help id, extended style, style, one
    // button with a 32-bit id.
    std::vector<BYTE> t;
    // Template words are stored low byte first; put32 keeps to that by writing the low word first.
    auto put16 = [&](unsigned v) {
        t.push_back(static_cast<BYTE>(v));
        t.push_back(static_cast<BYTE>(v >> 8));
    };
    auto put32 = [&](DWORD v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(1);
    put16(0xFFFF);
    put32(0);
    put32(0);
    put32(WS_POPUP | DS_SETFONT);
    // One control follows, and after it the dialog's x, y, width and height.
    put16(1);
    for (int v : {0, 0, 100, 50})
        put16(static_cast<unsigned>(v));
    // Two zero words mean no menu and the default dialog class. The title "T" follows with its
    // terminator.
    put16(0);
    put16(0);
    put16('T');
    put16(0);
    // DS_SETFONT promises these font fields: size 8, weight 700, then italic and character set as
    // one zero word, then the face name in 16-bit characters.
    put16(8);
    put16(700);
    put16(0);
    for (char c : std::string("MS Shell Dlg"))
        put16(static_cast<unsigned char>(c));
    put16(0);
    // Each control record must start on a multiple of 4. The header and font take 66 bytes here,
    // so two zeros bring it to 68.
    while (t.size() % 4)
        t.push_back(0);
    put32(0);
    put32(0);
    put32(WS_VISIBLE | WS_TABSTOP);
    for (int v : {5, 5, 40, 14})
        put16(static_cast<unsigned>(v));
    put32(77);
    // 0xFFFF says that a class number follows instead of a name, and 0x80 is the button class.
    put16(0xFFFF);
    put16(0x80);
    put16('B');
    put16(0);
    // No creation data follows the title.
    put16(0);
    DialogTemplate read;
    ASSERT_TRUE(readDialogTemplate(t.data(), static_cast<DWORD>(t.size()), &read));
    EXPECT_TRUE(read.extended);
    EXPECT_EQ(read.title, "T");
    EXPECT_EQ(read.weight, 700);
    // Stops here unless there is exactly one item, because the next lines index it.
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].id, 77);
    EXPECT_EQ(read.items[0].title, "B");
    HWND dialog = createDialogFromBytes(nullptr, t.data(), static_cast<DWORD>(t.size()), owner, demoProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(windowText(GetDlgItem(dialog, 77)), "B");
    DestroyWindow(dialog);
}

// Message boxes: the keys and the answers they give.
TEST_F(Dialogs, MessageBoxKeys) {
    const struct {
        const char* what;
        UINT type;
        std::vector<int> keys;
        int answer;
    } cases[] = {
        {"enter on the second default", MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {"escape with cancel", MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_ESCAPE}, IDCANCEL},
        {"yes/no ignores escape, n answers no", MB_YESNO, {VK_ESCAPE, 'N'}, IDNO},
        {"a single ok answers escape", MB_OK | MB_ICONEXCLAMATION, {VK_ESCAPE}, IDOK},
        {"third default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_RETURN}, IDIGNORE},
        {"tab moves the default", MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
    };
    for (const auto& c : cases) {
        // The keys are queued before the box opens, since MessageBox blocks until one of them
        // answers it. In the yes/no case Escape is ignored and 'N' has to end it.
        for (int k : c.keys)
            scr.script().key(k);
        EXPECT_EQ(MessageBox(owner, "Save the changes to the long file name before closing?", "Vantor", c.type),
                  c.answer)
            << c.what;
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
        // Drops unused steps, so keys left over from one case can't answer the next box.
        scr.backend().clearSteps();
    }
    EXPECT_EQ(scr.backend().messageBoxesShown().size(), std::size(cases));
}

TEST_F(Dialogs, AMessageBoxWrapsAtThreeQuartersOfTheScreen) {
    const std::string longText(400, 'w');
    std::string words;
    // 80 words of five characters make 400, with spaces where the text can break.
    for (int i = 0; i < 80; ++i)
        words += "word ";
    int width = 0;
    // The box is measured while it is open, before the Enter queued below closes it.
    scr.script().call([&] {
        RECT r;
        GetWindowRect(GetActiveWindow(), &r);
        width = r.right - r.left;
    });
    scr.script().key(VK_RETURN);
    EXPECT_EQ(MessageBox(owner, words.c_str(), "Vantor", MB_OK | MB_ICONHAND), IDOK);
    EXPECT_GT(width, 400);
    // Three quarters of 1280 is 960, and with the allowance of 40 the whole window may be at most
    // 1000 wide.
    EXPECT_LE(width, 1280 * 3 / 4 + 40);
}

}  // namespace
