// Display modes through the fake source: listing, changing and returning
// to the desktop mode, the marker a change leaves, and its use after a crash.
#include "platform/window/DisplayModes.h"
#include "platform/window/Monitors.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace win;

namespace {

// The marker text this process is expected to write: a first line with its process number, then
// one line per changed device, such as "\\.\DISPLAY1 1280x1024".
std::string ownMarker(const std::string& lines) { return "process " + std::to_string(getpid()) + "\n" + lines; }

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One input and its outcome. A null modes field means that the text must be refused, and then
// problem must occur in the message.
struct ModeParseCase {
    const char* text;
    const char* modes;    // formatted back, joined by ",", with the desktop mode's index after ";"
    const char* problem;  // part of the message when refused
};

TEST(DisplayModeList, ReadsModesAndRefusesBadOnesNamingTheItem) {
    // Without a '*' the last mode is the desktop mode, so three modes give index 2; a '*' on the
    // second gives index 1. Spaces around an item are ignored. Sizes run from 1 to 16384, and
    // messages count items from 1.
    const ModeParseCase cases[] = {
        {"800x600,1024x768,1280x1024", "800x600,1024x768,1280x1024;2", nullptr},
        {" 800x600 , *1024x768@75 ,1280x1024@60", "800x600,1024x768@75,1280x1024@60;1", nullptr},
        {"16384x1", "16384x1;0", nullptr},
        {"", nullptr, "display mode 1 (\"\"): empty"},
        {"800x600,,1024x768", nullptr, "display mode 2 (\"\"): empty"},
        {"800x600,", nullptr, "display mode 2"},
        {"800*600", nullptr, "an 'x' must follow the width"},
        {"800x", nullptr, "the height is not a number"},
        {"0x600", nullptr, "the width is not a number from 1 to 16384"},
        {"16385x600", nullptr, "the width is not a number from 1 to 16384"},
        {"99999999999999999999x600", nullptr, "the width is not a number"},
        {"800x600@", nullptr, "the rate after '@'"},
        {"800x600@1001", nullptr, "the rate after '@'"},
        {"800x600x32", nullptr, "unexpected text after the mode"},
        {"-800x600", nullptr, "the width is not a number"},
        {"*800x600,*1024x768", nullptr, "display mode 2 (\"*1024x768\"): a second '*'"},
    };
    for (const ModeParseCase& c : cases) {
        std::vector<DisplayMode> modes;
        // 99 is no index of any list here, so a parser that leaves it unset is noticed.
        std::size_t desktop = 99;
        std::string error;
        const bool ok = parseDisplayModes(c.text, &modes, &desktop, &error);
        ASSERT_EQ(ok, c.modes != nullptr) << c.text << ": " << error;
        if (ok) {
            std::string shown;
            for (const DisplayMode& m : modes) {
                EXPECT_EQ(m.bitsPerPixel, 32u);
                shown += (shown.empty() ? "" : ",") + formatDisplayMode(m);
            }
            EXPECT_EQ(shown + ";" + std::to_string(desktop), c.modes) << c.text;
        } else {
            EXPECT_NE(error.find(c.problem), std::string::npos) << c.text << ": " << error;
        }
    }
    // The loop adds 65 modes and the line after it one more without a comma, so 66 well-formed
    // modes are refused for their number alone.
    std::string many;
    for (int i = 0; i < 65; ++i)
        many += "640x480,";
    many += "640x480";
    std::vector<DisplayMode> modes;
    std::size_t desktop = 0;
    std::string error;
    EXPECT_FALSE(parseDisplayModes(many, &modes, &desktop, &error));
    EXPECT_NE(error.find("more than 64"), std::string::npos) << error;
}

// Fixture that installs a fake mode source and a marker path in a temporary folder. The list holds
// 1280x1024 twice, once at 60 and once without a rate, and the starred one without a rate is the
// desktop mode.
class FakeDisplay : public testing::Test {
protected:
    void SetUp() override {
        setDisplayModeMarkerPath(marker);
        install("800x600,1024x768,1280x1024@60,*1280x1024");
    }
    // Runs before the members are destroyed, so the source and the marker path are withdrawn
    // before temp goes.
    void TearDown() override {
        setDisplayModeSource(nullptr);
        setDisplayModeMarkerPath(std::string());
    }

    // The ASSERT needs a function returning void and leaves only this function, so after a parse
    // failure the former source stays installed. A second call replaces the source, which tests
    // use to start in another mode.
    static void install(const char* text) {
        std::vector<DisplayMode> modes;
        std::size_t desktop = 0;
        std::string error;
        ASSERT_TRUE(parseDisplayModes(text, &modes, &desktop, &error)) << error;
        setDisplayModeSource(makeFakeDisplayModes(modes, desktop));
    }

