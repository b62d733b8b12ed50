/*
 * Runs V3D::Win32Window through its window messages, its OpenGL contexts and its gamma ramp.
 * Messages go to the window's handle through the win functions, and drain() returns the
 * WindowEvents they became, so a test can compare what went in with what came out. Assertion
 * messages are caught by a hook and kept in a vector shared by the tests, which SetUp empties.
 */
#include "GLV3D/GLCaps.h"
#include "GLV3D/Win32Window.h"
#include "V3D/Assertions.h"
#include "glv3dcpp/WindowEvents.h"
#include "platform/gl/GLIsland.h"
#include "platform/window/Gamma.h"
#include "platform/window/Messaging.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Outside the fixture because recordHook is a plain function and has no access to the test object.
std::vector<std::string> reported;

// Puts the source name in front of the message, so a test can check who reported as well as what.
bool recordHook(const char*, const std::string& message, const char* filename, int, bool&, bool) {
    reported.push_back(std::string(filename) + ": " + message);
    return false;
}

class Win32WindowTest : public xt::GLIsland {
protected:
    void SetUp() override {
        xt::GLIsland::SetUp();
        V3D::GLCaps::resetForTesting();
        reported.clear();
        previous = V3D::assertionHook();
        V3D::setAssertionHook(&recordHook);
    }
    void TearDown() override {
        // The window goes before the share window whose context its own is tied to, and both go
        // while recordHook is still installed, so assertions raised during destruction are
        // recorded too.
        window.reset();
        V3D::Win32Window::destroyShareWindow();
        V3D::setAssertionHook(previous);
        V3D::GLCaps::resetForTesting();
        xt::GLIsland::TearDown();
    }

    std::vector<V3D::WindowEvent> drain() { return gt::drainEvents(*window); }

    std::unique_ptr<V3D::Win32Window> window;
    V3D::AssertionHook previous = nullptr;
};

TEST_F(Win32WindowTest, KeysResizesAndQuit) {
    V3D::GWindow::Settings settings;
    settings.width = 200;
    settings.height = 100;
    window = std::make_unique<V3D::Win32Window>(settings);
    ASSERT_NE(V3D::Win32Window::shareWindow(), nullptr);
    // Throws away the events that creating the window caused; the counts below would include them
    // otherwise.
    drain();

    // Holding A: the first press and its repeats (bit 30 set).
    const win::HWND hwnd = window->window();
    win::PostMessage(hwnd, win::WM_KEYDOWN, 'A', 1);
    win::PostMessage(hwnd, win::WM_KEYDOWN, 'A', 1 | (1 << 30));
    win::PostMessage(hwnd, win::WM_KEYDOWN, 'A', 1 | (1 << 30));
    win::PostMessage(hwnd, win::WM_KEYUP, 'A', 1 | (1 << 30) | (1u << 31));
    std::vector<V3D::WindowEvent> events = drain();
    // Four messages give two events: a WM_KEYDOWN with bit 30 set says that the key was already
    // down, and such repeats are dropped.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, V3D::WindowEvent::KEYDOWN);
    // The key code is that of the lower-case letter, 97, although the message carried 'A', which
    // is 65.
    EXPECT_EQ(events[0].key.key, 97);
    EXPECT_EQ(events[0].key.state, 1);
    EXPECT_EQ(events[1].type, V3D::WindowEvent::KEYUP);
    EXPECT_EQ(events[1].key.state, 0);

    // Three sizes in one pump: one resize, the last size.
    win::SendMessage(hwnd, win::WM_SIZE, win::SIZE_RESTORED, win::MAKELPARAM(300, 200));
    win::SendMessage(hwnd, win::WM_SIZE, win::SIZE_RESTORED, win::MAKELPARAM(310, 210));
    win::SendMessage(hwnd, win::WM_SIZE, win::SIZE_RESTORED, win::MAKELPARAM(320, 220));
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, V3D::WindowEvent::VIDEORESIZE);
    EXPECT_EQ(events[0].resize.w, 320);
    EXPECT_EQ(events[0].resize.h, 220);

    win::PostMessage(hwnd, win::WM_CLOSE, 0, 0);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, V3D::WindowEvent::QUIT);
    // WM_CLOSE is turned into a QUIT event only; the window stays until its owner destroys it.
    EXPECT_TRUE(win::IsWindow(hwnd));

    // The cursor relative to the window position.
    window->setRelativeMousePosition(10, 7);
    int mx = 0, my = 0;
    std::uint8_t buttons = 0;
    window->getRelativeMouseState(mx, my, buttons);
    EXPECT_EQ(mx, 10);
    EXPECT_EQ(my, 7);
    EXPECT_EQ(buttons, 0);

    // Mouse buttons arrive as keys 324 to 326.
    win::PostMessage(hwnd, win::WM_RBUTTONDOWN, 0, 0);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key.key, 326);
    EXPECT_EQ(events[0].key.unicode, 32);
    std::uint8_t held = 0;
    window->getRelativeMouseState(mx, my, held);
    // The held buttons are a bit mask. The right button is key 326, two after 324, and its bit is
    // 1 << 2 = 4.
    EXPECT_EQ(held, 4);
}

