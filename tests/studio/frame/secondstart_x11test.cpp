// A user's second day: the studio started in a fresh home, closed as a
// user closes it (Alt+F4, File > Exit, or a Play Solo window closed with
// Alt+F4), and started again in the same home draws its bars and menus
// as the first start did, and they work by mouse.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words it uses.
#include "support/SecondStart.h"
#include "support/ShownTopLevel.h"

#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

// Its own namespace: the studio's X11 sources share unity batches.
namespace second_start {
namespace {

using testing_support::DrawnControl;
using testing_support::StudioStarts;
using testing_support::TempFolder;
using testing_support::UserClose;

constexpr int kPlaySolo = 33028;
constexpr int kStartPlayer = 33033;
// The rows of the frame a screenshot compares: title, menu bar, tool
// bars and the documents' tabs.
constexpr int kTopRows = 130;
// Pixels the top rows of two starts may differ in: the status of the
// game's own figures and the caret, never a bar drawn otherwise.
constexpr long kFewPixels = 400;

// The control of the bars (not an open menu) with the command id.
const DrawnControl* barControl(const std::vector<DrawnControl>& controls, const std::string& bar, int id) {
    for (const DrawnControl& c : controls)
        if (c.bar == bar && c.id == id)
            return &c;
    return nullptr;
}

// The programs the studio started in this home (the test games: their
// command line has a "-script" chunk), while they run.
std::vector<pid_t> startedGames(const std::string& home) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    for (dirent* entry = proc ? readdir(proc) : nullptr; entry; entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        const std::string folder = "/proc/" + std::string(entry->d_name);
        const std::string stat = testing_support::readBytes(folder + "/stat");
        const std::size_t close = stat.rfind(')');
        const bool zombie = close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
        if (!zombie &&
            testing_support::readBytes(folder + "/environ").find("HOME=" + home + '\0') != std::string::npos &&
            testing_support::readBytes(folder + "/cmdline").find("-script") != std::string::npos)
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}

class SecondStart : public testing::Test {
protected:
    SecondStart()
        : environment(testing_support::studioProgramEnvironment(home.path)),
          studio(VANTOR_PROGRAM, home.path, environment),
          place(home.path + "/S.vntl") {
        std::filesystem::copy_file(std::string(VANTOR_CONTENT) + "/places/Sample.vntl", place);
    }
    ~SecondStart() override {
        for (pid_t pid : startedGames(home.path))
            kill(pid, SIGKILL);
    }

    std::string layoutFile() const { return home.path + "/data/Vantor/IDESettings.xml"; }

    // The bars' enabled states once the first idle update has drawn them:
    // New and Open are enabled in the studio.
    std::vector<std::string> settledStates() {
        std::vector<std::string> states;
        testing_support::waitUntil(
            [&] {
                const std::vector<DrawnControl> controls = studio.controls();
                const DrawnControl* open = barControl(controls, "Standard", 57601);
                states = testing_support::enabledStates(controls);
                return open && open->enabled;
            },
            30);
        return states;
    }
    // The top rows of the frame as drawn now.
    testing_support::PngPixels topRows(const std::string& name) {
        testing_support::PngPixels pixels;
        const std::string file = home.path + "/" + name + ".png";
        if (studio.snapshotFrame(file))
            pixels.read(file);
        return pixels;
    }

