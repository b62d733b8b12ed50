#include "studio/frame/CVantorDoc.h"

#include "StudioDocFixture.h"

#include "core/FileSystem.h"
#include "core/settings/DebugSettings.h"
#include "script/ScriptContext.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/Visit.h"
#include "core/content/ContentProvider.h"
#include "editing/Selection.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"
#include "documentgame/ActiveDocView.h"
#include "documentgame/CWorkspace.h"
#include "world/interfaces/ICamera.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "support/PrintedErrors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace VNT {
namespace {

// Answers every message box with `answer` and records it; `during` runs
// while a box is open.
class PromptApp : public win::CWinApp {
public:
    PromptApp() : CWinApp("Vantor") {}
    std::vector<std::string> prompts;
    int answer = win::IDNO;
    std::function<void()> during;
    int DoMessageBox(const char* prompt, win::UINT, win::UINT) override {
        prompts.push_back(prompt);
        if (during)
            during();
        return answer;
    }
};

std::string home(const std::string& name) { return std::string(std::getenv("HOME")) + "/" + name; }

std::string fixture(const char* name) { return std::string(VANTOR_FIXTURES) + "/" + name; }

class CVantorDocTest : public testing::Test {
protected:
    PromptApp app;
    // The user-interface thread runs under the application's identity.
    Security::Impersonator identity{1};
};

TEST_F(CVantorDocTest, DataModelTakesTheTitleAndFollowsRenames) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->GetDataModel());
    EXPECT_EQ(doc->GetDataModel()->getName(), "Place1");
    doc->SetTitle("Renamed");
    EXPECT_EQ(doc->GetDataModel()->getName(), "Renamed");
    doc->DeleteContents();
    EXPECT_EQ(doc->GetDataModel(), nullptr);
}

// A place closed while it is the active document (closed from the File
// menu while a script editor's frame was being activated) is active no
// longer: the panes' command routing never reaches the freed document.
TEST_F(CVantorDocTest, ADestroyedActiveDocumentIsActiveNoLonger) {
    auto other = makeDocument("Other");
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc && other);
    ActiveDocView::setActiveDocument(true, doc.get());
    ASSERT_EQ(ActiveDocView::activeDocument(), doc.get());
    // Destroying a document that is not the active one changes nothing.
    other.reset();
    EXPECT_EQ(ActiveDocView::activeDocument(), doc.get());
    doc.reset();
    EXPECT_EQ(ActiveDocView::activeDocument(), nullptr);
    EXPECT_EQ(ActiveDocView::activeDataModel(), nullptr);
}

TEST_F(CVantorDocTest, ModifiedIsTheDataModelsDirtyFlag) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->IsModified());
    // A verb marks the data model dirty without the document knowing.
    doc->GetDataModel()->setDirty(true);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(win::FALSE);
    EXPECT_FALSE(doc->GetDataModel()->isDirty());
    doc->SetModifiedFlag(win::TRUE);
    EXPECT_TRUE(doc->GetDataModel()->isDirty());
    doc->DeleteContents();
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(CVantorDocTest, FramingThePlaceLeavesItUnmodifiedAndMovingABrickModifiesIt) {
    auto doc = std::make_unique<CVantorDoc>();
    doc->m_bAutoDelete = win::FALSE;
    ASSERT_TRUE(doc->OnOpenDocument(fixture("places/bricks.vntl").c_str())) << testing::PrintToString(app.prompts);
    std::shared_ptr<DataModel> game = doc->GetDataModel();
    {
        // What the view does to a place it shows: make a camera, frame the
        // place, orbit.
        DataModel::Lock lock(game);
        Workspace* world = game->getWorkspace();
        world->ensureCurrentCamera();
        ASSERT_NE(world->getCurrentCamera(), nullptr);
        world->zoomToExtents();
        auto* camera = dynamic_cast<ICamera*>(world->getCurrentCamera());
        ASSERT_NE(camera, nullptr);
        camera->lookAtFocus(V3D::Vector3(3, 4, 5));
    }
    EXPECT_FALSE(doc->IsModified());
    // Closing asks nothing.
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(app.prompts.empty());

    {
        DataModel::Lock lock(game);
        auto* brick = dynamic_cast<PartInstance*>(game->getWorkspace()->findFirstChildByName("Brick2"));
        ASSERT_NE(brick, nullptr);
        brick->setPosition(brick->getPosition() + V3D::Vector3(0, 4, 0));
    }
    EXPECT_TRUE(doc->IsModified());
    doc->DeleteContents();
}

