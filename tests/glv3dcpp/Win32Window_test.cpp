/*
 * Drives a headless window through the emulated Win32 layer and checks the V3D events and window
 * state that come out. Tests act from below by injecting raw input or calling win functions, or
 * from above through the window's own methods, and then compare both sides. Injected input becomes
 * visible as events once drain() polls the window, so a drain right after open() discards whatever
 * opening queued and later counts cover only the test's own actions. Failures the window reports
 * collect in gt::reports(), while softer ones are looked up in the common log file.
 */
#include "GLV3D/DisplayMode.h"
#include "GLV3D/Win32Window.h"
#include "HeadlessWindow.h"
#include "V3D/GImage.h"
#include "V3D/Log.h"
#include "platform/gdi/images/Icons.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/RawInput.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gt::HeadlessWindowTest;
using V3D::WindowEvent;

// Injects a single transition, so a modifier stays held across later calls until its own up is
// sent, and repeated downs without an up stand for auto-repeat.
void key(int vk, bool down) {
    win::RawInput in;
    in.kind = down ? win::RawInput::Kind::KeyDown : win::RawInput::Kind::KeyUp;
    in.vk = vk;
    win::injectInput(in);
}

// The point is in screen coordinates, so callers convert a client position with clientToScreen
// first. Button numbers are those of the input layer and differ in order from the event codes.
void mouse(win::RawInput::Kind kind, win::POINT screenPoint, int button = 0) {
    win::RawInput in;
    in.kind = kind;
    in.point = screenPoint;
    in.button = button;
    win::injectInput(in);
}

// ClientToScreen rewrites the point in place. Passing 0, 0 gives the screen origin of the client
// area, which excludes any frame or title bar.
win::POINT clientToScreen(win::HWND hwnd, int x, int y) {
    win::POINT p{x, y};
    win::ClientToScreen(hwnd, &p);
    return p;
}

// Rereads the whole file on each call, so the text also holds lines logged earlier and a search
// proves presence, not recency. A log that cannot be opened gives an empty string, and the search
// then fails.
std::string commonLogText() {
    std::ifstream in(V3D::Log::common()->getFilename());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A window of another program's class, to take the focus away.
win::HWND otherTopLevel() {
    win::WNDCLASS wc;
    wc.lpfnWndProc = &win::DefWindowProc;
    wc.lpszClassName = "OtherTop";
    win::RegisterClass(&wc);
    // The caller owns the returned window and has to destroy it.
    return win::CreateWindowEx(0, "OtherTop", "other", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 600, 600, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
}

TEST_F(HeadlessWindowTest, HeldKeyGivesOneDownAndOneUp) {
    open();
    drain();
    // Three downs with no up between them are one held key, so only the first may become an event.
    for (int i = 0; i < 3; ++i)
        key('A', true);
    key('A', false);
    const std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, WindowEvent::KEYDOWN);
    EXPECT_EQ(events[0].key.state, 1);
    // The virtual key is the capital 'A' (65), but the event carries the lower-case code 97. The
    // character is 97 as well because Shift is not held.
    EXPECT_EQ(events[0].key.key, 97);
    EXPECT_EQ(events[0].key.unicode, 97);
    EXPECT_EQ(events[0].key.modifiers, 0u);
    EXPECT_EQ(events[0].key.scanCode, 0x1E);
    EXPECT_EQ(events[1].type, WindowEvent::KEYUP);
    EXPECT_EQ(events[1].key.state, 0);
    EXPECT_EQ(events[1].key.key, 97);
}

TEST_F(HeadlessWindowTest, SystemKeysAndModifiers) {
    open();
    drain();
    // Alt alone gives nothing; F10 a down and an up; Shift is a left shift
    // that sets its own modifier bit and shifts the character.
    key(win::VK_MENU, true);
    key(win::VK_MENU, false);
    key(win::VK_F10, true);
    key(win::VK_F10, false);
    key(win::VK_SHIFT, true);
    key('B', true);
    key('B', false);
    key(win::VK_SHIFT, false);
    const std::vector<WindowEvent> events = drain();
    // Eight transitions go in and six events come out, as the Alt pair vanishes. The modifiers are
    // those after the event: Shift's own down already carries 1 and its up carries 0. For B the
    // key code stays 98 while the character becomes 'B', on the up as well as the down; keys
    // without a character carry 0.
    const struct {
        std::uint8_t type;
        int code;
        std::uint32_t modifiers;
        std::uint16_t unicode;
    } expected[] = {
        {WindowEvent::KEYDOWN, 291, 0, 0},  {WindowEvent::KEYUP, 291, 0, 0},  {WindowEvent::KEYDOWN, 304, 1, 0},
        {WindowEvent::KEYDOWN, 98, 1, 'B'}, {WindowEvent::KEYUP, 98, 1, 'B'}, {WindowEvent::KEYUP, 304, 0, 0},
    };
    // Has to be an assertion that stops the test, because the loop below runs to events.size() and
    // would index past the expected rows if there were more events.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].key.key, expected[i].code) << i;
        EXPECT_EQ(events[i].key.modifiers, expected[i].modifiers) << i;
        EXPECT_EQ(events[i].key.unicode, expected[i].unicode) << i;
    }
}

