// Finding and printing a script, and the object browser.
#include "studio/frame/VantorProgram.h"

namespace vantor_x11 {

// Another X client on the display that counts the bells rung on it.
class BellListener {
public:
    BellListener() : display(XOpenDisplay(nullptr)) {
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (display && XkbQueryExtension(display, &opcode, &eventBase, &error, &major, &minor)) {
            XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
            XSync(display, False);
            ready = true;
        }
    }
    ~BellListener() {
        if (display)
            XCloseDisplay(display);
    }
    // The bells heard so far.
    int heard() {
        while (ready && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify)
                ++bells;
        }
        return bells;
    }
    bool ready = false;

private:
    Display* display;
    int eventBase = 0;
    int bells = 0;
};

// The editor's "nothing found" rings the display's bell; printing a
// selection offers the print dialog's Selection range, chosen.
TEST_F(VantorProgram, AReplaceAllWithoutAMatchRingsTheBellAndPrintingOffersTheSelection) {
    BellListener bells;
    ASSERT_TRUE(bells.ready);
    const std::string place = home.path + "/scripts.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Name = 'Hello' s.Source = 'print(\"hi\")' "
                         "s.Parent = workspace"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n") << readBytes(home.path + "/vntui-err.txt");
    settle();
    EXPECT_NE(vntui({"editor"}).find("beeps 0\n"), std::string::npos);
    const int before = bells.heard();

    // Ctrl+H, "zz" (in no line), Replace All.
    vntui({"key", "ctrl+h"});
    waitForWindow([](const Window& w) { return w.cls == "#32770"; });
    for (const char* key : {"z", "z"})
        vntui({"key", key});
    settle();
    const std::string dialog = vntui({"dialog"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dialog, m, std::regex("control (\\d+) Button \"Replace &All\"", std::regex::icase)))
        << dialog;
    vntui({"dialog-press", m[1]});
    settle();
    std::string shown = vntui({"editor"});
    EXPECT_NE(shown.find("beeps 1\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("text\nprint(\"hi\")\n"), std::string::npos) << shown;
    EXPECT_TRUE(waitUntil([&] { return bells.heard() == before + 1; }, 30)) << bells.heard() - before;
    vntui({"key", "escape"});
    settle();

    // Select All, then Print: the dialog comes up with Selection chosen.
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n");
    settle();
    vntui({"key", "ctrl+a"});
    settle();
    shown = vntui({"editor"});
    EXPECT_NE(shown.find("selection 0 11\n"), std::string::npos) << shown;
    vntui({"key", "ctrl+p"});
    const std::vector<Window> open =
        waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Print"; });
    const Window* selection = nullptr;
    for (const Window& w : open)
        if (w.id == 1057)
            selection = &w;
    ASSERT_NE(selection, nullptr) << vntui({"windows"});
    EXPECT_EQ(vntui({"send", selection->hwnd, "0xF0", "0", "0"}), "1\n")  // BM_GETCHECK
        << readBytes(home.path + "/vntui-err.txt");
    vntui({"dialog-press", "2"});
    settle();
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Printing a script: Print Setup (57606) is there with the editor active
// and opens the printer setup; Print asks for the PDF file (the script's
// name in the print folder, the home here) and the page holds the text at
// its size: the header in the printer's 12-point font, the script in its
// 9-point one (a word's box is its font's line, a little taller).
TEST_F(VantorProgram, PrintSetupAndPrintOfAScriptAskAndFitThePage) {
    const std::string place = home.path + "/scripts.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Name = 'Hello' s.Source = 'print(\"hi\")' "
                         "s.Parent = workspace"});
    ASSERT_FALSE(waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; }).empty()) << err();
    settle();
    EXPECT_EQ(vntui({"command-ui", "57606"}).rfind("enabled 1", 0), 0u);
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n");
    settle();
    EXPECT_EQ(vntui({"command-ui", "57606"}).rfind("enabled 1", 0), 0u);
    vntui({"command", "57606"});
    EXPECT_FALSE(waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Print Setup"; }).empty());
    vntui({"dialog-press", "2"});
    settle();

    vntui({"key", "ctrl+p"});
    ASSERT_FALSE(waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Print"; }).empty());
    settle();
    const std::string output = home.path + "/Hello.pdf";
    const std::string dialog = vntui({"dialog"});
    EXPECT_NE(dialog.find("control 1166 EDIT \"" + output + "\""), std::string::npos) << dialog;
    vntui({"dialog-press", "1"});
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(output); })) << err();
    settle();
    if (testing_support::havePdfTools()) {
        std::map<std::string, double> heights;
        for (const testing_support::PdfWord& w : testing_support::pdfWords(output, 1))
            heights[w.text] = w.height();
        EXPECT_NEAR(heights["Printed"], 12.0, 1.2);
        EXPECT_NEAR(heights["Page"], 12.0, 1.2);
        EXPECT_GE(heights["print(&quot;hi&quot;)"], 9.0);
        EXPECT_LE(heights["print(&quot;hi&quot;)"], 9.0 * 1.3);
    }
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The object browser (View > Object Browser, 32990) in the running program,
// read through `vntui tree classes|members` and the declaration page's
// elements. The program runs from a folder of its own beside a metadata file
// that marks Accoutrement deprecated and Authoring preliminary (the shipped
// metadata flags no class).
class VantorObjectBrowser : public VantorProgram {
protected:
    std::string flaggedProgram() {
        const std::filesystem::path built(VANTOR_PROGRAM);
        const std::filesystem::path folder = home.path + "/bin";
        std::filesystem::create_directories(folder);
        for (const char* name : {"vantor", "vantor.version", "AppSettings.xml"}) {
            std::error_code linked;
            std::filesystem::create_hard_link(built.parent_path() / name, folder / name, linked);
            if (linked)
                std::filesystem::copy_file(built.parent_path() / name, folder / name);
        }
        std::string metadata = readBytes((built.parent_path() / "ReflectionMetadata.xml").string());
        const auto flag = [&](const std::string& className, const std::string& name) {
            // The flag inside the class's own properties.
            const std::size_t at = metadata.find("<string name=\"Name\">" + className + "</string>");
            const std::size_t begin = at == std::string::npos ? at : metadata.rfind("<Properties>", at);
            const std::size_t end = at == std::string::npos ? at : metadata.find("</Properties>", at);
            const std::string off = "<bool name=\"" + name + "\">false</bool>";
            const std::size_t bool_ = begin == std::string::npos ? begin : metadata.find(off, begin);
            if (bool_ == std::string::npos || bool_ > end)
                return false;
            metadata.replace(bool_, off.size(), "<bool name=\"" + name + "\">true</bool>");
            return true;
        };
        EXPECT_TRUE(flag("Accoutrement", "Deprecated"));
        EXPECT_TRUE(flag("Authoring", "Preliminary"));
        std::ofstream(folder / "ReflectionMetadata.xml", std::ios::binary) << metadata;
        return (folder / "vantor").string();
    }

