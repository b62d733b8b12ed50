/*
 * Sends menu command numbers to documents and checks what they do to the game, the undo history,
 * the clipboard bindings and the main window. A number is either bound to a verb, which is looked
 * up by name in the game, or answered by the message map. update() gives the state and text of a
 * menu item, command() runs it, and messages to the user collect in app.prompts. No test holds the
 * DataModel lock while it sends a command. Tests with a main frame set app.m_pMainWnd back to
 * null, and each document is emptied by DeleteContents before it goes.
 */
#include "StudioDocFixture.h"

#include "studio/frame/BaseUrl.h"
#include "studio/frame/CMainFrame.h"
#include "gamewindow/ViewVerbs.h"
#include "core/FileSystem.h"
#include "core/IDataState.h"
#include "core/ServiceProvider.h"
#include "core/TextFormat.h"
#include "editing/ChangeHistoryService.h"
#include "network/players/Players.h"
#include "platform/res/MenuResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "world/model/RunService.h"
#include "world/model/VerbContainer.h"
#include "world/model/Verb.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace VNT {
namespace {

using DocumentCommandsTest = StudioDocTest;

// A verb of the game that counts its runs or fails with a fixed text.
class ProbeVerb : public Verb {
public:
    // The name decides which command reaches the probe. It joins the game's container, so tests
    // create and destroy it under the DataModel lock.
    ProbeVerb(VerbContainer* container, const std::string& name, const char* failure = nullptr)
        : Verb(container, name), failure(failure) {}
    bool isEnabled() const override { return enabled; }
    void doIt(IDataState*) override {
        // Counted before the throw, so a failing run counts too.
        ++runs;
        if (failure)
            throw std::runtime_error(failure);
    }
    int runs = 0;
    bool enabled = true;
    // Null for a verb that succeeds. The text is not copied and must outlive the verb, as the
    // literals used here do.
    const char* failure;
};

TEST_F(DocumentCommandsTest, AcceleratorsReachTheClipboardCommands) {
    win::HACCEL table = win::LoadAccelerators(app.m_hInstance, win::MAKEINTRESOURCE(128));
    ASSERT_NE(table, nullptr);
    // Called without a buffer, the function only returns the number of entries, which sizes the
    // vector for the second call.
    std::vector<win::ACCEL> entries(static_cast<std::size_t>(win::CopyAcceleratorTable(table, nullptr, 0)));
    win::CopyAcceleratorTable(table, entries.data(), static_cast<int>(entries.size()));
    // FVIRTKEY says how the key is coded and is no modifier, so it is masked out before comparing.
    // The rest must match exactly: Ctrl+Shift+C is not found as Ctrl+C. No match gives -1, which
    // the ASSERT on the id catches.
    auto idOf = [&](win::BYTE modifiers, int key) -> int {
        for (const win::ACCEL& a : entries)
            if (a.key == key && (a.fVirt & ~win::FVIRTKEY) == modifiers)
                return a.cmd;
        return -1;
    };
    struct Case {
        win::BYTE modifiers;
        int key;
        const char* verb;
    };
    const Case cases[] = {
        {win::FCONTROL, 'C', "Copy"}, {win::FCONTROL, win::VK_INSERT, "Copy"}, {win::FSHIFT, win::VK_DELETE, "Cut"},
        {win::FCONTROL, 'X', "Cut"},  {win::FCONTROL, 'V', "Paste"},           {win::FSHIFT, win::VK_INSERT, "Paste"},
    };
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    const CommandBindings& bindings = doc->commandBindings();
    // Follows each key the whole way: from the accelerator to its number, from there to the bound
    // verb name, and on to a probe that has to run once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const int id = idOf(c.modifiers, c.key);
        ASSERT_GT(id, 0);
        const auto bound = bindings.find(static_cast<unsigned>(id));
        // Fatal, because the next line dereferences the iterator.
        ASSERT_NE(bound, bindings.end());
        EXPECT_EQ(bound->second->toString(), c.verb);
        // The command runs the verb found under that name in the game.
        std::unique_ptr<ProbeVerb> probe;
        {
            DataModel::Lock lock(doc->GetDataModel());
            probe = std::make_unique<ProbeVerb>(doc->GetDataModel().get(), c.verb);
        }
        command(*doc, static_cast<unsigned>(id));
        EXPECT_EQ(probe->runs, 1);
        DataModel::Lock lock(doc->GetDataModel());
        // Locals are destroyed in reverse order, so the lock would be released before the probe
        // went. The explicit reset removes the verb while the lock is still held.
        probe.reset();
    }
    doc->DeleteContents();
}

