// The studio program started and ended as a builder does: its command line, its logs and profile, signals, crashes,
// dragging bricks, the clipboard.
#include "studio/frame/VantorProgram.h"

namespace vantor_x11 {

TEST_F(VantorProgram, OpensThePlaceRunsTheScriptAndPostsTheProfile) {
    // A copy: closing the studio saves the place the script changed.
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "-BaseUrl", server.url(""), "-Script", "print('hello '..game.Name)", "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const Window* game = nullptr;
    for (const Window& w : seen)
        if (w.text == "Vantor" && w.id == 1)
            game = &w;
    ASSERT_NE(game, nullptr) << err();
    // The game window covers its view's whole client area.
    const Window* view = nullptr;
    for (const Window& w : seen)
        if (w.hwnd == game->parent)
            view = &w;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::vector<int>(game->rect, game->rect + 4), std::vector<int>(view->rect, view->rect + 4));
    EXPECT_GT(game->rect[2] - game->rect[0], 0);

    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    EXPECT_NE(out().find("hello bricks.vntl\n"), std::string::npos) << out();
    EXPECT_EQ(profilePosts(), 1);
    const std::string log = mainLog();
    const std::size_t firstEntry = log.find('\n') + 1;
    EXPECT_NE(log.find("VANTOR InitInstance", firstEntry), std::string::npos);
    EXPECT_EQ(log.find("VANTOR InitInstance"), log.find_first_not_of("0123456789:. ", firstEntry)) << log;
    EXPECT_NE(log.find(place + " -BaseUrl " + server.url("") + " -Script print('hello '..game.Name) --diagnostics"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("VANTOR ExitInstance"), std::string::npos);
}

TEST_F(VantorProgram, RegistrationModesEndAtOnceWithoutSettings) {
    for (const char* mode : {"/Regserver", "-unregserver"}) {
        auto vantor = start({mode, "-BaseUrl", server.url("")});
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << mode << err();
        EXPECT_EQ(profilePosts(), 0) << mode;
        EXPECT_EQ(mainLog().find("GlobalSettings"), std::string::npos) << mode;
        EXPECT_EQ(err().find("message box"), std::string::npos) << mode;
    }
}

TEST_F(VantorProgram, No3DAndNoGraphicsShowTheFrameWithoutADocument) {
    // No graphics, chosen in the user's saved render settings.
    std::filesystem::create_directories(home.path + "/data/Vantor");
    std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
        << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties>"
           "<token name=\"graphicsMode\">5</token></Properties></Item></vantor>";
    for (bool no3D : {true, false}) {
        std::vector<std::string> arguments{"--diagnostics"};
        if (no3D)
            arguments.insert(arguments.begin(), "-No3D");
        auto vantor = start(arguments);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        int children = 0;
        std::string client;
        for (const Window& w : seen)
            if (w.cls == "MDICLIENT")
                client = w.hwnd;
        ASSERT_FALSE(client.empty()) << err();
        for (const Window& w : seen)
            if (w.parent == client)
                ++children;
        EXPECT_EQ(children, 0) << (no3D ? "No3D" : "graphics mode 5");
        closeMainFrame(seen);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
        std::filesystem::remove(home.path + "/data/Vantor/GlobalSettings7.xml");
        if (no3D)
            std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
                << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties>"
                   "<token name=\"graphicsMode\">5</token></Properties></Item></vantor>";
    }
}

TEST_F(VantorProgram, AFailingCommandLineScriptEndsTheProcess) {
    const std::string place = std::string(VANTOR_FIXTURES) + "/places/bricks.vntl";
    auto vantor = start({place, "-Script", "error('first fails')", "-Script", "print('second runs')"});
    EXPECT_EQ(vantor->wait(std::chrono::seconds(90)), 1) << err();
    EXPECT_NE(err().find("first fails"), std::string::npos) << err();
    EXPECT_EQ(out().find("second runs"), std::string::npos);

    // A syntax error fails the same way.
    auto again = start({"-Script", "local x = "});
    EXPECT_EQ(again->wait(std::chrono::seconds(90)), 1) << err();
}

// A command-line script that never ends is stopped by the script timeout
// (one second, from the user's saved settings) with the engine's timeout
// message, and fails as any failing command-line script does: start-up
// ends instead of hanging at full speed for good.
TEST_F(VantorProgram, ARunawayCommandLineScriptIsStoppedByTheTimeout) {
    saveScriptTimeoutOfOneSecond();
    for (const char* body : {"while true do end", "pcall(function() while true do end end) print('went on')"}) {
        SCOPED_TRACE(body);
        auto vantor = start({"-Script", std::string("print('Runaway starts') ") + body});
        EXPECT_EQ(vantor->wait(std::chrono::seconds(90)), 1) << out() << err();
        EXPECT_NE(out().find("Runaway starts"), std::string::npos) << out() << err();
        EXPECT_NE((out() + err()).find("Game script timout"), std::string::npos) << out() << err();
        EXPECT_EQ(out().find("went on"), std::string::npos);
    }
}

TEST_F(VantorProgram, ASettingsErrorIsShownAndEndsTheProcess) {
    // The program beside its own "AppSettings.xml", whose content folder
    // does not exist.
    const std::string folder = home.path + "/program";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/vantor";
    std::filesystem::copy_file(VANTOR_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(folder + "/AppSettings.xml") << "<Settings><ContentFolder>no-such-folder</ContentFolder></Settings>";
    auto vantor = start({"--diagnostics"}, program);
    // The error shows in a message box on the display; Enter answers it.
    const std::vector<Window> seen =
        waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Vantor"; });
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "#32770"; })) << err();
    awaitKeyboardIn("Vantor");
    vntui({"key", "return"});
    EXPECT_EQ(vantor->wait(std::chrono::seconds(90)), 1) << err();
    const std::string expected = "The path '" + folder + "/no-such-folder' does not exist";
    EXPECT_NE(err().find("message box \"Vantor\": " + expected), std::string::npos) << err();
}

