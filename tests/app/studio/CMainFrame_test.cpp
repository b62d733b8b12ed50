/*
 * Runs the studio's main frame on a test screen and checks its bars, menu, commands, window
 * placement and icons. The fixture owns the screen and the application, and the tests make the
 * frame either directly or by opening a document. Clicks go in as raw input and travel through the
 * message queue and the application's pre-translation, while menu commands are sent straight to
 * the frame. The window placement is kept in the registry between frames, so the fixture clears it
 * before and after each test.
 */
#include "app/studio/CMainFrame.h"

#include "app/studio/CVantorApp.h"
#include "app/studio/CVantorDoc.h"
#include "app/studio/DocTemplates.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/registry/RegistryManager.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

// Takes the place of the message box, so a prompt is recorded and answered with OK at once instead
// of waiting for a user.
class FrameApp : public CVantorApp {
public:
    int DoMessageBox(const char* prompt, win::UINT, win::UINT) override {
        prompts.push_back(prompt ? prompt : "");
        return win::IDOK;
    }
    std::vector<std::string> prompts;
};

// Records whether the update pass enabled the item.
class EnabledState : public win::CCmdUI {
public:
    // The base method is not called, so the flag that tells the update pass that a handler has
    // decided must be set here.
    void Enable(win::BOOL on) override {
        enabled = on != win::FALSE;
        m_bEnableChanged = win::TRUE;
    }
    // Starts out false, so an item that nothing enables counts as disabled.
    bool enabled = false;
};

class CMainFrameTest : public testing::Test {
protected:
    CMainFrameTest() {
        app.m_hInstance = registerStudioResources();
        app.SetRegistryKey("VANTOR Corporation");
        app.m_pDocManager = std::make_unique<CIDEDocManager>(true);
        // The placement test expects a frame without a stored placement to fill exactly this
        // rectangle.
        screen.backend().setWorkArea(win::RECT{0, 0, 1280, 984});
        forgetPlacement();
    }
    // The frame must close before the placement is forgotten, because closing stores the placement
    // again and would pass it on to the next test.
    ~CMainFrameTest() override {
        closeFrame();
        forgetPlacement();
        CSTKPaintManager::Done();
    }
    // Closes the documents, then the frame, and finally empties the queue. The messages left after
    // the pump are taken out without being dispatched, so none of them reaches a later frame.
    void closeFrame() {
        app.CloseAllDocuments(win::TRUE);
        // The frame can be gone already, as it is after the Exit command, so both the pointer and
        // its window handle are checked.
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        uitest::Screen::pump();
        win::MSG msg{};
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        }
    }
    // A value of no bytes is no placement.
    static void forgetPlacement() {
        CSTRegistryManager registry(win::HKEY_CURRENT_USER);
        // Only lends the call a valid address: the length passed is 0, so this byte is not stored.
        win::BYTE none = 0;
        registry.WriteProfileBinary("Settings", CMainFrame::kPlacementEntry, &none, 0);
    }
    // Gives null when there is no main window or when it is of another type, so the tests check
    // the result before they use it.
    CMainFrame* frame() const { return dynamic_cast<CMainFrame*>(app.m_pMainWnd); }

    // A left click at the centre of the control, through the input queue
    // and the application's pre-translation, as a user's click goes.
    void click(const CSTKControl& control) {
        const win::RECT& r = control.GetRect();
        win::POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The control's rectangle is relative to its parent window, while injected input takes
        // screen coordinates.
        win::ClientToScreen(control.GetParent()->GetSafeHwnd(), &at);
        for (const auto kind : {win::RawInput::Kind::MouseMove, win::RawInput::Kind::ButtonDown,
                                win::RawInput::Kind::ButtonUp}) {
            // Move, press and release all carry the same point, so the press lands on a control
            // that the pointer has already reached.
            win::RawInput in;
            in.kind = kind;
            in.point = at;
            win::injectInput(in);
        }
        pumpThroughApp();
    }
    // Works through the queue until it is empty. A message that the application takes in its
    // pre-translation is not dispatched a second time.
    void pumpThroughApp() {
        win::MSG m{};
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
            if (!app.PreTranslateMessage(&m)) {
                win::TranslateMessage(&m);
                win::DispatchMessage(&m);
            }
        }
    }

    // Declared before the application, so the screen is built first and still exists while the
    // application is destroyed.
    uitest::Screen screen;
    FrameApp app;
};

// Drops the marks for the access keys, so "&File" compares equal to "File". A doubled ampersand
// disappears as well.
std::string withoutAmpersands(const win::CString& caption) {
    std::string text;
    for (const char* c = caption.GetString(); *c; ++c)
        if (*c != '&')
            text += *c;
    return text;
}

