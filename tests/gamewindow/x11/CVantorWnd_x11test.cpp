#include "GameWindowFixture.h"

#include "gamewindow/CVantorWnd.h"

#include "gamewindow/input/DxUserInput.h"
#include "Rendering/core/ViewBase.h"
#include "characters/controllers/ControllerService.h"
#include "core/content/ContentProvider.h"
#include "gui/items/GuiRoot.h"
#include "gui/registerGui.h"
#include "gui/widgets/VerbWidget.h"
#include "platform/uitest/Screen.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/x11/X11Backend.h"
#include "world/model/DataModel.h"
#include "world/model/MouseCommand.h"
#include "world/model/RunService.h"
#include "world/model/Verb.h"
#include "world/model/Workspace.h"

#include "V3D/GImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace VNT {
namespace {

// The shared fixture, with the game's input at hand.
class GameWindow : public GameWindowFixture {
protected:
    // Records the input events the game gets.
    void observe() {
        game.setInputObserver([this](const UserInputEvent& e) { events.push_back(e); });
    }
    // One heartbeat of the run service, as the run thread gives it.
    void heartbeat() {
        DataModel::Lock lock(model);
        game.input()->onEvent(model->getRunService(), Heartbeat{0, 0});
    }
    void key(bool down, int vk) {
        win::RawInput in;
        in.kind = down ? win::RawInput::Kind::KeyDown : win::RawInput::Kind::KeyUp;
        in.vk = vk;
        win::injectInput(in);
        uitest::Screen::pump();
    }
    std::vector<std::int32_t> types() const {
        std::vector<std::int32_t> out;
        for (const UserInputEvent& e : events)
            out.push_back(e.type);
        return out;
    }

    std::vector<UserInputEvent> events;
};

TEST_F(GameWindow, DrawsThePlaceInOpenGLStable) {
    EXPECT_EQ(game.windowMode(), GraphicsOpenGLStable);
    EXPECT_EQ(game.fallbackCount(), 0);
    game.setDataModel(model);
    ASSERT_NE(game.view(), nullptr);
    paint();
    paint();
    uitest::Screen::pump();
    EXPECT_GE(game.framesPresented(), 1);
    win::PixelBuffer pixels;
    ASSERT_TRUE(win::x11ReadBack(frame.m_hWnd, &pixels));
    std::set<std::uint32_t> colours;
    for (int y = 0; y < pixels.height(); y += 4)
        for (int x = 0; x < pixels.width(); x += 4)
            colours.insert(pixels.pixel(x, y) & 0xffffffu);
    EXPECT_GT(colours.size(), 2u);
}

TEST_F(GameWindow, ALaterChangeOfTheGraphicsModeKeepsLaterWindowsAsTheyWere) {
    setGraphicsModeReader([] { return int(GraphicsOpenGLExperimental); });
    CVantorWnd later;
    setGraphicsModeReader([] { return int(GraphicsOpenGLStable); });
    ASSERT_TRUE(later.Create(nullptr, "later", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 50, 50}, &frame, 2));
    EXPECT_EQ(later.windowMode(), GraphicsOpenGLStable);
    EXPECT_EQ(later.fallbackCount(), 0);
    // Too small a window is made 100 x 100.
    win::RECT client{};
    later.GetClientRect(&client);
    EXPECT_EQ(client.right - client.left, 100);
    EXPECT_EQ(client.bottom - client.top, 100);
    later.DestroyWindow();
}

TEST_F(GameWindow, ASizeOutOfRangeChangesNothing) {
    game.setDataModel(model);
    paint();
    ASSERT_FALSE(game.swapAtOnce());
    for (const win::LPARAM size : {win::LPARAM(0 | (600 << 16)), win::LPARAM(9000 | (600 << 16))}) {
        win::SendMessage(game.m_hWnd, win::WM_SIZE, 0, size);
        EXPECT_FALSE(game.swapAtOnce());
    }
    // A real size makes the next frame show at once.
    win::SendMessage(game.m_hWnd, win::WM_SIZE, 0, win::LPARAM(200 | (150 << 16)));
    EXPECT_TRUE(game.swapAtOnce());
}

// The frame's pixels on a grid of 8-pixel steps.
std::vector<std::uint32_t> gridOf(win::HWND frame) {
    win::PixelBuffer pixels;
    EXPECT_TRUE(win::x11ReadBack(frame, &pixels));
    std::vector<std::uint32_t> out;
    for (int y = 4; y < pixels.height(); y += 8)
        for (int x = 4; x < pixels.width(); x += 8)
            out.push_back(pixels.pixel(x, y) & 0xffffffu);
    return out;
}