TEST_F(HeadlessWindowTest, FocusLossReleasesHeldKeysAndRegainDeliversTheNextPress) {
    open();
    drain();
    key(win::VK_SHIFT, true);
    key('C', true);
    ASSERT_EQ(drain().size(), 2u);

    // Switching away while both are held releases both.
    const win::HWND other = otherTopLevel();
    // No key up is injected, so the releases drained next can come only from the loss of focus.
    win::SetActiveWindow(other);
    std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, WindowEvent::KEYUP);
    EXPECT_EQ(events[1].type, WindowEvent::KEYUP);
    // The order of the two releases is left open, so the codes are compared as a sum: 304 for
    // Shift plus 99 for C.
    EXPECT_EQ(events[0].key.key + events[1].key.key, 304 + 99);

    // Back again, the key still down: its next press carries the repeat
    // bit and is delivered all the same, once.
    win::SetActiveWindow(window->window());
    key('C', true);
    key('C', true);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEvent::KEYDOWN);
    EXPECT_EQ(events[0].key.key, 99);
    win::DestroyWindow(other);
}

TEST_F(HeadlessWindowTest, MouseButtonsAreKeysAndHeldButtons) {
    open();
    drain();
    const win::POINT at = clientToScreen(window->window(), 40, 30);
    // The move gives no event of its own: the first drain in the loop covers it too and finds just
    // the button down.
    mouse(win::RawInput::Kind::MouseMove, at);
    // The back end numbers buttons left, right, middle.
    const struct {
        int button;
        int code;
        std::uint8_t held;
    } cases[] = {{0, 324, 1}, {2, 325, 2}, {1, 326, 4}};
    // Codes 324, 325 and 326 go with the held bits 1, 2 and 4, but the injected numbers run 0, 2,
    // 1. Button 2 therefore has to give 325 and bit 2, and button 1 has to give 326 and bit 4.
    // Each button is released before the next is pressed, so the mask holds one bit at a time.
    for (const auto& c : cases) {
        mouse(win::RawInput::Kind::ButtonDown, at, c.button);
        std::vector<WindowEvent> events = drain();
        ASSERT_EQ(events.size(), 1u) << c.code;
        EXPECT_EQ(events[0].type, WindowEvent::KEYDOWN);
        EXPECT_EQ(events[0].key.state, 1);
        EXPECT_EQ(events[0].key.key, c.code);
        EXPECT_EQ(events[0].key.scanCode, 0);
        EXPECT_EQ(events[0].key.unicode, 32);
        int x = 0, y = 0;
        std::uint8_t buttons = 0;
        window->getRelativeMouseState(x, y, buttons);
        EXPECT_EQ(buttons, c.held);
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, 30);

        mouse(win::RawInput::Kind::ButtonUp, at, c.button);
        events = drain();
        ASSERT_EQ(events.size(), 1u) << c.code;
        EXPECT_EQ(events[0].type, WindowEvent::KEYUP);
        EXPECT_EQ(events[0].key.state, 0);
        EXPECT_EQ(events[0].key.key, c.code);
        window->getRelativeMouseState(x, y, buttons);
        EXPECT_EQ(buttons, 0);
    }
}

