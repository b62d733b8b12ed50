/*
 * Tests how a display mode is chosen for full screen and how a frame enters and leaves that state.
 * The choice is tested as a plain function over a table of mode lists. The other tests put a frame
 * on a virtual screen with a fake source of display modes, attach a FullScreenMode to it, switch
 * it, and read back the current mode, the frame's style and rectangle, the profile and the marker
 * file. The fixture sets up the global state they share before each test and puts it back
 * afterwards.
 */
#include "studio/frame/FullScreenMode.h"

#include "Rendering/settings/CRenderSettings.h"
#include "core/StandardOut.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/DisplayModes.h"
#include "platform/window/Monitors.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace VNT {
namespace {

// All four fields are flagged as valid here, so the later check on dmFields shows that the chooser
// narrows the flags itself rather than passing on what it was given.
win::DEVMODE devMode(win::DWORD w, win::DWORD h, win::DWORD bits = 32, win::DWORD rate = 60) {
    win::DEVMODE m;
    m.dmPelsWidth = w;
    m.dmPelsHeight = h;
    m.dmBitsPerPel = bits;
    m.dmDisplayFrequency = rate;
    m.dmFields = win::DM_PELSWIDTH | win::DM_PELSHEIGHT | win::DM_BITSPERPEL | win::DM_DISPLAYFREQUENCY;
    return m;
}

// Depth and rate are part of the text, so a mode of the right size at the wrong rate still fails:
// 1024x768:32@75 is not 1024x768:32@60.
std::string shown(const win::DEVMODE& m) {
    return std::to_string(m.dmPelsWidth) + "x" + std::to_string(m.dmPelsHeight) + ":" + std::to_string(m.dmBitsPerPel) +
           "@" + std::to_string(m.dmDisplayFrequency);
}

// A listed mode competes only if its depth and rate equal the current ones and its width to height
// ratio is close to the current ratio. Among those the smallest distance in pixel count wins, and
// without a competitor the current mode comes back.
TEST(FullScreenModeChoice, TheNearestPixelCountOfTheCurrentShapeDepthAndRateWins) {
    const std::vector<win::DEVMODE> desktop43 = {devMode(640, 480),  devMode(800, 600),  devMode(1024, 768),
                                                 devMode(1280, 720), devMode(1280, 960), devMode(1600, 1200)};
    // Worked distances: 1280 * 720 is 921600 pixels, which is 135168 from 1024x768 and 307200 from
    // 1280x960, while 1280x720 itself is out because the current shape is 4:3. For 700 * 500, or
    // 350000, 640x480 is 42800 away and 800x600 is 130000 away. The tie uses 633216, which is
    // 153216 from both modes, so the order of the list decides.
    const struct {
        const char* what;
        win::DEVMODE current;
        std::vector<win::DEVMODE> modes;
        // A pixel count and not a size, so the wanted shape is lost: the shape to match comes from
        // the current mode alone.
        std::int64_t wanted;
        // For the shape limit, 5:4 is 1.25 and 4:3 is about 1.333, a difference of 0.083 that
        // passes, while 16:10 is 1.6, a difference of 0.267 that does not. The rows with a height
        // or size of 0 guard the division behind that ratio.
        const char* chosen;
    } cases[] = {
        {"the wanted size is listed", devMode(1600, 1200), desktop43, 1024 * 768, "1024x768:32@60"},
        {"the current size is wanted: nothing is nearer", devMode(1280, 960), desktop43, 1280 * 960, "1280x960:32@60"},
        {"a wide size wanted: only 4:3 modes compete", devMode(1600, 1200), desktop43, 1280 * 720, "1024x768:32@60"},
        {"between two modes the nearer count wins", devMode(1600, 1200), desktop43, 700 * 500, "640x480:32@60"},
        {"an equal distance keeps the earlier mode",
         devMode(1600, 1200),
         {devMode(800, 600), devMode(1024, 768)},
         (800 * 600 + 1024 * 768) / 2,
         "800x600:32@60"},
        {"another depth or rate does not compete",
         devMode(1600, 1200),
         {devMode(1024, 768, 16), devMode(1024, 768, 32, 75), devMode(800, 600)},
         1024 * 768,
         "800x600:32@60"},
        {"five by four is within a tenth of four by three",
         devMode(1280, 1024),
         {devMode(800, 600), devMode(1024, 768), devMode(1280, 1024)},
         1024 * 768,
         "1024x768:32@60"},
        {"sixteen by ten is beyond a tenth of four by three",
         devMode(1600, 1200),
         {devMode(1280, 800), devMode(1600, 1200)},
         1280 * 800,
         "1600x1200:32@60"},
        {"no modes listed: the current one", devMode(1280, 1024), {}, 800 * 600, "1280x1024:32@60"},
        {"a current mode of size 0: nothing qualifies", devMode(0, 0, 0, 0), desktop43, 800 * 600, "0x0:0@0"},
        {"a listed mode of height 0 is passed over",
         devMode(1600, 1200),
         {devMode(800, 0), devMode(800, 600)},
         800 * 600,
         "800x600:32@60"},
    };
    for (const auto& c : cases) {
        const win::DEVMODE chosen = chooseDisplayMode(c.current, c.modes, c.wanted);
        EXPECT_EQ(shown(chosen), c.chosen) << c.what;
        // Only width and height are flagged in the result, even when it is the current mode handed
        // back, so a switch made with it asks for no particular depth or rate.
        EXPECT_EQ(chosen.dmFields, win::DM_PELSWIDTH | win::DM_PELSHEIGHT) << c.what;
    }
}

// Collects error messages for as long as it lives. It has to be created before the action whose
// errors are wanted, and it unregisters itself so that the singleton keeps no pointer to a dead
// listener.
struct ErrorLines : Listener<StandardOut, StandardOutMessage> {
    ErrorLines() { StandardOut::singleton()->addListener(this); }
    ~ErrorLines() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Error)
            lines.push_back(m.message);
    }
    std::vector<std::string> lines;
};

