// Games the studio starts and serves: automation, servers with and without a display, players joining, Play Solo.
#include "studio/frame/VantorProgram.h"
#include "support/PortLock.h"

namespace vantor_x11 {

// Automation: the program started for other programs, driven with gdbus
// one call at a time as a shell user drives it.
class VantorAutomation : public VantorProgram {
protected:
    // The output of one gdbus call (its error text when it fails).
    std::string gdbus(const std::string& path, const std::string& method, std::vector<std::string> args = {}) {
        // The bus's own 25-second reply bound is for interactive calls: a
        // call here waits as long as the process bound does.
        std::vector<std::string> line{
            "/usr/bin/gdbus", "call", "--session", "--dest", "org.vantor.Automation", "--object-path", path,
            "--method",       method, "--timeout", "110"};
        line.insert(line.end(), args.begin(), args.end());
        const std::string out = home.path + "/gdbus-out.txt", err = home.path + "/gdbus-err.txt";
        Process call(line, {}, out, err);
        const int status = call.wait(std::chrono::seconds(120));
        return status == 0 ? readBytes(out) : "error: " + readBytes(err);
    }
    // The object path in a reply "(objectpath '/…',)".
    static std::string pathIn(const std::string& reply) {
        const std::size_t open = reply.find('\'');
        return open == std::string::npos ? "" : reply.substr(open + 1, reply.find('\'', open + 1) - open - 1);
    }
    std::unique_ptr<Process> startServer(std::vector<std::string> arguments = {"/Automation"}) {
        auto vantor = start(arguments);
        Process wait({"/usr/bin/gdbus", "wait", "--session", "--timeout", "90", "org.vantor.Automation"}, {},
                     home.path + "/wait-out.txt", home.path + "/wait-err.txt");
        EXPECT_EQ(wait.wait(std::chrono::seconds(120)), 0) << err();
        return vantor;
    }
    std::string newApp() {
        return pathIn(gdbus("/org/vantor/Automation/class/App", "org.vantor.Automation.ClassFactory.CreateInstance"));
    }
};

TEST_F(VantorAutomation, AClientRunsScriptsInAGameUploadsItAndTheServerEndsWhenItsClientsAreGone) {
    auto vantor = startServer();
    const std::string app = newApp();
    ASSERT_EQ(app.rfind("/org/vantor/Automation/object/", 0), 0u);
    const std::string game = pathIn(gdbus(app, "org.vantor.IApp.CreateGame", {"0"}));
    ASSERT_FALSE(game.empty());
    // 42 is a Lua number: VT_R8.
    EXPECT_EQ(gdbus(game, "org.vantor.IWorkspace.ExecScript", {"return 6*7, 'x'", "@a(qv) []"}),
              "([(uint16 5, <42.0>), (8, <'x'>)],)\n");
    EXPECT_NE(gdbus(app, "org.vantor.IApp.CreateGame", {"1"})
                  .find("org.vantor.Automation.Error: 0x80070057 Vantor.App.2: requested WindowType is invalid"),
              std::string::npos);
    EXPECT_NE(gdbus(app, "org.vantor.Automation.Dispatch.Invoke", {"3", "@a(qv) []"}).find("0x80020003"),
              std::string::npos);
    EXPECT_NE(gdbus(game, "org.vantor.IWorkspace.ExecScript", {"error('boom')", "@a(qv) []"})
                  .find("0x80020009 Vantor.Workspace.1: DoExecScript failed because "),
              std::string::npos);
    const std::string refused =
        gdbus(game, "org.vantor.IWorkspace.ExecScript", {"game.Workspace.Parent = nil", "@a(qv) []"});
    EXPECT_NE(refused.find("DoExecScript failed because "), std::string::npos) << refused;
    EXPECT_NE(refused.find("The current security context cannot "), std::string::npos) << refused;

    ASSERT_EQ(gdbus(game, "org.vantor.IWorkspace.ExecScript",
                    {"Instance.new('Part', workspace).Name = 'Posted'", "@a(qv) []"}),
              "(@a(qv) [],)\n");
    const std::string content = pathIn(gdbus(game, "org.vantor.IWorkspace.Write"));
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(gdbus(content, "org.vantor.IContent.Upload", {server.url("/Data/Upload.ashx")}), "()\n");
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest posted = server.requests()[0];
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.header("Content-Encoding"), "gzip");
    EXPECT_NE(testing_support::gunzip(posted.body).value_or("(not gzip)").find("Posted"), std::string::npos);
    // The stream was read to its end: a second upload posts an empty body.
    EXPECT_EQ(gdbus(content, "org.vantor.IContent.Upload", {server.url("/Data/Upload.ashx")}), "()\n");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(testing_support::gunzip(server.requests()[1].body).value_or("(not gzip)"), "");

