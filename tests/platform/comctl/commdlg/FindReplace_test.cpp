// The modeless find and replace dialogs: what each button tells the owner
// through the registered message, the caller's buffers, and bad records.
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/comctl/commdlg/FindReplace.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

// Drives the find and replace dialogs with scripted keys and clicks and checks what reaches their
// owner. The owner's window procedure copies each registered message into the list behind
// g_findHeard, which the fixture points at its own vector. A test opens a dialog, queues steps,
// then calls run(), which alternates between draining the message queue and running one step. The
// handle must be stored in dialog before run(), because both the loop and the queued clicks read
// it.
struct FindHeard {
    DWORD flags;
    std::string findWhat;
    std::string replaceWith;
};
std::vector<FindHeard>* g_findHeard = nullptr;

LRESULT findOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Registering the same string again gives the same message number, so this matches whatever
    // number the dialog obtained. With no list set, the message falls through to DefWindowProc.
    if (message == RegisterWindowMessage(FINDMSGSTRING) && g_findHeard) {
        const FINDREPLACEA* fr = reinterpret_cast<const FINDREPLACEA*>(lParam);
        // The texts are copied now because the record points at buffers that later input can
        // change. The replace pointer may be null, which std::string can't be built from.
        g_findHeard->push_back({fr->Flags, fr->lpstrFindWhat, fr->lpstrReplaceWith ? fr->lpstrReplaceWith : ""});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class FindDialogs : public ::testing::Test {
public:
    FindDialogs() {
        WNDCLASS wc;
        // Registers only when the lookup fails, so a class left by an earlier test is reused.
        if (!GetClassInfo(nullptr, "FindOwner", &wc)) {
            wc.lpfnWndProc = findOwnerProc;
            wc.lpszClassName = "FindOwner";
            RegisterClass(&wc);
        }
        g_findHeard = &heard;
        owner = CreateWindowEx(0, "FindOwner", "owner", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
        fr.hwndOwner = owner;
        fr.lpstrFindWhat = findWhat;
        // The lengths are whole buffers, terminator included: 8 bytes hold at most 7 characters of
        // text.
        fr.wFindWhatLen = sizeof(findWhat);
        fr.lpstrReplaceWith = replaceWith;
        fr.wReplaceWithLen = sizeof(replaceWith);
        fr.Flags = FR_DOWN;
    }
    ~FindDialogs() override {
        // A test may already have destroyed the owner. The list is detached only afterwards, so
        // messages sent during destruction still find a live vector.
        if (IsWindow(owner))
            DestroyWindow(owner);
        g_findHeard = nullptr;
    }

    // Runs the script, handing the dialog's keys to IsDialogMessage as the
    // owner's loop does.
    void run() {
        // The queue is emptied before each step, so a step sees the full effect of the one before.
        // The last step gets a drain too, since the exit test comes after it.
        for (;;) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Escape or Cancel can destroy the dialog midway, hence the IsWindow check on each
                // message. A message that IsDialogMessage has handled must not be dispatched
                // again.
                if (!(IsWindow(dialog) && IsDialogMessage(dialog, &msg))) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            if (!scr.backend().hasSteps())
                return;
            scr.backend().runStep();
        }
    }
    void click(int id) {
        // The handle is read when the step runs, not when it is queued.
        scr.script().call([this, id] { SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0); }, "click");
    }

    // Declared first, so the screen exists before the owner window is created and outlives the
    // other members.
    uitest::Screen scr;
    std::vector<FindHeard> heard;
    HWND owner = nullptr;
    HWND dialog = nullptr;
    char findWhat[8] = "old";
    char replaceWith[8] = "";
    FINDREPLACEA fr;
};

