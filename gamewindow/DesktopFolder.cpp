/*
 * Finds where a screenshot is written. screenshotPath asks desktopFolder, which reads
 * user-dirs.dirs through parseDesktopDir and falls back to Desktop below HOME. An empty string
 * means "none" at each step, and the last step then gives a bare file name, relative to the
 * working directory.
 */
#include "gamewindow/DesktopFolder.h"

#include "platform/win/RegularFile.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace VNT {

namespace {

// The file is a handful of lines; anything larger is not one.
constexpr std::size_t kLargestFile = 64 * 1024;

// The quoted value after NAME=, with its backslash escapes undone; false
// when the line does not assign one.
bool quotedValue(const std::string& line, std::string& out) {
    static const std::string key = "XDG_DESKTOP_DIR=\"";
    std::size_t i = line.find_first_not_of(" \t");
    // The key includes the opening quote, so an unquoted value or blanks around the equals sign do
    // not match.
    if (i == std::string::npos || line.compare(i, key.size(), key) != 0)
        return false;
    out.clear();
    for (i += key.size(); i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            return line.find_first_not_of(" \t", i + 1) == std::string::npos;
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // value: a\"b gives a"b.
        if (c == '\\') {
            if (++i == line.size())
                return false;
            out += line[i];
        } else {
            out += c;
        }
    }
    return false;  // no closing quote
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string parseDesktopDir(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line, value, found;
    while (std::getline(lines, line)) {
        if (!quotedValue(line, value))
            continue;
        // With home /home/u, $HOME/Desk gives /home/u/Desk, while $HOMEX/Desk is refused by the
        // check on the sixth character. A refused value also clears an earlier good one, since the
        // last assignment decides.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            found = home.empty() ? std::string() : home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            found = value;
        else
            found.clear();
    }
    return found;
}

std::string desktopFolder() {
    const std::string home = environment("HOME");
    std::string config = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
    if (config.empty() || config[0] != '/')
        config = home.empty() ? std::string() : home + "/.config";
    std::string folder;
    if (!config.empty()) {
        std::string text;
        if (win::ReadRegularFile(config + "/user-dirs.dirs", kLargestFile, &text) == win::RegularFileRead::Read)
            folder = parseDesktopDir(text, home);
    }
    if (folder.empty() && !home.empty())
        folder = home + "/Desktop";
    // With the error code passed, a folder that is missing or cannot be examined gives false
    // instead of an exception.
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) ? folder : std::string();
}

std::string screenshotPath() {
    const std::string folder = desktopFolder();
    return folder.empty() ? std::string("Vantor.jpg") : folder + "/Vantor.jpg";
}

}  // namespace VNT