// Colours that differ by little in every channel (the lighting of two
// frames of the same place differs slightly).
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 12)
            return false;
    return true;
}

TEST_F(GameWindow, AfterAResizeTheFrameFillsTheNewClientArea) {
    // The shipped sky and part textures, so that the picture has detail.
    ContentProvider::setAssetFolder(VANTOR_CONTENT);
    // The picture of a window made at 320 x 240.
    game.setDataModel(model);
    paint();
    paint();
    uitest::Screen::pump();
    const std::vector<std::uint32_t> made = gridOf(frame.m_hWnd);
    game.setDataModel(nullptr);
    game.ShowWindow(win::SW_HIDE);

    // Made small (as a pane made before its layout is), then sized to
    // 320 x 240 by its parent, while shown or while hidden; the messages
    // that follow paint it.
    struct Case {
        const char* name;
        win::RECT first;
        bool shown;
    };
    for (const Case& c :
         {Case{"shown", win::RECT{0, 0, 160, 120}, true}, Case{"hidden", win::RECT{0, 0, 0, 0}, false}}) {
        SCOPED_TRACE(c.name);
        CVantorWnd grown;
        ASSERT_TRUE(
            grown.Create(nullptr, "grown", win::WS_CHILD | (c.shown ? win::WS_VISIBLE : 0), c.first, &frame, 3));
        grown.setDataModel(model);
        uitest::Screen::pump();
        grown.MoveWindow(0, 0, 320, 240, win::TRUE);
        grown.ShowWindow(win::SW_SHOW);
        uitest::Screen::pump();
        win::RECT client{};
        grown.GetClientRect(&client);
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 240);
        const std::vector<std::uint32_t> resized = gridOf(frame.m_hWnd);
        ASSERT_EQ(resized.size(), made.size());
        std::size_t alike = 0;
        for (std::size_t i = 0; i < made.size(); ++i)
            alike += near(made[i], resized[i]) ? 1 : 0;
        // The same picture over the whole area, up to a few edge pixels.
        EXPECT_GE(alike * 100, made.size() * 98) << alike << " of " << made.size();
        grown.setDataModel(nullptr);
        grown.DestroyWindow();
    }
}

TEST_F(GameWindow, ARunningWorldsFrameWaitsForTheNextPaintOrTheTimer) {
    FrameQualitySettings settings = CVantorWnd::qualitySettings();
    settings.delaySwapBuffer = true;
    CVantorWnd::setQualitySettings(settings);
    game.setDataModel(model);
    {
        DataModel::Lock lock(model);
        model->getRunService()->setRunState(RS_RUNNING);
    }
    paint();  // the first frame shows at once
    EXPECT_FALSE(game.framePending());
    paint();
    EXPECT_TRUE(game.framePending());
    win::SendMessage(game.m_hWnd, win::WM_TIMER, 0, 0);
    EXPECT_FALSE(game.framePending());
    // A real resize: the next frame is presented at once again.
    win::SendMessage(game.m_hWnd, win::WM_SIZE, 0, win::LPARAM(300 | (200 << 16)));
    paint();
    EXPECT_FALSE(game.framePending());
    {
        DataModel::Lock lock(model);
        model->getRunService()->setRunState(RS_PAUSED);
    }
}

// An edit view attached while no camera is current starts at the top of
// the quality bounds once its first frame makes a camera current, though no
// sample with time to spare ever arrives.
TEST_F(GameWindow, AViewAttachedBeforeACameraIsCurrentStartsAtTheTopOfTheBounds) {
    const FrameQualitySettings kept = CVantorWnd::qualitySettings();
    FrameQualitySettings settings = kept;
    settings.minShadingQuality = 0.0f;
    settings.maxShadingQuality = 60.0f;
    settings.minMeshDetail = 0.0f;
    settings.maxMeshDetail = 70.0f;
    CVantorWnd::setQualitySettings(settings);
    {
        DataModel::Lock lock(model);
        model->getWorkspace()->setCurrentCamera(nullptr);
    }
    game.setDataModel(model);
    ASSERT_NE(game.view(), nullptr);
    paint();
    {
        DataModel::Lock lock(model);
        ASSERT_NE(model->getWorkspace()->getCurrentCamera(), nullptr);
    }
    for (const double sample : {FrameTimeError::kNone, 0.0}) {
        if (sample != FrameTimeError::kNone)
            game.setFrameTimeError(sample);
        win::SendMessage(game.m_hWnd, win::WM_TIMER, 0, 0);
        EXPECT_EQ(game.view()->getQuality(), 60.0f) << "sample " << sample;
        EXPECT_EQ(game.view()->getDetail(), 70.0f) << "sample " << sample;
    }
    CVantorWnd::setQualitySettings(kept);
}