    // Every gdbus client has left: their objects go after the grace period
    // and the program, which has no window of its own, ends.
    EXPECT_EQ(vantor->wait(std::chrono::seconds(120)), 0) << err();
}

TEST_F(VantorAutomation, APlayWindowIsOpenedOnceAndAnUntrustedUploadSendsNothing) {
    // No trust switch: the loopback address is not trusted.
    std::ofstream(home.path + "/config/Vantor/registry.reg") << "REGEDIT4\n";
    auto vantor = startServer({"/Automation", "--diagnostics"});
    const std::string app = newApp();
    const std::string first = pathIn(gdbus(app, "org.vantor.IApp.CreateGame", {"2"}));
    ASSERT_FALSE(first.empty());
    const auto frames = [this] {
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        return std::count_if(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "MDICLIENT"; });
    };
    EXPECT_EQ(frames(), 1);
    const std::string content = pathIn(gdbus(first, "org.vantor.IWorkspace.Write"));
    const std::string url = server.url("/Data/Upload.ashx");
    const std::string refused = gdbus(content, "org.vantor.IContent.Upload", {url});
    EXPECT_NE(refused.find("0x80004005 Vantor.Content.1: Untrusted Url: " + url), std::string::npos) << refused;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(VantorAutomation, ASecondPlayGameResetsTheUntouchedPlaceInTheSameWindow) {
    auto vantor = startServer({"/Automation", "--diagnostics"});
    const std::string app = newApp();
    ASSERT_FALSE(pathIn(gdbus(app, "org.vantor.IApp.CreateGame", {"2"})).empty());
    const auto frames = [this] {
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        return std::count_if(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "MDICLIENT"; });
    };
    EXPECT_EQ(frames(), 1);
    // The second call resets the same play document: nothing in the new
    // place was edited (its camera only framed it), so nothing asks to be
    // saved, and the fresh game answers in the one window.
    const std::string reply = gdbus(app, "org.vantor.IApp.CreateGame", {"2"});
    const std::string again = pathIn(reply);
    ASSERT_FALSE(again.empty()) << reply << err();
    EXPECT_EQ(frames(), 1);
    EXPECT_EQ(gdbus(again, "org.vantor.IWorkspace.ExecScript", {"return #workspace:GetChildren() >= 0", "@a(qv) []"}),
              "([(uint16 11, <true>)],)\n");
}

TEST_F(VantorAutomation, RegserverWritesTheClassesAndTheServiceFileAndUnregserverTakesThemAway) {
    const std::string registry = home.path + "/config/Vantor/registry.reg";
    const std::string service = home.path + "/data/dbus-1/services/org.vantor.Automation.service";
    EXPECT_EQ(start({"/Regserver"})->wait(std::chrono::seconds(120)), 0) << err();
    const std::string written = readBytes(registry);
    EXPECT_NE(written.find("[HKEY_CLASSES_ROOT\\Vantor.App\\CurVer]\n@=\"Vantor.App.2\""), std::string::npos)
        << written;
    EXPECT_NE(written.find("[HKEY_CLASSES_ROOT\\Vantor.App\\CLSID]"), std::string::npos);
    EXPECT_EQ(readBytes(service), std::string("[D-BUS Service]\nName=org.vantor.Automation\nExec=") +
                                      std::filesystem::canonical(VANTOR_PROGRAM).string() + " /Automation\n");
    EXPECT_EQ(start({"/Unregserver"})->wait(std::chrono::seconds(120)), 0) << err();
    const std::string left = readBytes(registry);
    EXPECT_EQ(left.find("Vantor.App"), std::string::npos) << left;
    EXPECT_EQ(left.find("{EEC6B245-01BE-4A51-92BA-2AFDAF97581B}"), std::string::npos);
    EXPECT_NE(left.find("[HKEY_CLASSES_ROOT\\AppID]"), std::string::npos) << left;
    EXPECT_FALSE(std::filesystem::exists(service));
}

