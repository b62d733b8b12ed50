// The visual styles of this system: the desktop's GTK theme, offered as the
// system library "UXTHEME" whose entry points the toolkit looks up by name
// (OpenThemeData, CloseThemeData, IsAppThemed, IsThemeActive,
// DrawThemeBackground, DrawThemeTextEx, GetThemeColor, GetThemePartSize,
// GetThemeSysBool, GetCurrentThemeName). A theme is active when the program
// runs on the X11 screen, GTK starts, and the user has not switched visual
// styles off; otherwise every call answers as a system without them (no
// handle, FALSE, E_FAIL), so callers draw their classic look. Parts are
// drawn by GTK on cairo over a copy of the device context's pixels, then
// copied back through the context's clipping.
//
// The user's switch: the DWORD "VisualStyles" of the registry key
// HKEY_CURRENT_USER\Control Panel\Appearance; 0 switches the styles off.
// It is read each time the library is loaded.
#pragma once

namespace win {

inline constexpr const char kVisualStylesKey[] = "Control Panel\\Appearance";
inline constexpr const char kVisualStylesValue[] = "VisualStyles";

// Adds "UXTHEME" to the system libraries. Call before the first theme
// wrapper is made; calling again changes nothing.
void registerDesktopTheme();

}  // namespace win