TEST_F(Win32WindowTest, AdoptedWindowDrawsSharesAndCountsCapture) {
    xt::registerClass("GameView", win::COLOR_WINDOW);
    const win::HWND top = make(0, "GameView", "Game", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 20, 20, 300, 200);
    const win::HWND view = make(0, "GameView", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 160, 120, top);
    V3D::GWindow::Settings settings;
    settings.width = 160;
    settings.height = 120;
    // Given an existing handle, create wraps that window and makes none of its own. The raw
    // pointer it returns is owned by the fixture from here on.
    window.reset(V3D::Win32Window::create(settings, view));
    ASSERT_NE(window->drawable(), 0u);
    EXPECT_EQ(window->drawable(), win::x11IslandWindow(view));
    // rfind with position 0 matches only at the start, so this tests for a prefix. The rest of the
    // renderer name varies between machines.
    EXPECT_EQ(V3D::GLCaps::renderer().rfind("llvmpipe", 0), 0u);

    // A texture of the share window's context is seen here.
    V3D::Win32Window* share = V3D::Win32Window::shareWindow();
    ASSERT_NE(share, nullptr);
    share->makeCurrent();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glIsTexture is true only for a name that has been bound once, so generating it isn't enough.
    // glFinish completes the work in this context before the other becomes current.
    glBindTexture(GL_TEXTURE_2D, texture);
    glFinish();
    window->makeCurrent();
    EXPECT_TRUE(glIsTexture(texture));

    // Captures nest: after two increments the first decrement still leaves the input captured, and
    // only the second releases it.
    window->incInputCaptureCount();
    window->incInputCaptureCount();
    EXPECT_TRUE(window->inputCapture());
    window->decInputCaptureCount();
    EXPECT_TRUE(window->inputCapture());
    window->decInputCaptureCount();
    EXPECT_FALSE(window->inputCapture());
    EXPECT_EQ(window->inputCaptureCount(), 0);

    EXPECT_EQ(window->numJoysticks(), 0);
    // A ramp of 128 entries is refused with false and a single assertion message.
    EXPECT_FALSE(window->setGammaRamp(std::vector<std::uint16_t>(128, 0)));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "glv3dcpp/Win32Window: Gamma ramp must have at least 256 entries");
}

// The gamma ramp reaches the X server's CRTCs through XRandR and the
// server's own ramp comes back at the end.
TEST_F(Win32WindowTest, TheGammaRampReachesTheServerAndComesBack) {
    char folder[] = "/tmp/vantor-gamma-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The marker file exists while the ramp is changed, and it is directed into the temporary
    // folder so that the test can watch it come and go.
    win::setGammaMarkerPath(std::string(folder) + "/gamma-changed");
    V3D::GWindow::Settings settings;
    settings.width = 160;
    settings.height = 120;
    window = std::make_unique<V3D::Win32Window>(settings);
    win::HDC dc = reinterpret_cast<win::HDC>(1);
    // Three ramps of 256 entries in a row, one for each colour channel. The copy is taken before
    // the change, to compare with at the end.
    std::vector<std::uint16_t> before(768);
    ASSERT_TRUE(win::GetDeviceGammaRamp(dc, before.data()));
    std::vector<std::uint16_t> half(256);
    // A ramp at about half brightness: the last entry is 255 * 128 = 32640 of a possible 65535.
    for (std::size_t i = 0; i < 256; ++i)
        half[i] = static_cast<std::uint16_t>(i * 128);
    ASSERT_TRUE(window->setGammaRamp(half));
    std::vector<std::uint16_t> now(768);
    ASSERT_TRUE(win::GetDeviceGammaRamp(dc, now.data()));
    // setGammaRamp takes a single ramp of 256 entries and applies it to all three channels.
    for (std::size_t channel = 0; channel < 3; ++channel)
        EXPECT_EQ(std::vector<std::uint16_t>(now.begin() + channel * 256, now.begin() + channel * 256 + 256), half);
    EXPECT_TRUE(std::filesystem::exists(std::string(folder) + "/gamma-changed"));
    win::restoreChangedGamma();
    ASSERT_TRUE(win::GetDeviceGammaRamp(dc, now.data()));
    EXPECT_EQ(now, before);
    EXPECT_FALSE(std::filesystem::exists(std::string(folder) + "/gamma-changed"));
    std::filesystem::remove_all(folder);
    win::setGammaMarkerPath(std::string());
}

}  // namespace
