// The manual page vantor(1), written from the usage text of --help so the
// two never say different things: the synopsis lines, the description,
// then where the program keeps its data, settings and logs, and its exit
// statuses. Free of the program's libraries for the install's generator.
#pragma once

#include <string>

namespace VNT {

// The page in the man macros, for the usage text (synopsis lines starting
// "usage: " and lines indented to match, then the description) and the
// program's version.
std::string manualPage(const std::string& usage, const std::string& version);

}  // namespace VNT
