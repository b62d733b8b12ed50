// The file commands through the real file dialog: open, save, save as, models, dropped files, decals.
#include "studio/frame/VantorProgram.h"

namespace vantor_x11 {

// The file commands through the file dialog, driven as a user drives them:
// the command, then the dialog's name edit typed into and its buttons
// pressed through vntui.
class VantorFileDialog : public VantorProgram {
protected:
    // Waits for the open dialog to hold a control whose line contains
    // `part`, then for the program to be idle; the dialog's lines.
    std::string waitForDialog(const std::string& part) {
        std::string lines;
        waitUntil([&] {
            lines = vntui({"dialog"});
            return lines.find(part) != std::string::npos;
        });
        // The dialog is listed before it has set its focus: keys typed at
        // once could reach the window under it.
        settle();
        awaitDialogKeyboard();
        return lines;
    }
    // Types a name of lowercase letters, digits and spaces into the focus.
    void type(const std::string& name) {
        for (char c : name)
            vntui({"key", c == ' ' ? std::string("space") : std::string(1, c)});
    }
    // Whether the file dialog's name box comes to show `name`; `lines`: the
    // dialog as last listed. The keys reach the edit through the program's
    // input queue, which the reply to each key does not wait for: a look at
    // the dialog may come before the last keys are handled.
    bool nameBoxShows(const std::string& name, std::string* lines) {
        return waitUntil([&] {
            *lines = vntui({"dialog"});
            return lines->find("control 1152 EDIT \"" + name + "\"") != std::string::npos;
        });
    }
    // Runs the command and answers its dialog with `name` (typed over what
    // the dialog offers), pressing OK.
    void answerFileDialog(const char* command, const std::string& name, const std::string& place = "") {
        vntui({"command", command});
        ASSERT_NE(waitForDialog("control 1152 EDIT").find("control 1 BUTTON"), std::string::npos) << err();
        if (!place.empty()) {
            vntui({"dialog-press", place});
            settle();
        }
        type(name);
        std::string lines;
        EXPECT_TRUE(nameBoxShows(name, &lines)) << lines;
        vntui({"dialog-press", "1"});
        settle();
    }
    // A document window or frame titled `title`: not an edit box that
    // happens to hold the same text (the file dialog's name box does).
    bool waitForTitle(const std::string& title) {
        return !waitForWindow([&](const Window& w) {
                    return w.text == title && w.cls != "Edit" && w.cls != "EDIT";
                }).empty();
    }
    std::unique_ptr<Process> startWith(const std::string& place, const std::string& script = "") {
        std::vector<std::string> arguments;
        if (!place.empty())
            arguments.push_back(place);
        arguments.push_back("--diagnostics");
        if (!script.empty())
            arguments.insert(arguments.end(), {"-Script", script});
        auto vantor = start(arguments);
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        settle();
        return vantor;
    }
    std::string copyBricks(const std::string& path) {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", path);
        return path;
    }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    std::vector<Window> seen;
};

// The program installed into a fresh prefix finds its data there: no
// AppSettings.xml beside it, the installed data folder's instead.
TEST_F(VantorFileDialog, TheInstalledProgramOpensThePlaceFromTheInstalledContent) {
    const std::string prefix = home.path + "/prefix";
    Process install({CMAKE_PROGRAM, "--install", VANTOR_BUILD_DIR, "--prefix", prefix}, {}, home.path + "/install.txt",
                    home.path + "/install-err.txt");
    ASSERT_EQ(install.wait(std::chrono::seconds(300)), 0) << readBytes(home.path + "/install-err.txt");
    ASSERT_FALSE(std::filesystem::exists(prefix + "/bin/AppSettings.xml"));
    const std::string place = prefix + "/share/vantor/content/places/Sample.vntl";
    // A model of the installed content, reached by its asset address.
    auto vantor = start({place, "--diagnostics", "-Script",
                         "print('asset ' .. game:GetObjects('vntasset://fonts/Rocket.vntm')[1].Name)"},
                        prefix + "/bin/vantor");
    seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    EXPECT_TRUE(waitForTitle("Sample.vntl")) << err();
    EXPECT_NE(out().find("asset "), std::string::npos) << out() << err();
    // The place shows: the game window's picture is no single colour.
    const std::string shot = home.path + "/sample.png";
    vntui({"snapshot", "--title", "Vantor", shot});
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb));
    std::size_t differing = 0;
    for (std::size_t i = 3; i + 2 < rgb.size(); i += 3)
        differing += (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) ? 1 : 0;
    EXPECT_GT(differing, rgb.size() / 30);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    // The log lies under the user's data folder.
    EXPECT_NE(mainLog().find("Sample"), std::string::npos);
}

