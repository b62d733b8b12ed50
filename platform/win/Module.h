// The program's own executable file.
#pragma once

#include <string>

namespace win {

// The full path of the running program's executable; false when it cannot
// be read or is longer than 260 characters.
bool GetModuleFileName(std::string& path);

}  // namespace win