TEST_F(HeadlessWindowTest, ThreeSizesInOnePumpGiveOneResizeWithTheLast) {
    V3D::GWindow::Settings settings = small();
    settings.resizable = true;
    open(settings);
    drain();
    const win::HWND hwnd = window->window();
    // Nothing is drained between the moves, so all three sizes are pending together when the
    // window is next polled.
    win::MoveWindow(hwnd, 10, 10, 300, 200, win::TRUE);
    win::MoveWindow(hwnd, 10, 10, 310, 210, win::TRUE);
    win::MoveWindow(hwnd, 20, 30, 320, 220, win::TRUE);
    // MoveWindow sets the outer size, which a frame makes larger than the client area, so the
    // expected figures are read back instead of being taken as 320 x 220.
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    const std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEvent::VIDEORESIZE);
    EXPECT_EQ(events[0].resize.w, client.right);
    EXPECT_EQ(events[0].resize.h, client.bottom);
    EXPECT_EQ(window->width(), client.right);
    EXPECT_EQ(window->height(), client.bottom);
    // The window position is the client area's screen origin.
    const win::POINT origin = clientToScreen(hwnd, 0, 0);
    EXPECT_EQ(window->dimensions(),
              V3D::Rect2D(static_cast<float>(origin.x), static_cast<float>(origin.y),
                          static_cast<float>(origin.x + client.right), static_cast<float>(origin.y + client.bottom)));
    V3D::GWindow::Settings now;
    // The settings give the outer corner passed to the last MoveWindow, unlike dimensions(), which
    // starts at the client origin.
    window->getSettings(now);
    EXPECT_EQ(now.x, 20);
    EXPECT_EQ(now.y, 30);
}

TEST_F(HeadlessWindowTest, CloseGivesOneQuitAndKeepsTheWindow) {
    open();
    drain();
    // Alt+F4 asks the window to close.
    key(win::VK_MENU, true);
    key(win::VK_F4, true);
    key(win::VK_F4, false);
    key(win::VK_MENU, false);
    // The quit has to be the only event, so neither Alt nor F4 may show up as a key.
    std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEvent::QUIT);
    EXPECT_TRUE(win::IsWindow(window->window()));
    // The request is delivered once and not repeated on later polls while the window stays open.
    EXPECT_TRUE(drain().empty());

    // An earlier quit does not use up the window's ability to report one: a second close request
    // gives a second event.
    win::PostMessage(window->window(), win::WM_CLOSE, 0, 0);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEvent::QUIT);
}

TEST_F(HeadlessWindowTest, RelativeMouseIsFromTheClientOrigin) {
    // The frame decides how far the client origin lies from the window's outer corner, so an
    // offset measured from the wrong corner shows up in the framed cases.
    const struct { bool framed, resizable; } cases[] = {{true, false}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        V3D::GWindow::Settings settings = small();
        settings.framed = c.framed;
        settings.resizable = c.resizable;
        // From the start, before any event updated the geometry.
        open(settings);
        // This moves the real cursor, so the result is checked in screen coordinates with the
        // client origin subtracted.
        window->setRelativeMousePosition(10, 7);
        win::POINT cursor{};
        win::GetCursorPos(&cursor);
        const win::POINT origin = clientToScreen(window->window(), 0, 0);
        EXPECT_EQ(cursor.x - origin.x, 10) << c.framed << c.resizable;
        EXPECT_EQ(cursor.y - origin.y, 7) << c.framed << c.resizable;

        mouse(win::RawInput::Kind::MouseMove, clientToScreen(window->window(), 25, 15));
        drain();
        double dx = 0, dy = 0;
        V3D::Vector2 v;
        // Starts at a value that cannot be right, so the 0 expected below shows that the call
        // writes the mask.
        std::uint8_t buttons = 9;
        window->getRelativeMouseState(dx, dy, buttons);
        EXPECT_EQ(dx, 25.0);
        EXPECT_EQ(dy, 15.0);
        EXPECT_EQ(buttons, 0);
        // Fractions round to the nearest pixel: 3.4 becomes 3 and 4.6 becomes 5, where truncation
        // would give 4.
        window->setRelativeMousePosition(V3D::Vector2(3.4f, 4.6f));
        window->getRelativeMouseState(v, buttons);
        EXPECT_EQ(v, V3D::Vector2(3, 5));
    }
}

