// What the studio's 3D view shows through both renderers (the scene graph,
// graphics mode 1, and the OpenGL view, mode 2) as the render settings ask:
// the sky from the first frame on and only from the quality that draws it,
// the sun's shadows when they are on. Read back as the X server shows the
// view (`vntui snapshot`), with input through the X server where a user
// would give it.
#include "support/ChildProcess.h"
#include "support/PngPixels.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the studio's X11 sources share unity batches.
namespace studio_views {
namespace {

using testing_support::PngPixels;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::XTestInput;
using Process = testing_support::ChildProcess;
using Shown = testing_support::ListedWindow;

class StudioViews : public testing::Test {
protected:
    StudioViews() : environment(testing_support::studioProgramEnvironment(home.path)) {}

    void TearDown() override {
        if (vantor)
            vantor->terminate();
    }

    // The user's saved render settings: the graphics mode and the given
    // properties (XML elements) of the item.
    void saveRenderSettings(const std::string& mode, const std::string& properties = std::string()) {
        std::filesystem::create_directories(home.path + "/data/Vantor");
        std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
            << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties><token name=\"graphicsMode\">" << mode
            << "</token>" << properties << "</Properties></Item></vantor>";
    }
    // Quality bounds both at `quality`, kept as stored (the profile name
    // says they were lifted once already).
    static std::string qualityBounds(int quality) {
        const std::string q = std::to_string(quality);
        return "<float name=\"maxShadingQuality\">" + q + "</float><float name=\"minShadingQuality\">" + q +
               "</float><string name=\"profileName\">profiled5</string>";
    }

    // Starts the studio on a copy of a brick on a baseplate (or of another
    // fixture) with the diagnostics channel and waits until it is idle with
    // its view shown; false when the view never shows.
    bool startOnPlate(const std::string& fixture = "render/plate_brick.vntl") {
        place = home.path + "/" + std::filesystem::path(fixture).filename().string();
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/" + fixture, place,
                                   std::filesystem::copy_options::overwrite_existing);
        vantor = std::make_unique<Process>(std::vector<std::string>{VANTOR_PROGRAM, place, "--diagnostics"},
                                           environment, home.path + "/out.txt", home.path + "/err.txt");
        if (!waitUntil([&] { return gameWindow() != nullptr; }, 90))
            return false;
        settle();
        return true;
    }
    void stop() {
        if (vantor)
            vantor->terminate();
        vantor.reset();
    }

    std::string err() const { return readBytes(home.path + "/err.txt"); }
    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }
    void settle() { vntui({"wait-idle", "10000"}); }
    static bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
        return testing_support::waitUntil(done, seconds);
    }
    std::vector<Shown> windows() { return testing_support::parseWindowList(vntui({"windows"})); }
    std::unique_ptr<Shown> gameWindow() {
        for (const Shown& w : windows())
            if (w.text == "Vantor" && w.id == 1)
                return std::make_unique<Shown>(w);
        return nullptr;
    }
    // The view's pixels as the X server shows them now.
    PngPixels viewPixels() {
        PngPixels view;
        const std::string shot = home.path + "/view.png";
        std::filesystem::remove(shot);
        vntui({"snapshot", "--id", "1", shot});
        view.read(shot);
        return view;
    }

    // The first listed window that passes the test; null when none.
    std::unique_ptr<Shown> find(const std::function<bool(const Shown&)>& wanted) {
        for (const Shown& w : windows())
            if (wanted(w))
                return std::make_unique<Shown>(w);
        return nullptr;
    }
    std::string statusText() {
        const auto bar = find([](const Shown& w) { return w.cls == "msctls_statusbar32"; });
        return bar ? bar->text : std::string();
    }
    // The screen rectangle of a command bar control, as `vntui bars
    // --controls` lists it; false when no bar shows it.
    bool controlRect(int id, int (&rect)[4]) {
        std::istringstream lines(vntui({"bars", "--controls"}));
        const std::regex line("control " + std::to_string(id) + R"( type=\S+ rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))");
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (std::regex_search(text, m, line)) {
                for (int i = 0; i < 4; ++i)
                    rect[i] = std::stoi(m[i + 1]);
                return true;
            }
        }
        return false;
    }

    TempFolder home;
    std::string place;
    std::map<std::string, std::string> environment;
    std::unique_ptr<Process> vantor;
    XTestInput input;
};