TEST_F(VantorFileDialog, OpenBringsASecondPlaceAndSaveAsMovesTheTitleAndTheRecentFiles) {
    auto vantor = startWith(copyBricks(home.path + "/bricks.vntl"));
    ASSERT_FALSE(seen.empty()) << err();
    copyBricks(home.path + "/second.vntl");
    // The Open dialog starts in the place's folder and offers places.
    answerFileDialog("57601", "second");
    EXPECT_TRUE(waitForTitle("second.vntl")) << err();
    // Save As offers the place's own name; "copy" gets the extension.
    vntui({"command", "57604"});
    EXPECT_NE(waitForDialog("control 1152 EDIT \"second.vntl\"").find("Places (*.vntl)"), std::string::npos);
    type("copy");
    // OK only once the name box holds the typed name.
    ASSERT_NE(waitForDialog("control 1152 EDIT \"copy\"").find("control 1152 EDIT \"copy\""), std::string::npos)
        << err();
    vntui({"dialog-press", "1"});
    settle();
    EXPECT_TRUE(waitForTitle("copy.vntl")) << err();
    EXPECT_TRUE(waitUntil([&] { return count(readBytes(home.path + "/copy.vntl"), "class=\"Part\"") == 3u; }))
        << readBytes(home.path + "/copy.vntl") << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    // The recent-file list, kept in the user's registry, names the copy first.
    const std::string registry = readBytes(home.path + "/config/Vantor/registry.reg");
    EXPECT_NE(registry.find("\"File1\"=\"" + home.path + "/copy.vntl\""), std::string::npos) << registry;
}

