// The game window's keyboard and mouse on the headless screen: key events
// and their modifiers, accelerators, the activating click, ring overflow
// and the virtual cursor's camera delta.
#include "gamewindow/input/DxUserInput.h"

#include "core/StandardOut.h"
#include "Rendering/materials/TextureProxy.h"
#include "core/content/ContentProvider.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "world/RecordingAdorn.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace VNT;
using namespace win;

namespace {

DxUserInput*& target() {
    static DxUserInput* input = nullptr;
    return input;
}

// The game window hands its focus, mouse and key messages to the input.
LRESULT gameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (DxUserInput* input = target()) {
        switch (m) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            input->onWindowMessage(m, w, l);
            input->setKeyboardWanted(m == WM_SETFOCUS);
            break;
        case WM_MOUSEACTIVATE:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_KEYUP: input->onWindowMessage(m, w, l); break;
        default: break;
        }
    }
    return DefWindowProc(h, m, w, l);
}

struct Host : IGameInputHost {
    bool play = false;
    bool toolboxHidden = false;
    bool isPlayLayout() override { return play; }
    bool isToolboxHidden() override { return toolboxHidden; }
};

struct Printed : Listener<StandardOut, StandardOutMessage> {
    std::vector<std::string> errors;
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Error)
            errors.push_back(m.message);
    }
};

struct Event {
    std::int32_t type, key, modifiers, x, y, dx;
    bool operator==(const Event& o) const {
        return type == o.type && key == o.key && modifiers == o.modifiers && x == o.x && y == o.y && dx == o.dx;
    }
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.type << " key=" << e.key << " mods=" << e.modifiers << " " << e.x << "," << e.y
               << " dx=" << e.dx << "}";
}

class GameInput : public ::testing::Test {
protected:
    uitest::Screen scr;
    CWinApp app{"InputTest"};
    CFrameWnd* frame = new CFrameWnd;
    HWND other = nullptr;
    HWND view = nullptr;
    Host host;
    std::shared_ptr<DataModel> game = DataModel::create(false);
    std::unique_ptr<DxUserInput> input;
    std::vector<Event> events;
    // The window size each event carried.
    std::vector<std::pair<int, int>> sizes;

    void makeInput() {
        target() = nullptr;
        input.reset();
        input = std::make_unique<DxUserInput>(view, game, &host);
        input->setEventObserver([this](const UserInputEvent& e) {
            events.push_back(Event{e.type, e.key, e.modifiers, e.x, e.y, e.dx});
            sizes.emplace_back(e.viewWidth, e.viewHeight);
        });
        target() = input.get();
    }

    void SetUp() override {
        WNDCLASSEX wc;
        wc.lpfnWndProc = gameProc;
        wc.lpszClassName = "GameInputView";
        RegisterClassEx(&wc);
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "GameInputOther";
        RegisterClassEx(&wc);
        other = CreateWindowEx(0, "GameInputOther", "other", WS_POPUP | WS_VISIBLE, 700, 100, 200, 200, nullptr,
                               nullptr, nullptr, nullptr);
        frame->Create(nullptr, "Game", WS_POPUP, RECT{100, 100, 500, 400});
        app.m_pMainWnd = frame;
        // Ctrl+G and F1 are commands of the frame.
        const ACCEL table[] = {{static_cast<BYTE>(FVIRTKEY | FCONTROL), 'G', 500}, {FVIRTKEY, VK_F1, 501}};
        frame->m_hAccelTable = CreateAcceleratorTable(table, 2);
        view = CreateWindowEx(0, "GameInputView", "view", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame->m_hWnd, nullptr,
                              nullptr, nullptr);
        frame->ShowWindow(SW_SHOW);
        scr.run();
        makeInput();
    }

    void TearDown() override {
        target() = nullptr;
        input.reset();
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        DataModel::close(game, true);
    }

    void focusGame() {
        SetActiveWindow(frame->m_hWnd);
        SetFocus(view);
        scr.run();
    }

    void heartbeat() {
        DataModel::Lock lock(game);
        input->onEvent(game->getRunService(), Heartbeat{0, 0});
    }