TEST_F(DocumentCommandsTest, BoundVerbsUpdateFailAndUnboundIdsReachTheMessageMap) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    // "Delete" with an empty selection, then with a part selected.
    EXPECT_EQ(update(*doc, 57632).enabled, 0);
    {
        DataModel::Lock lock(doc->GetDataModel());
        selectionOf(*doc)->setSelection(addPart(*doc, "Brick").get());
    }
    EXPECT_EQ(update(*doc, 57632).enabled, 1);

    // A failing verb shows exactly its text, once.
    std::unique_ptr<ProbeVerb> failing;
    {
        DataModel::Lock lock(doc->GetDataModel());
        // Number 32825 is bound to "Group", so the command below finds this probe under that name.
        failing = std::make_unique<ProbeVerb>(doc->GetDataModel().get(), "Group", "Insufficinet permissions");
    }
    command(*doc, 32825);
    EXPECT_EQ(app.prompts, std::vector<std::string>{"Insufficinet permissions"});
    {
        DataModel::Lock lock(doc->GetDataModel());
        failing.reset();
    }

    // Undo is not in the table: the message map answers it with the text
    // of string 130.
    EXPECT_EQ(doc->commandBindings().count(57643), 0u);
    const ItemState undo = update(*doc, 57643);
    EXPECT_TRUE(undo.textSet);

    // With the verbs gone a bound id is swallowed quietly.
    doc->DeleteContents();
    // Removes the message of the failing verb, so an empty list below speaks for the next two
    // calls alone.
    app.prompts.clear();
    command(*doc, 32825);
    const ItemState group = update(*doc, 32825);
    // Neither the 1 of an enabled item nor the 0 of a disabled one, as there is no verb left to
    // ask.
    EXPECT_EQ(group.enabled, -1);
    EXPECT_TRUE(app.prompts.empty());
}

TEST_F(DocumentCommandsTest, UndoItemNamesTheLastStepAndUndoesIt) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    const ItemState empty = update(*doc, 57643);
    EXPECT_EQ(empty.enabled, 0);
    // The step's name goes between the blank and the tab. Without a step both stay, and with
    // "PartDragTool" the text becomes "&Undo PartDragTool\tCtrl+Z".
    EXPECT_EQ(empty.text, "&Undo \tCtrl+Z");
    EXPECT_EQ(update(*doc, 57644).text, "&Redo \tCtrl+Y");

    std::shared_ptr<Instance> part;
    {
        DataModel::Lock lock(doc->GetDataModel());
        auto* history = doc->GetDataModel()->ServiceProvider::create<ChangeHistoryService>();
        // The history has to be on before the part is added, or there would be no step to undo.
        history->setEnabled(true);
        part = addPart(*doc, "Brick");
        // Closes the changes made so far into one step and gives it the name that the menu shows.
        history->setWaypoint("PartDragTool");
    }
    const ItemState named = update(*doc, 57643);
    EXPECT_EQ(named.enabled, 1);
    EXPECT_EQ(named.text, "&Undo PartDragTool\tCtrl+Z");
    command(*doc, 57643);
    {
        DataModel::Lock lock(doc->GetDataModel());
        // The test's own pointer keeps the part alive after the undo, so its missing parent can be
        // checked, and later that redo puts back this very instance.
        EXPECT_EQ(part->getParent(), nullptr);
    }
    const ItemState redo = update(*doc, 57644);
    EXPECT_EQ(redo.enabled, 1);
    EXPECT_EQ(redo.text, "&Redo PartDragTool\tCtrl+Y");
    command(*doc, 57644);
    {
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_EQ(part->getParent(), doc->GetDataModel()->getWorkspace());
    }
    // Undo with nothing left to undo is reported, never thrown.
    command(*doc, 57643);
    // The first call takes back the step that was redone. This one finds nothing left, and an
    // exception escaping from it would fail the test.
    command(*doc, 57643);
    doc->DeleteContents();
}

