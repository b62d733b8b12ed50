// The game window started in the scene graph: what it turns on for the
// card (through the diagnostics settings' stand-ins for the card's name and
// video memory) and what one of its frames draws.
#include "gamewindow/SceneGraphDevice.h"

#include "Rendering/settings/CRenderSettings.h"
#include "gamewindow/input/DxUserInput.h"
#include "gamewindow/CVantorWnd.h"
#include "gamewindow/RenderSettingsBinding.h"
#include "gamewindow/SceneGraphFrame.h"

#include "Rendering/brick/BrickMesh.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "Rendering/scenegraph/ThrottleRules.h"
#include "Rendering/scenegraph/ViewVntGfx.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/scenegraph/VntEntity.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/settings/RenderStatsFeed.h"
#include "Rendering/settings/RenderStatsItem.h"
#include "core/Creatable.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "core/settings/GraphicsOverrides.h"
#include "core/stats/StatsService.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "world/effects/Message.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"

#include "V3D/GImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace VNT {
namespace {

// What the window prints while it is made (why it could not be).
struct Printed : Listener<StandardOut, StandardOutMessage> {
    Printed() { StandardOut::singleton()->addListener(this); }
    ~Printed() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override { text += m.message + "\n"; }
    std::string text;
};

class SceneGraphGameWindow : public testing::Test {
protected:
    void SetUp() override {
        bindRenderSettings();
        settings = CRenderSettings::singleton();
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, "frame", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr));
        uitest::Screen::pump();
    }
    void TearDown() override {
        if (model)
            DataModel::close(model, true);
        frame.DestroyWindow();
        GraphicsOverrides::setVideoMemory(-1);
        GraphicsOverrides::setCardName("");
        settings->setShadow(CRenderSettings::ShadowMode::Automatic);
        settings->setAntialiasing(CRenderSettings::AntialiasingMode::Off);
        settings->setFrameRateManager(CRenderSettings::FrameRateManagerMode::Automatic);
    }
    // A game window made on the card the stand-ins describe.
    std::unique_ptr<CVantorWnd> open(const std::string& card, std::int64_t videoMemory) {
        GraphicsOverrides::setCardName(card);
        GraphicsOverrides::setVideoMemory(videoMemory);
        auto game = std::make_unique<CVantorWnd>();
        Printed printed;
        EXPECT_TRUE(
            game->Create(nullptr, "game", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 320, 240}, &frame, 1))
            << printed.text;
        EXPECT_EQ(GraphicsOpenGLExperimental, game->windowMode());
        EXPECT_EQ(0, game->fallbackCount());
        EXPECT_NE(nullptr, game->sceneGraphWindow());
        return game;
    }

    // Attaches the plate-and-brick place to the window.
    void attachPlace(CVantorWnd& game) {
        model = DataModel::create(false);
        {
            DataModel::Lock lock(model);
            model->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
        }
        game.setDataModel(model);
    }
    // Paints the whole window now.
    static void paintAll(CVantorWnd& game) {
        win::InvalidateRect(game.m_hWnd, nullptr, win::FALSE);
        win::UpdateWindow(game.m_hWnd);
    }

    CRenderSettings* settings = nullptr;
    win::CWnd frame;
    std::shared_ptr<DataModel> model;
};

