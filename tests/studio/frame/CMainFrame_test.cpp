/*
 * Runs the studio's main frame inside the test process and checks it from outside, by sending
 * commands, injecting mouse input, posting dropped files and reading back windows, images,
 * registry values and the layout file. A fixture owns a simulated screen and an application whose
 * message boxes are recorded and answered instead of shown; a derived fixture adds the layout file
 * and helpers that turn bars and panes into comparable lists. Frames are made with CreateMainFrame
 * or by opening a document, and several tests close one and make a second to see what was kept.
 * The registry and the layout file outlive a frame, so the fixtures clear them before and after a
 * test, and process-wide objects such as the fill colour and the file chooser have to be reset by
 * the test that changes them.
 */
#include "studio/frame/CMainFrame.h"

#include "studio/frame/AuxiliaryWindows.h"
#include "studio/frame/ColorPalette.h"
#include "studio/frame/PngIcons.h"
#include "platform/gdi/objects/Objects.h"
#include "toolkit/common/images/ImageManager.h"
#include "gamewindow/ViewVerbs.h"
#include "core/FileSystem.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "editing/tools/FillToolColor.h"
#include "platform/window/Menus.h"
#include "platform/win/Registry.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"

#include "studio/frame/CVantorApp.h"
#include "studio/frame/CVantorDoc.h"
#include "studio/frame/DocTemplates.h"
#include "studio/frame/FileCommands.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/registry/RegistryManager.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace VNT {
namespace {

// The application under test. A message box would block the test waiting for a user, so the prompt
// is stored and a preset answer is returned at once.
class FrameApp : public CVantorApp {
public:
    int DoMessageBox(const char* prompt, win::UINT, win::UINT) override {
        // A null prompt is stored as an empty string, because a std::string must not be built from
        // a null pointer.
        prompts.push_back(prompt ? prompt : "");
        return answer;
    }
    std::vector<std::string> prompts;
    // The answer holds for each box until it is changed, so a test that wants Yes or No sets it
    // before sending the message that asks.
    int answer = win::IDOK;
};

// Records whether the update pass enabled the item.
class EnabledState : public win::CCmdUI {
public:
    void Enable(win::BOOL on) override {
        enabled = on != win::FALSE;
        // In MFC, DoUpdate disables an item without a handler unless this flag says that a handler
        // has already decided. An override of Enable therefore has to set it, or the handler's
        // decision would be overwritten.
        m_bEnableChanged = win::TRUE;
    }
    bool enabled = false;
};

class CMainFrameTest : public testing::Test {
protected:
    // The resources, the registry key, the document manager and the work area are all in place
    // before a test makes a frame. The stored placement is cleared too, so that the first frame of
    // a test opens as on a first start.
    CMainFrameTest() {
        app.m_hInstance = registerStudioResources();
        app.SetRegistryKey("VANTOR Corporation");
        app.m_pDocManager = std::make_unique<CIDEDocManager>(true);
        // The frame without a stored placement is expected to cover exactly this rectangle, so a
        // change here must be carried over to the test of the opening position.
        screen.backend().setWorkArea(win::RECT{0, 0, 1280, 984});
        forgetPlacement();
    }
    // The frame goes first, because closing it stores its placement; clearing the placement
    // earlier would leave the entry behind for the next test. The paint manager is released last,
    // when no bar is left to draw.
    ~CMainFrameTest() override {
        closeFrame();
        forgetPlacement();
        CSTKPaintManager::Done();
    }
    // Takes the frame down without the user's close command: documents first, then the window,
    // then the messages they left. It can be called when no frame exists, and tests also use it
    // between two starts.
    void closeFrame() {
        app.CloseAllDocuments(win::TRUE);
        // A test that sent WM_CLOSE or the exit command may already have ended the frame, so both
        // the pointer and its window handle are checked.
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        uitest::Screen::pump();
        win::MSG msg{};
        // What is still queued is thrown away without being dispatched, so that a second frame
        // made in the same test does not receive messages meant for the first.
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        }
    }
    // A value of no bytes is no placement.
    static void forgetPlacement() {
        CSTRegistryManager registry(win::HKEY_CURRENT_USER);
        // The length passed is zero; the byte exists only so that the call gets a valid pointer.
        win::BYTE none = 0;
        registry.WriteProfileBinary("Settings", CMainFrame::kPlacementEntry, &none, 0);
    }
    // Gives null when there is no main window or when it is of another class, which is why tests
    // assert the result before using it.
    CMainFrame* frame() const { return dynamic_cast<CMainFrame*>(app.m_pMainWnd); }

    // A left click at the centre of the control, through the input queue
    // and the application's pre-translation, as a user's click goes.
    void click(const CSTKControl& control) {
        // The rectangle is in the client coordinates of the bar that holds the control, while the
        // input queue is given screen coordinates, so the centre is converted through the parent.
        // A button from 23 to 46 across is hit at 34, as the division rounds down.
        const win::RECT& r = control.GetRect();
        win::POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        win::ClientToScreen(control.GetParent()->GetSafeHwnd(), &at);
        // The move comes first so that the pointer is already over the control when the button
        // goes down.
        for (const auto kind :
             {win::RawInput::Kind::MouseMove, win::RawInput::Kind::ButtonDown, win::RawInput::Kind::ButtonUp}) {
            win::RawInput in;
            in.kind = kind;
            in.point = at;
            win::injectInput(in);
        }
        // Injected input only waits in the queue; nothing reacts to the click until the messages
        // are pumped here.
        pumpThroughApp();
    }
    // Empties the queue as an MFC message loop does and then returns instead of waiting. Messages
    // posted by a handler while the loop runs are handled in the same call. No idle pass is made,
    // so tests that need updated controls ask for one themselves.
    void pumpThroughApp() {
        win::MSG m{};
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
            // A message that pre-translation has consumed, such as an accelerator, must not be
            // dispatched as well, or it would act twice.
            if (!app.PreTranslateMessage(&m)) {
                win::TranslateMessage(&m);
                win::DispatchMessage(&m);
            }
        }
    }

    // Declared before the application so that it is built earlier and destroyed later: the
    // application's windows need a screen for their whole life.
    uitest::Screen screen;
    FrameApp app;
};