    void rawKey(bool down, int vk, int scan, bool extended) {
        RawInput in;
        in.kind = down ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
        in.vk = vk;
        in.scanCode = scan;
        in.extended = extended;
        scr.script().call([in] { injectInput(in); }, "raw key");
    }

    std::vector<Event> keyEvents() const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.type == UserInputEvent::KEY_DOWN || e.type == UserInputEvent::KEY_UP)
                out.push_back(e);
        return out;
    }

    // The types of the button events, in order.
    std::vector<std::int32_t> buttonTypes() const {
        std::vector<std::int32_t> out;
        for (const Event& e : events)
            if (e.type >= UserInputEvent::RIGHT_BUTTON_DOWN && e.type <= UserInputEvent::LEFT_BUTTON_UP)
                out.push_back(e.type);
        return out;
    }

    // The commands posted to the frame, taken from its queue.
    std::vector<WPARAM> frameCommands() {
        std::vector<WPARAM> out;
        MSG msg;
        while (PeekMessage(&msg, frame->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            out.push_back(msg.wParam);
        return out;
    }
};

TEST_F(GameInput, KeysBecomeKeyEventsWithTheModifiersOfEachSide) {
    focusGame();
    rawKey(true, VK_MENU, 0x38, true);  // right Alt alone
    scr.run();
    heartbeat();
    rawKey(false, VK_MENU, 0x38, true);
    scr.run();
    heartbeat();
    scr.script().keyDown(VK_SHIFT).keyDown('A');
    scr.run();
    heartbeat();
    rawKey(true, VK_CONTROL, 0x1D, true);  // right Control
    scr.script().keyDown('2');
    scr.run();
    heartbeat();
    EXPECT_TRUE(input->isKeyDown(305));
    EXPECT_TRUE(input->isKeyDown('a'));
    EXPECT_FALSE(input->isKeyDown(306));
    scr.script().keyUp('2').keyUp('A').keyUp(VK_SHIFT);
    rawKey(false, VK_CONTROL, 0x1D, true);
    scr.run();
    heartbeat();
    EXPECT_EQ(keyEvents(), (std::vector<Event>{{10, 307, 0x200, 0, 0, 0},
                                               {11, 307, 0, 0, 0, 0},
                                               {10, 304, 0x001, 0, 0, 0},
                                               {10, 'a', 0x001, 0, 0, 0},
                                               {10, 305, 0x081, 0, 0, 0},
                                               {10, '2', 0x081, 0, 0, 0},
                                               {11, '2', 0, 0, 0, 0},
                                               {11, 'a', 0, 0, 0, 0},
                                               {11, 304, 0, 0, 0, 0},
                                               {11, 305, 0, 0, 0, 0}}));
    EXPECT_FALSE(input->isKeyDown(305));
    input->setPressedKey(119, true);
    EXPECT_TRUE(input->isKeyDown(119));
    input->setPressedKey(119, false);
    EXPECT_FALSE(input->isKeyDown(119));
    // The same through the source of the events it delivers, as a GUI key
    // button holds a key.
    IInputSource& source = *input;
    source.setKeyDown('d', true);
    EXPECT_TRUE(input->isKeyDown('d'));
    source.setKeyDown('d', false);
    EXPECT_FALSE(input->isKeyDown('d'));
}

// Shift+F1 typed between two heartbeats: the F1 that went down while Shift
// was held carries Shift, though Shift is up by the heartbeat.
TEST_F(GameInput, AKeyCarriesTheModifiersHeldWhenItWentDown) {
    focusGame();
    scr.script().keyDown(VK_SHIFT).keyDown(VK_F1).keyUp(VK_F1).keyUp(VK_SHIFT);
    rawKey(true, VK_CONTROL, 0x1D, true);
    rawKey(false, VK_CONTROL, 0x1D, true);
    scr.script().keyDown('2');
    scr.run();
    heartbeat();
    const std::vector<Event> keys = keyEvents();
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0], (Event{10, 304, 0x001, 0, 0, 0}));
    EXPECT_EQ(keys[1], (Event{10, 282, 0x001, 0, 0, 0}));
    EXPECT_EQ(keys[4], (Event{10, 305, 0x080, 0, 0, 0}));
    EXPECT_EQ(keys[6], (Event{10, '2', 0, 0, 0, 0}));
    EXPECT_TRUE(input->isKeyDown('2'));
}