// Number 32966 runs the game, 32967 pauses it and 32968 resets it. One part is added in each
// state, and after the reset only the one from before the first run may remain.
TEST_F(DocumentCommandsTest, RunPauseRunResetRestoresTheWorldFromTheFirstRun) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    std::shared_ptr<Instance> original;
    {
        DataModel::Lock lock(doc->GetDataModel());
        original = addPart(*doc, "Original");
    }
    // Reset while stopped does nothing and is disabled.
    EXPECT_EQ(update(*doc, 32968).enabled, 0);
    // Sent although the item is disabled: a command can arrive without the menu, so it has to
    // withstand this by itself.
    command(*doc, 32968);
    EXPECT_EQ(update(*doc, 32966).enabled, 1);
    EXPECT_EQ(update(*doc, 32967).enabled, 0);

    command(*doc, 32966);
    EXPECT_TRUE(doc->runControl().hasSnapshot());
    // Read again after the reset, so the test relies on the game keeping the same RunService
    // throughout.
    RunService* run;
    {
        DataModel::Lock lock(doc->GetDataModel());
        run = doc->GetDataModel()->getRunService();
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->getRunState(), RS_RUNNING);
        addPart(*doc, "AddedWhileRunning");
    }
    EXPECT_EQ(update(*doc, 32966).enabled, 0);
    EXPECT_EQ(update(*doc, 32967).enabled, 1);
    command(*doc, 32967);
    {
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_EQ(run->getRunState(), RS_PAUSED);
        addPart(*doc, "AddedWhilePaused");
    }
    // The second Run resumes: the snapshot stays that of the first.
    command(*doc, 32966);
    EXPECT_EQ(update(*doc, 32968).enabled, 1);
    command(*doc, 32968);
    // The reset uses up the snapshot.
    EXPECT_FALSE(doc->runControl().hasSnapshot());
    {
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_EQ(run->getRunState(), RS_STOPPED);
        // Fetched anew, so that the world is examined as it stands after the reset.
        const Workspace& world = *doc->GetDataModel()->getWorkspace();
        EXPECT_EQ(countNamed(world, "Original"), 1u);
        EXPECT_EQ(countNamed(world, "AddedWhileRunning"), 0u);
        EXPECT_EQ(countNamed(world, "AddedWhilePaused"), 0u);
    }
    doc->DeleteContents();
}

// The names of the instance's children, in their order.
std::vector<std::string> childNames(const Instance& parent) {
    std::vector<std::string> names;
    // The list of children can be null, which gives an empty list of names.
    if (const auto children = parent.getChildren())
        for (const auto& child : *children)
            names.push_back(child->getName());
    return names;
}

// Whether Undo is offered, and a step of it then taken: the names of the
// world's children afterwards.
std::vector<std::string> undoOnce(CVantorDoc& doc) {
    // Not fatal, so the step is still tried and the caller's comparison shows its result as well.
    EXPECT_EQ(update(doc, 57643).enabled, 1);
    command(doc, 57643);
    DataModel::Lock lock(doc.GetDataModel());
    return childNames(*doc.GetDataModel()->getWorkspace());
}

