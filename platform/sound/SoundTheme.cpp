/*
 * Finds the file for a desktop event sound. soundThemeFile reads the user's GTK settings to learn
 * whether event sounds are on and which theme is chosen, lists the folders that may hold themes,
 * and expands the theme into a chain with the themes it inherits. It then probes the disk for the
 * name, shortening it until something matches. Nothing is cached, so each call reads the settings
 * and index files again.
 */
#include "platform/sound/SoundTheme.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <sys/stat.h>

namespace FMOD {

namespace {

// Files read here are small: a settings file or a theme's index.
constexpr std::streamsize kTextBytesMost = 64 * 1024;
// Themes looked through, inherited ones included.
constexpr std::size_t kThemesMost = 16;
constexpr std::size_t kNameLengthMost = 128;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string home() { return environment("HOME"); }

// Empty parts are dropped, so "/a::/b" split at ':' gives "/a" and "/b", and an empty text gives
// no parts.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Stripping "\r" as well lets files with Windows line ends be read, since getline removes only the
// "\n".
std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The value of `key` in an ini-like file's `section`; empty when absent.
std::string iniValue(const std::string& path, const std::string& section, const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text(static_cast<std::size_t>(kTextBytesMost), '\0');
    in.read(&text[0], kTextBytesMost);
    // Cuts the buffer to what was really read. Anything beyond the first 64 KB of a file is
    // ignored.
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::istringstream lines(text);
    std::string line, current;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        // The line is cut at its first '=', so the value may contain more of them. "Inherits =
        // a,b" gives the key "Inherits" and the value "a,b". The first match in the section wins.
        const std::size_t equals = line.find('=');
        if (current == section && equals != std::string::npos && trimmed(line.substr(0, equals)) == key)
            return trimmed(line.substr(equals + 1));
    }
    return {};
}

// The order is the order of search: the user's own folder comes first, so its themes take
// precedence over the system's.
std::vector<std::string> soundFolders() {
    std::vector<std::string> folders;
    const std::string dataHome = environment("XDG_DATA_HOME");
    if (!dataHome.empty())
        folders.push_back(dataHome + "/sounds");
    else if (!home().empty())
        folders.push_back(home() + "/.local/share/sounds");
    std::string dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    for (const std::string& dir : split(dataDirs, ':'))
        folders.push_back(dir + "/sounds");
    return folders;
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name becomes one folder in a path, so a slash, "." or ".." is refused: each would lead out
// of the theme's own folder.
bool saneThemeName(const std::string& name) {
    return !name.empty() && name.size() <= kNameLengthMost && name.find('/') == std::string::npos && name != "." &&
           name != "..";
}

// Empty when there is no configuration folder, no file or no such key; the caller treats these
// alike, as not set.
std::string gtkSetting(const std::string& key) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() && !home().empty())
        config = home() + "/.config";
    return config.empty() ? std::string() : iniValue(config + "/gtk-3.0/settings.ini", "Settings", key);
}

// The file of `name` in the theme, without inheritance.
std::string inTheme(const std::vector<std::string>& folders, const std::string& theme, const std::string& name) {
    // The folder is the outermost choice: a .wav directly in the user's copy of a theme is found
    // before an .oga in the "stereo" folder of the system's copy.
    for (const std::string& folder : folders)
        for (const char* sub : {"/stereo/", "/"})
            for (const char* ending : {".oga", ".ogg", ".wav"}) {
                const std::string path = folder + "/" + theme + sub + name + ending;
                if (isFile(path))
                    return path;
            }
    return {};
}

// The theme and those it inherits, breadth first, each once.
std::vector<std::string> themeChain(const std::vector<std::string>& folders, const std::string& first) {
    std::vector<std::string> chain;
    std::set<std::string> seen;
    std::vector<std::string> queue{first};
    for (std::size_t i = 0; i < queue.size() && chain.size() < kThemesMost; ++i) {
        // A copy, not a reference: the push_back below may move the queue's storage while the name
        // is still in use.
        const std::string theme = queue[i];
        // A theme already seen is skipped, which also ends circles such as two themes that inherit
        // each other.
        if (!saneThemeName(theme) || !seen.insert(theme).second)
            continue;
        chain.push_back(theme);
        for (const std::string& folder : folders) {
            const std::string inherits = iniValue(folder + "/" + theme + "/index.theme", "Sound Theme", "Inherits");
            if (inherits.empty())
                continue;
            for (const std::string& parent : split(inherits, ','))
                queue.push_back(trimmed(parent));
            // The first folder whose index names parents decides; the same theme's index in later
            // folders is not read.
            break;
        }
    }
    // The common fallback goes last unless the walk already reached it. It is added even when the
    // limit stopped the walk, so the chain can hold one more than kThemesMost.
    if (!seen.count("freedesktop"))
        chain.push_back("freedesktop");
    return chain;
}

}  // namespace

std::string soundThemeFile(const std::string& name) {
    if (name.empty() || name.size() > kNameLengthMost || name.find('/') != std::string::npos)
        return {};
    // Only these two values turn sounds off; a missing setting leaves them on.
    const std::string enabled = gtkSetting("gtk-enable-event-sounds");
    if (enabled == "false" || enabled == "0")
        return {};
    std::string theme = gtkSetting("gtk-sound-theme-name");
    if (!saneThemeName(theme))
        theme = "freedesktop";
    const std::vector<std::string> folders = soundFolders();
    const std::vector<std::string> chain = themeChain(folders, theme);
    // The whole chain is searched before the name is shortened, so "menu-click" in an inherited
    // theme beats "menu" in the chosen one. A name without a dash left becomes empty, which ends
    // the loop.
    for (std::string tried = name; !tried.empty();) {
        for (const std::string& t : chain) {
            const std::string found = inTheme(folders, t, tried);
            if (!found.empty())
                return found;
        }
        const std::size_t dash = tried.rfind('-');
        tried = dash == std::string::npos ? std::string() : tried.substr(0, dash);
    }
    return {};
}

}  // namespace FMOD
