// The program's modules: parts of the platform layer built as shared
// objects of their own (libvantor_NAME.so) because they stand on large
// libraries, loaded the first time a user needs them so that a start that
// needs none of them maps and relocates none of those libraries.
#pragma once

#include <string>

namespace win {

// The module file `file`'s entry point `entry`, loaded now; null when the
// file cannot be loaded or has no such entry, with the loader's reason in
// *error.
void* loadModuleEntry(const std::string& file, const char* entry, std::string* error);

// The entry point `entry` of the program's module `name`
// (libvantor_NAME.so), looked for in the install's library folder
// (lib/vantor beside the program's bin), then in the build's module folder;
// null with the reason in *error ("libvantor_NAME.so is not installed"
// when neither holds it). Each call loads anew: callers keep what the first
// call answered.
void* programModuleEntry(const std::string& name, const char* entry, std::string* error);

}  // namespace win
