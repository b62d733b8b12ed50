// The studio's frame: its bars and panes, the command box, the fill palette, full screen, the status bar, the
// statistics, Insert Object, the settings dialog, the script editor, the login renewer and the chat bar.
#include "studio/frame/VantorProgram.h"

namespace vantor_x11 {

// One line of `vntui bars` or `vntui panes`: what it names, whether it
// shows, where it docks and its rectangle on the screen.
struct Furniture {
    std::string name;
    bool visible = false;
    std::string dock;
    int rect[4] = {0, 0, 0, 0};
};

// (A line may end in more fields, such as a control's drawn enabled state.)
std::map<std::string, Furniture> parseFurniture(const std::string& listing) {
    std::map<std::string, Furniture> found;
    const std::regex bar(R"re(bar "([^"]*)" visible=([01]) dock=(\w+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)(?: .*)?)re");
    const std::regex pane(R"re(pane (\d+) "([^"]*)" visible=([01]) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)(?: .*)?)re");
    const std::regex control(R"re(control (\d+) type=(\w+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)(?: .*)?)re");
    std::istringstream lines(listing);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        Furniture f;
        int first = 0;
        if (std::regex_match(text, m, bar)) {
            f = Furniture{m[1], m[2] == "1", m[3]};
            first = 4;
        } else if (std::regex_match(text, m, pane)) {
            f = Furniture{m[1].str() + " " + m[2].str(), m[3] == "1", ""};
            first = 4;
        } else if (std::regex_match(text, m, control)) {
            f = Furniture{"control " + m[1].str(), true, m[2]};
            first = 3;
        } else {
            continue;
        }
        for (int i = 0; i < 4; ++i)
            f.rect[i] = std::stoi(m[first + i]);
        found[f.name] = f;
    }
    return found;
}

std::string centreOf(const Furniture& f) {
    return std::to_string((f.rect[0] + f.rect[2]) / 2) + "," + std::to_string((f.rect[1] + f.rect[3]) / 2);
}

// The names of the top-level X windows on the display (the programs' own
// windows, in a window manager's frames).
std::vector<std::string> topLevelTitles() {
    std::vector<std::string> titles;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return titles;
    const testing_support::GoneWindowsTolerated tolerated;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(display, testing_support::clientOfTopLevel(display, children[i]), &name) && name) {
                titles.push_back(name);
                XFree(name);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return titles;
}

class VantorFrame : public VantorProgram {
protected:
    // Starts the bricks place with a script of the game's own; the windows
    // once the frame and its bars are up.
    std::unique_ptr<Process> startBricks(const std::string& script = "") {
        const std::string place = home.path + "/bricks.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
        std::vector<std::string> arguments{place, "--diagnostics"};
        if (!script.empty()) {
            arguments.push_back("-Script");
            arguments.push_back(script);
        }
        auto vantor = start(arguments);
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        return vantor;
    }
    std::map<std::string, Furniture> bars(bool controls = false) {
        return parseFurniture(
            vntui(controls ? std::vector<std::string>{"bars", "--controls"} : std::vector<std::string>{"bars"}));
    }
    std::map<std::string, Furniture> panes() { return parseFurniture(vntui({"panes"})); }
    std::string layoutFile() const { return home.path + "/data/Vantor/IDESettings.xml"; }
    const Window* mdiClient() {
        static std::vector<Window> last;
        last = windows();
        for (const Window& w : last)
            if (w.cls == "MDICLIENT")
                return &w;
        return nullptr;
    }
    std::vector<Window> seen;
};

TEST_F(VantorFrame, AFreshStartShowsTheFiveBarsAndExplorerAndPropertiesOnTheRight) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::map<std::string, Furniture> shown = bars();
    for (const char* title : {"Menu Bar", "Standard", "Test", "Mouse", "Camera"}) {
        SCOPED_TRACE(title);
        ASSERT_EQ(shown.count(title), 1u);
        EXPECT_TRUE(shown.at(title).visible);
        EXPECT_EQ(shown.at(title).dock, "top");
    }
    ASSERT_EQ(shown.count("Command"), 1u);
    EXPECT_FALSE(shown.at("Command").visible);
    EXPECT_EQ(shown.at("Command").dock, "bottom");
    const Furniture &standard = shown.at("Standard"), &test = shown.at("Test"), &mouse = shown.at("Mouse");
    EXPECT_EQ(test.rect[1], standard.rect[1]);
    EXPECT_EQ(mouse.rect[1], test.rect[1]);
    EXPECT_GE(test.rect[0], standard.rect[2]);
    EXPECT_GE(mouse.rect[0], test.rect[2]);

    const std::map<std::string, Furniture> docked = panes();
    ASSERT_EQ(docked.size(), 2u) << vntui({"panes"});
    const Furniture &explorer = docked.at("194 Explorer"), &properties = docked.at("193 Properties");
    EXPECT_TRUE(explorer.visible);
    EXPECT_TRUE(properties.visible);
    EXPECT_GT(explorer.rect[0], 640);
    EXPECT_EQ(properties.rect[0], explorer.rect[0]);
    EXPECT_GE(properties.rect[1], explorer.rect[3]);
    // The X window's title names the program, then the place.
    const std::vector<std::string> titles = topLevelTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Vantor - bricks.vntl"), titles.end());
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheTestBarsButtonsRunPauseAndResetTheGame) {
    auto vantor = startBricks("game:GetService('RunService').Stepped:connect(function() "
                              "if not said then said = true print('running') end end)");
    ASSERT_FALSE(seen.empty()) << err();
    const std::map<std::string, Furniture> controls = bars(true);
    for (const char* id : {"control 32966", "control 32967", "control 32968"})
        ASSERT_EQ(controls.count(id), 1u) << id;
    vntui({"click", centreOf(controls.at("control 32966"))});
    waitUntil([&] { return out().find("running") != std::string::npos; });
    EXPECT_NE(out().find("running"), std::string::npos) << err();
    EXPECT_EQ(vntui({"command-ui", "32966"}), "enabled 0 checked 0 text \"\"\n");
    vntui({"click", centreOf(controls.at("control 32967"))});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32966"}), "enabled 1 checked 0 text \"\"\n");
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"click", centreOf(controls.at("control 32968"))});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 0 checked 0 text \"\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// As a user: View, Toolbars, Command shows the "Command" bar; a line of
// Lua typed in its box runs in the place on Enter, and the Output pane
// shows the echoed line and what it printed.
TEST_F(VantorFrame, ALineTypedInTheCommandBoxRunsAndTheOutputPaneShowsIt) {
    environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"command", "32927"});
    std::string output;
    ASSERT_TRUE(waitUntil([&] { return !(output = webViewWith("uri=\"res://vantor/134\"")).empty(); }))
        << vntui({"web"});
    // The Toolbars list ends with the hidden "Command" bar.
    for (const char* key : {"alt+v", "t", "up", "return"}) {
        vntui({"key", key});
        vntui({"wait-idle", "1000"});  // never idle while a menu is open
    }
    settle();
    ASSERT_TRUE(bars().at("Command").visible) << vntui({"bars"});
    const std::map<std::string, Furniture> controls = bars(true);
    ASSERT_EQ(controls.count("control 32963"), 1u) << vntui({"bars", "--controls"});
    const Furniture& box = controls.at("control 32963");
    // The edit field is at the box's right end, after its caption.
    vntui({"click", std::to_string(box.rect[2] - 8) + "," + std::to_string((box.rect[1] + box.rect[3]) / 2)});
    settle();
    for (const char* key : {"p", "r", "i", "n", "t", "shift+9", "6", "shift+8", "7", "shift+0", "return"})
        vntui({"key", key});
    settle();
    EXPECT_TRUE(waitUntil([&] {
        const std::string printed = out();
        const std::size_t echo = printed.find("> print(6*7)");
        return echo != std::string::npos && printed.find("42", echo) != std::string::npos;
    })) << out()
        << err();
    const std::string text = "document.getElementById('output').textContent";
    EXPECT_TRUE(waitUntil([&] {
        const std::string shown = vntui({"web-eval", output, text});
        return shown.find("> print(6*7)") != std::string::npos && shown.find("42") != std::string::npos;
    })) << vntui({"web-eval", output, text});
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, GameLayoutTakesTheBarsAndPanesAwayAndBringsThemBack) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::string barsBefore = vntui({"bars"}), panesBefore = vntui({"panes"});
    const Window* client = mdiClient();
    ASSERT_NE(client, nullptr);
    const int studioWidth = client->rect[2] - client->rect[0], studioHeight = client->rect[3] - client->rect[1];
    EXPECT_FALSE(std::filesystem::exists(layoutFile()));

    vntui({"command", "33013"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"bars"}), "");
    EXPECT_EQ(vntui({"panes"}), "");
    client = mdiClient();
    ASSERT_NE(client, nullptr);
    // The game takes the room of the bars, the panes and the status bar.
    EXPECT_GT(client->rect[2] - client->rect[0], studioWidth + 200);
    EXPECT_GT(client->rect[3] - client->rect[1], studioHeight + 60);
    // Leaving studio mode wrote the layout, root "IDE" with its sections.
    const std::string saved = readBytes(layoutFile());
    std::size_t at = 0;
    for (const char* section : {"<IDE", "\n\t<CommandBars>", "\n\t<Shortcuts", "\n\t<Options", "\n\t<DockingPane"}) {
        at = saved.find(section, at);
        EXPECT_NE(at, std::string::npos) << section << " in " << saved.substr(0, 200);
    }

    vntui({"command", "33013"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"bars"}), barsBefore);
    EXPECT_EQ(vntui({"panes"}), panesBefore);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, APickInTheFillPaletteSetsTheFillColourAndPicksTheFillTool) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::map<std::string, Furniture> controls = bars(true);
    ASSERT_EQ(controls.count("control 32832"), 1u);
    const Furniture& fill = controls.at("control 32832");
    EXPECT_EQ(vntui({"command-ui", "32832"}), "enabled 1 checked 0 text \"\"\n");
    // The drop-down opens from the button's arrow, below the button.
    vntui({"click", std::to_string(fill.rect[2] - 4) + "," + std::to_string((fill.rect[1] + fill.rect[3]) / 2)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const Window* popup = nullptr;
    const std::vector<Window> open = windows();
    for (const Window& w : open)
        if (w.parent != "0x0" && w.rect[1] >= fill.rect[3] - 2 && w.rect[0] == fill.rect[0] && w.text.empty() &&
            w.rect[2] - w.rect[0] >= 260)
            popup = &w;
    ASSERT_NE(popup, nullptr) << vntui({"windows"});
    // Bright red (21) is the sixth palette colour: first row, sixth cell
    // of 32 pixels inside the grid's 2-pixel border.
    vntui({"click", std::to_string(popup->rect[0] + 4 + 5 * 32 + 16) + "," + std::to_string(popup->rect[1] + 4 + 16)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32832"}), "enabled 1 checked 1 text \"\"\n");
    // The button's colour strip (under its icon) shows the new colour.
    const std::string shot = home.path + "/fill.png";
    vntui({"snapshot", "--title", "Vantor - bricks.vntl", shot});
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb));
    const int commandWidth = fill.rect[2] - fill.rect[0] - 11;
    const int x = fill.rect[0] + commandWidth / 2, y = (fill.rect[1] + fill.rect[3]) / 2 + 8 - 1;
    ASSERT_TRUE(x < width && y < height);
    const std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    EXPECT_EQ(std::vector<int>({pixel[0], pixel[1], pixel[2]}), std::vector<int>({196, 40, 27}));
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The bars' look follows the user's choice of command-bar theme: the
// desktop's visual styles (3) draw the band the top bars sit on in the
// desktop theme's colours, or in the classic face when the user switched
// the styles off; the 2007 look (5) draws it from the image set the
// program ships, with no line in the log about a missing set.
TEST_F(VantorFrame, TheBarsDrawTheDesktopThemeOrTheShippedImageSet) {
    const std::string registry = home.path + "/config/Vantor/registry.reg";
    const std::string original = readBytes(registry);
    struct Case {
        int theme;
        int styles;
        std::vector<int> face;  // empty: anything but the classic face
    };
    const std::vector<int> classicFace{212, 208, 200};
    const Case cases[] = {{3, 1, {}}, {3, 0, classicFace}, {5, 1, {191, 214, 244}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("theme " + std::to_string(c.theme) + " styles " + std::to_string(c.styles));
        char settings[256];
        std::snprintf(settings, sizeof settings,
                      "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n\"CommandBarTheme\"=dword:%08x\n"
                      "\n[HKEY_CURRENT_USER\\Control Panel\\Appearance]\n\"VisualStyles\"=dword:%08x\n",
                      c.theme, c.styles);
        std::ofstream(registry, std::ios::trunc) << original << settings;
        std::filesystem::remove_all(home.path + "/data/Vantor");
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", home.path + "/bricks.vntl",
                                   std::filesystem::copy_options::overwrite_existing);
        auto vantor = start({home.path + "/bricks.vntl", "--diagnostics"});
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        const std::map<std::string, Furniture> shown = bars();
        ASSERT_EQ(shown.count("Standard"), 1u);
        const Furniture& standard = shown.at("Standard");
        const std::string shot = home.path + "/bars.png";
        vntui({"snapshot", "--title", "Vantor - bricks.vntl", shot});
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb));
        // The top dock bar beyond the last bar of the Standard row.
        const int x = width - 40, y = (standard.rect[1] + standard.rect[3]) / 2;
        ASSERT_TRUE(x > standard.rect[2] && y < height);
        const std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        const std::vector<int> face{pixel[0], pixel[1], pixel[2]};
        if (c.face.empty())
            EXPECT_NE(face, classicFace);
        else
            EXPECT_EQ(face, c.face);
        closeMainFrame(seen);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
        EXPECT_EQ(out().find("No theme image set"), std::string::npos) << out();
        EXPECT_EQ(err().find("No theme image set"), std::string::npos) << err();
    }
}