// A key that went down and up between two heartbeats is held for the
// heartbeat's work that follows (a character's controller reads the keys
// held), then no longer; a key let go after a heartbeat that saw it held is
// up at once.
TEST_F(GameInput, AKeyTappedBetweenTwoHeartbeatsIsHeldUntilTheNext) {
    focusGame();
    for (const int vk : {int(VK_SPACE), int('W')}) {
        const std::int32_t key = vk == VK_SPACE ? ' ' : 'w';
        SCOPED_TRACE(key);
        events.clear();
        scr.script().key(vk);
        scr.run();
        heartbeat();
        EXPECT_TRUE(input->isKeyDown(key));
        EXPECT_EQ(keyEvents(), (std::vector<Event>{{10, key, 0, 0, 0, 0}, {11, key, 0, 0, 0, 0}}));
        heartbeat();
        EXPECT_FALSE(input->isKeyDown(key));
        scr.script().keyDown(vk);
        scr.run();
        heartbeat();
        scr.script().keyUp(vk);
        scr.run();
        heartbeat();
        EXPECT_FALSE(input->isKeyDown(key));
    }
}

TEST_F(GameInput, FocusAndMouseEventsCarryTheWindowSizeAndKeyEventsNone) {
    SetActiveWindow(other);
    SetFocus(other);
    scr.run();
    events.clear();
    sizes.clear();
    focusGame();
    scr.script().key('Z');
    scr.run();
    heartbeat();
    SetFocus(other);
    scr.run();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], (Event{13, 0, 0, 0, 0, 0}));
    EXPECT_EQ(events[1].type, 10);
    EXPECT_EQ(events[3], (Event{12, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{300, 200}, {0, 0}, {0, 0}, {300, 200}}));
    // Without the focus the keyboard is let go: no key stays held.
    heartbeat();
    EXPECT_FALSE(input->isKeyDown('z'));
}

TEST_F(GameInput, PrintScreenPostsTheScreenshotCommandAndStillSendsItsKey) {
    focusGame();
    rawKey(true, 0x2C, 0x37, true);  // PrintScreen
    std::vector<WPARAM> commands;
    scr.script().call(
        [&] {
            heartbeat();
            commands = frameCommands();
        },
        "heartbeat");
    scr.run();
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(33020, 1)}));
    EXPECT_EQ(keyEvents(), (std::vector<Event>{{10, 317, 0, 0, 0, 0}}));
}

// An accelerator key is the frame's: no key event reaches the game, and
// the buffer posts no command of its own (the frame translates the key's
// message itself; a second command a heartbeat later would run it twice).
TEST_F(GameInput, AcceleratorKeysAreTheFramesAndNoKeyEvents) {
    const struct {
        bool play;
        bool ctrl;
        int vk;
        std::vector<WPARAM> commands;
        std::vector<Event> keys;
    } cases[] = {
        {false, true, 'G', {}, {{11, 'g', 0x040, 0, 0, 0}}},
        // Without Control the flags differ: an ordinary key.
        {false, false, 'G', {}, {{10, 'g', 0, 0, 0, 0}, {11, 'g', 0, 0, 0, 0}}},
        // The play layout keeps the keys but F4.
        {true, true, 'G', {}, {{10, 'g', 0x040, 0, 0, 0}, {11, 'g', 0x040, 0, 0, 0}}},
        // F1 is the game's in every layout: its key event runs the game's
        // help, never the frame's command.
        {true, false, VK_F1, {}, {{10, 282, 0, 0, 0, 0}, {11, 282, 0, 0, 0, 0}}},
        {false, false, VK_F1, {}, {{10, 282, 0, 0, 0, 0}, {11, 282, 0, 0, 0, 0}}},
    };
    focusGame();
    for (const auto& c : cases) {
        host.play = c.play;
        events.clear();
        if (c.ctrl) {
            scr.script().keyDown(VK_CONTROL);
            scr.run();
            heartbeat();
            events.clear();
        }
        std::vector<WPARAM> commands;
        scr.script().keyDown(c.vk);
        scr.script().call(
            [&] {
                heartbeat();
                commands = frameCommands();
            },
            "heartbeat");
        scr.script().keyUp(c.vk);
        scr.run();
        heartbeat();
        EXPECT_EQ(commands, c.commands) << c.vk << " play " << c.play;
        EXPECT_EQ(keyEvents(), c.keys) << c.vk << " play " << c.play;
        if (c.ctrl) {
            scr.script().keyUp(VK_CONTROL);
            scr.run();
            heartbeat();
        }
    }
}