TEST_F(GameWindow, DetachingReleasesAFrameTheRunServiceWaitsFor) {
    game.setDataModel(model);
    RunService* run = model->getRunService();
    // No message is pumped, so the requested frame stays pending.
    run->requestFrame();
    ASSERT_EQ(run->getPendingFrames(), 1);
    game.setDataModel(nullptr);
    EXPECT_EQ(run->getPendingFrames(), 0);
    EXPECT_EQ(game.view(), nullptr);
    // With no view registered, a request waits for nobody.
    run->requestFrame();
    EXPECT_EQ(run->getPendingFrames(), 0);

    // Attaching the same data model twice does the work once.
    game.setDataModel(model);
    ViewBase* first = game.view();
    game.setDataModel(model);
    EXPECT_EQ(game.view(), first);
}

TEST_F(GameWindow, EachAttachedDataModelGetsAnInputThatTheControllerServiceHandsOut) {
    EXPECT_EQ(game.input(), nullptr);
    game.setDataModel(model);
    DxUserInput* input = game.input();
    ASSERT_NE(input, nullptr);
    auto* controllers = model->find<ControllerService>();
    ASSERT_NE(controllers, nullptr);
    EXPECT_EQ(controllers->getUserInput(), static_cast<IUserInput*>(input));
    // The same data model again changes nothing.
    game.setDataModel(model);
    EXPECT_EQ(game.input(), input);
    game.setDataModel(nullptr);
    EXPECT_EQ(game.input(), nullptr);
    EXPECT_EQ(controllers->getUserInput(), nullptr);
}

TEST_F(GameWindow, MouseMessagesBecomeGameEventsAndPressesTakeTheFocus) {
    const struct {
        win::UINT message;
        win::WPARAM wParam;
        std::int32_t type;
        bool takesFocus;
    } cases[] = {
        {win::WM_MOUSEMOVE, 0, UserInputEvent::MOUSE_MOVE, false},
        {win::WM_RBUTTONDOWN, 0, UserInputEvent::RIGHT_BUTTON_DOWN, true},
        {win::WM_RBUTTONUP, 0, UserInputEvent::RIGHT_BUTTON_UP, false},
        {win::WM_LBUTTONDOWN, 0, UserInputEvent::LEFT_BUTTON_DOWN, true},
        {win::WM_LBUTTONUP, 0, UserInputEvent::LEFT_BUTTON_UP, false},
        {win::WM_MOUSEWHEEL, win::WPARAM(120u << 16), UserInputEvent::WHEEL_FORWARD, false},
        {win::WM_MOUSEWHEEL, win::WPARAM(0xFF88u << 16), UserInputEvent::WHEEL_BACKWARD, false},
    };
    game.setDataModel(model);
    observe();
    for (const auto& c : cases) {
        win::SetActiveWindow(frame.m_hWnd);
        win::SetFocus(frame.m_hWnd);
        uitest::Screen::pump();
        events.clear();
        win::SendMessage(game.m_hWnd, c.message, c.wParam, win::LPARAM(30 | (40 << 16)));
        ASSERT_FALSE(events.empty()) << c.message;
        EXPECT_EQ(events.back().type, c.type) << c.message;
        EXPECT_EQ(events.back().x, 30) << c.message;
        EXPECT_EQ(events.back().y, 40) << c.message;
        EXPECT_EQ(events.back().viewWidth, 320) << c.message;
        EXPECT_EQ(win::GetFocus() == game.m_hWnd, c.takesFocus) << c.message;
        // Taking the focus tells the game first.
        if (c.takesFocus) {
            EXPECT_EQ(types().front(), UserInputEvent::FOCUS_GAINED) << c.message;
        }
    }
    // A press the input read from the device asks the window for the focus.
    win::SetFocus(frame.m_hWnd);
    win::SendMessage(game.m_hWnd, DxUserInput::WM_GAME_TAKE_FOCUS, 0, 0);
    EXPECT_EQ(win::GetFocus(), game.m_hWnd);
    game.setDataModel(nullptr);
}

