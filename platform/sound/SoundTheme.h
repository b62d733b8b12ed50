// Event sounds of the desktop's sound theme (the freedesktop.org sound
// theme and naming rules): a sound named like "menu-click" is the file
// NAME.oga, .ogg or .wav in the "stereo" folder of the theme under a
// "sounds" folder of the user's data folder or of the system's
// (XDG_DATA_HOME, XDG_DATA_DIRS), else of the themes it inherits
// (index.theme's Inherits), else of the "freedesktop" theme; a name not
// found is tried without its last "-" part ("menu-click", then "menu").
//
// The theme is the desktop's choice in GTK's settings file
// (gtk-sound-theme-name in $XDG_CONFIG_HOME/gtk-3.0/settings.ini);
// gtk-enable-event-sounds=false there turns event sounds off.
#pragma once

#include <string>

namespace FMOD {

// The file of the event sound, or empty when the theme has none or event
// sounds are off.
std::string soundThemeFile(const std::string& name);

}  // namespace FMOD