// Waits until the text of a file matches; the first group of the match, or
// empty when it never does.
// Without a display the automation server serves nothing: its objects
// open windows. It says so, naming the display, and ends with status 1.
TEST_F(VantorAutomation, WithoutADisplayTheServerSaysItNeedsOneAndEnds) {
    const struct {
        const char* what;
        const char* display;
        const char* said;
    } cases[] = {
        {"no DISPLAY", "", "vantor: error: there is no X display (DISPLAY is not set); "},
        {"a display that does not answer", ":987", "vantor: error: the X display \":987\" cannot be opened; "},
    };
    for (const auto& c : cases) {
        environment["DISPLAY"] = c.display;
        auto vantor = start({"/Automation"});
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 1) << c.what << ": " << err();
        EXPECT_NE(err().find(c.said), std::string::npos) << c.what << ": " << err();
        EXPECT_NE(err().find("the automation server (/Automation) need"), std::string::npos) << c.what;
    }
}

std::string waitForText(const std::string& file, const std::string& pattern, int seconds = 120) {
    const std::regex wanted(pattern);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::smatch found;
        const std::string text = readBytes(file);
        if (std::regex_search(text, found, wanted))
            return found.size() > 1 ? found[1].str() : found[0].str();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::string();
}

// A UDP port of the loopback address that nothing listens on now.
int freeUdpPort() { return testing_support::unusedLoopbackPort(SOCK_DGRAM); }

// The pixels of RGB rows near the bricks place's red brick (bright red,
// 196 40 28) as the game draws it, lit or in shade.
int brickRedPixels(const std::vector<std::uint8_t>& rgb) {
    int red = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] > 140 && rgb[i + 1] < 90 && rgb[i + 2] < 90)
            ++red;
    return red;
}

// The server runs without a display; a player joins it on the display, is
// counted by the server's script, sees the red brick, sees a brick the
// server moves, and is told when the server goes.
TEST_F(VantorProgram, AServerWithoutADisplayServesAPlayerWhoSeesItsBricksAndItsEnd) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    std::map<std::string, std::string> headless = environment;
    headless["DISPLAY"] = "";
    const std::string serverOut = home.path + "/server-out.txt";
    const std::string serverScript =
        "local players = game:GetService('Players') "
        "players.PlayerAdded:connect(function() "
        "print('server sees ' .. #players:GetPlayers() .. ' player') "
        "delay(2, function() workspace.Brick2.Position = Vector3.new(4, 0.6, -8) end) end)";
    Process server({VANTOR_PROGRAM, "--server", place, "--port", "0", "-Script", serverScript}, headless, serverOut,
                   home.path + "/server-err.txt");
    const std::string port = waitForText(serverOut, R"(serving (\d+)\n)");
    ASSERT_FALSE(port.empty()) << readBytes(home.path + "/server-err.txt");
    ASSERT_NE(port, "0");
    const std::string address = "127.0.0.1:" + port;
    const std::string playerScript =
        "delay(0, function() while true do wait(0.2) local b = workspace:FindFirstChild('Brick2') "
        "if b and b.Position.z < -7 then print('the player sees the move') return end end end)";
    auto player = start({"--join", address, "--diagnostics", "-Script", playerScript});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "connected " + address + "\n").empty()) << err();
    EXPECT_FALSE(waitForText(serverOut, "server sees 1 player\n").empty()) << readBytes(serverOut);
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "the player sees the move\n").empty()) << out();

    // The game window shows the server's red brick (bright red, 196 40 28).
    // The first frames may come after the window (a loaded machine): the
    // window is looked at until it shows the brick, up to a bound only a
    // view that never draws reaches.
    ASSERT_NE(gameWindow(waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; })), nullptr);
    const std::string shot = home.path + "/game.png";
    std::vector<std::uint8_t> rgb;
    const auto drawBound = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    do {
        vntui({"wait-idle", "500"});  // never idle while the game runs
        vntui({"snapshot", "--id", "1", shot});
        int width = 0, height = 0;
        ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb)) << err();
    } while (brickRedPixels(rgb) <= 50 && std::chrono::steady_clock::now() < drawBound);
    EXPECT_GT(brickRedPixels(rgb), 50);
    // A player's window is in play mode: no command bars.
    EXPECT_EQ(vntui({"bars"}), "");

    // The server ends in order and the player hears of it.
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(std::chrono::seconds(60)), 0) << readBytes(home.path + "/server-err.txt");
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "disconnected " + address + "\n").empty()) << out();
    player->signal(SIGTERM);
    EXPECT_EQ(player->wait(std::chrono::seconds(60)), 0) << err();
}

