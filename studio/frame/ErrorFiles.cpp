/*
 * Finds the crash dumps in a logs folder and moves each one, with the other files of its run, into
 * "archive/". Both public functions list the folder through dumpsOf, so they agree on what counts
 * as a dump. File names are appended straight to the folder text, so the folder must end in '/'.
 */
#include "studio/frame/ErrorFiles.h"

#include "logs/LogManager.h"
#include "platform/win/Files.h"

#include <algorithm>

namespace VNT {

namespace {

// Case matters, and something must precede the extension: "a.DMP" and a bare ".dmp" both fail.
bool isDump(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".dmp") == 0; }

// The dumps of the folder, oldest first (then by name).
std::vector<win::FoundFile> dumpsOf(const std::string& folder) {
    std::vector<win::FoundFile> files = win::FindFiles(folder);
    files.erase(std::remove_if(files.begin(), files.end(), [](const win::FoundFile& f) { return !isDump(f.name); }),
                files.end());
    std::sort(files.begin(), files.end(), [](const win::FoundFile& a, const win::FoundFile& b) {
        return a.creationTimeNs != b.creationTimeNs ? a.creationTimeNs < b.creationTimeNs : a.name < b.name;
    });
    return files;
}

}  // namespace

bool hasCrashDumps(const std::string& logsFolder) { return !logsFolder.empty() && !dumpsOf(logsFolder).empty(); }

std::vector<std::string> collectCrashFiles(const std::string& logsFolder) {
    std::vector<std::string> moved;
    if (logsFolder.empty())
        return moved;
    for (const win::FoundFile& dump : dumpsOf(logsFolder)) {
        moved.push_back(LogManager::moveToFolder(logsFolder + dump.name, "archive/"));
        const std::string run = dump.name.substr(0, 9);
        // Listed afresh for each dump, since an earlier pass may have moved files: a second dump
        // of the same run must not move its logs twice.
        std::vector<win::FoundFile> logs = win::FindFiles(logsFolder);
        std::sort(logs.begin(), logs.end(),
                  [](const win::FoundFile& a, const win::FoundFile& b) { return a.name < b.name; });
        for (const win::FoundFile& log : logs)
            if (log.name.compare(0, run.size(), run) == 0 && !isDump(log.name))
                moved.push_back(LogManager::moveToFolder(logsFolder + log.name, "archive/"));
    }
    return moved;
}

}  // namespace VNT