// Drops the marks for underlined letters, so that "&File" compares equal to "File". A doubled
// mark, which stands for a literal ampersand, disappears as well.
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
    for (int i = 0; i < menu->GetControlCount(); ++i)
        if (!menu->GetControl(i)->IsTemporary())
            captions.push_back(withoutAmpersands(menu->GetControl(i)->GetCaption()));
    EXPECT_EQ(captions,
              (std::vector<std::string>{"File", "Edit", "View", "Insert", "Format", "Tools", "Window", "Help"}));
    // One row for each tool bar: its resource id, the command ids of its buttons from left to
    // right, and whether it shows on a first start.
    struct Case {
        unsigned id;
        std::vector<int> buttons;
        bool shown;
    };
    const Case cases[] = {
        {128, {57600, 57601, 57603, 57635, 57634, 57637, 57643, 57644, 32825, 32826, 32835, 32836, 32855, 32856}, true},
        {137, {32966, 32967, 32968}, true},
        {135,
         {32867, 32871, 32869, 32872, 32883, 32884, 32832, 32833, 32888, 32887, 32889, 32935, 32936, 32892, 32891},
         true},
        {145, {32807, 32808, 32809, 32810, 32811, 32812, 32934, 32813}, true},
        {150, {32963, 32987, 33014, 32986}, false},
    };
    // Measured once, as the frame does not move during the loop; it gives the right-hand limit for
    // the docked bars.
    win::RECT frameRect{};
    main->GetWindowRect(&frameRect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CSTKToolBar* bar = main->toolBar(c.id);
        ASSERT_NE(bar, nullptr);
        // A BOOL may be any nonzero value for true, so it is turned into a bool before it is
        // compared with the table.
        EXPECT_EQ(win::IsWindowVisible(bar->GetSafeHwnd()) != win::FALSE, c.shown);
        std::vector<int> ids;
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            const CSTKControl* button = bar->GetControl(i);
            // Controls without a command id and the expand button are not in the table, so they
            // are left out before the order is compared.
            if (button->GetID() == 0 || button->GetID() == kIdExpandButton)
                continue;
            ids.push_back(button->GetID());
            // Images are asked for only on shown bars and plain buttons; combo boxes and labels
            // have no 16-pixel picture to check.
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
            continue;
        }
        // Docked inside the frame, below the menu bar.
        win::RECT barRect{}, menuRect{};
        bar->GetWindowRect(&barRect);
        menu->GetWindowRect(&menuRect);
        // Both rectangles are in screen coordinates, so the edges can be compared directly;
        // touching edges count as below.
        EXPECT_GE(barRect.top, menuRect.bottom);
        EXPECT_LE(barRect.right, frameRect.right);
    }
}

TEST_F(CMainFrameTest, AClickOnFileOpensItsMenuAndRunRunsTheGame) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    CVntPlayDocTemplate* studio = app.studioTemplate();
    // A null path makes a new, untitled document, as in MFC. The Run button needs an active
    // document to be enabled.
    auto* doc = dynamic_cast<CVantorDoc*>(studio->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    win::SetForegroundWindow(main->m_hWnd);
    // Activation messages are worked off before the first click, so that they do not mix with its
    // input.
    pumpThroughApp();

    CSTKMenuBar* menu = main->menuBar();
    ASSERT_NE(menu, nullptr);
    CSTKControl* file = menu->GetControl(0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(withoutAmpersands(file->GetCaption()), "File");
    // The tracking mode is read before and after the click, so the 2 below is known to come from
    // the click and not from an earlier state.
    EXPECT_EQ(menu->GetTrackingMode(), 0);
    click(*file);
    EXPECT_EQ(menu->GetTrackingMode(), 2);
    // The menu is closed again and its messages are pumped, because a popup that is still tracked
    // would take the next click before the Run button could.
    CSTKCommandBars::ClosePopups();
    pumpThroughApp();

    // The idle pass enables the Run button for the active document.
    main->SendMessageToDescendants(win::WM_IDLEUPDATECMDUI, win::TRUE, 0, win::TRUE, win::TRUE);
    CSTKToolBar* test = main->toolBar(137);
    ASSERT_NE(test, nullptr);
    CSTKControl* run = test->GetControl(0);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->GetID(), 32966);
    EXPECT_TRUE(run->GetEnabled());
    {
        // The lock is held only inside this block. It has to be released before the click, since
        // the Run command works on the same data model; the state is then read again under a
        // second lock.
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_NE(doc->GetDataModel()->getRunService()->getRunState(), RS_RUNNING);
    }
    click(*run);
    DataModel::Lock lock(doc->GetDataModel());
    EXPECT_EQ(doc->GetDataModel()->getRunService()->getRunState(), RS_RUNNING);
}

TEST_F(CMainFrameTest, FileNewOpenAndExitAreEnabledAndDoWhatTheySay) {
    CVntPlayDocTemplate* studio = app.studioTemplate();
    // No frame was made here: opening the first document creates the main frame, which the
    // assertion on frame() below relies on.
    ASSERT_NE(studio->OpenDocumentFile(nullptr), nullptr);
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    for (const win::UINT id : {win::ID_FILE_NEW, win::ID_FILE_OPEN, win::ID_APP_EXIT}) {
        EnabledState state;
        state.m_nID = id;
        // The TRUE asks for an item without a handler to be disabled, so an enabled result also
        // shows that the frame's command routing reaches a handler.
        state.DoUpdate(main, win::TRUE);
        EXPECT_TRUE(state.enabled) << id;
    }

    const int before = app.m_pDocManager->GetDocumentCount();
    // SendMessage returns after the command has run, so the count can be read on the next line
    // without pumping.
    main->SendMessage(win::WM_COMMAND, win::ID_FILE_NEW, 0);
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), before + 1);

    // Open asks for a place; a cancelled question opens nothing.
    std::vector<FileChoice> asked;
    // Replaces the file dialog. The lambda keeps a reference to the local list, so it is taken out
    // again with nullptr before the list goes away. The empty path it returns means that the user
    // cancelled.
    setStudioFileChooser([&asked](const FileChoice& choice) {
        asked.push_back(choice);
        return std::string();
    });
    main->SendMessage(win::WM_COMMAND, win::ID_FILE_OPEN, 0);
    setStudioFileChooser(nullptr);
    // An assertion and not an expectation, because the next lines read the first element.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].open);
    EXPECT_EQ(asked[0].kind, StudioFileKind::Place);
    EXPECT_TRUE(app.prompts.empty());
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), before + 1);
    // A chosen model is no place: the failed-to-open prompt, no document.
    setStudioFileChooser([](const FileChoice&) { return std::string(VANTOR_FIXTURES) + "/model_with_part.vntm"; });
    main->SendMessage(win::WM_COMMAND, win::ID_FILE_OPEN, 0);
    setStudioFileChooser(nullptr);
    // One prompt in total: the cancelled question above added none, so this one belongs to the
    // model that was refused.
    EXPECT_EQ(app.prompts.size(), 1u);
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), before + 1);
    app.prompts.clear();

    // Exit closes the documents and the frame, which ends the loop.
    main->SendMessage(win::WM_COMMAND, win::ID_APP_EXIT, 0);
    // The exit command may leave messages behind that finish the closing, so they are pumped
    // before the main window pointer is checked.
    uitest::Screen::pump();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), 0);
}

