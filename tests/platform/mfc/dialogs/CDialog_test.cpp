// CDialog on the headless screen: modal and modeless dialogs, OnOK with
// data exchange, and the failures of DDX and DDV.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/mfc/dialogs/CDialog.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

constexpr int kNumber = 101;
constexpr int kName = 102;
constexpr int kCheck = 103;
// The second button of the group is kRadio + 1, so 105 is taken as well.
constexpr int kRadio = 104;
constexpr int kLevel = 106;

// Builds the form in memory. WS_GROUP on the first radio button opens the group and WS_GROUP on
// the level field closes it, so the group is exactly the two buttons that DDX_Radio counts. The
// order of the controls is also the Tab order.
DialogTemplateWriter formTemplate() {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 0, 0, 200, 120, "Form");
    t.control("EDIT", "", kNumber, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 5, 5, 60, 12)
        .control("EDIT", "", kName, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 5, 20, 60, 12)
        .control("BUTTON", "&Check", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 35, 60, 10)
        .control("BUTTON", "&A", kRadio, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 50, 60, 10)
        .control("BUTTON", "&B", kRadio + 1, WS_VISIBLE | BS_AUTORADIOBUTTON, 5, 62, 60, 10)
        .control("EDIT", "", kLevel, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_BORDER, 5, 75, 60, 12)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 80, 100, 50, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 140, 100, 50, 14);
    return t;
}

class FormDialog : public CDialog {
public:
    FormDialog() {
        const DialogTemplateWriter t = formTemplate();
        InitModalIndirect(t.bytes().data(), t.size());
    }
    // The starting values double as the texts and checks the tests expect to find in the controls.
    int number = 7;
    CString name = "abc";
    int check = 1;
    // A zero-based index into the radio group: 1 is the button "B".
    int radio = 1;
    UINT level = 10;
    float ratio = 0.5f;
    // Runs in both directions: it fills the controls when the dialog starts and reads them back on
    // OK. Each DDV call must directly follow the DDX call of its field, because a failed check
    // puts the focus on the field exchanged last. A failure ends the exchange there, so the fields
    // after it aren't read.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kNumber, number);
        DDX_Text(dx, kName, name);
        DDV_MaxChars(dx, name, 5);
        DDX_Check(dx, kCheck, check);
        DDX_Radio(dx, kRadio, radio);
        DDX_Text(dx, kLevel, level);
        // The check sees the value already stored in the member: for the text "300", level is 300
        // when the range 0 to 255 rejects it.
        DDV_MinMaxUInt(dx, level, 0, 255);
    }
};

class App : public CWinApp {
public:
    App() : CWinApp("DialogTests") {}
    std::vector<std::string> boxes;
    // Notes the prompt and then shows the real box, so a script still has to answer it with a key.
    int DoMessageBox(const char* prompt, UINT type, UINT help) override {
        boxes.push_back(prompt);
        return CWinApp::DoMessageBox(prompt, type, help);
    }
};

class Dialogs : public ::testing::Test {
protected:
    // The control classes must be registered before a dialog template can create its edits and
    // buttons.
    Dialogs() { RegisterControlClasses(); }
    uitest::Screen scr;
    App app;
};