TEST_F(VantorFrame, FullScreenTakesTheNearestModeAndComesBackAtTheNextStart) {
    // Three modes; the settings ask for 1024x768 (the default full-screen
    // size), the desktop is 1280x1024.
    environment["VANTOR_DISPLAY_MODES"] = "800x600,1024x768,*1280x1024";
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const auto frameWindow = [&]() -> Window {
        for (const Window& w : windows())
            if (w.parent == "0x0" && w.text.find("Vantor - ") == 0)
                return w;
        return Window{};
    };
    vntui({"command", "33012"});
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"command-ui", "33012"}).find("checked 1") != std::string::npos;
    })) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The frame covers the 1024x768 monitor with its border outside it.
    Window frame = frameWindow();
    EXPECT_LE(frame.rect[0], 0);
    EXPECT_LE(frame.rect[1], 0);
    EXPECT_GE(frame.rect[2], 1024);
    EXPECT_GE(frame.rect[3], 768);
    EXPECT_LT(frame.rect[2], 1100) << "the mode's width, not the desktop's";
    // Closing while full screen keeps it for the next start.
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    const std::string registry = readBytes(home.path + "/config/Vantor/registry.reg");
    EXPECT_NE(registry.find("\"fullscreen\"=dword:00000001"), std::string::npos) << registry;
    seen.clear();
    std::filesystem::remove(home.path + "/bricks.vntl");
    auto again = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return vntui({"command-ui", "33012"}).find("checked 1") != std::string::npos; }));
    // Leaving full screen gives the desktop's size back.
    vntui({"command", "33012"});
    EXPECT_TRUE(waitUntil([&] { return vntui({"command-ui", "33012"}).find("checked 0") != std::string::npos; }));
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    frame = frameWindow();
    EXPECT_GT(frame.rect[2] - frame.rect[0], 1100) << "the desktop mode is back";
    closeMainFrame(windows());
    EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheStatusBarShowsMemoryAndTheDocumentsFiguresOnlyWithADocument) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::regex tex(R"re(enabled \d checked \d text "TEX \d+(\.\d+)? ?[KMG]?B"\n)re");
    const std::regex var(R"re(enabled \d checked \d text "VAR \d+(\.\d+)? ?[KMG]?B"\n)re");
    EXPECT_TRUE(std::regex_match(vntui({"command-ui", "188"}), tex)) << vntui({"command-ui", "188"});
    EXPECT_TRUE(std::regex_match(vntui({"command-ui", "189"}), var)) << vntui({"command-ui", "189"});
    EXPECT_NE(vntui({"command-ui", "187"}).find("text \"t "), std::string::npos) << vntui({"command-ui", "187"});
    EXPECT_NE(vntui({"command-ui", "190"}).find("fps\""), std::string::npos) << vntui({"command-ui", "190"});
    EXPECT_NE(vntui({"command-ui", "209"}).find("%\""), std::string::npos) << vntui({"command-ui", "209"});
    // File Close: no document is left.
    vntui({"command", "57602"});
    answerMessageBox("n", 3);
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    for (const char* id : {"187", "190", "209"})
        EXPECT_NE(vntui({"command-ui", id}).find("text \"\""), std::string::npos) << id;
    EXPECT_TRUE(std::regex_match(vntui({"command-ui", "188"}), tex)) << vntui({"command-ui", "188"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The statistics report: the view of a No3D document and the Report pane,
// which follows the active document and empties when it closes.
TEST_F(VantorProgram, TheStatisticsReportShowsTheLiveTreeInTheDocumentAndThePane) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({"-No3D", place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    const std::string columns = "columns \"Name\" \"Value\"\n";
    // The rows come with the view's first refresh, a third of a second
    // after the items arrive.
    std::string first;
    EXPECT_TRUE(waitUntil([&] {
        first = vntui({"report"});
        return first.find("\nrow 0 expanded=1 \"Workspace\" \"\"\n") != std::string::npos &&
               std::regex_search(first, std::regex("\nrow 1 expanded=0 \"FPS\" \"[0-9.]+\"\n"));
    })) << first;
    EXPECT_EQ(first.rfind(columns, 0), 0u) << first;
    // The game runs: the values move between reads.
    EXPECT_TRUE(waitUntil([&] { return vntui({"report"}) != first; })) << first;
    // The Report pane shows the active document's statistics.
    vntui({"command", "33011"});
    settle();
    EXPECT_TRUE(waitUntil([&] {
        return vntui({"report", "--pane", "140"}).find("\nrow 0 expanded=1 \"Workspace\" \"\"\n") != std::string::npos;
    })) << vntui({"report", "--pane", "140"});
    // Closing the document empties the pane; the question whether to save
    // it, when it comes, is answered No.
    vntui({"command", "57602"});
    bool answered = false;
    std::string pane;
    EXPECT_TRUE(waitUntil([&] {
        for (const Window& w : windows())
            if (w.cls == "#32770" && !answered) {
                vntui({"key", "n"});
                answered = true;
            }
        pane = vntui({"report", "--pane", "140"});
        return pane == columns;
    })) << pane;
    settle();
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Insert Object and Insert Service open their class lists with the class
// chosen last time selected (kept in the profile): Return takes it.
TEST_F(VantorProgram, InsertObjectAndInsertServiceTakeTheClassChosenLastTime) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    std::ofstream(home.path + "/config/Vantor/registry.reg", std::ios::app)
        << "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\InsertObject]\n\"ClassName\"=\"Part\"\n"
           "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\InsertService]\n\"ClassName\"=\"Teams\"\n";
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    std::string frame;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            frame = w.parent;
    // The dialogs are modal: the command is posted, as a menu click would.
    const auto insert = [&](const char* command, const char* title) {
        vntui({"post", frame, "0x111", command, "0"});
        const std::vector<Window> shown =
            waitForWindow([&](const Window& w) { return w.cls == "#32770" && w.text == title; });
        const bool open = std::any_of(shown.begin(), shown.end(),
                                      [&](const Window& w) { return w.cls == "#32770" && w.text == title; });
        if (open) {
            awaitKeyboardIn(title);
            vntui({"key", "return"});
        }
        settle();
        return open;
    };
    ASSERT_TRUE(insert("32895", "Insert Object")) << err();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Insert Object\\tCtrl+Z\"\n");
    ASSERT_TRUE(insert("33031", "Insert Service")) << err();
    ASSERT_TRUE(insert("33031", "Insert Service")) << err();
    vntui({"key", "ctrl+s"});
    settle();
    const std::string saved = readBytes(place);
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = saved.find(text); at != std::string::npos; at = saved.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("class=\"Part\""), 4u) << "one Part more than the place had";
    EXPECT_EQ(count("class=\"Teams\""), 1u) << "the second choice of Teams returns the first";
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The status bar's texture and vertex memory show what the renderer
// holds, through the scene graph (Automatic) and through OpenGL.
TEST_F(VantorProgram, TheStatusBarShowsTheRenderersMemoryInBothRenderers) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    std::filesystem::create_directories(home.path + "/data/Vantor");
    for (const std::string mode : {"1", "2"}) {
        SCOPED_TRACE("graphicsMode " + mode);
        std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
            << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties><token name=\"graphicsMode\">" << mode
            << "</token></Properties></Item></vantor>";
        auto vantor = start({place, "--diagnostics"});
        waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        for (const char* pane : {"188", "189"}) {
            std::string text;
            EXPECT_TRUE(waitUntil([&] {
                text = vntui({"command-ui", pane});
                return text.find("text \"TEX ") != std::string::npos || text.find("text \"VAR ") != std::string::npos
                           ? text.find(" 0B\"") == std::string::npos
                           : false;
            })) << pane
                << ": " << text;
        }
        closeMainFrame(windows());
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    }
}

// Moving along the menu bar from File to Help: what File's popup covered
// of the 3D view is drawn again while Help's popup is open, never left
// black.
TEST_F(VantorProgram, TheViewRepaintsWhatAClosedMenuCovered) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const auto game =
        std::find_if(seen.begin(), seen.end(), [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    ASSERT_NE(game, seen.end());
    settle();
    // The menu bar's popups, File first and Help last.
    std::vector<std::array<int, 4>> menus;
    std::istringstream lines(vntui({"bars", "--controls"}));
    const std::regex popup(R"(^control 0 type=popup rect=(\d+),(\d+),(\d+),(\d+)( |$))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, popup))
            menus.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
    }
    ASSERT_GE(menus.size(), 2u) << vntui({"bars", "--controls"});
    const auto centre = [](const std::array<int, 4>& r) {
        return std::to_string((r[0] + r[2]) / 2) + "," + std::to_string((r[1] + r[3]) / 2);
    };
    vntui({"click", centre(menus.front())});
    vntui({"wait-idle", "500"});
    vntui({"move", centre(menus.back())});
    // Below File, left of Help: in the game window's own pixels.
    const int right = std::min(menus.back()[0] - 20, game->rect[2]) - game->rect[0];
    const std::string shot = home.path + "/view.png";
    int black = 0;
    EXPECT_TRUE(waitUntil([&] {
        vntui({"snapshot", "--id", "1", shot});
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        if (!decodePng(readBytes(shot), &width, &height, &rgb))
            return false;
        black = 0;
        for (int y = 10; y < std::min(height, 150); ++y)
            for (int x = 10; x < std::min(width, right); ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
                black += rgb[i] < 8 && rgb[i + 1] < 8 && rgb[i + 2] < 8;
            }
        return black < 50;
    })) << black
        << " black pixels where File's popup was";
    vntui({"key", "escape"});
    vntui({"key", "escape"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Tools > Settings: the warning, then the dialog. Esc saves nothing;
// Close saves the settings file after the restart note; Reset All
// Settings asks, then deletes it.
TEST_F(VantorProgram, TheSettingsDialogSavesOnCloseAndResetDeletesTheFile) {
    auto vantor = start({"--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    std::string frame;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            frame = w.parent;
    const std::string file = home.path + "/data/Vantor/GlobalSettings7.xml";
    std::filesystem::remove(file);
    const auto isSettings = [](const Window& w) { return w.cls == "#32770" && w.text == "Settings"; };
    // The program's message boxes (not the dialog, which is one too).
    const auto answerBox = [&] {
        const auto isBox = [](const Window& w) { return w.cls == "#32770" && w.text == "Vantor"; };
        const std::vector<Window> now = waitForWindow(isBox);
        if (!std::any_of(now.begin(), now.end(), isBox))
            return false;
        awaitKeyboardIn("Vantor");
        vntui({"key", "return"});
        settle();
        return true;
    };
    // The dialog is modal: the command is posted, as a menu click would.
    const auto open = [&] {
        vntui({"post", frame, "0x111", "32989", "0"});
        if (!answerBox())
            return std::vector<Window>{};
        const std::vector<Window> listed = waitForWindow(isSettings);
        awaitKeyboardIn("Settings");
        return listed;
    };
    std::vector<Window> shown = open();
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), isSettings)) << err();
    vntui({"key", "escape"});
    settle();
    EXPECT_FALSE(std::filesystem::exists(file)) << "Esc saves nothing";

    shown = open();
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), isSettings)) << err();
    vntui({"key", "return"});
    EXPECT_TRUE(answerBox()) << "the restart note";
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }));

    shown = open();
    std::string reset;
    for (const Window& w : shown)
        if (w.cls == "BUTTON" && w.text == "Reset All Settings")
            reset = std::to_string((w.rect[0] + w.rect[2]) / 2) + "," + std::to_string((w.rect[1] + w.rect[3]) / 2);
    ASSERT_FALSE(reset.empty());
    vntui({"click", reset});
    EXPECT_TRUE(answerBox()) << "reset asks once";
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(file); }));
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The script editor end to end. The Explorer's double-click on a script
// comes with the Explorer pane; here the channel opens the editor through
// the same hook ("vntui editor --open").
TEST_F(VantorProgram, AScriptEditorEditsCommitsAndTurnsReadOnlyWhileTheGameRuns) {
    const std::string place = home.path + "/scripts.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Name = 'Hello' s.Source = 'print(\"hi\")' "
                         "s.Parent = workspace"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n") << readBytes(home.path + "/vntui-err.txt");
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    std::string shown = vntui({"editor"});
    EXPECT_NE(shown.find("caption Hello\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("read-only 0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("margin 0 lines 32\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("text\nprint(\"hi\")\n"), std::string::npos) << shown;

    // The string is coloured (purple), not black.
    const std::string shot = home.path + "/editor.png";
    vntui({"snapshot", "--title", "Hello", shot});
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb)) << readBytes(home.path + "/vntui-err.txt");
    int purple = 0, olive = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        purple += rgb[i] > 90 && rgb[i + 2] > 90 && rgb[i + 1] < 40;
        // The brackets are operators: olive (128, 128, 0).
        olive += rgb[i] > 90 && rgb[i + 1] > 90 && rgb[i + 2] < 50 && std::abs(rgb[i] - rgb[i + 1]) < 30;
    }
    EXPECT_GT(purple, 0);
    EXPECT_GT(olive, 0) << "the operators are not coloured";

    // Typed at the end, then Ctrl+S in the editor: the place is saved with
    // the typed text, once, and the caret stays where the typing left it.
    for (const char* key : {"ctrl+end", "space", "minus", "minus", "space", "e", "d", "i", "t", "e", "d"})
        vntui({"key", key});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "57603"}).rfind("enabled 1 ", 0), 0u);
    vntui({"key", "ctrl+s"});
    EXPECT_TRUE(waitUntil([&] { return readBytes(place).find("-- edited") != std::string::npos; }))
        << readBytes(place).substr(0, 2000);
    const std::string saved = readBytes(place);
    EXPECT_EQ(saved.find("-- edited", saved.find("-- edited") + 1), std::string::npos);
    EXPECT_NE(vntui({"editor"}).find("selection 21 21\n"), std::string::npos) << vntui({"editor"});
    // Opening the script again shows the same editor, not a second one.
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n");
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    int helloWindows = 0;
    for (const Window& w : windows())
        helloWindows += w.text == "Hello";
    EXPECT_EQ(helloWindows, 1);
    // The focus goes to the place's window (Ctrl+F6, the next document
    // window): there Ctrl+S saves the place at once (the removed file
    // comes back).
    vntui({"key", "ctrl+f6"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    std::filesystem::remove(place);
    vntui({"key", "ctrl+s"});
    EXPECT_TRUE(waitUntil([&] { return readBytes(place).find("-- edited") != std::string::npos; }))
        << "the place's Ctrl+S after the editor";

    // While the game runs the editor is read-only; Reset restores editing.
    // Run and Reset reach the place from the active editor too.
    vntui({"key", "ctrl+f6"});
    settle();
    vntui({"command", "32966"});
    waitUntil([&] { return (shown = vntui({"editor"})).find("read-only 1\n") != std::string::npos; });
    EXPECT_NE(shown.find("read-only 1\n"), std::string::npos) << shown;
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"key", "x"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_NE(vntui({"editor"}).find("text\nprint(\"hi\") -- edited\n"), std::string::npos);
    // Reset puts back the place as it was before Run: the editor stays
    // open on the restored script, writable, with the committed text.
    vntui({"command", "32968"});
    settle();
    waitUntil([&] { return (shown = vntui({"editor"})).find("read-only 0\n") != std::string::npos; });
    EXPECT_NE(shown.find("read-only 0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("text\nprint(\"hi\") -- edited\n"), std::string::npos) << shown;

    // Ctrl+F, "hi", Enter selects the match; F3 from the start repeats
    // the search.
    vntui({"key", "ctrl+home"});
    vntui({"key", "ctrl+f"});
    waitForWindow([](const Window& w) { return w.cls == "#32770"; });
    // Keys reach the program through the X server after vntui returns:
    // what they do is waited for, not read once.
    const auto selection = [&](const std::string& range) {
        return waitUntil(
            [&] { return (shown = vntui({"editor"})).find("selection " + range + "\n") != std::string::npos; });
    };
    for (const char* key : {"h", "i", "enter"})
        vntui({"key", key});
    EXPECT_TRUE(selection("7 9")) << shown;
    vntui({"key", "escape"});
    settle();
    vntui({"key", "ctrl+home"});
    EXPECT_TRUE(selection("0 0")) << shown;
    vntui({"key", "f3"});
    EXPECT_TRUE(selection("7 9")) << shown;
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Types a path as keys, one vntui call a key.
void typePath(const std::function<std::string(const std::vector<std::string>&)>& vntui, const std::string& path) {
    for (const char c : path)
        vntui({"key", testing_support::vntuiKeyName(c)});
}

// "LDraw file..." imports a brick as a model; "Execute Script..." runs a
// file once, and a file that does not compile is reported while the
// studio goes on.
TEST_F(VantorProgram, LDrawImportAndExecuteScriptRunThroughTheirFileDialogs) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/ldraw/brick.ldr", home.path + "/brick.ldr");
    std::ofstream(home.path + "/exec.lua") << "print('exec' .. 'uted')\n";
    std::ofstream(home.path + "/bad.lua") << "print(\n";
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    const auto run = [&](const std::vector<std::string>& a) { return vntui(a); };

    vntui({"command", "33016"});
    ASSERT_TRUE(awaitDialogKeyboard());
    typePath(run, home.path + "/brick.ldr");
    vntui({"key", "enter"});
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    const std::string saved = readBytes(place);
    const std::size_t model = saved.find("<string name=\"Name\">LDrawModel</string>");
    EXPECT_NE(model, std::string::npos) << saved.substr(0, 1000);
    EXPECT_NE(saved.find("<string name=\"Name\">3001</string>", model), std::string::npos);

    vntui({"command", "33009"});
    ASSERT_TRUE(awaitDialogKeyboard());
    typePath(run, home.path + "/exec.lua");
    vntui({"key", "enter"});
    waitUntil([&] { return out().find("executed") != std::string::npos; });
    const std::size_t once = out().find("executed");
    EXPECT_NE(once, std::string::npos) << out();
    EXPECT_EQ(out().find("executed", once + 1), std::string::npos);

    vntui({"command", "33009"});
    ASSERT_TRUE(awaitDialogKeyboard());
    typePath(run, home.path + "/bad.lua");
    vntui({"key", "enter"});
    settle();
    EXPECT_NE((out() + err()).find("<eof>"), std::string::npos) << out() << err();
    EXPECT_FALSE(windows().empty());  // the studio still answers
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The waits that the studio's login renewer announced in its output, in
// order, after a request answered or failed.
std::vector<int> renewerWaits(const std::string& output) {
    std::vector<int> waits;
    const std::regex line(R"re(renewLogin(: | \S+ failed: .*; )next request in (\d+) minutes)re");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        waits.push_back(std::stoi((*it)[2]));
    return waits;
}

TEST_F(VantorFrame, TheLoginRenewerWaitsAsTheKeepAlivePageSaysAndACancelledCloseKeepsIt) {
    const std::vector<std::string> bodies = {"10", "45", "0", "-3", "", "x"};
    std::atomic<int> pinged{0};
    LoopbackHttpServer web([&](const HttpRequest& r, int) {
        HttpResponse response;
        response.body = "OK";
        if (r.target == "/Game/KeepAlivePinger.ashx") {
            const int n = pinged++;
            response.body = n < static_cast<int>(bodies.size()) ? bodies[static_cast<std::size_t>(n)] : "30";
        }
        return response;
    });
    // One of the renewer's minutes lasts 20 ms of real time.
    environment["VANTOR_RENEWER_MINUTE_MS"] = "20";
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    // The script changes the place, so closing asks whether to save it.
    auto vantor = start({place, "-BaseUrl", web.url(""), "--diagnostics", "-Script",
                         "Instance.new('Part', workspace).Name = 'Changed'"});
    seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return renewerWaits(err()).size() >= bodies.size(); })) << out() << err();
    std::vector<int> waits = renewerWaits(err());
    waits.resize(bodies.size());
    EXPECT_EQ(waits, std::vector<int>({10, 30, 1, 1, 1, 1})) << err();

    // A close that the builder cancels keeps the frame and its renewer.
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            vntui({"post", w.parent, "0x10", "0", "0"});
    ASSERT_TRUE(answerMessageBox("escape")) << err();
    settle();
    const int before = pinged;
    EXPECT_TRUE(waitUntil([&] { return pinged >= before + 2; })) << out() << err();
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheLoginRenewerWarnsAndWaitsFiveMinutesWithoutAServer) {
    std::string closed;
    {
        LoopbackHttpServer gone([](const HttpRequest&, int) { return HttpResponse(); });
        closed = gone.url("");
    }
    environment["VANTOR_RENEWER_MINUTE_MS"] = "20";
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "-BaseUrl", closed, "--diagnostics"});
    seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return renewerWaits(err()).size() >= 2; })) << out() << err();
    // The program writes its messages to its standard error.
    const std::string output = err();
    EXPECT_NE(output.find("renewLogin " + closed + "/Game/KeepAlivePinger.ashx failed: "), std::string::npos) << output;
    const std::vector<int> waits = renewerWaits(output);
    ASSERT_GE(waits.size(), 2u);
    EXPECT_EQ(waits[0], 5);
    EXPECT_EQ(waits[1], 5);
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheChatBarSitsUnderTheGameWindowWhenTheGameCanChat) {
    // A network client and a players service (without them the game window
    // fills its view, as the first test shows).
    auto vantor = startBricks("game:GetService('NetworkClient') game:GetService('Players') print('online')");
    ASSERT_FALSE(seen.empty()) << err();
    const auto find = [](const std::vector<Window>& all, const std::function<bool(const Window&)>& wanted) {
        for (const Window& w : all)
            if (wanted(w))
                return w;
        return Window{};
    };
    std::vector<Window> now;
    Window game, bar;
    EXPECT_TRUE(waitUntil([&] {
        now = windows();
        game = find(now, [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        bar = find(now, [&](const Window& w) { return w.id == 1002 && w.parent == game.parent; });
        return !game.hwnd.empty() && !bar.hwnd.empty();
    })) << out()
        << err() << vntui({"windows"});
    ASSERT_FALSE(bar.hwnd.empty());
    const Window view = find(now, [&](const Window& w) { return w.hwnd == game.parent; });
    // The prompt's hint holds quotes, which the window list's pattern
    // does not take: its line is read here.
    const std::string listing = vntui({"windows"});
    std::smatch m;
    const std::regex promptLine("EDIT \".*\" id=1003 rect=(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) .* parent=" + bar.hwnd +
                                "\n");
    ASSERT_TRUE(std::regex_search(listing, m, promptLine)) << listing;
    Window prompt;
    for (int i = 0; i < 4; ++i)
        prompt.rect[i] = std::stoi(m[i + 1]);
    // The bar: the view's width, 20 pixels high, right under the game
    // window, which keeps the rest; the prompt fills the bar.
    EXPECT_EQ(std::vector<int>(bar.rect, bar.rect + 4),
              std::vector<int>({view.rect[0], view.rect[3] - 20, view.rect[2], view.rect[3]}));
    EXPECT_EQ(std::vector<int>(game.rect, game.rect + 4),
              std::vector<int>({view.rect[0], view.rect[1], view.rect[2], view.rect[3] - 20}));
    EXPECT_EQ(std::vector<int>(prompt.rect, prompt.rect + 4), std::vector<int>(bar.rect, bar.rect + 4));
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace vantor_x11
