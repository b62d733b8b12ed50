// Texts of the studio's string table filled with one name.
#pragma once

#include <string>

namespace VNT {

// The string resource's text (the fallback when the table lacks it) with
// its one "%s" replaced by the name; the text is never used as a format.
std::string formatStringResource(unsigned id, const char* fallback, const std::string& name);

}  // namespace VNT