TEST_F(GameWindow, TheCursorTimerLetsTheMouseGoOnceTheApplicationIsInactive) {
    game.setDataModel(model);
    win::CWnd elsewhere;
    ASSERT_TRUE(elsewhere.CreateEx(0, nullptr, "elsewhere", win::WS_POPUP | win::WS_VISIBLE, 400, 0, 100, 100, nullptr,
                                   nullptr));
    win::SetActiveWindow(frame.m_hWnd);
    uitest::Screen::pump();
    // The game asks for the mouse, as a camera turn does.
    game.input()->captureMouse(true);
    ASSERT_TRUE(game.input()->isMouseCaptured());
    win::SetActiveWindow(elsewhere.m_hWnd);
    uitest::Screen::pump();
    // The frame timer leaves the mouse alone; the cursor timer lets it go.
    win::SendMessage(game.m_hWnd, win::WM_TIMER, 0, 0);
    EXPECT_TRUE(game.input()->isMouseCaptured());
    win::SendMessage(game.m_hWnd, win::WM_TIMER, 1, 0);
    EXPECT_FALSE(game.input()->isMouseCaptured());
    elsewhere.DestroyWindow();
    game.setDataModel(nullptr);
}

TEST_F(GameWindow, KeysReachTheGameWhileItHasTheFocus) {
    game.setDataModel(model);
    observe();
    win::SetActiveWindow(frame.m_hWnd);
    win::SetFocus(game.m_hWnd);
    uitest::Screen::pump();
    key(true, 'A');
    heartbeat();
    // Characters and tools read the held key through the controller
    // service.
    IUserInput* keyboard = IUserInput::find(model.get());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isKeyDown('a'));
    key(false, 'A');
    heartbeat();
    EXPECT_FALSE(keyboard->isKeyDown('a'));
    win::SetFocus(frame.m_hWnd);
    uitest::Screen::pump();
    // Without the focus, keys are not the game's.
    key(true, 'B');
    key(false, 'B');
    heartbeat();
    // The pointer over the window may add moves; the rest is exact.
    std::vector<std::pair<std::int32_t, std::int32_t>> got;
    for (const UserInputEvent& e : events)
        if (e.type != UserInputEvent::MOUSE_MOVE)
            got.emplace_back(e.type, e.key);
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::int32_t>>{{UserInputEvent::FOCUS_GAINED, 0},
                                                                       {UserInputEvent::KEY_DOWN, 'a'},
                                                                       {UserInputEvent::KEY_UP, 'a'},
                                                                       {UserInputEvent::FOCUS_LOST, 0}}));
    game.setDataModel(nullptr);
}

TEST_F(GameWindow, ControlAndGHeldWriteTheFrameToTheDesktop) {
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("vantor-shot-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Pictures" / "Desk");
    fs::create_directories(home / ".config");
    {
        FILE* dirs = std::fopen((home / ".config" / "user-dirs.dirs").c_str(), "w");
        ASSERT_NE(dirs, nullptr);
        std::fputs("# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Pictures/Desk\"\n", dirs);
        std::fclose(dirs);
    }
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const fs::path shot = home / "Pictures" / "Desk" / "Vantor.jpg";

    game.setDataModel(model);
    win::SetActiveWindow(frame.m_hWnd);
    win::SetFocus(game.m_hWnd);
    uitest::Screen::pump();
    // G alone writes nothing.
    key(true, 'G');
    heartbeat();
    paint();
    EXPECT_FALSE(fs::exists(shot));
    key(true, win::VK_CONTROL);
    heartbeat();
    paint();
    EXPECT_TRUE(fs::exists(shot));
    if (fs::exists(shot)) {
        V3D::GImage image(shot.string());
        EXPECT_EQ(image.width(), 320);
        EXPECT_EQ(image.height(), 240);
    }
    key(false, 'G');
    key(false, win::VK_CONTROL);
    heartbeat();
    fs::remove(shot);
    paint();
    EXPECT_FALSE(fs::exists(shot));
    game.setDataModel(nullptr);
    setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(home);
}

