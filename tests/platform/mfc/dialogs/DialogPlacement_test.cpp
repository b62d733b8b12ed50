// Where the framework's dialogs first show: each one opens centred on its
// owner frame (a dialog of the program's own, find and replace, print setup,
// open and save as, a property sheet, a message box); one that placed
// itself while initialising keeps its place.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/mfc/dialogs/CDialog.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/dialogs/CFindReplaceDialog.h"
#include "platform/mfc/dialogs/CPropertySheet.h"
#include "platform/mfc/printing/CPrintDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace win;

DialogTemplateWriter plainTemplate(DWORD extraStyle = 0) {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE | extraStyle, 0, 0, 200, 120, "Plain");
    t.control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 140, 100, 50, 14);
    return t;
}

class PlainDialog : public CDialog {
public:
    explicit PlainDialog(CWnd* parent, bool remembers = false) : remembers_(remembers) {
        const DialogTemplateWriter t = plainTemplate();
        InitModalIndirect(t.bytes().data(), t.size(), parent);
    }
    // The base class runs first, then the dialog moves itself, still before it has been shown. The
    // zero width and height are ignored because of SWP_NOSIZE, so only the position changes.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // A dialog that remembers where the user left it goes back there.
        if (remembers_)
            SetWindowPos(m_hWnd, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }

private:
    bool remembers_;
};

class Page : public CPropertyPage {
public:
    Page() {
        const DialogTemplateWriter t(WS_CHILD | DS_CONTROL, 0, 0, 150, 80, "Page");
        InitModalIndirect(t.bytes().data(), t.size());
        m_title = "Page";
    }
};

class DialogPlacement : public ::testing::Test {
protected:
    DialogPlacement() {
        RegisterControlClasses();
        // A plain STATIC window serves as the owner frame. At 120, 90 with a size of 900 by 700
        // its centre is 570, 440, well away from the screen's corner.
        frame.Attach(CreateWindowEx(0, "STATIC", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 90, 900, 700, nullptr,
                                    nullptr, nullptr, nullptr));
        // The file dialogs and the message box below are given no parent, so the application's
        // main window is the way they come to be owned by the frame.
        app.m_pMainWnd = &frame;
    }
    ~DialogPlacement() override {
        // frame is declared after app and so is destroyed before it; clearing the pointer keeps
        // app from holding the address of a dead object.
        app.m_pMainWnd = nullptr;
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }

    // Opens a dialog with `open`; while it shows, reads the rectangle of the
    // top-level dialog the frame owns and cancels it.
    RECT placedBy(const std::function<void()>& open) {
        // Stays all zero if no dialog owned by the frame is active, which callers recognise by a
        // width of 0.
        RECT seen{};
        // Queued before open is called, because a modal dialog does not return from open until
        // something closes it; its own message loop plays this step.
        scr.script().call([&] {
            const HWND dialog = GetActiveWindow();
            if (dialog && dialog != frame.m_hWnd && GetWindow(dialog, GW_OWNER) == frame.m_hWnd)
                GetWindowRect(dialog, &seen);
            // The cancel goes to any active dialog other than the frame, even one with the wrong
            // owner, so that a failing case still ends instead of waiting in its modal loop. It is
            // posted, so this step returns before the dialog closes.
            if (dialog && dialog != frame.m_hWnd)
                PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        open();
        // A modeless dialog returns from open at once, so for Find and Replace it is this run that
        // plays the queued step and handles the posted cancel.
        scr.run();
        return seen;
    }

    uitest::Screen scr;
    CWinApp app{"PlacementTests"};
    CWnd frame;
};

TEST_F(DialogPlacement, EachDialogOpensCentredOnItsOwnerFrame) {
    CFindReplaceDialog* modeless = nullptr;
    const auto findOrReplace = [&](BOOL findOnly) {
        // findOnly is captured by value because this inner function is called long after the
        // parameter has gone; modeless and the fixture outlive it and can be used by reference.
        return [&, findOnly] {
            // Allocated with new and not deleted here: MFC's find and replace dialog deletes
            // itself once its window is gone.
            modeless = new CFindReplaceDialog;
            ASSERT_TRUE(modeless->Create(findOnly, "word", findOnly ? nullptr : "other", FR_DOWN, &frame));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"a dialog of the program's own", [&] { PlainDialog(&frame).DoModal(); }},
        {"Find", findOrReplace(TRUE)},
        {"Replace", findOrReplace(FALSE)},
        {"Print Setup", [&] { CPrintDialog(TRUE, PD_ALLPAGES, &frame).DoModal(); }},
        {"Open", [&] { CFileDialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, "Text (*.txt)|*.txt||").DoModal(); }},
        {"Save As", [&] { CFileDialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY, "Text (*.txt)|*.txt||").DoModal(); }},
        {"a property sheet",
         [&] {
             // Declared before the sheet so that it is destroyed after it, since the sheet refers
             // to the page by address.
             Page page;
             CPropertySheet sheet("Customise", &frame);
             sheet.AddPage(&page);
             sheet.DoModal();
         }},
        {"a message box", [&] { AfxMessageBox("Replace the file?", MB_YESNOCANCEL); }},
    };
    RECT owner{};
    ASSERT_TRUE(GetWindowRect(frame.m_hWnd, &owner));
    const int ownerX = (owner.left + owner.right) / 2, ownerY = (owner.top + owner.bottom) / 2;
    for (const Case& c : cases) {
        const RECT r = placedBy(c.open);
        // An empty rectangle would otherwise be reported only as a wrong centre. The assertion
        // ends the whole test, so the cases after a failing one do not run.
        ASSERT_GT(r.right - r.left, 0) << c.name << ": no dialog owned by the frame showed";
        // Halving whole pixels rounds, so a dialog of odd size can be one pixel off the frame's
        // centre of 570, 440.
        EXPECT_NEAR((r.left + r.right) / 2, ownerX, 1) << c.name;
        EXPECT_NEAR((r.top + r.bottom) / 2, ownerY, 1) << c.name;
    }
}

TEST_F(DialogPlacement, ADialogThatPlacedItselfKeepsItsPlace) {
    const RECT r = placedBy([&] { PlainDialog(&frame, true).DoModal(); });
    // Centring could not give this result by chance: a dialog centred on 570 with its left edge at
    // 20 would have to be 1100 pixels wide.
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
}

}  // namespace