// A frame that hands its messages to its full-screen state the way the
// studio's frame does.
class HookedFrame : public win::CFrameWnd {
public:
    // Not owned. A test that sets it must clear it before its FullScreenMode goes out of scope,
    // because the frame lives on until the fixture is destroyed.
    FullScreenMode* full = nullptr;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        // The frame is gone after its last message: read the hook first.
        FullScreenMode* hook = message == win::WM_WINDOWPOSCHANGING ? full : nullptr;
        // The base class handles the message first, so the hook sees the position as the base left
        // it and has the last word on it.
        const win::LRESULT result = win::CFrameWnd::WindowProc(message, wParam, lParam);
        if (hook)
            hook->onWindowPosChanging(reinterpret_cast<win::WINDOWPOS*>(lParam));
        return result;
    }
};

// A frame on the virtual screen (1280 x 1024) with fake modes 800x600,
// 1024x768 and 1280x1024, and "FullscreenSize" 1024 x 768.
class FullScreenFrameTest : public testing::Test {
protected:
    // The registry key is set before the first profile write, and the display mode source before
    // the frame exists. The stored "fullscreen" value is set to 0 so that attach() starts windowed
    // whatever an earlier test left in the profile.
    FullScreenFrameTest() {
        app.SetRegistryKey("VANTOR Corporation");
        win::setDisplayModeMarkerPath(temp.path + "/display-modes-changed");
        std::vector<win::DisplayMode> modes;
        std::size_t desktop = 0;
        std::string error;
        EXPECT_TRUE(win::parseDisplayModes("800x600,1024x768,1280x1024", &modes, &desktop, &error)) << error;
        win::setDisplayModeSource(win::makeFakeDisplayModes(modes, desktop));
        sizeBefore = CRenderSettings::singleton()->getFullscreenSize();
        CRenderSettings::singleton()->setFullscreenSize(V3D::Vector2int16(1024, 768));
        app.WriteProfileInt("Settings", "fullscreen", 0);
        frame = new HookedFrame;
        frame->Create(nullptr, "Studio", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, windowed);
        app.m_pMainWnd = frame;
    }
    // The frame goes first, while app and screen still exist. Changed modes are restored while the
    // fake source and the marker path are still set; clearing those first would leave the restore
    // without the source that made the change.
    ~FullScreenFrameTest() override {
        // A test may have destroyed the window already.
        if (win::IsWindow(hwnd()))
            frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        CRenderSettings::singleton()->setFullscreenSize(sizeBefore);
        win::restoreChangedDisplayModes();
        win::setDisplayModeSource(nullptr);
        win::setDisplayModeMarkerPath(std::string());
    }

