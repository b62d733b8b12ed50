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

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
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
            << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties><token name=\"graphicsMode\">"
            << mode << "</token>" << properties << "</Properties></Item></vantor>";
    }
    // Quality bounds both at `quality`, kept as stored (the profile name
    // says they were lifted once already).
    static std::string qualityBounds(int quality) {
        const std::string q = std::to_string(quality);
        return "<float name=\"maxShadingQuality\">" + q + "</float><float name=\"minShadingQuality\">" + q +
               "</float><string name=\"profileName\">profiled5</string>";
    }

    // Starts the studio on a copy of a brick on a baseplate with the
    // diagnostics channel and waits until it is idle with its view shown;
    // false when the view never shows.
    bool startOnPlate() {
        const std::string place = home.path + "/plate_brick.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/render/plate_brick.vntl", place,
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

    TempFolder home;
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

}  // namespace
}  // namespace studio_views
