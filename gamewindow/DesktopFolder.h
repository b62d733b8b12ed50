// Where the game window's screenshot goes: the desktop folder as the XDG
// user directories name it ("XDG_DESKTOP_DIR" in user-dirs.dirs below the
// configuration folder, else "$HOME/Desktop").
#pragma once

#include <string>

namespace VNT {

// The value of XDG_DESKTOP_DIR in the text of a user-dirs.dirs file, with
// a leading "$HOME" replaced by home; empty when the text names none or
// names it in a form other than "$HOME/..." or an absolute path. The last
// assignment wins, as the shell reading the file would have it.
std::string parseDesktopDir(const std::string& text, const std::string& home);

// The desktop folder when it exists as a folder; empty otherwise.
std::string desktopFolder();

// "Vantor.jpg" in the desktop folder, or the bare name when there is none.
std::string screenshotPath();

}  // namespace VNT
