// Where typed text is completed from: the file system (paths that begin
// with the text) and the list of typed addresses (the newest first). Both
// answers are bounded: a folder is read for at most kAutoCompleteScanLimit
// entries and at most `limit` completions come back.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace win {

// The flags of SHAutoComplete.
constexpr DWORD SHACF_DEFAULT = 0x00000000;  // file system and addresses
constexpr DWORD SHACF_FILESYSTEM = 0x00000001;
constexpr DWORD SHACF_URLHISTORY = 0x00000002;
constexpr DWORD SHACF_URLMRU = 0x00000004;
constexpr DWORD SHACF_URLALL = SHACF_URLHISTORY | SHACF_URLMRU;
constexpr DWORD SHACF_USETAB = 0x00000008;
constexpr DWORD SHACF_FILESYS_ONLY = 0x00000010;
constexpr DWORD SHACF_FILESYS_DIRS = 0x00000020;
constexpr DWORD SHACF_AUTOSUGGEST_FORCE_ON = 0x10000000;
constexpr DWORD SHACF_AUTOSUGGEST_FORCE_OFF = 0x20000000;
constexpr DWORD SHACF_AUTOAPPEND_FORCE_ON = 0x40000000;
constexpr DWORD SHACF_AUTOAPPEND_FORCE_OFF = 0x80000000;

constexpr std::size_t kAutoCompleteScanLimit = 4096;
constexpr std::size_t kTypedUrlLimit = 25;

// The completions of `typed` for the flags, sorted, without repeats: paths
// whose folder part is typed and whose last name begins with the rest
// (letters compared without case; names starting with a dot only when the
// rest does; folders only with SHACF_FILESYS_DIRS), then typed addresses
// that begin with the text, also past their scheme and a "www.".
std::vector<std::string> autoCompleteCandidates(const std::string& typed, DWORD flags, std::size_t limit);

// The typed addresses, newest first, kept in the user's registry (at most
// kTypedUrlLimit; an address typed again moves to the front).
std::vector<std::string> typedUrls();
void addTypedUrl(const std::string& url);
void clearTypedUrls();

}  // namespace win