// Dropped files open one at a time from the message loop, each in a turn
// of its own; a drop of many asks first and opens a bounded number; each
// that does not open says why.
TEST_F(CMainFrameTest, DroppedFilesOpenOneATurnAndAManyFileDropAsksFirst) {
    // The user-interface thread runs under the application's identity.
    Security::Impersonator identity{1};
    ASSERT_NE(app.studioTemplate()->OpenDocumentFile(nullptr), nullptr);
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    pumpThroughApp();
    // Counts are taken relative to this number, since the document opened above is already among
    // them.
    const int before = app.m_pDocManager->GetDocumentCount();
    const std::string places = std::string(VANTOR_FIXTURES) + "/places/";
    ASSERT_TRUE(win::postDroppedFiles(main->m_hWnd, win::POINT{200, 200},
                                      {places + "bricks.vntl", places + "two_spawns.vntl"}));
    // Each message handled alone: the drop queues, then each turn opens one.
    std::vector<int> counts;
    // The loop is written out here instead of calling pumpThroughApp, because the count has to be
    // noted after each single message.
    win::MSG m{};
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        // Other messages, such as painting, pass through without a note. With two files, the drop
        // itself leaves the count at 0 and the two turns raise it to 1 and 2, so the list also
        // shows that no extra turn follows.
        const bool ours = m.message == win::WM_DROPFILES || m.message == CMainFrame::kOpenDroppedMessage;
        win::DispatchMessage(&m);
        if (ours)
            counts.push_back(app.m_pDocManager->GetDocumentCount() - before);
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(app.prompts.empty()) << testing::PrintToString(app.prompts);

    // Forty names exceed the limit of 32, so the question is asked. The files do not exist, so a
    // turn ends in a prompt and not in a document.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("/no/such/folder/place" + std::to_string(i) + ".vntl");
    // Answering No leaves the question as the single prompt. Answering Yes tries 32 files, which
    // gives 1 + 32 = 33 prompts; the last eight names are not tried.
    const struct {
        int answer;
        std::size_t failures;
    } cases[] = {{win::IDNO, 0}, {win::IDYES, DroppedFiles::kMostWaiting}};
    for (const auto& c : cases) {
        app.prompts.clear();
        app.answer = c.answer;
        ASSERT_TRUE(win::postDroppedFiles(main->m_hWnd, win::POINT{200, 200}, many));
        pumpThroughApp();
        ASSERT_EQ(app.prompts.size(), 1 + c.failures) << c.answer;
        EXPECT_EQ(app.prompts[0], "40 files were dropped. Open the first 32 of them?");
        // Prompt 0 is the question, so prompt i belongs to name i - 1. This also checks that files
        // are tried in the order in which they were dropped.
        for (std::size_t i = 1; i < app.prompts.size(); ++i)
            EXPECT_EQ(app.prompts[i], "Failed to open document " + many[i - 1] + ": No such file or directory.");
    }
    // A drop of more names than a drop handle carries says how many there were.
    app.prompts.clear();
    app.answer = win::IDNO;
    // The last argument is the number of files the drop claims, here far more than the forty names
    // passed. The question must show 10000, not 40.
    ASSERT_TRUE(win::postDroppedFiles(main->m_hWnd, win::POINT{200, 200}, many, 10000));
    pumpThroughApp();
    EXPECT_EQ(app.prompts, std::vector<std::string>{"10000 files were dropped. Open the first 32 of them?"});
    app.answer = win::IDOK;
    // Only the two existing places were added; none of the failed or declined drops left a
    // document behind.
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), before + 2);
}

TEST_F(CMainFrameTest, OpensOverTheWorkAreaWithTheDocumentMaximisedThenWhereItWasLeft) {
    CVntPlayDocTemplate* studio = app.studioTemplate();
    ASSERT_NE(studio->OpenDocumentFile(nullptr), nullptr);
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    // Without a stored placement the frame takes the whole work area that the fixture set.
    win::RECT shown{};
    main->GetWindowRect(&shown);
    EXPECT_EQ(std::vector<int>({shown.left, shown.top, shown.right, shown.bottom}),
              std::vector<int>({0, 0, 1280, 984}));
    // MDIGetActive writes the maximised state of the active child here; it says nothing about the
    // frame itself.
    win::BOOL maximised = win::FALSE;
    EXPECT_NE(main->MDIGetActive(&maximised), nullptr);
    EXPECT_TRUE(maximised);

    // Moved, closed, opened again: where it was left.
    main->MoveWindow(win::RECT{100, 50, 900, 650});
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
    // The two colours differ, so pixels inked in the disabled look can be told from the untouched
    // background.
    const win::COLORREF background = win::RGB(212, 208, 200), ink = win::RGB(128, 128, 128);
    struct Case {
        int control;
        bool disabled;
    };
    // The first button is drawn in its normal look and the other two as disabled, so both drawing
    // paths are covered.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE(c.control);
        CSTKImageManagerIcon* icon = test->GetControl(c.control)->GetImage(16);
        ASSERT_NE(icon, nullptr);
        win::HDC dc = win::CreateCompatibleDC(nullptr);
        // A new memory context holds a one-pixel monochrome bitmap, so a 32-bit bitmap of the
        // icon's size has to be selected before colours can be drawn and read.
        win::HBITMAP bitmap = win::CreateBitmap(16, 16, 1, 32, nullptr);
        win::HGDIOBJ old = win::SelectObject(dc, bitmap);
        const win::RECT all{0, 0, 16, 16};
        win::HBRUSH brush = win::CreateSolidBrush(background);
        win::FillRect(dc, &all, brush);
        win::DeleteObject(brush);
        if (c.disabled)
            icon->DrawMonoImage(dc, win::POINT{0, 0}, icon->GetIcon(), win::SIZE{16, 16}, ink);
        else
            icon->DrawImage(dc, win::POINT{0, 0}, icon->GetIcon(), win::SIZE{16, 16});
        // Sorts the 256 pixels into untouched and drawn ones. The mask removes the byte above the
        // three colour bytes before the comparison. More than a quarter must stay as background,
        // and more than one row's worth must be drawn.
        int kept = 0, changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ++((win::GetPixel(dc, x, y) & 0xFFFFFF) == background ? kept : changed);
        EXPECT_EQ(win::GetPixel(dc, 0, 0) & 0xFFFFFF, background);
        EXPECT_GT(kept, 64);
        EXPECT_GT(changed, 16);
        // GDI does not delete an object that is still selected, so the old bitmap goes back in
        // first; then the new bitmap and the context can be deleted.
        win::SelectObject(dc, old);
        win::DeleteObject(bitmap);
        win::DeleteDC(dc);
    }
}

}  // namespace
}  // namespace VNT
namespace VNT {
namespace {

// The frame's furniture and its layout file, each case from a fresh file.
class MainFrameLayout : public CMainFrameTest {
protected:
    // The path is built as the frame builds it, from the per-user folder and the frame's own file
    // name, and a leftover from an earlier run is removed before a frame can read it.
    MainFrameLayout() : layout(FileSystem::getUserDirectory(true) + CMainFrame::kLayoutFileName) {
        std::remove(layout.c_str());
    }
    // The frame is closed here and not left to the base destructor, which runs later: a frame that
    // writes as it closes would otherwise put the file back after its removal.
    ~MainFrameLayout() override {
        closeFrame();
        std::remove(layout.c_str());
    }
    // Titles in the order in which the command bars hold them, hidden bars included. The list is
    // empty when there are no bars, as in play mode.
    std::vector<std::string> barTitles() const {
        std::vector<std::string> titles;
        CSTKCommandBars* bars = frame()->GetCommandBars();
        for (int i = 0; bars && i < bars->GetCount(); ++i)
            titles.push_back(bars->GetAt(i)->GetTitle().GetString());
        return titles;
    }
    // Pane id and whether its window shows.
    std::vector<std::pair<int, bool>> shownPanes() {
        std::vector<std::pair<int, bool>> shown;
        for (const STK_DOCKINGPANE_INFO& info : frame()->paneManager().GetPaneList())
            shown.emplace_back(info.pane->GetID(),
                               !info.pane->IsClosed() && win::IsWindowVisible(info.pane->GetHwnd()) != win::FALSE);
        return shown;
    }
    // Screen coordinates of the pane's window, or an all-zero rectangle when the pane or its
    // window does not exist.
    win::RECT paneRect(int id) {
        win::RECT r{};
        CSTKDockingPane* pane = frame()->paneManager().FindPane(id);
        if (pane && pane->GetHwnd())
            win::GetWindowRect(pane->GetHwnd(), &r);
        return r;
    }
    // The names of the root's child elements, in order.
    std::vector<std::string> sections() const {
        std::vector<std::string> names;
        const std::string text = readFile(layout);
        // A direct child of the root is recognised by its indentation: a line break, exactly one
        // tab, then the tag. Deeper elements have more tabs, and closing tags have a slash where
        // the letter is expected. The helper therefore depends on how the file is indented.
        const std::regex element(R"re(\n\t<([A-Za-z]+)[ />])re");
        for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it)
            names.push_back((*it)[1]);
        return names;
    }
    // Reads the bytes unchanged. A file that does not exist gives an empty string, so tests can
    // use empty to mean not written.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const std::string layout;
};

// The Command bar is listed although it starts hidden, because titles are collected whether or not
// a bar shows.
const std::vector<std::string> kStudioBars{"Menu Bar", "Standard", "Mouse", "Test", "Camera", "Command"};
// Explorer and Properties, in the order of the pane list. Tests compare whole lists, so the order
// matters.
const std::vector<std::pair<int, bool>> kDefaultPanes{{194, true}, {193, true}};

TEST_F(MainFrameLayout, AFreshStartShowsExplorerAndPropertiesBelowItOnTheRight) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    EXPECT_EQ(barTitles(), kStudioBars);
    EXPECT_EQ(shownPanes(), kDefaultPanes);
    win::RECT main{};
    frame()->GetWindowRect(&main);
    const win::RECT explorer = paneRect(194), properties = paneRect(193);
    // The Explorer begins in the right half of the frame; Properties shares its left edge and
    // starts at or below its bottom edge, so the two form one column.
    EXPECT_GT(explorer.left, (main.left + main.right) / 2);
    EXPECT_EQ(properties.left, explorer.left);
    EXPECT_GE(properties.top, explorer.bottom);
    // Test right of Standard and Mouse right of Test, in one row.
    win::RECT standard{}, test{}, mouse{};
    frame()->toolBar(128)->GetWindowRect(&standard);
    frame()->toolBar(137)->GetWindowRect(&test);
    frame()->toolBar(135)->GetWindowRect(&mouse);
    EXPECT_EQ(test.top, standard.top);
    EXPECT_EQ(mouse.top, standard.top);
    EXPECT_GE(test.left, standard.right);
    EXPECT_GE(mouse.left, test.right);
}