// A point of the screen up to 12 pixels beside `view` (its rectangle's
// right and bottom are past its last pixels): to its right or left first
// (where the play layout's held mouse turned the camera rather than let
// the pointer go), else below or above it; false when the view fills the
// screen.
bool pointBesideTheView(Display* display, const Window& view, int* x, int* y) {
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const int* r = view.rect;
    const int cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
    const std::pair<int, int> candidates[] = {{std::min(r[2] + 11, width - 1), cy},
                                              {std::max(r[0] - 12, 0), cy},
                                              {cx, std::min(r[3] + 11, height - 1)},
                                              {cx, std::max(r[1] - 12, 0)}};
    for (const auto& c : candidates)
        if (c.first < r[0] || c.first >= r[2] || c.second < r[1] || c.second >= r[3]) {
            *x = c.first;
            *y = c.second;
            return true;
        }
    return false;
}

// The 3D view holds the pointer only for a drag: after a click in the
// studio's view or a game's, a pointer that moves on by absolute positions
// (a tablet's, a remote or virtual machine's, here the X server's test
// extension) leaves the view and stays where it was put, and no grab keeps
// it from another client.
TEST_F(VantorProgram, TheViewLetsThePointerGoAfterAClick) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the studio's view", {place, "--diagnostics"}},
        {"a game's view", {"--play", place, "--diagnostics"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vantor = start(c.arguments);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        const Window* view = gameWindow(seen);
        ASSERT_NE(view, nullptr) << err();
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        int outX = 0, outY = 0;
        ASSERT_TRUE(pointBesideTheView(display, *view, &outX, &outY));
        // A click in the sky near the view's top.
        const int x = (view->rect[0] + view->rect[2]) / 2, y = view->rect[1] + 20;
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
        vntui({"wait-idle", "2000"});
        // The pointer goes out in steps, as a tablet moves it, each step
        // handled before the next; it stays where it was put.
        for (int step = 1; step <= 10; ++step) {
            XTestFakeMotionEvent(display, -1, x + (outX - x) * step / 10, y + (outY - y) * step / 10, 0);
            XSync(display, False);
            vntui({"wait-idle", "500"});
        }
        ::Window root = 0, child = 0;
        int rx = -1, ry = -1, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
        EXPECT_EQ(std::make_pair(rx, ry), std::make_pair(outX, outY));
        // No grab holds the pointer: another client takes it.
        EXPECT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                               GrabModeAsync, None, None, CurrentTime),
                  GrabSuccess);
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        vantor->signal(SIGTERM);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    }
    XCloseDisplay(display);
}