// The CFrame element of each named part of a saved place, by name.
std::map<std::string, std::string> cframes(const std::string& place) {
    std::map<std::string, std::string> found;
    const std::regex item(
        R"re(<CoordinateFrame name="CFrame">([\s\S]*?)</CoordinateFrame>[\s\S]*?<string name="Name">([^<]*)</string>)re");
    const std::string text = readBytes(place);
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
        found[(*it)[2]] = (*it)[1];
    return found;
}

// One coordinate ("X", "Y" or "Z") of a saved CFrame element; NaN when
// absent.
double coordinate(const std::string& cframe, const std::string& axis) {
    std::smatch found;
    if (!std::regex_search(cframe, found, std::regex("<" + axis + ">([^<]*)</" + axis + ">")))
        return std::nan("");
    return std::stod(found[1]);
}

// The CoordinateFrame element of the first camera of a saved place; empty
// without one.
std::string savedCamera(const std::string& place) {
    std::smatch found;
    const std::string text = readBytes(place);
    if (!std::regex_search(
            text, found,
            std::regex(
                R"re(<Item class="Camera"[\s\S]*?<CoordinateFrame name="CoordinateFrame">([\s\S]*?)</CoordinateFrame>)re")))
        return std::string();
    return found[1];
}

// vantor with --diagnostics on a copy of the three bricks, its main frame
// shown and the program idle.
class VantorBricks : public VantorProgram {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
        original = cframes(place);
        ASSERT_EQ(original.size(), 3u) << readBytes(place);
        vantor = start({place, "--diagnostics"});
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        settle();
    }

    const std::string place = home.path + "/bricks.vntl";
    std::map<std::string, std::string> original;
    std::unique_ptr<Process> vantor;
    std::vector<Window> seen;
};

TEST_F(VantorProgram, UndoThenSaveKeepsThePlaceAsItWas) {
    // Automatic graphics (the scene graph) and OpenGL stable, chosen in the
    // user's saved render settings, show the place through the same camera.
    for (const std::string mode : {"1", "2"}) {
        SCOPED_TRACE("graphicsMode " + mode);
        std::filesystem::create_directories(home.path + "/data/Vantor");
        std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
            << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties>"
               "<token name=\"graphicsMode\">"
            << mode << "</token></Properties></Item></vantor>";
        const std::string place = home.path + "/bricks.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::map<std::string, std::string> original = cframes(place);
        ASSERT_EQ(original.size(), 3u) << readBytes(place);
        auto vantor = start({place, "--diagnostics"});
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        settle();
        // Nothing to undo yet: the item is disabled with an empty name.
        EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 0 checked 0 text \"&Undo \\tCtrl+Z\"\n");
        // The grey brick in the middle of the place, clicked at the centre of
        // its top face, then Delete.
        const std::vector<Window> laidOut = windows();
        const auto game = std::find_if(laidOut.begin(), laidOut.end(),
                                       [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        ASSERT_NE(game, laidOut.end());
        const std::pair<int, int> top = shownByDefaultCamera(game->rect, {0.0, 1.2, 0.0});
        vntui({"click", std::to_string(top.first) + "," + std::to_string(top.second)});
        settle();
        vntui({"key", "delete"});
        settle();
        EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Delete\\tCtrl+Z\"\n");
        vntui({"key", "ctrl+s"});
        settle();
        EXPECT_EQ(cframes(place).size(), 2u);
        vntui({"key", "ctrl+z"});
        settle();
        EXPECT_EQ(vntui({"command-ui", "57644"}), "enabled 1 checked 0 text \"&Redo Delete\\tCtrl+Y\"\n");
        vntui({"key", "ctrl+s"});
        settle();
        EXPECT_EQ(cframes(place), original);
        closeMainFrame(seen);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    }
}

