// The X11 screen: one Xlib connection, read as a source on the UI thread's
// main context. Top-levels become X windows on first show (override-redirect
// for popups without a caption: menus, tips, shadows, guides; undecorated
// and transient for their owner otherwise, since we draw every frame), with
// their pixels presented from the client-side buffer. Islands are X children
// of their top-level, shaped to their visible part. Xlib's types stay inside
// the back end's sources: windows and visuals cross this header as numbers.
#pragma once

#include "platform/window/BackendBootstrap.h"

#include <memory>
#include <string>

namespace win {

class PixelBuffer;

// The back end on the display named by DISPLAY; null (with the reason in
// *error when given) when no display opens.
std::unique_ptr<Backend> makeX11Backend(const BackendOptions& options, std::string* error = nullptr);

// The installed X11 back end's facts for islands and tests; 0 while no X11
// back end is installed or the window has no X window.
unsigned long x11SurfaceWindow(HWND topLevel);
// Whether the installed back end is the X11 screen.
bool x11Installed();
unsigned long x11IslandWindow(HWND island);
// A key that a view inside the island read on a connection of its own,
// taken as if the island's top-level had it from the server: it joins the
// program's input behind what is already there. False when the island is
// not one of the installed back end's.
bool x11IslandKey(HWND island, bool press, unsigned keycode, unsigned state);
// An island made after this call gets an X window of this visual (a GLX
// FBConfig's visual, chosen before any GL device exists); 0 asks for the
// top-level's visual. Call before makeIsland.
void x11RequestIslandVisual(HWND island, unsigned long visualId);
// The top-level's pixels as the X server holds them (its window, frame
// included); false without a surface.
bool x11ReadBack(HWND topLevel, PixelBuffer* out);
// Whether the installed back end has an input method open, and where the
// composition of the top-level's focus window goes now (in the coordinates
// of the X window that takes the top-level's keys); false without one.
bool x11InputMethodOpened();
bool x11CompositionSpot(HWND topLevel, POINT* spot);
// The X window the overlay for desktop drawing uses; 0 while none shows.
unsigned long x11DesktopOverlay();

}  // namespace win