TEST_F(VantorProgram, PlayingAPlaceAloneGivesTheLocalPlayerACharacter) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({"--play", place, "-Script",
                         "delay(0, function() local p = game:GetService('Players') while not (p.LocalPlayer and "
                         "p.LocalPlayer.Character) do wait(0.2) end print('playing as ' .. p.LocalPlayer.Name) end)"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "playing as Player\n").empty()) << out() << err();
    // The game changed the place; a signal closes it without saving.
    vantor->signal(SIGINT);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_EQ(readBytes(place), readBytes(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl"));
}

// Escape typed at the keyboard in a played game (after a click on its view,
// as a player gives it the keyboard) pauses the game and leaves the
// program answering: it lists its windows, counts its frames, and a close
// signal ends it in order.
TEST_F(VantorProgram, EscapeTypedInAPlayedGameLeavesItAnswering) {
    const std::string place = home.path + "/two_spawns.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/two_spawns.vntl", place);
    auto vantor = start({"--play", place, "--diagnostics"});
    const auto drawn = [&] {
        std::smatch m;
        const std::string text = vntui({"frames"});
        return std::regex_search(text, m, std::regex(R"(frames drawn=(\d+))")) ? std::stol(m[1]) : -1L;
    };
    ASSERT_TRUE(waitUntil([&] { return drawn() > 0; })) << err();
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const Window* game = gameWindow(seen);
    ASSERT_NE(game, nullptr) << vntui({"windows"});
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," +
                        std::to_string((game->rect[1] + game->rect[3]) / 2)});
    for (int i = 0; i < 2; ++i) {
        vntui({"key", "Escape"});
        EXPECT_GE(drawn(), 0) << "the channel stopped answering after Escape " << i;
        EXPECT_FALSE(windows().empty()) << readBytes(home.path + "/vntui-err.txt");
    }
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Closing on SIGTERM is in order at any moment: a signal that comes while
// the program's libraries start (one of them starting a thread) waits for
// the program; later, the game server stops as asked.
TEST_F(VantorProgram, ASignalClosesAServerInOrderFromItsFirstInstant) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    const std::string loaded = home.path + "/library-started";
    for (const SignalMoment moment : {SignalMoment::LibraryStart, SignalMoment::SecondAfterStart}) {
        const bool early = moment == SignalMoment::LibraryStart;
        SCOPED_TRACE(early ? "while a library starts" : "a second after serving");
        prepareForSignal(moment, loaded);
        auto server = start({"--server", place, "--port", "0", "--headless"});
        ASSERT_TRUE(awaitSignalMoment(moment, loaded, [&] {
            return !waitForText(home.path + "/out.txt", "serving \\d+\n").empty();
        })) << err();
        server->signal(SIGTERM);
        EXPECT_EQ(server->wait(std::chrono::seconds(120)), 0) << err();
        EXPECT_NE(err().find("Closing on signal 15"), std::string::npos) << err();
    }
}

// The developers' host with a window closes in order on SIGTERM at any
// moment too: while its libraries start (the signal waits for the game to
// start, then ends it) and while the window waits for its messages.
TEST_F(VantorProgram, ASignalClosesTheWindowedHostInOrderFromItsFirstInstant) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    const std::string loaded = home.path + "/library-started";
    for (const SignalMoment moment : {SignalMoment::LibraryStart, SignalMoment::SecondAfterStart}) {
        const bool early = moment == SignalMoment::LibraryStart;
        SCOPED_TRACE(early ? "while a library starts" : "a second after the window shows");
        prepareForSignal(moment, loaded);
        auto host = start({place, "--window", "320x240", "--seconds", "100000", "--diagnostics"}, VNTHOST_PROGRAM);
        ASSERT_TRUE(awaitSignalMoment(moment, loaded, [&] {
            return !waitForWindow([](const Window& w) { return w.text == "Game"; }).empty();
        })) << err();
        host->signal(SIGTERM);
        EXPECT_EQ(host->wait(std::chrono::seconds(120)), 0) << err();
        // The summary of the game that was stopped.
        EXPECT_NE(out().find("Parts in the world: 3\n"), std::string::npos) << out() << err();
    }
}