TEST_F(GameWindow, CopyWindowImagePutsTheNextFrameOnTheClipboard) {
    game.setDataModel(model);
    paint();
    paint();
    uitest::Screen::pump();
    game.copyImageToClipboard();
    EXPECT_TRUE(game.imageCopyPending());
    paint();
    uitest::Screen::pump();
    EXPECT_FALSE(game.imageCopyPending()) << "the frame drawn was read back";

    ASSERT_TRUE(win::OpenClipboard(nullptr));
    std::vector<std::uint8_t> dib;
    if (win::HANDLE block = win::GetClipboardData(win::CF_DIB)) {
        const auto* bytes = static_cast<const std::uint8_t*>(win::GlobalLock(block));
        if (bytes)
            dib.assign(bytes, bytes + win::GlobalSize(block));
        win::GlobalUnlock(block);
    }
    win::CloseClipboard();
    ASSERT_GE(dib.size(), 40u + 320u * 240u * 3u);
    const auto int32 = [&](std::size_t at) {
        return std::int32_t(std::uint32_t(dib[at]) | std::uint32_t(dib[at + 1]) << 8 |
                            std::uint32_t(dib[at + 2]) << 16 | std::uint32_t(dib[at + 3]) << 24);
    };
    EXPECT_EQ(int32(4), 320);
    EXPECT_EQ(int32(8), 240) << "bottom row first";
    EXPECT_EQ(dib[14], 24);

    // The picture is the window's: a few pixels match what the X server
    // shows (within 2 for the read-back's rounding).
    win::PixelBuffer shown;
    ASSERT_TRUE(win::x11ReadBack(frame.m_hWnd, &shown));
    for (const auto& at : {std::pair<int, int>{160, 120}, {10, 10}, {300, 220}}) {
        const std::size_t row = std::size_t(239 - at.second);
        const std::uint8_t* p = dib.data() + 40 + row * 960 + std::size_t(at.first) * 3;
        const std::uint32_t x = shown.pixel(at.first, at.second);
        const int red = int((x >> 16) & 0xff), green = int((x >> 8) & 0xff), blue = int(x & 0xff);
        EXPECT_NEAR(p[2], red, 2) << at.first << "," << at.second;
        EXPECT_NEAR(p[1], green, 2) << at.first << "," << at.second;
        EXPECT_NEAR(p[0], blue, 2) << at.first << "," << at.second;
    }
    game.setDataModel(nullptr);
}

// A verb that counts its runs, behind a GUI button.
class CountingVerb : public Verb {
public:
    CountingVerb(VerbContainer* container, const std::string& name) : Verb(container, name) {}
    void doIt(IDataState*) override { ++runs; }
    int runs = 0;
};

// The world's tool: counts the presses it is given.
class CountingTool : public MouseCommand {
public:
    CountingTool(Workspace* workspace, int* presses) : MouseCommand(workspace), presses(presses) {}
    std::string getName() const override { return "CountingTool"; }
    MouseCommand* onMouseDown(const UserInputEvent&) override {
        ++*presses;
        return this;
    }

private:
    int* presses;
};

TEST_F(GameWindow, AClickOnAGuiButtonOverTheWorldIsTakenByTheGui) {
    // A data model made with the GUI's root, holding one button at its
    // top-left corner, drawn over the world.
    registerGui();
    std::shared_ptr<DataModel> gameModel = DataModel::create(false);
    CountingVerb* verb = nullptr;
    int worldPresses = 0;
    {
        DataModel::Lock lock(gameModel);
        gameModel->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
        auto* root = dynamic_cast<GuiRoot*>(gameModel->getGuiRoot());
        ASSERT_NE(root, nullptr);
        verb = new CountingVerb(gameModel.get(), "Jump");
        auto button = Creatable<Instance>::createInstance<VerbWidget>(verb);
        button->setParent(root);
        gameModel->getWorkspace()->setMouseCommand(new CountingTool(gameModel->getWorkspace(), &worldPresses));
    }
    game.setDataModel(gameModel);
    paint();
    {
        // The button got its place from the frame's 2D pass.
        DataModel::Lock lock(gameModel);
        auto* root = dynamic_cast<GuiRoot*>(gameModel->getGuiRoot());
        ASSERT_EQ(root->getSize().x, 320.0f);
    }
    const struct {
        int x, y;
        int runs;          // of the button's verb, after the click
        int worldPresses;  // the world's tool was given
    } cases[] = {{20, 10, 1, 0}, {160, 200, 1, 1}, {40, 20, 2, 1}};
    for (const auto& c : cases) {
        const win::LPARAM at = win::LPARAM(c.x | (c.y << 16));
        win::SendMessage(game.m_hWnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessage(game.m_hWnd, win::WM_LBUTTONUP, 0, at);
        paint();
        DataModel::Lock lock(gameModel);
        EXPECT_EQ(verb->runs, c.runs) << c.x << "," << c.y;
        EXPECT_EQ(worldPresses, c.worldPresses) << c.x << "," << c.y;
    }
    game.setDataModel(nullptr);
    DataModel::close(gameModel, true);
}

}  // namespace
}  // namespace VNT