TEST_F(MainFrameLayout, PaneWindowsComeFromTheRegistryElseAnEmptyWindowShows) {
    win::HWND made = nullptr;
    // The maker has to be registered before the pane is first shown. It records the window it
    // made, so the test can check that the pane holds that very window.
    CMainFrame::registerPaneWindow(192, [&made](win::CWnd* parent) {
        made = win::CreateWindowEx(0, "STATIC", "output", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 10, 10,
                                   parent->GetSafeHwnd(), nullptr, nullptr, nullptr);
        return made;
    });
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    // These two commands open panes 192 and 140. Only the first has a registered maker, so the
    // second shows what happens without one.
    frame()->SendMessage(win::WM_COMMAND, 32927, 0);
    frame()->SendMessage(win::WM_COMMAND, 33011, 0);
    // The registration belongs to the class and not to a frame, and its lambda refers to a local
    // variable, so it has to be withdrawn before the test ends.
    CMainFrame::registerPaneWindow(192, nullptr);
    CSTKDockingPane* output = frame()->paneManager().FindPane(192);
    CSTKDockingPane* report = frame()->paneManager().FindPane(140);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(output->GetHwnd(), made);
    char name[64] = {};
    // The window class name tells the empty window apart from one that a registered maker would
    // have supplied.
    win::GetClassName(report->GetHwnd(), name, sizeof name);
    EXPECT_STREQ(name, "VantorEmptyPane");
    EXPECT_EQ(frame()->paneManager().GetPaneDirection(output), stkDockBottom);
    EXPECT_EQ(frame()->paneManager().GetPaneDirection(report), stkDockLeft);
}

TEST_F(MainFrameLayout, GameLayoutSavesTheFourSectionsRemovesEverythingAndComesBack) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    // The command is a toggle: the first one saves the layout and then clears the frame, the
    // second brings the layout back.
    frame()->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
    EXPECT_TRUE(frame()->isPlayMode());
    EXPECT_TRUE(barTitles().empty());
    EXPECT_TRUE(shownPanes().empty());
    EXPECT_FALSE(win::IsWindowVisible(frame()->statusBar().GetSafeHwnd()));
    EXPECT_EQ(sections(), (std::vector<std::string>{"CommandBars", "Shortcuts", "Options", "DockingPane"}));
    EXPECT_NE(readFile(layout).find("<IDE"), std::string::npos);
    // Play mode writes nothing more, even when the frame closes.
    std::remove(layout.c_str());
    // The file has just been deleted, so bars and panes must come back without it. Nothing was
    // rearranged before, so what returns equals the defaults.
    frame()->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
    EXPECT_FALSE(frame()->isPlayMode());
    EXPECT_EQ(barTitles(), kStudioBars);
    EXPECT_EQ(shownPanes(), kDefaultPanes);
    EXPECT_TRUE(win::IsWindowVisible(frame()->statusBar().GetSafeHwnd()));
    // Entering play mode again writes the file anew, and it must still have content after the
    // frame has closed.
    frame()->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
    frame()->SendMessage(win::WM_CLOSE, 0, 0);
    uitest::Screen::pump();
    EXPECT_FALSE(readFile(layout).empty());
}