    // The list's items by label: each item's line.
    std::map<std::string, std::string> items(const std::string& list) {
        std::map<std::string, std::string> out;
        std::istringstream lines(vntui({"tree", list}));
        const std::regex item(R"re(item "([^"]*)" (.*))re");
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_match(line, m, item))
                out[m[1]] = m[2];
        }
        return out;
    }
    std::vector<std::string> labels(const std::string& list) {
        std::vector<std::string> out;
        std::istringstream lines(vntui({"tree", list}));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("item \"", 0) == 0)
                out.push_back(line.substr(6, line.find('"', 6) - 6));
        return out;
    }
    static std::string field(const std::string& line, const std::string& name) {
        std::smatch m;
        return std::regex_search(line, m, std::regex("(^| )" + name + "=(\\S+)")) ? m[2].str() : std::string();
    }

    // Chooses an item as a user would: a click on a shown item of the list,
    // then its first letter typed until it is selected (each letter more
    // than a second after the last starts a new search from the selection).
    bool choose(const std::string& list, const std::string& label) {
        std::string shown;
        for (const auto& [name, line] : items(list))
            if (field(line, "visible") == "1")
                shown = line;
        std::smatch m;
        if (!std::regex_search(shown, m, std::regex(R"(rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))")))
            return false;
        vntui({"click", std::to_string((std::stoi(m[1]) + std::stoi(m[3])) / 2) + "," +
                            std::to_string((std::stoi(m[2]) + std::stoi(m[4])) / 2)});
        const std::string letter(1, static_cast<char>(std::tolower(static_cast<unsigned char>(label[0]))));
        for (int press = 0; press < 40; ++press) {
            settle();
            if (field(items(list)[label], "selected") == "1")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            vntui({"key", letter});
        }
        return false;
    }

    std::string declarationPage(const std::string& script) {
        std::smatch m;
        const std::string views = vntui({"web"});
        if (!std::regex_search(views, m, std::regex(R"re(web (\d+) uri="res://vantor/210")re")))
            return "no declaration page in: " + views;
        return vntui({"web-eval", m[1], script});
    }

    std::string startAndOpenBrowser(const std::string& program, std::unique_ptr<Process>& vantor) {
        vantor = start({"--diagnostics"}, program);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        if (seen.empty())
            return "";
        settle();
        vntui({"command", "32990"});
        waitUntil([&] { return !labels("classes").empty(); });
        settle();
        for (const Window& w : windows())
            if (w.text == "Object Browser")
                return w.hwnd;
        return "";
    }
};

TEST_F(VantorObjectBrowser, ListsClassesMembersAndDeclarationsAndTheDeprecatedOnlyWithTheSwitch) {
    const std::string program = flaggedProgram();
    std::unique_ptr<Process> vantor;
    ASSERT_FALSE(startAndOpenBrowser(program, vantor).empty()) << err() << vntui({"windows"});
    auto classes = items("classes");
    EXPECT_EQ(classes.count("Accoutrement"), 0u) << "deprecated, hidden by default";
    ASSERT_EQ(classes.count("Authoring"), 1u);
    EXPECT_EQ(field(classes["Authoring"], "italic"), "1") << "preliminary, in italics";
    EXPECT_EQ(field(classes["Part"], "italic"), "0");

    // Part: functions (icons 4 and 5), then properties (6), then events (8).
    ASSERT_TRUE(choose("classes", "Part")) << vntui({"tree", "classes"});
    std::vector<int> kinds;
    std::istringstream members(vntui({"tree", "members"}));
    for (std::string line; std::getline(members, line);) {
        const std::string icon = field(line, "image");
        kinds.push_back(icon == "4" || icon == "5" ? 1 : icon == "6" ? 2 : icon == "8" ? 3 : 100);
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end())) << vntui({"tree", "members"});
    EXPECT_EQ(kinds.front(), 1);
    EXPECT_EQ(kinds.back(), 3);
    EXPECT_EQ(declarationPage("document.getElementById('Declaration').innerHTML"), "\"Part\"\n");

    // A function with a Vector3 argument: its declaration, owner shown.
    ASSERT_TRUE(choose("classes", "Model"));
    ASSERT_TRUE(choose("members", "MoveTo(location)")) << vntui({"tree", "members"});
    EXPECT_EQ(declarationPage("document.getElementById('Declaration').innerHTML + '|' + "
                              "document.getElementById('Owner').innerHTML + '|' + "
                              "document.getElementById('OwnerDiv').style.display"),
              "\"void MoveTo(Vector3 location)|Model|block\"\n");
    closeMainFrame(windows());
    ASSERT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    // With "ShowDepricatedObjects" on, the reopened browser lists it struck out.
    std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml", std::ios::binary)
        << "<vantor version=\"4\"><Item class=\"Authoring\" referent=\"VNT0\"><Properties>"
           "<bool name=\"ShowDepricatedObjects\">true</bool></Properties></Item></vantor>";
    ASSERT_FALSE(startAndOpenBrowser(program, vantor).empty()) << err();
    classes = items("classes");
    ASSERT_EQ(classes.count("Accoutrement"), 1u) << vntui({"tree", "classes"});
    EXPECT_EQ(field(classes["Accoutrement"], "struck"), "1");
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace vantor_x11
