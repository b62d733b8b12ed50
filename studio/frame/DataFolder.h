// Where the program finds its data files ("AppSettings.xml",
// "ReflectionMetadata.xml" and the content folder that the settings name):
// beside the executable, as a build folder has them, else in the installed
// data folder "../share/vantor" from the executable's folder. The lookup
// is one stat call per place asked, nothing more at start-up.
#pragma once

#include <string>

namespace VNT {

// The installed data folder of a program in `executableFolder`.
std::string installedDataFolder(const std::string& executableFolder);

// The folder that holds `name`: the executable's folder when the file is
// there, else the installed data folder when it is there, else the
// executable's folder (where a missing file is then not found, as before).
std::string dataFolderOf(const std::string& executableFolder, const std::string& name);

// The full path of a data file of the running program, by the same rule.
std::string dataFilePath(const std::string& name);

}  // namespace VNT