TEST_F(CVantorDocTest, OpensPlacesAndReportsOnesThatDoNotLoad) {
    auto doc = std::make_unique<CVantorDoc>();
    doc->m_bAutoDelete = win::FALSE;
    ASSERT_TRUE(doc->OnOpenDocument(fixture("places/bricks.vntl").c_str())) << testing::PrintToString(app.prompts);
    EXPECT_FALSE(doc->IsModified());
    {
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_NE(doc->GetDataModel()->getWorkspace()->findFirstChildByName("Brick2"), nullptr);
    }
    EXPECT_TRUE(app.prompts.empty());

    std::ofstream(home("broken.vntl")) << "<vantor version=\"4\"><Item class=\"Part\"><Properties><bool";
    testing_support::PrintedErrors errors;
    EXPECT_FALSE(doc->OnOpenDocument(home("broken.vntl").c_str()));
    ASSERT_EQ(app.prompts.size(), 1u);
    EXPECT_EQ(app.prompts[0].rfind("Failed to open document " + home("broken.vntl"), 0), 0u);
    EXPECT_FALSE(errors.lines.empty());

    // Places in the content cache fail without a word.
    const std::string cache = FileSystem::getCacheDirectory(true);
    ASSERT_FALSE(cache.empty());
    const std::string cached = cache + "/cached.vntl";
    std::ifstream original(fixture("places/bricks.vntl"), std::ios::binary);
    std::ofstream(cached, std::ios::binary) << original.rdbuf();
    app.prompts.clear();
    EXPECT_FALSE(doc->OnOpenDocument(cached.c_str()));
    EXPECT_TRUE(app.prompts.empty());
    EXPECT_FALSE(CVantorDoc::isInContentCache(fixture("places/bricks.vntl")));
    doc->DeleteContents();
}

TEST_F(CVantorDocTest, SavesAndRefusesToSaveANetworkClient) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    const std::string path = home("saved.vntl");
    std::remove(path.c_str());
    doc->GetDataModel()->setDirty(true);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    std::ifstream saved(path);
    EXPECT_TRUE(saved.good());

    const std::string clientPath = home("client.vntl");
    std::remove(clientPath.c_str());
    {
        DataModel::Lock lock(doc->GetDataModel());
        ASSERT_NE(ServiceProvider::findOrCreateService(doc->GetDataModel().get(), Name::declare("NetworkClient")),
                  nullptr);
    }
    doc->GetDataModel()->setDirty(true);
    EXPECT_FALSE(doc->OnSaveDocument(clientPath.c_str()));
    EXPECT_FALSE(doc->DoSave(clientPath.c_str()));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(std::ifstream(clientPath).good());
    EXPECT_TRUE(app.prompts.empty());
    doc->DeleteContents();
}

TEST_F(CVantorDocTest, InsertIntoFromFileGoesUnderTheOneSelectedPart) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    std::shared_ptr<Instance> part;
    {
        DataModel::Lock lock(doc->GetDataModel());
        part = Creatable<Instance>::create(&Name::lookup("Part"));
        part->setParent(doc->GetDataModel()->getWorkspace());
        dynamic_cast<Selection*>(ISelection::find(doc->GetDataModel().get()))->setSelection(part.get());
    }
    EXPECT_TRUE(doc->InsertIntoFromFile(fixture("model_with_part.vntm")));
    {
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_NE(part->findFirstChildByName("Model"), nullptr);
    }
    EXPECT_FALSE(doc->InsertIntoFromFile(home("missing.vntm")));
    doc->DeleteContents();
}