    // Asks the primary monitor for its name, as an application would, so the tests also show that
    // monitor names and mode queries agree.
    static std::string device() {
        MONITORINFOEX info;
        EXPECT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
        return info.szDevice;
    }

    static DEVMODE current() {
        DEVMODE mode;
        EXPECT_TRUE(EnumDisplaySettingsEx(device().c_str(), ENUM_CURRENT_SETTINGS, &mode, 0));
        return mode;
    }

    static RECT primaryArea() {
        MONITORINFO info;
        EXPECT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
        return info.rcMonitor;
    }

    // Only the fields named in dmFields count, so rate and colour depth are left open.
    // CDS_FULLSCREEN marks the change as temporary.
    static LONG change(DWORD width, DWORD height) {
        DEVMODE mode;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        return ChangeDisplaySettingsEx(device().c_str(), &mode, nullptr, CDS_FULLSCREEN, nullptr);
    }

    testing_support::TempFolder temp;
    // Must stay below temp: members are initialised in the order of declaration, and this one uses
    // the folder's path.
    std::string marker = temp.path + "/display-modes-changed";
};

TEST_F(FakeDisplay, ListsTheModesOfTheDeviceTheMonitorNames) {
    EXPECT_EQ(device(), "\\\\.\\DISPLAY1");
    std::vector<std::string> listed;
    DEVMODE mode;
    // Asks for index 0, 1, 2 and so on until the call fails, which marks the end of the list.
    for (DWORD i = 0; EnumDisplaySettingsEx(device().c_str(), i, &mode, 0); ++i)
        listed.push_back(std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight) + "@" +
                         std::to_string(mode.dmDisplayFrequency) + ":" + std::to_string(mode.dmBitsPerPel));
    EXPECT_EQ(listed, (std::vector<std::string>{"800x600@0:32", "1024x768@0:32", "1280x1024@60:32", "1280x1024@0:32"}));
    EXPECT_EQ(current().dmPelsWidth, 1280u);
    // Rate 0 tells the starred mode from the other 1280x1024, which has 60.
    EXPECT_EQ(current().dmDisplayFrequency, 0u);
    EXPECT_FALSE(EnumDisplaySettingsEx("\\\\.\\DISPLAY9", ENUM_CURRENT_SETTINGS, &mode, 0));
    // The device name must be given in full, with its leading "\\.\".
    EXPECT_FALSE(EnumDisplaySettingsEx("DISPLAY1", 0, &mode, 0));
}

