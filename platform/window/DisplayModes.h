// Display modes in the shape of the Win32 display-settings calls: the modes
// of a monitor's device, the current one, a change for a full-screen program
// and the return to the desktop ("registry") mode.
//
// Devices are named after the monitor list (Monitors.h): "\\.\DISPLAY1" is
// the primary monitor, "\\.\DISPLAY2" the next one; GetMonitorInfo with a
// MONITORINFOEX gives a monitor's name. A null device is the primary one.
//
// Where the modes come from, chosen on each call:
//   - a source a test installed (setDisplayModeSource);
//   - the fake modes of the debug setting VANTOR_DISPLAY_MODES, a list such
//     as "800x600, 1024x768@60, *1280x1024" (parseDisplayModes); a virtual
//     screen offers a single mode, so this is how a change is tried there.
//     A description that does not parse is refused with a message on
//     standard error, and the real modes are used;
//   - on the X display, the output of the monitor through XRandR;
//   - elsewhere one mode, the monitor's size.
//
// The desktop mode of a device is recorded when its mode first changes;
// ChangeDisplaySettingsEx with no mode returns to it. While any device is
// changed a marker file (displayModeMarkerPath) holds the desktop modes and
// the process that changed them, so
// that a program that ended without restoring them (a crash) has them put
// back by restoreDisplayModesLeftChanged at its next start; an ordinary exit
// of the process restores every changed device itself.
#pragma once

#include "platform/gdi/printing/Printing.h"
#include "platform/window/DisplayModeSource.h"
#include "platform/window/WinTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace win {

// DEVMODE and its DM_ field bits are the printers' (Printing.h).

constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
constexpr DWORD ENUM_REGISTRY_SETTINGS = static_cast<DWORD>(-2);

constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;

// Mode number modeNum (0, 1, ...) of the device, or its current mode
// (ENUM_CURRENT_SETTINGS) or its desktop mode (ENUM_REGISTRY_SETTINGS), with
// width, height, depth and refresh rate in dmFields. FALSE past the last
// mode and for an unknown device (the last error is then set).
BOOL EnumDisplaySettingsEx(const char* device, DWORD modeNum, DEVMODE* mode, DWORD flags);

// With a mode: switches the device to the listed mode that has the fields
// dmFields names (the others keep their current values); CDS_TEST only
// checks. Without one: returns the device to its desktop mode. The window
// and the parameter must be null; flags other than CDS_TEST and
// CDS_FULLSCREEN answer DISP_CHANGE_BADFLAGS.
LONG ChangeDisplaySettingsEx(const char* device, DEVMODE* mode, HWND window, DWORD flags, void* parameter);

// Reads a list of modes: items "WIDTHxHEIGHT" or "WIDTHxHEIGHT@HZ",
// separated by commas, blanks around them allowed; a "*" before one item
// marks the desktop mode (else the last item is). Sizes are 1 to 16384,
// rates 1 to 1000, at most 64 items. False with a message in *error that
// names the item and what is wrong with it.
bool parseDisplayModes(const std::string& text, std::vector<DisplayMode>* modes, std::size_t* desktop,
                       std::string* error);
// "WIDTHxHEIGHT" or "WIDTHxHEIGHT@HZ", as parseDisplayModes reads it.
std::string formatDisplayMode(const DisplayMode& mode);

// Fake modes for every monitor, starting in modes[desktop].
std::unique_ptr<DisplayModeSource> makeFakeDisplayModes(const std::vector<DisplayMode>& modes, std::size_t desktop);

// Installs a source in place of the chosen one (null: choose again).
void setDisplayModeSource(std::unique_ptr<DisplayModeSource> source);

// The marker of changed modes: by default "display-modes-changed" in the
// product's configuration folder (empty without one: no marker is kept).
std::string displayModeMarkerPath();
void setDisplayModeMarkerPath(const std::string& path);

// Returns the devices a marker names to the desktop modes it records, then
// removes it; a marker that cannot be read is removed with a message. A
// marker of a process still running (another program beside this one) is
// left alone, as is anything but a regular file in its place (a FIFO is
// never waited on). True when a marker was used.
bool restoreDisplayModesLeftChanged();

// Returns every changed device to its desktop mode (an ordinary exit does
// this too).
void restoreChangedDisplayModes();

// The size a changed fake mode gives the monitor; false when the screen's
// own size stands (the monitor list asks).
bool displayModeShownSize(int monitor, SIZE* size);

}  // namespace win