// The web engine's processes start as from a shell, with no signal
// blocked, although the studio blocks the close signals in all its
// threads: a signal sent to one of them ends it.
TEST_F(VantorProgram, TheWebEnginesProcessesStartWithNoSignalBlocked) {
    auto vantor = start({"--diagnostics", "-BaseUrl", server.url("")});
    std::vector<pid_t> engine;
    ASSERT_TRUE(waitUntil([&] {
        engine.clear();
        DIR* proc = opendir("/proc");
        for (dirent* entry = proc ? readdir(proc) : nullptr; entry; entry = readdir(proc)) {
            const std::string pid = entry->d_name;
            if (std::atoi(pid.c_str()) > 0 &&
                readBytes("/proc/" + pid + "/environ").find("HOME=" + home.path + '\0') != std::string::npos &&
                readBytes("/proc/" + pid + "/cmdline").find("WebKit") != std::string::npos)
                engine.push_back(static_cast<pid_t>(std::atoi(pid.c_str())));
        }
        if (proc)
            closedir(proc);
        return !engine.empty();
    })) << err();
    // Neither close signal is blocked in any of them. A process blocks every
    // signal for a moment while it makes a thread, so the mask is read
    // until that moment has passed; a block it inherited stays.
    const auto closeSignalsBlocked = [](pid_t pid) {
        const std::string status = readBytes("/proc/" + std::to_string(pid) + "/status");
        std::smatch blocked;
        if (!std::regex_search(status, blocked, std::regex("SigBlk:\\s*([0-9a-f]+)")))
            return false;  // gone
        const unsigned long long mask = std::stoull(blocked[1], nullptr, 16);
        return (mask & ((1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)))) != 0;
    };
    for (const pid_t pid : engine)
        EXPECT_TRUE(waitUntil([&] { return !closeSignalsBlocked(pid); }))
            << "process " << pid << "\n"
            << readBytes("/proc/" + std::to_string(pid) + "/status");
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// A studio closed by a signal keeps its modified place as a recovery copy,
// whether the signal came as its libraries started or once its window
// showed.
TEST_F(VantorProgram, ATerminatedStudioKeepsItsModifiedPlaceAsARecoveryCopy) {
    const std::string place = home.path + "/bricks.vntl";
    const std::string loaded = home.path + "/library-started";
    const std::string copy = home.path + "/data/Vantor/Test/Recovery-bricks.vntl";
    for (const SignalMoment moment : {SignalMoment::SecondAfterStart, SignalMoment::LibraryStart}) {
        const bool early = moment == SignalMoment::LibraryStart;
        SCOPED_TRACE(early ? "while a library starts" : "a second after the window shows");
        std::filesystem::remove(copy);
        std::filesystem::remove_all(home.path + "/data/Vantor/logs");
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place,
                                   std::filesystem::copy_options::overwrite_existing);
        prepareForSignal(moment, loaded);
        auto vantor = start({place, "--diagnostics", "-Script", "workspace.Brick1.Name = 'Renamed'"});
        ASSERT_TRUE(awaitSignalMoment(moment, loaded, [&] {
            return !waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; }).empty();
        })) << err();
        vantor->signal(SIGTERM);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(120)), 0) << err();
        EXPECT_NE(readBytes(copy).find("Renamed"), std::string::npos) << err();
        EXPECT_NE(mainLog().find(copy), std::string::npos);
        // The place itself is as it was: nothing was saved over it unasked.
        EXPECT_EQ(readBytes(place).find("Renamed"), std::string::npos);
    }
}

// A signal reaches the studio inside any message loop: here the message
// box that reports a place that does not open, which waits for an answer.
TEST_F(VantorProgram, ASignalClosesTheStudioWhileAMessageBoxWaits) {
    auto vantor = start({home.path + "/missing.vntl", "--diagnostics"});
    ASSERT_FALSE(waitForWindow([](const Window& w) { return w.cls == "#32770"; }).empty()) << err();
    vantor->signal(SIGTERM);
    // Start-up failed (the place did not open): status 1, in order.
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 1) << err();
    EXPECT_NE(err().find("Closing on signal 15"), std::string::npos) << err();
}