TEST_F(DocumentCommandsTest, ANewPlaceUndoesItsFirstInsertAsALoadedOneDoes) {
    // A null file leaves the document as it was made, and otherwise the place is loaded into it
    // first.
    const struct {
        const char* place;
        const char* file;
    } cases[] = {{"new place", nullptr}, {"loaded place", "/places/bricks.vntl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        auto doc = makeDocument("Place1");
        ASSERT_TRUE(doc);
        if (c.file)
            ASSERT_TRUE(doc->OnOpenDocument((std::string(VANTOR_FIXTURES) + c.file).c_str()));
        std::vector<std::string> before;
        {
            DataModel::Lock lock(doc->GetDataModel());
            // Taken before the insert, so equality after one undo shows that the step held the
            // insert alone and none of the place's initial contents.
            before = childNames(*doc->GetDataModel()->getWorkspace());
            addPart(*doc, "Inserted");
            ChangeHistoryService::requestWaypoint("Insert", doc->GetDataModel().get());
        }
        EXPECT_EQ(update(*doc, 57643).text, "&Undo Insert\tCtrl+Z");
        EXPECT_EQ(undoOnce(*doc), before);
        doc->DeleteContents();
    }
}

TEST_F(DocumentCommandsTest, AfterResetThePlaceKeepsItsOrderAndItsFirstEditCanBeUndone) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->OnOpenDocument((std::string(VANTOR_FIXTURES) + "/places/bricks.vntl").c_str()));
    std::vector<std::string> top, world;
    {
        DataModel::Lock lock(doc->GetDataModel());
        addPart(*doc, "Before the run");
        ChangeHistoryService::requestWaypoint("Insert", doc->GetDataModel().get());
        // Recorded at two levels, the children of the game and those of the world. The lists are
        // compared in order, so a reset that restored the same items in another sequence would
        // fail.
        top = childNames(*doc->GetDataModel());
        world = childNames(*doc->GetDataModel()->getWorkspace());
    }
    command(*doc, 32966);
    {
        DataModel::Lock lock(doc->GetDataModel());
        addPart(*doc, "AddedWhileRunning");
    }
    command(*doc, 32968);
    {
        DataModel::Lock lock(doc->GetDataModel());
        EXPECT_EQ(childNames(*doc->GetDataModel()), top);
        EXPECT_EQ(childNames(*doc->GetDataModel()->getWorkspace()), world);
        // After the undo below, "Before the run" must still be there although it was once a step
        // of its own. Only this part may vanish.
        addPart(*doc, "After the reset");
        ChangeHistoryService::requestWaypoint("Insert", doc->GetDataModel().get());
    }
    // The edit after the reset goes alone: the place as it was stays.
    EXPECT_EQ(undoOnce(*doc), world);
    doc->DeleteContents();
}

TEST_F(DocumentCommandsTest, RunIsDisabledInANetworkClient) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    {
        DataModel::Lock lock(doc->GetDataModel());
        // The service's presence alone makes the game a client here, as no connection is opened.
        ASSERT_NE(ServiceProvider::findOrCreateService(doc->GetDataModel().get(), Name::declare("NetworkClient")),
                  nullptr);
    }
    EXPECT_EQ(update(*doc, 32966).enabled, 0);
    doc->DeleteContents();
}

TEST_F(DocumentCommandsTest, ResetIsDisabledWithALocalPlayer) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    command(*doc, 32966);
    // Shows that the reset is offered while the game runs, so the later 0 comes from the player
    // added in between.
    EXPECT_EQ(update(*doc, 32968).enabled, 1);
    {
        DataModel::Lock lock(doc->GetDataModel());
        auto* players = doc->GetDataModel()->ServiceProvider::create<Network::Players>();
        ASSERT_NE(players, nullptr);
        ASSERT_TRUE(players->createLocalPlayer(0));
    }
    EXPECT_EQ(update(*doc, 32968).enabled, 0);
    doc->DeleteContents();
}