TEST_F(GameInput, TheClickThatActivatesTheApplicationIsNoButtonDown) {
    SetActiveWindow(other);
    SetFocus(other);
    scr.run();
    events.clear();
    scr.script().click(view, POINT{50, 60});
    scr.run();
    std::vector<std::int32_t> types;
    for (const Event& e : events)
        types.push_back(e.type);
    EXPECT_EQ(std::count(types.begin(), types.end(), UserInputEvent::LEFT_BUTTON_DOWN), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), UserInputEvent::LEFT_BUTTON_UP), 1);
    EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);
    // The click leaves the mouse free. The next press comes from the window
    // and holds the mouse for its drag; the release comes from the device
    // and lets the mouse go.
    EXPECT_FALSE(input->isMouseCaptured());
    events.clear();
    scr.script().down(0);
    scr.run();
    EXPECT_EQ(buttonTypes(), (std::vector<std::int32_t>{UserInputEvent::LEFT_BUTTON_DOWN}));
    EXPECT_TRUE(input->isMouseCaptured());
    scr.script().up(0);
    scr.run();
    EXPECT_TRUE(input->isMouseCaptured());
    heartbeat();
    EXPECT_EQ(buttonTypes(),
              (std::vector<std::int32_t>{UserInputEvent::LEFT_BUTTON_DOWN, UserInputEvent::LEFT_BUTTON_UP}));
    EXPECT_FALSE(input->isMouseCaptured());
    // Device buttons ask the game window to take the focus.
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, view, DxUserInput::WM_GAME_TAKE_FOCUS, DxUserInput::WM_GAME_TAKE_FOCUS, PM_REMOVE));
}

// A key and the release of a drag's button (both read from the devices at
// the same heartbeat) reach the game in the order they came: a key typed
// right after a click is no key of the click's drag, and a key typed
// during the drag is.
TEST_F(GameInput, AKeyAndADragsReleaseComeInTheOrderTyped) {
    const std::int32_t up = UserInputEvent::LEFT_BUTTON_UP, key = UserInputEvent::KEY_DOWN;
    for (const bool keyFirst : {false, true}) {
        SCOPED_TRACE(keyFirst ? "the key, then the release" : "the release, then the key");
        focusGame();
        scr.script().move(view, POINT{150, 100}).down(0);
        scr.run();
        ASSERT_TRUE(input->isMouseCaptured());
        events.clear();
        if (keyFirst)
            scr.script().keyDown('A').up(0);
        else
            scr.script().up(0).keyDown('A');
        scr.run();
        heartbeat();
        std::vector<std::int32_t> types;
        for (const Event& e : events)
            if (e.type == up || e.type == key)
                types.push_back(e.type);
        EXPECT_EQ(types, keyFirst ? (std::vector<std::int32_t>{key, up}) : (std::vector<std::int32_t>{up, key}));
        scr.script().keyUp('A');
        scr.run();
        heartbeat();
    }
}

TEST_F(GameInput, AFullKeyboardRingPrintsOneOverflowAndKeepsTheRecordsRead) {
    Printed printed;
    StandardOut::singleton()->addListener(&printed);
    focusGame();
    for (int i = 0; i < 1100; ++i)
        scr.script().key('Q');
    scr.run();
    heartbeat();
    heartbeat();
    StandardOut::singleton()->removeListener(&printed);
    EXPECT_EQ(printed.errors, (std::vector<std::string>{"Keyboard DI_BUFFEROVERFLOW!\n"}));
    const std::vector<Event> keys = keyEvents();
    ASSERT_EQ(keys.size(), 2048u);
    EXPECT_EQ(keys.front(), (Event{10, 'q', 0, 0, 0, 0}));
    EXPECT_EQ(keys.back(), (Event{11, 'q', 0, 0, 0, 0}));
}