TEST_F(CMainFrameTest, TheBarsComeFromTheStudiosMenuAndToolBarsWithTheirIcons) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    CSTKMenuBar* menu = main->menuBar();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> captions;
    // Temporary controls are left out, so the list holds only the menu's lasting entries.
    for (int i = 0; i < menu->GetControlCount(); ++i)
        if (!menu->GetControl(i)->IsTemporary())
            captions.push_back(withoutAmpersands(menu->GetControl(i)->GetCaption()));
    EXPECT_EQ(captions, (std::vector<std::string>{"File", "Edit", "View", "Insert", "Format", "Tools", "Window",
                                                  "Help"}));
    // What one tool bar must hold: its resource id, its command ids from left to right and whether
    // it is visible at the start.
    struct Case {
        unsigned id;
        std::vector<int> buttons;
        bool shown;
    };
    const Case cases[] = {
        {128, {57600, 57601, 57603, 57635, 57634, 57637, 57643, 57644, 32825, 32826, 32835, 32836, 32855, 32856}, true},
        {137, {32966, 32967, 32968}, true},
        {135, {32867, 32871, 32869, 32872, 32883, 32884, 32832, 32833, 32888, 32887, 32889, 32935, 32936, 32892, 32891},
         true},
        {145, {32807, 32808, 32809, 32810, 32811, 32812, 32934, 32813}, true},
        {150, {32963, 32987, 33014, 32986}, false},
    };
    win::RECT frameRect{};
    main->GetWindowRect(&frameRect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CSTKToolBar* bar = main->toolBar(c.id);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(win::IsWindowVisible(bar->GetSafeHwnd()) != win::FALSE, c.shown);
        std::vector<int> ids;
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            const CSTKControl* button = bar->GetControl(i);
            // Controls without an id and the expand button are no commands of the bar, so the
            // expected lists leave them out.
            if (button->GetID() == 0 || button->GetID() == kIdExpandButton)
                continue;
            ids.push_back(button->GetID());
            // Only plain buttons on visible bars need a 16 pixel image. Combo boxes, labels and
            // other types pass without one.
            if (button->GetType() == stkControlButton && c.shown)
                EXPECT_NE(button->GetImage(16), nullptr) << button->GetID();
        }
        EXPECT_EQ(ids, c.buttons);
        if (!c.shown) {
            // The command box and the script statistics labels.
            EXPECT_EQ(bar->GetControl(0)->GetType(), stkControlComboBox);
            EXPECT_EQ(withoutAmpersands(bar->GetControl(0)->GetCaption()), "Command >");
            EXPECT_EQ(bar->GetControl(1)->GetType(), stkControlLabel);
            EXPECT_EQ(bar->GetControl(2)->GetType(), stkControlLabel);
            // A hidden bar is not checked for its position.
            continue;
        }
        // Docked inside the frame, below the menu bar.
        win::RECT barRect{}, menuRect{};
        bar->GetWindowRect(&barRect);
        menu->GetWindowRect(&menuRect);
        EXPECT_GE(barRect.top, menuRect.bottom);
        EXPECT_LE(barRect.right, frameRect.right);
    }
}

TEST_F(CMainFrameTest, AClickOnFileOpensItsMenuAndRunRunsTheGame) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    CVntPlayDocTemplate* studio = app.studioTemplate();
    // A null path makes a new, empty document instead of reading one.
    auto* doc = dynamic_cast<CVantorDoc*>(studio->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    win::SetForegroundWindow(main->m_hWnd);
    // Lets the messages caused by the activation run first, so they do not mix with those of the
    // click.
    pumpThroughApp();

    CSTKMenuBar* menu = main->menuBar();
    ASSERT_NE(menu, nullptr);
    CSTKControl* file = menu->GetControl(0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(withoutAmpersands(file->GetCaption()), "File");
    // The mode goes from 0, no tracking, to 2 once the click has opened the menu.
    EXPECT_EQ(menu->GetTrackingMode(), 0);
    click(*file);
    EXPECT_EQ(menu->GetTrackingMode(), 2);
    // The popup must be gone before the click on Run, or it could take that click for itself.
    CSTKCommandBars::ClosePopups();
    pumpThroughApp();

    // The idle pass enables the Run button for the active document.
    main->SendMessageToDescendants(win::WM_IDLEUPDATECMDUI, win::TRUE, 0, win::TRUE, win::TRUE);
    // The same bar whose list in the test above begins with 32966, the id expected of its first
    // control.
    CSTKToolBar* test = main->toolBar(137);
    ASSERT_NE(test, nullptr);
    CSTKControl* run = test->GetControl(0);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->GetID(), 32966);
    EXPECT_TRUE(run->GetEnabled());
    {
        // The inner block gives the lock back before the click, since the command it starts has to
        // change the state of this same model.
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_NE(doc->GetDataModel()->getRunService()->getRunState(), RS_RUNNING);
    }
    click(*run);
    DataModel::Lock lock(doc->GetDataModel());
    EXPECT_EQ(doc->GetDataModel()->getRunService()->getRunState(), RS_RUNNING);
}