TEST_F(MainFrameLayout, TheNextStartShowsTheBarsAndPanesTheLayoutFileKept) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    // Three changes from the default: a hidden bar is shown, an open pane is closed and a closed
    // one is opened. A second start that ignored the file would fail on all three.
    frame()->toolBar(150)->SetVisible(win::TRUE);
    frame()->paneManager().ClosePane(193);
    frame()->SendMessage(win::WM_COMMAND, 32927, 0);
    // Closed as a user closes it, through WM_CLOSE, so that the layout is written on the normal
    // path.
    frame()->SendMessage(win::WM_CLOSE, 0, 0);
    uitest::Screen::pump();
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    ASSERT_NE(frame()->toolBar(150), nullptr);
    EXPECT_TRUE(frame()->toolBar(150)->IsVisible());
    // The closed Properties pane keeps its place in the arrangement.
    EXPECT_EQ(shownPanes(), (std::vector<std::pair<int, bool>>{{194, true}, {193, false}, {192, true}}));
}

TEST_F(MainFrameLayout, ADamagedOrForeignLayoutFileGivesTheDefaultAndIsReplaced) {
    // An empty file, XML that breaks off, well-formed XML with another root, and bytes that are no
    // XML at all.
    const char* const kBad[] = {"", "<IDE><CommandBars>", "<Other><CommandBars/></Other>", "\x89PNG\r\n\x1a\n"};
    for (const char* bad : kBad) {
        SCOPED_TRACE(bad);
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the frame reads them.
        std::ofstream(layout, std::ios::binary) << bad;
        ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
        EXPECT_EQ(barTitles(), kStudioBars);
        EXPECT_FALSE(frame()->toolBar(150)->IsVisible());
        // The default panes, and the Output pane, which says the file
        // could not be read.
        std::vector<std::pair<int, bool>> panes = kDefaultPanes;
        panes.emplace_back(192, true);
        EXPECT_EQ(shownPanes(), panes);
        // Entering play mode saves the layout over the bad file, which the check for the four
        // sections then confirms.
        frame()->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
        EXPECT_EQ(sections(), (std::vector<std::string>{"CommandBars", "Shortcuts", "Options", "DockingPane"}));
        closeFrame();
    }
}

TEST_F(MainFrameLayout, LockEntersPlayModeForGoodUnlessTheOverrideIsOn) {
    struct Case {
        win::DWORD value;
        bool locked;
    };
    // Only the value 1 counts as the override. The 2 is there to show that being nonzero is not
    // enough.
    for (const Case c : {Case{0, true}, Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.value);
        win::HKEY key = nullptr;
        // Written before the frame is made, under the same per-user key that the application reads
        // its settings from.
        ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, nullptr, 0,
                                      win::KEY_WRITE, nullptr, &key, nullptr),
                  win::ERROR_SUCCESS);
        win::RegSetValueEx(key, "OverrideLockViewGamelayout", 0, win::REG_DWORD,
                           reinterpret_cast<const win::BYTE*>(&c.value), sizeof c.value);
        win::RegCloseKey(key);
        ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
        frame()->SendMessage(win::WM_COMMAND, kCommandLockPlayMode, 0);
        EXPECT_EQ(frame()->isPlayMode(), c.locked);
        EXPECT_EQ(frame()->isPlayModeLocked(), c.locked);
        // Only the override lets Game Layout leave play mode again.
        frame()->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
        // True in each case, but by different ways: when locked, the command has no effect and
        // play mode stays; with the override, the lock command was ignored, so this command enters
        // play mode for the first time.
        EXPECT_TRUE(frame()->isPlayMode());
        closeFrame();
    }
    // The last case leaves the override in the registry, which outlives the test, so the value is
    // deleted for the tests that follow.
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, win::KEY_WRITE, &key) ==
        win::ERROR_SUCCESS) {
        win::RegDeleteValue(key, "OverrideLockViewGamelayout");
        win::RegCloseKey(key);
    }
}

// The text the status bar's pane of the id shows after an idle pass.
std::string statusText(CMainFrame* main, win::UINT id) {
    main->statusBar().OnUpdateCmdUI(main, win::FALSE);
    CSTKStatusBar& status = main->statusBar();
    return status.GetPaneText(status.CommandToIndex(id)).GetString();
}

TEST_F(MainFrameLayout, StatusPanesShowMemoryAlwaysAndTheGamesFiguresWithADocument) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    CMainFrame* main = frame();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this prefix.
    EXPECT_EQ(statusText(main, 188).rfind("TEX ", 0), 0u) << statusText(main, 188);
    EXPECT_EQ(statusText(main, 189).rfind("VAR ", 0), 0u) << statusText(main, 189);
    // The figures of a running game have no source without a document, so their panes stay empty.
    for (const win::UINT id : {187u, 190u, 209u})
        EXPECT_EQ(statusText(main, id), "") << id;
    ASSERT_NE(app.studioTemplate()->OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(statusText(main, 187).rfind("t ", 0), 0u) << statusText(main, 187);
    EXPECT_NE(statusText(main, 190).find("fps"), std::string::npos) << statusText(main, 190);
    EXPECT_NE(statusText(main, 209).find('%'), std::string::npos) << statusText(main, 209);
}

// Each figure's pane is as wide as the widest text the figure shows needs.
TEST_F(MainFrameLayout, StatusPanesFitTheWidestTextOfTheirFigures) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    CSTKStatusBar& status = frame()->statusBar();
    const struct {
        win::UINT id;
        const char* widest;
    } cases[] = {{187, "t 0.03333"}, {187, "t 1234"}, {190, "0.333fps"},  {190, "59.9fps"},
                 {209, "100.00%"},   {209, "99.5%"},  {188, "TEX 999MB"}, {189, "VAR 999MB"}};
    // The width set by the frame is noted, then the pane is made to fit the wide text. If the
    // fitted width is larger, the frame's width would have cut the text off. The old width is put
    // back because some panes are tested with a second text.
    for (const auto& c : cases) {
        const int index = status.CommandToIndex(c.id);
        ASSERT_GE(index, 0) << c.id;
        const int width = status.GetPane(index)->m_cxText;
        status.SetPaneText(index, c.widest);
        status.UpdatePaneWidth(index);
        EXPECT_LE(status.GetPane(index)->m_cxText, width) << c.widest;
        status.SetPaneWidth(index, width);
    }
}

// The palette's control in the fill button's drop-down.
CVantorControlColorSelector* palette(CMainFrame* main) {
    CSTKToolBar* mouse = main->toolBar(135);
    for (int i = 0; mouse && i < mouse->GetControlCount(); ++i)
        if (mouse->GetControl(i)->GetID() == 32832) {
            CSTKCommandBar* popup = mouse->GetControl(i)->GetCommandBar();
            return popup ? dynamic_cast<CVantorControlColorSelector*>(popup->GetControl(0)) : nullptr;
        }
    return nullptr;
}

