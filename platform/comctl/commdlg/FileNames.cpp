// Filters, listings, typed names and the answers of the file dialog.
#include "platform/comctl/commdlg/FileDialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace win {

namespace {

// Parses filter strings into pairs of description and patterns, lists and sorts a folder, turns
// typed text into names and paths, and writes the chosen names into the caller's OPENFILENAMEA.
// Both filter parsers fill the same FileFilter list, whose patterns have the form that ListFolder
// hands to MatchesFilePatterns. SplitTypedNames yields the kind of name list that WriteFileResult
// takes. Nothing is remembered between calls, so the functions need no set order. Paths use '/' as
// separator, and letter case is folded for ASCII only.
constexpr std::size_t kFdlgMaxFilterBytes = 32 * 1024;

char fdlgLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' any run, '?' one character, without regard to case; iterative with
// one back-track point, so no pattern costs more than name x pattern steps.
bool fdlgGlob(const std::string& name, const std::string& pattern) {
    // starP and starN remember the last '*' and how far its run reaches. On a mismatch the run
    // grows by one character and matching resumes after the star. For "abcd" against "a*d" the
    // star takes nothing, then "b", then "bc", and the 'd' fits.
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so a '*' in the name cannot use up the pattern's
        // star as a plain character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fdlgLower(pattern[p]) == fdlgLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up here. Trailing stars may match nothing, so "a*" accepts "a"; other
    // leftovers fail.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The length of a C string read no further than limit bytes; limit when it
// has no NUL there.
std::size_t fdlgBoundedLength(const char* s, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && s[n] != '\0')
        ++n;
    return n;
}

std::string fdlgTrim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Folders come first, then names with case folded. The last comparison separates names such as
// "Readme" and "README", so the sorted order does not depend on the order they were read in.
bool fdlgLessNoCase(const FolderEntry& a, const FolderEntry& b) {
    if (a.isFolder != b.isFolder)
        return a.isFolder;
    std::size_t n = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = fdlgLower(a.name[i]), y = fdlgLower(b.name[i]);
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}

}  // namespace

// Reads NUL-ended strings up to an empty one. A null filter succeeds with no entries, and a false
// answer leaves the list empty.
bool ParseFileFilter(const char* filter, std::vector<FileFilter>& filters) {
    filters.clear();
    if (!filter)
        return true;
    std::vector<std::string> strings;
    std::size_t at = 0;
    while (true) {
        // The limit shrinks as at grows, so the scan stays within kFdlgMaxFilterBytes of the start
        // even if the closing empty string is missing.
        std::size_t len = fdlgBoundedLength(filter + at, kFdlgMaxFilterBytes - at);
        if (at + len >= kFdlgMaxFilterBytes)
            return false;
        if (len == 0)
            break;
        strings.emplace_back(filter + at, len);
        at += len + 1;
    }
    // A description needs its patterns. An empty patterns string reads as the end of the list and
    // leaves an odd count, so it fails here too.
    if (strings.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < strings.size(); i += 2)
        filters.push_back({strings[i], strings[i + 1]});
    return true;
}