TEST_F(VantorFileDialog, YesToSavingANewPlaceOffersSaveAsAndTheFileReopensWithThePart) {
    auto vantor = startWith("", "Instance.new('Part', workspace).Name = 'Only'");
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"command", "57602"});
    ASSERT_TRUE(answerMessageBox("y")) << err();
    settle();
    // Save As: Home is this test's home folder.
    ASSERT_NE(waitForDialog("control 1152 EDIT").find("Save"), std::string::npos) << err();
    EXPECT_NE(vntui({"dialog"}).find("control 1152 EDIT \"Place1.vntl\""), std::string::npos);
    vntui({"dialog-press", "1160"});
    settle();
    type("saved");
    std::string lines;
    EXPECT_TRUE(nameBoxShows("saved", &lines)) << lines;
    vntui({"dialog-press", "1"});
    settle();
    const std::string saved = home.path + "/saved.vntl";
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(saved); })) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    auto again = startWith(saved, "print(workspace:FindFirstChild('Only') ~= nil and 'part found' or 'part missing')");
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return out().find("part found") != std::string::npos; })) << out();
    closeMainFrame(seen);
    EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFileDialog, TheSelectionSavedAsAModelHoldsOnlyItAndInsertsAsOneModel) {
    const std::string place = copyBricks(home.path + "/bricks.vntl");
    auto vantor = startWith(place, "game:GetService('Selection'):Set({workspace.Brick1})");
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_EQ(vntui({"command-ui", "32805"}).rfind("enabled 1", 0), 0u);
    answerFileDialog("32805", "kept");
    const std::string model = home.path + "/kept.vntm";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(model); })) << err();
    const std::string kept = readBytes(model);
    EXPECT_EQ(count(kept, "class=\"Part\""), 1u) << kept;
    EXPECT_NE(kept.find(">Brick1<"), std::string::npos) << kept;
    // Insert Model of it adds its one part; the place, saved, has four.
    answerFileDialog("32800", "kept");
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_EQ(count(readBytes(place), "class=\"Part\""), 4u);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The desktop opens models with the studio too: a model on the command
// line goes into a new place.
TEST_F(VantorFileDialog, AModelOnTheCommandLineOpensInANewPlace) {
    const std::string model = home.path + "/gun.vntm";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/model_with_part.vntm", model);
    auto vantor = startWith(model, "print(workspace:FindFirstChild('Model') and 'model inserted' or 'no model')");
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return out().find("model inserted") != std::string::npos; })) << out() << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Files dragged from the desktop's file manager (XDND, played by a client
// of this test): each place or model opens as a document of its own, and a
// file that is neither gets the error any open of it gets.
TEST_F(VantorFileDialog, FilesDroppedFromAFileManagerOpenAsDocuments) {
    auto vantor = startWith(copyBricks(home.path + "/bricks.vntl"));
    ASSERT_FALSE(seen.empty()) << err();
    const Window* client = nullptr;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            client = &w;
    ASSERT_NE(client, nullptr);
    const int x = (client->rect[0] + client->rect[2]) / 2, y = (client->rect[1] + client->rect[3]) / 2;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto drop = [&](const std::string& list) {
        testing_support::XdndSource source(display);
        const ::Window target = source.awareWindowAt(x, y);
        EXPECT_NE(target, 0u);
        source.start(target, x, y, list);
        EXPECT_TRUE(waitUntil([&] { return source.step() == testing_support::XdndSource::State::Finished; }));
        return source.taken();
    };
    copyBricks(home.path + "/second.vntl");
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/model_with_part.vntm", home.path + "/gun.vntm");
    EXPECT_TRUE(drop("file://" + home.path + "/second.vntl\r\nfile://" + home.path + "/gun.vntm\r\n"));
    EXPECT_TRUE(waitForTitle("second.vntl")) << err();
    // The model goes into a new place of its own: three documents' frames
    // in the MDI client.
    const std::string clientWindow = client->hwnd;
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<Window> now = windows();
        return std::count_if(now.begin(), now.end(), [&](const Window& w) { return w.parent == clientWindow; }) == 3;
    })) << vntui({"windows"});

    std::ofstream(home.path + "/notes.txt") << "not a place";
    EXPECT_TRUE(drop("file://" + home.path + "/notes.txt\r\n"));
    EXPECT_TRUE(answerMessageBox("return")) << err();
    XCloseDisplay(display);
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFileDialog, APlaceInAFolderWithASpaceAndAnAccentSavesBackToItsPath) {
    const std::string folder = home.path + "/my é";
    std::filesystem::create_directories(folder);
    const std::string place = copyBricks(folder + "/brické.vntl");
    auto vantor = startWith(place, "workspace.Brick1.Name = 'Renamed'");
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_NE(readBytes(place).find(">Renamed<"), std::string::npos) << err();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary left beside it
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFileDialog, SaveAsIntoAFolderThatCannotBeWrittenReportsTheErrorAndKeepsThePlaceModified) {
    // A read-only folder; root writes there anyway, so for root a "folder"
    // that is a plain file stands in, which nobody can write into.
    const bool root = ::geteuid() == 0;
    const std::string folder = home.path + "/blocked";
    if (root)
        std::ofstream(folder) << "a file";
    else
        std::filesystem::create_directories(folder);
    auto vantor = startWith(copyBricks(home.path + "/bricks.vntl"), "workspace.Brick1.Name = 'Renamed'");
    ASSERT_FALSE(seen.empty()) << err();
    if (!root)
        ::chmod(folder.c_str(), 0555);
    vntui({"command", "57604"});
    ASSERT_NE(waitForDialog("control 1152 EDIT").find("control 1 BUTTON"), std::string::npos) << err();
    type("blocked");
    vntui({"key", "slash"});
    type("copy");
    vntui({"dialog-press", "1"});
    settle();
    const std::string why = root ? "Not a directory" : "Permission denied";
    EXPECT_NE(waitForDialog(why).find(why), std::string::npos) << err();
    vntui({"key", "enter"});
    settle();
    if (!root)
        ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(folder + "/copy.vntl"));
    // The title stays; the place is still modified: closing it asks to save.
    EXPECT_TRUE(waitForTitle("bricks.vntl"));
    vntui({"command", "57602"});
    EXPECT_TRUE(answerMessageBox("n")) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Insert > Decal (32866) through the real file dialog: with one part
