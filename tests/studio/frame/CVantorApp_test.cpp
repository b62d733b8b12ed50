#include "studio/frame/CVantorApp.h"

#include "studio/frame/CVantorDoc.h"
#include "studio/frame/DocTemplates.h"
#include "studio/frame/ProgramSwitches.h"
#include "physics/World.h"
#include "platform/comctl/printdlg/PrintDialogs.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "resources/studio_resources.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "core/Creatable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace VNT {
namespace {

class TestApp : public CVantorApp {
public:
    std::vector<std::string> prompts;
    int answer = win::IDOK;
    int DoMessageBox(const char* prompt, win::UINT, win::UINT) override {
        prompts.push_back(prompt);
        return answer;
    }
};

class CVantorAppTest : public testing::Test {
protected:
    CVantorAppTest() {
        app.m_hInstance = registerStudioResources();
        // New documents show the blank No3D view: no drawing device here.
        app.m_pDocManager = std::make_unique<CIDEDocManager>(true);
    }
    ~CVantorAppTest() override {
        app.CloseAllDocuments(win::TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        uitest::Screen::pump();
    }
    uitest::Screen screen;
    TestApp app;
};

TEST_F(CVantorAppTest, TheFirstFailingScriptStopsEveryDocumentAndText) {
    CVntPlayDocTemplate* studio = app.studioTemplate();
    ASSERT_NE(studio, nullptr);
    auto* first = dynamic_cast<CVantorDoc*>(studio->OpenDocumentFile(nullptr));
    auto* second = dynamic_cast<CVantorDoc*>(studio->OpenDocumentFile(nullptr));
    ASSERT_TRUE(first && second);
    // The template made the main frame for them.
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(first->GetTitle(), "Place1");
    EXPECT_EQ(second->GetDataModel()->getName(), "Place2");

    const std::vector<std::string> scripts{
        "game.Name = game.Name .. '+a'",
        "if game.Name == 'Place1+a' then error('stops here') end game.Name = game.Name .. '+b'",
        "game.Name = game.Name .. '+c'",
    };
    EXPECT_FALSE(app.RunCommandLineScripts(scripts));
    EXPECT_EQ(first->GetDataModel()->getName(), "Place1+a");
    EXPECT_EQ(second->GetDataModel()->getName(), "Place2+a");

    EXPECT_TRUE(app.RunCommandLineScripts({"game.Name = 'again'"}));
    EXPECT_EQ(second->GetDataModel()->getName(), "again");
    EXPECT_TRUE(app.RunCommandLineScripts({}));
}

TEST_F(CVantorAppTest, ThePlayDocumentIsReusedAfterAskingToSave) {
    CVntPlayDocTemplate* studio = app.studioTemplate();
    win::CDocument* play = studio->OpenPlayDocument();
    ASSERT_NE(play, nullptr);
    auto* doc = dynamic_cast<CVantorDoc*>(play);
    std::shared_ptr<DataModel> firstGame = doc->GetDataModel();

    // Again: the same document with a fresh game.
    EXPECT_EQ(studio->OpenPlayDocument(), play);
    EXPECT_NE(doc->GetDataModel(), firstGame);
    EXPECT_TRUE(app.prompts.empty());

    // A changed game is offered for saving; cancelling fails the call.
    doc->GetDataModel()->setDirty(true);
    app.answer = win::IDCANCEL;
    try {
        studio->OpenPlayDocument();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "User cancelled");
    }
    EXPECT_EQ(app.prompts.size(), 1u);