TEST_F(CMainFrameTest, FileNewOpenAndExitAreEnabledAndDoWhatTheySay) {
    CVntPlayDocTemplate* studio = app.studioTemplate();
    // No frame is made beforehand: opening the first document creates it.
    ASSERT_NE(studio->OpenDocumentFile(nullptr), nullptr);
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    for (const win::UINT id : {win::ID_FILE_NEW, win::ID_FILE_OPEN, win::ID_APP_EXIT}) {
        // A fresh state for each command, so an earlier result cannot pass for a later one.
        EnabledState state;
        state.m_nID = id;
        state.DoUpdate(main, win::TRUE);
        EXPECT_TRUE(state.enabled) << id;
    }

    // The counts are compared with this one. New adds a document to it, and the failed Open must
    // leave that sum unchanged.
    const int before = app.m_pDocManager->GetDocumentCount();
    main->SendMessage(win::WM_COMMAND, win::ID_FILE_NEW, 0);
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), before + 1);

    // Without a file dialog Open says what is missing and opens nothing.
    main->SendMessage(win::WM_COMMAND, win::ID_FILE_OPEN, 0);
    // The whole list is compared, so this also shows that New asked nothing.
    EXPECT_EQ(app.prompts, std::vector<std::string>{CVantorApp::kNoFileDialog});
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), before + 1);

    // Exit closes the documents and the frame, which ends the loop.
    main->SendMessage(win::WM_COMMAND, win::ID_APP_EXIT, 0);
    // Lets the messages that Exit has posted run, so that the frame is gone before the checks.
    uitest::Screen::pump();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), 0);
}

TEST_F(CMainFrameTest, OpensOverTheWorkAreaWithTheDocumentMaximisedThenWhereItWasLeft) {
    CVntPlayDocTemplate* studio = app.studioTemplate();
    ASSERT_NE(studio->OpenDocumentFile(nullptr), nullptr);
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    win::RECT shown{};
    main->GetWindowRect(&shown);
    // Compared as lists, so a failure prints all four edges at once.
    EXPECT_EQ(std::vector<int>({shown.left, shown.top, shown.right, shown.bottom}),
              std::vector<int>({0, 0, 1280, 984}));
    win::BOOL maximised = win::FALSE;
    EXPECT_NE(main->MDIGetActive(&maximised), nullptr);
    EXPECT_TRUE(maximised);

    // Moved, closed, opened again: where it was left.
    main->MoveWindow(win::RECT{100, 50, 900, 650});
    // Closing stores the placement, and the frame made next reads it back. The new frame should
    // therefore take the moved rectangle, 800 by 600 at (100, 50), and not the work area.
    closeFrame();
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    ASSERT_NE(frame(), nullptr);
    frame()->GetWindowRect(&shown);
    EXPECT_EQ(std::vector<int>({shown.left, shown.top, shown.right, shown.bottom}),
              std::vector<int>({100, 50, 900, 650}));
}

}  // namespace
}  // namespace VNT
namespace VNT {
namespace {

// The tool-bar icons keep their transparent parts, enabled and in the
// embossed look of a disabled button: a 16 x 16 canvas of one colour keeps
// that colour at the icons' empty corner, and the shape is inked.
TEST_F(CMainFrameTest, ToolBarIconsAreTransparentAroundTheirShapeEnabledAndDisabled) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    CSTKToolBar* test = frame()->toolBar(137);
    ASSERT_NE(test, nullptr);
    // The two colours must differ from each other, because inked pixels are found by comparing
    // them with the background.
    const win::COLORREF background = win::RGB(212, 208, 200), ink = win::RGB(128, 128, 128);
    struct Case {
        int control;
        bool disabled;
    };
    // The first control is drawn as an enabled button, the other two in the disabled look.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE(c.control);
        CSTKImageManagerIcon* icon = test->GetControl(c.control)->GetImage(16);
        ASSERT_NE(icon, nullptr);
        win::HDC dc = win::CreateCompatibleDC(nullptr);
        win::HBITMAP bitmap = win::CreateBitmap(16, 16, 1, 32, nullptr);
        // A memory context draws into the bitmap selected into it, so this comes before the fill.
        // The old bitmap is kept to be put back at the end.
        win::HGDIOBJ old = win::SelectObject(dc, bitmap);
        const win::RECT all{0, 0, 16, 16};
        win::HBRUSH brush = win::CreateSolidBrush(background);
        win::FillRect(dc, &all, brush);
        win::DeleteObject(brush);
        if (c.disabled)
            icon->DrawMonoImage(dc, win::POINT{0, 0}, icon->GetIcon(), win::SIZE{16, 16}, ink);
        else
            icon->DrawImage(dc, win::POINT{0, 0}, icon->GetIcon(), win::SIZE{16, 16});
        // Kept and changed add up to the 256 pixels of the canvas. More than 64 must keep the
        // background, a quarter of them, and more than 16 must be inked, so neither a solid square
        // nor an empty icon passes.
        int kept = 0, changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ++((win::GetPixel(dc, x, y) & 0xFFFFFF) == background ? kept : changed);
        // Masking with 0xFFFFFF leaves the three colour bytes and drops the top one, which is no
        // part of the colour.
        EXPECT_EQ(win::GetPixel(dc, 0, 0) & 0xFFFFFF, background);
        EXPECT_GT(kept, 64);
        EXPECT_GT(changed, 16);
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first.
        win::SelectObject(dc, old);
        win::DeleteObject(bitmap);
        win::DeleteDC(dc);
    }
}

}  // namespace
}  // namespace VNT