// Automatic shadows by the card's class and its video memory: off below the
// first threshold (the caster level as it was), then levels 0, 1 and 2; the
// engine's one large vertex buffer is forced off while they are on. Bevels
// need 100,000,000 bytes.
TEST_F(SceneGraphGameWindow, ShadowsAndBevelsFollowTheCard) {
    const struct {
        const char* card;
        std::int64_t bytes;
        int levelBefore;
        bool shadows;
        int level;
        bool bevels;
    } cases[] = {
        {"Plain Card 3000", 99999999, 1, false, 1, false},
        {"Plain Card 3000", 100000000, 1, true, 0, true},
        {"Plain Card 3000", 399999999, 2, true, 1, true},
        {"Plain Card 3000", 400000000, 0, true, 2, true},
        {"ATI RADEON XPRESS 200", 399999999, 2, true, 0, true},
        {"Intel GMA 950", 1599999999, 0, true, 1, true},
        // "Express" is an "XPRESS" card: the ATI class comes first.
        {"Mobile Intel(R) 945 Express", 1599999999, 0, true, 2, true},
    };
    for (const auto& c : cases) {
        Ogre::ThrottleSettings::shadowCasterLevel = c.levelBefore;
        const std::unique_ptr<CVantorWnd> game = open(c.card, c.bytes);
        ASSERT_NE(nullptr, game->sceneGraphWindow());
        SceneGraphWindow& window = *game->sceneGraphWindow();
        EXPECT_EQ(c.shadows, ViewNew::stencilShadowsEnabled()) << c.card << " " << c.bytes;
        EXPECT_EQ(c.level, Ogre::ThrottleSettings::shadowCasterLevel) << c.card << " " << c.bytes;
        EXPECT_EQ(c.bevels, ViewNew::BrickMesh::getBevels()) << c.card << " " << c.bytes;
        EXPECT_EQ(c.shadows ? 0 : -1, window.options().largeVertexBufferOverride) << c.card << " " << c.bytes;
        if (c.shadows)
            EXPECT_FALSE(window.engine().useLargeVertexBuffer) << c.card << " " << c.bytes;
        game->DestroyWindow();
    }
}

// The settings' "Off" and "On" win over the card; the antialiasing request
// probes an "XPRESS" card that no refused name matches once it has
// 200,000,000 bytes; the frame-rate manager's "Off" turns throttling off.
TEST_F(SceneGraphGameWindow, SettingsChooseAntialiasingShadowsAndThrottling) {
    settings->setAntialiasing(CRenderSettings::AntialiasingMode::Automatic);
    const struct {
        const char* card;
        std::int64_t bytes;
        int request;
    } cases[] = {
        {"XPRESS 1150", 200000000, 0},
        {"XPRESS 1150", 199999999, 2},
        {"ATI Radeon X300", 800000000, 2},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<CVantorWnd> game = open(c.card, c.bytes);
        ASSERT_NE(nullptr, game->sceneGraphWindow());
        EXPECT_EQ(c.request, game->sceneGraphWindow()->options().antiAliasingRequest) << c.card << " " << c.bytes;
        // Probing decides on or off; off is off without asking.
        const int state = game->sceneGraphWindow()->engine().antiAliasing;
        EXPECT_TRUE(c.request == 0 ? state == 1 || state == 2 : state == 2) << state;
        game->DestroyWindow();
    }

    settings->setShadow(CRenderSettings::ShadowMode::Off);
    settings->setFrameRateManager(CRenderSettings::FrameRateManagerMode::Off);
    std::unique_ptr<CVantorWnd> game = open("Plain Card 3000", 1600000000);
    EXPECT_FALSE(ViewNew::stencilShadowsEnabled());
    EXPECT_FALSE(Ogre::ThrottleSettings::throttleEnabled);
    game->DestroyWindow();

    settings->setShadow(CRenderSettings::ShadowMode::On);
    settings->setFrameRateManager(CRenderSettings::FrameRateManagerMode::Automatic);
    Ogre::ThrottleSettings::shadowCasterLevel = 1;
    game = open("Plain Card 3000", 1000);
    EXPECT_TRUE(ViewNew::stencilShadowsEnabled());
    EXPECT_EQ(1, Ogre::ThrottleSettings::shadowCasterLevel);
    EXPECT_TRUE(Ogre::ThrottleSettings::throttleEnabled);
    game->DestroyWindow();
}