    // Once closed, the next call makes a new play document.
    doc->GetDataModel()->setDirty(false);
    play->OnCloseDocument();
    EXPECT_EQ(studio->playDocument(), nullptr);
    EXPECT_NE(studio->OpenPlayDocument(), nullptr);
}

TEST_F(CVantorAppTest, ClosingTheMainFrameEndsTheMessageLoop) {
    ASSERT_TRUE(app.CreateMainFrame(win::FALSE));
    ASSERT_NE(app.m_pMainWnd, nullptr);
    // Asking again shows the same frame.
    win::CWnd* frame = app.m_pMainWnd;
    EXPECT_TRUE(app.CreateMainFrame(win::TRUE));
    EXPECT_EQ(app.m_pMainWnd, frame);
    frame->DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    win::MSG msg{};
    ASSERT_TRUE(win::PeekMessage(&msg, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

// File > Print Setup reaches the framework's printer setup from the
// application's map: enabled wherever a command routes to the application.
TEST_F(CVantorAppTest, PrintSetupIsEnabledAndOpensThePrinterSetup) {
    struct : win::CCmdUI {
        int enabled = -1;
        void Enable(win::BOOL on) override { enabled = on ? 1 : 0; }
    } state;
    state.m_nID = win::ID_FILE_PRINT_SETUP;
    state.DoUpdate(&app, win::TRUE);
    EXPECT_EQ(state.enabled, 1);
    std::string shown;
    win::setCommonDialogAnswer([&](win::HWND dialog) {
        char caption[64] = {};
        win::GetWindowText(dialog, caption, sizeof caption);
        shown = caption;
        win::SendMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0);
    });
    EXPECT_TRUE(app.OnCmdMsg(win::ID_FILE_PRINT_SETUP, win::CN_COMMAND, nullptr, nullptr));
    win::setCommonDialogAnswer(nullptr);
    EXPECT_EQ(shown, "Print Setup");
}

TEST_F(CVantorAppTest, TheInstallersRequestTellsWhyAndQuits) {
    win::MSG request{};
    request.message = CVantorApp::kInstallerQuitMessage;
    EXPECT_TRUE(app.PreTranslateMessage(&request));
    EXPECT_EQ(app.prompts, (std::vector<std::string>{"VANTOR needs to quit for the installation to proceed"}));
    win::MSG msg{};
    EXPECT_TRUE(win::PeekMessage(&msg, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE));

    // The same message sent to a window is not the installer's.
    request.hwnd = reinterpret_cast<win::HWND>(1);
    EXPECT_FALSE(app.PreTranslateMessage(&request));
}

// A place the program was started to run as a game (--server, --play)
// loads as the game host loads one: with the awake bound on, so that its
// loose parts past the bound wait to enter (as World.JoiningAll* shows)
// and so does a loose part made while the bound is reached. The studio's
// edit mode loads with the bound off: every part enters.
TEST_F(CVantorAppTest, APlaceStartedAsAGameHoldsLoosePartsPastTheAwakeBound) {
    const std::string place = testing::TempDir() + "/two-loose-parts.vntl";
    {
        std::ofstream out(place, std::ios::binary | std::ios::trunc);
        out << "<vantor version=\"4\"><Item class=\"Workspace\" referent=\"VNT0\"><Properties>"
               "<string name=\"Name\">Workspace</string></Properties>"
               "<Item class=\"Part\" referent=\"VNT1\"><Properties><string name=\"Name\">A</string></Properties></Item>"
               "<Item class=\"Part\" referent=\"VNT2\"><Properties><string name=\"Name\">B</string></Properties></Item>"
               "</Item></vantor>\n";
    }
    const struct {
        GameMode mode;
        bool waits;
    } cases[] = {{GameMode::Server, true}, {GameMode::Play, true}, {GameMode::Studio, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ProgramSwitches switches;
        switches.mode = c.mode;
        switches.place = place;
        app.setCommandLine(switches);
        auto* doc = dynamic_cast<CVantorDoc*>(app.studioTemplate()->OpenDocumentFile(place.c_str()));
        ASSERT_NE(doc, nullptr) << testing::PrintToString(app.prompts);
        std::shared_ptr<DataModel> game = doc->GetDataModel();
        {
            DataModel::Lock lock(game);
            World* world = game->getWorkspace()->getWorld();
            EXPECT_EQ(world->getNumWaiting(), 0);
            // The bound reached: no room for one more awake assembly.
            world->setAwakeForEntry(0);
            auto loose = Creatable<Instance>::createInstance<PartInstance>();
            loose->setPosition(V3D::Vector3(0, 40, 0));
            loose->setParent(game->getWorkspace());
            EXPECT_EQ(world->isWaiting(loose->getPrimitive()), c.waits);
        }
        app.CloseAllDocuments(win::TRUE);
    }
}
}  // namespace
}  // namespace VNT