// A player whose join fails is told why in a message box and the program
// ends with status 1 once the box is answered: a server that does not
// answer (nothing listens on the port), and a server of another version,
// which refuses the connection.
TEST_F(VantorProgram, AFailedJoinSaysWhyAndEndsWithStatusOne) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    const struct {
        const char* name;
        bool otherVersion;  // a server of another version listens; else nothing does
        const char* cause;
    } cases[] = {
        {"nothing listens", false, "the server is not answering"},
        {"another version", true, "the server refused this program's version or password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Process> server;
        std::string port = std::to_string(freeUdpPort());
        if (c.otherVersion) {
            server =
                std::make_unique<Process>(std::vector<std::string>{VNTHOST_PROGRAM, place, "--server", "0", "--version",
                                                                   "another version", "--seconds", "100000"},
                                          environment, home.path + "/server-out.txt", home.path + "/server-err.txt");
            port = waitForText(home.path + "/server-out.txt", R"(listening (\d+)\n)");
            ASSERT_FALSE(port.empty()) << readBytes(home.path + "/server-err.txt");
        }
        // The game's script prints what the game window shows.
        const std::string shown = "local function seen(c) if c.className == 'Message' then print('shown: ' .. c.Text) "
                                  "end end for _, c in ipairs(workspace:GetChildren()) do seen(c) end "
                                  "workspace.ChildAdded:connect(seen)";
        auto player = start({"--join", "127.0.0.1:" + port, "--diagnostics", "-Script", shown});
        const std::vector<Window> seen =
            waitForWindow([&](const Window& w) { return w.text.find(std::string(c.cause)) != std::string::npos; });
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Window& w) {
            return w.text.find(c.cause) != std::string::npos;
        })) << err();
        // The window says it in the same words, not by the code's name.
        const std::string said = "Could not join the game at 127.0.0.1:" + port + ": " + c.cause + ".";
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Window& w) { return w.text == said; }));
        EXPECT_TRUE(waitUntil([&] { return out().find("shown: " + said + "\n") != std::string::npos; })) << out();
        EXPECT_EQ(out().find("shown: Could not connect"), std::string::npos) << out();
        EXPECT_TRUE(answerMessageBox("return"));
        EXPECT_EQ(player->wait(std::chrono::seconds(60)), 1) << err();
        if (server)
            server->terminate();
    }
}

// The developers' host's client joins the program's server with no flag
// about the version: both send and expect the build's version.
TEST_F(VantorProgram, TheHostsClientJoinsTheProgramsServer) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto server = start({"--server", place, "--port", "0", "--headless"});
    const std::string port = waitForText(home.path + "/out.txt", R"(serving (\d+)\n)");
    ASSERT_FALSE(port.empty()) << err();
    Process client({VNTHOST_PROGRAM, "--client", "127.0.0.1:" + port, "--seconds", "1"}, environment,
                   home.path + "/client-out.txt", home.path + "/client-err.txt");
    EXPECT_EQ(client.wait(std::chrono::seconds(120)), 0) << readBytes(home.path + "/client-out.txt");
    EXPECT_NE(readBytes(home.path + "/client-out.txt").find("connected 127.0.0.1:" + port + "\n"), std::string::npos)
        << readBytes(home.path + "/client-out.txt");
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(std::chrono::seconds(60)), 0) << err();
}

// The processes the studio started for this test (its home is theirs).
std::vector<pid_t> processesOfHome(const std::string& home) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    for (dirent* entry = proc ? readdir(proc) : nullptr; entry; entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        const std::string environ = readBytes("/proc/" + std::string(entry->d_name) + "/environ");
        if (environ.find(std::string("HOME=") + home + '\0') != std::string::npos &&
            readBytes("/proc/" + std::string(entry->d_name) + "/cmdline").find("-script") != std::string::npos)
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}

