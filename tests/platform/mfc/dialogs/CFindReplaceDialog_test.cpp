// CFindReplaceDialog on the headless screen: the owner hears the registered
// message through GetNotifier, the application's loop keeps the dialog's
// keys in it, the object deletes itself on closing, and a template of the
// studio's own shows its extra control.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/mfc/dialogs/CFindReplaceDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/Resources.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace win;

// One notification as the owner heard it: its kind with the search options, and the text to find.
struct Notified {
    std::string what;
    std::string find;
};
// The window procedure is a plain function with no fixture to hand, so it reaches the running
// test's list through this pointer. It is null between tests, and the message then goes to
// DefWindowProc.
std::vector<Notified>* g_notified = nullptr;
int g_destroyedDialogs = 0;

// Counts the objects that deleted themselves.
class CountedFindDialog : public CFindReplaceDialog {
public:
    ~CountedFindDialog() override { ++g_destroyedDialogs; }
};

// Turns each find message into words, such as "next down matchcase". The closing notice is tested
// first, so it is never taken for a search.
LRESULT notifiedOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message number is given out at run time by its name, so it has to be compared and can't
    // be a case label.
    if (message == RegisterWindowMessage(FINDMSGSTRING) && g_notified) {
        CFindReplaceDialog* dialog = CFindReplaceDialog::GetNotifier(lParam);
        std::string what = dialog->IsTerminating() ? "term"
                           : dialog->FindNext()    ? "next"
                           : dialog->ReplaceAll()  ? "all"
                                                   : "other";
        what += dialog->SearchDown() ? " down" : " up";
        if (dialog->MatchCase())
            what += " matchcase";
        // Both texts are stored as strings of their own, because the dialog object may be gone by
        // the time the test reads them.
        g_notified->push_back({what, std::string(dialog->GetFindString())});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class FindReplaceDialogs : public ::testing::Test {
public:
    FindReplaceDialogs() {
        RegisterControlClasses();
        WNDCLASS wc;
        // A window class stays registered for the whole process, so the second test finds it and
        // must not register it again.
        if (!GetClassInfo(nullptr, "NotifiedOwner", &wc)) {
            wc.lpfnWndProc = notifiedOwnerProc;
            wc.lpszClassName = "NotifiedOwner";
            RegisterClass(&wc);
        }
        g_notified = &notified;
        g_destroyedDialogs = 0;
        // The window is made outside the framework with its own procedure; Attach gives it a CWnd
        // that can be passed as the dialog's owner.
        owner.Attach(CreateWindowEx(0, "NotifiedOwner", "owner", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                                    nullptr, nullptr, nullptr));
    }
    ~FindReplaceDialogs() override {
        // A test may already have destroyed the owner. The pointer is cleared only after this, so
        // messages sent during destruction still find the list.
        if (owner.m_hWnd)
            owner.DestroyWindow();
        g_notified = nullptr;
    }
    // The script, with every message through the application's
    // PreTranslateMessage as its loop does.
    void run() {
        // The queue is emptied before each script step, so a step sees the full effect of the one
        // before. The loop ends when both queue and script are empty.
        for (;;) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // TRUE means the dialog has used the message, for example Enter or Escape, and it
                // must not be dispatched a second time.
                if (!app.PreTranslateMessage(&msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            if (!scr.backend().hasSteps())
                return;
            scr.backend().runStep();
        }
    }

    uitest::Screen scr;
    CWinApp app{"FindTests"};
    CWnd owner;
    std::vector<Notified> notified;
};

TEST_F(FindReplaceDialogs, KeysReachTheDialogAndClosingDeletesIt) {
    // It has to be on the heap, since the object deletes itself when its window closes. The test
    // must neither delete it nor use the pointer after that.
    auto* dialog = new CountedFindDialog;
    ASSERT_TRUE(dialog->Create(TRUE, "old", nullptr, FR_DOWN, &owner));
    // Kept apart from the object, because the handle is still needed when the object no longer
    // exists.
    HWND hwnd = dialog->m_hWnd;
    // The typed text replaces "old". The click on the check box may leave the focus there, so it
    // is set back on the edit before Enter finds the next match and Escape closes the dialog.
    scr.script()
        .chars("beta")
        .call([hwnd] { SendDlgItemMessage(hwnd, kFindMatchCase, BM_CLICK, 0, 0); })
        .call([hwnd] { SetFocus(GetDlgItem(hwnd, kFindWhatEdit)); })
        .key(VK_RETURN)
        .key(VK_ESCAPE);
    run();
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_EQ(notified[0].what, "next down matchcase");
    EXPECT_EQ(notified[0].find, "beta");
    // Closing sends one last message, which still carries the search options.
    EXPECT_EQ(notified[1].what, "term down matchcase");
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(g_destroyedDialogs, 1);
}

TEST_F(FindReplaceDialogs, TheStudioReplaceTemplateShowsItsRegularExpressionBox) {
    auto* dialog = new CountedFindDialog;
    // The flag makes Create use the template named below, so the flag, module and name must all be
    // set before that call.
    dialog->m_fr.Flags |= FR_ENABLETEMPLATE;
    dialog->m_fr.hInstance = registerStudioResources();
    dialog->m_fr.lpTemplateName = MAKEINTRESOURCE(102);
    // FALSE asks for the replace dialog; TRUE in the test above asked for the find dialog.
    ASSERT_TRUE(dialog->Create(FALSE, "old", "new", FR_DOWN, &owner));
    HWND box = GetDlgItem(dialog->m_hWnd, 1042);
    ASSERT_TRUE(box);
    EXPECT_TRUE(IsWindowVisible(box));
    char text[32] = {};
    GetWindowText(dialog->m_hWnd, text, sizeof(text));
    EXPECT_EQ(std::string(text), "Replace");
    SendDlgItemMessage(dialog->m_hWnd, kFindReplaceAllButton, BM_CLICK, 0, 0);
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].what, "all down");
    // The owner's end takes the dialog and its object.
    owner.DestroyWindow();
    // The owned window is destroyed with its owner, and its object then deletes itself exactly
    // once.
    EXPECT_EQ(g_destroyedDialogs, 1);
}

}  // namespace
