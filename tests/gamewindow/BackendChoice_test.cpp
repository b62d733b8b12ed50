#include "gamewindow/BackendChoice.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace {

// A back end that records what was tried and fails as told.
struct Trial {
    bool sceneGraphFails = true;
    bool glWindowFails = false;
    bool deviceFails = false;
    std::vector<std::string> tried;
    std::vector<std::string> warnings;
    std::vector<int> writtenBack;
    // What happened, in order, of write-back and leaving full screen.
    std::vector<std::string> frameSteps;

    BackendChooser::Hooks hooks() {
        BackendChooser::Hooks h;
        h.createSceneGraph = [this](int mode) {
            tried.push_back("scene graph " + std::to_string(mode));
            if (sceneGraphFails)
                throw std::runtime_error("not built");
        };
        h.createOpenGL = [this](bool& glWindowFailed) {
            tried.push_back("opengl");
            if (glWindowFails) {
                glWindowFailed = true;
                throw std::runtime_error("no GL window");
            }
            if (deviceFails)
                throw std::runtime_error("renderDevice->init failed");
        };
        h.warn = [this](const char* text) { warnings.emplace_back(text); };
        h.writeBackAndQuit = [this](int mode) {
            writtenBack.push_back(mode);
            frameSteps.push_back("write back");
        };
        h.leaveFullScreen = [this] { frameSteps.push_back("leave full screen"); };
        return h;
    }
};

std::string failure(BackendChooser& chooser, int mode) {
    try {
        chooser.create(mode);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(BackendChoice, AutomaticFallsBackOnceToOpenGLStableWithOneWarning) {
    Trial t;
    GraphicsModeLatch latch;
    const int start = latch.windowMode([] { return int(GraphicsAutomatic); });
    EXPECT_EQ(start, GraphicsDirect3DExperimental);
    BackendChooser chooser(latch.get(nullptr), t.hooks());
    EXPECT_EQ(chooser.create(start), GraphicsOpenGLStable);
    EXPECT_EQ(chooser.fallbacks(), 1);
    EXPECT_EQ(t.tried, (std::vector<std::string>{"scene graph 3", "opengl"}));
    ASSERT_EQ(t.warnings.size(), 1u);
    EXPECT_EQ(t.warnings[0], "Direct3D error: \"not built\". Trying OpenGL stable.");
}

TEST(BackendChoice, ExplicitModesNeverFallBack) {
    // (latched mode, window mode, scene graph fails, expected tries, error)
    struct Case {
        int latched;
        bool sceneGraphFails;
        bool deviceFails;
        std::vector<std::string> tried;
        std::string error;
    };
    const Case cases[] = {
        {GraphicsOpenGLExperimental, true, false, {"scene graph 4"}, "Graphics failed to initialize"},
        {GraphicsDirect3DExperimental, true, false, {"scene graph 3"}, "Graphics failed to initialize"},
        {GraphicsOpenGLExperimental, false, false, {"scene graph 4"}, ""},
        {GraphicsOpenGLStable, true, false, {"opengl"}, ""},
        {GraphicsOpenGLStable, true, true, {"opengl"}, "Graphics failed to initialize"},
    };
    for (const Case& c : cases) {
        Trial t;
        t.sceneGraphFails = c.sceneGraphFails;
        t.deviceFails = c.deviceFails;
        GraphicsModeLatch latch;
        const int mode = latch.windowMode([&] { return c.latched; });
        BackendChooser chooser(c.latched, t.hooks());
        EXPECT_EQ(failure(chooser, mode), c.error) << c.latched;
        EXPECT_EQ(t.tried, c.tried) << c.latched;
        EXPECT_TRUE(t.warnings.empty()) << c.latched;
        EXPECT_EQ(chooser.fallbacks(), 0);
    }
}

TEST(BackendChoice, AutomaticWhoseFallbackFailsToo) {
    // The render device fails after the fallback: no second fallback.
    Trial device;
    device.deviceFails = true;
    BackendChooser first(GraphicsAutomatic, device.hooks());
    EXPECT_EQ(failure(first, GraphicsDirect3DExperimental), "Graphics failed to initialize");
    EXPECT_EQ(device.warnings.size(), 1u);
    EXPECT_TRUE(device.writtenBack.empty());

    // The GL window itself fails: the settings get the mode that did not
    // fail (never the scene graph, which would fail every later start) and
    // the window's own error is passed on.
    Trial window;
    window.glWindowFails = true;
    BackendChooser second(GraphicsAutomatic, window.hooks());
    EXPECT_EQ(failure(second, GraphicsDirect3DExperimental), "no GL window");
    EXPECT_EQ(window.writtenBack, std::vector<int>{GraphicsOpenGLStable});

    // An explicit OpenGL stable whose window fails writes nothing back.
    Trial explicitMode;
    explicitMode.glWindowFails = true;
    BackendChooser third(GraphicsOpenGLStable, explicitMode.hooks());
    EXPECT_EQ(failure(third, GraphicsOpenGLStable), "Graphics failed to initialize");
    EXPECT_TRUE(explicitMode.writtenBack.empty());
}

// Every failure that leaves the window without graphics takes the main
// frame out of full screen once (after the settings are written back, when
// they are); a window that starts, also after its fallback, leaves it as it
// is.
TEST(BackendChoice, AFailureLeavesFullScreenOnce) {
    struct Case {
        const char* what;
        int latched;
        bool sceneGraphFails;
        bool glWindowFails;
        bool deviceFails;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> leave{"leave full screen"};
    const Case cases[] = {
        {"explicit scene graph fails", GraphicsOpenGLExperimental, true, false, false, leave},
        {"explicit scene graph starts", GraphicsOpenGLExperimental, false, false, false, {}},
        {"automatic falls back and starts", GraphicsAutomatic, true, false, false, {}},
        {"automatic falls back, device fails", GraphicsAutomatic, true, false, true, leave},
        {"automatic falls back, GL window fails",
         GraphicsAutomatic,
         true,
         true,
         false,
         {"write back", "leave full screen"}},
        {"explicit OpenGL stable, GL window fails", GraphicsOpenGLStable, true, true, false, leave},
        {"explicit OpenGL stable, device fails", GraphicsOpenGLStable, true, false, true, leave},
    };
    for (const Case& c : cases) {
        Trial t;
        t.sceneGraphFails = c.sceneGraphFails;
        t.glWindowFails = c.glWindowFails;
        t.deviceFails = c.deviceFails;
        GraphicsModeLatch latch;
        const int mode = latch.windowMode([&] { return c.latched; });
        BackendChooser chooser(c.latched, t.hooks());
        const std::string error = failure(chooser, mode);
        EXPECT_EQ(c.steps.empty(), error.empty()) << c.what << ": " << error;
        EXPECT_EQ(t.frameSteps, c.steps) << c.what;
    }
}

TEST(BackendChoice, TheGraphicsModeIsReadOncePerLatch) {
    GraphicsModeLatch latch;
    int setting = GraphicsOpenGLStable;
    int reads = 0;
    const auto read = [&] {
        ++reads;
        return setting;
    };
    EXPECT_EQ(latch.windowMode(read), GraphicsOpenGLStable);
    setting = GraphicsAutomatic;
    EXPECT_EQ(latch.windowMode(read), GraphicsOpenGLStable);
    EXPECT_EQ(latch.get(read), GraphicsOpenGLStable);
    EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace VNT