TEST_F(Dialogs, InitDialogLoadsTheMembersAndOkSavesThem) {
    FormDialog dialog;
    int loadedRadio2 = -1;
    std::string loadedNumber;
    // Queued before DoModal and run by its loop, when the dialog is up and its members have been
    // loaded.
    scr.script().call([&] {
        HWND h = GetActiveWindow();
        loadedNumber = windowText(GetDlgItem(h, kNumber));
        loadedRadio2 = static_cast<int>(SendMessage(GetDlgItem(h, kRadio + 1), BM_GETCHECK, 0, 0));
        // The blanks around the number must be skipped for the exchange to give -42.
        SetWindowText(GetDlgItem(h, kNumber), " -42 ");
        SetWindowText(GetDlgItem(h, kName), "xyz");
    });
    // Alt+A is the mnemonic of the first radio button, so the index goes from 1 to 0.
    scr.script().keyDown(VK_MENU).key('A').keyUp(VK_MENU);  // the first radio button
    scr.script().key(VK_RETURN);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(loadedNumber, "7");
    EXPECT_EQ(loadedRadio2, 1);
    EXPECT_EQ(dialog.number, -42);
    EXPECT_EQ(std::string(static_cast<const char*>(dialog.name)), "xyz");
    EXPECT_EQ(dialog.radio, 0);
    // DoModal destroys the window before it returns; the object and its saved members live on.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// A field that fails: the standard message, the focus on that field, the
// dialog still up; then Escape.
TEST_F(Dialogs, FailedExchangeShowsTheMessageAndFocusesTheField) {
    const struct {
        const char* what;
        int field;
        const char* text;
        const char* message;
    } cases[] = {
        {"int with letters", kNumber, "12a", "Please enter an integer."},
        {"uint over its range", kLevel, "300", "Please enter an integer between 0 and 255."},
        {"uint negative", kLevel, "-1", "Please enter a positive integer."},
        {"string too long", kName, "abcdefg", "Please enter no more than 5 characters."},
    };
    for (const auto& c : cases) {
        FormDialog dialog;
        // Cleared for each case, so that the count of 1 below belongs to this case alone.
        app.boxes.clear();
        int focused = 0;
        scr.script().call([&] { SetWindowText(GetDlgItem(GetActiveWindow(), c.field), c.text); });
        scr.script().key(VK_RETURN);  // OK fails: the message box comes up
        scr.script().key(VK_RETURN);  // its OK
        // Read after the message box has closed and before Escape, while the form is still up and
        // has the focus back.
        scr.script().call([&] { focused = GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; });
        scr.script().key(VK_ESCAPE);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
        ASSERT_EQ(app.boxes.size(), 1u) << c.what;
        EXPECT_EQ(app.boxes[0], c.message) << c.what;
        EXPECT_EQ(focused, c.field) << c.what;
        EXPECT_EQ(dialog.number, 7) << c.what;  // nothing saved after a failure on its own field or later
        // Drops any steps left over, so that a failed case can't pass its keys on to the next one.
        scr.backend().clearSteps();
    }
}

TEST_F(Dialogs, ModelessDialogsTakeKeysThroughPreTranslateMessage) {
    FormDialog dialog;
    const DialogTemplateWriter t = formTemplate();
    // A modeless dialog returns at once and has no loop of its own, so the test passes it the key
    // by hand.
    ASSERT_TRUE(dialog.CreateIndirect(t.bytes().data(), t.size()));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog.m_hWnd, kNumber));
    MSG tab;
    tab.hwnd = GetFocus();
    tab.message = WM_KEYDOWN;
    tab.wParam = VK_TAB;
    // TRUE means the dialog has used the key for navigation and a message loop must not dispatch
    // it. The focus moves from the number to the name, the next tab stop.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(dialog.m_hWnd, &tab));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog.m_hWnd, kName));
    dialog.DestroyWindow();
}

// The owner of a modal dialog hears WM_ENTERIDLE and WM_KICKIDLE while the
// loop waits.
class IdleOwner : public CWnd {
public:
    int enterIdle = 0;
    int kickIdle = 0;
    // Only counts the two messages and passes all of them on, so the owner otherwise behaves as a
    // plain window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX)
            ++enterIdle;
        if (message == WM_KICKIDLE)
            ++kickIdle;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(Dialogs, TheOwnerHearsTheModalLoopGoIdle) {
    IdleOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    FormDialog dialog;
    // DoModal takes no owner, so it has to be set on the object beforehand.
    dialog.m_pParentWnd = &owner;
    scr.script().key(VK_ESCAPE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_GT(owner.enterIdle, 0);
    EXPECT_GT(owner.kickIdle, 0);
    // The owner is disabled while the dialog is up and must be usable again afterwards.
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
    owner.DestroyWindow();
}

TEST_F(Dialogs, AMessageBoxWithoutScriptFailsInsteadOfHanging) {
    // With no step queued nothing could ever close the box, so the wait ends in an exception.
    EXPECT_THROW(AfxMessageBox("Nobody answers this."), HeadlessScriptError);
}

TEST_F(Dialogs, ADialogWhoseOwnerDiesAnswersMinusOne) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    FormDialog dialog;
    dialog.m_pParentWnd = &owner;
    // Destroying the owner takes the dialog with it before OK or Cancel is pressed. The result -1
    // tells this apart from IDOK and IDCANCEL.
    scr.script().call([&] { owner.DestroyWindow(); }, "the owner goes");
    EXPECT_EQ(dialog.DoModal(), -1);
}

}  // namespace
