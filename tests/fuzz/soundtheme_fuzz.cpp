// The desktop's sound-theme files as found on disk: the GTK settings file
// and a theme's index (with its inherited themes), any text in either.
#include "platform/sound/SoundTheme.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process id in the path keeps fuzzing processes that run side by side from overwriting
    // each other's files.
    static const std::string root = "/tmp/vantor-soundtheme-fuzz-" + std::to_string(getpid());
    // Runs on the first input only, so the environment is set before the first lookup; later
    // inputs just rewrite the two text files.
    static bool once = [] {
        std::filesystem::create_directories(root + "/config/gtk-3.0");
        std::filesystem::create_directories(root + "/data/sounds/mine/stereo");
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/none").c_str(), 1);
        std::ofstream(root + "/data/sounds/mine/stereo/menu.oga") << "x";
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // "mine\nabc" gives 4: the theme name is "mine" and the index "\nabc". Without a newline the
    // whole input is the name and the index is empty.
    const std::size_t half = text.find('\n') == std::string::npos ? text.size() : text.find('\n');
    std::ofstream(root + "/config/gtk-3.0/settings.ini", std::ios::binary)
        << "[Settings]\ngtk-sound-theme-name=" << text.substr(0, half) << "\n";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // lookup.
    std::ofstream(root + "/data/sounds/mine/index.theme", std::ios::binary) << text.substr(half);
    const std::string found = FMOD::soundThemeFile("menu-click");
    if (!found.empty() && found.compare(0, root.size(), root) != 0)
        __builtin_trap();
    return 0;
}
