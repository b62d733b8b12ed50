// The file names of a dropped "text/uri-list": one URI a line (CR LF, or a
// bare LF), lines starting with '#' are comments. Only local files count:
// "file:///path" and "file://localhost/path", with %XX escapes decoded; a
// URI of another scheme or host, a path that is not absolute or that holds
// a NUL, and an escape that is not two hexadecimal digits leave their line
// out. The list comes from another program: its size, the number of names
// and each name's length are bounded, and what passes a bound is left out
// rather than cut.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace win {

constexpr std::size_t kMaxUriListBytes = std::size_t(1) << 20;
constexpr std::size_t kMaxDroppedFiles = 1024;
constexpr std::size_t kMaxDroppedPath = 4096;

// The local files the list names, in its order; empty for a list longer
// than kMaxUriListBytes. At most kMaxDroppedFiles names, each at most
// kMaxDroppedPath bytes; named (when given) gets how many the list names,
// those past kMaxDroppedFiles too.
std::vector<std::string> filesOfUriList(const char* data, std::size_t size, std::size_t* named = nullptr);

}  // namespace win