// The division drops the remainder: 1500000 bytes are 1.5 million and shown as "1MB", while 999
// stays in bytes. The last case exceeds a signed 32-bit number and so also shows that the size is
// taken as unsigned.
TEST(HeapText, CountsInPowersOfAThousand) {
    const struct {
        std::uint32_t bytes;
        const char* text;
    } cases[] = {{999u, "999B"}, {1000u, "1KB"}, {1500000u, "1MB"}, {3000000000u, "3GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatMemorySize(c.bytes), c.text) << c.bytes;
}

TEST_F(DocumentCommandsTest, ScriptTextsAreEmptyAndDisabledWithoutAScriptState) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    // 33014 shows the script threads and 32987 the script heap.
    for (unsigned id : {33014u, 32987u}) {
        const ItemState state = update(*doc, id);
        EXPECT_EQ(state.enabled, 0) << id;
        EXPECT_EQ(state.text, "") << id;
    }
    // Running any script creates the state that both texts describe.
    ASSERT_TRUE(doc->RunScript("local x = 1"));
    const ItemState heap = update(*doc, 32987);
    EXPECT_EQ(heap.enabled, 1);
    // The amount varies from run to run, so only the presence of a text is checked.
    EXPECT_FALSE(heap.text.empty());
    EXPECT_NE(update(*doc, 33014).text.find(" threads"), std::string::npos);
    doc->DeleteContents();
}

TEST_F(DocumentCommandsTest, TestLaunchesSaveACopyAndStartTheProgramWithItsScript) {
    auto doc = makeDocument("Place1");
    ASSERT_TRUE(doc);
    {
        DataModel::Lock lock(doc->GetDataModel());
        addPart(*doc, "Brick");
    }
    std::vector<std::vector<std::string>> started;
    // Takes the place of the real process start. It records the arguments and reports success, so
    // nothing is launched.
    doc->testStarter = [&](const std::vector<std::string>& arguments, const std::string&) {
        started.push_back(arguments);
        return true;
    };
    // The address is shared by the whole program, so it is set back to empty at the end for the
    // tests that follow.
    setBaseUrl("http://www.vantor.com");
    command(*doc, 33028);
    command(*doc, 33032);
    command(*doc, 33033);
    ASSERT_EQ(started.size(), 3u) << testing::PrintToString(app.prompts);
    const std::string folder = FileSystem::getUserDirectory(false, "Test");
    // The slash is added only if the folder does not end in one. The folder must not be empty,
    // since back() reads its last character.
    const std::string visit = (folder.back() == '/' ? folder : folder + "/") + "Visit.vntl";
    // The copy's path is one argument, whatever blanks it holds.
    EXPECT_EQ(std::vector<std::string>(started[0].begin() + 1, started[0].end()),
              (std::vector<std::string>{visit, "-script", "loadfile('http://www.vantor.com/game/visit.ashx')()"}));
    std::ifstream copy(visit);
    std::ostringstream text;
    text << copy.rdbuf();
    EXPECT_NE(text.str().find("Brick"), std::string::npos);
    EXPECT_EQ(started[1].back(), "loadfile('http://www.vantor.com/game/gameserver.ashx')(0, 53640)");
    // The join gets the program, "-script" and the script, but no place, whereas the visit has the
    // saved copy as a fourth argument. Server and join must name the same port.
    EXPECT_EQ(started[2].size(), 3u);
    EXPECT_EQ(started[2].back(), "loadfile('http://www.vantor.com/game/join.ashx?UserID=0&serverPort=53640')()");

    // A process that cannot be started is reported.
    doc->testStarter = [](const std::vector<std::string>&, const std::string&) { return false; };
    command(*doc, 33033);
    // Comparing the whole list also shows that the three successful starts above left no message.
    EXPECT_EQ(app.prompts, std::vector<std::string>{"Unable to start the test process"});
    setBaseUrl("");
    doc->DeleteContents();
}

// The main frame as the application's main window, in studio mode
// or made in play mode; destroyed (ending nothing but its window) at the end.
class MainFrameScope {
public:
    // The frame is allocated here but not deleted, since an MFC frame deletes itself when its
    // window is destroyed. m_pMainWnd is not cleared by the destructor, so the test must do that
    // or replace it.
    MainFrameScope(RecordingApp& app, bool playMode) : app(app), frame(new CMainFrame(playMode)) {
        made = frame->LoadFrame(128, win::WS_OVERLAPPEDWINDOW) != win::FALSE;
        app.m_pMainWnd = frame;
    }
    ~MainFrameScope() {
        if (made)
            frame->DestroyWindow();
        win::MSG msg{};
        // Whatever the end of a main window leaves on the queue, a quit message above all, would
        // otherwise reach the next test's message loop.
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        }
    }
    // The messages posted to the frame so far, taken off the queue.
    std::vector<std::pair<win::UINT, win::WPARAM>> posted() {
        std::vector<std::pair<win::UINT, win::WPARAM>> found;
        win::MSG msg{};
        // Messages are removed but not dispatched, so a posted WM_CLOSE is seen without closing
        // the frame. Those of other kinds are dropped, and each call reports only what came after
        // the one before.
        while (win::PeekMessage(&msg, frame->m_hWnd, 0, 0, win::PM_REMOVE))
            if (msg.message == win::WM_CLOSE || msg.message == win::WM_COMMAND)
                found.emplace_back(msg.message, msg.wParam);
        return found;
    }

    RecordingApp& app;
    CMainFrame* frame;
    // A constructor cannot use ASSERT, so it notes the result here and each test checks it before
    // using the frame.
    bool made = false;
};