bool ParseFrameworkFileFilter(const std::string& filter, std::vector<FileFilter>& filters) {
    filters.clear();
    // An embedded NUL would split a string in two once FrameworkFilterToNulForm writes NUL as the
    // separator.
    if (filter.size() > kFdlgMaxFilterBytes || filter.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> strings;
    std::size_t at = 0;
    // "Text|*.txt|All|*.*||" gives four parts; the empty one between the last two bars then ends
    // the loop, leaving two pairs.
    while (at < filter.size()) {
        std::size_t bar = filter.find('|', at);
        std::string part = filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        if (part.empty())
            break;  // "||" (or a trailing '|') closes the list
        strings.push_back(part);
        if (bar == std::string::npos)
            break;
        at = bar + 1;
    }
    if (strings.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < strings.size(); i += 2)
        filters.push_back({strings[i], strings[i + 1]});
    return true;
}

bool FrameworkFilterToNulForm(const std::string& filter, std::string& nulForm) {
    nulForm.clear();
    std::vector<FileFilter> filters;
    if (!ParseFrameworkFileFilter(filter, filters))
        return false;
    for (const FileFilter& f : filters) {
        nulForm += f.description;
        nulForm += '\0';
        nulForm += f.patterns;
        nulForm += '\0';
    }
    // One more NUL closes the list: "Text|*.txt" becomes 5 + 6 + 1 = 12 bytes.
    nulForm += '\0';
    return true;
}

bool MatchesFilePatterns(const std::string& name, const std::string& patterns) {
    std::size_t at = 0;
    while (at <= patterns.size()) {
        std::size_t semi = patterns.find(';', at);
        std::string one = fdlgTrim(patterns.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
        // The glob would demand a dot for "*.*" and miss names such as "Makefile", so this pattern
        // is answered here.
        if (one == "*.*" || one == "*")
            return true;
        if (!one.empty() && fdlgGlob(name, one))
            return true;
        if (semi == std::string::npos)
            break;
        at = semi + 1;
    }
    return false;
}

FolderListing ListFolder(const std::string& folder, const std::string& patterns) {
    namespace fs = std::filesystem;
    FolderListing listing;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        listing.readable = false;
        return listing;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            listing.readable = false;
            break;
        }
        // The limit counts kept entries. Sorting follows, so a truncated listing holds the names
        // the directory gave first, not the first in sorted order.
        if (listing.entries.size() >= kMaxListedEntries) {
            listing.truncated = true;
            break;
        }
        // A code of its own keeps a failed type query apart from the iteration's error; such an
        // entry counts as a file.
        std::error_code typeError;
        bool isFolder = it->is_directory(typeError);
        std::string name = it->path().filename().string();
        // Folders stay whatever the patterns say, so the user can still enter them.
        if (isFolder || patterns.empty() || MatchesFilePatterns(name, patterns))
            listing.entries.push_back({std::move(name), isFolder});
    }
    std::sort(listing.entries.begin(), listing.entries.end(), fdlgLessNoCase);
    return listing;
}

// Works on the text alone and does not follow links. Folder "/home/a" with "../b//c" gives
// "/home/b/c".
std::string ResolveDialogPath(const std::string& folder, const std::string& typed) {
    std::string whole = (!typed.empty() && typed[0] == '/') ? typed : folder + "/" + typed;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t slash = whole.find('/', at);
        std::string part = whole.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part == "..") {
            // At the root there is no part to drop, so the result cannot climb above "/".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string ParentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileExtensionOf(const std::string& path) {
    std::string name = FileNameOf(path);
    std::size_t dot = name.find_last_of('.');
    // A dot at the front starts a name, not an extension: ".profile" gives an empty string,
    // "a.tar.gz" gives "gz".
    return (dot == std::string::npos || dot == 0) ? std::string() : name.substr(dot + 1);
}