// A frame draws the data model's 2D pass with the world: a message's veil
// and its white text. Without a local character the frame-rate manager is
// off, and the "Shadow" setting's "Off" turns shadows off at the frame.
TEST_F(SceneGraphGameWindow, AFrameDrawsTheTwoDPassAndFollowsTheSettings) {
    std::unique_ptr<CVantorWnd> game = open("Plain Card 3000", 400000000);
    ASSERT_TRUE(ViewNew::stencilShadowsEnabled());
    model = DataModel::create(false);
    {
        DataModel::Lock lock(model);
        model->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
        auto message = Creatable<Instance>::createInstance<Message>();
        message->setText("Hello");
        message->setParent(model->getWorkspace());
    }
    game->setDataModel(model);
    ASSERT_NE(nullptr, game->view());
    const auto paint = [&] {
        win::InvalidateRect(game->m_hWnd, nullptr, win::FALSE);
        win::UpdateWindow(game->m_hWnd);
    };
    // The quality step at attachment hands the view the shadows decided;
    // the frame's sun casts them.
    paint();
    auto* view = dynamic_cast<ViewNew::ViewVntGfx*>(game->view());
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(view->scene().shadowsOn());
    settings->setShadow(CRenderSettings::ShadowMode::Off);
    paint();
    paint();
    EXPECT_FALSE(ViewNew::stencilShadowsEnabled());
    EXPECT_FALSE(Ogre::ThrottleSettings::throttleEnabled);

    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = Ogre::readPixels(game->sceneGraphWindow()->engine(), &w, &h);
    ASSERT_EQ(320, w);
    ASSERT_EQ(240, h);
    int white = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] > 220 && rgb[i + 1] > 220 && rgb[i + 2] > 220)
            ++white;
    EXPECT_GT(white, 20) << "the message's text";

    // The statistics texts the 2D pass asks the window for.
    SceneGraphMetrics metrics(*game->sceneGraphWindow(), game->windowMode());
    EXPECT_EQ(metrics.evaluate("graphicsMode").rfind("Scene graph engine (OpenGL)", 0), 0u)
        << metrics.evaluate("graphicsMode");
    // The engine keeps its GL context to itself: the display's renderer
    // names the renderer and its driver's version all the same.
    EXPECT_TRUE(std::regex_match(metrics.evaluate("renderer"), std::regex("[^ ].*"))) << metrics.evaluate("renderer");
    EXPECT_NE("unknown", metrics.evaluate("renderer"));
    EXPECT_TRUE(std::regex_match(metrics.evaluate("driver"), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << metrics.evaluate("driver");
    EXPECT_EQ("On", metrics.evaluate("bevels"));
    EXPECT_EQ("Off", metrics.evaluate("Shadows"));
    EXPECT_EQ("Off", metrics.evaluate("FRM"));
    EXPECT_EQ("0", metrics.evaluate("Particles"));
    EXPECT_EQ("400MB", metrics.evaluate("videoMemory"));
    game->setDataModel(nullptr);
    game->DestroyWindow();
}

// A window with no data model shows opaque black: the world it showed
// before does not stay behind.
TEST_F(SceneGraphGameWindow, WithoutADataModelAPaintClearsToBlack) {
    std::unique_ptr<CVantorWnd> game = open("Plain Card 3000", 400000000);
    attachPlace(*game);
    const auto litPixels = [&] {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> rgb = Ogre::readPixels(game->sceneGraphWindow()->engine(), &w, &h);
        EXPECT_EQ(std::size_t(w) * std::size_t(h) * 3, rgb.size());
        int lit = 0;
        for (std::uint8_t channel : rgb)
            lit += channel != 0;
        return lit;
    };
    paintAll(*game);
    paintAll(*game);
    ASSERT_GT(litPixels(), 1000) << "the world is drawn first";
    game->setDataModel(nullptr);
    paintAll(*game);
    EXPECT_EQ(0, litPixels());
    game->DestroyWindow();
}

// The texts the 2D pass asks the window for are the scene graph's own, and
// the statistics time the work after the world's frame as "2D CPU Render".
TEST_F(SceneGraphGameWindow, TheWindowAnswersTheSceneGraphsTextsAndTimesItsTwoDWork) {
    std::unique_ptr<CVantorWnd> game = open("Plain Card 3000", 400000000);
    attachPlace(*game);
    for (int i = 0; i < 3; ++i)
        paintAll(*game);
    // No local character: the frame-rate manager is off, so the frame time
    // is the "3D CPU Total" stopwatch's.
    const struct {
        const char* name;
        const char* pattern;
    } texts[] = {
        {"graphicsMode", "Scene graph engine \\(OpenGL\\).*"},
        {"FRM", "Off"},
        // The place's sun casts the parts' shadows.
        {"Shadows", "On  #casters=[1-9][0-9]*"},
        {"antiAliasing", "Off"},
        {"bevels", "On"},
        {"Particles", "0"},
        {"videoMemory", "400MB"},
        {"GfxTime", "[0-9]+\\.[0-9]ms \\([0-9]+\\.[0-9]fps\\)"},
        {"gfxtime", ""},
    };
    for (const auto& t : texts)
        EXPECT_TRUE(std::regex_match(game->evaluate(t.name), std::regex(t.pattern)))
            << t.name << ": " << game->evaluate(t.name);

    DataModel::Lock lock(model);
    auto* stats = ServiceProvider::find<Stats::StatsService>(model.get());
    ASSERT_NE(nullptr, stats);
    auto* render = dynamic_cast<Stats::Item*>(stats->findFirstChildByName("Render"));
    ASSERT_NE(nullptr, render);
    auto* render2D = dynamic_cast<Stats::Item*>(render->findFirstChildByName("2D CPU Render"));
    ASSERT_NE(nullptr, render2D);
    // Ticked on every frame (a stopwatch never used has no rate), and the
    // item shows the time of the latest frame's 2D work.
    const V3D::Stopwatch& watch = game->renderStats().render2D;
    EXPECT_GT(watch.smoothRate(), 0.0);
    render2D->update();
    EXPECT_EQ(watch.smoothDuration(), render2D->getValue()) << render2D->getValueString();
    // The engine's count of the triangles it drew, and the scene's proxies
    // (the baseplate and the brick): the plate, the brick and the sky box
    // each draw a box at least.
    auto* total = dynamic_cast<Stats::Item*>(render->findFirstChildByName("3D CPU Total"));
    ASSERT_NE(nullptr, total);
    auto* triangles = dynamic_cast<Stats::Item*>(total->findFirstChildByName("Total Triangles"));
    auto* proxies = dynamic_cast<Stats::Item*>(total->findFirstChildByName("Proxy count"));
    ASSERT_TRUE(triangles && proxies);
    triangles->update();
    proxies->update();
    EXPECT_GE(triangles->getValue(), 3 * 12.0) << triangles->getValueString();
    EXPECT_EQ("2", proxies->getValueString());
    // The split by pass: the plate and the brick in the world's pass, the
    // sun's darkening through the stencil, and the sky outside all three.
    double passes = 0;
    for (const char* name : {"Ambient + Unshadowed", "Mark Shadows", "Shadowed Light"}) {
        auto* pass = dynamic_cast<Stats::Item*>(triangles->findFirstChildByName(name));
        ASSERT_NE(nullptr, pass) << name;
        pass->update();
        passes += pass->getValue();
        if (std::string(name) != "Mark Shadows")
            EXPECT_GE(pass->getValue(), std::string(name) == "Shadowed Light" ? 2.0 : 2 * 12.0) << name;
    }
    EXPECT_LT(passes, triangles->getValue());
}

// With shadows on over a lit place the texts carry the frame's figures: the
// casters the scene's search kept and, in "FRM", the sub-entities of the
// scene's entities (one per drawn part of the place).
TEST_F(SceneGraphGameWindow, TheTextsCountTheFramesCastersAndSubEntities) {
    std::unique_ptr<CVantorWnd> game = open("Plain Card 3000", 400000000);
    attachPlace(*game);
    for (int i = 0; i < 3; ++i)
        paintAll(*game);
    Ogre::VisualEngine& engine = game->sceneGraphWindow()->engine();
    ASSERT_NE(nullptr, engine.sceneManager);
    Ogre::VntEntity* world = engine.sceneManager->worldEntity();
    ASSERT_NE(nullptr, world);
    const std::size_t drawn = world->subEntityCount();
    EXPECT_GT(drawn, 0u);

    std::smatch found;
    const std::string shadows = game->evaluate("Shadows");
    ASSERT_TRUE(std::regex_match(shadows, found, std::regex("On  #casters=([0-9]+)"))) << shadows;
    EXPECT_EQ(std::to_string(engine.sceneManager->shadowCasterCount()), found[1].str());
    EXPECT_GT(std::stoul(found[1].str()), 0u);
    EXPECT_LE(std::stoul(found[1].str()), drawn);

    // The place has no character, so the frames kept no statistics: the
    // frame-rate manager's figures are given here.
    Ogre::ThrottleSettings::throttleEnabled = true;
    for (int i = 0; i < 30; ++i)
        engine.frameStats.push(20, 40, 30, 0, 0);
    const std::string frm = game->evaluate("FRM");
    Ogre::ThrottleSettings::throttleEnabled = false;
    ASSERT_TRUE(std::regex_match(frm, found, std::regex("On  25% r=30 v=40 w=([0-9]+)"))) << frm;
    EXPECT_EQ(std::to_string(drawn), found[1].str());
    game->setDataModel(nullptr);
    game->DestroyWindow();
}

// A paint of part of the window draws nothing and asks the top-level for a
// full repaint, which then draws one whole frame.
TEST_F(SceneGraphGameWindow, APartialPaintBecomesAFullRepaint) {
    std::unique_ptr<CVantorWnd> game = open("Plain Card 3000", 400000000);
    model = DataModel::create(false);
    {
        DataModel::Lock lock(model);
        model->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
    }
    game->setDataModel(model);
    uitest::Screen::pump();
    SceneGraphWindow& window = *game->sceneGraphWindow();
    const int before = window.framesRendered();
    const win::RECT small{10, 10, 40, 40};
    win::InvalidateRect(game->m_hWnd, &small, win::FALSE);
    win::UpdateWindow(game->m_hWnd);
    EXPECT_EQ(before, window.framesRendered()) << "the partial paint draws nothing";
    uitest::Screen::pump();
    win::UpdateWindow(game->m_hWnd);
    EXPECT_GT(window.framesRendered(), before) << "the full repaint draws";
    game->setDataModel(nullptr);
    game->DestroyWindow();
}

// Control and G held in the game write the engine's frame to the desktop.
TEST_F(SceneGraphGameWindow, ControlAndGHeldWriteTheFrameToTheDesktop) {
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("vantor-sgshot-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Desk");
    fs::create_directories(home / ".config");
    {
        std::ofstream dirs(home / ".config" / "user-dirs.dirs");
        dirs << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n";
    }
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const fs::path shot = home / "Desk" / "Vantor.jpg";

    std::unique_ptr<CVantorWnd> game = open("Plain Card 3000", 400000000);
    model = DataModel::create(false);
    {
        DataModel::Lock lock(model);
        model->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
    }
    game->setDataModel(model);
    ASSERT_NE(nullptr, game->input());
    win::SetActiveWindow(frame.m_hWnd);
    win::SetFocus(game->m_hWnd);
    uitest::Screen::pump();
    const auto key = [](bool down, int vk) {
        win::RawInput in;
        in.kind = down ? win::RawInput::Kind::KeyDown : win::RawInput::Kind::KeyUp;
        in.vk = vk;
        win::injectInput(in);
        uitest::Screen::pump();
    };
    const auto frameWithInput = [&] {
        {
            DataModel::Lock lock(model);
            game->input()->onEvent(model->getRunService(), Heartbeat{0, 0});
        }
        win::InvalidateRect(game->m_hWnd, nullptr, win::FALSE);
        win::UpdateWindow(game->m_hWnd);
    };
    key(true, 'G');
    frameWithInput();
    EXPECT_FALSE(fs::exists(shot)) << "G alone";
    key(true, win::VK_CONTROL);
    frameWithInput();
    ASSERT_TRUE(fs::exists(shot));
    const V3D::GImage image(shot.string());
    EXPECT_EQ(320, image.width());
    EXPECT_EQ(240, image.height());
    key(false, 'G');
    key(false, win::VK_CONTROL);
    game->setDataModel(nullptr);
    game->DestroyWindow();
    setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(home);
}

}  // namespace
}  // namespace VNT