TEST_F(DocumentCommandsTest, ExitClosesTheApplicationOnlyInPlayMode) {
    auto doc = makeDocument("Place1");
    ASSERT_NE(doc, nullptr);
    // Fetched once and used with both frames below, so the verb has to find out the mode each time
    // it runs.
    Verb* exitVerb = doc->GetVerbContainer()->getVerb(std::string("Exit"));
    ASSERT_NE(exitVerb, nullptr);
    {
        // In the studio it closes this document through its view; a
        // document without a view is left alone, and the frame stays.
        MainFrameScope main(app, false);
        ASSERT_TRUE(main.made);
        EXPECT_TRUE(exitVerb->isEnabled());
        exitVerb->doIt(nullptr);
        EXPECT_TRUE(main.posted().empty());
        // Game Layout enters play mode (ticked); from then on Exit closes
        // the main window. A script's game:Close() runs the same verb.
        main.frame->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
        EXPECT_TRUE(main.frame->isPlayMode());
        doc->GetDataModel()->runExitVerb();
        EXPECT_EQ(main.posted(), (std::vector<std::pair<win::UINT, win::WPARAM>>{{win::WM_CLOSE, 0}}));
        // Game Layout again returns to the studio.
        main.frame->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
        EXPECT_FALSE(main.frame->isPlayMode());
        exitVerb->doIt(nullptr);
        EXPECT_TRUE(main.posted().empty());
        // The lock enters play mode for good.
        main.frame->SendMessage(win::WM_COMMAND, kCommandLockPlayMode, 0);
        main.frame->SendMessage(win::WM_COMMAND, kCommandGameLayout, 0);
        // Game Layout was sent once more after the lock. Without the lock it would have switched
        // back to the studio, as it did above.
        EXPECT_TRUE(main.frame->isPlayMode());
        EXPECT_TRUE(main.frame->isPlayModeLocked());
        exitVerb->doIt(nullptr);
        EXPECT_EQ(main.posted(), (std::vector<std::pair<win::UINT, win::WPARAM>>{{win::WM_CLOSE, 0}}));
    }
    {
        // A main frame made in play mode.
        MainFrameScope main(app, true);
        ASSERT_TRUE(main.made);
        exitVerb->doIt(nullptr);
        EXPECT_EQ(main.posted(), (std::vector<std::pair<win::UINT, win::WPARAM>>{{win::WM_CLOSE, 0}}));
    }
    // Both frames are gone by now, and the pointer would still refer to the second.
    app.m_pMainWnd = nullptr;
    doc->DeleteContents();
}