bool SplitTypedNames(const std::string& text, bool multiSelect, std::vector<std::string>& names) {
    names.clear();
    if (text.find('\0') != std::string::npos)
        return false;
    std::string trimmed = fdlgTrim(text);
    // Without a leading quote, or without multi-select, the whole text is one name, inner spaces
    // included.
    if (!multiSelect || trimmed.empty() || trimmed[0] != '"') {
        if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
            trimmed = trimmed.substr(1, trimmed.size() - 2);
        if (trimmed.empty())
            return false;
        names.push_back(trimmed);
        return true;
    }
    std::size_t at = 0;
    while (at < trimmed.size()) {
        if (trimmed[at] == ' ') {
            ++at;
            continue;
        }
        // Only spaces may stand between quoted names. A stray word fails the whole text, and names
        // is emptied so that no partial list remains.
        if (trimmed[at] != '"') {
            names.clear();
            return false;
        }
        std::size_t close = trimmed.find('"', at + 1);
        if (close == std::string::npos || close == at + 1) {
            names.clear();
            return false;
        }
        names.push_back(trimmed.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    return !names.empty();
}

DWORD WriteFileResult(OPENFILENAMEA& ofn, const std::string& folder, const std::vector<std::string>& names) {
    if (names.empty() || !ofn.lpstrFile || ofn.nMaxFile == 0)
        return CDERR_INITIALIZATION;
    for (const std::string& n : names) {
        // NUL separates names in the answer and '/' separates folder from name, so either inside a
        // name would make the result ambiguous.
        if (n.empty() || n.find('\0') != std::string::npos || n.find('/') != std::string::npos)
            return FNERR_INVALIDFILENAME;
    }
    std::string answer;
    std::size_t offset = 0;
    std::size_t extension = 0;
    std::string title;
    if (names.size() == 1) {
        // The root adds no slash of its own. "/docs" and "a.txt" give "/docs/a.txt": offset 11 - 5
        // = 6, extension 6 + 1 + 1 = 8.
        answer = (folder == "/" ? std::string() : folder) + "/" + names[0];
        if (answer.size() > kMaxDialogPath)
            return FNERR_INVALIDFILENAME;
        offset = answer.size() - names[0].size();
        std::size_t dot = names[0].find_last_of('.');
        extension = (dot == std::string::npos || dot == 0) ? 0 : offset + dot + 1;
        title = names[0];
        answer += '\0';
    } else {
        if (folder.size() > kMaxDialogPath)
            return FNERR_INVALIDFILENAME;
        // "/docs" with "a.txt" and "b.txt" takes 6 + 6 + 6 + 1 = 19 bytes, and the offset is 6,
        // just past the folder's NUL.
        answer = folder;
        answer += '\0';
        offset = answer.size();
        for (const std::string& n : names) {
            // The limit applies to folder, slash and name together, the path the caller will
            // build, though only the name is stored.
            if (folder.size() + 1 + n.size() > kMaxDialogPath)
                return FNERR_INVALIDFILENAME;
            answer += n;
            answer += '\0';
        }
        answer += '\0';
    }
    // The needed size and the offsets go back as WORD, so a longer answer could not be reported.
    if (answer.size() > 0xFFFF)
        return FNERR_INVALIDFILENAME;
    if (answer.size() > ofn.nMaxFile) {
        // Only the needed size, so a truncated path is never taken as one.
        WORD needed = static_cast<WORD>(answer.size());
        if (ofn.nMaxFile >= sizeof(WORD))
            std::memcpy(ofn.lpstrFile, &needed, sizeof(WORD));
        else
            ofn.lpstrFile[0] = '\0';
        return FNERR_BUFFERTOOSMALL;
    }
    // Tested before lpstrFile is written, so a title that does not fit leaves no path behind.
    if (ofn.lpstrFileTitle && !title.empty() && title.size() + 1 > ofn.nMaxFileTitle) {
        if (ofn.nMaxFileTitle > 0)
            ofn.lpstrFileTitle[0] = '\0';
        return FNERR_BUFFERTOOSMALL;
    }
    std::memcpy(ofn.lpstrFile, answer.data(), answer.size());
    ofn.nFileOffset = static_cast<WORD>(offset);
    ofn.nFileExtension = static_cast<WORD>(extension);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        std::memcpy(ofn.lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    return 0;
}

// Answers 0 when the title was copied, -1 when there is no file name, otherwise the size needed
// with the NUL: "/docs/a.txt" has the title "a" and needs 2.
short GetFileTitle(const char* file, char* buffer, WORD size) {
    if (!file)
        return -1;
    // One byte more than the limit tells a path of exactly kMaxDialogPath characters from a longer
    // one.
    std::size_t length = fdlgBoundedLength(file, kMaxDialogPath + 1);
    if (length > kMaxDialogPath)
        return -1;
    std::string path(file, length);
    if (path.empty() || path.back() == '/')
        return -1;
    std::string name = FileNameOf(path);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0)
        name.resize(dot);
    if (!buffer || name.size() + 1 > size)
        return static_cast<short>(name.size() + 1);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
}

}  // namespace win