    // Tools > Test > Play Solo by mouse: a game window shows. Then Alt+F4
    // in that window (which the window manager gave the keyboard) closes
    // it and its program ends; a question whether to save the test copy,
    // when the program asks one, is answered No.
    void playSoloThenCloseItsWindow() { testGameThenCloseItsWindow(kPlaySolo, "Visit"); }
    // The same for the test game of the Tools > Test item `command`, whose
    // window's title holds `title`.
    void testGameThenCloseItsWindow(int command, const std::string& title) {
        ASSERT_TRUE(studio.chooseFromMenu("Tools", command, 0)) << studio.vntui({"bars", "--controls"});
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const auto keyboardIn = [display] { return testing_support::keyboardTopLevelTitle(display); };
        const bool shown =
            testing_support::waitUntil([&] { return keyboardIn().find(title) != std::string::npos; }, 90);
        if (shown) {
            ASSERT_FALSE(startedGames(home.path).empty());
            studio.pointer().keys("alt+F4");
            // The program ends, or its question takes the keyboard.
            testing_support::waitUntil([&] { return startedGames(home.path).empty() || keyboardIn() == "Vantor"; }, 90);
            if (!startedGames(home.path).empty() && keyboardIn() == "Vantor")
                studio.pointer().keys("n");
        }
        XCloseDisplay(display);
        ASSERT_TRUE(shown) << testing_support::readBytes(studio.err());
        EXPECT_TRUE(testing_support::waitUntil([&] { return startedGames(home.path).empty(); }, 90));
    }

    TempFolder home;
    std::map<std::string, std::string> environment;
    StudioStarts studio;
    const std::string place;
};

// The second start draws every bar's buttons and the menus as the first
// did (its own states, its top rows' pixels), whichever way the first was
// closed, and Play Solo chosen from the Tools menu by mouse opens.
TEST_F(SecondStart, TheBarsAndMenusComeBackAsTheFirstStartDrewThem) {
    for (const UserClose how : {UserClose::AltF4, UserClose::FileExit}) {
        SCOPED_TRACE(testing_support::userCloseName(how));
        std::filesystem::remove(layoutFile());
        ASSERT_TRUE(studio.start({place})) << testing_support::readBytes(studio.err());
        const std::vector<std::string> first = settledStates();
        const testing_support::PngPixels firstTop = topRows("first");
        ASSERT_EQ(studio.close(how), 0) << testing_support::readBytes(studio.err());
        ASSERT_TRUE(std::filesystem::exists(layoutFile()));

        ASSERT_TRUE(studio.start({place})) << testing_support::readBytes(studio.err());
        EXPECT_EQ(settledStates(), first);
        const long differ = testing_support::differingPixels(firstTop, topRows("second"), kTopRows);
        EXPECT_GE(differ, 0);
        EXPECT_LE(differ, kFewPixels);
        playSoloThenCloseItsWindow();
        EXPECT_EQ(studio.close(UserClose::FileExit), 0) << testing_support::readBytes(studio.err());
    }
}

// A Play Solo or Start Player window the user closes writes the layout
// file too: a start of the studio from that file (here kept over the
// studio's own write at its exit) still draws and works as the first, and
// Play Solo chosen from the Tools menu by mouse opens.
TEST_F(SecondStart, AClosedTestGameWindowLeavesTheNextStartWhole) {
    struct Row {
        const char* name;
        int command;
        const char* title;
    };
    for (const Row& row : {Row{"Play Solo", kPlaySolo, "Visit"}, Row{"Start Player", kStartPlayer, "Place1"}}) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(layoutFile());
        ASSERT_TRUE(studio.start({place})) << testing_support::readBytes(studio.err());
        const std::vector<std::string> first = settledStates();
        testGameThenCloseItsWindow(row.command, row.title);
        ASSERT_TRUE(std::filesystem::exists(layoutFile()));
        const std::string games = layoutFile() + ".game";
        std::filesystem::copy_file(layoutFile(), games, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(studio.close(UserClose::FileExit), 0) << testing_support::readBytes(studio.err());
        std::filesystem::rename(games, layoutFile());

        ASSERT_TRUE(studio.start({place})) << testing_support::readBytes(studio.err());
        EXPECT_EQ(settledStates(), first);
        for (const std::string& line : testing_support::barsDrawnUnlikeTheirCommands(home.path))
            ADD_FAILURE() << line;
        playSoloThenCloseItsWindow();
        EXPECT_EQ(studio.close(UserClose::FileExit), 0) << testing_support::readBytes(studio.err());
    }
}

}  // namespace
}  // namespace second_start