TEST_F(MainFrameLayout, APalettePickSetsTheFillColourAndRunsTheFillToolInTheActiveDocument) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    CVantorControlColorSelector* grid = palette(frame());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetID(), 141);
    const std::vector<BrickColor>& colours = BrickColor::colorPalette();
    // Sets a known start colour before the listener is added, so that this change is not counted
    // and the pick of colour 5 is certain to be a change.
    FillToolColor::instance().set(colours[0]);
    struct FillChanges : Listener<FillToolColor, FillColorChanged> {
        int count = 0;
        void onEvent(FillToolColor*, const FillColorChanged&) override { ++count; }
    } changes;
    FillToolColor::instance().addListener(&changes);
    // Without a document the colour changes and nothing runs.
    grid->SetColor(brickColorRef(colours[5].number()));
    // The notification is built by hand, as a click in the grid would send it: the control's id in
    // the first parameter and this record in the second. SendMessage returns after handling, so a
    // record on the stack lasts long enough.
    STKNMHDR_CONTROL pick;
    pick.code = STKN_EXECUTE;
    pick.pControl = grid;
    frame()->SendMessage(STKWM_CONTROLNOTIFY, 141, reinterpret_cast<win::LPARAM>(&pick));
    EXPECT_EQ(FillToolColor::instance().get(), colours[5]);
    EXPECT_EQ(changes.count, 1);

    auto* doc = dynamic_cast<CVantorDoc*>(app.studioTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    // The verb comes from the document's own container, so its checked state tells which tool that
    // document uses.
    Verb* fill = doc->GetVerbContainer()->getVerb(std::string("FillTool"));
    ASSERT_NE(fill, nullptr);
    EXPECT_FALSE(fill->isChecked());
    // The same colour again fires nothing but still picks the fill tool.
    frame()->SendMessage(STKWM_CONTROLNOTIFY, 141, reinterpret_cast<win::LPARAM>(&pick));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(fill->isChecked());
    // The listener is a local object and has to be removed before it goes out of scope. The colour
    // is shared by the whole process, so it is set once more to keep the picked one from reaching
    // other tests.
    FillToolColor::instance().removeListener(&changes);
    FillToolColor::instance().set(BrickColor(194));
}

TEST(VantorColorSelector, ShowsTheNearestTableColourCheckedOnlyWhenItIsAPaletteColour) {
    const std::vector<BrickColor>& colours = BrickColor::colorPalette();
    ASSERT_EQ(colours.size(), 32u);
    ASSERT_EQ(CVantorControlColorSelector::palette().size(), 32u);
    CVantorControlColorSelector grid;
    struct Case {
        win::COLORREF given;
        win::COLORREF shown;
    };
    const win::COLORREF first = brickColorRef(colours[0].number());
    const win::COLORREF last = brickColorRef(colours[31].number());
    // Moves the lowest byte, the red part, by one and keeps the other two. Values above 0x80 go
    // down and the rest go up, so 0xFF becomes 0xFE and 0x00 becomes 0x01 without spilling into
    // green. The nearest table colour is then still the first.
    const win::COLORREF offTable =
        (first & 0xFFFF00) | ((first & 0xFF) > 0x80 ? (first & 0xFF) - 1 : (first & 0xFF) + 1);
    for (const Case c : {Case{first, first}, Case{last, last}, Case{offTable, first},
                         Case{brickColorRef(BrickColor::closest(V3D::Color3uint8(0, 0, 0)).number()),
                              brickColorRef(BrickColor::closest(V3D::Color3uint8(0, 0, 0)).number())}}) {
        SCOPED_TRACE(c.given);
        grid.SetColor(c.given);
        EXPECT_EQ(grid.GetColor(), c.shown);
    }
    // 8 x 4 cells of 32 pixels with a 2-pixel border; outside every cell
    // nothing is hit.
    EXPECT_EQ(grid.GetSize(nullptr).cx, 260);
    EXPECT_EQ(grid.GetSize(nullptr).cy, 132);
    grid.SetRect(win::RECT{10, 20, 270, 152});
    struct Hit {
        win::POINT at;
        int position;
    };
    // The grid starts at 10, 20, so its first cell covers 12 to 43 across and 44 already belongs
    // to the next. The point 267, 149 lies 255 and 127 pixels into the cells, which is column 7
    // and row 3, so 3 * 8 + 7 = 31. The points 11, 21 and 268, 22 fall on the border.
    for (const Hit h : {Hit{{12, 22}, 0}, Hit{{43, 53}, 0}, Hit{{44, 22}, 1}, Hit{{267, 149}, 31}, Hit{{11, 21}, -1},
                        Hit{{268, 22}, -1}, Hit{{300, 30}, -1}}) {
        SCOPED_TRACE(h.position);
        EXPECT_EQ(grid.HitTest(h.at), h.position);
    }
}

TEST_F(MainFrameLayout, TheCommandBoxRunsItsLineAndKeepsTenDistinctLines) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    auto* doc = dynamic_cast<CVantorDoc*>(app.studioTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    CSTKToolBar* commandBar = frame()->toolBar(150);
    auto* box = dynamic_cast<CPatchedControlComboBox*>(commandBar->GetControl(0));
    ASSERT_NE(box, nullptr);
    // Shown by the user, the bar's idle update leaves the box open for a
    // line (the document enables it).
    commandBar->SetVisible(win::TRUE);
    frame()->RecalcLayout();
    // The bar is stretched across the frame, and so is the box in it (its
    // default width would leave a few pixels for the text after its caption).
    EXPECT_EQ(commandBar->GetFlags(), 0x73u);
    win::RECT client{}, boxRect = box->GetRect();
    frame()->GetClientRect(&client);
    EXPECT_GT(boxRect.right - boxRect.left, (client.right - client.left) / 2);
    // Disabled by hand first, so that the box can be enabled afterwards only if the idle update
    // really does it.
    box->SetEnabled(win::FALSE);
    frame()->SendMessageToDescendants(win::WM_IDLEUPDATECMDUI, win::TRUE, 0, win::TRUE, win::TRUE);
    EXPECT_TRUE(box->GetEnabled());
    // Collects what the script prints; the output object is shared by the process, so the listener
    // is removed again right after the one line it is needed for.
    struct Lines : Listener<StandardOut, StandardOutMessage> {
        std::vector<std::string> seen;
        void onEvent(StandardOut*, const StandardOutMessage& m) override { seen.push_back(m.message); }
    } lines;
    StandardOut::singleton()->addListener(&lines);
    // Puts the text into the box and sends the notification that pressing Enter would cause. The
    // line has been run by the time the call returns.
    auto enter = [&](const std::string& text) {
        box->SetEditText(text.c_str());
        STKNMHDR_CONTROL record;
        record.code = STKN_EXECUTE;
        record.pControl = box;
        frame()->SendMessage(STKWM_CONTROLNOTIFY, 32963, reinterpret_cast<win::LPARAM>(&record));
    };
    enter("print(\"box\")");
    StandardOut::singleton()->removeListener(&lines);
    EXPECT_NE(std::find(lines.seen.begin(), lines.seen.end(), "box"), lines.seen.end());
    EXPECT_TRUE(box->GetEnabled());
    // With the print line, twelve distinct lines were entered, so the two oldest, the print line
    // and "x = 0", fall out. The list runs from "x = 10" at the top to "x = 1" at the bottom.
    // Entering "x = 5" again neither adds it a second time nor moves it to the top.
    for (int i = 0; i < 11; ++i)
        enter("x = " + std::to_string(i));
    enter("x = 5");
    ASSERT_EQ(box->GetCount(), 10);
    EXPECT_EQ(std::string(box->GetItemText(0).GetString()), "x = 10");
    EXPECT_EQ(std::string(box->GetItemText(9).GetString()), "x = 1");
    // Two boxes with lists of different lengths differ.
    CPatchedControlComboBox other;
    // A fresh copy must compare equal first; otherwise the difference after deleting an item would
    // prove nothing.
    other.Copy(box);
    EXPECT_TRUE(box->Compare(&other));
    other.DeleteItem(0);
    EXPECT_FALSE(box->Compare(&other));
}