TEST_F(FakeDisplay, AChangeLeavesAMarkerAndTheReturnToTheDesktopModeRemovesIt) {
    ASSERT_EQ(change(1024, 768), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(current().dmPelsWidth, 1024u);
    EXPECT_EQ(current().dmPelsHeight, 768u);
    // The monitor takes the mode's size, as a real screen would.
    const RECT area = primaryArea();
    EXPECT_EQ(area.right - area.left, 1024);
    EXPECT_EQ(area.bottom - area.top, 768);
    // The marker records the desktop mode to go back to, not the 1024x768 just set.
    EXPECT_EQ(readAll(marker), ownMarker("\\\\.\\DISPLAY1 1280x1024\n"));
    DEVMODE desktop;
    // The registry settings keep answering with the desktop mode while the current settings show
    // the changed one.
    ASSERT_TRUE(EnumDisplaySettingsEx(device().c_str(), ENUM_REGISTRY_SETTINGS, &desktop, 0));
    EXPECT_EQ(desktop.dmPelsWidth, 1280u);

    // A second change keeps the first desktop mode.
    ASSERT_EQ(change(800, 600), DISP_CHANGE_SUCCESSFUL);
    // If the second change recorded 1024x768 here, a later restore would stop at that mode and not
    // reach the desktop's.
    EXPECT_EQ(readAll(marker), ownMarker("\\\\.\\DISPLAY1 1280x1024\n"));

    // A null mode with no flags asks for the return to the desktop mode.
    EXPECT_EQ(ChangeDisplaySettingsEx(device().c_str(), nullptr, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(current().dmPelsWidth, 1280u);
    EXPECT_EQ(current().dmDisplayFrequency, 0u);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(primaryArea().right, 1280);
}

TEST_F(FakeDisplay, RefusedChangesLeaveTheScreenAndNoMarker) {
    // A null device stands for the primary one. The last row succeeds, but CDS_TEST only asks
    // whether the mode would work, so the screen and the marker must stay untouched there too.
    struct Refused {
        DWORD width, height, flags;
        const char* device;
        LONG result;
    } cases[] = {
        {1000, 700, 0, nullptr, DISP_CHANGE_BADMODE},
        {0, 0, 0, nullptr, DISP_CHANGE_BADMODE},
        {1024, 768, 0x1 /* into the registry */, nullptr, DISP_CHANGE_BADFLAGS},
        {1024, 768, 0, "\\\\.\\DISPLAY7", DISP_CHANGE_BADPARAM},
        {1024, 768, CDS_TEST, nullptr, DISP_CHANGE_SUCCESSFUL},
    };
    for (const Refused& c : cases) {
        DEVMODE mode;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmPelsWidth = c.width;
        mode.dmPelsHeight = c.height;
        EXPECT_EQ(ChangeDisplaySettingsEx(c.device ? c.device : device().c_str(), &mode, nullptr, c.flags, nullptr),
                  c.result)
            << c.width << "x" << c.height;
        EXPECT_EQ(current().dmPelsWidth, 1280u);
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
}

TEST_F(FakeDisplay, TheNextStartRestoresTheDesktopModeAMarkerRecords) {
    // A run that changed the mode to 1024x768 and crashed: the screen is
    // still in that mode and the marker says the desktop was 1280x1024.
    install("800x600,*1024x768,1280x1024");
    // The number is above the highest process number Linux hands out, so no such process can be
    // running. The temporary stream is closed at the end of the statement, so the text is on disk
    // before the restore reads it.
    std::ofstream(marker) << "process 999999999\n\\\\.\\DISPLAY1 1280x1024\n";
    EXPECT_TRUE(restoreDisplayModesLeftChanged());
    EXPECT_EQ(current().dmPelsWidth, 1280u);
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The marker went with the first restore, so a second call finds nothing to do.
    EXPECT_FALSE(restoreDisplayModesLeftChanged());

    // A run still going keeps its marker and its mode.
    install("800x600,*1024x768,1280x1024");
    // The parent process is certain to be a different one from this and is normally still alive,
    // as a second running copy would be.
    std::ofstream(marker) << "process " << getppid() << "\n\\\\.\\DISPLAY1 1280x1024\n";
    EXPECT_FALSE(restoreDisplayModesLeftChanged());
    EXPECT_EQ(current().dmPelsWidth, 1024u);
    EXPECT_TRUE(std::filesystem::exists(marker));

    // Texts that give no usable record: a process number that is no number, a size without its
    // height, two modes where one belongs, a device without a number.
    const char* damaged[] = {"process x\n", "garbage\n", "\\\\.\\DISPLAY1 1280x\n",
                             "\\\\.\\DISPLAY1 800x600,1024x768\n", "\\\\.\\DISPLAYX 800x600\n"};
    for (const char* text : damaged) {
        install("800x600,*1024x768,1280x1024");
        std::ofstream(marker) << text;
        // True here means that a marker was found and dealt with, not that the mode changed: the
        // mode stays at 1024x768 and the marker is removed, so it is not met again at the next
        // start.
        EXPECT_TRUE(restoreDisplayModesLeftChanged()) << text;
        EXPECT_EQ(current().dmPelsWidth, 1024u) << text;
        EXPECT_FALSE(std::filesystem::exists(marker)) << text;
    }
    std::ofstream(marker) << std::string(5000, ' ');
    EXPECT_TRUE(restoreDisplayModesLeftChanged());
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// The process's exit restores a changed mode (its marker goes); a crash
// leaves the marker for the next start.
TEST_F(FakeDisplay, AnOrdinaryExitRestoresAndACrashLeavesTheMarker) {
    for (const bool crash : {false, true}) {
        std::filesystem::remove(marker);
        // The child inherits the fake source and the marker path, so the marker it writes is the
        // one the parent looks for.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A failed check in the child would not reach the parent's test result, so it is
            // reported as exit status 3.
            if (change(1024, 768) != DISP_CHANGE_SUCCESSFUL || !std::filesystem::exists(marker))
                _exit(3);
            if (crash)
                _exit(0);  // ends without running anything at exit, as a crash does
            // Unlike _exit, this runs the exit handlers and static destructors, which is where the
            // mode is restored.
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status is only meaningful once the child is known to have ended by exiting and
        // not by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3);
        // The marker must remain after the crash pass and be gone after the ordinary one.
        EXPECT_EQ(std::filesystem::exists(marker), crash);
    }
}

}  // namespace