// The band along the view's top, below the game's menu and above the
// baseplate's horizon: the sky where it is drawn, else the lighting's clear
// colour (white). Answers the share of its pixels that are not white.
double skyShare(const PngPixels& view) {
    int coloured = 0, all = 0;
    for (int y = 30; y < view.height / 8; ++y)
        for (int x = 4; x < view.width - 4; x += 2) {
            const std::uint8_t* p = view.at(x, y);
            coloured += p[0] < 240 || p[1] < 240 || p[2] < 240;
            ++all;
        }
    return all ? double(coloured) / all : 0.0;
}

// The OpenGL view's first frame is drawn with the quality the settings
// give (the top of their bounds): it shows the sky at once, before any
// click or camera move would draw a second one.
TEST_F(StudioViews, TheOpenGLViewsFirstFrameShowsTheSky) {
    saveRenderSettings("2");
    ASSERT_TRUE(startOnPlate()) << err();
    const PngPixels view = viewPixels();
    ASSERT_GT(view.width, 0);
    EXPECT_GT(skyShare(view), 0.9);
}

// Both renderers take the sky from the same options: drawn from quality
// 10 on, left out below it, where the frame is the clear colour.
TEST_F(StudioViews, BothViewsDrawTheSkyOnlyFromTheQualityThatAsksForIt) {
    const struct {
        const char* mode;
        int quality;
        bool sky;
    } cases[] = {{"1", 100, true}, {"1", 5, false}, {"2", 100, true}, {"2", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("graphicsMode ") + c.mode + " quality " + std::to_string(c.quality));
        saveRenderSettings(c.mode, qualityBounds(c.quality));
        ASSERT_TRUE(startOnPlate()) << err();
        const PngPixels view = viewPixels();
        ASSERT_GT(view.width, 0);
        if (c.sky)
            EXPECT_GT(skyShare(view), 0.9);
        else
            EXPECT_LT(skyShare(view), 0.01);
        stop();
    }
}

// With shadows on, both renderers darken what the bricks hide from the
// sun; with them off, nothing is darker than without.
TEST_F(StudioViews, BothViewsDrawTheSunsShadowsWhenTheyAreOn) {
    for (const std::string mode : {"1", "2"}) {
        SCOPED_TRACE("graphicsMode " + mode);
        PngPixels shots[2];
        for (int on = 0; on < 2; ++on) {
            saveRenderSettings(mode, std::string("<token name=\"Shadow\">") + (on ? "1" : "2") + "</token>");
            ASSERT_TRUE(startOnPlate()) << err();
            shots[on] = viewPixels();
            stop();
        }
        ASSERT_GT(shots[0].width, 0);
        ASSERT_EQ(shots[0].width, shots[1].width);
        ASSERT_EQ(shots[0].height, shots[1].height);
        int darker = 0;
        for (int y = 0; y < shots[0].height; ++y)
            for (int x = 0; x < shots[0].width; ++x) {
                const std::uint8_t* off = shots[0].at(x, y);
                const std::uint8_t* on = shots[1].at(x, y);
                darker += on[0] + on[1] + on[2] + 60 < off[0] + off[1] + off[2];
            }
        EXPECT_GT(darker, 200);
    }
}

// The saved BrickColor number of the named part; -1 when not found.
int savedBrickColor(const std::string& place, const std::string& name) {
    const std::regex item(R"re(<int name="BrickColor">(\d+)</int>[\s\S]*?<string name="Name">([^<]*)</string>)re");
    const std::string text = readBytes(place);
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
        if ((*it)[2] == name)
            return std::stoi((*it)[1]);
    return -1;
}