// selected, a PNG becomes a Decal named after the file's title under the
// part, the only selected instance; a text file named ".png" is refused
// with a message and nothing is inserted.
class VantorInsertDecal : public VantorFileDialog {
protected:
    // Types any path of letters, digits and "/._-" into the focus.
    void typePath(const std::string& path) {
        for (const char c : path) {
            const auto lower = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            vntui({"key", c == '/'                                           ? std::string("slash")
                          : c == '.'                                         ? std::string("period")
                          : c == '-'                                         ? std::string("minus")
                          : c == '_'                                         ? std::string("shift+minus")
                          : std::isupper(static_cast<unsigned char>(c)) != 0 ? "shift+" + lower
                                                                             : lower});
        }
    }
    void insertDecalFrom(const std::string& path) {
        vntui({"command", "32866"});
        ASSERT_NE(waitForDialog("control 1152 EDIT").find("control 1 BUTTON"), std::string::npos) << err();
        typePath(path);
        std::string lines;
        ASSERT_TRUE(nameBoxShows(path, &lines)) << lines;
        vntui({"dialog-press", "1"});
        // Open takes an existing file: the file dialog closes.
        ASSERT_TRUE(waitUntil([&] {
            lines = vntui({"dialog"});
            return lines.find("control 1152 EDIT") == std::string::npos;
        })) << lines;
        settle();
    }
    std::vector<std::string> selectedInExplorer() {
        std::vector<std::string> out;
        std::istringstream lines(vntui({"tree"}));
        for (std::string line; std::getline(lines, line);)
            if (line.find(" selected=1 ") != std::string::npos)
                out.push_back(line.substr(6, line.find('"', 6) - 6));
        return out;
    }
};

TEST_F(VantorInsertDecal, APictureBecomesADecalOnTheSelectedPartAndATextFileIsRefused) {
    const std::string place = copyBricks(home.path + "/bricks.vntl");
    static const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                         0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02,
                                         0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44,
                                         0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a,
                                         0x00, 0x1f, 0xee, 0x03, 0xfd, 0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00,
                                         0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::string picture = home.path + "/sticker.png";
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    const std::string text = home.path + "/notes.png";
    std::ofstream(text, std::ios::binary) << "not a picture\n";

    auto vantor = startWith(place, "game:GetService('Selection'):Set({workspace.Brick2})");
    ASSERT_FALSE(seen.empty()) << err();
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"command-ui", "32866"}).rfind("enabled 1", 0) == 0;
    })) << vntui({"command-ui", "32866"});
    insertDecalFrom(picture);
    EXPECT_TRUE(waitUntil([&] { return selectedInExplorer() == std::vector<std::string>{"sticker"}; }))
        << vntui({"tree"});

    // The refused file, with the part selected again in the Explorer: a
    // message, and nothing more inserted.
    std::smatch m;
    const std::string tree = vntui({"tree"});
    ASSERT_TRUE(std::regex_search(tree, m, std::regex(R"re(item "Brick2" .* rect=(\d+),(\d+),(\d+),(\d+))re"))) << tree;
    vntui({"click", std::to_string((std::stoi(m[1]) + std::stoi(m[3])) / 2) + "," +
                        std::to_string((std::stoi(m[2]) + std::stoi(m[4])) / 2)});
    ASSERT_TRUE(waitUntil([&] { return selectedInExplorer() == std::vector<std::string>{"Brick2"}; }))
        << vntui({"tree"});
    insertDecalFrom(text);
    EXPECT_TRUE(answerMessageBox("return")) << "the refusal is told";
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    ASSERT_TRUE(waitUntil([&] { return count(readBytes(place), "class=\"Decal\"") > 0; }));
    const std::string saved = readBytes(place);
    EXPECT_EQ(count(saved, "class=\"Decal\""), 1u);
    // Under Brick2: the decal's item comes inside the part's, before the next part.
    const std::size_t brick2 = saved.find(">Brick2<"), brick3 = saved.find(">Brick3<"), decal = saved.find(">sticker<");
    ASSERT_NE(decal, std::string::npos) << saved;
    EXPECT_TRUE(brick2 < decal && decal < brick3) << saved;
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace vantor_x11
