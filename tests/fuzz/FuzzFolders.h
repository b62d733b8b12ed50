// The per-user folders of a fuzz target: a fresh folder (in memory where the
// system has /dev/shm, so that the many small writes stay cheap) that the
// data, configuration and cache folders point into for the whole run, and
// which is removed when the run ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzing {

inline const std::string& userFolders() {
    static const std::string root = [] {
        const char* base = std::getenv("VANTOR_FUZZ_FOLDER");
        std::string pattern = std::string(base ? base : "/dev/shm") + "/vantor_fuzz_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (!made) {
            std::string fallback = "/tmp/vantor_fuzz_XXXXXX";
            buffer.assign(fallback.begin(), fallback.end());
            buffer.push_back('\0');
            made = mkdtemp(buffer.data());
        }
        const std::string path = made ? made : "/tmp";
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
        return path;
    }();
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(userFolders(), error);
        });
        return true;
    }();
    (void)removedAtExit;
    return root;
}

}  // namespace fuzzing