    win::HWND hwnd() const { return frame->m_hWnd; }
    win::DWORD style() const { return static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd(), win::GWL_STYLE)); }
    win::RECT rect() const {
        win::RECT r;
        win::GetWindowRect(hwnd(), &r);
        return r;
    }
    static std::string currentMode() {
        win::DEVMODE m;
        EXPECT_TRUE(win::EnumDisplaySettingsEx(nullptr, win::ENUM_CURRENT_SETTINGS, &m, 0));
        return std::to_string(m.dmPelsWidth) + "x" + std::to_string(m.dmPelsHeight);
    }
    static std::string text(const win::RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    // Declared first and so destroyed last: the marker file lies in this folder.
    testing_support::TempFolder temp;
    uitest::Screen screen;
    win::CWinApp app{"Vantor"};
    V3D::Vector2int16 sizeBefore;
    // The rectangle that leaving full screen has to bring back exactly.
    const win::RECT windowed{100, 80, 900, 680};
    HookedFrame* frame = nullptr;
};

TEST_F(FullScreenFrameTest, CoversTheMonitorInTheChosenModeAndComesBackWindowed) {
    FullScreenMode full(*frame);
    // Without this hook the SetWindowPos call further down would move the frame, since the state
    // would not see the message.
    frame->full = &full;
    full.attach();
    EXPECT_FALSE(full.isOn());
    full.toggle();
    ASSERT_TRUE(full.isOn());
    EXPECT_EQ(currentMode(), "1024x768");
    EXPECT_EQ(style() & (win::WS_CAPTION | win::WS_THICKFRAME), 0u);
    const int bx = win::GetSystemMetrics(win::SM_CXBORDER), by = win::GetSystemMetrics(win::SM_CYBORDER);
    // The window is one border larger than the mode on every side, which puts its border outside
    // the visible area. With a border of 1 the rectangle is -1,-1,1025,769.
    EXPECT_EQ(text(rect()), text(win::RECT{-bx, -by, 1024 + bx, 768 + by}));
    // The marker file exists only while a changed mode is in force; leaving full screen removes it
    // again.
    EXPECT_TRUE(std::filesystem::exists(win::displayModeMarkerPath()));

    // While full screen nobody else moves or sizes the frame.
    win::SetWindowPos(hwnd(), nullptr, 10, 10, 300, 200, win::SWP_NOZORDER);
    EXPECT_EQ(text(rect()), text(win::RECT{-bx, -by, 1024 + bx, 768 + by}));

    full.toggle();
    EXPECT_FALSE(full.isOn());
    EXPECT_EQ(currentMode(), "1280x1024");
    EXPECT_EQ(style() & (win::WS_CAPTION | win::WS_THICKFRAME), win::WS_CAPTION | win::WS_THICKFRAME);
    EXPECT_EQ(text(rect()), text(windowed));
    EXPECT_TRUE(win::IsWindowVisible(hwnd()));
    // The state is about to go out of scope while the frame still receives messages.
    frame->full = nullptr;
    EXPECT_FALSE(std::filesystem::exists(win::displayModeMarkerPath()));
}

TEST_F(FullScreenFrameTest, LosingTheApplicationRestoresTheDesktopAndMinimisesUntilActivatedAgain) {
    FullScreenMode full(*frame);
    full.attach();
    full.set(true);
    ASSERT_EQ(currentMode(), "1024x768");
    full.onActivateApp(win::FALSE);
    EXPECT_EQ(currentMode(), "1280x1024");
    EXPECT_TRUE(win::IsIconic(hwnd()));
    // The flag tells what the user asked for and not what the screen shows: it stays set while the
    // frame is minimised, and that is how activation knows to go back to full screen.
    EXPECT_TRUE(full.isOn());
    full.onActivate(win::WA_ACTIVE);
    EXPECT_EQ(currentMode(), "1024x768");
    EXPECT_FALSE(win::IsIconic(hwnd()));
    EXPECT_EQ(style() & win::WS_CAPTION, 0u);
}