// The flags of all messages are compared in order, but the texts only for the last one.
TEST_F(FindDialogs, EachButtonTellsTheOwner) {
    struct Case {
        const char* what;
        bool replace;
        std::function<void(FindDialogs&)> script;
        std::vector<DWORD> flags;
        std::string findWhat;
        std::string replaceWith;
    };
    const Case cases[] = {
        {"enter finds next down",
         false,
         [](FindDialogs& t) { t.scr.script().chars("abc").key(VK_RETURN); },
         {FR_FINDNEXT | FR_DOWN},
         "abc",
         ""},
        {"match case and up",
         false,
         [](FindDialogs& t) {
             t.click(kFindMatchCase);
             // Up clears the FR_DOWN that the record started with, so the expected flags lack it.
             t.click(kFindUp);
             t.click(IDOK);
         },
         {FR_FINDNEXT | FR_MATCHCASE},
         "old",
         ""},
        {"escape ends it",
         false,
         [](FindDialogs& t) { t.scr.script().key(VK_ESCAPE); },
         {FR_DIALOGTERM | FR_DOWN},
         "old",
         ""},
        {"a long text is cut to the buffer",
         false,
         [](FindDialogs& t) {
             // Three backspaces empty "old" whether it is selected or the caret is at its end. Of
             // the ten letters typed, seven fit beside the terminator: "abcdefg".
             t.scr.script().key(VK_BACK).key(VK_BACK).key(VK_BACK).chars("abcdefghij").key(VK_RETURN);
         },
         {FR_FINDNEXT | FR_DOWN},
         "abcdefg",
         ""},
        {"replace, then all, then close",
         true,
         [](FindDialogs& t) {
             t.scr.script().key(VK_TAB).chars("new");
             // Clicked before the buttons, so FR_WHOLEWORD appears in all three messages.
             t.click(kFindWholeWord);
             t.click(kFindReplaceButton);
             t.click(kFindReplaceAllButton);
             t.click(IDCANCEL);
         },
         {FR_REPLACE | FR_DOWN | FR_WHOLEWORD, FR_REPLACEALL | FR_DOWN | FR_WHOLEWORD,
          FR_DIALOGTERM | FR_DOWN | FR_WHOLEWORD},
         "old",
         "new"},
    };
    for (const Case& c : cases) {
        // All cases share one record and its buffers, so the texts and flags of the previous case
        // must be undone first.
        std::strcpy(findWhat, "old");
        replaceWith[0] = '\0';
        fr.Flags = FR_DOWN;
        heard.clear();
        dialog = c.replace ? ReplaceText(&fr) : FindText(&fr);
        ASSERT_TRUE(dialog) << c.what;
        // The scripted keys go to the focused window, so typing works only if the find edit starts
        // with the focus.
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFindWhatEdit)) << c.what;
        c.script(*this);
        run();
        std::vector<DWORD> flags;
        for (const FindHeard& h : heard)
            flags.push_back(h.flags);
        EXPECT_EQ(flags, c.flags) << c.what;
        // Stops here on an empty list, because back() below would be undefined.
        ASSERT_FALSE(heard.empty()) << c.what;
        EXPECT_EQ(heard.back().findWhat, c.findWhat) << c.what;
        EXPECT_EQ(heard.back().replaceWith, c.replaceWith) << c.what;
        // Only a message with FR_DIALOGTERM means the dialog has gone. After a find it stays open
        // and is destroyed here before the next case.
        const bool closed = (heard.back().flags & FR_DIALOGTERM) != 0;
        EXPECT_EQ(IsWindow(dialog), closed ? FALSE : TRUE) << c.what;
        if (IsWindow(dialog))
            DestroyWindow(dialog);
    }
}

TEST_F(FindDialogs, HiddenControlsAndAnEmptyTextSendNothing) {
    fr.Flags = FR_DOWN | FR_HIDEUPDOWN | FR_NOMATCHCASE;
    findWhat[0] = '\0';
    dialog = FindText(&fr);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFindUp)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kFindMatchCase)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    // Enter is pressed although OK is disabled, to show that the keyboard can't get round the
    // empty text.
    scr.script().key(VK_RETURN);
    run();
    EXPECT_TRUE(heard.empty());
    // The owner's end takes the dialog, with no message to it.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(heard.empty());
}

// Each case breaks one part of a record that is otherwise valid and expects a null handle with a
// matching error code.
TEST_F(FindDialogs, BadRecordsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(FINDREPLACEA&)> spoil;
        // Picks ReplaceText for the replace length, the one case here that concerns the second
        // buffer.
        bool replace;
        DWORD error;
    };
    const Case cases[] = {
        {"size", [](FINDREPLACEA& f) { f.lStructSize = 12; }, false, CDERR_STRUCTSIZE},
        {"owner", [](FINDREPLACEA& f) { f.hwndOwner = nullptr; }, false, CDERR_INITIALIZATION},
        {"no buffer", [](FINDREPLACEA& f) { f.lpstrFindWhat = nullptr; }, false, CDERR_INITIALIZATION},
        {"zero length", [](FINDREPLACEA& f) { f.wFindWhatLen = 0; }, false, FRERR_BUFFERLENGTHZERO},
        {"replace zero length", [](FINDREPLACEA& f) { f.wReplaceWithLen = 0; }, true, FRERR_BUFFERLENGTHZERO},
        {"hook missing", [](FINDREPLACEA& f) { f.Flags |= FR_ENABLEHOOK; }, false, CDERR_NOHOOK},
        {"template missing", [](FINDREPLACEA& f) { f.Flags |= FR_ENABLETEMPLATE; }, false, CDERR_NOTEMPLATE},
        {"template not found",
         [](FINDREPLACEA& f) {
             f.Flags |= FR_ENABLETEMPLATE;
             f.lpTemplateName = "NoSuchTemplate";
         },
         false, CDERR_NOTEMPLATE},
    };
    for (const Case& c : cases) {
        // Spoiling a copy keeps the fixture's record valid for the next case. The copy still
        // points at the same text buffers.
        FINDREPLACEA bad = fr;
        c.spoil(bad);
        EXPECT_EQ(c.replace ? ReplaceText(&bad) : FindText(&bad), nullptr) << c.what;
        // Read straight after the failed call, since another common dialog call may replace the
        // code.
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    }
}

}  // namespace
