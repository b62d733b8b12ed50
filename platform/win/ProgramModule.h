// The program's modules: parts of the platform layer built as shared
// objects of their own (libvantor_NAME.so) because they stand on large
// libraries, loaded the first time a user needs them so that a start that
// needs none of them maps and relocates none of those libraries.
#pragma once

#include <string>
#include <vector>

namespace win {

// The module file `file`'s entry point `entry`, loaded now (a name without
// a folder is looked for as the loader looks for libraries); null when the
// file is missing, unreadable, not a regular file (a FIFO, a folder), not a
// library, or has no such entry, with the reason in *error.
void* loadModuleEntry(const std::string& file, const char* entry, std::string* error);

// The folders a module is looked for in, in order: lib/vantor beside the
// program's bin (found from the program's own folder: the installed tree may
// move as a whole), then each absolute folder of the run path the program
// was linked with. The build gives its programs its module folder there and
// installing takes that run path out, so an installed program looks beside
// itself alone and names no folder of the build.
std::vector<std::string> moduleFolders(const std::string& programFolder, const std::string& runPath);

// The entry point `entry` of the program's module `name`
// (libvantor_NAME.so), from the first of the moduleFolders that holds it;
// null with the reason in *error ("libvantor_NAME.so is not installed"
// when none holds it). Each call loads anew: callers keep what the first
// call answered.
void* programModuleEntry(const std::string& name, const char* entry, std::string* error);

}  // namespace win