TEST_F(GameInput, MovementPastTheBoxTurnsTheCameraInThePlayLayoutAndMovesAFreeCursorOtherwise) {
    // The view's client centre is (150, 100), (250, 200) on the screen; the
    // pointer is kept at the frame's centre, (300, 250).
    const struct {
        bool play;
        std::vector<Event> moves;
    } cases[] = {
        // 200 pixels right: the box ends 20 pixels inside the edge (130);
        // the 70 beyond turn the camera and move the cursor by 5 %.
        {true, {{6, 0, 0, 284, 100, 70}, {5, 0, 0, 284, 100, 0}}},
        {false, {{5, 0, 0, 350, 100, 0}}},
    };
    focusGame();
    for (const auto& c : cases) {
        makeInput();
        host.play = c.play;
        host.toolboxHidden = true;
        // Moving onto the view leaves the mouse free; the game asks for it
        // (as a camera turn does) and holds it where the pointer is.
        scr.script().moveTo(POINT{250, 200});
        scr.run();
        ASSERT_FALSE(input->isMouseCaptured());
        input->captureMouse(true);
        ASSERT_TRUE(input->isMouseCaptured());
        float x = 0, y = 0;
        input->getCursorPosition(x, y);
        EXPECT_EQ(x, 150.0f);
        EXPECT_EQ(y, 100.0f);
        events.clear();
        scr.script().moveTo(POINT{350, 200}).moveTo(POINT{400, 250});
        scr.run();
        heartbeat();
        EXPECT_EQ(events, c.moves) << "play " << c.play;
    }
}

// A drag with the right button turns the camera by the whole move, in the
// play layout and out of it (the studio's view): the cursor stays where the
// button went down, and the button's release lets the mouse go.
TEST_F(GameInput, ARightButtonDragTurnsTheCameraByTheWholeMove) {
    focusGame();
    for (const bool play : {true, false}) {
        SCOPED_TRACE(play ? "play layout" : "edit layout");
        makeInput();
        host.play = play;
        host.toolboxHidden = true;
        scr.script().moveTo(POINT{250, 200}).down(1);
        scr.run();
        // The workspace asked for the mouse as the button went down.
        ASSERT_TRUE(input->isMouseCaptured());
        events.clear();
        scr.script().moveTo(POINT{350, 200}).moveTo(POINT{400, 250});
        scr.run();
        heartbeat();
        EXPECT_EQ(events, (std::vector<Event>{{6, 0, 0, 150, 100, 200}, {5, 0, 0, 150, 100, 0}}));
        scr.script().up(1);
        scr.run();
        heartbeat();
        EXPECT_FALSE(input->isMouseCaptured());
        EXPECT_EQ(buttonTypes().back(), UserInputEvent::RIGHT_BUTTON_UP);
    }
}

// A texture of a file, known only by its name and the size the test
// gives it.
struct NamedTexture : TextureProxyBase {
    explicit NamedTexture(const std::string& file) : TextureProxyBase(file) {}
    V3D::Vector2 getSize() const override { return V3D::Vector2(0, 0); }
    V3D::TextureRef resolve(V3D::RenderDevice*) override { return nullptr; }
    TextureProxyRef makeShaded(const V3D::Color3&, const TextureProxyRef&) override { return nullptr; }
    V3D::TextureRef getCachedTexture() const override { return nullptr; }
};

// Makes named textures (files without a size do not load) and records the
// textured rectangles drawn.
struct CursorAdorn : test::RecordingAdorn {
    std::map<std::string, V3D::Rect2D> sizes;
    std::vector<std::string> made;
    std::string selected;
    std::vector<std::pair<std::string, V3D::Rect2D>> drawn;