TEST_F(HeadlessWindowTest, CaptureCountsConfineTheCursorToTheClientArea) {
    open();
    drain();
    const win::POINT origin = clientToScreen(window->window(), 0, 0);
    const win::RECT client{origin.x, origin.y, origin.x + 200, origin.y + 100};
    // An unconfined cursor has the whole screen as its clip rectangle, so this is what a release
    // must restore.
    const win::RECT screenRect{0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    const auto clip = [] {
        win::RECT r{};
        win::GetClipCursor(&r);
        return r;
    };

    // The count goes 1, 2, 1. One release does not undo two captures, so the cursor is still
    // confined.
    window->incInputCaptureCount();
    window->incInputCaptureCount();
    window->decInputCaptureCount();
    EXPECT_TRUE(window->inputCapture());
    EXPECT_EQ(window->inputCaptureCount(), 1);
    EXPECT_EQ(clip(), client);
    // Capturing keeps relative coordinates from the client origin.
    mouse(win::RawInput::Kind::MouseMove, clientToScreen(window->window(), 3, 4));
    // Messages are pumped by hand here and not through drain(), so the position has to be right
    // without the window's own polling.
    win::MSG msg;
    while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE))
        win::DispatchMessage(&msg);
    int x = 0, y = 0;
    std::uint8_t buttons = 0;
    window->getRelativeMouseState(x, y, buttons);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    window->decInputCaptureCount();
    EXPECT_FALSE(window->inputCapture());
    EXPECT_EQ(clip(), screenRect);

    window->incInputCaptureCount();
    window->incInputCaptureCount();
    // Switching capture off outright drops the count from 2 to 0 in one step, with no matching
    // decrements.
    window->setInputCapture(false);
    EXPECT_EQ(window->inputCaptureCount(), 0);
    EXPECT_EQ(clip(), screenRect);

    // Hiding counts the same way; the window gives the cursor back when it
    // goes.
    window->incMouseHideCount();
    window->incMouseHideCount();
    window->decMouseHideCount();
    EXPECT_FALSE(window->mouseVisible());
    // Both a hide and a capture are outstanding when the window is destroyed, so its destruction
    // has to undo the two of them.
    window->incInputCaptureCount();
    window.reset();
    EXPECT_EQ(clip(), screenRect);
    // ShowCursor returns the new display count. It gives 1 only if the count was back at 0, and
    // the call after it takes that extra step away again.
    EXPECT_EQ(win::ShowCursor(win::TRUE), 1);
    win::ShowCursor(win::FALSE);
}

TEST_F(HeadlessWindowTest, DimensionsAreKeptOnTheScreen) {
    open();
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN), sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    // A rectangle that starts off the top left is shifted with its size kept: -50, -5 to 50, 95
    // becomes 0, 0 to 100, 100. An empty or inverted size grows to 1 x 1, so 5, 5, 5, 4 ends at 6,
    // 6. A size above the screen's is cut to it. A corner past the far edge is pulled back to sw,
    // sh, again with the size kept.
    const struct {
        V3D::Rect2D asked;
        win::RECT got;
    } cases[] = {
        {V3D::Rect2D(10, 20, 110, 70), win::RECT{10, 20, 110, 70}},
        {V3D::Rect2D(-50, -5, 50, 95), win::RECT{0, 0, 100, 100}},
        {V3D::Rect2D(5, 5, 5, 4), win::RECT{5, 5, 6, 6}},
        {V3D::Rect2D(0, 0, 5000, 4000), win::RECT{0, 0, sw, sh}},
        {V3D::Rect2D(9000, 9000, 9100, 9100), win::RECT{sw, sh, sw + 100, sh + 100}},
    };
    for (const auto& c : cases) {
        window->setDimensions(c.asked);
        win::RECT r{};
        win::GetWindowRect(window->window(), &r);
        EXPECT_EQ(r, c.got) << c.asked.x0 << "," << c.asked.y0;
    }
    window->setPosition(30, 40);
    win::RECT r{};
    win::GetWindowRect(window->window(), &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
}