TEST_F(VantorProgram, StartServerThenStartPlayerConnectWithoutAWebService) {
    // The test launches' port; another program on it would answer instead.
    const testing_support::PortLock port(53640);
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53640);
    const bool taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    close(probe);
    if (taken)
        GTEST_SKIP() << "port 53640 is in use";
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The started programs write to the studio's own output.
    vntui({"command", "33032"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "serving 53640\n").empty()) << out() << err();
    vntui({"command", "33033"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "connected 127.0.0.1:53640\n").empty()) << out() << err();
    const std::vector<pid_t> started = processesOfHome(home.path);
    EXPECT_EQ(started.size(), 2u);
    for (pid_t pid : started)
        kill(pid, SIGTERM);
    for (pid_t pid : started)
        for (int i = 0; i < 600 && kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, BadGameSwitchesEndWithAUsageErrorAndHelpWritesNoLog) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"--port", "70000", "--server", "x.vntl"}, 2, "vantor: --port needs a whole number from 0 to 65535: 70000"},
        {{"--join", "127.0.0.1"}, 2, "vantor: --join needs HOST:PORT: 127.0.0.1"},
        {{"--play", "a.vntl", "--server", "b.vntl"},
         2,
         "vantor: --server cannot go with another of --server, --join and --play"},
        {{"--server", home.path + "/missing.vntl", "--headless"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(start(c.arguments)->wait(std::chrono::seconds(120)), c.status) << err();
        if (!c.firstLine.empty())
            EXPECT_EQ(err().substr(0, err().find('\n')), c.firstLine);
    }
    EXPECT_EQ(start({"--help"})->wait(std::chrono::seconds(60)), 0);
    EXPECT_NE(out().find("vantor --server PLACE [--port N] [--headless]"), std::string::npos) << out();
    EXPECT_NE(out().find("/Regserver"), std::string::npos);
    std::filesystem::remove_all(home.path + "/data/Vantor/logs");
    EXPECT_EQ(start({"--help", "--server", "x.vntl"})->wait(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(std::filesystem::exists(home.path + "/data/Vantor/logs"));

    // A server that does not answer: the join says so and stays until
    // closed, then ends with the failed join's status.
    const std::string address = "127.0.0.1:" + std::to_string(freeUdpPort());
    auto player = start({"--join", address});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "connection to " + address + " failed: ").empty())
        << out() << err();
    player->signal(SIGTERM);
    EXPECT_EQ(player->wait(std::chrono::seconds(60)), 1) << err();
}

// The top-level window of the display whose title holds `part`, as a user
// at the display sees it (its children drawn in): RGB rows; false when no
// such window shows.
bool topLevelPicture(const std::string& part, std::vector<std::uint8_t>* rgb) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const ::Window shown = testing_support::shownTopLevel(display, part);
    XWindowAttributes a{};
    XImage* image = shown && XGetWindowAttributes(display, shown, &a)
                        ? XGetImage(display, shown, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)
                        : nullptr;
    const bool taken = image != nullptr;
    if (taken) {
        rgb->clear();
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgb->push_back(std::uint8_t((pixel & image->red_mask) >> 16));
                rgb->push_back(std::uint8_t((pixel & image->green_mask) >> 8));
                rgb->push_back(std::uint8_t(pixel & image->blue_mask));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return taken;
}

// Play Solo without a web service: the studio saves a test copy of the
// place and starts a second program on it that runs the shipped visit
// script, whose game runs the place's scripts, gives the local player a
// character and shows the place.
TEST_F(VantorProgram, PlaySoloStartsAGameOfTheOpenPlace) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    // A script of the place: it runs only once the game runs.
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Source = \"local p = game:GetService('Players') "
                         "while not (p.LocalPlayer and p.LocalPlayer.Character) do wait(0.2) end "
                         "print('solo game as ' .. p.LocalPlayer.Name)\" s.Parent = workspace"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The studio's own place does not run.
    EXPECT_EQ(out().find("solo game as"), std::string::npos);
    // The started program writes to the studio's own output.
    vntui({"command", "33028"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "solo game as Player\n").empty()) << out() << err();
    EXPECT_TRUE(std::filesystem::exists(home.path + "/data/Vantor/Test/Visit.vntl"));
    const std::vector<pid_t> started = processesOfHome(home.path);
    EXPECT_EQ(started.size(), 1u);
    // Its window shows the place's red brick.
    int red = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::vector<std::uint8_t> rgb; red <= 50 && std::chrono::steady_clock::now() < end;) {
        if (topLevelPicture("Visit", &rgb))
            red = brickRedPixels(rgb);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_GT(red, 50);
    for (pid_t pid : started)
        kill(pid, SIGTERM);
    for (pid_t pid : started)
        for (int i = 0; i < 600 && kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace vantor_x11