    TextureProxyRef createTextureProxy(const std::string& file) override {
        made.push_back(file);
        return std::make_shared<NamedTexture>(file);
    }
    V3D::Rect2D textureSize(TextureProxyRef t) override {
        auto it = t ? sizes.find(t->getName()) : sizes.end();
        return it == sizes.end() ? V3D::Rect2D() : it->second;
    }
    void setTexture(int, TextureProxyRef t) override { selected = t ? t->getName() : std::string(); }
    void rect2d(const V3D::Rect2D& r, const V3D::Color4& c) override {
        EXPECT_EQ(c, V3D::Color4(1, 1, 1, 1));
        drawn.emplace_back(selected, r);
    }
};

TEST_F(GameInput, TheHeldMouseDrawsTheChosenCursorImageCentredOnTheVirtualCursor) {
    const std::string arrow = ContentProvider::assetFile("Textures\\ArrowCursor.png");
    const std::string drag = ContentProvider::assetFile("Textures\\DragCursor.png");
    CursorAdorn adorn;
    adorn.sizes[arrow] = V3D::Rect2D(0, 0, 16, 24);
    adorn.sizes[drag] = V3D::Rect2D(0, 0, 32, 32);

    focusGame();
    // The free mouse shows the system's cursor: nothing is drawn.
    input->finishRender2d(&adorn);
    EXPECT_TRUE(adorn.drawn.empty());
    EXPECT_EQ(input->cursorTexture(&adorn), nullptr);
    scr.script().moveTo(POINT{250, 200});
    scr.run();
    input->captureMouse(true);
    ASSERT_TRUE(input->isMouseCaptured());
    // The virtual cursor is at the client centre, (150, 100).
    const V3D::Rect2D arrowAt(142, 88, 158, 112), dragAt(134, 84, 166, 116);
    const struct {
        const char* name;  // null: the image is not set
        std::string drawn;
        V3D::Rect2D at;
    } cases[] = {
        {nullptr, arrow, arrowAt},
        {"DragCursor", drag, dragAt},
        // A cursor whose image does not load shows the arrow.
        {"NoSuchCursor", arrow, arrowAt},
        {"DragCursor", drag, dragAt},
    };
    for (const auto& c : cases) {
        if (c.name)
            input->setCursor(c.name);
        adorn.drawn.clear();
        input->finishRender2d(&adorn);
        const std::string label = c.name ? c.name : "none";
        ASSERT_EQ(adorn.drawn.size(), 1u) << label;
        EXPECT_EQ(adorn.drawn[0].first, c.drawn) << label;
        EXPECT_EQ(adorn.drawn[0].second, c.at) << label;
        // The texture is deselected after the cursor.
        EXPECT_EQ(adorn.selected, "") << label;
    }
    // The texture is made once per image and kept.
    adorn.made.clear();
    input->finishRender2d(&adorn);
    input->renderCursor(&adorn, drag);
    input->finishRender2d(&adorn);
    EXPECT_TRUE(adorn.made.empty());
    input->captureMouse(false);
    adorn.drawn.clear();
    input->finishRender2d(&adorn);
    EXPECT_TRUE(adorn.drawn.empty());
}

}  // namespace

// The run thread changes the run state while it holds the place's lock
// (Escape pauses the game from its heartbeat), and the windows' thread may
// be waiting for that lock to paint: the change never waits for the
// windows' thread. Here that thread does not pump while the change runs.
TEST_F(GameInput, ARunStateChangeOnTheRunThreadNeverWaitsForTheWindowsThread) {
    focusGame();
    scr.script().moveTo(POINT{250, 200});
    scr.run();
    ASSERT_FALSE(input->isMouseCaptured());
    std::atomic<bool> done{false};
    std::thread runThread([this, &done] {
        DataModel::Lock lock(game);
        input->onEvent(game->getRunService(), RunTransition{RS_RUNNING, RS_PAUSED});
        done = true;
    });
    // Only a hang reaches the bound; the thread is let go after it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool finishedAlone = done;
    while (!done)
        scr.run();
    runThread.join();
    EXPECT_TRUE(finishedAlone);
}