TEST_F(DocumentCommandsTest, APlaceOpenedInALockedPlayModeKeepsNoUndoHistory) {
    struct Case {
        const char* frame;
        bool playMode, lock, history;
    };
    const Case cases[] = {
        {"studio", false, false, true},
        {"play mode", true, false, true},
        {"locked play mode", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The frame comes before the document, and the lock before the place is opened, because
        // the mode at opening decides whether a history is kept.
        MainFrameScope main(app, c.playMode);
        ASSERT_TRUE(main.made);
        if (c.lock)
            main.frame->SendMessage(win::WM_COMMAND, kCommandLockPlayMode, 0);
        auto doc = makeDocument("Place1");
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->OnOpenDocument((std::string(VANTOR_FIXTURES) + "/places/bricks.vntl").c_str()));
        EXPECT_FALSE(doc->IsModified());
        std::string step;
        {
            DataModel::Lock lock(doc->GetDataModel());
            // Only looks the service up, as creating it would change what is being tested. A
            // missing service counts as no history, just like a disabled one.
            auto* history = doc->GetDataModel()->ServiceProvider::find<ChangeHistoryService>();
            EXPECT_EQ(history && history->isEnabled(), c.history);
            // An edit of the game becomes an undo step only with a history.
            addPart(*doc, "Brick");
            ChangeHistoryService::requestWaypoint("Insert", doc->GetDataModel().get());
            EXPECT_EQ(history && history->canUndo(step, 0), c.history);
        }
        // The menu has to agree with the history: without one, even an edit followed by a waypoint
        // leaves Undo disabled.
        EXPECT_EQ(update(*doc, 57643).enabled, c.history ? 1 : 0);
        doc->DeleteContents();
        app.m_pMainWnd = nullptr;
    }
}

TEST_F(DocumentCommandsTest, ReportAbuseNeedsAnAddressOrANetworkClient) {
    auto doc = makeDocument("Place1");
    ASSERT_NE(doc, nullptr);
    MainFrameScope main(app, false);
    ASSERT_TRUE(main.made);
    // The verb and the menu item 33024 are two ways to the same report, so each change of the
    // address is checked on the item, and mostly on the verb too.
    Verb* report = doc->GetVerbContainer()->getVerb(std::string("ReportAbuse"));
    ASSERT_NE(report, nullptr);
    // A place of its own: nothing to report to.
    EXPECT_EQ(update(*doc, 33024).enabled, 0);
    EXPECT_FALSE(report->isEnabled());
    auto* players = doc->GetDataModel()->ServiceProvider::find<Network::Players>();
    ASSERT_NE(players, nullptr);
    players->setAbuseReportUrl("http://www.vantor.com/AbuseReport/InGameChat.aspx");
    EXPECT_EQ(update(*doc, 33024).enabled, 1);
    EXPECT_TRUE(report->isEnabled());
    // The verb opens the report from the message loop.
    report->doIt(nullptr);
    // Running the verb only posts the menu's own command number to the frame, so nothing opens
    // before the verb has returned.
    EXPECT_EQ(main.posted(), (std::vector<std::pair<win::UINT, win::WPARAM>>{{win::WM_COMMAND, 33024}}));
    players->setAbuseReportUrl("");
    // Taking the address away disables the item at once, so the state is worked out at each update
    // and not remembered.
    EXPECT_EQ(update(*doc, 33024).enabled, 0);
    app.m_pMainWnd = nullptr;
    doc->DeleteContents();
}

}  // namespace
}  // namespace VNT
