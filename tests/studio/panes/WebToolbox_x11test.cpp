// The Toolbox pane of the studio program on the X display: the toolbox page
// of a loopback server in pane 191, talking to the active document's
// Workspace object, the keyboard focus staying in the game window when the
// page is clicked. Driven through the diagnostics channel (programs/vntui).
#include "support/ChildProcess.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;
using testing_support::readBytes;
using testing_support::waitUntil;
using testing_support::TempFolder;

using ToolboxProcess = testing_support::ChildProcess;

class WebToolboxProgram : public testing::Test {
protected:
    WebToolboxProgram()
        : pages([](const HttpRequest& r, int) {
              HttpResponse response;
              response.headers.push_back({"Content-Type", "text/html"});
              // The whole page is one text box, so any click lands in it.
              if (r.target == "/Other.aspx")
                  response.body = "<html><head><title>Other</title></head><body></body></html>";
              else if (r.target.rfind("/IDE/ClientToolbox.aspx", 0) == 0)
                  response.body = "<html><head><title>Toolbox</title></head><body style='margin:0'>"
                                  "<input id='q' style='width:100%;height:100vh;box-sizing:border-box'"
                                  " onmousedown='window.clicked=true'></body></html>";
              else
                  response.body = "<html><head><title>Start</title></head><body></body></html>";
              return response;
          }) {}

    void SetUp() override {
        environment = testing_support::studioProgramEnvironment(home.path);
        environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/studio/tree_place.vntl", place);
    }
    // The studio on the place, or on its start page alone.
    void start(bool withPlace) {
        std::vector<std::string> arguments{VANTOR_PROGRAM, "--diagnostics", "-BaseUrl", pages.url("")};
        if (withPlace)
            arguments.insert(arguments.begin() + 1, place);
        vantor =
            std::make_unique<ToolboxProcess>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
    }
    // Types the text as keys, one character at a time.
    void type(const std::string& text) {
        for (const char c : text)
            vntui({"key", testing_support::vntuiKeyName(c)});
    }
    void TearDown() override {
        if (vantor)
            vantor->terminate();
    }

    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }
    void settle() { vntui({"wait-idle", "10000"}); }

    // The paths the server was asked for.
    std::string served() {
        std::string all;
        for (const HttpRequest& r : pages.requests())
            all += r.method + " " + r.target + "\n";
        return all;
    }

    // The id of the loaded web view whose line holds the text; "" while none does.
    std::string webViewWith(const std::string& text) {
        std::istringstream lines(vntui({"web"}));
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos && line.find("busy=0") != std::string::npos)
                return line.substr(4, line.find(' ', 4) - 4);
        return std::string();
    }

    // The screen rectangle of the first window whose `vntui windows` line
    // holds the text; false when none does.
    bool windowRect(const std::string& text, int rect[4]) {
        std::istringstream lines(vntui({"windows"}));
        const std::regex r(R"re(rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (line.find(text) != std::string::npos && std::regex_search(line, m, r)) {
                for (int i = 0; i < 4; ++i)
                    rect[i] = std::stoi(m[i + 1]);
                return true;
            }
        }
        return false;
    }

    LoopbackHttpServer pages;
    TempFolder home;
    const std::string place = home.path + "/tree_place.vntl";
    std::map<std::string, std::string> environment;
    std::unique_ptr<ToolboxProcess> vantor;
};

TEST_F(WebToolboxProgram, TheToolboxTalksToTheDocumentsGameAndLeavesTheFocusInTheGameWindow) {
    start(true);
    // The studio's frame with its panes first, then the Toolbox command.
    ASSERT_TRUE(waitUntil([&] { return !vntui({"panes"}).empty(); }, 120)) << readBytes(home.path + "/err.txt");
    vntui({"command", "32834"});
    std::string toolbox;
    const auto loaded = [&] {
        return !(toolbox = webViewWith("uri=\"" + pages.url("/IDE/ClientToolbox.aspx") + "\" title=\"Toolbox\""))
                    .empty();
    };
    ASSERT_TRUE(waitUntil(loaded, 60)) << vntui({"web"}) << served() << vntui({"windows"});

    // The page's external object is the active document's Workspace.
    vntui({"web-eval", toolbox,
           "window.answer = 'none'; external.ExecScript(\"return workspace.Parent.Name\")"
           ".then(v => window.answer = JSON.stringify(v), e => window.answer = 'error ' + e.message); 1"});
    std::string answer;
    EXPECT_TRUE(waitUntil([&] {
        return (answer = vntui({"web-eval", toolbox, "window.answer"})) != "\"none\"\n";
    })) << answer;
    EXPECT_NE(answer.find("tree_place"), std::string::npos) << answer;

    // A click into the page, then typing: the keys go to the game, not into
    // the page's text box.
    int rect[4] = {};
    ASSERT_TRUE(windowRect("\"Toolbox\" id=191", rect)) << vntui({"windows"});
    vntui({"click", std::to_string((rect[0] + rect[2]) / 2) + "," + std::to_string((rect[1] + rect[3]) / 2)});
    settle();
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", toolbox, "window.clicked === true"}) == "true\n";
    })) << "the click did not reach the page";
    vntui({"key", "x"});
    vntui({"key", "y"});
    settle();
    EXPECT_EQ(vntui({"web-eval", toolbox, "document.getElementById('q').value"}), "\"\"\n");
}