TEST_F(VantorBricks, DragThenUndoThenSaveKeepsThePlaceAsItWas) {
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    const std::pair<int, int> from = shownByDefaultCamera(game->rect, {0.5, 1.2, -0.5});
    const std::pair<int, int> to = shownByDefaultCamera(game->rect, {5.0, 1.2, -0.9});
    // The grey brick dragged onto the red one through the mouse the view
    // holds: the drag is the waypoint that Undo names, and it moved the
    // grey brick alone.
    vntui({"drag", std::to_string(from.first) + "," + std::to_string(from.second),
           std::to_string(to.first) + "," + std::to_string(to.second)});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo PartDragTool\\tCtrl+Z\"\n");
    vntui({"key", "ctrl+s"});
    settle();
    // Brick1 is the grey brick.
    std::map<std::string, std::string> others = original;
    others.erase("Brick1");
    std::map<std::string, std::string> dragged = cframes(place);
    EXPECT_NE(dragged["Brick1"], original["Brick1"]);
    // On top of the red brick, not hung on its side.
    EXPECT_NEAR(coordinate(dragged["Brick1"], "Y"), 1.8, 1e-4) << dragged["Brick1"];
    dragged.erase("Brick1");
    EXPECT_EQ(dragged, others);
    // Two steps out, then Undo: the brick goes back, the view stays out.
    for (int i = 0; i < 2; ++i) {
        vntui({"key", "o"});
        settle();
    }
    vntui({"key", "ctrl+z"});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57644"}), "enabled 1 checked 0 text \"&Redo PartDragTool\\tCtrl+Y\"\n");
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_EQ(cframes(place), original);
    const std::string camera = savedCamera(place);
    ASSERT_FALSE(camera.empty());
    const double back = std::hypot(coordinate(camera, "Y") - 5.0, coordinate(camera, "Z") - 5.0);
    EXPECT_GT(back, 1.0) << camera;
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorBricks, ADragThatMovesNothingAddsNoUndoStep) {
    // The grey brick taken by its top and dragged up into the sky, where
    // there is nothing to lay it on: it stays, three times over.
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    const std::pair<int, int> from = shownByDefaultCamera(game->rect, {0.5, 1.2, -0.5});
    const std::string sky = std::to_string(from.first) + "," + std::to_string(game->rect[1] + 5);
    for (int i = 0; i < 3; ++i) {
        vntui({"drag", std::to_string(from.first) + "," + std::to_string(from.second), sky});
        settle();
    }
    vntui({"key", "ctrl+s"});
    settle();
    ASSERT_EQ(cframes(place), original);
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 0 checked 0 text \"&Undo \\tCtrl+Z\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorBricks, DragAtTheDefaultZoomLaysTheBrickOnItsNeighbour) {
    // The place's own camera: the grey brick, taken by its top, dragged onto
    // the far end of the red one's top (nearer than that, the grey brick
    // would come within six studs of the camera and stays where it was).
    // Game Layout gives the game the whole frame, so that the far end
    // shows beside the panes' room.
    vntui({"command", "33013"});
    settle();
    const std::vector<Window> laidOut = windows();
    const auto game =
        std::find_if(laidOut.begin(), laidOut.end(), [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    ASSERT_NE(game, laidOut.end());
    const std::pair<int, int> from = shownByDefaultCamera(game->rect, {0.5, 1.2, -0.5});
    const std::pair<int, int> to = shownByDefaultCamera(game->rect, {5.0, 1.2, -0.9});
    vntui({"drag", std::to_string(from.first) + "," + std::to_string(from.second),
           std::to_string(to.first) + "," + std::to_string(to.second)});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo PartDragTool\\tCtrl+Z\"\n");
    vntui({"key", "ctrl+s"});
    settle();
    std::map<std::string, std::string> dragged = cframes(place);
    const std::string brick = dragged["Brick1"];
    EXPECT_NEAR(coordinate(brick, "Y"), 1.8, 1e-4) << brick;
    EXPECT_GT(coordinate(brick, "X"), 2.0) << brick;
    dragged.erase("Brick1");
    std::map<std::string, std::string> others = original;
    others.erase("Brick1");
    EXPECT_EQ(dragged, others);
    vntui({"key", "ctrl+z"});
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_EQ(cframes(place), original);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, RunPauseRunResetBringsThePlaceBack) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    // A loose part high above the bricks falls while the game runs.
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local p = Instance.new('Part') p.Name = 'Faller' p.Anchored = false "
                         "p.Position = Vector3.new(0, 60, 0) p.Parent = workspace "
                         "game:GetService('RunService').Stepped:connect(function() "
                         "if not said then said = true print('the game runs') end "
                         "if not fell and p.Position.y < 50 then fell = true print('the part fell') end end)"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    const std::map<std::string, std::string> before = cframes(place);
    ASSERT_EQ(before.count("Faller"), 1u) << readBytes(place);
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 0 checked 0 text \"\"\n");
    EXPECT_EQ(out().find("the game runs"), std::string::npos);

    vntui({"command", "32966"});
    waitUntil([&] { return out().find("the game runs") != std::string::npos; });
    EXPECT_NE(out().find("the game runs"), std::string::npos) << err();
    EXPECT_EQ(vntui({"command-ui", "32966"}), "enabled 0 checked 0 text \"\"\n");
    // Pause only once the part has visibly fallen, however slow the machine.
    waitUntil([&] { return out().find("the part fell") != std::string::npos; });
    ASSERT_NE(out().find("the part fell"), std::string::npos) << err();
    vntui({"command", "32967"});
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_NE(cframes(place)["Faller"], before.at("Faller"));
    vntui({"command", "32966"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"command", "32968"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vntui({"key", "ctrl+s"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(cframes(place), before);
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 0 checked 0 text \"\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, TheGamesExitClosesTheProgramInPlayMode) {
    std::vector<Window> seen;
    auto vantor = startAPlaceThatAsksToExit(seen);
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // A place of one's own has nobody to report.
    EXPECT_EQ(vntui({"command-ui", "33024"}), "enabled 0 checked 0 text \"\"\n");
    // Game Layout: play mode, ticked.
    EXPECT_EQ(vntui({"command-ui", "33013"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"command", "33013"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "33013"}), "enabled 1 checked 1 text \"\"\n");
    vntui({"command", "32966"});
    // Running the game changed nothing the user made: closing asks nothing.
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_NE(out().find("exit asked"), std::string::npos) << err();
    EXPECT_EQ(err().find("message box"), std::string::npos) << err();
}

TEST_F(VantorProgram, TheGamesExitClosesOnlyThePlaceInTheStudio) {
    std::vector<Window> seen;
    auto vantor = startAPlaceThatAsksToExit(seen);
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const auto hasGameWindow = [](const std::vector<Window>& list) {
        return std::any_of(list.begin(), list.end(), [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    };
    ASSERT_TRUE(hasGameWindow(windows()));
    vntui({"command", "32966"});
    waitUntil([&] { return out().find("exit asked") != std::string::npos; });
    // Running the game changed nothing the user made: the place closes
    // without a question.
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(err().find("message box"), std::string::npos) << err();
    // The place's window went; the program and its frame stay.
    const std::vector<Window> after = windows();
    EXPECT_FALSE(hasGameWindow(after));
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Window& w) { return w.cls == "MDICLIENT"; }));
    closeMainFrame(seen);
    answerMessageBox("return", 5);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, PrintsItsVersion) {
    auto vantor = start({"--version"});
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_TRUE(std::regex_match(out(), std::regex(R"(vantor \d+\.\d+\.\d+\.\d+\n)"))) << out();
}

TEST_F(VantorProgram, ACrashLeavesADumpThatTheNextStartSends) {
    // Without a document: closing the frame then asks nothing.
    auto vantor = start({"-No3D", "--diagnostics", "-BaseUrl", server.url("")});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vantor->signal(SIGSEGV);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 128 + SIGSEGV);
    // No message box at the crash.
    EXPECT_EQ(err().find("message box"), std::string::npos) << err();
    auto version = start({"--version"});
    version->wait(std::chrono::seconds(60));
    std::string number = out().substr(std::string("vantor ").size());
    number.pop_back();
    std::string dump;
    for (const std::string& name : logFiles())
        if (std::regex_match(name, std::regex("log_[0-9A-Fa-f]{5} .*\\.dmp")))
            dump = name;
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.substr(10), number + ".dmp");
    struct stat info {};
    ASSERT_EQ(stat((home.path + "/data/Vantor/logs/" + dump).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // DontReport leaves the dump where it is.
    const std::string settings = home.path + "/data/Vantor/GlobalSettings7.xml";
    auto reporting = [&](int value) {
        std::ofstream(settings) << "<vantor version=\"4\"><Item class=\"DebugSettings\"><Properties>"
                                   "<token name=\"errorReporting\">"
                                << value << "</token></Properties></Item></vantor>";
    };
    // One run of the studio, closed once `handled` holds (what the start
    // does with the dump runs beside the frame; a minute bounds a hang).
    // The server's report page about the last run's crash, answered by
    // discarding the reports through its App object.
    environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    bool hadFiles = false;
    auto discardOnTheReportPage = [&] {
        const std::string uri = "uri=\"" + server.url("/Error/ReportDialog.aspx") + "\"";
        std::string page;
        const bool shown = waitUntil([&] {
            std::istringstream lines(vntui({"web"}));
            for (std::string line; std::getline(lines, line);)
                if (line.find(uri) != std::string::npos && line.find("busy=0") != std::string::npos)
                    page = line.substr(4, line.find(' ', 4) - 4);
            return !page.empty();
        });
        ASSERT_TRUE(shown) << vntui({"web"}) << err();
        vntui({"web-eval", page,
               "(async function () { window.had = await external.HasErrorFiles;"
               " await external.DeleteErrorFiles(); window.done = true; })(); 1"});
        EXPECT_TRUE(waitUntil([&] { return vntui({"web-eval", page, "window.done === true"}) == "true\n"; }));
        hadFiles = vntui({"web-eval", page, "window.had"}) == "true\n";
        vntui({"web-eval", page, "window.close(); 1"});
    };
    auto runOnce = [&](bool asks, const std::function<bool()>& handled) {
        auto again = start({"-No3D", "--diagnostics", "-BaseUrl", server.url("")});
        if (asks)
            discardOnTheReportPage();
        const std::vector<Window> shown = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        waitUntil(handled);
        closeMainFrame(shown);
        EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
    };
    auto holds = [&](const std::string& subfolder) {
        const std::vector<std::string> names = logFiles(subfolder);
        return std::find(names.begin(), names.end(), dump) != names.end();
    };
    auto dumpPosts = [&] {
        std::vector<HttpRequest> posts;
        for (const HttpRequest& r : server.requests())
            if (r.method == "POST" && r.target.rfind("/Error/Dmp.ashx?filename=", 0) == 0)
                posts.push_back(r);
        return posts;
    };
    // Left alone: nothing to wait for (the dump stays where it is).
    reporting(0);
    runOnce(false, [] { return true; });
    EXPECT_TRUE(holds(""));
    EXPECT_TRUE(dumpPosts().empty());

    // Without settings the studio asks through the report page, which
    // here discards: the dump goes to the archive unsent.
    std::filesystem::remove(settings);
    runOnce(true, [&] { return holds("archive"); });
    EXPECT_TRUE(hadFiles);
    EXPECT_TRUE(dumpPosts().empty());
    EXPECT_FALSE(holds(""));
    ASSERT_TRUE(holds("archive"));
    const std::string logs = home.path + "/data/Vantor/logs/";
    std::filesystem::rename(logs + "archive/" + dump, logs + dump);

    // Report: the dump and its run's logs go to the archive and are sent.
    reporting(2);
    runOnce(false, [&] { return holds("archive") && !dumpPosts().empty(); });
    EXPECT_FALSE(holds(""));
    EXPECT_TRUE(holds("archive"));
    const std::vector<HttpRequest> posts = dumpPosts();
    ASSERT_FALSE(posts.empty());
    bool sentDump = false;
    for (const HttpRequest& r : posts) {
        const std::string body = testing_support::gunzip(r.body).value_or(std::string());
        if (body.rfind("VANTOR CRASH DUMP 1\n", 0) == 0)
            sentDump = true;
    }
    EXPECT_TRUE(sentDump);
}

// The window of that text among the windows; null when there is none.
const Window* named(const std::vector<Window>& list, const std::string& text) {
    for (const Window& w : list)
        if (w.text == text)
            return &w;
    return nullptr;
}

std::string centreLeft(const Window& w, int fromLeft) {
    return std::to_string(w.rect[0] + fromLeft) + "," + std::to_string((w.rect[1] + w.rect[3]) / 2);
}

TEST_F(VantorProgram, AClickOnFileOpensItsMenuAndTheRunButtonRunsTheGame) {
    const std::string place = home.path + "/Sample.vntl";
    std::filesystem::copy_file(std::string(VANTOR_CONTENT) + "/places/Sample.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "game:GetService('RunService').Stepped:connect(function() "
                         "if not said then said = true print('the game runs') end end)"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const std::vector<Window> shown = windows();
    // The menu bar and the three tool bars, in the frame.
    const Window* menu = named(shown, "Menu Bar");
    const Window* test = named(shown, "Test");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(test, nullptr);
    EXPECT_NE(named(shown, "Standard"), nullptr);
    EXPECT_NE(named(shown, "Camera"), nullptr);
    EXPECT_EQ(named(shown, "File"), nullptr);
    // "File" is the menu bar's first item.
    vntui({"click", centreLeft(*menu, 24)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const std::vector<Window> opened = windows();
    const Window* popup = named(opened, "File");
    ASSERT_NE(popup, nullptr) << "no File menu";
    EXPECT_GT(popup->rect[3] - popup->rect[1], 100);
    vntui({"key", "esc"});
    vntui({"key", "esc"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(named(windows(), "File"), nullptr);
    // Run is the first button of the Test bar (after its gripper).
    EXPECT_EQ(out().find("the game runs"), std::string::npos);
    vntui({"click", centreLeft(*test, 18)});
    waitUntil([&] { return out().find("the game runs") != std::string::npos; }, 30);
    EXPECT_NE(out().find("the game runs"), std::string::npos) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The parts of a saved place: name, then the centre and the size.
std::map<std::string, std::pair<Vec, Vec>> savedParts(const std::string& place) {
    std::map<std::string, std::pair<Vec, Vec>> parts;
    const std::regex item(R"re(<CoordinateFrame name="CFrame">([\s\S]*?)</CoordinateFrame>[\s\S]*?)re"
                          R"re(<string name="Name">([^<]*)</string>\s*<Vector3 name="size">([\s\S]*?)</Vector3>)re");
    const std::string text = readBytes(place);
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it) {
        const std::string frame = (*it)[1], size = (*it)[3];
        parts[(*it)[2]] = {Vec{coordinate(frame, "X"), coordinate(frame, "Y"), coordinate(frame, "Z")},
                           Vec{coordinate(size, "X"), coordinate(size, "Y"), coordinate(size, "Z")}};
    }
    return parts;
}

TEST_F(VantorProgram, APlaceWithoutACameraOpensWithAllItsPartsInView) {
    const std::string place = home.path + "/Sample.vntl";
    std::filesystem::copy_file(std::string(VANTOR_CONTENT) + "/places/Sample.vntl", place);
    const auto parts = savedParts(place);
    ASSERT_EQ(parts.size(), 5u) << readBytes(place);
    ASSERT_TRUE(savedCamera(place).empty());
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The camera the place opened with, saved: every corner of every part
    // lies in front of it and inside the game window.
    vntui({"key", "ctrl+s"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const std::string camera = savedCamera(place);
    ASSERT_FALSE(camera.empty()) << readBytes(place);
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    std::array<Vec, 3> rotation{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation[row][column] = coordinate(camera, "R" + std::to_string(row) + std::to_string(column));
    const Vec eye{coordinate(camera, "X"), coordinate(camera, "Y"), coordinate(camera, "Z")};
    for (const auto& [name, part] : parts)
        for (int corner = 0; corner < 8; ++corner) {
            Vec point = part.first;
            for (int axis = 0; axis < 3; ++axis)
                point[axis] += ((corner >> axis) & 1 ? 0.5 : -0.5) * part.second[axis];
            const auto shown = shownByCamera(game->rect, eye, rotation, point);
            EXPECT_TRUE(shown.second) << name << " behind the camera";
            EXPECT_GE(shown.first.first, game->rect[0]) << name;
            EXPECT_LE(shown.first.first, game->rect[2]) << name;
            EXPECT_GE(shown.first.second, game->rect[1]) << name;
            EXPECT_LE(shown.first.second, game->rect[3]) << name;
        }
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, ARunawayScriptIsStoppedAndTheStudioKeepsAnswering) {
    saveScriptTimeoutOfOneSecond();
    const std::string place = home.path + "/RunawayScript.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/RunawayScript.vntl", place);
    // A place script run with Run, and one a command-line script starts.
    const std::vector<std::vector<std::string>> starts{
        {place, "--diagnostics"},
        {"--diagnostics", "-Script",
         "local s = Instance.new('Script') s.Source = 'print(\"Runaway starts\") while true do end' "
         "s.Parent = workspace game:GetService('RunService'):Run()"},
    };
    for (const auto& arguments : starts) {
        SCOPED_TRACE(arguments.size());
        auto vantor = start(arguments);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        if (arguments.size() == 2) {
            vntui({"wait-idle", "2000"});  // never idle while the game runs
            vntui({"command", "32966"});
        }
        waitUntil([&] { return out().find("Runaway starts") != std::string::npos; });
        ASSERT_NE(out().find("Runaway starts"), std::string::npos) << err();
        // Without a timeout the studio never answers again. The script's
        // time limit stops it (the bound is one only a hang reaches: a
        // loaded machine takes far longer than the limit to get there);
        // then the studio answers. Answering is what counts, not an empty
        // queue: on a loaded machine the running game's heartbeats may keep
        // its queue busy for minutes.
        EXPECT_TRUE(waitUntil([&] { return (out() + err()).find("Game script timout") != std::string::npos; }, 240))
            << out() << err();
        const vntui::Outcome answer = testing_support::callVntui({"windows"}, home.path);
        EXPECT_EQ(answer.status, 0) << answer.err;
        EXPECT_NE(answer.out.find(" MDICLIENT "), std::string::npos) << answer.out;
        closeMainFrame(seen);
        vantor->wait(std::chrono::seconds(60));
    }
}

TEST_F(VantorBricks, ShiftF1AndEngineStatsShowTheStatistics) {
    // The keys go to the game once the view has been clicked (on the sky).
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," + std::to_string(game->rect[1] + 120)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"key", "shift+f1"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 1 text \"\"\n");
    vntui({"command", "32981"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"command", "32981"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 1 text \"\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, TheFrameOpensOverTheWorkAreaThenWhereItWasLeft) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics"});
    std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    seen = windows();
    const Window* client = nullptr;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            client = &w;
    ASSERT_NE(client, nullptr);
    const Window* frame = nullptr;
    const Window* document = nullptr;
    for (const Window& w : seen) {
        if (w.hwnd == client->parent)
            frame = &w;
        if (w.parent == client->hwnd)
            document = &w;
    }
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(document, nullptr);
    // The X server's screen, which has no panels: the work area is all of it.
    EXPECT_EQ(std::vector<int>(frame->rect, frame->rect + 4), (std::vector<int>{0, 0, 1280, 1024}));
    // The document is maximised: it covers the client area.
    EXPECT_LE(document->rect[0], client->rect[0]);
    EXPECT_LE(document->rect[1], client->rect[1]);
    EXPECT_GE(document->rect[2], client->rect[2]);
    EXPECT_GE(document->rect[3], client->rect[3]);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    // A placement saved earlier (here written by hand) is where it opens.
    std::ofstream(home.path + "/config/Vantor/registry.reg", std::ios::app)
        << "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Settings]\n"
           "\"CMainFrameV2\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,"
           "00,00,00,00,64,00,00,00,32,00,00,00,84,03,00,00,8a,02,00,00\n";
    auto again = start({place, "--diagnostics"});
    const std::vector<Window> placed = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(placed.empty()) << err();
    for (const Window& w : placed)
        if (w.cls == "MDICLIENT") {
            const auto owner =
                std::find_if(placed.begin(), placed.end(), [&](const Window& f) { return f.hwnd == w.parent; });
            ASSERT_NE(owner, placed.end());
            EXPECT_EQ(std::vector<int>(owner->rect, owner->rect + 4), (std::vector<int>{100, 50, 900, 650}));
        }
    closeMainFrame(placed);
    EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
}

// A FIFO where a settings file or a marker belongs holds nothing up: the
// studio starts, says on the standard error that it did not read the
// registry file, and closes in order, leaving the FIFOs where they were.
TEST_F(VantorProgram, FifosInPlaceOfTheSettingsAndMarkersNeitherBlockNorStopTheStart) {
    const std::string folder = home.path + "/config/Vantor/";
    std::filesystem::remove(folder + "registry.reg");
    const char* const names[] = {"registry.reg", "gamma-changed", "display-modes-changed"};
    for (const char* name : names)
        ASSERT_EQ(::mkfifo((folder + name).c_str(), 0600), 0) << name;
    auto vantor = start({"--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "MDICLIENT"; })) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_NE(err().find("vantor: " + folder + "registry.reg is a FIFO, not a regular file: not read\n"),
              std::string::npos)
        << err();
    for (const char* name : names)
        EXPECT_TRUE(std::filesystem::is_fifo(folder + name)) << name;
}

TEST_F(VantorProgram, TheWorkspacesFrameRateIsMeasured) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor =
        start({place, "--diagnostics", "-Script",
               "delay(3, function() print('fps ' .. game:GetService('Stats').Workspace.FPS:GetValue()) end)"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    waitUntil([&] { return out().find("fps ") != std::string::npos; });
    const std::size_t at = out().find("fps ");
    ASSERT_NE(at, std::string::npos) << err();
    EXPECT_GT(std::atof(out().c_str() + at + 4), 1.0) << out();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Reads the CLIPBOARD selection as `target` through a client of the test's
// own (the large transfers in increments); false when nobody answers.
bool readClipboard(const char* target, std::string* out) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom property = XInternAtom(display, "VANTOR_TEST_CLIP", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, target, False), property,
                      window, CurrentTime);
    XFlush(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto next = [&](int type, XEvent* e) {
        while (std::chrono::steady_clock::now() < end) {
            if (XCheckTypedWindowEvent(display, window, type, e))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    const auto take = [&](Atom* type, std::string* bytes) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, type, &format, &count,
                               &after, &data) != Success)
            return false;
        const std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
        bytes->assign(reinterpret_cast<const char*>(data), count * unit);
        XFree(data);
        return true;
    };
    bool ok = false;
    XEvent e;
    if (next(SelectionNotify, &e) && e.xselection.property) {
        Atom type = 0;
        std::string bytes;
        ok = take(&type, &bytes);
        if (ok && type == incr) {
            // Each chunk arrives as a new value of the property; an empty
            // one ends the transfer.
            out->clear();
            for (ok = false; next(PropertyNotify, &e);) {
                if (e.xproperty.state != PropertyNewValue || e.xproperty.atom != property)
                    continue;
                if (!take(&type, &bytes))
                    break;
                if (bytes.empty()) {
                    ok = true;
                    break;
                }
                out->append(bytes);
            }
        } else if (ok) {
            *out = bytes;
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ok;
}

// The picture on the clipboard, as other programs read it (image/png).
bool clipboardPicture(int* width, int* height, std::vector<std::uint8_t>* rgb) {
    std::string png;
    return readClipboard("image/png", &png) && decodePng(png, width, height, rgb);
}

// The picture on the clipboard once there is one: a loaded machine may not
// have handled the key that copies it yet (a bound only a lost key reaches).
bool awaitClipboardPicture(int* width, int* height, std::vector<std::uint8_t>* rgb) {
    return testing_support::waitUntil([&] { return clipboardPicture(width, height, rgb); }, 120);
}

TEST_F(VantorBricks, AltPrintScreenCopiesTheGameWindowsPictureToTheClipboard) {
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    // The keys go to the game once the view has been clicked (on the sky).
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," + std::to_string(game->rect[1] + 120)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The picture has the window's size as it was copied: on a loaded
    // machine the frame may still be laying out its panes, and the key may
    // not have been handled yet when the clipboard is read (which then
    // still holds the previous try's picture), so the copy is taken again
    // until the window keeps its size across one and the picture has that
    // size (a bound only a frame that never settles, or a copy that never
    // has the window's size, reaches).
    int width = 0, height = 0;
    std::vector<std::uint8_t> copied;
    std::vector<Window> now;
    for (int tries = 0; tries < 20; ++tries) {
        const std::vector<Window> before = windows();
        vntui({"key", "alt+print"});
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        ASSERT_TRUE(awaitClipboardPicture(&width, &height, &copied)) << err();
        now = windows();
        const Window* was = gameWindow(before);
        game = gameWindow(now);
        ASSERT_NE(game, nullptr);
        if (was && std::equal(was->rect, was->rect + 4, game->rect) && width == game->rect[2] - game->rect[0] &&
            height == game->rect[3] - game->rect[1])
            break;
    }
    EXPECT_EQ(width, game->rect[2] - game->rect[0]);
    EXPECT_EQ(height, game->rect[3] - game->rect[1]);

    const std::string shot = home.path + "/game.png";
    vntui({"snapshot", "--title", "Vantor", shot});
    int shotWidth = 0, shotHeight = 0;
    std::vector<std::uint8_t> shown;
    ASSERT_TRUE(decodePng(readBytes(shot), &shotWidth, &shotHeight, &shown));
    ASSERT_EQ(shotWidth, width);
    ASSERT_EQ(shotHeight, height);
    const std::size_t centre = (std::size_t(height / 2) * std::size_t(width) + std::size_t(width / 2)) * 3;
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(int(copied[centre + c]), int(shown[centre + c]), 8) << "channel " << c;
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The game host's window takes the same key: its frame's one accelerator.
TEST_F(VantorProgram, AltPrintScreenCopiesTheGameHostsPictureToo) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto host = start({place, "--window", "320x240", "--seconds", "60", "--diagnostics"}, VNTHOST_PROGRAM);
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Game"; });
    const Window* game = nullptr;
    for (const Window& w : seen)
        if (w.text == "Game")
            game = &w;
    ASSERT_NE(game, nullptr) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," + std::to_string(game->rect[1] + 40)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vntui({"key", "alt+print"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    int width = 0, height = 0;
    std::vector<std::uint8_t> copied;
    ASSERT_TRUE(awaitClipboardPicture(&width, &height, &copied)) << err();
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    host->signal(SIGTERM);
    host->wait(std::chrono::seconds(60));
}

}  // namespace vantor_x11
