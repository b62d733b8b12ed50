// The error files of earlier runs in the logs folder: crash dumps ("*.dmp")
// and the logs of the runs that wrote them. Collecting moves them into the
// folder's "archive/" subfolder, after which they no longer count as error
// files.
#pragma once

#include <string>
#include <vector>

namespace VNT {

// Whether the folder (ending in '/') holds a dump file.
bool hasCrashDumps(const std::string& logsFolder);

// Moves every dump, oldest first, into "archive/", each followed by the
// files of its run (those whose names begin with the dump's first nine
// characters, "log_" and the run's five digits); returns the new paths in
// that order.
std::vector<std::string> collectCrashFiles(const std::string& logsFolder);

}  // namespace VNT