TEST_F(FullScreenFrameTest, ClosingFullScreenStoresTheStateAndTheWindowedPlacementAndTheNextStartGoesFullScreen) {
    {
        FullScreenMode full(*frame);
        full.attach();
        full.set(true);
        // Detaching while full screen saves the flag as 1, returns the desktop mode and leaves the
        // windowed rectangle as the frame's normal position, so no separate set(false) is needed
        // before closing.
        full.detach();
        EXPECT_EQ(app.GetProfileInt("Settings", "fullscreen", 0), 1u);
        EXPECT_EQ(currentMode(), "1280x1024");
        win::WINDOWPLACEMENT placement;
        ASSERT_TRUE(win::GetWindowPlacement(hwnd(), &placement));
        EXPECT_EQ(text(placement.rcNormalPosition), text(windowed));
        EXPECT_FALSE(std::filesystem::exists(win::displayModeMarkerPath()));
    }
    FullScreenMode next(*frame);
    // The stored 1 is read here, so attach() alone switches to full screen.
    next.attach();
    EXPECT_TRUE(next.isOn());
    EXPECT_EQ(currentMode(), "1024x768");
    next.set(false);
    next.detach();
    // The default is 1, so a missing value cannot pass for the stored 0.
    EXPECT_EQ(app.GetProfileInt("Settings", "fullscreen", 1), 0u);
}

TEST_F(FullScreenFrameTest, WithoutAMonitorTheCommandSetsTheFlagAndChangesNothing) {
    // The fixture's frame is destroyed before its pointer is overwritten, as the fixture only
    // cleans up the frame it points to at the end.
    frame->DestroyWindow();
    frame = new HookedFrame;
    // A frame outside every monitor has none.
    frame->Create(nullptr, "Studio", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, win::RECT{5000, 5000, 5400, 5300});
    app.m_pMainWnd = frame;
    ErrorLines errors;
    FullScreenMode full(*frame);
    full.attach();
    full.toggle();
    // The flag flips although there is no monitor to switch. Mode and caption stay as they were,
    // and each direction logs its own error.
    EXPECT_TRUE(full.isOn());
    EXPECT_EQ(currentMode(), "1280x1024");
    EXPECT_EQ(style() & win::WS_CAPTION, win::WS_CAPTION);
    full.toggle();
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"CMainFrame::ChangeResolution hm is NULL",
                                                      "CMainFrame::RestoreResolution hm is NULL"}));
}

TEST_F(FullScreenFrameTest, AModeTheDevicesCannotTakeLeavesTheFrameAWindow) {
    CRenderSettings::singleton()->setFullscreenSize(V3D::Vector2int16(1024, 768));
    // The fake device offers no mode of the wanted shape but its own: the
    // current mode is chosen, and only the frame changes.
    std::vector<win::DisplayMode> modes;
    std::size_t desktop = 0;
    std::string error;
    ASSERT_TRUE(win::parseDisplayModes("1280x1024", &modes, &desktop, &error));
    // Replaces the fixture's three modes before the state is attached, so the choice has only the
    // current mode to return.
    win::setDisplayModeSource(win::makeFakeDisplayModes(modes, desktop));
    FullScreenMode full(*frame);
    full.attach();
    full.set(true);
    EXPECT_EQ(currentMode(), "1280x1024");
    // The caption goes although the mode stays. No marker file appears, because no mode was
    // changed that would need restoring.
    EXPECT_EQ(style() & win::WS_CAPTION, 0u);
    EXPECT_FALSE(std::filesystem::exists(win::displayModeMarkerPath()));
    full.set(false);
    EXPECT_EQ(text(rect()), text(windowed));
}

}  // namespace
}  // namespace VNT