TEST_F(MainFrameLayout, ADocumentWindowOpensMaximisedInTheGameFrameWithoutMoveOrSize) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    ASSERT_NE(app.studioTemplate()->OpenDocumentFile(nullptr), nullptr);
    win::BOOL maximised = win::FALSE;
    win::CMDIChildWnd* child = frame()->MDIGetActive(&maximised);
    ASSERT_NE(dynamic_cast<CVntChildFrame*>(child), nullptr);
    EXPECT_TRUE(maximised);
    // FALSE asks for the menu as the window now has it; TRUE would reset it to the standard one
    // and bring the removed commands back.
    const win::HMENU system = win::GetSystemMenu(child->m_hWnd, win::FALSE);
    ASSERT_NE(system, nullptr);
    for (const win::UINT command : {win::SC_RESTORE, win::SC_MINIMIZE, win::SC_MAXIMIZE, win::SC_MOVE, win::SC_SIZE})
        EXPECT_EQ(win::GetMenuState(system, command, win::MF_BYCOMMAND), static_cast<win::UINT>(-1)) << command;
    // GetMenuState answers -1 for a command that is not in the menu. Close must give something
    // else, which also shows that the menu was not simply emptied.
    EXPECT_NE(win::GetMenuState(system, win::SC_CLOSE, win::MF_BYCOMMAND), static_cast<win::UINT>(-1));
}

}  // namespace
}  // namespace VNT
namespace VNT {
namespace {

TEST_F(CMainFrameTest, ToolBarIconsComeFromThePngResourcesWhereTheyExist) {
    CSTKImageManager images;
    struct Case {
        const char* resource;
        int state;
        bool loads;
    };
    // The resource names contain the quotation marks themselves, so the same name without them
    // does not load. The last two rows are names for which no picture exists.
    for (const Case c : {Case{"\"SAVE_16\"", 0, true}, Case{"\"SAVE_32_H\"", 2, true}, Case{"SAVE_16", 0, false},
                         Case{"\"NO_SUCH_16\"", 0, false}, Case{"\"LOCK_32\"", 0, false}}) {
        SCOPED_TRACE(c.resource);
        EXPECT_EQ(LoadPngIcon(c.resource, images, 1, c.state), c.loads);
    }
    LoadToolbarIcons(images);
    // "lock" serves two commands, in one size only.
    for (const win::UINT command : {32883u, 32784u}) {
        EXPECT_TRUE(images.HasIcon(command, 16)) << command;
        EXPECT_FALSE(images.HasIcon(command, 32)) << command;
    }
    EXPECT_TRUE(images.HasIcon(57603, 32));
    EXPECT_TRUE(images.HasIcon(32955, 16));
    // The Run command gets no picture from the PNG resources, although its tool-bar button does
    // have an image, so that image has another source.
    EXPECT_FALSE(images.HasIcon(32966, 16));
}

TEST(VNTImage, RowZeroIsTheTopRowWhateverTheOrientation) {
    struct Case {
        int height;
        int orientation;
    };
    // A positive height makes a bottom-up bitmap and a negative one a top-down bitmap; the
    // reported height is 4 for both.
    for (const Case c : {Case{4, 2}, Case{-4, 1}}) {
        SCOPED_TRACE(c.height);
        VNTImage image;
        ASSERT_TRUE(image.Create(3, c.height, 32, 1));
        EXPECT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetWidth(), 3);
        EXPECT_EQ(image.GetHeight(), 4);
        // Three pixels of 4 bytes make a row of 12 bytes. Bottom-up, the next row lies earlier in
        // memory, so the pitch is negative. One row down and one pixel right is then -12 + 4 = -8,
        // or 12 + 4 = 16 for top-down.
        EXPECT_EQ(image.GetPitch(), c.orientation == 2 ? -12 : 12);
        EXPECT_EQ(image.GetPixelAddress(1, 1) - image.GetPixelAddress(0, 0), c.orientation == 2 ? -8 : 16);
        // The top row of a bottom-up bitmap is the last in memory.
        win::DIBSECTION section{};
        ASSERT_EQ(win::GetObject(image.GetBitmap(), sizeof section, &section), static_cast<int>(sizeof section));
        const auto* first = static_cast<win::BYTE*>(section.dsBm.bmBits);
        // In the bottom-up case three rows of 12 bytes lie before the top one, hence 36.
        EXPECT_EQ(image.GetPixelAddress(0, 0), c.orientation == 2 ? first + 36 : first);
        image.Destroy();
        EXPECT_EQ(image.GetBitmap(), nullptr);
        EXPECT_EQ(image.GetPixelAddress(0, 0), nullptr);
    }
}

}  // namespace
}  // namespace VNT

namespace VNT {
namespace {

// Each visible control of the frame's tool bars with its enabled state
// as the bar holds it (what it draws), after an idle update.
std::vector<std::string> drawnStates(CVantorApp& app, CMainFrame* main) {
    // One idle pass runs first, because the enabled states are set there and would otherwise still
    // be those from creation. An entry reads like "Standard 57600 enabled=1".
    app.OnIdle(0);
    std::vector<std::string> states;
    CSTKCommandBars* bars = main->GetCommandBars();
    for (int i = 0; bars && i < bars->GetCount(); ++i) {
        CSTKCommandBar* bar = bars->GetAt(i);
        if (!bar->IsVisible())
            continue;
        for (int c = 0; c < bar->GetControlCount(); ++c)
            if (CSTKControl* control = bar->GetControl(c); control->IsVisible() && control->GetID() > 0)
                states.push_back(std::string(bar->GetTitle().GetString()) + " " + std::to_string(control->GetID()) +
                                 " enabled=" + std::to_string(control->GetEnabled()));
    }
    return states;
}

TEST_F(MainFrameLayout, TheSecondStartEnablesTheBarsAsTheFirstDid) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    const std::vector<std::string> first = drawnStates(app, frame());
    ASSERT_FALSE(first.empty());
    frame()->SendMessage(win::WM_CLOSE, 0, 0);
    uitest::Screen::pump();
    // Makes sure that the second start has a saved layout to load; without one it would repeat the
    // first start, and the comparison would be empty.
    ASSERT_FALSE(readFile(layout).empty());
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    EXPECT_EQ(drawnStates(app, frame()), first);
}

}  // namespace
}  // namespace VNT