// The studio view's own toolbox (View > Toolbox) sits right of the game
// window at the toolbox's width; Insert > Tool shows it on category 9.
TEST_F(WebToolboxProgram, TheViewsToolboxSitsBesideTheGameWindow) {
    start(true);
    ASSERT_TRUE(waitUntil([&] { return !vntui({"panes"}).empty(); }, 120)) << readBytes(home.path + "/err.txt");
    int game[4] = {};
    ASSERT_TRUE(windowRect("\"Vantor\" id=1 ", game)) << vntui({"windows"});
    vntui({"command", "33022"});
    int toolbox[4] = {}, shrunk[4] = {};
    ASSERT_TRUE(waitUntil([&] { return windowRect("\"Toolbox\" id=1043 ", toolbox); })) << vntui({"windows"});
    ASSERT_TRUE(windowRect("\"Vantor\" id=1 ", shrunk));
    EXPECT_EQ(toolbox[2] - toolbox[0], 225);
    EXPECT_EQ(shrunk[2], toolbox[0]);
    EXPECT_EQ(shrunk[2] - shrunk[0], game[2] - game[0] - 225);
    EXPECT_EQ(toolbox[3] - toolbox[1], game[3] - game[1]);

    vntui({"command", "32780"});
    EXPECT_TRUE(waitUntil(
        [&] { return !webViewWith("uri=\"" + pages.url("/IDE/ClientToolbox.aspx?Category=9") + "\"").empty(); }, 120))
        << vntui({"web"}) << served();

    vntui({"command", "33022"});
    ASSERT_TRUE(waitUntil([&] { return !windowRect("\"Toolbox\" id=1043 ", toolbox); })) << vntui({"windows"});
    ASSERT_TRUE(windowRect("\"Vantor\" id=1 ", shrunk));
    EXPECT_EQ(shrunk[2] - shrunk[0], game[2] - game[0]);

    // Insert > Tool with the toolbox hidden makes it and shows the category
    // in one command: two loads back to back into a new view.
    vntui({"command", "32780"});
    EXPECT_TRUE(waitUntil([&] { return windowRect("\"Toolbox\" id=1043 ", toolbox); })) << vntui({"windows"});
    EXPECT_TRUE(waitUntil([&] {
        return !webViewWith("uri=\"" + pages.url("/IDE/ClientToolbox.aspx?Category=9") + "\" title=\"Toolbox\"")
                    .empty();
    })) << vntui({"web"})
        << served();
}

// The start page's address box: an address typed and entered is loaded.
TEST_F(WebToolboxProgram, AnAddressEnteredInTheStartPagesBoxIsLoaded) {
    start(false);
    const std::string home_ = "uri=\"" + pages.url("/IDE/Start.aspx") + "\"";
    std::string view;
    ASSERT_TRUE(waitUntil([&] { return !(view = webViewWith(home_)).empty(); }, 120)) << vntui({"web"}) << served();
    int bar[4] = {};
    ASSERT_TRUE(windowRect("id=59392 ", bar)) << vntui({"windows"});
    // The stretched box fills the bar between the five buttons and Go.
    vntui({"click", std::to_string(bar[0] + (bar[2] - bar[0]) * 3 / 5) + "," + std::to_string((bar[1] + bar[3]) / 2)});
    settle();
    vntui({"key", "ctrl+a"});
    type(pages.url("/Other.aspx"));
    vntui({"key", "enter"});
    EXPECT_TRUE(
        waitUntil([&] { return !webViewWith("uri=\"" + pages.url("/Other.aspx") + "\" title=\"Other\"").empty(); }, 60))
        << vntui({"web"}) << served();
}

}  // namespace
