// Anonymous temporary files: created under a unique name that is removed at
// once, so the file disappears when it is closed.
#pragma once

#include <cstdio>
#include <string>

namespace win {

// A new file made from `pattern` (ending in "XXXXXX", replaced by a unique
// part), created exclusively and open for update; null when it cannot be.
std::FILE* OpenUniqueTempFile(std::string pattern);

// A new file of exactly that name, open for update; null when the name is
// taken or the file cannot be made.
std::FILE* OpenNewTempFile(const std::string& name);

// Cuts an open file back to nothing.
bool TruncateFile(std::FILE* file);

}  // namespace win