// The fill button's palette, picked through the X server: the status bar
// says what the palette does (not the raw text its id names), the pick
// closes the drop-down, and the first click on the grey brick fills it
// Bright red, the colour of a brick beside it, in the view of both
// renderers and in the saved place.
TEST_F(StudioViews, AFillPickClosesThePaletteAndTheFirstClickFillsThePartInBothViews) {
    ASSERT_TRUE(input.ready()) << input.problem();
    constexpr int kFillButton = 32832, kBrightRedCell = 5, kBrightRed = 21;
    for (const std::string mode : {"1", "2"}) {
        SCOPED_TRACE("graphicsMode " + mode);
        saveRenderSettings(mode);
        ASSERT_TRUE(startOnPlate("places/bricks.vntl")) << err();
        int button[4] = {};
        ASSERT_TRUE(controlRect(kFillButton, button)) << vntui({"bars", "--controls"});
        input.click(button[2] - 4, (button[1] + button[3]) / 2);
        // The drop-down below the button: 8 columns of 32-pixel cells.
        std::unique_ptr<Shown> palette;
        const auto dropDown = [&] {
            return find([&](const Shown& w) {
                return w.rect[0] == button[0] && std::abs(w.rect[1] - button[3]) <= 2 && w.rect[2] - w.rect[0] > 200;
            });
        };
        ASSERT_TRUE(waitUntil([&] { return (palette = dropDown()) != nullptr; }));
        const int cellX = palette->rect[0] + 2 + 16 + 32 * (kBrightRedCell % 8);
        const int cellY = palette->rect[1] + 2 + 16 + 32 * (kBrightRedCell / 8);
        input.moveTo(cellX, cellY);
        EXPECT_TRUE(waitUntil([&] { return statusText() == "Fills a part with a color"; }, 20)) << statusText();
        input.click(cellX, cellY);
        EXPECT_TRUE(waitUntil([&] { return dropDown() == nullptr; }, 20)) << "the palette stays open";

        // The grey brick fills the middle of the view's lower half.
        const auto game = gameWindow();
        ASSERT_NE(game, nullptr);
        const int x = (game->rect[0] + game->rect[2]) / 2, y = game->rect[1] + (game->rect[3] - game->rect[1]) * 7 / 10;
        input.click(x, y);
        const auto red = [&] {
            const PngPixels view = viewPixels();
            if (!view.inside(x - game->rect[0], y - game->rect[1]))
                return false;
            const std::array<double, 3> c = view.mean(x - game->rect[0], y - game->rect[1], 3);
            return c[0] > c[1] + 60 && c[0] > c[2] + 60;
        };
        EXPECT_TRUE(waitUntil(red, 20)) << "the view still shows the brick unfilled";
        input.keys("ctrl+s");
        EXPECT_TRUE(waitUntil([&] { return savedBrickColor(place, "Brick1") == kBrightRed; }, 20))
            << savedBrickColor(place, "Brick1");
        stop();
    }
}

// The View menu ticks the panes that are open: Explorer and Properties
// from the start, the Report once the menu, opened from the keyboard, has
// shown it.
TEST_F(StudioViews, TheViewMenuTicksTheOpenPanes) {
    ASSERT_TRUE(input.ready()) << input.problem();
    ASSERT_TRUE(startOnPlate()) << err();
    const auto ticked = [&](const char* command) {
        return vntui({"command-ui", command}).find("checked 1") != std::string::npos;
    };
    EXPECT_TRUE(ticked("32792")) << "Explorer";
    EXPECT_TRUE(ticked("32783")) << "Properties";
    EXPECT_FALSE(ticked("33011")) << "Report";
    input.keys("alt+v");
    ASSERT_TRUE(waitUntil([&] { return find([](const Shown& w) { return w.text == "View"; }) != nullptr; }));
    input.keys("r");
    EXPECT_TRUE(waitUntil([&] { return ticked("33011"); })) << vntui({"panes"});
}

// Insert > Object... opens centred on the frame, not over its menu bar.
TEST_F(StudioViews, InsertObjectOpensCentredOnTheFrame) {
    ASSERT_TRUE(startOnPlate()) << err();
    const auto frame = find([](const Shown& w) { return w.parent == "0x0" && w.text.rfind("Vantor - ", 0) == 0; });
    ASSERT_NE(frame, nullptr);
    vntui({"post", frame->hwnd, "0x111", "32895", "0"});
    std::unique_ptr<Shown> dialog;
    ASSERT_TRUE(waitUntil([&] {
        return (dialog = find([](const Shown& w) { return w.cls == "#32770" && w.text == "Insert Object"; })) !=
               nullptr;
    }));
    EXPECT_NEAR((dialog->rect[0] + dialog->rect[2]) / 2, (frame->rect[0] + frame->rect[2]) / 2, 2);
    EXPECT_NEAR((dialog->rect[1] + dialog->rect[3]) / 2, (frame->rect[1] + frame->rect[3]) / 2, 2);
    input.keys("Escape");
}

// Without a site address the toolbox says what it needs instead of
// staying a blank white panel.
TEST_F(StudioViews, TheToolboxWithoutASiteSaysWhatItNeeds) {
    ASSERT_TRUE(startOnPlate()) << err();
    vntui({"command", "32834"});
    std::string text;
    EXPECT_TRUE(waitUntil([&] {
        std::smatch m;
        const std::string views = vntui({"web"});
        if (!std::regex_search(views, m, std::regex(R"(web (\d+) )")))
            return false;
        text = vntui({"web-eval", m[1], "document.body ? document.body.innerText : ''"});
        return text.find("-BaseUrl") != std::string::npos;
    })) << text
        << vntui({"web"});
}

}  // namespace
}  // namespace studio_views