TEST_F(CVantorDocTest, ClosingAModifiedDocumentAsksWithoutHoldingTheGame) {
    // Without an upload address ("NoVisit", or no Visit service at all) the
    // user is asked; the data-model lock is free while the prompt is open.
    for (const char* uploadUrl : {"NoVisit", "(no Visit service)"}) {
        auto doc = makeDocument("Place1");
        ASSERT_TRUE(doc);
        std::shared_ptr<DataModel> game = doc->GetDataModel();
        if (std::string(uploadUrl) == "NoVisit") {
            DataModel::Lock lock(game);
            game->ServiceProvider::create<Visit>()->setUploadUrl(uploadUrl);
        }
        EXPECT_FALSE(doc->isTestDocument()) << uploadUrl;
        game->setDirty(true);
        bool lockFree = false;
        app.prompts.clear();
        app.answer = win::IDCANCEL;
        app.during = [&] {
            lockFree = std::async(std::launch::async, [&] {
                           DataModel::Lock other(game, std::chrono::steady_clock::now() + std::chrono::seconds(60));
                           return other.owns();
                       }).get();
        };
        EXPECT_FALSE(doc->SaveModified()) << uploadUrl;
        ASSERT_EQ(app.prompts.size(), 1u) << uploadUrl;
        EXPECT_EQ(app.prompts[0], "Save changes to Place1?");
        EXPECT_TRUE(lockFree) << uploadUrl;
        app.during = nullptr;
        app.answer = win::IDNO;
        EXPECT_TRUE(doc->SaveModified());
        doc->DeleteContents();
    }
}

// A test game's start script leaves an empty upload address: its document
// is a throwaway copy that closes without a question, its game left as it
// was.
TEST_F(CVantorDocTest, ATestDocumentClosesWithoutAQuestion) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    std::shared_ptr<DataModel> game = doc->GetDataModel();
    game->setDirty(true);
    ASSERT_TRUE(doc->RunScript("game:GetService('Visit'):SetUploadUrl('')"));
    EXPECT_TRUE(doc->isTestDocument());
    app.prompts.clear();
    app.answer = win::IDCANCEL;
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(app.prompts.empty()) << app.prompts.front();
    doc->DeleteContents();
}

// The shipped start scripts of Play Solo, Start Server and Start Player,
// run as the test launch runs them (document scripts), each leave a test
// document; the server takes any free port and the player a port nothing
// serves.
TEST_F(CVantorDocTest, EachShippedStartScriptMakesATestDocument) {
    const std::string before = ContentProvider::assetFolder();
    ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
    for (const char* chunk :
         {"loadfile('vntasset://scripts/visit.lua')()", "loadfile('vntasset://scripts/gameserver.lua')(0, 0)",
          "loadfile('vntasset://scripts/join.lua')('127.0.0.1', 1)"}) {
        auto doc = makeDocument("Place1");
        ASSERT_TRUE(doc);
        EXPECT_FALSE(doc->isTestDocument()) << chunk;
        EXPECT_TRUE(doc->RunScript(chunk)) << chunk;
        EXPECT_TRUE(doc->isTestDocument()) << chunk;
        doc->DeleteContents();
    }
    if (std::filesystem::is_directory(before))
        ContentProvider::setAssetFolder(before);
}

TEST_F(CVantorDocTest, ARunningGamePausesWhileAskedAndRunsOnWhenCancelled) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    std::shared_ptr<DataModel> game = doc->GetDataModel();
    RunService* run = game->getRunService();
    ASSERT_NE(run, nullptr);
    run->setRunState(RS_RUNNING);
    game->setDirty(true);
    RunState during = RS_STOPPED;
    app.answer = win::IDCANCEL;
    app.during = [&] { during = run->getRunState(); };
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_EQ(during, RS_PAUSED);
    EXPECT_EQ(run->getRunState(), RS_RUNNING);
    app.during = nullptr;
    run->setRunState(RS_STOPPED);
    doc->DeleteContents();
}

TEST_F(CVantorDocTest, ScriptsRunInTheDocumentsGame) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->RunScript("game.Name = 'Scripted'"));
    EXPECT_EQ(doc->GetDataModel()->getName(), "Scripted");
    EXPECT_FALSE(doc->RunScript("local x = "));
    doc->ExecuteCommand("print(1)");
    doc->ExecuteCommand("local y = ");
    EXPECT_EQ(doc->commandHistory().entries(), (std::vector<std::string>{"local y = ", "print(1)"}));
    doc->DeleteContents();
}

}  // namespace
}  // namespace VNT