TEST_F(HeadlessWindowTest, CaptionGammaAndJoysticks) {
    open();
    window->setCaption("Game");
    char text[16] = {};
    win::GetWindowText(window->window(), text, 16);
    EXPECT_STREQ(text, "Game");
    EXPECT_EQ(window->caption(), "Game");

    // 128 entries fall short of the 256 needed, so the call is reported and refused.
    EXPECT_FALSE(window->setGammaRamp(std::vector<std::uint16_t>(128, 0)));
    ASSERT_EQ(gt::reports().size(), 1u);
    EXPECT_EQ(gt::reports()[0],
              "glv3dcpp/Win32Window: Gamma ramp must have at least 256 entries [gammaRamp.size() >= 256]");
    // The length is right this time, yet the call still fails because the headless display does
    // not take the ramp. That failure goes to the log.
    EXPECT_FALSE(window->setGammaRamp(std::vector<std::uint16_t>(256, 0)));
    EXPECT_NE(commonLogText().find("Error setting gamma ramp! (Possibly LCD monitor)"), std::string::npos);

    // No joysticks: every index answers as absent and leaves the outputs.
    EXPECT_EQ(window->numJoysticks(), 0);
    EXPECT_EQ(window->joystickName(0), "");
    std::vector<float> axes{0.5f};
    std::vector<bool> buttons{true};
    EXPECT_FALSE(window->getJoystickState(0, axes, buttons));
    EXPECT_EQ(axes, std::vector<float>{0.5f});
    EXPECT_EQ(buttons, std::vector<bool>{true});
}

// Fills the image with a repeating pattern, i * 7 cut to a byte, so byte 37 holds 259 - 256 = 3.
// Size and channel count are free so that tests can also build images setIcon must refuse.
V3D::GImage iconImage(int size, int channels) {
    V3D::GImage image(size, size, channels);
    for (int i = 0; i < size * size * channels; ++i)
        image.byte()[i] = static_cast<std::uint8_t>(i * 7);
    return image;
}

// Asks the window itself which icon it holds, null if none. The handle is only borrowed, and
// replacing the icon can destroy it.
win::HICON iconOf(win::HWND hwnd, win::WPARAM which) {
    return reinterpret_cast<win::HICON>(win::SendMessage(hwnd, win::WM_GETICON, which, 0));
}

TEST_F(HeadlessWindowTest, IconsFromImagesReplaceTheirPredecessors) {
    open();
    const win::HWND hwnd = window->window();
    window->setIcon(iconImage(32, 3));
    const win::HICON first = iconOf(hwnd, win::ICON_SMALL);
    ASSERT_NE(first, nullptr);
    // One handle serves as both the small and the big icon, so replacing it has to change both
    // before the old one is destroyed.
    EXPECT_EQ(iconOf(hwnd, win::ICON_BIG), first);
    win::SIZE size{};
    ASSERT_TRUE(win::GetIconSize(first, &size));
    EXPECT_EQ(size.cx, 32);

    window->setIcon(iconImage(32, 4));
    const win::HICON second = iconOf(hwnd, win::ICON_SMALL);
    EXPECT_NE(second, first);
    EXPECT_EQ(iconOf(hwnd, win::ICON_BIG), second);
    EXPECT_FALSE(win::GetIconSize(first, &size));  // destroyed

    // Images that are not 32 x 32 with 3 or 4 channels are reported and
    // change nothing.
    const struct {
        int size, channels;
        const char* report;
    } refused[] = {
        {16, 4, "glv3dcpp/Win32Window: Icons must be 32x32 on windows. [(image.width == 32) && (image.height == 32)]"},
        {32, 1,
         "glv3dcpp/Win32Window: Icon image must have at least 3 channels. [(image.channels == 3) || (image.channels "
         "== 4)]"},
    };
    for (const auto& r : refused) {
        // Cleared on each pass so that the count of one belongs to this image alone.
        gt::reports().clear();
        window->setIcon(iconImage(r.size, r.channels));
        ASSERT_EQ(gt::reports().size(), 1u);
        EXPECT_EQ(gt::reports()[0], r.report);
        EXPECT_EQ(iconOf(hwnd, win::ICON_SMALL), second);
    }
}