namespace VNT {
namespace {

// The accelerator of the command in the frame's shortcuts: "FLAGS KEY",
// or "" without one.
std::string acceleratorOf(CMainFrame* main, win::WORD command) {
    const win::HACCEL table = main->GetCommandBars()->GetShortcutManager()->GetAcceleratorTable();
    // The first call, without a buffer, returns the number of entries, and the second fills them
    // in. A negative result is raised to zero, since it would turn into a huge size.
    std::vector<win::ACCEL> entries(
        static_cast<std::size_t>(std::max(0, win::CopyAcceleratorTable(table, nullptr, 0))));
    win::CopyAcceleratorTable(table, entries.data(), static_cast<int>(entries.size()));
    // The first entry for the command wins. Ctrl+Shift+K would read "13 75": 1 + 8 + 4 for the
    // flags, and 75 for the letter.
    for (const win::ACCEL& a : entries)
        if (a.cmd == command)
            return std::to_string(a.fVirt) + " " + std::to_string(a.key);
    return "";
}

// The first pixel of the Standard bar's control of the id as its image
// shows (premultiplied BGRA), 0 without an image.
std::uint32_t imagePixel(CMainFrame* main, int id) {
    CSTKToolBar* standard = main->toolBar(128);
    for (int i = 0; standard && i < standard->GetControlCount(); ++i)
        if (CSTKControl* control = standard->GetControl(i); control->GetID() == id) {
            CSTKImageManagerIcon* icon = control->GetImage(16);
            if (!icon)
                return 0;
            // Works on a copy, because premultiplying changes the pixels and the icon in use must
            // keep its own.
            CSTKImageManagerIconImage copy;
            copy.CopyFrom(icon->GetIcon());
            copy.PreMultiply();
            if (!copy.GetBitmap())
                return 0;
            win::BITMAP bm{};
            win::GetObject(copy.GetBitmap(), sizeof bm, &bm);
            // The bits pointer is null for a bitmap that is not a DIB section, in which case there
            // is nothing to read directly. The pixel taken is the first one in memory.
            return bm.bmBits ? *static_cast<const std::uint32_t*>(bm.bmBits) : 0;
        }
    return 0;
}

// What the studio keeps between starts comes back as the user left it:
// each row changes one thing as its command does, closes the frame and
// makes it again from the same per-user folder and registry.
TEST_F(MainFrameLayout, EverythingKeptBetweenStartsComesBackAsLeft) {
    // One kept setting: a change made as a user would make it, and a reader that turns the setting
    // into a string, so that all rows can share the same comparison.
    struct Row {
        const char* name;
        std::function<void(CMainFrame*)> change;
        std::function<std::string(CMainFrame*)> read;
    };
    const std::vector<Row> rows{
        {"the frame's placement",
         [](CMainFrame* m) {
             // Restored first, so that the position set next is the frame's normal one and not
             // that of a maximised window. The reader should then give "40,30,940,730".
             m->ShowWindow(win::SW_RESTORE);
             win::SetWindowPos(m->GetSafeHwnd(), nullptr, 40, 30, 900, 700, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
         },
         [](CMainFrame* m) {
             win::RECT r{};
             m->GetWindowRect(&r);
             return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                    std::to_string(r.bottom);
         }},
        {"the panes' arrangement",
         [](CMainFrame* m) {
             m->paneManager().ClosePane(193);
             m->SendMessage(win::WM_COMMAND, 32927, 0);
         },
         [](CMainFrame* m) {
             std::string shown;
             // A closed pane is marked with a minus and an open one with a plus, as in "194+ 193-
             // 192+ ", so order and state are compared together.
             for (const STK_DOCKINGPANE_INFO& info : m->paneManager().GetPaneList())
                 shown += std::to_string(info.pane->GetID()) + (info.pane->IsClosed() ? "-" : "+") + " ";
             return shown;
         }},
        {"a tool bar's buttons and whether it shows",
         [](CMainFrame* m) {
             CSTKControls* controls = m->toolBar(128)->GetControls();
             controls->Remove(controls->GetAt(2));
             m->toolBar(150)->SetVisible(win::TRUE);
         },
         [](CMainFrame* m) {
             std::string ids;
             for (int i = 0; i < m->toolBar(128)->GetControlCount(); ++i)
                 ids += std::to_string(m->toolBar(128)->GetControl(i)->GetID()) + " ";
             return ids + (m->toolBar(150)->IsVisible() ? "shown" : "hidden");
         }},
        {"a shortcut",
         [](CMainFrame* m) {
             // A key combination for the Open command, whose accelerator the reader looks up again
             // after the restart.
             const win::ACCEL key{static_cast<win::BYTE>(win::FVIRTKEY | win::FCONTROL | win::FSHIFT), 'K', 57601};
             m->GetCommandBars()->GetShortcutManager()->SetAccelerators(&key, 1);
         },
         [](CMainFrame* m) { return acceleratorOf(m, 57601); }},
        {"a pasted button image",
         [](CMainFrame* m) {
             CSTKToolBar* standard = m->toolBar(128);
             CSTKControl* open = nullptr;
             for (int i = 0; i < standard->GetControlCount(); ++i)
                 if (standard->GetControl(i)->GetID() == 57601)
                     open = standard->GetControl(i);
             // A failing assertion leaves only this lambda. The row then goes on with nothing
             // changed and is reported by the comparison of left and before.
             ASSERT_NE(open, nullptr);
             CSTKImageManagerIconImage picture;
             win::BYTE* bits = nullptr;
             picture.SetBitmap(STKCreateDIBSection32(nullptr, 16, 16, &bits));
             // Fills the picture with one opaque blue. At full alpha, premultiplying does not
             // alter the colour, so the reader returns this same value, 4278190280 in decimal.
             for (int p = 0; p < 16 * 16; ++p)
                 reinterpret_cast<std::uint32_t*>(bits)[p] = 0xFF0000C8u;
             open->SetCustomIcon(static_cast<int>(CSTKImageManager::Instance().AddCustomIcon(picture)));
         },
         [](CMainFrame* m) { return std::to_string(imagePixel(m, 57601)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both stores are cleared for each row, so a change kept by the previous row cannot show
        // up in this one.
        std::remove(layout.c_str());
        forgetPlacement();
        ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
        const std::string before = row.read(frame());
        row.change(frame());
        const std::string left = row.read(frame());
        // Guards against a change that does nothing: the setting would then seem to survive the
        // restart merely because it was the default.
        EXPECT_NE(left, before);
        frame()->SendMessage(win::WM_CLOSE, 0, 0);
        uitest::Screen::pump();
        // A fresh start of the program has no custom icons yet.
        for (win::UINT id = CSTKImageManager::kCustomIdBase + 1; id <= CSTKImageManager::Instance().GetNextCustomID();
             ++id)
            CSTKImageManager::Instance().RemoveIcon(id);
        // The icon manager is shared by the process and survives the frame. With its custom icons
        // removed, the pasted picture can come back only from what closing the frame stored.
        ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
        EXPECT_EQ(row.read(frame()), left);
        // Ends the second frame before the next row clears the stores, so that its closing cannot
        // write into them afterwards.
        closeFrame();
    }
}

}  // namespace
}  // namespace VNT