namespace VNT {
namespace {

// The studio gives every game the settings' script timeout, as the game
// host does: a runaway game script is stopped with the engine's message and
// the game (with the window that draws it) is free again; a script that
// behaves runs on.
TEST_F(CVantorDocTest, ARunawayGameScriptIsStoppedByTheSettingsTimeout) {
    DebugSettings* settings = DebugSettings::singleton();
    const int before = settings->getScriptTimeout();
    EXPECT_EQ(before, 10);
    settings->setScriptTimeout(1);
    testing_support::PrintedErrors errors;
    auto doc = std::make_unique<CVantorDoc>();
    doc->m_bAutoDelete = win::FALSE;
    ASSERT_TRUE(doc->OnOpenDocument(fixture("places/RunawayScript.vntl").c_str()));
    const std::shared_ptr<DataModel> game = doc->GetDataModel();
    {
        DataModel::Lock lock(game);
        EXPECT_EQ(game->ServiceProvider::find<ScriptContext>()->getTimeout(), 1.0);
    }
    doc->OnRun();
    // Bounded only against a hang: the game stays locked for good without
    // the timeout.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool stopped = false;
    while (!stopped && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        DataModel::Lock lock(game, end);
        for (const std::string& line : errors.lines)
            stopped = stopped || line.find("Game script timout") != std::string::npos;
    }
    EXPECT_TRUE(stopped) << testing::PrintToString(errors.lines);
    {
        DataModel::Lock lock(game, std::chrono::steady_clock::now() + std::chrono::seconds(30));
        EXPECT_TRUE(lock.owns());
    }
    settings->setScriptTimeout(before);
    doc->DeleteContents();
}

}  // namespace
}  // namespace VNT

namespace VNT {
namespace {

// A place saved without a camera opens framed by its view; one with its own
// camera keeps it; a new place has nothing to frame.
TEST_F(CVantorDocTest, OnlyAPlaceWithoutACameraOpensFramed) {
    struct Case {
        const char* place;
        bool framed;
    };
    const Case cases[] = {{"places/RunawayScript.vntl", true}, {"places/bricks.vntl", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        auto doc = std::make_unique<CVantorDoc>();
        doc->m_bAutoDelete = win::FALSE;
        ASSERT_TRUE(doc->OnOpenDocument(fixture(c.place).c_str()));
        EXPECT_EQ(doc->opensFramed(), c.framed);
        doc->DeleteContents();
    }
    auto fresh = makeDocument("Place1");
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->opensFramed());
    fresh->DeleteContents();
}

// A place that does not open says why: the system's reason for a file
// that cannot be read, the loader's for one that does not parse; a pipe
// is refused without waiting for a writer.
TEST_F(CVantorDocTest, APlaceThatDoesNotOpenSaysWhy) {
    auto doc = std::make_unique<CVantorDoc>();
    doc->m_bAutoDelete = win::FALSE;
    std::ofstream(home("garbage.vntl")) << "hello";
    std::filesystem::create_directories(home("folder.vntl"));
    ASSERT_EQ(mkfifo(home("pipe.vntl").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.vntl", "No such file or directory."},
        {"folder.vntl", "It is a folder, not a file."},
        {"pipe.vntl", "It is not a regular file."},
        // The loader's own text, whatever it is.
        {"garbage.vntl", nullptr},
        {"model.vntm", "It is a model, not a place."},
    };
    for (const auto& c : cases) {
        app.prompts.clear();
        testing_support::PrintedErrors errors;
        EXPECT_FALSE(doc->OnOpenDocument(home(c.name).c_str()));
        ASSERT_EQ(app.prompts.size(), 1u) << c.name;
        const std::string start = "Failed to open document " + home(c.name) + ": ";
        if (c.reason)
            EXPECT_EQ(app.prompts[0], start + c.reason);
        else
            EXPECT_TRUE(app.prompts[0].rfind(start, 0) == 0 && app.prompts[0].size() > start.size() + 1)
                << app.prompts[0];
    }
    doc->DeleteContents();
}
}  // namespace
}  // namespace VNT