TEST_F(HeadlessWindowTest, DefaultIconFromTheSettingsOrALogLine) {
    char folder[] = "/tmp/vantor-icon-XXXXXX";
    // mkdtemp writes the final name over the X characters, which is why the path is a writable
    // array and not a string literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string good = std::string(folder) + "/icon.png";
    iconImage(32, 4).save(good);

    V3D::GWindow::Settings settings = small();
    settings.iconFile = good;
    open(settings);
    EXPECT_NE(iconOf(window->window(), win::ICON_BIG), nullptr);

    const std::string missing = std::string(folder) + "/missing.png";
    settings.iconFile = missing;
    // An icon that cannot be loaded does not stop the window from opening; it just has no icon,
    // and the log names the file.
    open(settings);
    EXPECT_TRUE(win::IsWindow(window->window()));
    EXPECT_EQ(iconOf(window->window(), win::ICON_BIG), nullptr);
    EXPECT_NE(commonLogText().find("GWindow's default icon failed to load: " + missing + " ("), std::string::npos);

    // Through the file form of setIcon, a file that does not decode throws.
    EXPECT_THROW(window->setIcon(missing), V3D::GImage::Error);
    window->setIcon(good);
    EXPECT_NE(iconOf(window->window(), win::ICON_BIG), nullptr);
    // The file goes first, because a folder can be removed only when it is empty.
    std::remove(good.c_str());
    std::remove(folder);
}

TEST_F(HeadlessWindowTest, FullScreenIsABorderlessWindowAtTheOrigin) {
    V3D::GWindow::Settings settings;
    settings.width = 1024;
    settings.height = 768;
    settings.alphaBits = 8;
    settings.fullScreen = true;
    settings.centered = true;
    open(settings);
    win::RECT r{};
    win::GetWindowRect(window->window(), &r);
    // The window sits at the origin although centered is set as well. The extra parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(r, (win::RECT{0, 0, 1024, 768}));
    EXPECT_EQ(V3D::currentDisplayMode(), (V3D::DisplayMode{1024, 768, 32, 85}));
    EXPECT_NE(commonLogText().find("Full screen 1024x768, 32 bits"), std::string::npos);
    EXPECT_TRUE(gt::reports().empty());

    // A mode larger than the screen is refused and reported; the window is
    // still made.
    settings.width = 4000;
    settings.height = 3000;
    open(settings);
    EXPECT_TRUE(win::IsWindow(window->window()));
    ASSERT_EQ(gt::reports().size(), 1u);
    EXPECT_EQ(gt::reports()[0], "glv3dcpp/Win32Window: Failed to change resolution [false]");
    EXPECT_EQ(V3D::currentDisplayMode(), (V3D::DisplayMode{1024, 768, 32, 85}));
}

TEST_F(HeadlessWindowTest, AdoptedWindowKeepsItsWindowAndIcons) {
    win::WNDCLASS wc;
    wc.lpfnWndProc = &win::DefWindowProc;
    wc.lpszClassName = "GameFrame";
    win::RegisterClass(&wc);
    const win::HWND top = win::CreateWindowEx(0, "GameFrame", "Game", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 20,
                                              20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    const win::HWND view = win::CreateWindowEx(0, "GameFrame", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 160, 120, top,
                                               nullptr, nullptr, nullptr);
    V3D::GWindow::Settings settings;
    settings.width = 160;
    settings.height = 120;
    // Built directly on an existing handle, so the window wraps the child view and creates none of
    // its own.
    window = std::make_unique<gt::HeadlessWindow>(settings, view);
    EXPECT_EQ(window->window(), view);
    window->setIcon(iconImage(32, 4));
    const win::HICON icon = iconOf(view, win::ICON_BIG);
    ASSERT_NE(icon, nullptr);

    // Mouse buttons on the view arrive; the view's position is its origin.
    const win::POINT at = clientToScreen(view, 12, 13);
    // No move comes first, so the position checked below has to come from the button input itself.
    mouse(win::RawInput::Kind::ButtonDown, at);
    mouse(win::RawInput::Kind::ButtonUp, at);
    const std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key.key, 324);
    int x = 0, y = 0;
    std::uint8_t buttons = 0;
    window->getRelativeMouseState(x, y, buttons);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 13);

    // Destroying the wrapper must leave both the view and the icon set on it alive, since the view
    // may still be showing that icon.
    window.reset();
    EXPECT_TRUE(win::IsWindow(view));
    win::SIZE size{};
    EXPECT_TRUE(win::GetIconSize(icon, &size));
    // Destroying the parent takes the child view with it. The icon is left to the test to destroy,
    // and goes last so that no window still uses it.
    win::DestroyWindow(top);
    win::DestroyIcon(icon);
}

}  // namespace
